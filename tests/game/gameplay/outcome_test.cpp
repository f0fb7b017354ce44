// Vitals, rewards and the end of a level: health, stamina, experience and cash, completion and
// failure, the dialog buttons, and the rewarded videos.
#include "gameplay_fixture.h"

#include "game/care/horse_name.h"

namespace hb::test {
namespace {

// ---- vitals ----------------------------------------------------------------------------------

TEST_F(GameplayTest, UpgradedHealthStartsFullAndAKillRewardCannotOverfill) {
  // The stored 120 is both the maximum and the starting health. A reward of 20 on top would give
  // 140, so it has to be cut back to 120.
  keys::set(*store, keys::HealthGameplay, 120.0f);
  play(4);
  handler().AddHealth(20.0f);
  EXPECT_EQ(text(handler().HealthText), "120 / 120");
  EXPECT_EQ(fill(handler().HealthBar), 1.0f);
}

// 100 - 90 = 10 and 10 - 8 = 2. Exactly 2 still rides on; falling below 2 is what fails the level.
TEST_F(GameplayTest, DamageToExactlyTwoKeepsRidingAndTheNextHitFails) {
  play(4);
  GameplayHandlerScript& h = handler();
  h.DamageCall(90.0f);
  EXPECT_EQ(text(handler().HealthText), "10 / 100");
  EXPECT_FLOAT_EQ(fill(handler().HealthBar), 0.1f);
  h.DamageCall(8.0f);
  EXPECT_EQ(text(handler().HealthText), "2 / 100");
  EXPECT_TRUE(shown(handler().DamageEffect));
  EXPECT_FALSE(shown(handler().FailDialog));
  EXPECT_TRUE(h.isGameStart);
  // The damage effect stays up for about 0.3 seconds, and the two checks stand on either side of
  // that.
  runTo(0.29);
  EXPECT_TRUE(shown(handler().DamageEffect));
  runTo(0.32);
  EXPECT_FALSE(shown(handler().DamageEffect));

  // With health already down to 2, a hit of any size fails the level and is not subtracted, so the
  // text stays at 2 and never reads 1.5.
  h.DamageCall(0.5f);
  EXPECT_TRUE(shown(handler().FailDialog));
  EXPECT_EQ(text(handler().HealthText), "2 / 100") << "the last hit does not lower health further";
  EXPECT_FALSE(h.isGameStart);
}

// A hit taken above 2 is subtracted first and judged afterwards. 100 - 97.5 = 2.5 rides on; 2.5 -
// 1 = 1.5 is shown and fails in the same call.
TEST_F(GameplayTest, DamageBelowTwoFailsAtOnce) {
  play(4);
  handler().DamageCall(97.5f);
  EXPECT_EQ(text(handler().HealthText), "2.5 / 100");
  EXPECT_FALSE(shown(handler().FailDialog));
  handler().DamageCall(1.0f);
  EXPECT_EQ(text(handler().HealthText), "1.5 / 100");
  EXPECT_TRUE(shown(handler().FailDialog));
}

TEST_F(GameplayTest, StaminaRisesFromWhatTheBarShowsToAHundred) {
  play(4);
  // A full bar stays full: the reward is never a penalty.
  handler().AddStamina(5.0f);
  EXPECT_EQ(text(handler().StaminaText), "100 / 100");
  EXPECT_EQ(fill(handler().StaminaBar), 1.0f);
  // Drained by hurdles to a half, a reward of 5 leaves 55.
  handler().StaminaBar.get()->setFillAmount(0.5f);
  // The reward starts from the bar's fill and not from a separate number: 0.5 is read as 50, and
  // 50 + 5 = 55.
  handler().AddStamina(5.0f);
  EXPECT_EQ(text(handler().StaminaText), "55 / 100");
  EXPECT_FLOAT_EQ(fill(handler().StaminaBar), 0.55f);
  // 55 + 97.5 would be 152.5, so both the text and the bar stop at 100.
  handler().AddStamina(97.5f);
  EXPECT_EQ(text(handler().StaminaText), "100 / 100");
  EXPECT_EQ(fill(handler().StaminaBar), 1.0f);
}

// An award first checks whether the total was already passed and only then adds. 990 + 50 = 1040
// therefore stays on level 1, and the following award finds 1040, raises the level and resets the
// experience to 0.
TEST_F(GameplayTest, ExperiencePastTheTotalRaisesThePlayerLevelOnTheNextAward) {
  keys::set(*store, keys::Experience, 990.0f);
  play(4);
  handler().AddExperience(50.0f);
  EXPECT_EQ(text(handler().experienceText), "1040 / 1000");
  // The text may run past the total, but the bar stops at full.
  EXPECT_EQ(fill(handler().experienceBar), 1.0f);
  EXPECT_EQ(stored(keys::Experience), 1040.0f);
  EXPECT_EQ(stored(keys::PlayerLevel), 1);

  handler().AddExperience(50.0f);
  EXPECT_EQ(stored(keys::PlayerLevel), 2);
  EXPECT_EQ(stored(keys::Experience), 0.0f) << "the award that raises the level is spent on it";
  EXPECT_EQ(text(handler().experienceText), "0 / 1000");
  EXPECT_EQ(fill(handler().experienceBar), 0.0f);

  // After the reset awards count normally again, from 0 to 50.
  handler().AddExperience(50.0f);
  EXPECT_EQ(text(handler().experienceText), "50 / 1000");
}

TEST_F(GameplayTest, CashAwardsAreStoredAndShownWithoutTheLeadingBlank) {
  keys::set(*store, keys::Cash, 100);
  play(4);
  EXPECT_EQ(text(handler().cashText[0]), " 100");
  handler().AddCash(50);
  // Both cash labels are rewritten by an award, and the blank that set-up put in front is gone.
  EXPECT_EQ(text(handler().cashText[0]), "150");
  EXPECT_EQ(text(handler().cashText[1]), "150");
  EXPECT_EQ(stored(keys::Cash), 150);
  // The Cash field takes its value from AddCash. Set-up does not fill it, as the rewarded video
  // test shows with 0 in the field and 200 in the store.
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
  // The next level is always the played level plus one, even on a replay. The unlocked count grows
  // by one and is capped at 20, so 19 gives 20, and both 20 and 25 give 20.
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
    // The store outlives the reload, so the count and the cash are set afresh for each case.
    // Otherwise the previous case's reward would be added in.
    keys::set(*store, keys::totalLevels, c.totalBefore);
    keys::set(*store, keys::Cash, 40);
    play(c.level);
    // Calling GameComplete directly skips the wait that Comp puts before the dialog, so the
    // results can be read at once.
    handler().GameComplete();
    EXPECT_EQ(stored(keys::CurrentLevel), c.nextStored);
    EXPECT_EQ(stored(keys::totalLevels), c.totalAfter);
    EXPECT_EQ(handler().totalLevels, c.totalAfter);
    EXPECT_EQ(stored(keys::Cash), 1040);
    EXPECT_EQ(text(handler().cashText[0]), "1040");
    EXPECT_TRUE(shown(handler().CompleteDialog));
    EXPECT_FALSE(shown(handler().GameplayButtons));
    // Completion stops the clock, whereas failure leaves it running.
    EXPECT_EQ(engine.clock.speed, 0.0f);
    EXPECT_FALSE(handler().isGameStart);
  }
}

TEST_F(GameplayTest, CompletionStopsTheRacersAndReportsThePlayedLevel) {
  play(13);
  // Level 13 starts its group of racers on this OK. They must be running first, or hiding them
  // later would prove nothing.
  handler().OkBtnClicked();
  EXPECT_TRUE(shown(child(handler().Opponents[0], 0)));
  // The start of the level has already been reported, so the list is cut here to keep only what
  // the completion adds.
  size_t before = analytics.events().size();
  handler().GameComplete();
  EXPECT_FALSE(shown(child(handler().Opponent, 0)));
  EXPECT_FALSE(shown(child(handler().Opponents[0], 0)));
  EXPECT_FALSE(shown(child(handler().Opponents[1], 0)));
  // Order matters: completion reports the progression step first and the event second, the reverse
  // of a level start.
  auto texts = analyticsTexts();
  EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<long>(before), texts.end()),
            (std::vector<std::string>{"progression:complete:Level Complete 13", "event::Level Complete 13"}));
}

