#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene_file.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_scene.h"
#include "platform/scene/install_physics.h"
#include "platform/scene/engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace hb {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Writes down every trigger entry its object is told about.
class TriggerLog : public Component {
 public:
  std::vector<std::string> seen;  // "tag/name" of the other side
  std::function<void(const TriggerInfo&)> react;
  void onTriggerEnter(const TriggerInfo& t) override {
    seen.push_back(std::string(t.tag) + "/" + std::string(t.name));
    if (react) react(t);
  }
  int count(const std::string& what) const { return int(std::count(seen.begin(), seen.end(), what)); }
};

class PhysicsComponents : public ::testing::Test {
 protected:
  void SetUp() override {
    registerPhysicsClasses(Registry::global());
    installPhysics(engine);
    scene = &engine.openEmptyScene("Physics");
    physics = PhysicsScene::of(scene->root());
    ASSERT_NE(physics, nullptr);
    Object& ground = make("Ground", {0, -0.5f, 0}, "map");
    ground.add<BoxCollider>().setSize({100, 1, 100});
  }

  Object& make(std::string name, glm::vec3 position = glm::vec3(0.0f), std::string tag = "Untagged",
               Object* parent = nullptr) {
    auto o = std::make_unique<Object>(std::move(name));
    o->setTag(std::move(tag));
    o->transform().position = position;
    return parent ? parent->addChild(std::move(o)) : scene->attach(std::move(o));
  }

  // The ridden horse as the gameplay scene has it: a character body with a capsule, and a
  // trigger volume on a child that reaches a little further.
  Object& makeHorse(glm::vec3 feet) {
    auto o = std::make_unique<Object>("Horse");
    o->setTag("Player");
    o->transform().position = feet;
    o->add<Rigidbody>().isCharacter = true;
    auto& capsule = o->add<CapsuleCollider>();
    capsule.setSize(0.4f, 1.8f);
    capsule.center = {0, 0.9f, 0};
    horseLog = &o->add<TriggerLog>();
    auto volume = std::make_unique<Object>("Volume");
    auto& box = volume->add<BoxCollider>();
    box.setTrigger(true);
    box.setSize({1.2f, 1.6f, 0.8f});
    box.center = {0, 0.9f, 0};
    o->addChild(std::move(volume));
    return scene->attach(std::move(o));
  }

  // Moves the horse like its locomotion does, one frame at a time.
  void ride(Object& horse, glm::vec3 velocity, int frames) {
    for (int i = 0; i < frames; ++i) {
      BodyId body = physics->characterOf(horse);
      ASSERT_TRUE(body);
      vy = grounded ? -0.5f : vy - 9.81f * kDt;
      CharacterMove m = physics->moveCharacter(body, glm::vec3(velocity.x, vy, velocity.z) * kDt, kDt);
      grounded = m.grounded;
      horse.setWorldPosition(m.position);
      engine.frame(kDt);
    }
  }

  Engine engine;
  Scene* scene = nullptr;
  PhysicsScene* physics = nullptr;
  TriggerLog* horseLog = nullptr;
  float vy = 0;
  bool grounded = false;
};

TEST_F(PhysicsComponents, DynamicBodiesMoveTheirObjects) {
  // Sizes are in the object's units: the scaled ball is twice as big.
  Object& small = make("Small", {0, 4, 0});
  small.add<Rigidbody>();
  small.add<SphereCollider>().setRadius(0.5f);
  Object& big = make("Big", {5, 4, 0});
  big.transform().scale = glm::vec3(2.0f);
  big.add<Rigidbody>().mass = 5;
  big.add<SphereCollider>().setRadius(0.5f);

  engine.run(0.5);
  EXPECT_LT(small.worldPosition().y, 3.0f);
  engine.run(2.5);
  EXPECT_NEAR(small.worldPosition().y, 0.5f, 0.03f);
  EXPECT_NEAR(big.worldPosition().y, 1.0f, 0.03f);
  EXPECT_NEAR(big.worldPosition().x, 5.0f, 0.01f);
}

