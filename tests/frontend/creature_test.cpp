#include "frontend/creature.h"
#include "frontend/world_view.h"
#include "platform/core/registry.h"
#include "platform/scene/engine.h"
#include "platform/scene/platform_classes.h"
#include "platform/world/components.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace hb::fe {
namespace {

constexpr int FL = 0, FR = 1, HL = 2, HR = 3;

struct Posed {
  std::array<glm::mat4, kMaxCreatureBones> bones;
  explicit Posed(const CreatureMotion& m, const Creature& c = horseCreature()) {
    boneMatrices(c.body.skeleton, c.pose(m), bones);
  }
  glm::vec3 at(int bone, glm::vec3 rest) const { return glm::vec3(bones[bone] * glm::vec4(rest, 1.0f)); }
};

// Where a hoof's sole is: the lowest point of the leg in the rest mesh.
glm::vec3 restHoof(int leg) {
  const Skeleton& s = horseCreature().body.skeleton;
  glm::vec3 j = s.bones[horse::legBone(leg, 2)].joint;
  return {j.x, 0.0f, j.z + 0.01f};
}
glm::vec3 hoof(const Posed& p, int leg) { return p.at(horse::legBone(leg, 2), restHoof(leg)); }

CreatureMotion moving(float speed, float phase) {
  CreatureMotion m;
  m.speed = speed;
  m.gaitPhase = phase;
  return m;
}

TEST(Creature, MeshesAreSmoothClosedSkinsWithinTheBudget) {
  struct Case {
    const char* name;
    const Creature& creature;
    size_t minTriangles, maxTriangles;
  };
  const Case cases[] = {{"horse", horseCreature(), 1500, 4500},
                        {"rider", riderCreature(), 500, 2000},
                        {"rabbit", *creatureFor(MeshKind::Rabbit), 800, 3000},
                        {"fox", *creatureFor(MeshKind::Fox), 800, 3000},
                        {"deer", *creatureFor(MeshKind::Deer), 800, 3500},
                        {"ibex", *creatureFor(MeshKind::Ibex), 800, 3500},
                        {"sheep", *creatureFor(MeshKind::Sheep), 800, 3500},
                        {"bear", *creatureFor(MeshKind::Bear), 800, 3500},
                        {"moose", *creatureFor(MeshKind::Moose), 800, 3500},
                        {"pig", *creatureFor(MeshKind::Pig), 800, 3500}};
  for (const Case& c : cases) {
    for (bool far : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (far ? " far" : ""));
      const MeshData full = c.creature.mesh();
      const MeshData m = far ? c.creature.farMesh() : full;
      const size_t triangles = m.indices.size() / 3;
      if (far) {
        EXPECT_LT(triangles, full.indices.size() / 3 * 6 / 10) << "the distant mesh is much lighter";
        for (int axis = 0; axis < 3; ++axis) {
          EXPECT_NEAR(m.boundsMin[axis], full.boundsMin[axis], 0.06f) << "and the same size";
          EXPECT_NEAR(m.boundsMax[axis], full.boundsMax[axis], 0.06f);
        }
      } else {
        EXPECT_GE(triangles, c.minTriangles);
        EXPECT_LE(triangles, c.maxTriangles) << "a few thousand triangles a creature at most in software GL";
      }
      const int bones = static_cast<int>(c.creature.body.skeleton.bones.size());
      ASSERT_LE(bones, kMaxCreatureBones);
      for (const Vertex& v : m.vertices) {
        ASSERT_LT(v.bone[0], bones);
        ASSERT_LT(v.bone[2], bones);
        ASSERT_LE(v.bone[3], 128) << "the first bone is the heavier one";
        ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-3f);
      }
      // Every face turns outwards: its winding agrees with the smooth normals of its corners.
      int against = 0;
      for (size_t i = 0; i < m.indices.size(); i += 3) {
        const Vertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]], &d = m.vertices[m.indices[i + 2]];
        glm::vec3 face = glm::cross(b.position - a.position, d.position - a.position);
        if (glm::dot(face, a.normal + b.normal + d.normal) < 0.0f) ++against;
      }
      EXPECT_EQ(against, 0);
    }
  }
}

TEST(Creature, LegsSeenCloseAreRoundNotFaceted) {
  // Round a leg's rings the normals of neighbouring vertices turn by about 30 degrees (twelve
  // sides; eight would turn them by 45 or more), so the shading shows no flat strips up close.
  const MeshData m = horseCreature().mesh();
  const int cannon = horse::legBone(0, 1);
  int neighbours = 0;
  for (size_t i = 0; i + 1 < m.vertices.size(); ++i) {
    // A loft's vertices go round each ring in turn: two in a row at one height are neighbours.
    const Vertex &a = m.vertices[i], &b = m.vertices[i + 1];
    if (a.bone[0] != cannon || b.bone[0] != cannon || a.bone[3] != 0 || b.bone[3] != 0) continue;
    if (std::abs(a.position.y - b.position.y) > 0.01f) continue;
    ++neighbours;
    EXPECT_GT(glm::dot(a.normal, b.normal), std::cos(glm::radians(38.0f)));
  }
  EXPECT_GT(neighbours, 10);
}

