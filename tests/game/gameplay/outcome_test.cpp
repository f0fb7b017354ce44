// Vitals, rewards and the end of a level: health, stamina, experience and cash, completion and
// failure, the dialog buttons, and the rewarded videos.
#include "gameplay_fixture.h"

namespace hb::test {
namespace {

// ---- vitals ----------------------------------------------------------------------------------

TEST_F(GameplayTest, UpgradedHealthStartsFullAndAKillRewardCannotOverfill) {
  keys::set(*store, keys::HealthGameplay, 120.0f);
  play(4);
  handler().AddHealth(20.0f);
  EXPECT_EQ(text("/Canvas/HealthText"), "120 / 120");
  EXPECT_EQ(fill("/Canvas/HealthBar"), 1.0f);
}

TEST_F(GameplayTest, DamageToExactlyTwoKeepsRidingAndTheNextHitFails) {
  play(4);
  GameplayHandlerScript& h = handler();
  h.DamageCall(90.0f);
  EXPECT_EQ(text("/Canvas/HealthText"), "10 / 100");
  EXPECT_FLOAT_EQ(fill("/Canvas/HealthBar"), 0.1f);
  h.DamageCall(8.0f);
  EXPECT_EQ(text("/Canvas/HealthText"), "2 / 100");
  EXPECT_TRUE(shown("/Canvas/DamageEffect"));
  EXPECT_FALSE(shown("/Canvas/FailDialog"));
  EXPECT_TRUE(h.isGameStart);
  runTo(0.29);
  EXPECT_TRUE(shown("/Canvas/DamageEffect"));
  runTo(0.32);
  EXPECT_FALSE(shown("/Canvas/DamageEffect"));

  h.DamageCall(0.5f);
  EXPECT_TRUE(shown("/Canvas/FailDialog"));
  EXPECT_EQ(text("/Canvas/HealthText"), "2 / 100") << "the last hit does not lower health further";
  EXPECT_FALSE(h.isGameStart);
}

TEST_F(GameplayTest, DamageBelowTwoFailsAtOnce) {
  play(4);
  handler().DamageCall(97.5f);
  EXPECT_EQ(text("/Canvas/HealthText"), "2.5 / 100");
  EXPECT_FALSE(shown("/Canvas/FailDialog"));
  handler().DamageCall(1.0f);
  EXPECT_EQ(text("/Canvas/HealthText"), "1.5 / 100");
  EXPECT_TRUE(shown("/Canvas/FailDialog"));
}

TEST_F(GameplayTest, StaminaRisesToAHundred) {
  play(4);
  handler().AddStamina(5.0f);
  EXPECT_EQ(text("/Canvas/StaminaText"), "5 / 100");
  EXPECT_FLOAT_EQ(fill("/Canvas/StaminaBar"), 0.05f);
  handler().AddStamina(97.5f);
  EXPECT_EQ(text("/Canvas/StaminaText"), "100 / 100");
  EXPECT_EQ(fill("/Canvas/StaminaBar"), 1.0f);
}

TEST_F(GameplayTest, ExperiencePastTheTotalRaisesThePlayerLevelOnTheNextAward) {
  keys::set(*store, keys::Experience, 990.0f);
  play(4);
  handler().AddExperience(50.0f);
  EXPECT_EQ(text("/Canvas/ExperienceText"), "1040 / 1000");
  EXPECT_EQ(fill("/Canvas/ExperienceBar"), 1.0f);
  EXPECT_EQ(stored(keys::Experience), 1040.0f);
  EXPECT_EQ(stored(keys::PlayerLevel), 1);

  handler().AddExperience(50.0f);
  EXPECT_EQ(stored(keys::PlayerLevel), 2);
  EXPECT_EQ(stored(keys::Experience), 0.0f) << "the award that raises the level is spent on it";
  EXPECT_EQ(text("/Canvas/ExperienceText"), "0 / 1000");
  EXPECT_EQ(fill("/Canvas/ExperienceBar"), 0.0f);

  handler().AddExperience(50.0f);
  EXPECT_EQ(text("/Canvas/ExperienceText"), "50 / 1000");
}

TEST_F(GameplayTest, CashAwardsAreStoredAndShownWithoutTheLeadingBlank) {
  keys::set(*store, keys::Cash, 100);
  play(4);
  EXPECT_EQ(text("/Canvas/Cash0"), " 100");
  handler().AddCash(50);
  EXPECT_EQ(text("/Canvas/Cash0"), "150");
  EXPECT_EQ(text("/Canvas/Cash1"), "150");
  EXPECT_EQ(stored(keys::Cash), 150);
  EXPECT_EQ(handler().Cash, 150);
}

// ---- completion and failure ---------------------------------------------------------------------

TEST_F(GameplayTest, CompletionStoresTheNextLevelAndOneMoreUnlocked) {
  struct Case {
    int level;
    int totalBefore;
    int nextStored;
    int totalAfter;
  };
  const Case cases[] = {
      {1, 5, 2, 6},     // a replay still unlocks one more
      {3, 1, 4, 2},     //
      {7, 19, 8, 20},   // the last unlock
      {12, 20, 13, 20}, // never above 20
      {20, 20, 21, 20}, // every level done
      {9, 25, 10, 20},  // a damaged count is brought back to 20
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    keys::set(*store, keys::totalLevels, c.totalBefore);
    keys::set(*store, keys::Cash, 40);
    play(c.level);
    handler().GameComplete();
    EXPECT_EQ(stored(keys::CurrentLevel), c.nextStored);
    EXPECT_EQ(stored(keys::totalLevels), c.totalAfter);
    EXPECT_EQ(handler().totalLevels, c.totalAfter);
    EXPECT_EQ(stored(keys::Cash), 1040);
    EXPECT_EQ(text("/Canvas/Cash0"), "1040");
    EXPECT_TRUE(shown("/Canvas/CompleteDialog"));
    EXPECT_FALSE(shown("/Canvas/GameplayButtons"));
    EXPECT_EQ(engine.clock.speed, 0.0f);
    EXPECT_FALSE(handler().isGameStart);
  }
}

TEST_F(GameplayTest, CompletionStopsTheRacersAndReportsThePlayedLevel) {
  play(13);
  handler().OkBtnClicked();
  EXPECT_TRUE(shown("/Opponent0/Racer"));
  size_t before = analytics.events().size();
  handler().GameComplete();
  EXPECT_FALSE(shown("/Opponent/Racer"));
  EXPECT_FALSE(shown("/Opponent0/Racer"));
  EXPECT_FALSE(shown("/Opponent1/Racer"));
  auto texts = analyticsTexts();
  EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<long>(before), texts.end()),
            (std::vector<std::string>{"progression:complete:Level Complete 13", "event::Level Complete 13"}));
}