TEST_F(GameplayTest, CompSoundsAtOnceAndOpensTheDialogAfterOneAndAHalfSeconds) {
  play(8);
  // Completion has two steps: Comp plays the sound and schedules, and the dialog and the stored
  // results follow 1.5 seconds later.
  handler().Comp();
  EXPECT_EQ(sound(handler().CompleteSound).playCount(), 1);
  runTo(1.49);
  EXPECT_FALSE(shown(handler().CompleteDialog));
  runTo(1.52);
  EXPECT_TRUE(shown(handler().CompleteDialog));
}

TEST_F(GameplayTest, FailureShowsTheDialogKeepsTheClockAndStoresNothing) {
  keys::set(*store, keys::totalLevels, 6);
  play(6);
  handler().GameFail();
  EXPECT_TRUE(shown(handler().FailDialog));
  EXPECT_FALSE(shown(handler().GameplayButtons));
  EXPECT_FALSE(handler().isGameStart);
  // The clock keeps running after a failure, so anything scheduled earlier would still come due.
  // The tests of late completions rely on that.
  EXPECT_EQ(engine.clock.speed, 1.0f);
  EXPECT_EQ(sound(handler().FailSound).playCount(), 1);
  EXPECT_EQ(stored(keys::CurrentLevel), 6);
  EXPECT_EQ(stored(keys::totalLevels), 6);
  auto texts = analyticsTexts();
  // Without this stop the index below would reach in front of a shorter list.
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[texts.size() - 2], "progression:fail:Level Fail 6");
  EXPECT_EQ(texts.back(), "event::Level Fail 6");
}

