// The hub: gift chest, countdown texts, upgrades, quality and sound, the rating prompt, the panel
// switches and the outside links, on the real scene file.
#include "game/menus/menu_util.h"
#include "menu_fixture.h"

namespace hb::test {
namespace {

// Ticks are the unit of the stored stamps and of the pinned clock, so ages given in seconds are
// scaled by this before they are taken from kNoon.
constexpr uint64_t kTicksPerSecond = LocalClock::kTicksPerSecond;
constexpr const char* kGift = "/Canvas/MainPanel/GiftCard/GifBtn";
constexpr const char* kTimer = "/Canvas/MainPanel/GiftCard/Timer";

// Rounding comes before the split, so 59.6 becomes 60 and reads "01:00", never "00:60". The choice
// of form uses the rounded value too: 3599.6 gives 3600 and already shows the hours. Negative time
// is held at "00:00".
TEST(Countdown, RoundsOnceThenSplitsAndShowsHoursFromAnHourOn) {
  struct Case {
    double seconds;
    const char* shown;
  } cases[] = {
      {462.0, "07:42"},        {59.6, "01:00"},   {59.4, "00:59"},     {3599.6, "1:00:00"},
      {5 * 3600 + 462, "5:07:42"}, {86399.0, "23:59:59"}, {0.4, "00:00"}, {-3.0, "00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(menus::countdownText(c.seconds), c.shown) << c.seconds;
}

// The period is 24 hours, 86400 seconds, and must be exceeded: at exactly 86400 the timer reads
// "00:00" and the chest stays shut, one second later it is ready. A stamp in the future, left by a
// clock set back, counts as ready instead of making the player wait longer than a day.
TEST_F(MenuTest, GiftChestIsReadyOnlyOnceItsPeriodHasRunOut) {
  struct Case {
    const char* name;
    std::optional<int64_t> secondsSinceOpen;  // none: a fresh store
    bool ready;
    const char* timer;
  } cases[] = {
      {"fresh store", std::nullopt, true, "Ready"},
      {"just opened", 0, false, "24:00:00"},
      {"one second left", 86399, false, "00:01"},
      {"exactly 0 s left", 86400, false, "00:00"},
      {"past the period", 86401, true, "Ready"},
      {"clock set back", -3600, true, "Ready"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own store. The engine holds a plain pointer, so it must be pointed at the
    // new store before open() reads from it.
    store = ProgressStore::inMemory();
    engine.store = store.get();
    // The age can be negative, so it is multiplied as a signed number and cast afterwards.
    // Unsigned subtraction then wraps: for -3600 the stamp lands an hour after kNoon.
    if (c.secondsSinceOpen)
      keys::writeStamp(*store, keys::LastChestOpen1, kNoon - static_cast<uint64_t>(*c.secondsSinceOpen * static_cast<int64_t>(kTicksPerSecond)));
    open();
    EXPECT_EQ(shown(std::string(kGift) + "/Badge"), c.ready);
    EXPECT_EQ(interactable(kGift), c.ready);
    EXPECT_EQ(interactable(std::string(kGift) + "/Open"), c.ready);
    EXPECT_EQ(text(kTimer), c.timer);
  }
}

// The handler is called directly because click() would skip a disabled button, and the point here
// is that the handler itself refuses a second payment.
TEST_F(MenuTest, GiftPaysOnceAndShowsTheNewTotalEverywhere) {
  set(keys::Cash, 50);
  open();
  click(kGift);
  ASSERT_TRUE(shown("/Canvas/GiftDialog/Panel/Closed"));
  menu().GiftBtnClicked();
  menu().GiftBtnClicked();  // a second press in the same frame
  int won = stored(keys::Cash) - 50;
  // One gift is 80 to 99 coins. Two would be at least 160, so the upper bound also shows that the
  // second press paid nothing.
  EXPECT_GE(won, 80);
  EXPECT_LT(won, 100);
  EXPECT_EQ(text("/Canvas/GiftDialog/Panel/Reward/Amount"), fmt::format("+{}", won));
  EXPECT_TRUE(shown("/Canvas/GiftDialog/Panel/Reward"));
  EXPECT_FALSE(shown("/Canvas/GiftDialog/Panel/Closed"));
  EXPECT_EQ(text(kHubCash), fmt::format("{}", 50 + won));
  EXPECT_EQ(text(kShopCash), fmt::format("{}", 50 + won));
  // The stamp is kept as the decimal text of the ticks, and with the clock pinned it can be
  // compared exactly.
  EXPECT_EQ(keys::get(*store, keys::LastChestOpen1), std::to_string(kNoon));
  // The button and the countdown are read only after another frame, unlike the totals above, which
  // change within the press.
  engine.frame(kFrame);
  EXPECT_FALSE(interactable(kGift));
  EXPECT_EQ(text(kTimer), "24:00:00");
}

// The two cases are one coin short and the exact price. Paying 120 from 120 leaves 0, raises the
// level from 1 to 2, health from 100 to 120 and the next price by 20 to 140. A refusal changes
// none of these and logs the reason.
TEST_F(MenuTest, UpgradeNeedsTheWholePriceAndRaisesTheNext) {
  for (int cash : {119, 120}) {
    SCOPED_TRACE(cash);
    store = ProgressStore::inMemory();
    engine.store = store.get();
    set(keys::Cash, cash);
    set(keys::UpgradeHealthCash, 120);
    // The log outlives a case. Without this the refusal logged at 119 would still be found at 120,
    // where none is expected.
    log.lines.clear();
    open();
    click("/Canvas/MainPanel/Upgrades/Health/Buy");
    bool paid = cash >= 120;
    EXPECT_EQ(stored(keys::Cash), paid ? 0 : 119);
    EXPECT_EQ(stored(keys::UpgradeHealthCash), paid ? 140 : 120);
    EXPECT_EQ(stored(keys::HealthAttribute), paid ? 2 : 1);
    EXPECT_FLOAT_EQ(keys::get(*store, keys::HealthGameplay), paid ? 120.0f : 100.0f);
    EXPECT_EQ(text(kHubCash), paid ? "0" : "119");
    EXPECT_EQ(text(kShopCash), paid ? "0" : "119");
    EXPECT_EQ(text("/Canvas/MainPanel/Upgrades/Health/Buy/Price"), paid ? "140" : "120");
    EXPECT_EQ(text("/Canvas/MainPanel/Upgrades/Health/Level"), paid ? "Lv 2" : "Lv 1");
    EXPECT_EQ(log.contains("Not Enough Cash"), !paid);
  }
}

// Each stat has its own price, starting at 100 and rising by 20 a step. Two attack steps cost 100
// and 120 and leave the price at 140, while the defence step between them and the start costs a
// plain 100.
TEST_F(MenuTest, DefenceAndAttackUpgradesStepTheirOwnStats) {
  set(keys::Cash, 1000);
  open();
  menu().DefenceAttributeBtnClicked();
  menu().AttackAttributeBtnClicked();
  menu().AttackAttributeBtnClicked();
  EXPECT_EQ(stored(keys::Defence), 10);
  EXPECT_EQ(stored(keys::Attack), 20);
  EXPECT_EQ(stored(keys::UpgradeAttackCash), 140);
  EXPECT_EQ(stored(keys::Cash), 1000 - 100 - 100 - 120);
}

TEST_F(MenuTest, QualityAndSoundFollowTheStoreAndTheControls) {
  keys::writeStamp(*store, keys::LastCalendarOpen, kNoon);  // no calendar dialog over the music
  set(keys::Quality, 3);
  set(keys::Sound, 1);
  open();
  EXPECT_TRUE(shown("/Canvas/MainPanel/Settings/Quality/HighBtn/HighQ"));
  EXPECT_FALSE(shown("/Canvas/MainPanel/Settings/Quality/LowBtn/LowQ"));
  EXPECT_EQ(engine.qualityLevel, 3);
  // The stored value reads as "muted": 1 shows SoundOff and keeps the music still, 0 shows SoundOn
  // and plays it.
  EXPECT_TRUE(shown("/Canvas/MainPanel/Settings/SoundOff"));
  EXPECT_FALSE(obj("/Music").get<AudioSource>()->isPlaying());

  // A level the menu does not offer is applied and kept, but moves no indicator.
  menu().SelectQuality(0);
  EXPECT_EQ(engine.qualityLevel, 0);
  EXPECT_EQ(stored(keys::Quality), 0);
  EXPECT_TRUE(shown("/Canvas/MainPanel/Settings/Quality/HighBtn/HighQ"));

  click("/Canvas/MainPanel/Settings/SoundOff");
  EXPECT_EQ(stored(keys::Sound), 0);
  EXPECT_TRUE(obj("/Music").get<AudioSource>()->isPlaying());
  EXPECT_TRUE(shown("/Canvas/MainPanel/Settings/SoundOn"));
}

// Quality 9 falls back to level 1 and flag 42 to flag 0, each with a log line naming the bad
// value. Level 0 is different: it has no indicator but is still accepted, as the test above shows.
TEST_F(MenuTest, StoredIndexesOutsideTheirTablesFallBackToTheDefault) {
  set(keys::Quality, 9);
  set(keys::Flag, 42);
  open();
  EXPECT_EQ(engine.qualityLevel, 1);
  EXPECT_TRUE(shown("/Canvas/MainPanel/Settings/Quality/LowBtn/LowQ"));
  EXPECT_TRUE(shown("/Canvas/MainPanel/TopBar/Profile/Flags/Flag0"));
  EXPECT_TRUE(log.contains("\"Quality\" is 9"));
  EXPECT_TRUE(log.contains("flag 42"));
}

TEST_F(MenuTest, RatingPromptOnEverySecondStartUntilRated) {
  std::vector<bool> seen;
  // Each open() counts as one start. The store is kept through the loop, so the count carries on
  // from one start to the next.
  for (int start = 1; start <= 5; ++start) {
    if (start == 5) set(keys::AlreadyRated, 1);
    open();
    seen.push_back(shown("/Canvas/RateDialog"));
  }
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true, false}));
}

// With two levels open, play goes straight to the map and back returns to the hub. From three on,
// play goes to the shop first, and back does not lead to the hub.
TEST_F(MenuTest, PlayAndBackDependOnHowManyLevelsAreOpen) {
  for (int open_ : {2, 3}) {
    SCOPED_TRACE(open_);
    set(keys::totalLevels, open_);
    open();
    panels().play();
    EXPECT_EQ(shown(kShop), open_ > 2);
    EXPECT_EQ(shown(kMap), open_ <= 2);
    EXPECT_FALSE(shown(kMain));
    panels().back();
    EXPECT_FALSE(shown(kMap));
    EXPECT_EQ(shown(kMain), open_ <= 2);
  }
  // The event text is compared whole, so its trailing space matters.
  EXPECT_EQ(analytics.events().back().text, "Screen 1 Start ");
}

// Five open levels put the shop on the way back from the map. click() asserts that its button is
// on screen, so every step also checks that the one before it brought up the right panel.
TEST_F(MenuTest, EveryPanelCanBeReachedAndLeft) {
  set(keys::totalLevels, 5);
  open();
  click("/Canvas/MainPanel/ShopBtn");
  engine.frame(kFrame);
  EXPECT_TRUE(shown(kShop));
  click("/Canvas/HorseSelection/Bottom/SelectBtn");
  EXPECT_TRUE(shown(kMap));
  EXPECT_FALSE(shown(kShop));
  click("/Canvas/LevelSelection/Top/BackBtn");
  EXPECT_TRUE(shown(kShop));
  click("/Canvas/HorseSelection/Top/BackBtn");
  EXPECT_TRUE(shown(kMain));
  EXPECT_FALSE(shown(kShop));
}

// The mark left by the ride is used up by the first start, which resets it to 0, so the second
// start lands on the hub.
TEST_F(MenuTest, ComingHomeFromTheFreeRideOpensTheShopOnce) {
  set(keys::FreeModeBackup, 1);
  open();
  EXPECT_TRUE(shown(kShop));
  EXPECT_FALSE(shown(kMain));
  EXPECT_EQ(stored(keys::FreeModeBackup), 0);
  open();
  EXPECT_TRUE(shown(kMain));
}

TEST_F(MenuTest, StartShowsTheProfileTotalsAndTellsAnalytics) {
  set(keys::Cash, 300);
  set(keys::Diamond, 7);
  set(keys::Flag, 3);
  keys::set(*store, keys::Name, "Rosie");
  open();
  EXPECT_EQ(text(kHubCash), "300");
  EXPECT_EQ(text("/Canvas/MainPanel/TopBar/Diamonds/Value"), "7");
  EXPECT_EQ(text("/Canvas/MainPanel/TopBar/Profile/Name"), "Rosie");
  for (int f = 0; f < 10; ++f)
    EXPECT_EQ(shown(fmt::format("/Canvas/MainPanel/TopBar/Profile/Flags/Flag{}", f)), f == 3) << f;
  EXPECT_EQ(ads.count("showBanner(top)"), 1);
  // This must be an ASSERT, as the next check indexes into the list.
  ASSERT_GE(analytics.events().size(), 2u);
  EXPECT_EQ(analytics.events()[0].text, "Main Menu Start");
  // The label follows at once, without a frame: 7 + 5 = 12.
  menu().AddDiamond(5);
  EXPECT_EQ(text("/Canvas/MainPanel/TopBar/Diamonds/Value"), "12");
}

TEST_F(MenuTest, OutsideLinksAndExit) {
  open();
  click("/Canvas/MainPanel/MoreAppsBtn");
  click("/Canvas/MainPanel/PrivacyBtn");
  menu().RateUsBtn();
  // The list is compared whole, so it checks the order of the three links and that nothing else
  // was opened.
  EXPECT_EQ(links.opened, (std::vector<std::string>{moreAppsLink(), privacyLink(), storePageLink()}));
  EXPECT_TRUE(links.opened[0].starts_with("market://search?q=pub:"));
  EXPECT_TRUE(links.opened[2].starts_with("market://details?id="));
  click("/Canvas/MainPanel/ExitBtn");
  EXPECT_TRUE(engine.quitRequested());
}

}  // namespace
}  // namespace hb::test