TEST_F(GameplayTest, CompSoundsAtOnceAndOpensTheDialogAfterOneAndAHalfSeconds) {
  play(8);
  handler().Comp();
  EXPECT_EQ(obj("/Sounds/Complete").get<AudioSource>()->playCount(), 1);
  runTo(1.49);
  EXPECT_FALSE(shown("/Canvas/CompleteDialog"));
  runTo(1.52);
  EXPECT_TRUE(shown("/Canvas/CompleteDialog"));
}

TEST_F(GameplayTest, FailureShowsTheDialogKeepsTheClockAndStoresNothing) {
  keys::set(*store, keys::totalLevels, 6);
  play(6);
  handler().GameFail();
  EXPECT_TRUE(shown("/Canvas/FailDialog"));
  EXPECT_FALSE(shown("/Canvas/GameplayButtons"));
  EXPECT_FALSE(handler().isGameStart);
  EXPECT_EQ(engine.clock.speed, 1.0f);
  EXPECT_EQ(obj("/Sounds/Fail").get<AudioSource>()->playCount(), 1);
  EXPECT_EQ(stored(keys::CurrentLevel), 6);
  EXPECT_EQ(stored(keys::totalLevels), 6);
  auto texts = analyticsTexts();
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[texts.size() - 2], "progression:fail:Level Fail 6");
  EXPECT_EQ(texts.back(), "event::Level Fail 6");
}