TEST(Creature, TheDistantMeshIsChosenBySizeOnScreen) {
  const float focal = 1.0f / std::tan(glm::radians(30.0f));  // a 60 degree view
  struct Case {
    float height, distance;
    bool far;
  };
  for (Case c : {Case{2.2f, 10.0f, false}, Case{2.2f, 60.0f, true}, Case{0.8f, 8.0f, false}, Case{0.8f, 20.0f, true},
                 Case{2.2f, 0.0f, false}}) {
    EXPECT_EQ(farEnoughForLowDetail(c.height, c.distance, focal, farMeshShare(MeshKind::Horse)), c.far) << c.height << " m at " << c.distance << " m";
  }
}

TEST(Creature, HorseStandsOnItsHoovesWithHeadForward) {
  const MeshData m = horseCreature().mesh();
  EXPECT_NEAR(m.boundsMin.y, 0.0f, 0.01f) << "the hooves stand on the origin";
  EXPECT_GT(m.boundsMax.z, 1.4f) << "the muzzle is forward";
  EXPECT_LT(m.boundsMin.z, -0.95f) << "the tail is behind";
  EXPECT_GT(m.boundsMax.y, 2.1f) << "ears above the poll";
  // The rest pose is the mesh: nothing moves with an empty pose.
  Pose rest;
  std::array<glm::mat4, kMaxCreatureBones> bones;
  boneMatrices(horseCreature().body.skeleton, rest, bones);
  for (const glm::mat4& b : bones) EXPECT_EQ(b, glm::mat4(1.0f));
}

TEST(Creature, GaitsBlendBySpeed) {
  struct Case {
    float speed;
    float GaitWeights::*pure;
  };
  for (Case c : {Case{0.0f, &GaitWeights::stand}, Case{2.4f, &GaitWeights::walk}, Case{5.5f, &GaitWeights::trot},
                 Case{8.5f, &GaitWeights::canter}, Case{12.0f, &GaitWeights::gallop}}) {
    GaitWeights w = gaitWeights(c.speed);
    EXPECT_FLOAT_EQ(w.*c.pure, 1.0f) << c.speed;
  }
  for (float s = 0.0f; s < 14.0f; s += 0.1f) {
    GaitWeights w = gaitWeights(s);
    EXPECT_NEAR(w.stand + w.walk + w.trot + w.canter + w.gallop, 1.0f, 1e-5f) << s;
  }
  // Between two gaits both show.
  GaitWeights between = gaitWeights(3.75f);
  EXPECT_GT(between.walk, 0.2f);
  EXPECT_GT(between.trot, 0.2f);
}

// The phase at which each leg comes down: when it reaches furthest forward, its knee (or hock)
// leading the hip.
std::array<float, 4> touchDowns(float speed) {
  const Skeleton& s = horseCreature().body.skeleton;
  std::array<float, 4> best{}, reach;
  reach.fill(-1e9f);
  for (int i = 0; i < 400; ++i) {
    float phase = static_cast<float>(i) / 400.0f;
    Posed p(moving(speed, phase));
    for (int leg = 0; leg < 4; ++leg) {
      const glm::vec3 knee = s.bones[horse::legBone(leg, 1)].joint, hip = s.bones[horse::legBone(leg, 0)].joint;
      float z = p.at(horse::legBone(leg, 0), knee).z - p.at(horse::legBone(leg, 0), hip).z;
      if (z > reach[leg]) {
        reach[leg] = z;
        best[leg] = phase;
      }
    }
  }
  return best;
}
float after(float from, float to) { return to - from - std::floor(to - from); }  // 0..1 later

