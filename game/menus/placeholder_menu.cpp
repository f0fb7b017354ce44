/*
 * Shows cash and level progress once on entry and sends the player on to a ride. The load call
 * takes only a scene, so the chosen level travels through the store: PlayLevel and
 * ContinueBtnClicked write CurrentLevel first and then load the same horse scene. Free ride loads
 * its own scene and leaves the stored level alone.
 */
#include "game/menus/placeholder_menu.h"

#include "game/state/keys.h"
#include "game/state/scene_list.h"
#include "platform/scene/engine.h"
#include "platform/core/scene.h"
#include "platform/services/ads.h"

#include <algorithm>

namespace hb {

void PlaceholderMenuScript::reflect(ClassBuilder<PlaceholderMenuScript>& c) {
  c.field("CashText", &PlaceholderMenuScript::CashText)
      .field("ProgressText", &PlaceholderMenuScript::ProgressText)
      .op("PlayLevel", &PlaceholderMenuScript::PlayLevel)
      .op("ContinueBtnClicked", &PlaceholderMenuScript::ContinueBtnClicked)
      .op("FreeRideBtnClicked", &PlaceholderMenuScript::FreeRideBtnClicked)
      .op("ExitBtnClicked", &PlaceholderMenuScript::ExitBtnClicked);
}

void PlaceholderMenuScript::start() {
  EngineServices& e = engine();
  e.clock.speed = 1.0f;
  ProgressStore& s = *e.store;
  CashText->text = fmt::format("{}", keys::get(s, keys::Cash));
  // Levels that are still locked show as disabled buttons.
  int unlocked = keys::get(s, keys::totalLevels);
  // Level buttons are recognised by their click binding, an int argument with op PlayLevel; with 3
  // levels unlocked, the button for 4 is disabled and buttons with other ops are untouched.
  for (Button* b : object().scene()->all<Button>())
    for (const CallBinding& cb : b->onClick)
      if (const int* lv = std::get_if<int>(&cb.arg); lv && cb.op == "PlayLevel") b->interactable = *lv <= unlocked;
  int level = keys::get(s, keys::CurrentLevel);
  ProgressText->text = level > 20 ? std::string("Every level done!")
                                  : fmt::format("Level {} of 20  -  {} unlocked", level, keys::get(s, keys::totalLevels));
}

void PlaceholderMenuScript::PlayLevel(int level) {
  ProgressStore& s = *engine().store;
  // Only unlocked levels can be chosen.
  if (level < 1 || level > std::max(1, keys::get(s, keys::totalLevels))) return;
  keys::set(s, keys::CurrentLevel, level);
  engine().loadScene(scenes::kHorseScene);
}

void PlaceholderMenuScript::ContinueBtnClicked() {
  ProgressStore& s = *engine().store;
  // A stored 21, past the last level, starts 20 again, and 0 starts 1; the clamped number is
  // written back.
  int level = std::clamp(keys::get(s, keys::CurrentLevel), 1, 20);
  keys::set(s, keys::CurrentLevel, level);
  engine().loadScene(scenes::kHorseScene);
}

void PlaceholderMenuScript::FreeRideBtnClicked() { engine().loadScene(scenes::kFreeRide); }

void PlaceholderMenuScript::ExitBtnClicked() { engine().quit(); }

}  // namespace hb
