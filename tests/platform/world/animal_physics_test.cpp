// The ridden horse in a physics scene: a character body moved by the controller through the
// physics mover, blocked by walls, held by its kinematic flag, over hurdles and up the ground.
#include "world_support.h"

#include "platform/physics/colliders.h"
#include "platform/physics/physics_scene.h"
#include "platform/scene/install_physics.h"

namespace hb {
namespace {

using test::flat;

class AnimalPhysicsTest : public test::WorldTest {
 protected:
  void SetUp() override {
    registerPlatformClasses(Registry::global());
    registerPhysicsClasses(Registry::global());
    installPhysics(engine);
    scene = &engine.openEmptyScene("World");
    ASSERT_NE(PhysicsScene::of(scene->root()), nullptr);
    // Ground with its top at y = 0.
    Object& ground = make("Ground", {0.0f, -0.5f, 0.0f});
    ground.add<BoxCollider>().setSize({200.0f, 1.0f, 200.0f});
  }

  // The horse as the gameplay scene has it: a character body with an upright capsule.
  Horse makeRiddenHorse(glm::vec3 at = glm::vec3(0.0f), float yaw = 0.0f) {
    Horse h = makeHorse(at, yaw);
    // The body is made when it comes on, as a scene file's would be: filled in first.
    h.object->setActive(false);
    body = &h.object->add<Rigidbody>();
    body->isCharacter = true;
    auto& capsule = h.object->add<CapsuleCollider>();
    capsule.setSize(0.5f, 1.8f);
    capsule.center = {0.0f, 0.9f, 0.0f};
    h.object->setActive(true);
    EXPECT_TRUE(PhysicsScene::of(*h.object)->characterOf(*h.object)) << "the horse has a character body";
    return h;
  }

  Object& box(std::string name, glm::vec3 center, glm::vec3 size) {
    Object& o = make(std::move(name), center);
    o.add<BoxCollider>().setSize(size);
    return o;
  }

