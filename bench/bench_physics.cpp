// Physics costs of a level-sized scene: a 129 x 129 terrain, 300 static boxes (fences, posts,
// hurdles), 40 trigger volumes (checkpoints, fire, zones), 12 dynamic bales and the ridden horse.
//   bench_physics --benchmark_min_time=1
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_scene.h"
#include "platform/scene/engine.h"
#include "platform/scene/install_physics.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace hb {
namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Level {
  Engine engine;
  Scene* scene = nullptr;
  PhysicsScene* physics = nullptr;
  Object* horse = nullptr;
  float t = 0;

  Level() {
    registerPhysicsClasses(Registry::global());
    installPhysics(engine);
    scene = &engine.openEmptyScene("Bench");
    physics = PhysicsScene::of(scene->root());

    Object& land = add("Land", {-64, 0, -64});
    auto& terrain = land.add<TerrainCollider>();
    std::vector<float> heights;
    for (int r = 0; r < 129; ++r)
      for (int c = 0; c < 129; ++c) heights.push_back(0.5f * std::sin(c * 0.1f) * std::cos(r * 0.1f));
    terrain.setGrid(129, 129, 1, std::move(heights));

    for (int i = 0; i < 300; ++i) {
      float a = float(i) * 0.021f;
      Object& post = add("Post", {std::cos(a) * 40, 0.6f, std::sin(a) * 40});
      post.add<BoxCollider>().setSize({0.2f, 1.2f, 0.8f});
    }
    for (int i = 0; i < 40; ++i) {
      Object& zone = add("Zone", {float(i % 8) * 6 - 21, 1, float(i / 8) * 6 - 12}, "Checkpoint");
      auto& box = zone.add<BoxCollider>();
      box.setTrigger(true);
      box.setSize({2, 2, 0.5f});
    }
    for (int i = 0; i < 12; ++i) {
      Object& bale = add("Bale", {float(i % 4) * 1.1f + 10, 2.0f + float(i / 4), 10});
      bale.add<Rigidbody>().mass = 20;
      bale.add<BoxCollider>();
    }
    horse = &add("Horse", {0, 1, 0}, "Player");
    horse->add<Rigidbody>().isCharacter = true;
    auto& capsule = horse->add<CapsuleCollider>();
    capsule.setSize(0.4f, 1.8f);
    capsule.center = {0, 0.9f, 0};
    auto& volume = horse->add<BoxCollider>();
    volume.setTrigger(true);
    volume.setSize({1.2f, 1.6f, 2.2f});
    volume.center = {0, 0.9f, 0};
    for (int i = 0; i < 120; ++i) frame();  // bales settle
  }

  Object& add(std::string name, glm::vec3 p, std::string tag = "Untagged") {
    auto o = std::make_unique<Object>(std::move(name));
    o->setTag(std::move(tag));
    o->transform().position = p;
    return scene->attach(std::move(o));
  }

  // One game frame with the horse riding a circle through the zones; `physicsOnly` leaves out
  // the engine's own walks over the scene.
  void frame(bool physicsOnly = false) {
    t += kDt;
    glm::vec3 v(std::cos(t * 0.3f) * 8, -2, std::sin(t * 0.3f) * 8);
    CharacterMove m = physics->moveCharacter(physics->characterOf(*horse), v * kDt, kDt);
    horse->setWorldPosition(m.position);
    if (physicsOnly) physics->frame(kDt);
    else engine.frame(kDt);
  }
};

// The whole engine frame of the level.
void BM_PhysicsLevelFrame(benchmark::State& state) {
  Level level;
  for (auto _ : state) level.frame();
}
BENCHMARK(BM_PhysicsLevelFrame)->Unit(benchmark::kMicrosecond);

// The physics part of it: sync from the objects, the step, write-back, trigger delivery.
void BM_PhysicsSceneFrame(benchmark::State& state) {
  Level level;
  for (auto _ : state) level.frame(true);
}
BENCHMARK(BM_PhysicsSceneFrame)->Unit(benchmark::kMicrosecond);

void BM_PhysicsMoveCharacter(benchmark::State& state) {
  Level level;
  BodyId horse = level.physics->characterOf(*level.horse);
  float s = 1;
  for (auto _ : state) {
    s = -s;  // back and forth over the terrain
    benchmark::DoNotOptimize(level.physics->moveCharacter(horse, {0.15f * s, -0.05f, 0.1f * s}, kDt));
  }
}
BENCHMARK(BM_PhysicsMoveCharacter)->Unit(benchmark::kMicrosecond);

void BM_PhysicsRaycast(benchmark::State& state) {
  Level level;
  float a = 0;
  for (auto _ : state) {
    a += 0.37f;
    glm::vec3 from(0, 1.5f, 0), dir(std::cos(a), 0, std::sin(a));
    benchmark::DoNotOptimize(level.physics->raycast(from, from + dir * 1000.0f));
  }
}
BENCHMARK(BM_PhysicsRaycast)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hb