// The first outcome of a level wins: a second completion or failure changes nothing.
TEST_F(GameplayTest, ALevelEndsOnceWhateverArrivesLater) {
  {
    SCOPED_TRACE("two completions");
    keys::set(*store, keys::totalLevels, 3);
    play(3);
    handler().GameComplete();
    handler().GameComplete();
    EXPECT_EQ(stored(keys::CurrentLevel), 4);
    EXPECT_EQ(stored(keys::totalLevels), 4);
    EXPECT_EQ(stored(keys::Cash), 1000);
    EXPECT_EQ(analyticsCount("Level Complete 3"), 2);
  }
  {
    // Two entries in one step: both completions fall due in the same frame.
    SCOPED_TRACE("an end zone touched twice schedules Comp twice");
    keys::set(*store, keys::Cash, 0);
    play(10);
    Object& end = zone("END");
    touch(end);
    touch(end);
    runFor(4.0);
    EXPECT_EQ(stored(keys::CurrentLevel), 11);
    EXPECT_EQ(stored(keys::Cash), 1000);
    EXPECT_EQ(analyticsCount("Level Complete 10"), 2);
  }
  {
    SCOPED_TRACE("a failure after a completion");
    play(5);
    handler().GameComplete();
    handler().GameFail();
    EXPECT_FALSE(shown("/Canvas/FailDialog"));
    EXPECT_TRUE(shown("/Canvas/CompleteDialog"));
    EXPECT_EQ(analyticsCount("Level Fail 5"), 0);
    EXPECT_EQ(obj("/Sounds/Fail").get<AudioSource>()->playCount(), 0);
  }
  {
    SCOPED_TRACE("a failure while a completion is on its way");
    keys::set(*store, keys::Cash, 0);
    play(8);
    touch(zone("END"));
    touch(zone("Fail"));
    runFor(4.0);
    EXPECT_TRUE(shown("/Canvas/FailDialog"));
    EXPECT_FALSE(shown("/Canvas/CompleteDialog"));
    EXPECT_EQ(stored(keys::CurrentLevel), 8);
    EXPECT_EQ(stored(keys::Cash), 0);
  }
  {
    SCOPED_TRACE("a completion after a failure");
    keys::set(*store, keys::Cash, 0);
    play(7);
    handler().GameFail();
    handler().Comp();
    runFor(2.0);
    handler().GameComplete();
    EXPECT_EQ(stored(keys::CurrentLevel), 7);
    EXPECT_EQ(stored(keys::Cash), 0);
    EXPECT_FALSE(shown("/Canvas/CompleteDialog"));
    EXPECT_EQ(obj("/Sounds/Complete").get<AudioSource>()->playCount(), 0);
    EXPECT_EQ(analyticsCount("Level Complete 7"), 0);
  }
}

TEST_F(GameplayTest, InterstitialOnPauseCompleteAndFailOnlyWhenReady) {
  for (bool ready : {false, true}) {
    SCOPED_TRACE(ready);
    ads.ready.interstitial = ready;
    ads.clearCalls();
    play(4);
    handler().PauseBtnClicked();
    if (ads.view().fullScreen != FullScreenAd::None) ads.finishFullScreen();
    handler().ResumeBtnClicked();
    handler().GameFail();
    if (ads.view().fullScreen != FullScreenAd::None) ads.finishFullScreen();
    play(4);
    handler().GameComplete();
    EXPECT_EQ(ads.count("showInterstitial"), ready ? 3 : 0);
  }
}

TEST_F(GameplayTest, PauseStopsTheClockAndAPendingCompletionWaits) {
  play(8);
  handler().Comp();
  handler().PauseBtnClicked();
  EXPECT_EQ(engine.clock.speed, 0.0f);
  EXPECT_TRUE(shown("/Canvas/PauseDialog"));
  runFor(5.0);
  EXPECT_FALSE(shown("/Canvas/CompleteDialog"));
  handler().ResumeBtnClicked();
  EXPECT_FALSE(shown("/Canvas/PauseDialog"));
  runFor(1.52);
  EXPECT_TRUE(shown("/Canvas/CompleteDialog"));
}

// ---- dialog buttons and scene changes --------------------------------------------------------------

TEST_F(GameplayTest, RestartReloadsTheSceneOnTheStoredLevel) {
  play(5);
  handler().GameFail();
  handler().RestartBtnClicked();
  engine.frame(kDt);
  EXPECT_EQ(engine.sceneName(), scenes::kHorseScene);
  EXPECT_EQ(handler().curentLevel, 5);
  EXPECT_FALSE(shown("/Canvas/FailDialog"));

  // After a completion the reload starts the already advanced level.
  handler().GameComplete();
  handler().RestartBtnClicked();
  EXPECT_EQ(engine.clock.speed, 1.0f);
  engine.frame(kDt);
  EXPECT_EQ(engine.sceneName(), scenes::kHorseScene);
  EXPECT_EQ(handler().curentLevel, 6);
}

