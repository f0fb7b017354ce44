// A skinned mesh takes its pose from the Animator above it: a fight swings it once a swing time,
// the blow in the middle, and a dead animal falls over once and stays down until it lives again.
#include "world_support.h"

namespace hb::test {
namespace {

class SkinnedPoseTest : public WorldTest {};

TEST_F(SkinnedPoseTest, FightingSwingsOnItsCadenceAndDeathFallsOnceUntilLifeReturns) {
  Object& animal = make("Bear");
  auto& animator = animal.add<Animator>();
  auto& mesh = animal.addChild("Model").add<SkinnedMesh>();
  mesh.swingSeconds = 1.0f;
  mesh.fallSeconds = 0.5f;
  run(0.1f);
  EXPECT_EQ(mesh.fightPhase, -1.0f) << "not fighting";
  EXPECT_EQ(mesh.deathProgress, 0.0f);

  animator.SetBool("Fighting", true);
  run(0.5f);
  EXPECT_NEAR(mesh.fightPhase, 0.5f, 0.02f) << "the blow half a swing in";
  run(0.75f);
  EXPECT_NEAR(mesh.fightPhase, 0.25f, 0.02f) << "the next swing follows the first";
  animator.SetBool("Fighting", false);
  run(0.1f);
  EXPECT_EQ(mesh.fightPhase, -1.0f);
  animator.SetBool("Fighting", true);
  run(0.25f);
  EXPECT_NEAR(mesh.fightPhase, 0.25f, 0.02f) << "a new fight starts its swing afresh";

  animator.SetBool("Fighting", false);
  animator.SetBool("Dead", true);
  run(0.25f);
  EXPECT_NEAR(mesh.deathProgress, 0.5f, 0.04f);
  run(2.0f);
  EXPECT_EQ(mesh.deathProgress, 1.0f) << "lies still once down";
  animator.SetBool("Dead", false);
  run(0.1f);
  EXPECT_EQ(mesh.deathProgress, 0.0f) << "shown again it stands";
}

}  // namespace
}  // namespace hb::test