// A level has one outcome, taken when a completion is scheduled: whatever fails the level on
// the way to the complete dialog (a fail zone, a rival's finish, the last hit of an animal) is
// ignored, and so is a second completion.
TEST_F(GameplayTest, ACompletionOnItsWayCannotBeLost) {
  // In each row failAt comes before dialogAt, so the failure always lands inside the wait for the
  // dialog.
  struct Window {
    const char* what;
    int level;
    std::function<void()> complete;
    double failAt;    // seconds after the completion began
    double dialogAt;  // when the complete dialog opens
  };
  // The actions look up the controller and the zones only when they are called. Each play() builds
  // a new scene, so objects captured here would belong to the wrong one.
  const std::vector<Window> windows{
      {"Comp", 4, [&] { handler().Comp(); }, 1.0, 1.5},
      {"a goal's complete event", 8, [&] { touch(zone("Complete")); }, 3.0, 3.5},
      {"the tenth checkpoint", 5,
       [&] {
         // Level 5 completes on its tenth checkpoint, and the zone is looked up afresh for every
         // touch.
         for (int i = 0; i < 10; ++i) touch(zone("Checkpoint"));
       },
       0.1, 3.5},
      {"an end zone", 10, [&] { touch(zone("END")); }, 2.0, 2.5},
      {"a finish zone", 4, [&] { touch(zone("CMP")); }, 0.5, 2.5},
      {"the ramp", 13, [&] { touch(zone("Ramp")); }, 9.0, 9.5},
      {"the tutorial's last marker", 1, [&] { touch(zone("Untagged", "4")); }, 1.5, 2.0},
      {"the tutorial's power button", 1, [&] { horse().PowerBtnTutorialClicked(); }, 2.5, 3.0},
      {"the horse calmed", 16,
       [&] {
         // The fifth press calms the horse and schedules the completion two seconds later, which
         // with Comp's 1.5 makes the 3.5 below.
         for (int i = 0; i < 5; ++i) handler().relaxbuttonclicked();
       },
       3.0, 3.5},
  };
  for (const Window& w : windows) {
    SCOPED_TRACE(w.what);
    keys::set(*store, keys::Cash, 0);
    keys::set(*store, keys::totalLevels, 1);
    const std::string completed = fmt::format("Level Complete {}", w.level);
    const std::string failed = fmt::format("Level Fail {}", w.level);
    // Levels 1 and 4 each appear twice in the table and the reports are never cleared, so the
    // checks compare against these counts.
    const int completedBefore = analyticsCount(completed), failedBefore = analyticsCount(failed);
    play(w.level);
    runFor(2.5);  // past the opening fade
    mark();
    w.complete();
    // The cash is read after the completing action, so anything paid on the way there is left out
    // and only the 1000 for the level is expected on top.
    const int cash = stored(keys::Cash);
    runTo(w.failAt);
    // Four late arrivals follow: a fail zone, a direct failure, a hit far above full health, and
    // another completion. None may change the outcome.
    touch(zone("Fail"));
    handler().GameFail();        // a rival's finish
    handler().DamageCall(500);   // an animal's last bite
    touch(zone("END"));          // a second completion
    // The dialog must open at its planned time, neither hurried nor delayed by the calls above.
    runTo(w.dialogAt - 0.02);
    EXPECT_FALSE(shown(handler().CompleteDialog));
    runTo(w.dialogAt + 0.03);
    EXPECT_TRUE(shown(handler().CompleteDialog));
    EXPECT_FALSE(shown(handler().FailDialog));
    EXPECT_EQ(sound(handler().FailSound).playCount(), 0);
    EXPECT_EQ(analyticsCount(failed), failedBefore);
    EXPECT_TRUE(quiet.contains(fmt::format("level {} is already being completed; a failure is ignored", w.level)));
    runFor(12.0);
    // One completion leaves exactly one trace: the next level, one unlock from 1 to 2, one reward
    // and one pair of reports.
    EXPECT_EQ(stored(keys::CurrentLevel), w.level + 1);
    EXPECT_EQ(stored(keys::totalLevels), 2);
    EXPECT_EQ(stored(keys::Cash), cash + 1000);
    EXPECT_EQ(analyticsCount(completed), completedBefore + 2);
  }
}