TEST(Creature, EachGaitSetsItsHoovesDownInItsOwnOrder) {
  // Walk: four even beats, each hind followed by the fore on its side.
  auto walk = touchDowns(2.0f);
  EXPECT_NEAR(after(walk[HL], walk[FL]), 0.25f, 0.04f);
  EXPECT_NEAR(after(walk[FL], walk[HR]), 0.25f, 0.04f);
  EXPECT_NEAR(after(walk[HR], walk[FR]), 0.25f, 0.04f);
  // Trot: diagonal pairs together, half a stride apart.
  auto trot = touchDowns(5.5f);
  EXPECT_NEAR(after(trot[FL], trot[HR]), 0.0f, 0.03f);
  EXPECT_NEAR(after(trot[FR], trot[HL]), 0.0f, 0.03f);
  EXPECT_NEAR(after(trot[FL], trot[FR]), 0.5f, 0.04f);
  // Canter on the right lead: three beats, the left diagonal together, the leading fore last.
  auto canter = touchDowns(8.5f);
  EXPECT_NEAR(after(canter[HR], canter[FL]), 0.0f, 0.03f);
  EXPECT_GT(after(canter[HL], canter[HR]), 0.2f);
  EXPECT_GT(after(canter[FL], canter[FR]), 0.2f);
  EXPECT_LT(after(canter[HL], canter[FR]), 0.75f);
  // Gallop: four beats, hind left, hind right, fore left, fore right.
  auto gallop = touchDowns(12.0f);
  float hr = after(gallop[HL], gallop[HR]), fl = after(gallop[HL], gallop[FL]), fr = after(gallop[HL], gallop[FR]);
  EXPECT_GT(hr, 0.05f);
  EXPECT_GT(fl, hr + 0.1f);
  EXPECT_GT(fr, fl + 0.05f);
  EXPECT_LT(fr, 0.75f) << "a moment of suspension follows the leading fore";
}

TEST(Creature, ASwingingLegLiftsItsHoofAndAStandingHorseHasAllFourDown) {
  for (int leg = 0; leg < 4; ++leg) EXPECT_NEAR(hoof(Posed(moving(0.0f, 0.3f)), leg).y, 0.0f, 0.03f) << leg;
  // Mid-swing at the trot: the fore hoof of the lifted pair is well above the one bearing weight.
  float swingFL = fmodf(footfall(Gait::Trot, FL) - 0.5f * (1.0f - stanceShare(Gait::Trot)) + 1.0f, 1.0f);
  Posed p(moving(5.5f, swingFL));
  EXPECT_GT(hoof(p, FL).y - hoof(p, FR).y, 0.15f);
}

TEST(Creature, AJumpGathersFoldsTheForelegsAndReachesForTheGround) {
  const Skeleton& s = horseCreature().body.skeleton;
  auto jump = [](float airTime, float verticalSpeed) {
    CreatureMotion m = moving(8.0f, 0.2f);
    m.airTime = airTime;
    m.verticalSpeed = verticalSpeed;
    return m;
  };
  Posed ground(moving(0.0f, 0.0f));
  Posed gather(jump(0.04f, 7.8f)), rising(jump(0.25f, 3.0f)), falling(jump(0.55f, -6.0f));
  auto relative = [&](const Posed& p, int leg) { return hoof(p, leg) - p.at(horse::Body, s.bones[horse::Body].joint); };
  // Taking off the hind legs push back under and behind, the nose comes up.
  EXPECT_LT(relative(gather, HL).z, relative(ground, HL).z - 0.15f);
  EXPECT_GT(gather.at(horse::Head, {0, 2.0f, 1.3f}).y, ground.at(horse::Head, {0, 2.0f, 1.3f}).y);
  // Over the fence the forelegs fold up under the chest.
  for (int leg : {FL, FR}) EXPECT_GT(relative(rising, leg).y, relative(ground, leg).y + 0.3f) << leg;
  // Coming down they stretch forward for the landing.
  for (int leg : {FL, FR}) EXPECT_GT(relative(falling, leg).z, relative(rising, leg).z + 0.1f) << leg;
  // Landing, the body sinks for a moment.
  CreatureMotion landed = moving(8.0f, 0.2f);
  landed.sinceLanding = 0.05f;
  EXPECT_LT(Posed(landed).at(horse::Body, {0, 1.2f, 0}).y, Posed(moving(8.0f, 0.2f)).at(horse::Body, {0, 1.2f, 0}).y - 0.03f);
}

TEST(Creature, HeadAndTailFollowTheTurn) {
  const glm::vec3 nose(0, 1.68f, 1.5f), tailTip(0, 0.6f, -1.08f);
  for (float turn : {-1.5f, 1.5f}) {
    CreatureMotion m = moving(5.5f, 0.0f);
    m.turnRate = turn;  // positive turns left, towards +x
    Posed p(m);
    EXPECT_GT(p.at(horse::Head, nose).x * turn, 0.08f) << "the head looks into the turn";
    EXPECT_GT(p.at(horse::Tail3, tailTip).x * turn, 0.05f) << "the body bends along the turn, tail and all";
  }
  // The tail streams higher at the gallop than at the walk.
  EXPECT_GT(Posed(moving(12.0f, 0.0f)).at(horse::Tail3, tailTip).y, Posed(moving(2.0f, 0.0f)).at(horse::Tail3, tailTip).y + 0.2f);
}

