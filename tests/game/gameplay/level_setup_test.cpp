// The level controller's set-up, the objective acknowledgement of every level kind, the run
// toggle, the relax mini-game of level 16, the AI start of level 18 and the screenshot button.
#include "game/gameplay/physics_access.h"
#include "gameplay_fixture.h"

namespace hb::test {
namespace {

TEST_F(GameplayTest, SetUpFillsDisplaysFromTheStore) {
  keys::set(*store, keys::Cash, 250);
  keys::set(*store, keys::HealthGameplay, 120.0f);
  keys::set(*store, keys::Experience, 50.0f);
  keys::set(*store, keys::HorseName, "Star");
  keys::set(*store, keys::Sound, 1);
  engine.clock.speed = 0.0f;  // a paused level left behind
  open(4);

  EXPECT_EQ(engine.clock.speed, 1.0f);
  EXPECT_EQ(text("/Canvas/Cash0"), " 250");
  EXPECT_EQ(text("/Canvas/Cash1"), " 250");
  EXPECT_EQ(text("/Canvas/HealthText"), "120 / 120");
  EXPECT_EQ(fill("/Canvas/HealthBar"), 1.0f);
  EXPECT_EQ(text("/Canvas/ExperienceText"), "50 / 1000");
  EXPECT_FLOAT_EQ(fill("/Canvas/ExperienceBar"), 0.05f);
  EXPECT_EQ(text("/Canvas/HorseName"), "Star");
  EXPECT_EQ(text("/Canvas/ObjectiveDialog/ObjectiveText"), "Objective 4");
  EXPECT_FALSE(shown("/Sounds/GP")) << "sound is off";
  EXPECT_FALSE(shown("/Canvas/GameplayButtons"));
  EXPECT_TRUE(shown("/Canvas/ObjectiveDialog"));
  EXPECT_FALSE(handler().isGameStart);
  EXPECT_EQ(handler().Levels.size(), 20u);

  for (int n = 1; n <= 20; ++n) EXPECT_EQ(level(n).activeSelf(), n == 4) << "level " << n;
  EXPECT_EQ(handler().CL.get(), &level(4));

  // The horse stands at its level-4 start, looking 40 degrees left of +Z; the camera agrees.
  EXPECT_EQ(obj(at::Player).transform().position, glm::vec3(4, 0, 0));
  EXPECT_NEAR(obj(at::CM).get<OrbitCameraRig>()->horizontalAngle, 320.0f, 1e-3f);
  EXPECT_EQ(controller().speedSet(), 1);

  Camera& camera = *obj(at::MainCamera).get<Camera>();
  EXPECT_FALSE(camera.enabled());
  std::array<float, 32> cull{};
  cull[6] = 50, cull[7] = 300, cull[8] = 300, cull[9] = 100, cull[10] = 100, cull[11] = 50;
  EXPECT_EQ(camera.layerCullDistances, cull);

  EXPECT_EQ(ads.count("showBanner(top)"), 1);
  EXPECT_EQ(analyticsTexts(), (std::vector<std::string>{"event::Level Start 4", "progression:start:Level Start 4"}));
}

TEST_F(GameplayTest, SetUpWithSoundOnAndDefaults) {
  open(8);
  EXPECT_TRUE(shown("/Sounds/GP"));
  EXPECT_EQ(text("/Canvas/Cash0"), " 0");
  EXPECT_EQ(text("/Canvas/HealthText"), "100 / 100");
  EXPECT_EQ(text("/Canvas/ExperienceText"), "0 / 1000");
  EXPECT_EQ(text("/Canvas/HorseName"), "abc");
}

TEST_F(GameplayTest, TestingSwitchForcesItsLevelAndReportsIt) {
  tweaks.testing = true;
  tweaks.testLevel = 7;
  open(3);
  EXPECT_EQ(stored(keys::CurrentLevel), 7);
  EXPECT_EQ(handler().curentLevel, 7);
  EXPECT_TRUE(level(7).activeSelf());
  EXPECT_EQ(analyticsCount("Level Start 7"), 2);
}

// A stored level outside 1..20 never reads past the tables.
TEST_F(GameplayTest, StoredLevelOutsideTheTableStartsAPlayableLevel) {
  struct Case {
    int stored;
    int plays;
    int keptAs;
  };
  for (Case c : {Case{21, 20, 21}, Case{0, 1, 1}, Case{-3, 1, 1}, Case{22, 1, 1}, Case{1000000, 1, 1}}) {
    SCOPED_TRACE(c.stored);
    int reported = analyticsCount(fmt::format("Level Start {}", c.plays));
    open(c.stored);
    EXPECT_EQ(handler().curentLevel, c.plays);
    EXPECT_TRUE(level(c.plays).activeSelf());
    EXPECT_EQ(text("/Canvas/ObjectiveDialog/ObjectiveText"), fmt::format("Objective {}", c.plays));
    EXPECT_EQ(stored(keys::CurrentLevel), c.keptAs);
    EXPECT_EQ(analyticsCount(fmt::format("Level Start {}", c.plays)) - reported, 2);
    EXPECT_EQ(horse().curentLevel, c.plays);
  }
}

TEST_F(GameplayTest, ReplayOfTheLastLevelKeepsEverythingDone) {
  keys::set(*store, keys::totalLevels, 20);
  play(21);
  handler().GameComplete();
  EXPECT_EQ(stored(keys::CurrentLevel), 21);
  EXPECT_EQ(stored(keys::totalLevels), 20);
  EXPECT_EQ(analyticsCount("Level Complete 20"), 2);
  handler().NextBtnClicked();
  engine.frame(kDt);
  EXPECT_EQ(engine.sceneName(), scenes::kMainMenu);
}

TEST_F(GameplayTest, ShortSceneDataIsReportedAndTheLevelStillStarts) {
  tweaks.levelObjects = 10;
  tweaks.objectives = 5;
  tweaks.playerPoses = 3;
  open(12);
  EXPECT_FALSE(handler().CL);
  EXPECT_TRUE(quiet.contains("no level object for level 12"));
  EXPECT_TRUE(quiet.contains("Objectives has no text for level 12"));
  EXPECT_TRUE(quiet.contains("PlayerPos has no start pose for level 12"));
  EXPECT_EQ(text("/Canvas/HealthText"), "100 / 100");
  EXPECT_EQ(ads.count("showBanner(top)"), 1);
  handler().ObjectiveOkBtnClicked();
  EXPECT_TRUE(shown("/Canvas/CheckpointDialoge"));
  engine.run(1.0);
}

// What each level does when its objective is acknowledged.
struct Ack {
  int level;
  bool horseShown;       // the horse is in the world after acknowledgement
  bool frozen;           // stands until the second dialog's OK
  const char* dialog;    // the second dialog, or nullptr
  int speedSet;          // the speed set after acknowledgement (1 unless Run was called)
  bool btnsShown;        // the btns group
  bool cameraOn;         // the main camera
  bool crowd;            // the crowd cheers
  int riderPose;         // RiderPos index, -1 none
  std::vector<std::string> alsoShown;
};

std::vector<Ack> ackTable() {
  const char* cp = "CheckpointDialoge";
  const char* race = "RaceDialoge";
  const char* em = "EmergencyDialog";
  return {
      {1, true, false, nullptr, 1, false, true, false, -1, {"/Levels/Level1/Content", "/Canvas/Tutorial"}},
      {2, false, false, nullptr, 1, false, true, false, -1,
       {"/HorseSelection", "/Canvas/HorseSelectionCanvas", "/HorseSelectionHandler"}},
      {3, false, false, nullptr, 1, false, false, false, -1,
       {"/Levels/Level3/Content", "/Canvas/WhistleBtn", "/WhistleHorse"}},
      {4, true, false, nullptr, 1, true, true, false, -1, {}},
      {5, true, true, cp, 3, true, true, false, 0, {}},
      {6, true, true, race, 3, true, true, false, 1, {}},
      {7, true, true, em, 3, true, true, false, 2, {}},
      {8, true, false, nullptr, 1, true, true, false, -1, {}},
      {9, false, false, nullptr, 1, false, false, false, -1, {"/Levels/Level9/Content", "/Horsefeeding"}},
      {10, true, false, nullptr, 1, true, true, true, 3, {}},
      {11, true, false, cp, 3, true, true, true, 4, {}},
      {12, true, false, cp, 3, true, true, true, 5, {}},
      {13, true, false, race, 4, true, true, true, 6, {}},
      {14, true, true, race, 3, true, true, false, 1, {}},
      {15, true, true, cp, 3, true, true, false, 7, {}},
      {16, false, false, nullptr, 1, false, false, false, -1, {"/Levels/Level16/Stage2"}},
      {17, false, false, nullptr, 1, false, false, false, -1, {"/Levels/Level17/Stage2", "/Canvas/HandAnimImage"}},
      {18, true, false, nullptr, 4, false, false, false, 8, {"/HorseInternalCameras/Cam0", "/RaceStartAnimation"}},
      {19, true, true, em, 3, true, true, false, 9, {}},
      {20, true, false, nullptr, 1, false, false, false, -1,
       {"/Levels/Level20/Content", "/Canvas/WhistleBtn", "/WhistleHorse"}},
  };
}

TEST_F(GameplayTest, ObjectiveAcknowledgementOfEveryLevel) {
  const std::vector<std::string> dialogs{"RaceDialoge", "CheckpointDialoge", "EmergencyDialog"};
  for (const Ack& row : ackTable()) {
    SCOPED_TRACE(fmt::format("level {}", row.level));
    play(row.level);
    GameplayHandlerScript& h = handler();

    EXPECT_TRUE(h.isGameStart);
    EXPECT_FALSE(shown("/Canvas/ObjectiveDialog"));
    EXPECT_TRUE(shown("/Cam"));
    EXPECT_FALSE(level(row.level).child(0)->activeSelf()) << "the intro is hidden";
    EXPECT_EQ(shown("/Canvas/GameplayButtons"), row.level != 2);
    EXPECT_EQ(shown(at::Player), row.horseShown);
    EXPECT_EQ(controller().enabled(), !row.frozen);
    EXPECT_EQ(gameplay::bodyKinematic(obj(at::Player)), row.frozen);
    EXPECT_EQ(controller().speedSet(), row.speedSet);
    EXPECT_EQ(h.RunBtnVal, row.speedSet == 1 ? 0 : 1);
    EXPECT_EQ(shown("/Canvas/SpeedHighlight"), row.speedSet != 1);
    EXPECT_EQ(shown("/Canvas/btns"), row.btnsShown);
    EXPECT_EQ(obj("/Canvas/btns").child(1)->activeSelf(), row.dialog == nullptr);
    EXPECT_EQ(obj(at::MainCamera).get<Camera>()->enabled(), row.cameraOn);
    EXPECT_EQ(obj("/Sounds/Crowd").get<AudioSource>()->isPlaying(), row.crowd);
    for (auto& d : dialogs) EXPECT_EQ(shown("/Canvas/" + d), row.dialog && d == row.dialog) << d;
    for (auto& path : row.alsoShown) EXPECT_TRUE(shown(path)) << path;

    EXPECT_EQ(shown(at::Rider), row.riderPose >= 0);
    if (row.riderPose >= 0) {
      Object& pose = *obj("/RiderPoses").child(static_cast<size_t>(row.riderPose));
      EXPECT_EQ(obj(at::Rider).transform().position, pose.transform().position);
      EXPECT_TRUE(obj(at::Rider).get<AnimalInput>()->enabled());
      EXPECT_TRUE(shown("/HorseItem0") && shown("/HorseItem1"));
    } else {
      EXPECT_FALSE(shown("/HorseItem0"));
    }
  }
}

// The horse starts hidden on level 3 and visible on level 20, though both are whistle levels.
TEST_F(GameplayTest, WhistleLevelsDifferOnlyInTheHorseAtSetUp) {
  open(3);
  EXPECT_FALSE(shown(at::Player));
  EXPECT_TRUE(shown("/WhistleHorse"));
  open(20);
  EXPECT_TRUE(shown(at::Player));
  EXPECT_TRUE(shown("/WhistleHorse"));
}

TEST_F(GameplayTest, SecondDialogOkReleasesTheHorseAndStartsTheRace) {
  struct Case {
    int level;
    bool opponent;
    bool opponents;
  };
  for (Case c : {Case{5, false, false}, Case{6, true, false}, Case{13, false, true}, Case{14, true, false},
                 Case{19, false, false}}) {
    SCOPED_TRACE(c.level);
    play(c.level);
    EXPECT_FALSE(shown("/Opponent/Racer"));
    handler().OkBtnClicked();
    EXPECT_TRUE(controller().enabled());
    EXPECT_FALSE(gameplay::bodyKinematic(obj(at::Player)));
    EXPECT_EQ(controller().speedSet(), gameplay::runSpeedSet(c.level)) << "the running set chosen before OK";
    auto& rig = *obj(at::CM).get<OrbitCameraRig>();
    EXPECT_EQ(rig.Follow.get(), obj(at::Player).child(6));
    EXPECT_EQ(rig.LookAt.get(), obj(at::Player).child(6));
    EXPECT_EQ(shown("/Opponent/Racer"), c.opponent);
    EXPECT_EQ(shown("/Opponent0/Racer"), c.opponents);
    EXPECT_EQ(shown("/Opponent1/Racer"), c.opponents);
  }
}

TEST_F(GameplayTest, RunButtonTogglesBetweenWalkAndTheLevelsGait) {
  struct Case {
    int level;
    int set;
  };
  for (Case c : {Case{4, 2}, Case{11, 3}, Case{13, 4}, Case{18, 4}, Case{20, 2}}) {
    SCOPED_TRACE(c.level);
    open(c.level);
    handler().Run();
    EXPECT_EQ(controller().speedSet(), c.set);
    EXPECT_TRUE(shown("/Canvas/SpeedHighlight"));
    handler().Run();
    EXPECT_EQ(controller().speedSet(), 1);
    EXPECT_EQ(handler().RunBtnVal, 0);
    EXPECT_FALSE(shown("/Canvas/SpeedHighlight"));
  }
}

TEST_F(GameplayTest, Level18StartsTheAiDriverAfterFiveSeconds) {
  play(18);
  runTo(4.99);
  EXPECT_FALSE(shown("/Player/AI"));
  runTo(5.02);
  EXPECT_TRUE(shown("/Player/AI"));
}

// ---- level 16: the relax mini-game ---------------------------------------------------------------

TEST_F(GameplayTest, RelaxBarEmptiesInTenSecondsAndFailsOnce) {
  play(16);
  EXPECT_TRUE(handler().StaminaBarStart);
  runTo(1.99);
  EXPECT_FALSE(shown("/Canvas/HorseRelaxButton/RelaxButton"));
  runTo(2.02);
  EXPECT_TRUE(shown("/Canvas/HorseRelaxButton/RelaxButton"));

  runTo(9.9);
  EXPECT_GT(fill("/Canvas/StaminaBar"), 0.0f);
  EXPECT_FALSE(shown("/Canvas/FailDialog"));
  runTo(10.1);
  EXPECT_EQ(fill("/Canvas/StaminaBar"), 0.0f);
  EXPECT_TRUE(shown("/Canvas/FailDialog"));
  EXPECT_FALSE(handler().StaminaBarStart);
  runFor(2.0);
  EXPECT_EQ(analyticsCount("Level Fail 16"), 2);
  EXPECT_EQ(obj("/Sounds/Fail").get<AudioSource>()->playCount(), 1);
}

TEST_F(GameplayTest, FiveRelaxPressesCalmTheHorseAndCompleteTheLevel) {
  play(16);
  Object& relaxing = *level(16).child(1);
  AudioSource& breath = *relaxing.get<AudioSource>();
  runFor(3.0);
  for (int press = 1; press <= 4; ++press) {
    handler().relaxbuttonclicked();
    EXPECT_EQ(fill("/Canvas/StaminaBar"), 1.0f);
    runFor(1.0);
  }
  EXPECT_FALSE(relaxing.get<Animator>()->GetBool("Relax"));
  handler().relaxbuttonclicked();
  EXPECT_EQ(handler().Click, 5);
  EXPECT_FALSE(handler().StaminaBarStart);
  EXPECT_TRUE(relaxing.get<Animator>()->GetBool("Relax"));
  EXPECT_NEAR(breath.volume, 0.5f, 1e-5f);

  // Presses after the fifth refill and quieten, but schedule nothing more.
  mark();
  handler().relaxbuttonclicked();
  EXPECT_NEAR(breath.volume, 0.4f, 1e-5f);
  runTo(1.99);
  EXPECT_EQ(obj("/Sounds/Complete").get<AudioSource>()->playCount(), 0);
  runTo(2.02);
  EXPECT_EQ(obj("/Sounds/Complete").get<AudioSource>()->playCount(), 1);
  runTo(3.52);
  EXPECT_TRUE(shown("/Canvas/CompleteDialog"));
  EXPECT_FALSE(shown("/Canvas/FailDialog")) << "the drain stopped with the fifth press";
  EXPECT_EQ(stored(keys::CurrentLevel), 17);
  EXPECT_EQ(analyticsCount("Level Complete 16"), 2);
}

TEST_F(GameplayTest, RelaxDrainRunsOnlyOnLevel16) {
  play(4);
  handler().StaminaBarStart = true;
  runFor(12.0);
  EXPECT_EQ(fill("/Canvas/StaminaBar"), 1.0f);
  EXPECT_FALSE(shown("/Canvas/FailDialog"));
}

// ---- the screenshot button ------------------------------------------------------------------------

TEST_F(GameplayTest, EveryThirdScreenshotOffersARewardedVideo) {
  ads.ready.rewarded = true;
  open(4);
  std::vector<int> offered;
  for (int press = 1; press <= 9; ++press) {
    int before = ads.count("showRewarded");
    handler().GACall();
    if (ads.count("showRewarded") > before) {
      offered.push_back(press);
      ads.completeRewarded(false);
    }
  }
  EXPECT_EQ(offered, (std::vector<int>{3, 6, 9}));
  EXPECT_EQ(handler().CameraCount, 0);
  int progression = 0, named = 0;
  for (auto& e : analytics.events())
    if (e.text == "Screen Shot Capture ") (e.kind == "progression" ? progression : named) += 1;
  EXPECT_EQ(progression, 9);
  EXPECT_EQ(named, 9);
}

}  // namespace
}  // namespace hb::test
