// What the horse touches: checkpoints, goals, fail and end zones, ramps, fire, hurdles, the
// jump-stop point and the tutorial markers; the tutorial's power button and the pick button.
#include "game/gameplay/physics_access.h"
#include "gameplay_fixture.h"

namespace hb::test {
namespace {

// With no mark() here, runTo counts from opening the scene. The checks at 1.99 and 2.02 bracket
// the two-second fade closely enough to catch a wrong delay while leaving room for the frame step.
TEST_F(GameplayTest, RideOpensWithAFadeFromBlack) {
  open(4);
  EXPECT_TRUE(shown(horse().BlackImg));
  EXPECT_EQ(horse().coinCount, 0);
  EXPECT_EQ(horse().currentLevel, 4);
  runTo(1.99);
  EXPECT_TRUE(shown(horse().BlackImg));
  runTo(2.02);
  EXPECT_FALSE(shown(horse().BlackImg));
}

// The screen goes black at once, Comp sounds at 2 s and the dialog opens at 3.5 s.
TEST_F(GameplayTest, CompleteEventTiming) {
  play(8);
  // The opening fade and the completion share BlackImg, so the fade has to end first; otherwise
  // the black screen checked below could belong to the opening.
  runFor(2.5);  // past the opening fade
  // Restarts the time that runTo measures against, so the figures below are seconds since the
  // touch.
  mark();
  touch(zone("Complete"));
  EXPECT_TRUE(shown(horse().BlackImg));
  EXPECT_FALSE(shown(handler().GameplayButtons));
  AudioSource& completeSound = sound(handler().CompleteSound);
  runTo(1.99);
  EXPECT_EQ(completeSound.playCount(), 0);
  EXPECT_TRUE(shown(horse().BlackImg));
  runTo(2.02);
  EXPECT_EQ(completeSound.playCount(), 1);
  EXPECT_FALSE(shown(horse().BlackImg));
  runTo(3.49);
  EXPECT_FALSE(shown(handler().CompleteDialog));
  runTo(3.52);
  EXPECT_TRUE(shown(handler().CompleteDialog));
  EXPECT_EQ(stored(keys::CurrentLevel), 9);
}

// The object vanishes on all five levels, but the dialog follows on 3, 6 and 8 alone; on 4 and 7
// the touch has no such result.
TEST_F(GameplayTest, GoalObjectsCompleteOnlyTheirLevels) {
  for (int n : {3, 4, 6, 7, 8}) {
    SCOPED_TRACE(n);
    play(n);
    // On level 3 the horse comes into the world once it has been whistled over.
    player().setActive(true);
    engine.frame(kDt);
    Object& goal = zone("Complete");
    touch(goal);
    EXPECT_FALSE(goal.activeSelf());
    // Just longer than the 3.5 s a completion takes to open its dialog, so a closed dialog here
    // means none was started.
    runFor(3.6);
    EXPECT_EQ(shown(handler().CompleteDialog), n == 3 || n == 6 || n == 8);
  }
}

TEST_F(GameplayTest, MapShowsTheNextPartsOfTheContent) {
  play(1);
  Object& map = zone("map");
  touch(map);
  EXPECT_FALSE(map.activeSelf());
  Object& content = *level(1).child(1);
  EXPECT_TRUE(content.child(1)->activeSelf());
  EXPECT_TRUE(content.child(2)->activeSelf());
  // The upper bound of the reveal: one map opens children 1 and 2 and leaves the third for later.
  EXPECT_FALSE(content.child(3)->activeSelf());
}

TEST_F(GameplayTest, EveryCheckpointPaysAHundredStraightToTheStore) {
  // A starting balance other than zero tells adding from overwriting: 30 + 3 * 100 = 330.
  keys::set(*store, keys::Cash, 30);
  play(4);
  for (int i = 1; i <= 3; ++i) {
    Object& cp = zone("Checkpoint");
    touch(cp);
    EXPECT_FALSE(cp.activeSelf());
  }
  EXPECT_EQ(horse().coinCount, 3);
  EXPECT_EQ(stored(keys::Cash), 330);
  EXPECT_EQ(text(horse().cashText[0]), "330");
  // The handler's own Cash stays at zero because checkpoint money bypasses it; counting it there
  // as well would risk paying twice.
  EXPECT_EQ(handler().Cash, 0);
  EXPECT_EQ(sound(handler().CoinSound).playCount(), 3);
  // Level 4 has no checkpoint count to reach, so even after the 3.5 s completion delay no dialog
  // may appear.
  runFor(4.0);
  EXPECT_FALSE(shown(handler().CompleteDialog));
}

TEST_F(GameplayTest, CheckpointLevelsCompleteAtTheirCount) {
  struct Case {
    int level;
    int needed;
  };
  for (Case c : {Case{5, 10}, Case{15, 16}}) {
    SCOPED_TRACE(c.level);
    keys::set(*store, keys::Cash, 0);
    play(c.level);
    handler().OkBtnClicked();
    // Lets the opening fade finish, so that a black screen after the next touches can only come
    // from a completion.
    runFor(2.5);
    // Stops one short of the target: nine checkpoints on level 5, fifteen on level 15.
    for (int i = 1; i < c.needed; ++i) touch(zone("Checkpoint"));
    EXPECT_FALSE(shown(horse().BlackImg));
    runFor(4.0);
    EXPECT_FALSE(shown(handler().CompleteDialog));
    touch(zone("Checkpoint"));
    EXPECT_TRUE(shown(horse().BlackImg));
    // The extra checkpoint still pays, but must not start a second completion, which would move
    // CurrentLevel on by two or pay the bonus twice.
    touch(zone("Checkpoint"));  // one more before the dialog opens
    runFor(3.6);
    EXPECT_TRUE(shown(handler().CompleteDialog));
    EXPECT_EQ(stored(keys::CurrentLevel), c.level + 1);
    // For level 5 this is 100 * 11 + 1000 = 2100, for level 15 it is 100 * 17 + 1000 = 2700: the
    // checkpoints, the late one included, plus a single completion bonus.
    EXPECT_EQ(stored(keys::Cash), 100 * (c.needed + 1) + 1000);
  }
}

TEST_F(GameplayTest, JumpStopSwapsTheHorseModelWhileTheScreenIsBlack) {
  play(4);
  runFor(2.5);
  mark();
  Object& stop = zone("JumpStop");
  touch(stop);
  EXPECT_FALSE(stop.activeSelf());
  EXPECT_TRUE(shown(horse().BlackImg));
  // The swap falls at one second, halfway through the two seconds of black, so the rider sees
  // neither the old model vanish nor the new one appear.
  runTo(0.99);
  EXPECT_TRUE(shown(*player().child(1)));
  runTo(1.02);
  EXPECT_FALSE(player().child(0)->activeSelf());
  EXPECT_FALSE(shown(*player().child(1)));
  EXPECT_TRUE(shown(*player().child(2)));
  // The joystick has to be pointed at the new model too, or steering would go on animating the
  // hidden one.
  EXPECT_EQ(single<SimpleJoystick>()->PlayerAnimator.get(), player().child(2));
  runTo(1.99);
  EXPECT_TRUE(shown(horse().BlackImg));
  runTo(2.02);
  EXPECT_FALSE(shown(horse().BlackImg));
}

TEST_F(GameplayTest, FailZoneFails) {
  play(4);
  // Failing has no delay: the dialog is up once the touch is handled, unlike the completions,
  // which wait for a sound first.
  touch(zone("Fail"));
  EXPECT_TRUE(shown(handler().FailDialog));
}

// The sound comes at 1 s and the dialog 1.5 s after it, at 2.5 s. The gap is the same as for the
// Complete zone, where 2 s and 3.5 s apply.
TEST_F(GameplayTest, EndZoneStaysAndCompletesASecondLater) {
  play(11);
  Object& end = zone("END");
  touch(end);
  EXPECT_TRUE(end.activeSelf());
  EXPECT_FALSE(sound(handler().CrowdCheering).isPlaying());
  runTo(0.99);
  EXPECT_EQ(sound(handler().CompleteSound).playCount(), 0);
  runTo(1.02);
  EXPECT_EQ(sound(handler().CompleteSound).playCount(), 1);
  runTo(2.49);
  EXPECT_FALSE(shown(handler().CompleteDialog));
  runTo(2.52);
  EXPECT_TRUE(shown(handler().CompleteDialog));
}

TEST_F(GameplayTest, CmpVanishesAndStopsTheAiDriver) {
  play(18);
  runFor(5.1);
  // Confirms that child 0 is showing before the touch; without this the check that it is hidden
  // afterwards could pass for a horse that never had its driver on.
  EXPECT_TRUE(shown(*player().child(0)));
  mark();
  Object& cmp = zone("CMP");
  touch(cmp);
  EXPECT_FALSE(cmp.activeSelf());
  EXPECT_FALSE(shown(*player().child(0)));
  runTo(2.49);
  EXPECT_FALSE(shown(handler().CompleteDialog));
  runTo(2.52);
  EXPECT_TRUE(shown(handler().CompleteDialog));
}

TEST_F(GameplayTest, RampShowsTheFinaleAndCompletesAfterEightSeconds) {
  for (int n : {12, 13}) {
    SCOPED_TRACE(n);
    play(n);
    // Switched on by hand so that its state after the ramp means something: level 13 turns it off,
    // level 12 leaves it on.
    level(n).child(2)->setActive(true);
    Object& ramp = zone("Ramp");
    touch(ramp);
    EXPECT_FALSE(ramp.activeSelf());
    EXPECT_TRUE(level(n).child(4)->activeSelf());
    EXPECT_EQ(level(n).child(2)->activeSelf(), n != 13);
    EXPECT_FALSE(sound(handler().CrowdCheering).isPlaying());
    EXPECT_FALSE(shown(handler().GameplayButtons));
    // Eight seconds of finale and the usual 1.5 s between sound and dialog make 9.5 s.
    runTo(9.49);
    EXPECT_FALSE(shown(handler().CompleteDialog));
    runTo(9.52);
    EXPECT_TRUE(shown(handler().CompleteDialog));
  }
}

TEST_F(GameplayTest, FireBurnsStaminaPerSecondAndFailsWhenEmpty) {
  play(4);
  Object& fire = zone("Fire");
  touch(fire);
  // The burn is a rate of half a bar per second, so a single frame of contact costs 0.5 * kDt and
  // not a fixed amount.
  EXPECT_FLOAT_EQ(fill(handler().StaminaBar), 1.0f - 0.5f * kDt);
  EXPECT_EQ(sound(handler().ScaredHorse).playCount(), 1);
  EXPECT_TRUE(shown(handler().DamageEffect));
  runTo(0.99);
  EXPECT_TRUE(shown(handler().DamageEffect));
  runTo(1.02);
  EXPECT_FALSE(shown(handler().DamageEffect));
  EXPECT_TRUE(fire.activeSelf());

  // Less than one frame's burn, so the next touch is certain to empty the bar. Only then does the
  // fire go out; while stamina remained it stayed active.
  staminaBar().setFillAmount(0.005f);
  touch(fire);
  EXPECT_TRUE(shown(handler().FailDialog));
  EXPECT_FALSE(fire.activeSelf());
  EXPECT_FLOAT_EQ(fill(handler().StaminaBar), 0.2f * kDt) << "left just above empty";
}

TEST_F(GameplayTest, TwentyFiveHurdlesEmptyAFullBar) {
  play(4);
  handler().OkBtnClicked();
  runFor(0.5);
  (*player().child(0)).setActive(true);
  // A hurdle costs 0.04 of the bar, so 24 of them take 0.96 and leave 0.04; the 25th brings it to
  // empty.
  for (int hit = 1; hit <= 24; ++hit) touch(hurdle());
  EXPECT_GT(fill(handler().StaminaBar), 0.0f);
  EXPECT_FALSE(shown(handler().FailDialog));
  EXPECT_EQ(sound(handler().ScaredHorse).playCount(), 24);

  // Kept in a variable because the hurdle that ends the ride is switched off, while one hit with
  // stamina to spare stays in the scene.
  Object& last = hurdle();
  touch(last);
  EXPECT_TRUE(shown(handler().FailDialog));
  EXPECT_FALSE(last.activeSelf());
  EXPECT_FALSE(shown(*player().child(0)));
  EXPECT_FLOAT_EQ(fill(handler().StaminaBar), 0.2f * kDt);
}

// A hurdle once touched lets the horse through.
TEST_F(GameplayTest, ATouchedHurdleStopsBlocking) {
  play(4);
  Object& h = hurdle();
  // Makes sure the collider starts out solid, so that the trigger state after the touch is a real
  // change.
  ASSERT_FALSE(gameplay::colliderTrigger(h));
  touch(h);
  EXPECT_TRUE(gameplay::colliderTrigger(h));
  EXPECT_TRUE(h.activeSelf());

  Object& bare = zone("Hurdle");  // scene data without its collider: reported, not fatal
  touch(bare);
  EXPECT_TRUE(quiet.contains("has no box collider"));
  // Two hits at 0.04 each leave 0.92, so the hurdle without a collider costs stamina like the
  // other. The tolerance absorbs the rounding of repeated float subtraction.
  EXPECT_NEAR(fill(handler().StaminaBar), 0.92f, 1e-5f);
}

TEST_F(GameplayTest, NumberedMarkersAreIgnoredOutsideTheTutorial) {
  play(4);
  Object& marker = zone("Untagged", "1");
  touch(marker);
  EXPECT_TRUE(marker.activeSelf());
  // The tutorial's first step would show child 1 of the content: on this ride that is the route,
  // which only the map reveals.
  EXPECT_FALSE(level(4).child(1)->child(1)->activeSelf()) << "the route stays hidden";
}

TEST_F(GameplayTest, TutorialStepsGuideTheFirstRide) {
  play(1);
  Object& content = *level(1).child(1);
  struct Step {
    const char* name;
    int contentChild;
    int overlayChild;
    const char* text;
  };
  // Marker n reveals child n of the content. An overlayChild of -1 marks a step that has no
  // overlay to check.
  for (Step s : {Step{"1", 1, 2, "Collect checkpoint using jump."}, Step{"2", 2, 3, "Use run button for speed up."},
                 Step{"3", 3, -1, "Collect checkpoint."}}) {
    SCOPED_TRACE(s.name);
    Object& marker = zone("Untagged", s.name);
    touch(marker);
    EXPECT_FALSE(marker.activeSelf());
    EXPECT_TRUE(content.child(static_cast<size_t>(s.contentChild))->activeSelf());
    if (s.overlayChild >= 0) {
      EXPECT_TRUE(child(handler().Tutorial, static_cast<size_t>(s.overlayChild)).activeSelf());
    }
    EXPECT_EQ(tutorialTextShown(), s.text);
  }
  // The fourth marker is timed separately: its text goes after 1 s and the dialog opens after 2 s.
  mark();
  touch(zone("Untagged", "4"));
  EXPECT_EQ(tutorialTextShown(), "Tutorial Complete.");
  runTo(0.99);
  EXPECT_TRUE(shown(tutorialText()));
  runTo(1.02);
  EXPECT_FALSE(shown(tutorialText()));
  runTo(1.99);
  EXPECT_FALSE(shown(handler().CompleteDialog));
  runTo(2.02);
  EXPECT_TRUE(shown(handler().CompleteDialog)) << "the tutorial completes directly";
  // A count of zero shows that this ending does not pass through the delayed completion that plays
  // the sound.
  EXPECT_EQ(sound(handler().CompleteSound).playCount(), 0);
  EXPECT_EQ(stored(keys::CurrentLevel), 2);
}

// The button acts after one second: it shows child 3 of the content and hands the pieces to
// physics by clearing their kinematic flag. The dialog follows two seconds later, at 3 s, the same
// wait as after the fourth marker.
TEST_F(GameplayTest, TutorialPowerButtonReleasesThePiecesAndEndsTheTutorial) {
  play(1);
  Object& content = *level(1).child(1);
  Object& pieces = *content.child(3)->child(0);
  horse().PowerBtnTutorialClicked();
  runTo(0.99);
  EXPECT_FALSE(content.child(3)->activeSelf());
  // The pieces must still be held in place here; released early, they could have fallen before the
  // rider sees them.
  EXPECT_TRUE(gameplay::bodyKinematic(*pieces.child(0)));
  runTo(1.02);
  EXPECT_TRUE(content.child(3)->activeSelf());
  for (auto& piece : pieces.children()) EXPECT_FALSE(gameplay::bodyKinematic(*piece)) << piece->name();
  EXPECT_EQ(tutorialTextShown(), "Tutorial Complete.");
  runTo(2.99);
  EXPECT_FALSE(shown(handler().CompleteDialog));
  runTo(3.02);
  EXPECT_TRUE(shown(handler().CompleteDialog));
}

// The pick records the choice and leaves completing to the naming it opens, with the clock still
// running for the story that follows.
TEST_F(GameplayTest, PickButtonRecordsTheChoiceOnlyOnLevel2) {
  play(4);
  horse().PickBtnClicked();
  // The default of -1 tells a key that was never written from one stored as 0.
  EXPECT_EQ(store->getInt("SkillLocked2", -1), -1);

  play(2);
  horse().PickBtnClicked();
  EXPECT_EQ(keys::get(*store, keys::skillLockedKey(2)), 1);
  // Well past the longest of the ordinary completion delays, 3.5 s, so a completion started by the
  // pick would have shown itself and moved CurrentLevel to 3.
  runFor(6.0);
  EXPECT_FALSE(shown(handler().CompleteDialog));
  EXPECT_EQ(stored(keys::CurrentLevel), 2);
  EXPECT_GT(engine.clock.speed, 0.0f);
}

}  // namespace
}  // namespace hb::test