TEST_F(GameplayTest, RestartWithEveryLevelUnlockedGoesToTheMenu) {
  keys::set(*store, keys::totalLevels, 20);
  play(9);
  handler().RestartBtnClicked();
  engine.frame(kDt);
  EXPECT_EQ(engine.sceneName(), scenes::kHorseScene) << "the field holds 0 until a completion";
  handler().GameComplete();
  handler().RestartBtnClicked();
  engine.frame(kDt);
  EXPECT_EQ(engine.sceneName(), scenes::kMainMenu);
}

TEST_F(GameplayTest, NextPlaysTheStoredLevelOrGoesToTheMenuAfterTheLast) {
  play(4);
  handler().GameComplete();
  handler().NextBtnClicked();
  engine.frame(kDt);
  EXPECT_EQ(engine.sceneName(), scenes::kHorseScene);
  EXPECT_EQ(handler().curentLevel, 5);
  EXPECT_EQ(engine.clock.speed, 1.0f) << "set-up starts the clock again";

  play(20);
  handler().GameComplete();
  EXPECT_EQ(stored(keys::CurrentLevel), 21);
  handler().NextBtnClicked();
  engine.frame(kDt);
  EXPECT_EQ(engine.sceneName(), scenes::kMainMenu);
}

TEST_F(GameplayTest, HomeGoesToTheMenuWithTheClockRunning) {
  play(4);
  handler().PauseBtnClicked();
  handler().HomeBtnClicked();
  EXPECT_EQ(engine.clock.speed, 1.0f);
  engine.frame(kDt);
  EXPECT_EQ(engine.sceneName(), scenes::kMainMenu);
}

// ---- rewarded videos --------------------------------------------------------------------------------

TEST_F(GameplayTest, RewardedVideoPaysOnlyWhenWatchedToTheEnd) {
  struct Case {
    bool ready;
    bool watched;
    int cash;
  };
  for (Case c : {Case{true, true, 700}, Case{true, false, 200}, Case{false, false, 200}}) {
    SCOPED_TRACE(fmt::format("ready {} watched {}", c.ready, c.watched));
    keys::set(*store, keys::Cash, 200);
    ads.ready.rewarded = c.ready;
    ads.clearCalls();
    play(4);
    handler().VideoButtonClicked();
    EXPECT_EQ(ads.count("showRewarded"), c.ready ? 1 : 0);
    ads.completeRewarded(c.watched);
    EXPECT_EQ(stored(keys::Cash), c.cash);
    EXPECT_EQ(text("/Canvas/Cash0"), c.cash == 700 ? "700" : " 200");
    EXPECT_EQ(handler().Cash, 0) << "the field keeps the last AddCash total";
  }
}

TEST_F(GameplayTest, DoubleRewardIsOfferedOnce) {
  for (bool ready : {true, false}) {
    SCOPED_TRACE(ready);
    keys::set(*store, keys::Cash, 0);
    ads.ready.rewarded = ready;
    play(4);
    handler().GameComplete();
    EXPECT_TRUE(shown("/Canvas/DoubleRewardBtn"));
    handler().doublereward();
    EXPECT_FALSE(shown("/Canvas/DoubleRewardBtn"));
    ads.completeRewarded(true);
    EXPECT_EQ(stored(keys::Cash), ready ? 2000 : 1000);
    EXPECT_EQ(text("/Canvas/Cash0"), ready ? "2000" : "1000");
  }
}

// The video may end after the level was left: the reward finds no controller and is dropped.
TEST_F(GameplayTest, RewardedVideoEndingAfterTheSceneChangedIsSafe) {
  ads.ready.rewarded = true;
  keys::set(*store, keys::Cash, 10);
  play(4);
  handler().doublereward();
  ASSERT_TRUE(ads.rewardedPending());
  ASSERT_EQ(engine.openScene(1), "");
  EXPECT_TRUE(ads.completeRewarded(true));
  EXPECT_EQ(stored(keys::Cash), 10);
  EXPECT_TRUE(quiet.contains("nothing is paid"));
}

}  // namespace
}  // namespace hb::test