TEST(Creature, AStandingHorseShiftsAndHorsesShiftApart) {
  const glm::vec3 nose(0, 1.68f, 1.5f);
  auto noseAt = [&](float time, uint32_t seed) {
    CreatureMotion m;
    m.time = time;
    m.seed = seed;
    return Posed(m).at(horse::Head, nose);
  };
  float lowest = 10.0f, highest = -10.0f, apart = 0.0f;
  for (float t = 0.0f; t < 60.0f; t += 0.25f) {
    float y = noseAt(t, 1).y;
    lowest = std::min(lowest, y);
    highest = std::max(highest, y);
    apart = std::max(apart, glm::length(noseAt(t, 1) - noseAt(t, 2)));
  }
  EXPECT_GT(highest - lowest, 0.5f) << "it lowers its head to graze now and then";
  EXPECT_GT(apart, 0.2f) << "two horses do not move in step";
  // Over a second the head moves smoothly, no jumps between frames.
  for (float t = 0.0f; t < 30.0f; t += 1.0f / 60.0f)
    ASSERT_LT(glm::length(noseAt(t + 1.0f / 60.0f, 1) - noseAt(t, 1)), 0.05f) << t;
}

TEST(Creature, TheRiderSitsTheHorsesMotion) {
  const Skeleton& s = riderCreature().body.skeleton;
  const int head = s.find("head");
  ASSERT_GE(head, 0);
  const glm::vec3 face(0, 0.81f, 0.16f);
  Posed still(moving(0.0f, 0.0f), riderCreature());
  // Rising to the trot: the seat goes up and down through the stride.
  float lo = 10.0f, hi = -10.0f;
  for (float ph = 0.0f; ph < 1.0f; ph += 0.02f) {
    float y = Posed(moving(5.5f, ph), riderCreature()).at(0, {0, 0, 0}).y;
    lo = std::min(lo, y);
    hi = std::max(hi, y);
  }
  EXPECT_GT(hi - lo, 0.05f);
  // At the gallop the rider leans forward over the neck.
  Posed gallop(moving(12.0f, 0.3f), riderCreature());
  EXPECT_GT(gallop.at(head, face).z, still.at(head, face).z + 0.15f);
  // Turning, the rider looks into the turn.
  CreatureMotion turning = moving(5.5f, 0.0f);
  turning.turnRate = 1.5f;
  EXPECT_GT(Posed(turning, riderCreature()).at(head, face).x, still.at(head, face).x + 0.03f);
}

TEST(Creature, TheSceneGivesEachHorseItsCoatAndTheRiderItsHorsesMotion) {
  registerPlatformClasses(Registry::global());
  Engine engine;
  Scene& scene = engine.openEmptyScene("Paddock");
  auto cam = std::make_unique<Object>("Camera");
  cam->transform().position = {0, 2, -6};
  cam->add<Camera>().isMain = true;
  scene.attach(std::move(cam));
  Object& horseObject = scene.attach(std::make_unique<Object>("Horse"));
  auto& spare = horseObject.addChild("JumpBody").add<SkinnedMesh>();  // a body not shown
  spare.object().setActive(false);
  auto& body = horseObject.addChild("Body").add<SkinnedMesh>();
  body.mesh = MeshKind::Horse;
  body.socks = body.blaze = true;
  body.maneColor = {0.9f, 0.85f, 0.7f, 1.0f};
  body.speed = 5.5f;
  body.gaitPhase = 2.25f;
  horseObject.addChild("Rider").add<MeshRenderer>().mesh = MeshKind::Rider;
  engine.frame(1.0f / 60.0f);

  FrameScene frame;
  buildFrameScene(scene, frame);
  const DrawItem* horse = nullptr;
  const DrawItem* rider = nullptr;
  for (const DrawItem& item : frame.items) {
    if (item.mesh == MeshKind::Horse) horse = &item;
    if (item.mesh == MeshKind::Rider) rider = &item;
  }
  ASSERT_TRUE(horse && rider);
  EXPECT_EQ(horse->coat.marks, Coat::Socks | Coat::Blaze);
  EXPECT_NEAR(horse->coat.mane.r, 0.9f, 1e-6f);
  EXPECT_NEAR(horse->motion.speed, 5.5f, 1e-6f);
  EXPECT_NEAR(rider->motion.speed, 5.5f, 1e-6f) << "the rider moves with the horse it sits on";
  EXPECT_FLOAT_EQ(rider->motion.gaitPhase, horse->motion.gaitPhase);
  EXPECT_EQ(rider->coat.marks, 0) << "the rider has no coat";
}

}  // namespace
}  // namespace hb::fe