TEST_F(PhysicsComponents, LandedBodiesComeToRest) {
  // Turned and scaled, with a collider on a child as well: keeping their places in the body
  // must not stir the body again every frame.
  Object& crate = make("Crate", {0, 3, 0});
  crate.transform().rotation = glm::angleAxis(glm::radians(30.0f), glm::normalize(glm::vec3(1, 2, 0.5f)));
  crate.transform().scale = {1.5f, 1, 1};
  crate.add<Rigidbody>();
  crate.add<BoxCollider>();
  make("Lid", {0, 0.6f, 0}, "Untagged", &crate).add<BoxCollider>().setSize({0.8f, 0.2f, 0.8f});
  engine.run(4.0);
  glm::vec3 settled = crate.worldPosition();
  glm::quat turned = crate.worldRotation();
  engine.run(1.0);
  EXPECT_LT(glm::length(crate.worldPosition() - settled), 1e-5f);
  EXPECT_GT(std::abs(glm::dot(crate.worldRotation(), turned)), 1.0f - 1e-6f);
  EXPECT_NEAR(glm::length(crate.get<Rigidbody>()->velocity()), 0.0f, 1e-5f);
}

TEST_F(PhysicsComponents, TutorialBalesWaitUntilReleasedThenTumble) {
  Object& stack = make("Stack");
  std::vector<Object*> bales;
  for (int i = 0; i < 3; ++i) {
    // Stacked off-centre, so the stack cannot stand once it is free.
    Object& b = make("Bale", {0.45f * float(i), 0.5f + float(i), 0}, "Untagged", &stack);
    b.add<Rigidbody>().isKinematic = true;
    b.add<BoxCollider>();
    bales.push_back(&b);
  }
  engine.run(1.0);
  EXPECT_FLOAT_EQ(bales[2]->worldPosition().y, 2.5f);

  for (Object* b : bales) b->get<Rigidbody>()->setKinematic(false);
  engine.run(3.0);
  EXPECT_LT(bales[2]->worldPosition().y, 1.6f);  // the top bale came down
  EXPECT_GT(glm::degrees(glm::angle(bales[2]->worldRotation())), 10.0f);
}

TEST_F(PhysicsComponents, BodyKindFollowsIsCharacterSetAfterTheComponentCameOn) {
  Object& rival = make("Rival", {0, 0.02f, 0}, "Enemy");
  auto& rb = rival.add<Rigidbody>();  // on at once, as a dynamic body
  auto& capsule = rival.add<CapsuleCollider>();
  capsule.center = {0, 1, 0};
  EXPECT_FALSE(physics->characterOf(rival));
  rb.isCharacter = true;
  BodyId body = physics->characterOf(rival);
  ASSERT_TRUE(body);
  engine.run(0.5);
  EXPECT_NEAR(rival.worldPosition().y, 0.02f, 1e-4f);  // a character does not fall by itself
  EXPECT_GT(physics->moveCharacter(physics->characterOf(rival), {0.1f, 0, 0}, kDt).position.x, 0.09f);
}

TEST_F(PhysicsComponents, KinematicFieldWrittenByGameCodeTakesEffect) {
  Object& bale = make("Bale", {0, 3, 0});
  auto& rb = bale.add<Rigidbody>();
  rb.isKinematic = true;
  bale.add<BoxCollider>();
  engine.run(0.5);
  EXPECT_FLOAT_EQ(bale.worldPosition().y, 3.0f);
  rb.isKinematic = false;
  engine.run(2.0);
  EXPECT_NEAR(bale.worldPosition().y, 0.5f, 0.03f);
}

TEST_F(PhysicsComponents, TriggerEntryReachesBothObjectsOnce) {
  Object& horse = makeHorse({0, 0.02f, 0});
  Object& coin = make("Coin", {3, 1, 0}, "Checkpoint");
  auto& box = coin.add<BoxCollider>();
  box.setTrigger(true);
  box.setSize({0.4f, 1.6f, 3});
  auto& coinLog = coin.add<TriggerLog>();

  ride(horse, {6, 0, 0}, 60);  // through it and on
  EXPECT_GT(horse.worldPosition().x, 5.0f);
  // Capsule and volume both went through, and the horse was told once; so was the coin, of the
  // horse's collider that came first: the volume, on its untagged child.
  EXPECT_EQ(horseLog->count("Checkpoint/Coin"), 1);
  EXPECT_EQ(coinLog.seen, std::vector<std::string>{"Untagged/Volume"});

  ride(horse, {-6, 0, 0}, 60);  // back through: a new entry
  EXPECT_EQ(horseLog->count("Checkpoint/Coin"), 2);
  EXPECT_EQ(coinLog.count("Untagged/Volume"), 2);
}