// After a failure nothing completes the level: the dialog, the store and the reward stay as the
// failure left them.
TEST_F(GameplayTest, AFailedLevelCannotBeCompleted) {
  struct Late {
    const char* what;
    int level;
    std::function<void()> complete;
  };
  const std::vector<Late> lates{
      {"Comp", 4, [&] { handler().Comp(); }},
      {"GameComplete", 4, [&] { handler().GameComplete(); }},
      {"a goal's complete event", 8, [&] { touch(zone("Complete")); }},
      {"an end zone", 10, [&] { touch(zone("END")); }},
      {"the ramp", 13, [&] { touch(zone("Ramp")); }},
      {"the tutorial's last marker", 1, [&] { touch(zone("Untagged", "4")); }},
      {"naming after the horse pick", 2, [&] {
         // Level 2 has no goal to ride to. It ends by picking a horse and naming it, so both steps
         // are played after the failure.
         horse().PickBtnClicked();
         single<HorseName>()->Complete();
       }},
  };
  for (const Late& l : lates) {
    SCOPED_TRACE(l.what);
    keys::set(*store, keys::Cash, 0);
    const std::string completed = fmt::format("Level Complete {}", l.level);
    const std::string failed = fmt::format("Level Fail {}", l.level);
    const int completedBefore = analyticsCount(completed), failedBefore = analyticsCount(failed);
    play(l.level);
    // The opening fade is over by now, so a black image seen later could only come from a
    // completion.
    runFor(2.5);
    handler().GameFail();
    l.complete();
    // The clock still runs after a failure, and twelve seconds outlast the longest wait in the
    // table above, the ramp's 9.5. A completion scheduled by mistake would have arrived by then.
    runFor(12.0);
    EXPECT_TRUE(shown(handler().FailDialog));
    EXPECT_FALSE(shown(handler().CompleteDialog));
    EXPECT_FALSE(shown(horse().BlackImg)) << "no completion fade";
    EXPECT_EQ(sound(handler().CompleteSound).playCount(), 0);
    EXPECT_EQ(stored(keys::CurrentLevel), l.level);
    EXPECT_EQ(stored(keys::Cash), 0);
    EXPECT_EQ(analyticsCount(completed), completedBefore);
    // The failure itself is reported once, as a pair.
    EXPECT_EQ(analyticsCount(failed), failedBefore + 2);
    EXPECT_TRUE(quiet.contains(fmt::format("level {} is already failed", l.level)));
  }
}

