// Navigation: meshes baked from a scene's colliders, agents walking them with the crowd, and an
// agent finding its way round the barn of the real gameplay scene.
#include "game/game_classes.h"
#include "game/state/scene_list.h"
#include "platform/nav/nav_components.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_scene.h"
#include "platform/scene/engine.h"
#include "platform/scene/install_physics.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hb {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Height is left out, so a walker standing slightly above or below the goal's y still counts as
// having arrived.
float flatDistance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// A 40 x 40 m field with a wall across its middle (x -10..10 at z 0) and an area round it.
class NavField : public ::testing::Test {
 protected:
  // The whole tree is built first and attached last, so the surface enters the scene with the
  // ground and wall already in place. No physics is installed here: the bake has only the scene's
  // colliders to go on.
  void SetUp() override {
    registerGameClasses(Registry::global());
    Scene& s = engine.openEmptyScene("Field");
    auto world = std::make_unique<Object>("World");
    Object& ground = world->addChild("Ground");
    ground.add<BoxCollider>().setSize({40, 2, 40});
    // The box is 2 m tall, so centring it at y -1 puts its top at y 0, the height the agents are
    // placed at.
    ground.transform().position = {0, -1, 0};
    wall = &world->addChild("Wall");
    wall->add<BoxCollider>().setSize({20, 3, 1});
    wall->transform().position = {0, 1.5f, 0};
    Object& zone = world->addChild("Trigger");
    auto& t = zone.add<BoxCollider>();  // triggers never block
    t.setSize({40, 3, 1});
    t.setTrigger(true);
    // This spans the full width of the field from z 7.5 to 8.5; if it did block, the strip behind
    // it would be cut off.
    zone.transform().position = {0, 1.5f, 8};
    auto& nav = world->addChild("Area").add<NavMeshSurface>();
    // With this centre and size the area covers x and z from -20 to 20 and y from -4 to 8,
    // enclosing both the ground and the wall.
    nav.center = {0, 2, 0};
    nav.size = {40, 12, 40};
    nav.cellSize = 0.3f;
    surface = &nav;
    s.attach(std::move(world));
  }

  // The scene takes ownership of the walker, so the returned reference holds only as long as the
  // object lives there. The tests' limits follow from these settings: at 6 m/s² the agent needs
  // about 0.67 s to reach 4 m/s.
  NavMeshAgent& addAgent(glm::vec3 at) {
    auto o = std::make_unique<Object>("Walker");
    o->transform().position = at;
    auto& a = o->add<NavMeshAgent>();
    a.speed = 4.0f;
    a.acceleration = 6.0f;
    a.stoppingDistance = 0.5f;
    engine.scene()->attach(std::move(o));
    return a;
  }

  Engine engine;
  Object* wall = nullptr;
  NavMeshSurface* surface = nullptr;
};

// Round either end of the wall the way is at least 23.3 m (twice the 11.66 m from (0, -6) to (10,
// 0)), about 6 s at full speed. The 20 s loop leaves ample time to come to a stand.
TEST_F(NavField, AnAgentWalksRoundTheWallSpeedingUpAndStopsWithinItsStoppingDistance) {
  NavMeshAgent& agent = addAgent({0, 0, -6});
  engine.frame(kDt);
  // The message is evaluated only when the check fails, so bake() runs again just to give its
  // reason.
  ASSERT_TRUE(surface->baked()) << surface->bake();
  const glm::vec3 goal{0, 0, 6};
  ASSERT_TRUE(agent.SetDestination(goal));

  glm::vec3 last = agent.object().worldPosition();
  float topSpeed = 0.0f;
  bool crossedWall = false;
  for (int i = 0; i < 60 * 20; ++i) {
    engine.frame(kDt);
    glm::vec3 p = agent.object().worldPosition();
    float speed = flatDistance(p, last) / kDt;
    if (i == 0) {
      // One frame of acceleration gives 6 / 60 = 0.1 m/s; the limit allows twice that.
      EXPECT_LE(speed, 6.0f * kDt * 2.0f) << "it starts from a stand";
    }
    topSpeed = std::max(topSpeed, speed);
    // Passing z = 0 inside the wall's span means walking through it.
    if ((last.z < 0) != (p.z < 0) && std::abs(p.x) < 10.0f) crossedWall = true;
    EXPECT_NEAR(p.y, 0.0f, 0.35f) << "it stands on the ground";
    last = p;
  }
  EXPECT_FALSE(crossedWall);
  EXPECT_LE(topSpeed, 4.0f * 1.05f);
  EXPECT_GT(topSpeed, 3.0f);
  float left = flatDistance(agent.object().worldPosition(), goal);
  EXPECT_LE(left, 0.5f + 0.15f);
  EXPECT_LT(glm::length(agent.velocity()), 0.05f) << "it has come to a stand";
}

