#pragma once
// The game's shipped scenes opened as the game opens them, by name from the real scene list,
// with scripted ads and analytics beside the engine.
#include "game/game_classes.h"
#include "game/state/scene_list.h"
#include "platform/scene/engine.h"
#include "platform/services/analytics.h"
#include "support/fake_ads.h"

#include <fmt/format.h>

#include <string>
#include <string_view>

namespace hb::test {

struct ShippedGame {
  ScriptedAdService ads;
  FakeAnalytics analytics;
  Engine engine;

  ShippedGame() {
    registerGameClasses(Registry::global());
    engine.ads = &ads;
    engine.analytics = &analytics;
    engine.setSceneList(scenes::buildList(HOOFBEAT_ASSETS_DIR));
  }

  // Opens the scene and runs its first frame; what went wrong, or "".
  std::string open(std::string_view scene) {
    int index = engine.sceneIndexOf(scene);
    if (index < 0) return fmt::format("there is no scene named \"{}\"", scene);
    if (std::string error = engine.openScene(index); !error.empty()) return error;
    engine.frame(1.0f / 60.0f);
    return "";
  }
};

}  // namespace hb::test