TEST_F(GameplayTest, ALevelCompletesOnce) {
  {
    SCOPED_TRACE("two completions");
    keys::set(*store, keys::totalLevels, 3);
    play(3);
    handler().GameComplete();
    // The second call comes in the same frame, with the first one's results already stored, and
    // must add no level, unlock, cash or report.
    handler().GameComplete();
    EXPECT_EQ(stored(keys::CurrentLevel), 4);
    EXPECT_EQ(stored(keys::totalLevels), 4);
    EXPECT_EQ(stored(keys::Cash), 1000);
    EXPECT_EQ(analyticsCount("Level Complete 3"), 2);
  }
  {
    // Two entries in one step: the end zone stays, and only its first touch counts.
    SCOPED_TRACE("an end zone touched twice");
    // The first part left its reward of 1000 in the store, so the cash starts from 0 again.
    keys::set(*store, keys::Cash, 0);
    play(10);
    // The zone is held by reference so that both touches reach the same object.
    Object& end = zone("END");
    touch(end);
    touch(end);
    runFor(4.0);
    EXPECT_EQ(stored(keys::CurrentLevel), 11);
    EXPECT_EQ(stored(keys::Cash), 1000);
    EXPECT_EQ(sound(handler().CompleteSound).playCount(), 1);
    EXPECT_EQ(analyticsCount("Level Complete 10"), 2);
  }
}

