// Navigation: the bake of every area of the gameplay scene, and one crowd step of 50 and 500
// agents walking about the farm.
#include "game/game_classes.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"
#include "platform/nav/nav_components.h"
#include "platform/scene/engine.h"

#include <benchmark/benchmark.h>

#include <random>

namespace hb {
namespace {

// The gameplay scene's tree, loaded once, with its navigation areas.
struct HorseScene {
  Engine engine;
  std::vector<NavMeshSurface*> surfaces;
  // The game classes go into the same registry that the loader is handed, so registration comes
  // before the load.
  HorseScene() {
    log::sink().minLevel = log::Level::Warn;
    registerGameClasses(Registry::global());
    SceneLoadResult loaded = loadSceneFile(HOOFBEAT_ASSETS_DIR "/scenes/horse_scene.json", Registry::global());
    if (!loaded.ok()) throw std::runtime_error(loaded.error);
    Scene& s = engine.openEmptyScene("Horse Scene");
    for (auto& o : loaded.objects) s.attach(std::move(o));
    // Plain pointers into the open scene, usable only while the engine keeps that scene and its
    // objects.
    surfaces = s.all<NavMeshSurface>();
  }
  static HorseScene& get() {
    static HorseScene scene;
    return scene;
  }
};

NavBakeSettings settingsOf(const NavMeshSurface& s) {
  NavBakeSettings b;
  b.cellSize = s.cellSize;
  // Vertical cells are half the horizontal size but at least 0.05: a cellSize of 0.3 gives 0.15,
  // while 0.08 gives 0.05 and not 0.04.
  b.cellHeight = std::max(0.05f, s.cellSize * 0.5f);
  b.agentRadius = s.agentRadius;
  b.agentHeight = s.agentHeight;
  b.maxClimb = s.maxClimb;
  b.maxSlope = s.maxSlope;
  return b;
}

void BM_BakeHorseScene(benchmark::State& state) {
  HorseScene& scene = HorseScene::get();
  int polygons = 0;
  for (auto _ : state) {
    // Reset on each pass, so the counter reports one full bake and not a sum over iterations.
    polygons = 0;
    for (NavMeshSurface* s : scene.surfaces) {
      NavMesh mesh;
      // The box follows the object's world position but not its rotation or scale. As size is the
      // full extent, a middle at 10 with size 40 spans -10 to 30.
      glm::vec3 mid = s->object().worldPosition() + s->center;
      std::string e = mesh.bake(s->gatherGeometry(), mid - s->size * 0.5f, mid + s->size * 0.5f, settingsOf(*s));
      if (!e.empty()) state.SkipWithError(e.c_str());
      polygons += mesh.polygonCount();
    }
  }
  state.counters["areas"] = static_cast<double>(scene.surfaces.size());
  state.counters["polygons"] = polygons;
}
BENCHMARK(BM_BakeHorseScene)->Unit(benchmark::kMillisecond);

void BM_CrowdStep(benchmark::State& state) {
  HorseScene& scene = HorseScene::get();
  NavMeshSurface* farm = scene.surfaces.front();
  // Static, so the runs with 50 and 500 agents share one bake, made outside the timed loop.
  static NavMesh mesh;
  if (!mesh.baked()) {
    glm::vec3 mid = farm->object().worldPosition() + farm->center;
    mesh.bake(farm->gatherGeometry(), mid - farm->size * 0.5f, mid + farm->size * 0.5f, settingsOf(*farm));
  }
  const int n = static_cast<int>(state.range(0));
  NavCrowd crowd(mesh, n);
  // A fixed seed repeats the same sequence of points in each run.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> x(-70.0f, 75.0f), z(-60.0f, 140.0f);
  std::vector<int> agents;
  while (static_cast<int>(agents.size()) < n) {
    int a = crowd.add({x(rng), 0.0f, z(rng)}, NavAgentParams{0.5f, 1.6f, 4.0f, 8.0f, 0.5f});
    if (a >= 0) agents.push_back(a);
  }
  // Draws points until the crowd accepts one as a destination.
  auto retarget = [&](int a) {
    while (!crowd.setDestination(a, {x(rng), 0.0f, z(rng)})) {}
  };
  for (int a : agents) retarget(a);
  // Counts across iterations: arrivals are looked for on steps 30, 60 and so on, every half second
  // of simulated time, and that search is part of the timing.
  long steps = 0;
  for (auto _ : state) {
    crowd.step(1.0f / 60.0f);
    // Animals that arrived pick a new point, as a patrol does.
    if (++steps % 30 == 0)
      for (int a : agents)
        if (!crowd.target(a)) retarget(a);
  }
  state.counters["agents"] = n;
}
BENCHMARK(BM_CrowdStep)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hb