TEST_F(PhysicsComponents, DeactivatedInItsHandlerTheCheckpointIsCollectedOnce) {
  Object& horse = makeHorse({0, 0.02f, 0});
  Object& coin = make("Coin", {2, 1, 0}, "Checkpoint");
  coin.add<BoxCollider>().setTrigger(true);
  int collected = 0;
  horseLog->react = [&](const TriggerInfo& t) {
    if (t.tag == "Checkpoint") {
      ++collected;
      t.other->setActive(false);
    }
  };
  ride(horse, {6, 0, 0}, 40);
  EXPECT_EQ(collected, 1);
  EXPECT_FALSE(coin.activeSelf());
  EXPECT_FALSE(coin.get<BoxCollider>()->inWorld());
}

TEST_F(PhysicsComponents, HurdleMadeATriggerByTheHorseLetsItThrough) {
  Object& horse = makeHorse({0, 0.02f, 0});
  Object& hurdle = make("Hurdle", {3, 0.6f, 0}, "Hurdle");
  auto& box = hurdle.add<BoxCollider>();
  box.setSize({0.2f, 1.2f, 4});
  int hits = 0;
  horseLog->react = [&](const TriggerInfo& t) {
    if (t.tag != "Hurdle") return;
    ++hits;
    t.other->get<BoxCollider>()->setTrigger(true);  // the hurdle stops blocking once touched
  };
  ride(horse, {5, 0, 0}, 90);
  EXPECT_GT(horse.worldPosition().x, 4.0f);
  EXPECT_EQ(hits, 1);  // one hurdle, one hit, though capsule and volume both met it
}

TEST_F(PhysicsComponents, DisabledColliderNeitherBlocksNorTriggers) {
  Object& horse = makeHorse({0, 0.02f, 0});
  Object& gate = make("Gate", {3, 1, 0}, "Fail");
  auto& wall = gate.add<BoxCollider>();
  wall.setSize({0.2f, 2, 4});
  wall.setEnabled(false);
  ride(horse, {5, 0, 0}, 60);
  EXPECT_GT(horse.worldPosition().x, 4.0f);
  EXPECT_EQ(horseLog->count("Fail/Gate"), 0);
}

TEST_F(PhysicsComponents, StaticCollidersFollowTheirObjects) {
  Object& post = make("Post", {5, 1, 0}, "Grey");
  post.add<BoxCollider>();
  Object& eye = make("Eye", {0, 1, 0});
  auto look = [&] { return physics->raycast(eye.worldPosition(), eye.worldPosition() + glm::vec3(20, 0, 0)); };
  ASSERT_TRUE(look());
  EXPECT_NEAR(look()->distance, 4.5f, 1e-3f);
  auto* hit = dynamic_cast<Collider*>(detail::lookupLive(look()->user));
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->object().tag(), "Grey");

  post.transform().position.x = 8;
  engine.frame(kDt);
  EXPECT_NEAR(look()->distance, 7.5f, 1e-3f);

  post.setActive(false);
  EXPECT_FALSE(look());  // only the ground below, out of the ray's way
  post.setActive(true);
  ASSERT_TRUE(look());
  EXPECT_NEAR(look()->distance, 7.5f, 1e-3f);
}

// Scenery that has not moved is passed over in the sync; whatever moves it or reshapes it must
// still reach the world: a parent carried, a scale grown, a box resized in place, the yard above
// them all placed anew after frames of standing still.
TEST_F(PhysicsComponents, CollidersFollowEveryChangeThatReachesThemWithoutTheirOwnMove) {
  Object& yard = make("Yard");
  Object& fence = make("Fence", {5, 0, 0}, "Untagged", &yard);
  Object& rail = make("Rail", {0, 1, 0}, "Rail", &fence);
  auto& box = rail.add<BoxCollider>();
  auto along = [&] {
    auto hit = physics->raycast({0, 1, 0}, {20, 1, 0});
    return hit ? hit->distance : -1.0f;
  };
  engine.frame(kDt);
  EXPECT_NEAR(along(), 4.5f, 1e-3f);
  struct Step {
    const char* what;
    std::function<void()> change;
    float distance;
  } steps[] = {
      {"the parent moved", [&] { fence.transform().position.x = 8; }, 7.5f},
      {"nothing changed", [] {}, 7.5f},
      {"the parent grew", [&] { fence.transform().scale.x = 3; }, 6.5f},
      {"the box resized in place", [&] { box.setSize({2, box.size().y, box.size().z}); }, 5.0f},
      {"nothing changed again", [] {}, 5.0f},
      {"the yard was placed anew", [&] { yard.setWorldPosition({1, 0, 0}); }, 6.0f},
      {"the parent turned", [&] { fence.transform().rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)); }, 8.5f},
  };
  for (const Step& s : steps) {
    s.change();
    engine.frame(kDt);
    EXPECT_NEAR(along(), s.distance, 1e-3f) << s.what;
  }
}

