// The horse shop and the level map on the real scene file: browsing, buying, videos, the free
// ride button, level locks and the 3.6 s from a level button to the ride.
#include "menu_fixture.h"

namespace hb::test {
namespace {

// Opens the shop through the menu's own button. Tests click widgets where the wiring matters and
// call the shop's methods where only the rule does; calling a method also reaches cases a button
// might not offer, such as horse 9.
class ShopTest : public MenuTest {
 protected:
  void openShop() {
    open();
    click("/Canvas/MainPanel/ShopBtn");
    engine.frame(kFrame);  // the shop starts
  }
  std::string price() const { return text("/Canvas/HorseSelection/Bottom/PriceTag/Price"); }
  bool forSale() const { return shown("/Canvas/HorseSelection/Bottom/BuyBtn"); }
  // Horses count from 1 and prices from 0, so horse 2 reads entry 1. A horse number outside the
  // list throws from at() instead of reading past the end.
  int priceOf(int horse) const { return shop().WolfPrices.at(static_cast<size_t>(horse - 1)); }
};

TEST_F(ShopTest, BrowsingWrapsAndShowsEachHorse) {
  set(keys::SelectedBus, 4);
  openShop();
  EXPECT_EQ(shop().currentBus, 1);
  EXPECT_EQ(stored(keys::SelectedBus), 1);  // every visit starts on horse 1
  // Left from horse 1 wraps to 8, and right from 8 wraps back to 1. Horse 1 is not for sale, so
  // its price text is empty, not "0".
  shop().LeftButtonClicked();
  EXPECT_EQ(shop().currentBus, 8);
  EXPECT_TRUE(shown("/Canvas/HorseSelection/Infos/Info8"));
  EXPECT_FALSE(shown("/Canvas/HorseSelection/Infos/Info1"));
  EXPECT_TRUE(forSale());
  EXPECT_EQ(price(), fmt::format("{}", priceOf(8)));
  shop().RightButtonClicked();
  EXPECT_EQ(shop().currentBus, 1);
  EXPECT_FALSE(forSale());
  EXPECT_EQ(price(), "");
}

TEST_F(ShopTest, PricesRiseAndTheCameraGlidesToEachHorse) {
  openShop();
  for (int h = 2; h <= 8; ++h) EXPECT_GT(priceOf(h), priceOf(h - 1));
  Object& cam = obj("/Main Camera");
  // The camera starts exactly on the first point. After one step it must still be more than 0.01
  // away at 0.2 s, which rules out a jump, and within 0.01 once it has come to rest and ismove has
  // dropped.
  EXPECT_EQ(cam.worldPosition(), shop().CamPoints[0].position);
  shop().RightButtonClicked();
  runFor(0.2);
  float partWay = glm::distance(cam.worldPosition(), shop().CamPoints[1].position);
  EXPECT_GT(partWay, 0.01f);
  runFor(5.0);
  EXPECT_LE(glm::distance(cam.worldPosition(), shop().CamPoints[1].position), 0.01f);
  EXPECT_FALSE(shop().ismove);
}

TEST_F(ShopTest, BrowsingOntoAnOwnedHorseRidesIt) {
  keys::set(*store, keys::busStatusKey(3), 1);
  openShop();
  // Passing a horse that is for sale leaves the stored choice on horse 1. Only landing on an owned
  // one replaces it, with no press of Select.
  shop().RightButtonClicked();  // horse 2, for sale
  EXPECT_EQ(stored(keys::SelectedBus), 1);
  shop().RightButtonClicked();  // horse 3, owned
  EXPECT_EQ(stored(keys::SelectedBus), 3);
  EXPECT_TRUE(shown("/Canvas/HorseSelection/Bottom/SelectBtn"));
}

TEST_F(ShopTest, BuyingWithExactlyThePriceLeavesNothing) {
  openShop();
  shop().RightButtonClicked();
  set(keys::Cash, priceOf(2));
  // Cash equal to the price has to count as enough, so the buy dialog must open here and not the
  // one about missing cash.
  click("/Canvas/HorseSelection/Bottom/BuyBtn");
  ASSERT_TRUE(shown("/Canvas/HorseSelection/BuyDialog"));
  click("/Canvas/HorseSelection/BuyDialog/Panel/YesBtn");
  EXPECT_FALSE(shown("/Canvas/HorseSelection/BuyDialog"));
  EXPECT_EQ(owns(2), 1);
  EXPECT_EQ(stored(keys::Cash), 0);
  EXPECT_EQ(stored(keys::SelectedBus), 2);
  // The shop and the main panel have separate cash labels, and both must follow the purchase.
  EXPECT_EQ(text(kShopCash), "0");
  EXPECT_EQ(text(kHubCash), "0");
  EXPECT_FALSE(forSale());
}

TEST_F(ShopTest, NotEnoughCashOpensItsDialogAndChangesNothing) {
  set(keys::Cash, 10);
  openShop();
  shop().RightButtonClicked();
  // The cash is checked before the question is asked, so the buy dialog never appears for a horse
  // the player cannot pay for.
  click("/Canvas/HorseSelection/Bottom/BuyBtn");
  EXPECT_TRUE(shown("/Canvas/HorseSelection/NotEnoughCashDialog"));
  EXPECT_FALSE(shown("/Canvas/HorseSelection/BuyDialog"));
  click("/Canvas/HorseSelection/NotEnoughCashDialog/Panel/OkBtn");
  EXPECT_FALSE(shown("/Canvas/HorseSelection/NotEnoughCashDialog"));
  EXPECT_EQ(owns(2), 0);
  EXPECT_EQ(stored(keys::Cash), 10);
}

TEST_F(ShopTest, DecliningKeepsTheBrowsedHorseAsTheChoice) {
  set(keys::Cash, 5000);
  openShop();
  // Horse 4 is not owned, yet after No it is the stored choice. SelectedBus is therefore no proof
  // of ownership; that has to be read from the horse's status.
  shop().PlayerTextureBtnClicked(4);
  shop().BuyButtonClicked();
  click("/Canvas/HorseSelection/BuyDialog/Panel/NoBtn");
  EXPECT_FALSE(shown("/Canvas/HorseSelection/BuyDialog"));
  EXPECT_EQ(owns(4), 0);
  EXPECT_EQ(stored(keys::Cash), 5000);
  EXPECT_EQ(stored(keys::SelectedBus), 4);
  EXPECT_TRUE(forSale());
}

TEST_F(ShopTest, YesChecksTheCashAndHorseTheDialogWasOpenedFor) {
  set(keys::Cash, 5000);
  openShop();
  shop().PlayerTextureBtnClicked(5);
  // The 5000 is enough when the dialog opens and the 100 left at Yes is not. Yes has to read the
  // cash again, or the purchase would go through on the old amount.
  shop().BuyButtonClicked();
  set(keys::Cash, 100);  // spent elsewhere while the dialog was open
  shop().YesButtonClickedBuyDialog();
  EXPECT_EQ(owns(5), 0);
  EXPECT_EQ(stored(keys::Cash), 100);
  EXPECT_TRUE(shown("/Canvas/HorseSelection/NotEnoughCashDialog"));

  // A second Yes (a double tap) buys nothing more.
  set(keys::Cash, 5000);
  // The notice from the failed purchase is closed first, and then the dialog is opened anew for
  // the same horse.
  shop().OkButtonNotEnoughCash();
  shop().BuyButtonClicked();
  shop().YesButtonClickedBuyDialog();
  shop().YesButtonClickedBuyDialog();
  EXPECT_EQ(owns(5), 1);
  EXPECT_EQ(stored(keys::Cash), 5000 - priceOf(5));
}

TEST_F(ShopTest, SelectOnAHorseForSaleActsAsBuy) {
  set(keys::Cash, 0);
  openShop();
  shop().PlayerTextureBtnClicked(3);
  // With no cash the press ends in the same dialog as Buy would, and the stored choice stays on
  // horse 1.
  shop().SelectButtonClicked();
  EXPECT_TRUE(shown("/Canvas/HorseSelection/NotEnoughCashDialog"));
  EXPECT_EQ(stored(keys::SelectedBus), 1);
}

TEST_F(ShopTest, HorseNumbersOutsideTheShopAreRefused) {
  openShop();
  // The numbers just outside 1 to 8 leave the browsed horse alone, and the refusal is logged.
  shop().PlayerTextureBtnClicked(9);
  shop().PlayerTextureBtnClicked(0);
  EXPECT_EQ(shop().currentBus, 1);
  set(keys::SelectedBus, 12);
  // A stored choice of 12 names no horse, so going back must not carry it into currentBus.
  shop().BackBtnClicked();
  EXPECT_EQ(shop().currentBus, 1);
  EXPECT_TRUE(log.contains("no horse 9"));
}

TEST_F(ShopTest, RewardedVideoPaysOnlyWhenWatchedToTheEnd) {
  set(keys::Cash, 20);
  ads.ready.rewarded = true;
  openShop();
  EXPECT_TRUE(shown("/Canvas/HorseSelection/VideoBtn"));
  // The broken-off video runs first and the complete one second, so 20 + 500 = 520 shows that
  // exactly one of them paid.
  for (bool watched : {false, true}) {
    click("/Canvas/HorseSelection/VideoBtn");
    ASSERT_TRUE(ads.completeRewarded(watched));
  }
  EXPECT_EQ(stored(keys::Cash), 520);
  EXPECT_EQ(text(kShopCash), "520");
  EXPECT_EQ(text(kHubCash), "520");
  // The button follows the ad's readiness as frames run, so a frame must pass before it hides.
  ads.ready.rewarded = false;
  engine.frame(kFrame);
  EXPECT_FALSE(shown("/Canvas/HorseSelection/VideoBtn"));
}

TEST_F(ShopTest, FreeRideWithoutAVideoLoadsTwoSecondsLater) {
  openShop();
  shop().PlayerTextureBtnClicked(6);  // not owned: any horse may be ridden
  click("/Canvas/HorseSelection/FreeRideBtn");
  EXPECT_EQ(stored(keys::SelectedBus), 6);
  EXPECT_EQ(stored(keys::FreeRideFromMainMenu), 1);
  EXPECT_TRUE(shown("/Canvas/Loading"));
  // The two checks stand 0.05 s either side of the two seconds: still the menu at 1.95, the ride
  // at 2.05.
  runFor(1.95);
  EXPECT_EQ(engine.sceneName(), "MainMenu");
  runFor(0.1);
  EXPECT_EQ(engine.sceneName(), "Free Ride");
}

TEST_F(ShopTest, FreeRideWithAVideoLoadsAfterItEnds) {
  ads.ready.rewarded = true;
  openShop();
  click("/Canvas/HorseSelection/FreeRideBtn");
  ASSERT_TRUE(ads.rewardedPending());
  // The two-second wait must not run alongside the video, or the ride would load underneath it.
  // The load comes in the frame after the video ends, and the reward of 500 is paid as well.
  for (int i = 0; i < 300; ++i) engine.frame(kFrame);  // the video plays on; the game waits
  EXPECT_EQ(engine.sceneName(), "MainMenu");
  ads.completeRewarded(true);
  engine.frame(kFrame);
  EXPECT_EQ(engine.sceneName(), "Free Ride");
  EXPECT_EQ(stored(keys::Cash), 500);
}

TEST_F(ShopTest, AVideoThatEndsAfterTheShopIsGoneStillPays) {
  ads.ready.rewarded = true;
  openShop();
  shop().VideoButtonClicked();
  // The reward arrives after the shop that asked for the video has gone, so paying must go to the
  // store without touching the shop.
  engine.openScene(0);  // the menu is gone
  ads.completeRewarded(true);
  EXPECT_EQ(stored(keys::Cash), 500);
}

TEST_F(ShopTest, OneOriginFlagClearsTheOther) {
  openShop();
  // The gameplay flag is set first so that there is something for the second call to clear.
  shop().freeridefromgameplay();
  EXPECT_EQ(stored(keys::FreeRideFromGamePlay), 1);
  shop().freeridefrommainmenu();
  EXPECT_EQ(stored(keys::FreeRideFromMainMenu), 1);
  EXPECT_EQ(stored(keys::FreeRideFromGamePlay), 0);
}

// ---- level map ----

class LevelMapTest : public MenuTest {
 protected:
  // Goes to the map by the shop's Next step. The level count must be stored before open(), and
  // each call opens the menu afresh, so one test can walk through several counts.
  void openMap(int unlocked) {
    set(keys::totalLevels, unlocked);
    open();
    panels().ShopNextBtnClicked();
  }
  bool locked(int level) const { return shown(fmt::format("/Canvas/LevelSelection/Map/Locks/Lock{}", level)); }
  // The highlight is the button's own animation being enabled.
  bool pulsing(int level) const {
    return obj(fmt::format("/Canvas/LevelSelection/Map/Level{}", level)).get<Animation>()->enabled();
  }
};

TEST_F(LevelMapTest, LocksAndTheHighlightFollowTheOpenLevels) {
  // Counts from 1 to 20 are taken as they are. Both 0 and 35 fall back to one open level; a count
  // that is too high is not cut down to 20.
  struct Case {
    int unlocked;
    int open;  // levels shown open
  } cases[] = {{1, 1}, {7, 7}, {20, 20}, {0, 1}, {35, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unlocked);
    openMap(c.unlocked);
    // Level l is locked when it lies above the open count, and only the highest open level pulses:
    // with 7 open, 8 to 20 are locked and 7 alone is highlighted.
    for (int l = 1; l <= 20; ++l) EXPECT_EQ(locked(l), l > c.open) << l;
    for (int l = 1; l <= 20; ++l) EXPECT_EQ(pulsing(l), l == c.open) << l;
  }
}

TEST_F(LevelMapTest, ALevelButtonLoadsTheRideAfterThreePointSixSeconds) {
  for (bool interstitial : {false, true}) {
    SCOPED_TRACE(interstitial);
    ads.ready.interstitial = interstitial;
    // Both rounds share one ad service, so the calls are cleared to let each round count its own.
    ads.clearCalls();
    openMap(3);
    click("/Canvas/LevelSelection/Map/Level3");
    EXPECT_EQ(stored(keys::CurrentLevel), 3);
    EXPECT_TRUE(shown("/Canvas/Loading"));
    EXPECT_EQ(ads.count("hideBanner"), 1);
    EXPECT_EQ(ads.count("showMediumRect(top)"), 1);
    // The remaining wait is measured from the press: 3.58 less the roughly 0.15 already run. The
    // next 0.04 crosses 3.6, with or without an interstitial, as game time stops while one shows.
    double pressed = engine.clock.time;
    runFor(0.15);
    EXPECT_EQ(ads.count("showInterstitial"), interstitial ? 1 : 0);
    if (interstitial) ads.finishFullScreen();  // game time stood still while it showed
    runFor(pressed + 3.58 - engine.clock.time);
    EXPECT_EQ(engine.sceneName(), "MainMenu");
    runFor(0.04);
    EXPECT_EQ(engine.sceneName(), "Horse Scene");
    EXPECT_FALSE(ads.view().mediumRect.has_value());
  }
}

TEST_F(LevelMapTest, LockedLevelsAndSecondPressesAreIgnored) {
  openMap(4);
  // With four levels open, 5 is locked, and 0 and 21 are not on the map. None of them starts a
  // load or changes the stored level.
  levels().LevelButtonClicked(5);
  levels().LevelButtonClicked(0);
  levels().LevelButtonClicked(21);
  EXPECT_FALSE(levels().loading());
  EXPECT_EQ(stored(keys::CurrentLevel), 1);
  levels().LevelButtonClicked(2);
  // Level 4 is open, but the load for level 2 has begun, so this press changes neither the level
  // nor the ads.
  levels().LevelButtonClicked(4);
  EXPECT_EQ(stored(keys::CurrentLevel), 2);
  EXPECT_EQ(ads.count("showMediumRect(top)"), 1);
  runFor(3.7);
  EXPECT_EQ(engine.sceneName(), "Horse Scene");
}

TEST_F(LevelMapTest, TheMapRunsTheClockAgain) {
  open();
  // A stopped clock would keep the timed load from ever finishing, so entering the map has to set
  // the speed back to 1.
  engine.clock.speed = 0.0f;
  panels().play();
  EXPECT_EQ(engine.clock.speed, 1.0f);
}

}  // namespace
}  // namespace hb::test
