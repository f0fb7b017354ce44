#pragma once
// The real "MainMenu" scene file with the other scenes stubbed, scripted ads, recorded analytics
// and links, and a pinned local clock, so tests drive the menu as a player would and read what
// the screen and the store show.
#include "game/game_classes.h"
#include "game/menus/car_selection.h"
#include "game/menus/level_selection.h"
#include "game/menus/main_menu.h"
#include "game/menus/menu_util.h"
#include "game/menus/profile.h"
#include "game/state/keys.h"
#include "game/state/scene_list.h"
#include "platform/scene/engine.h"
#include "platform/services/analytics.h"
#include "support/fake_ads.h"
#include "platform/services/links.h"
#include "platform/store/progress_store.h"
#include "platform/ui/widgets.h"
#include "support/log_capture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace hb::test {

inline constexpr float kFrame = 1.0f / 60.0f;
// 2024-05-01 12:00 local, as ticks.
inline constexpr uint64_t kNoon = 638'501'184'000'000'000ull;

class MenuTest : public ::testing::Test {
 protected:
  MenuTest() {
    registerGameClasses(Registry::global());
    engine.store = store.get();
    engine.ads = &ads;
    engine.analytics = &analytics;
    engine.links = &links;
    engine.localClock.pin(kNoon);
    auto stub = [](Scene& s) { s.attach(std::make_unique<Object>("Stub")); };
    engine.setSceneList({{scenes::kLoading, {}, stub},
                         {scenes::kMainMenu, std::filesystem::path(HOOFBEAT_ASSETS_DIR) / "scenes" / "main_menu.json", {}},
                         {scenes::kHorseScene, {}, stub},
                         {scenes::kFreeRide, {}, stub}});
  }

  // Opens the menu on what the store holds and runs its first frame.
  void open() {
    ASSERT_EQ(engine.openScene(1), "");
    engine.frame(kFrame);
  }
  // Runs frames for `seconds` of game time (a full-screen ad stops it: the run then ends after
  // a bounded number of frames, so a test can close the ad).
  void runFor(double seconds) {
    double end = engine.clock.time + seconds;
    for (int cap = static_cast<int>(seconds / kFrame) + 120; cap > 0 && engine.clock.time + 1e-9 < end; --cap)
      engine.frame(kFrame);
  }

  Object& obj(std::string_view path) const {
    Object* o = engine.scene() ? engine.scene()->find(path) : nullptr;
    if (!o) throw std::runtime_error(fmt::format("the menu has no object {}", path));
    return *o;
  }
  bool shown(std::string_view path) const { return obj(path).activeInHierarchy(); }
  std::string text(std::string_view path) const { return obj(path).get<Text>()->text; }
  bool interactable(std::string_view path) const { return obj(path).get<Button>()->interactable; }
  // Clicks a button the way a tap does (only an interactable one runs).
  void click(std::string_view path) {
    Button* b = obj(path).get<Button>();
    ASSERT_TRUE(b) << path;
    ASSERT_TRUE(obj(path).activeInHierarchy()) << path << " is hidden";
    if (b->interactable) b->click();
  }

  template <typename T>
  T& single() const {
    T* t = engine.scene()->single<T>();
    if (!t) throw std::runtime_error("the menu lacks a component the test needs");
    return *t;
  }
  MainMenuScript& menu() const { return single<MainMenuScript>(); }
  MenuScript& panels() const { return single<MenuScript>(); }
  CarSelectionScript& shop() const { return single<CarSelectionScript>(); }
  LevelSelectionScript& levels() const { return single<LevelSelectionScript>(); }

  int stored(const keys::IntKey& k) const { return keys::get(*store, k); }
  void set(const keys::IntKey& k, int v) { keys::set(*store, k, v); }
  int owns(int horse) const { return keys::get(*store, keys::busStatusKey(horse)); }

  // Paths of the scene file.
  static constexpr const char* kMain = "/Canvas/MainPanel";
  static constexpr const char* kShop = "/Canvas/HorseSelection";
  static constexpr const char* kMap = "/Canvas/LevelSelection";
  static constexpr const char* kHubCash = "/Canvas/MainPanel/TopBar/Cash/Value";
  static constexpr const char* kShopCash = "/Canvas/HorseSelection/Top/Cash/Value";

  LogCapture log;
  std::unique_ptr<ProgressStore> store = ProgressStore::inMemory();
  ScriptedAdService ads;
  FakeAnalytics analytics;
  RecordingLinkOpener links;
  Engine engine;
};

}  // namespace hb::test
