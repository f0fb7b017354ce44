// The real scenes laid out at a wide phone, a 16:9 screen and a 4:3 tablet: the HUD's pills,
// buttons and map, and the menu's upgrade rows, keep apart and on the screen.
#include "game/state/scene_list.h"
#include "platform/store/progress_store.h"
#include "platform/ui/widgets.h"
#include "support/shipped_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hb {
namespace {

// Closer than this (canvas units) two boxes read as one running under the other.
constexpr float kGap = 4.0f;

// Two boxes crowd when they come within the gap on both axes at once; being near on one axis alone
// is fine. If one box ends at x = 100, a box starting at 103 crowds it wherever their heights also
// meet, while one starting at 104 does not, as the comparison is strict.
bool crowd(const UiRect& a, const UiRect& b) {
  return a.min.x < b.max().x + kGap && b.min.x < a.max().x + kGap && a.min.y < b.max().y + kGap &&
         b.min.y < a.max().y + kGap;
}

struct Screen {
  const char* name;
  glm::vec2 pixels;
};
// The sizes differ in shape as well as in pixels, so a layout anchored for the wide phone is also
// tried where the width is shortest against the height.
const Screen kScreens[] = {{"20:9", {2400, 1080}}, {"16:9", {1280, 720}}, {"4:3", {1024, 768}}};

// Opens `scene` at each screen size with `paths` shown and expects their boxes apart and inside
// the canvas.
void expectApart(const char* scene, int level, const std::vector<std::string>& paths) {
  for (const Screen& screen : kScreens) {
    SCOPED_TRACE(std::string(scene) + " at " + screen.name);
    // A fresh game for each screen keeps the objects switched on below from carrying over to the
    // next size.
    test::ShippedGame game;
    Engine& engine = game.engine;
    // The level and the window size are set before the scene opens, so that it starts with both in
    // place.
    engine.store->setInt("CurrentLevel", level);
    engine.ui.setWindowSize(screen.pixels);
    ASSERT_EQ(game.open(scene), "");
    std::vector<const RectTransform*> boxes;
    for (const std::string& path : paths) {
      Object* o = engine.scene()->find(path);
      // A path that no longer exists fails by name here and ends this call, so the screens after
      // it are not tried.
      ASSERT_TRUE(o && o->get<RectTransform>()) << path;
      // Pills the ride shows later (the guide's pointer and map) are laid out as if shown.
      for (Object* up = o; up; up = up->parent()) up->setActive(true);
      boxes.push_back(o->get<RectTransform>());
    }
    // Laid out once everything is switched on. The pointers were gathered earlier, but their boxes
    // may be read only after this.
    engine.ui.layout(*engine.scene());
    // The boxes are in canvas units, so they are held against the canvas and not against the
    // window's pixels.
    const glm::vec2 canvas = engine.ui.canvasSize();
    // Each pair is compared once: four boxes make six pairs. Touching the edge of the canvas is
    // allowed, as the gap applies only between boxes.
    for (size_t i = 0; i < boxes.size(); ++i) {
      const UiRect& a = boxes[i]->rect();
      EXPECT_TRUE(a.min.x >= 0 && a.min.y >= 0 && a.max().x <= canvas.x && a.max().y <= canvas.y)
          << paths[i] << " leaves the screen";
      for (size_t j = i + 1; j < boxes.size(); ++j)
        EXPECT_FALSE(crowd(a, boxes[j]->rect())) << paths[i] << " crowds " << paths[j];
    }
  }
}

TEST(ScreenLayout, TheRideHudKeepsItsPillsButtonsAndMapApart) {
  const std::string hud = "/Canvas/HUD/", buttons = "/Canvas/GameplayButtons/";
  expectApart(scenes::kHorseScene, 6,
              {hud + "Vitals", hud + "CashBox", hud + "Pointer", hud + "Map", hud + "Progress",
               buttons + "PauseBtn/Ring", buttons + "ScreenshotBtn/Ring", buttons + "btns/JumpBtn/Ring",
               buttons + "btns/RunBtn/Ring", buttons + "Joystick/Base", buttons + "SpeedHighlight"});
  // The icon and the label get a call of their own. Listed above, they would be compared with the
  // highlight that contains them and would always crowd it.
  expectApart(scenes::kHorseScene, 6, {buttons + "SpeedHighlight/Icon", buttons + "SpeedHighlight/Label"});
}

TEST(ScreenLayout, TheFreeRideHudKeepsItsClockCashMapAndButtonsApart) {
  const std::string hud = "/Canvas/HUD/", buttons = "/Canvas/GameplayButtons/";
  expectApart(scenes::kFreeRide, 1,
              {hud + "Clock", hud + "CashBox", hud + "Map", buttons + "PauseBtn/Ring", buttons + "JumpBtn/Ring",
               buttons + "RunBtn/Ring", buttons + "Joystick/Base"});
}

TEST(ScreenLayout, EachUpgradeRowKeepsNameGainLevelAndPriceApart) {
  // Each row is checked by itself, so this compares the four parts within a row and not one row
  // with another.
  for (const char* row : {"Health", "Defence", "Attack"}) {
    const std::string at = std::string("/Canvas/MainPanel/Upgrades/") + row + "/";
    expectApart(scenes::kMainMenu, 1, {at + "Name", at + "Gain", at + "Level", at + "Buy"});
  }
}

TEST(ScreenLayout, TheMainMenuKeepsItsBarPanelsAndButtonsApart) {
  const std::string at = "/Canvas/MainPanel/", bar = at + "TopBar/";
  expectApart(scenes::kMainMenu, 1,
              {bar + "Profile", bar + "Title", bar + "Cash", bar + "Diamonds", at + "Upgrades", at + "GiftCard",
               at + "Settings", at + "QuestsBtn", at + "CalendarBtn", at + "PlayBtn", at + "ShopBtn",
               at + "FreeRideBtn", at + "RateBtn", at + "RateBtnCaption", at + "MoreAppsBtn",
               at + "MoreAppsBtnCaption", at + "PrivacyBtn", at + "PrivacyBtnCaption", at + "ExitBtn",
               at + "ExitBtnCaption"});
  // The level map and the shop share the canvas with the main panel, so each is compared only with
  // its own widgets.
  expectApart(scenes::kMainMenu, 1,
              {"/Canvas/LevelSelection/Top/BackBtn", "/Canvas/LevelSelection/Top/Title",
               "/Canvas/LevelSelection/Top/Hint"});
  const std::string shop = "/Canvas/HorseSelection/";
  expectApart(scenes::kMainMenu, 1,
              {shop + "Top/BackBtn", shop + "Top/Title", shop + "Top/Cash", shop + "Bottom/SelectBtn", shop + "FreeRideBtn"});
  // Kept out of the list above because both lie inside SelectBtn.
  expectApart(scenes::kMainMenu, 1, {shop + "Bottom/SelectBtn/Icon", shop + "Bottom/SelectBtn/Label"});
}

}  // namespace
}  // namespace hb