// An object whose pose was written and which went before the physics looked leaves nothing
// behind: its collider goes with it.
TEST_F(PhysicsComponents, AnObjectMovedThenDestroyedTakesItsColliderAlong) {
  Object& post = make("Post", {5, 1, 0});
  post.add<BoxCollider>();
  engine.frame(kDt);
  auto along = [&] { return physics->raycast({0, 1, 0}, {20, 1, 0}); };
  ASSERT_TRUE(along());
  post.transform().position.x = 8;
  scene->destroy(&post);
  scene->endFrame();
  engine.frame(kDt);
  EXPECT_FALSE(along());
}

// A trigger grown by a script reaches what stands beside it, though neither of them moved.
TEST_F(PhysicsComponents, ATriggerGrownInPlaceIsEnteredByWhatItNowReaches) {
  makeHorse({0, 0.02f, 0});
  Object& zone = make("Zone", {3, 1, 0}, "Finish");
  auto& box = zone.add<BoxCollider>();
  box.setTrigger(true);
  engine.run(0.5);
  EXPECT_EQ(horseLog->count("Finish/Zone"), 0);
  box.setSize({6, box.size().y, box.size().z});  // from the horse's feet to x = 6
  engine.frame(kDt);
  engine.frame(kDt);
  EXPECT_EQ(horseLog->count("Finish/Zone"), 1);
}

TEST_F(PhysicsComponents, AColliderMovedOnItsBodyIsPlacedAnew) {
  Object& cart = make("Cart", {0, 0.5f, 0});
  cart.add<Rigidbody>().isKinematic = true;
  cart.add<BoxCollider>();
  Object& flag = make("Flag", {3, 0, 0}, "Flag", &cart);
  flag.add<BoxCollider>();
  engine.frame(kDt);
  auto down = [&](float x) { return physics->raycast({x, 5, 0}, {x, -5, 0}); };
  ASSERT_TRUE(down(3));
  EXPECT_NEAR(down(3)->point.y, 1.0f, 0.02f);
  flag.transform().position.x = 6;  // the body stays, its child box moves on it
  engine.frame(kDt);
  EXPECT_NEAR(down(3)->point.y, 0.0f, 0.02f) << "only the ground is left where the flag was";
  ASSERT_TRUE(down(6));
  EXPECT_NEAR(down(6)->point.y, 1.0f, 0.02f);
}

TEST_F(PhysicsComponents, ChildColliderOfABodyMovesWithIt) {
  Object& cart = make("Cart", {0, 3, 0});
  cart.add<Rigidbody>();
  cart.add<BoxCollider>();
  Object& flag = make("Flag", {3, 0, 0}, "Flag", &cart);
  flag.add<BoxCollider>();
  engine.run(2.0);
  // Both boxes rest on the ground as one body.
  EXPECT_NEAR(cart.worldPosition().y, 0.5f, 0.03f);
  EXPECT_NEAR(flag.worldPosition().y, 0.5f, 0.03f);
  EXPECT_EQ(physics->bodyOf(flag), BodyId{});  // it has no body of its own
  // Without the Rigidbody the flag's box stays where it is, a static collider of its own.
  cart.get<Rigidbody>()->setEnabled(false);
  EXPECT_TRUE(physics->bodyOf(flag));
  EXPECT_EQ(physics->type(physics->bodyOf(cart)), BodyType::Static);
  auto hit = physics->raycast({3, 5, 0}, {3, -5, 0});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 1.0f, 0.05f);
  // Back on, the Rigidbody takes the flag's box again.
  cart.get<Rigidbody>()->setEnabled(true);
  EXPECT_EQ(physics->bodyOf(flag), BodyId{});
  EXPECT_EQ(physics->type(physics->bodyOf(cart)), BodyType::Rigid);
  cart.transform().position.y = 3;
  engine.run(2.0);
  EXPECT_NEAR(flag.worldPosition().y, 0.5f, 0.03f);
}