// x 200 lies far outside the area, which ends at 20. Had the refusal cleared the first goal, the
// agent would have stopped well short of it.
TEST_F(NavField, DestinationsOffTheMeshAreRefusedAndTheOldOneKept) {
  NavMeshAgent& agent = addAgent({0, 0, -6});
  engine.frame(kDt);
  ASSERT_TRUE(agent.SetDestination({12, 0, -6}));
  EXPECT_FALSE(agent.SetDestination({200, 0, 0}));
  engine.run(6.0);
  EXPECT_LT(flatDistance(agent.object().worldPosition(), {12, 0, -6}), 0.7f);
}

TEST_F(NavField, AnAgentMovedByHandWalksOnFromThereAndALeftAgentLeavesTheCrowd) {
  NavMeshAgent& agent = addAgent({-15, 0, -15});
  engine.frame(kDt);
  engine.frame(kDt);
  ASSERT_TRUE(agent.onMesh());
  agent.object().setWorldPosition({15, 0, 15});
  ASSERT_TRUE(agent.SetDestination({15, 0, 10}));
  // In 3 s the agent covers at most 12 m, so one put back at its old corner, over 40 m away, could
  // not pass the check.
  engine.run(3.0);
  EXPECT_LT(flatDistance(agent.object().worldPosition(), {15, 0, 10}), 0.7f) << "it did not go back to where it was";

  agent.object().setActive(false);
  engine.frame(kDt);
  EXPECT_EQ(surface->crowd()->activeCount(), 0);
  agent.object().setActive(true);
  engine.frame(kDt);
  engine.frame(kDt);
  EXPECT_EQ(surface->crowd()->activeCount(), 1);
}

TEST(NavBake, BadAreaSettingsAreReportedAndLeaveAnEmptyMesh) {
  NavGeometry g;
  g.addBox(glm::mat4(1.0f));
  NavMesh m;
  NavBakeSettings s;
  s.cellSize = 0.0f;
  EXPECT_NE(m.bake(g, glm::vec3(-1), glm::vec3(1), s), "");
  EXPECT_FALSE(m.baked());
  // Here the settings are the defaults and the bounds are inverted, the minimum corner lying above
  // the maximum.
  EXPECT_NE(m.bake(g, glm::vec3(1), glm::vec3(-1), NavBakeSettings{}), "");
  EXPECT_FALSE(m.nearestPoint(glm::vec3(0)));
}

// The barn stands between the yard and the silo: an agent in the yard must go round it.
TEST(NavHorseScene, AnAgentCrossesTheFarmRoundTheBarn) {
  test::LogCapture quiet;
  registerGameClasses(Registry::global());
  Engine engine;
  installPhysics(engine);
  engine.setSceneList(scenes::buildList(HOOFBEAT_ASSETS_DIR));
  int index = 0;
  while (engine.sceneList()[static_cast<size_t>(index)].name != scenes::kHorseScene) ++index;
  ASSERT_EQ(engine.openScene(index), "");
  engine.frame(kDt);

  auto walker = std::make_unique<Object>("Walker");
  walker->transform().position = {-14, 0, 8};
  auto& agent = walker->add<NavMeshAgent>();
  agent.speed = 5.0f;
  engine.scene()->attach(std::move(walker));
  // The walker joined after the scene's first frame, so it gets a frame of its own before its
  // surface is checked.
  engine.frame(kDt);
  Object* farm = engine.scene()->find("/World/Navigation/Farm");
  ASSERT_NE(farm, nullptr);
  ASSERT_EQ(agent.surface(), farm->get<NavMeshSurface>());
  ASSERT_TRUE(agent.surface()->baked());
  // The straight line from x -14 to -40 at z 8 runs right through the barn's footprint tested
  // below, so only a detour passes.
  const glm::vec3 goal{-40, 0, 8};
  ASSERT_TRUE(agent.SetDestination(goal));

  bool insideBarn = false;
  float seconds = 0.0f;
  for (; seconds < 30.0f && flatDistance(agent.object().worldPosition(), goal) > 0.7f; seconds += kDt) {
    engine.frame(kDt);
    glm::vec3 p = agent.object().worldPosition();
    if (p.x > -33.0f && p.x < -19.0f && p.z > -4.0f && p.z < 16.0f) insideBarn = true;
  }
  // The loop also ends when the 30 s run out, so the distance is checked again to tell arrival
  // from timeout.
  EXPECT_LE(flatDistance(agent.object().worldPosition(), goal), 0.7f) << "after " << seconds << " s";
  EXPECT_FALSE(insideBarn);
}

}  // namespace
}  // namespace hb