TEST_F(GameplayTest, InterstitialOnPauseCompleteAndFailOnlyWhenReady) {
  for (bool ready : {false, true}) {
    SCOPED_TRACE(ready);
    ads.ready.interstitial = ready;
    ads.clearCalls();
    play(4);
    handler().PauseBtnClicked();
    // A full-screen ad has to be ended before the next button is pressed. When none was ready
    // there is nothing to end.
    if (ads.view().fullScreen != FullScreenAd::None) ads.finishFullScreen();
    handler().ResumeBtnClicked();
    handler().GameFail();
    if (ads.view().fullScreen != FullScreenAd::None) ads.finishFullScreen();
    // A failed level cannot be completed any more, so the completion needs a fresh start. Pause,
    // failure and completion together make the three ads.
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
  EXPECT_TRUE(shown(handler().PauseDialog));
  // Five seconds are far longer than the 1.5 that the completion waits, but with the clock at 0
  // none of them count.
  runFor(5.0);
  EXPECT_FALSE(shown(handler().CompleteDialog));
  handler().ResumeBtnClicked();
  EXPECT_FALSE(shown(handler().PauseDialog));
  // No time passed between Comp and the pause, so the whole 1.5 seconds are still to come after
  // resuming.
  runFor(1.52);
  EXPECT_TRUE(shown(handler().CompleteDialog));
}

// ---- dialog buttons and scene changes --------------------------------------------------------------

TEST_F(GameplayTest, RestartReloadsTheSceneOnTheStoredLevel) {
  play(5);
  handler().GameFail();
  // A failure leaves the stored level at 5, so the reload plays level 5 again.
  handler().RestartBtnClicked();
  engine.frame(kDt);
  EXPECT_EQ(engine.sceneName(), scenes::kHorseScene);
  EXPECT_EQ(handler().currentLevel, 5);
  EXPECT_FALSE(shown(handler().FailDialog));

  // After a completion the reload starts the already advanced level.
  handler().GameComplete();
  // Completing has already stored 6, so restarting from that dialog moves on to level 6 and does
  // not repeat level 5.
  handler().RestartBtnClicked();
  EXPECT_EQ(engine.clock.speed, 1.0f);
  engine.frame(kDt);
  EXPECT_EQ(engine.sceneName(), scenes::kHorseScene);
  EXPECT_EQ(handler().currentLevel, 6);
}

TEST_F(GameplayTest, RestartWithEveryLevelUnlockedGoesToTheMenu) {
  // Restart looks at the controller's totalLevels field and not at the store. The field is filled
  // by a completion, so the first restart still reloads the scene even though the store says 20.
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

// Next follows the stored level: 5 is playable and reloads the scene, while 21 lies past the last
// level and leads to the menu.
TEST_F(GameplayTest, NextPlaysTheStoredLevelOrGoesToTheMenuAfterTheLast) {
  play(4);
  handler().GameComplete();
  handler().NextBtnClicked();
  engine.frame(kDt);
  EXPECT_EQ(engine.sceneName(), scenes::kHorseScene);
  EXPECT_EQ(handler().currentLevel, 5);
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
  // This is read before the frame that changes the scene, so the button itself must have started
  // the clock.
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
  // A watched video pays 500, from 200 to 700. One that is broken off, or was never ready, pays
  // nothing.
  for (Case c : {Case{true, true, 700}, Case{true, false, 200}, Case{false, false, 200}}) {
    SCOPED_TRACE(fmt::format("ready {} watched {}", c.ready, c.watched));
    keys::set(*store, keys::Cash, 200);
    ads.ready.rewarded = c.ready;
    ads.clearCalls();
    play(4);
    handler().VideoButtonClicked();
    EXPECT_EQ(ads.count("showRewarded"), c.ready ? 1 : 0);
    // This is also called when no video was shown, and the cash must not move then either.
    ads.completeRewarded(c.watched);
    EXPECT_EQ(stored(keys::Cash), c.cash);
    // An unpaid label still has the blank from set-up; a paid one was rewritten without it.
    EXPECT_EQ(text(handler().cashText[0]), c.cash == 700 ? "700" : " 200");
    EXPECT_EQ(handler().Cash, 0) << "the field keeps the last AddCash total";
  }
}

TEST_F(GameplayTest, DoubleRewardIsOfferedOnce) {
  for (bool ready : {true, false}) {
    SCOPED_TRACE(ready);
    keys::set(*store, keys::Cash, 0);
    ads.ready.rewarded = ready;
    play(4);
    // Completing pays the first 1000 and the watched video adds the same again. The label has no
    // blank in either case, as the completion has already rewritten it.
    handler().GameComplete();
    EXPECT_TRUE(shown(handler().DoubleRewardBtn));
    handler().doublereward();
    // The button goes away on the press itself, even if no video was ready, so the offer cannot be
    // repeated.
    EXPECT_FALSE(shown(handler().DoubleRewardBtn));
    ads.completeRewarded(true);
    EXPECT_EQ(stored(keys::Cash), ready ? 2000 : 1000);
    EXPECT_EQ(text(handler().cashText[0]), ready ? "2000" : "1000");
  }
}

// The video may end after the level was left: the reward finds no controller and is dropped.
TEST_F(GameplayTest, RewardedVideoEndingAfterTheSceneChangedIsSafe) {
  ads.ready.rewarded = true;
  keys::set(*store, keys::Cash, 10);
  play(4);
  handler().doublereward();
  // Without a pending video the scene change below would test nothing, so the test stops here.
  ASSERT_TRUE(ads.rewardedPending());
  ASSERT_EQ(engine.openScene(1), "");
  // The video still reports its end to the reward callback, which runs with the controller's scene
  // gone. It has to notice that and leave the stored 10 alone.
  EXPECT_TRUE(ads.completeRewarded(true));
  EXPECT_EQ(stored(keys::Cash), 10);
  EXPECT_TRUE(quiet.contains("nothing is paid"));
}

}  // namespace
}  // namespace hb::test