TEST_F(PhysicsComponents, TerrainColliderCarriesTheHorseUpItsSlope) {
  Object& land = make("Land", {-5, 0, -5}, "map");
  auto& t = land.add<TerrainCollider>();
  std::vector<float> heights;
  for (int r = 0; r < 11; ++r)
    for (int c = 0; c < 21; ++c) heights.push_back(0.2f * float(c));
  t.setGrid(21, 11, 1, std::move(heights));
  // Gone from the flat ground, so only the terrain carries the horse.
  scene->find("/Ground")->setActive(false);
  ASSERT_TRUE(land.get<TerrainCollider>()->inWorld());

  Object& horse = makeHorse({0, t.heightAt(5, 5) + 0.05f, 0});
  ride(horse, {4, 0, 0}, 80);
  glm::vec3 p = horse.worldPosition();
  EXPECT_GT(p.x, 4.5f);
  EXPECT_NEAR(p.y, t.heightAt(p.x + 5, p.z + 5), 0.1f);
  EXPECT_TRUE(grounded);
  // heightAt agrees with what a ray finds, inside a cell too.
  auto hit = physics->raycast({2.3f, 20, 1.7f}, {2.3f, -20, 1.7f});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, t.heightAt(7.3f, 6.7f), 1e-3f);
}

TEST_F(PhysicsComponents, ColliderFieldsLoadFromSceneFiles) {
  const char* text = R"({"objects": [
    {"name": "Hurdle", "tag": "Hurdle", "position": [2, 0.6, 0], "scale": [1, 2, 1],
     "components": [{"class": "BoxCollider", "size": [0.2, 0.6, 4], "isTrigger": true}]},
    {"name": "Horse", "components": [
       {"class": "Rigidbody", "isCharacter": true, "isKinematic": true, "mass": 400},
       {"class": "CapsuleCollider", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]}]},
    {"name": "Hill", "components": [
       {"class": "TerrainCollider", "columns": 2, "rows": 2, "spacing": 10, "heights": [0, 1, 2, 3]}]}
  ]})";
  SceneLoadResult loaded = loadSceneText(text, "physics.json", Registry::global());
  ASSERT_TRUE(loaded.ok()) << loaded.error;
  for (auto& o : loaded.objects) scene->attach(std::move(o));
  Object* hurdle = scene->find("/Hurdle");
  ASSERT_NE(hurdle, nullptr);
  auto* box = hurdle->get<BoxCollider>();
  EXPECT_TRUE(box->isTrigger());
  EXPECT_TRUE(physics->isTrigger(box->colliderId()));
  BodyId horse = physics->bodyOf(*scene->find("/Horse"));
  EXPECT_EQ(physics->type(horse), BodyType::Character);
  EXPECT_TRUE(physics->isKinematic(horse));
  EXPECT_NEAR(scene->find("/Hill")->get<TerrainCollider>()->heightAt(5, 5), 1.5f, 1e-5f);

  // A wrong type names the field.
  SceneLoadResult bad = loadSceneText(
      R"({"objects": [{"name": "A", "components": [{"class": "SphereCollider", "radius": "big"}]}]})", "bad.json",
      Registry::global());
  EXPECT_FALSE(bad.ok());
  EXPECT_NE(bad.error.find("radius"), std::string::npos) << bad.error;
}

TEST_F(PhysicsComponents, BadColliderDataIsLoggedWithTheObjectAndSkipped) {
  std::vector<std::string> lines;
  log::sink().capture = [&](log::Level, std::string_view line) { lines.emplace_back(line); };
  Object& flat = make("Flat", {0, 1, 0});
  flat.transform().scale = {1, 0, 1};  // squashed to nothing
  flat.add<BoxCollider>();
  log::sink().capture = nullptr;
  EXPECT_FALSE(flat.get<BoxCollider>()->inWorld());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("/Flat: BoxCollider: a box needs a size above 0"), std::string::npos) << lines[0];
  engine.run(0.1);  // and the game goes on
}

TEST_F(PhysicsComponents, SceneChangeEndsThePhysicsOfTheOldScene) {
  Object& ball = make("Ball", {0, 3, 0});
  ball.add<Rigidbody>();
  auto& sphere = ball.add<SphereCollider>();
  engine.frame(kDt);
  EXPECT_TRUE(sphere.inWorld());
  scene = &engine.openEmptyScene("Next");
  PhysicsScene* next = PhysicsScene::of(scene->root());
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(next->raycast({0, 10, 0}, {0, -10, 0}));  // a fresh, empty world
  engine.run(0.2);
}

}  // namespace
}  // namespace hb
