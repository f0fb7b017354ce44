// The draw lists of a level: the world extractor walking the gameplay scene of level 8 (the forest
// trail) with its content switched on, as the window does once a frame before drawing.
#include "frontend/world_view.h"
#include "game/game_classes.h"
#include "game/state/keys.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene_file.h"
#include "platform/scene/engine.h"
#include "platform/scene/install_physics.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace hb {
namespace {

struct Level8 {
  Engine engine;
  Level8() {
    log::sink().minLevel = log::Level::Error;
    registerGameClasses(Registry::global());
    installPhysics(engine);
    keys::set(*engine.store, keys::CurrentLevel, 8);
    keys::set(*engine.store, keys::totalLevels, 8);
    SceneLoadResult loaded = loadSceneFile(HOOFBEAT_ASSETS_DIR "/scenes/horse_scene.json", Registry::global());
    if (!loaded.ok()) throw std::runtime_error(loaded.error);
    Scene& s = engine.openEmptyScene("Horse Scene");
    for (auto& o : loaded.objects) s.attach(std::move(o));
    engine.frame(1.0f / 60.0f);
    if (Component* h = s.singleByClass("GameplayHandlerScript")) {
      Registry::call(*h, "ObjectiveOkBtnClicked");
      Registry::call(*h, "OkBtnClicked");
    }
    for (int i = 0; i < 60; ++i) engine.frame(1.0f / 60.0f);
  }
};

void BM_DrawListLevel8(benchmark::State& state) {
  static Level8 level;
  fe::FrameScene frame;
  for (auto _ : state) {
    fe::buildFrameScene(*level.engine.scene(), frame);
    benchmark::DoNotOptimize(frame.items.data());
  }
  state.counters["items"] = static_cast<double>(frame.items.size());
}
BENCHMARK(BM_DrawListLevel8)->Unit(benchmark::kMicrosecond);

// The UI draw list of the same frame: the HUD, the buttons, the joystick.
void BM_UiListLevel8(benchmark::State& state) {
  static Level8 level;
  fe::UiDrawList ui;
  level.engine.ui.setWindowSize({1280.0f, 720.0f});
  level.engine.ui.layout(*level.engine.scene());
  for (auto _ : state) {
    fe::buildUi(level.engine, {1280.0f, 720.0f}, ui);
    benchmark::DoNotOptimize(ui.commands.data());
  }
  state.counters["commands"] = static_cast<double>(ui.commands.size());
}
BENCHMARK(BM_UiListLevel8)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hb
