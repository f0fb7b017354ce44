#include "game/menus/level_selection.h"

#include "game/menus/menu_util.h"
#include "game/state/keys.h"
#include "game/state/scene_list.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/services/ads.h"
#include "platform/store/progress_store.h"
#include "platform/world/components.h"

#include <algorithm>

namespace hb {

namespace {
constexpr const char* kTag = "levels";
constexpr float kFirstDelay = 0.1f;   // from the press to the interstitial
constexpr float kSecondDelay = 3.5f;  // from the interstitial to the load
}  // namespace

void LevelSelectionScript::reflect(ClassBuilder<LevelSelectionScript>& c) {
  using L = LevelSelectionScript;
  c.field("Levels", &L::Levels)
      .field("locks", &L::locks)
      .field("Loading", &L::Loading)
      .field("currentMode", &L::currentMode)
      .op("LevelButtonClicked", &L::LevelButtonClicked)
      .op("LoadAd", &L::LoadAd)
      .op("LoadLevel", &L::LoadLevel);
}

int LevelSelectionScript::unlockedLevels() const {
  return menus::storedInRange(*engine().store, keys::totalLevels, 1, menus::kLevelCount);
}

void LevelSelectionScript::onEnable() {
  engine().clock.speed = 1.0f;
  int open = unlockedLevels();
  for (auto& l : locks) menus::setActive(l, true);
  for (size_t i = 0; i < locks.size() && i < static_cast<size_t>(open); ++i) menus::setActive(locks[i], false);
  // The newest open level pulses; earlier highlights stay on.
  if (static_cast<size_t>(open) <= Levels.size())
    if (Object* newest = Levels[static_cast<size_t>(open - 1)].get())
      if (auto* pulse = newest->get<Animation>()) pulse->setEnabled(true);
}

void LevelSelectionScript::LevelButtonClicked(int level) {
  // One level at a time, and only one that is open: a press that slips past a lock, or a second
  // press while the first level loads, changes nothing.
  if (loading_) return;
  int open = std::min(unlockedLevels(), menus::kLevelCount);
  if (level < 1 || level > open) {
    log::warn(kTag, "level {} is not open (levels 1..{} are)", level, open);
    return;
  }
  loading_ = true;
  EngineServices& e = engine();
  keys::set(*e.store, keys::CurrentLevel, level);
  menus::setActive(Loading, true);
  e.ads->hideBanner();
  e.ads->showMediumRect(AdPosition::Top);
  invoke("LoadAd", kFirstDelay);
}

void LevelSelectionScript::LoadAd() {
  if (engine().ads->hasInterstitial()) engine().ads->showInterstitial();
  invoke("LoadLevel", kSecondDelay);
}

void LevelSelectionScript::LoadLevel() {
  // The rectangle belongs to the menu's loading screen; the ride starts without it.
  engine().ads->hideMediumRect();
  engine().loadScene(scenes::kHorseScene);
}

}  // namespace hb