  Rigidbody* body = nullptr;
};

TEST_F(AnimalPhysicsTest, ASolidWallStopsTheHorse) {
  // A wall across the way, its near face at z = 10.
  box("Wall", {0.0f, 1.5f, 10.5f}, {20.0f, 3.0f, 1.0f});
  Horse h = makeRiddenHorse();
  h.controller->SetSpeedSet(4);
  h.controller->setMoveInput({0.0f, 1.0f});
  run(3.0f);
  float z = h.position().z;
  EXPECT_LT(z, 10.0f - 0.5f + 0.05f) << "the capsule stays on this side";
  EXPECT_GT(z, 10.0f - 0.5f - 0.3f) << "and it got right up to it";
  run(1.0f);
  EXPECT_NEAR(h.position().z, z, 0.02f) << "pushing on does not get it through";
  EXPECT_NEAR(h.position().y, 0.0f, 0.05f);
  EXPECT_EQ(h.mesh->speed, 0.0f) << "no gallop on the spot against the wall";
  // Turned along the wall it goes again.
  h.controller->setMoveInput({1.0f, 0.0f});
  run(0.6f);
  h.controller->setMoveInput({0.0f, 1.0f});
  run(1.0f);
  EXPECT_LT(h.position().x, -3.0f);
  EXPECT_LT(h.position().z, 10.0f - 0.5f + 0.05f);
}

TEST_F(AnimalPhysicsTest, TheKinematicFlagFreezesAnEnabledController) {
  Horse h = makeRiddenHorse({2.0f, 0.0f, 3.0f}, 45.0f);
  h.controller->SetSpeedSet(3);
  h.controller->setMoveInput({0.5f, 1.0f});
  body->isKinematic = true;  // the level's freeze writes the flag
  ASSERT_TRUE(h.controller->enabled());
  run(2.0f);
  EXPECT_LT(glm::distance(h.position(), glm::vec3(2.0f, 0.0f, 3.0f)), 1e-3f);
  EXPECT_NEAR(h.yaw(), 45.0f, 1e-3f) << "it does not turn either";
  EXPECT_TRUE(h.controller->frozen());
  EXPECT_EQ(h.mesh->speed, 0.0f);
  EXPECT_FALSE(h.animator->GetBool("Run"));
  h.controller->Jump();
  run(0.5f);
  EXPECT_NEAR(h.position().y, 0.0f, 1e-3f) << "nor jump";
  // The OK of the dialog clears it.
  body->setKinematic(false);
  run(1.0f);
  EXPECT_GT(glm::distance(h.position(), glm::vec3(2.0f, 0.0f, 3.0f)), 2.0f);
}

TEST_F(AnimalPhysicsTest, AGallopAndAJumpClearAHurdle) {
  // A solid hurdle 1.2 m high across the track at z = 20.
  box("Hurdle", {0.0f, 0.6f, 20.0f}, {8.0f, 1.2f, 0.3f});
  Horse h = makeRiddenHorse();
  h.controller->SetSpeedSet(4);
  h.controller->setMoveInput({0.0f, 1.0f});
  bool jumped = false;
  float over = -1.0f;
  run(4.0f, 60.0f, [&] {
    glm::vec3 p = h.position();
    // Take off about half a flight before the hurdle.
    if (!jumped && p.z > 20.0f - 4.5f) {
      h.controller->Jump();
      jumped = true;
    }
    if (std::abs(p.z - 20.0f) < 0.2f) over = p.y;
  });
  EXPECT_GT(over, 1.2f) << "its feet were above the hurdle";
  EXPECT_GT(h.position().z, 30.0f) << "and it galloped on";
  EXPECT_TRUE(h.controller->grounded());
  EXPECT_NEAR(h.position().y, 0.0f, 0.05f);
}

TEST_F(AnimalPhysicsTest, WithoutAJumpTheHurdleBlocks) {
  box("Hurdle", {0.0f, 0.6f, 20.0f}, {8.0f, 1.2f, 0.3f});
  Horse h = makeRiddenHorse();
  h.controller->SetSpeedSet(4);
  h.controller->setMoveInput({0.0f, 1.0f});
  run(4.0f);
  EXPECT_LT(h.position().z, 20.0f - 0.15f - 0.45f);
}

TEST_F(AnimalPhysicsTest, ItFollowsTheGroundUpAndDown) {
  // A terrain rising 2 m over 20 m and falling again, over the flat ground.
  Object& hill = make("Hill", {-10.0f, 0.0f, 5.0f});
  auto& t = hill.add<TerrainCollider>();
  std::vector<float> heights;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 21; ++c) heights.push_back(2.0f - std::abs(static_cast<float>(c) - 10.0f) * 0.2f);
  t.setGrid(21, 2, 2.0f, std::move(heights));
  Horse h = makeRiddenHorse({-12.0f, 0.0f, 6.0f}, 90.0f);
  h.controller->SetSpeedSet(2);
  h.controller->setMoveInput({0.0f, 1.0f});
  float top = 0.0f;
  int airborneFrames = 0;
  run(8.0f, 60.0f, [&] {
    glm::vec3 p = h.position();
    top = std::max(top, p.y);
    if (!h.controller->grounded()) ++airborneFrames;
    if (p.x > -10.0f && p.x < 30.0f) {
      EXPECT_NEAR(p.y, t.heightAt(p.x + 10.0f, 1.0f), 0.2f) << "at x " << p.x;
    }
  });
  EXPECT_GT(top, 1.8f) << "over the top of the hill";
  EXPECT_GT(h.position().x, 30.0f);
  EXPECT_LT(airborneFrames, 3) << "a walk over a gentle hill keeps its hooves down";
}

TEST_F(AnimalPhysicsTest, AHorsePlacedBetweenFramesStartsFromWhereItWasPut) {
  Horse h = makeRiddenHorse();
  h.controller->setMoveInput({0.0f, 1.0f});
  run(0.5f);
  // A level start puts the horse somewhere else before its next frame.
  h.object->setWorldPosition({40.0f, 0.0f, -30.0f});
  run(1.0f / 60.0f);
  EXPECT_LT(glm::distance(flat(h.position()), glm::vec3(40.0f, 0.0f, -30.0f)), 0.2f);
  EXPECT_LT(glm::distance(PhysicsScene::of(*h.object)->transform(body->bodyId()).position, h.position()), 1e-4f)
      << "the body went with it";
}

TEST_F(AnimalPhysicsTest, TheCameraPullsInFrontOfAWallButNotFrontOfARider) {
  Horse h = makeRiddenHorse({0.0f, 0.0f, 0.0f});
  Object& aim = h.object->addChild("CameraTarget");
  aim.transform().position = {0.0f, 1.7f, 0.0f};
  Object& cam = make("Main Camera");
  auto& rig = cam.add<OrbitCameraRig>();
  rig.Follow = &aim;
  rig.LookAt = &aim;
  rig.horizontalAngle = 0.0f;  // 7.5 m behind: at z = -7.5

  struct Case {
    const char* what;
    std::function<void()> place;
    float minZ, maxZ;
  };
  Object* blocker = nullptr;
  const Case cases[] = {
      {"open ground: where the orbit puts it", [] {}, -7.6f, -7.4f},
      {"a wall 4 m behind: in front of it", [&] { blocker = &box("Wall", {0.0f, 2.0f, -4.5f}, {20.0f, 4.0f, 1.0f}); },
       -4.0f + 0.0f, -3.0f},
      {"a rival between: ignored", [&] {
         Horse rival = makeRiddenHorse({0.0f, 0.0f, -4.0f});
         blocker = rival.object;
       }, -7.6f, -7.4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    blocker = nullptr;
    c.place();
    run(0.1f);  // the colliders join the world
    rig.snap();
    run(0.5f);
    const glm::vec3 at = cam.worldPosition();
    EXPECT_GE(at.z, c.minZ);
    EXPECT_LE(at.z, c.maxZ);
    EXPECT_GE(at.y, 0.3f) << "never under the ground";
    if (blocker) scene->destroy(blocker);
    run(0.1f);
  }
}

TEST_F(AnimalPhysicsTest, AtTheWorldsEdgeTheHorseTurnsBackAndNeverLeaves) {
  Object& world = make("World");
  auto& area = world.add<PlayArea>();
  area.min = {-40.0f, -40.0f};
  area.max = {40.0f, 40.0f};
  area.margin = 14.0f;
  Horse h = makeRiddenHorse({0.0f, 0.0f, 0.0f}, 30.0f);
  h.controller->SetSpeedSet(4);
  h.controller->setMoveInput({0.0f, 1.0f});  // tank steering: straight on, at a gallop
  float furthest = 0.0f;
  run(12.0f, 60.0f, [&] {
    furthest = std::max({furthest, std::abs(h.position().x), std::abs(h.position().z)});
    EXPECT_NEAR(h.position().y, 0.0f, 0.05f) << "no fall";
  });
  EXPECT_LE(furthest, 40.0f) << "it never left the area";
  EXPECT_GT(furthest, 26.0f) << "it rode into the margin before it turned";
  EXPECT_GT(h.mesh->speed, 6.0f) << "a curve, not a stop at a wall";
}

}  // namespace
}  // namespace hb
