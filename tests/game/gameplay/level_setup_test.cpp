// The level controller's set-up, the objective acknowledgement of every level kind, the run
// toggle, the relax mini-game of level 16, the AI start of level 18 and the screenshot button.
#include "game/gameplay/physics_access.h"
#include "gameplay_fixture.h"

#include <cmath>

namespace hb::test {
namespace {

// Level objects with the layout the controller expects but no rules of their own.
Object& plainLevelsIn(Scene& scene, int count) {
  // The holder is built with its levels before the scene receives it, so no half-filled set is
  // ever attached. The move hands ownership to the scene, and callers keep only a reference.
  auto holder = std::make_unique<Object>("PlainLevels");
  for (int n = 1; n <= count; ++n) {
    Object& lv = holder->addChild(fmt::format("Level{}", n));
    // Levels begin switched off, so a level that is on afterwards was switched on by the
    // controller.
    lv.setActive(false);
    // The table test below reads child 0 as the intro, child 1 as the content and child 2 as the
    // second stage. Five parts keep those indices valid on a plain level.
    for (int c = 0; c < 5; ++c) lv.addChild(fmt::format("Part{}", c));
  }
  return scene.attach(std::move(holder));
}

// The store is filled before open(), because the displays are checked straight after it with no
// further call. Whatever they show must have been read during set-up.
TEST_F(GameplayTest, SetUpFillsDisplaysFromTheStore) {
  keys::set(*store, keys::Cash, 250);
  keys::set(*store, keys::HealthGameplay, 120.0f);
  keys::set(*store, keys::Experience, 50.0f);
  keys::set(*store, keys::HorseName, "Star");
  keys::set(*store, keys::Sound, 1);
  engine.clock.speed = 0.0f;  // a paused level left behind
  open(4);
  GameplayHandlerScript& h = handler();

  // Pausing and completing a level both leave the clock at 0, so set-up has to start it again or
  // the next level would stand still.
  EXPECT_EQ(engine.clock.speed, 1.0f);
  ASSERT_EQ(h.cashText.size(), 2u);
  // Set-up writes the cash with a leading blank and AddCash writes it without one. Other tests use
  // that difference to tell which of the two wrote the label last.
  EXPECT_EQ(text(h.cashText[0]), " 250");
  EXPECT_EQ(text(h.cashText[1]), " 250");
  EXPECT_EQ(text(h.HealthText), "120 / 120");
  // The bar is measured against the stored maximum: 120 of 120 is a full bar, not 120 of 100.
  EXPECT_EQ(fill(h.HealthBar), 1.0f);
  EXPECT_EQ(text(h.experienceText), "50 / 1000");
  // 50 of 1000 experience fills 0.05 of the bar.
  EXPECT_FLOAT_EQ(fill(h.experienceBar), 0.05f);
  EXPECT_EQ(text(h.HorseName), "Star");
  EXPECT_EQ(text(h.ObjectiveText), "Find the map and ride the loop to the gate.");
  EXPECT_FALSE(shown(sound(h.GPSound).object())) << "sound is off";
  EXPECT_FALSE(shown(h.GameplayButtons));
  EXPECT_TRUE(shown(h.ObjectiveDialog));
  EXPECT_FALSE(h.isGameStart);
  EXPECT_EQ(h.Levels.size(), 20u);

  for (int n = 1; n <= 20; ++n) EXPECT_EQ(level(n).activeSelf(), n == 4) << "level " << n;
  EXPECT_EQ(h.levelObject.get(), &level(4));

  // The horse stands at its level-4 start; the camera looks the way the horse does.
  EXPECT_EQ(player().transform().position, h.PlayerPos[3].position);
  // Adding 360 before fmod turns a negative heading into its positive equal: -90 becomes 270,
  // while 90 becomes 450 and then 90 again. fmod alone would keep the minus sign and the
  // comparison with the rig's angle would fail.
  float heading = std::fmod(h.PlayerPos[3].euler.y + 360.0f, 360.0f);
  EXPECT_NEAR(h.CMCamera.get()->get<OrbitCameraRig>()->horizontalAngle, heading, 1e-3f);
  // Set 1 is the walk. The Run button switches between it and the level's own running set.
  EXPECT_EQ(controller().speedSet(), 1);

  Camera& camera = *h.MainCamera.get();
  // The main camera stays off while the objective is up; on this level the acknowledgement turns
  // it on.
  EXPECT_FALSE(camera.enabled());
  // The arrays are compared whole, so a layer that is not listed must have a distance of exactly
  // 0.
  std::array<float, 32> cull{};
  cull[6] = 50, cull[7] = 300, cull[8] = 300, cull[9] = 100, cull[10] = 100, cull[11] = 50;
  EXPECT_EQ(camera.layerCullDistances, cull);

  EXPECT_EQ(ads.count("showBanner(top)"), 1);
  // Comparing the full list fixes the order and rules out extra reports. Each start is reported
  // twice, as an event and as a progression step, which is why other tests expect a count of 2.
  EXPECT_EQ(analyticsTexts(), (std::vector<std::string>{"event::Level Start 4", "progression:start:Level Start 4"}));
}

// The test itself writes nothing to the store, so the values below are the fallbacks: sound on, no
// cash, 100 health, no experience and the name "abc".
TEST_F(GameplayTest, SetUpWithSoundOnAndDefaults) {
  open(8);
  GameplayHandlerScript& h = handler();
  EXPECT_TRUE(shown(sound(h.GPSound).object()));
  EXPECT_EQ(text(h.cashText[0]), " 0");
  EXPECT_EQ(text(h.HealthText), "100 / 100");
  EXPECT_EQ(text(h.experienceText), "0 / 1000");
  EXPECT_EQ(text(h.HorseName), "abc");
}

TEST_F(GameplayTest, TestingSwitchForcesItsLevelAndReportsIt) {
  // The callback changes the controller's fields before set-up reads them. Level 3 is requested,
  // but the switch replaces it with 7 in the store, in the controller and in the reports.
  open(3, [](GameplayHandlerScript& h) {
    h.Testing = true;
    h.testLevel = 7;
  });
  EXPECT_EQ(stored(keys::CurrentLevel), 7);
  EXPECT_EQ(handler().currentLevel, 7);
  EXPECT_TRUE(level(7).activeSelf());
  EXPECT_EQ(analyticsCount("Level Start 7"), 2);
}

// A stored level outside 1..20 never reads past the tables.
TEST_F(GameplayTest, StoredLevelOutsideTheTableStartsAPlayableLevel) {
  // stored is what the store holds on opening, plays is the level that runs, and keptAs is what
  // the store holds afterwards.
  struct Case {
    int stored;
    int plays;
    int keptAs;
  };
  // 21 is the value that finishing level 20 leaves behind, so it plays level 20 and stays 21.
  // Every other value here falls back to level 1, and the store is corrected to 1 as well.
  for (Case c : {Case{21, 20, 21}, Case{0, 1, 1}, Case{-3, 1, 1}, Case{22, 1, 1}, Case{1000000, 1, 1}}) {
    SCOPED_TRACE(c.stored);
    // Reports pile up over the loop and four of the cases play level 1, so only the increase since
    // this point is compared.
    int reported = analyticsCount(fmt::format("Level Start {}", c.plays));
    open(c.stored);
    EXPECT_EQ(handler().currentLevel, c.plays);
    EXPECT_TRUE(level(c.plays).activeSelf());
    // Levels count from 1 and the tables from 0, so level 20 reads entry 19.
    EXPECT_EQ(text(handler().ObjectiveText), handler().Objectives[static_cast<size_t>(c.plays - 1)]);
    EXPECT_EQ(stored(keys::CurrentLevel), c.keptAs);
    EXPECT_EQ(analyticsCount(fmt::format("Level Start {}", c.plays)) - reported, 2);
    // The horse script has its own copy of the level number, which must be the corrected one and
    // not the stored 21 or -3.
    EXPECT_EQ(horse().currentLevel, c.plays);
  }
}

TEST_F(GameplayTest, ReplayOfTheLastLevelKeepsEverythingDone) {
  keys::set(*store, keys::totalLevels, 20);
  // A stored 21 plays level 20. Completing it writes 20 + 1 = 21 again, and the unlocked count
  // stays at its ceiling of 20.
  play(21);
  handler().GameComplete();
  EXPECT_EQ(stored(keys::CurrentLevel), 21);
  EXPECT_EQ(stored(keys::totalLevels), 20);
  EXPECT_EQ(analyticsCount("Level Complete 20"), 2);
  handler().NextBtnClicked();
  // The button only requests the scene; the change is looked at after the next frame has run.
  engine.frame(kDt);
  EXPECT_EQ(engine.sceneName(), scenes::kMainMenu);
}

// Scene data shorter than twenty levels: reported, and the level is still played as a plain
// ride (without its level object there are no rules of its own).
TEST_F(GameplayTest, ShortSceneDataIsReportedAndTheLevelStillStarts) {
  // Level 12 lies beyond all three shortened tables (10 levels, 5 texts, 3 poses), so one start
  // meets every gap.
  open(12, [&](GameplayHandlerScript& h) {
    h.LevelsObject = &plainLevelsIn(*engine.scene(), 10);
    h.Objectives.resize(5);
    h.PlayerPos.resize(3);
  });
  EXPECT_FALSE(handler().levelObject);
  EXPECT_TRUE(quiet.contains("no level object for level 12 (it has 10)"));
  EXPECT_TRUE(quiet.contains("Objectives has no text for level 12"));
  EXPECT_TRUE(quiet.contains("PlayerPos has no start pose for level 12"));
  // The health display and the banner show that the rest of set-up still ran after the three
  // reports.
  EXPECT_EQ(text(handler().HealthText), "100 / 100");
  EXPECT_EQ(ads.count("showBanner(top)"), 1);
  handler().ObjectiveOkBtnClicked();
  EXPECT_TRUE(handler().isGameStart);
  // With its own rules level 12 would open the checkpoint dialog here. Those rules come from the
  // level object, so without it there is no dialog.
  EXPECT_FALSE(shown(handler().checkpointDialog));
  // One second of frames checks that the running game also copes without a level object.
  engine.run(1.0);
}

// A level object without its definition is reported and ridden as a plain level.
TEST_F(GameplayTest, ALevelWithoutItsDefinitionIsAPlainRide) {
  // All twenty level objects exist this time and only the definition is absent, which is a
  // different path from the short table above.
  open(5, [&](GameplayHandlerScript& h) { h.LevelsObject = &plainLevelsIn(*engine.scene(), 20); });
  EXPECT_TRUE(quiet.contains("/PlainLevels/Level5 has no LevelDefinition"));
  handler().ObjectiveOkBtnClicked();
  // The shipped level 5 opens a dialog, freezes the horse and places a rider. None of that may
  // happen without the definition.
  EXPECT_FALSE(shown(handler().checkpointDialog));
  EXPECT_TRUE(controller().enabled());
  EXPECT_FALSE(shown(handler().Rider));
}

// The level table as the shipped scene plays it: what each level adds to set-up and to the
// objective's acknowledgement, its rider, its running gait and what completes it. The one place
// the table is written out.
struct Row {
  int level;
  std::vector<const char*> setUp;  // besides the common set-up
  bool horseAtSetUp;
  std::vector<const char*> acknowledged;  // shown on acknowledgement
  bool horseAfter;                        // the horse is in the world after acknowledgement
  bool frozen;                            // stands until the second dialog's OK
  const char* dialog;                     // the second dialog, or nullptr
  // In order: the buttons group is on, GameplayButtons is visible, the main camera is enabled, and
  // the crowd is cheering, all read after the acknowledgement.
  bool btnsShown, controlsShown, cameraOn, crowd;
  int riderPose;  // RiderPos index, -1 none
  int runSet;     // the speed set Run engages
  // what completes it: "goal", "checkpoints N", "tutorial", "pick", "ramp", or "" (zones, races
  // and care scenes of other kinds)
  const char* endsThrough;
};

// Read level 5 as: nothing extra at set-up, horse present, nothing extra shown, horse still
// present but frozen until OK in the checkpoint dialog, buttons, controls and camera on, no crowd,
// rider at pose 0, running on set 3, complete after ten checkpoints.
std::vector<Row> levelTable() {
  // These strings are looked up among the controller's field names, so their spelling must match
  // the fields letter for letter.
  const char* cp = "CheckpointDialoge";
  const char* race = "RaceDialoge";
  const char* em = "EmergencyDialog";
  using V = std::vector<const char*>;
  return {
      {1, {}, true, {"content", "Tutorial"}, true, false, nullptr, false, true, true, false, -1, 2, "tutorial"},
      // the choice's own camera takes over from the main camera
      {2, {"HorseSelectionHandler"}, false, {"HorseSelection", "HorseSelectionCanvas"}, false, false, nullptr, false,
       false, false, false, -1, 2, "pick"},
      {3, {"WhistleHorse"}, false, {"content", "WhistleBtn"}, false, false, nullptr, false, true, false, false, -1, 2,
       "goal"},
      {4, {}, true, {}, true, false, nullptr, true, true, true, false, -1, 2, ""},
      {5, {}, true, {}, true, true, cp, true, true, true, false, 0, 3, "checkpoints 10"},
      {6, {}, true, {}, true, true, race, true, true, true, false, 1, 3, "goal"},
      {7, {}, true, {}, true, true, em, true, true, true, false, 2, 3, ""},
      {8, {}, true, {}, true, false, nullptr, true, true, true, false, -1, 2, "goal"},
      {9, {}, false, {"content", "Horsefeeding"}, false, false, nullptr, false, true, false, false, -1, 2, ""},
      {10, {}, true, {}, true, false, nullptr, true, true, true, true, 3, 2, ""},
      {11, {}, true, {}, true, false, cp, true, true, true, true, 4, 3, ""},
      {12, {}, true, {}, true, false, cp, true, true, true, true, 5, 3, ""},
      {13, {}, true, {}, true, false, race, true, true, true, true, 6, 4, "ramp"},
      {14, {}, true, {}, true, true, race, true, true, true, false, 1, 3, ""},
      {15, {}, true, {}, true, true, cp, true, true, true, false, 7, 3, "checkpoints 16"},
      {16, {}, false, {"second stage"}, false, false, nullptr, false, true, false, false, -1, 2, ""},
      {17, {}, false, {"second stage", "HandAnimImage"}, false, false, nullptr, false, true, false, false, -1, 2, ""},
      {18, {}, true, V{"HorseInternalCameras #0", "RaceStartAnimation"}, true, false, nullptr, false, true, false,
       false, 8, 4, ""},
      {19, {}, true, {}, true, true, em, true, true, true, false, 9, 3, ""},
      {20, {"WhistleHorse"}, true, {"content", "WhistleBtn"}, true, false, nullptr, false, true, false, false, -1, 2,
       ""},
  };
}

TEST_F(GameplayTest, TheShippedLevelTable) {
  for (const Row& row : levelTable()) {
    SCOPED_TRACE(fmt::format("level {}", row.level));
    open(row.level);
    GameplayHandlerScript& h = handler();
    // Three names stand for children of the level or of the camera group. Any other name is
    // searched among the controller's reflected object fields, and the field's first object is
    // used.
    auto named = [&](std::string_view what) -> Object& {
      if (what == "content") return *level(row.level).child(1);
      if (what == "second stage") return *level(row.level).child(2);
      if (what == "HorseInternalCameras #0") return child(h.HorseInternalCameras, 0);
      for (const FieldInfo& f : h.classInfo()->fields)
        if (f.name == what && f.objects) return must(f.objects(h).at(0), f.name.c_str());
      // An unknown name throws, so a typing error in the table stops the test instead of skipping
      // a check.
      throw std::runtime_error(fmt::format("the controller has no object field {}", what));
    };
    // What the level table switches outside the level object.
    std::vector<std::string> optional{"HorseSelectionHandler", "WhistleHorse", "Tutorial", "HorseSelection",
                                      "HorseSelectionCanvas", "WhistleBtn", "Horsefeeding", "HandAnimImage",
                                      "HorseInternalCameras #0", "RaceStartAnimation"};

    // set-up
    EXPECT_EQ(shown(player()), row.horseAtSetUp);
    // Each optional object is checked in both directions: listed ones must be visible and all
    // others hidden. A level that switches on too much fails as well.
    for (auto& what : optional) {
      bool expected = std::find(row.setUp.begin(), row.setUp.end(), what) != row.setUp.end();
      EXPECT_EQ(shown(named(what)), expected) << what << " at set-up";
    }
    EXPECT_EQ(shown(h.Rider), row.riderPose >= 0);
    if (row.riderPose >= 0) {
      Object& pose = must(h.RiderPos.at(static_cast<size_t>(row.riderPose)).get());
      // World positions are computed through the parents, so they are compared by distance and not
      // for equality.
      EXPECT_LT(glm::length(h.Rider.get()->worldPosition() - pose.worldPosition()), 1e-4f);
      EXPECT_TRUE(h.Rider.get()->get<AnimalInput>()->enabled());
      for (auto& item : h.HorseItems) EXPECT_TRUE(shown(item));
    } else {
      // The horse's riding items go with the rider: a level without a rider pose shows neither.
      for (auto& item : h.HorseItems) EXPECT_FALSE(shown(item));
    }

    // acknowledgement
    h.ObjectiveOkBtnClicked();
    EXPECT_TRUE(h.isGameStart);
    EXPECT_FALSE(shown(h.ObjectiveDialog));
    EXPECT_TRUE(shown(h.cam));
    EXPECT_FALSE(level(row.level).child(0)->activeSelf()) << "the intro is hidden";
    EXPECT_EQ(shown(h.GameplayButtons), row.controlsShown);
    EXPECT_EQ(shown(player()), row.horseAfter);
    // A frozen horse is held twice, by a disabled controller and by a kinematic body. Both must be
    // released together by the second dialog's OK.
    EXPECT_EQ(controller().enabled(), !row.frozen);
    EXPECT_EQ(gameplay::bodyKinematic(player()), row.frozen);
    // Acknowledging a level with a second dialog already engages running, and so does level 18,
    // which has no dialog. Level 11 is then on set 3 with RunBtnVal 1, while level 4 is still on
    // set 1 with RunBtnVal 0.
    const bool ran = row.dialog || row.level == 18;
    EXPECT_EQ(controller().speedSet(), ran ? row.runSet : 1);
    EXPECT_EQ(h.RunBtnVal, ran ? 1 : 0);
    EXPECT_EQ(shown(h.SpeedHighlight), ran);
    EXPECT_EQ(h.buttons.get()->activeSelf(), row.btnsShown);
    // The second button of the group gives way while a second dialog is up.
    EXPECT_EQ(child(h.buttons, 1).activeSelf(), row.dialog == nullptr);
    EXPECT_EQ(h.MainCamera.get()->enabled(), row.cameraOn);
    EXPECT_EQ(sound(h.CrowdCheering).isPlaying(), row.crowd);
    // At most one of the three dialogs may be open. The null test comes first because a
    // string_view must not be built from a null pointer.
    for (const char* d : {"RaceDialoge", "CheckpointDialoge", "EmergencyDialog"})
      EXPECT_EQ(shown(named(d)), row.dialog && std::string_view(d) == row.dialog) << d;
    // What set-up switched on must remain on, so the expected set is now the union of both lists.
    for (auto& what : optional) {
      bool expected = std::find(row.setUp.begin(), row.setUp.end(), what) != row.setUp.end() ||
                      std::find(row.acknowledged.begin(), row.acknowledged.end(), what) != row.acknowledged.end();
      EXPECT_EQ(shown(named(what)), expected) << what << " after acknowledgement";
    }
    // This pass also covers the level's content and second stage, which are not in the optional
    // list.
    for (const char* what : row.acknowledged) EXPECT_TRUE(shown(named(what))) << what;

    // the run toggle and what ends the level
    if (!ran) {
      // Levels that already run are left out, since one more press would put them back to a walk.
      h.Run();
      EXPECT_EQ(controller().speedSet(), row.runSet);
    }
    const LevelDefinition& rules = h.rules();
    EXPECT_EQ(rules.level, row.level);
    // The first rule that is set names the ending, in this order. A level with none of them yields
    // the empty text that the table uses for zones, races and care scenes.
    std::string ends = rules.tutorialMarkers ? "tutorial"
                       : rules.horsePick ? "pick"
                       : rules.goalCompletes ? "goal"
                       : rules.checkpointsToComplete > 0 ? fmt::format("checkpoints {}", rules.checkpointsToComplete)
                       : rules.rampHidesSecondStage ? "ramp"
                                                    : "";
    EXPECT_EQ(ends, row.endsThrough);
    EXPECT_EQ(rules.steeringEndsHints, row.level == 1);
    EXPECT_EQ(rules.relaxDrain, row.level == 16);
  }
}

TEST_F(GameplayTest, SecondDialogOkReleasesTheHorseAndStartsTheRace) {
  struct Case {
    int level;
    bool opponent;
    bool opponents;
  };
  // Levels 6 and 14 race the single opponent, level 13 the group, and levels 5 and 19 nobody.
  for (Case c : {Case{5, false, false}, Case{6, true, false}, Case{13, false, true}, Case{14, true, false},
                 Case{19, false, false}}) {
    SCOPED_TRACE(c.level);
    play(c.level);
    GameplayHandlerScript& h = handler();
    // The opponent must still be hidden here, or the race would begin behind the open dialog.
    EXPECT_FALSE(shown(child(h.Opponent, 0)));
    // The acknowledgement has already engaged the running set. OK must leave it as it is and not
    // toggle it.
    const int running = controller().speedSet();
    h.OkBtnClicked();
    EXPECT_TRUE(controller().enabled());
    EXPECT_FALSE(gameplay::bodyKinematic(player()));
    EXPECT_EQ(controller().speedSet(), running) << "the running set chosen before OK";
    auto& rig = *h.CMCamera.get()->get<OrbitCameraRig>();
    EXPECT_EQ(rig.Follow.get(), player().child(6));
    EXPECT_EQ(rig.LookAt.get(), player().child(6));
    EXPECT_EQ(shown(child(h.Opponent, 0)), c.opponent);
    for (auto& o : h.Opponents) EXPECT_EQ(shown(child(o, 0)), c.opponents);
  }
}

TEST_F(GameplayTest, RunButtonTogglesBetweenWalkAndTheLevelsGait) {
  // Level 4 runs on set 2 and level 13 on set 4. The levels are only opened, because acknowledging
  // level 13 would engage running before the first press.
  for (int n : {4, 13}) {
    SCOPED_TRACE(n);
    open(n);
    handler().Run();
    EXPECT_EQ(controller().speedSet(), handler().rules().runSpeedSet);
    EXPECT_TRUE(handler().SpeedHighlight.get()->activeSelf());
    handler().Run();
    EXPECT_EQ(controller().speedSet(), 1);
    EXPECT_EQ(handler().RunBtnVal, 0);
    EXPECT_FALSE(handler().SpeedHighlight.get()->activeSelf());
  }
}

TEST_F(GameplayTest, Level18StartsTheAiDriverAfterFiveSeconds) {
  play(18);
  // The two checks sit just before and just after the five seconds, leaving room for the length of
  // a frame.
  runTo(4.99);
  EXPECT_FALSE(shown(*player().child(0)));
  runTo(5.02);
  EXPECT_TRUE(shown(*player().child(0)));
}

// ---- level 16: the relax mini-game ---------------------------------------------------------------

TEST_F(GameplayTest, RelaxBarEmptiesInTenSecondsAndFailsOnce) {
  play(16);
  EXPECT_TRUE(handler().StaminaBarStart);
  // The relax button appears two seconds into the level, while the bar is already draining.
  runTo(1.99);
  EXPECT_FALSE(shown(child(handler().HorseRelaxButton, 0)));
  runTo(2.02);
  EXPECT_TRUE(shown(child(handler().HorseRelaxButton, 0)));

  runTo(9.9);
  EXPECT_GT(fill(handler().StaminaBar), 0.0f);
  EXPECT_FALSE(shown(handler().FailDialog));
  runTo(10.1);
  EXPECT_EQ(fill(handler().StaminaBar), 0.0f);
  EXPECT_TRUE(shown(handler().FailDialog));
  EXPECT_FALSE(handler().StaminaBarStart);
  // Two more seconds with an empty bar would repeat the failure if the drain went on. One sound
  // and one pair of reports show that it stopped.
  runFor(2.0);
  EXPECT_EQ(analyticsCount("Level Fail 16"), 2);
  EXPECT_EQ(sound(handler().FailSound).playCount(), 1);
}

TEST_F(GameplayTest, FiveRelaxPressesCalmTheHorseAndCompleteTheLevel) {
  play(16);
  Object& relaxing = *level(16).child(1);
  AudioSource& breath = *relaxing.get<AudioSource>();
  const float loud = breath.volume;
  // Three seconds is past the moment the button appears and well before the bar runs out.
  runFor(3.0);
  // Each press fills the bar to 1 whatever was left, and the second that follows lets it drain
  // again before the next press.
  for (int press = 1; press <= 4; ++press) {
    handler().relaxbuttonclicked();
    EXPECT_EQ(fill(handler().StaminaBar), 1.0f);
    runFor(1.0);
  }
  EXPECT_FALSE(relaxing.get<Animator>()->GetBool("Relax"));
  handler().relaxbuttonclicked();
  EXPECT_EQ(handler().Click, 5);
  EXPECT_FALSE(handler().StaminaBarStart);
  EXPECT_TRUE(relaxing.get<Animator>()->GetBool("Relax"));
  // Every press takes 0.1 off the breathing volume, so five presses take 0.5.
  EXPECT_NEAR(breath.volume, loud - 0.5f, 1e-5f);

  // Presses after the fifth refill and quieten, but schedule nothing more.
  mark();
  handler().relaxbuttonclicked();
  EXPECT_NEAR(breath.volume, loud - 0.6f, 1e-5f);
  // Time now counts from the fifth press. The completion sound follows after 2 seconds and the
  // dialog 1.5 seconds later, at 3.5. The sixth press must neither shift this nor add a second
  // completion.
  runTo(1.99);
  EXPECT_EQ(sound(handler().CompleteSound).playCount(), 0);
  runTo(2.02);
  EXPECT_EQ(sound(handler().CompleteSound).playCount(), 1);
  runTo(3.52);
  EXPECT_TRUE(shown(handler().CompleteDialog));
  EXPECT_FALSE(shown(handler().FailDialog)) << "the drain stopped with the fifth press";
  EXPECT_EQ(stored(keys::CurrentLevel), 17);
  EXPECT_EQ(analyticsCount("Level Complete 16"), 2);
}

TEST_F(GameplayTest, RelaxDrainRunsOnlyOnLevel16) {
  play(4);
  // The flag is forced on by hand. The drain also needs the level's relaxDrain rule, which only
  // level 16 has, so twelve seconds, longer than a full drain, leave the bar at 1.
  handler().StaminaBarStart = true;
  runFor(12.0);
  EXPECT_EQ(fill(handler().StaminaBar), 1.0f);
  EXPECT_FALSE(shown(handler().FailDialog));
}

// ---- the screenshot button ------------------------------------------------------------------------

TEST_F(GameplayTest, EveryThirdScreenshotOffersARewardedVideo) {
  ads.ready.rewarded = true;
  open(4);
  std::vector<int> offered;
  // Nine presses make three full rounds of three, so the counter must end at 0 again.
  for (int press = 1; press <= 9; ++press) {
    int before = ads.count("showRewarded");
    handler().GACall();
    if (ads.count("showRewarded") > before) {
      offered.push_back(press);
      // Ending the video unwatched clears it away before the next press.
      ads.completeRewarded(false);
    }
  }
  EXPECT_EQ(offered, (std::vector<int>{3, 6, 9}));
  EXPECT_EQ(handler().CameraCount, 0);
  // Every press is reported twice, as a progression step and as a named event, whether or not a
  // video is offered: nine of each.
  int progression = 0, named = 0;
  for (auto& e : analytics.events())
    if (e.text == "Screen Shot Capture ") (e.kind == "progression" ? progression : named) += 1;
  EXPECT_EQ(progression, 9);
  EXPECT_EQ(named, 9);
}

}  // namespace
}  // namespace hb::test
