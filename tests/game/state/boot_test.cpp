// The start of the app: the splash sequence, the loading screen's texts and bar, the first ads
// and the start of analytics.
#include "game/game_classes.h"
#include "game/state/boot.h"
#include "game/state/scene_list.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"
#include "platform/scene/engine.h"
#include "platform/services/analytics.h"
#include "platform/ui/widgets.h"
#include "support/fake_ads.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hb {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Runs the engine with scripted ads and fake analytics, so the boot can be timed by frames alone.
// runTo takes a time on the scene's clock, not a length: 7.95 followed by 8.05 adds about 0.1 s.
// Its small tolerance keeps a sum of frame times that falls just short of the target from costing
// one more frame.
class BootTest : public ::testing::Test {
 protected:
  BootTest() {
    // The classes must be registered before a scene is opened, because scene files refer to them
    // by name.
    registerGameClasses(Registry::global());
    engine.ads = &ads;
    engine.analytics = &analytics;
    engine.setSceneList(scenes::buildList(HOOFBEAT_ASSETS_DIR));
  }
  // Runs frames until `seconds` of game time have passed since the scene opened.
  void runTo(double seconds) {
    while (engine.clock.time + 1e-9 < seconds) engine.frame(kDt);
  }
  Engine engine;
  ScriptedAdService ads;
  FakeAnalytics analytics;
};

TEST_F(BootTest, BootSceneEndsInMainMenuAfterEightSeconds) {
  ASSERT_EQ(engine.openScene(0), "");
  EXPECT_EQ(engine.sceneName(), "Loading");
  // The checks stand 0.05 s, or three frames, either side of the eighth second, so a change that
  // comes early or late by more than that fails.
  runTo(7.95);
  EXPECT_EQ(engine.sceneName(), "Loading");
  runTo(8.05);
  EXPECT_EQ(engine.sceneName(), "MainMenu");
  EXPECT_GE(ads.count("init"), 1);
  EXPECT_EQ(ads.count("showMediumRect(top)"), 1);
  EXPECT_EQ(ads.count("showInterstitial"), 0);
}

TEST_F(BootTest, SplashSwapsLogoForLoadingPanelAfterOneSecond) {
  ASSERT_EQ(engine.openScene(0), "");
  Object* logo = engine.scene()->find("/Canvas/CompanyLogo");
  Object* panel = engine.scene()->find("/Canvas/FirstLoading");
  // Both are looked up once and used while the boot scene is still open; at 1.05 s it has about
  // seven seconds left.
  ASSERT_TRUE(logo && panel);
  runTo(0.95);
  EXPECT_TRUE(logo->activeInHierarchy());
  EXPECT_FALSE(panel->activeInHierarchy());
  runTo(1.05);
  EXPECT_FALSE(logo->activeInHierarchy());
  EXPECT_TRUE(panel->activeInHierarchy());
}

TEST_F(BootTest, AppOpenAdOnlyWhenReady) {
  for (bool ready : {false, true}) {
    // Each round has its own ad service, so the count starts from zero.
    ScriptedAdService fresh;
    fresh.ready.appOpen = ready;
    engine.ads = &fresh;
    ASSERT_EQ(engine.openScene(0), "");
    // Stops before the menu loads at eight seconds, so only calls made in the boot scene are
    // counted.
    engine.run(7.5);
    EXPECT_EQ(fresh.count("showAppOpen"), ready ? 1 : 0) << "ready=" << ready;
    // The engine must let go of this round's service before it is destroyed at the end of the loop
    // body.
    engine.ads = &ads;
    engine.openEmptyScene("Empty");
  }
}

// A loading screen built in code: the object carries the script, child 0 of child 0 is the bar.
struct LoadingFixture {
  // These point at components the scene owns once the screen is attached, so they last only as
  // long as that scene.
  LoadingScript* script = nullptr;
  Image* bar = nullptr;
  Text* text = nullptr;
};

LoadingFixture makeLoadingScreen(Scene& s) {
  auto screen = std::make_unique<Object>("LoadingScreen");
  // The bar's holder has to be added before the label: the script finds the bar by position, and
  // with the label first, child 0 would be the text.
  auto& holder = screen->addChild("BarBack");
  holder.add<RectTransform>();
  auto& fill = holder.addChild("Fill");
  fill.add<RectTransform>();
  LoadingFixture f;
  f.bar = &fill.add<Image>();
  f.bar->setFillAmount(0.0f);
  auto& label = screen->addChild("LoadingText");
  f.text = &label.add<Text>();
  f.script = &screen->add<LoadingScript>();
  // The label is handed over before the screen is attached, so the script already has it when the
  // scene takes it in.
  f.script->LoadingText = &label;
  s.attach(std::move(screen));
  return f;
}

TEST_F(BootTest, LoadingScreenWalksItsTextsAndFillsItsBarInFiveSeconds) {
  engine.setSceneList({{"Stable", "", {}}});
  ASSERT_EQ(engine.openScene(0), "");
  LoadingFixture f = makeLoadingScreen(*engine.scene());
  struct Step {
    double at;
    const char* text;
  };
  // The text changes at 3, 5, 7 and 8 s. The step at 12 s shows that the last one stays and the
  // list does not start again.
  const Step steps[] = {
      {0.05, "Collecting Information..."}, {2.95, "Collecting Information..."}, {3.05, "Loading Assets..."},
      {5.05, "Setting Environment..."},    {7.05, "Finalizing Gameplay..."},    {8.05, "Load Game..."},
      {12.0, "Load Game..."},
  };
  for (const Step& s : steps) {
    runTo(s.at);
    EXPECT_EQ(f.text->text, s.text) << "at " << s.at;
  }
  EXPECT_EQ(f.bar->fillAmount(), 1.0f);
  // In a scene named neither "Loading" nor "MainMenu" it loads nothing.
  EXPECT_EQ(engine.sceneName(), "Stable");
  // With no scene to go on to, nothing is pending and the ad rectangle shown at the start is never
  // hidden.
  EXPECT_FALSE(engine.sceneChangePending());
  EXPECT_EQ(ads.count("showMediumRect(centerLeft)"), 1);
  EXPECT_EQ(ads.count("hideMediumRect"), 0);
}

TEST_F(BootTest, LoadingBarIsFullAfterFiveSecondsAndStaysFull) {
  engine.setSceneList({{"Stable", "", {}}});
  ASSERT_EQ(engine.openScene(0), "");
  LoadingFixture f = makeLoadingScreen(*engine.scene());
  // A steady fill would stand at 4.9 / 5 = 0.98 here, inside the two bounds. At 9.5 s it must
  // still be exactly full, neither past 1 nor started over.
  runTo(4.9);
  EXPECT_LT(f.bar->fillAmount(), 1.0f);
  EXPECT_GT(f.bar->fillAmount(), 0.95f);
  runTo(5.05);
  EXPECT_EQ(f.bar->fillAmount(), 1.0f);
  runTo(9.5);
  EXPECT_EQ(f.bar->fillAmount(), 1.0f);
}

TEST_F(BootTest, LoadingScreenInTheMenuGoesOnToTheRideAfterTenSeconds) {
  engine.setSceneList({{"Loading", "", {}}, {"MainMenu", "", {}}, {"Horse Scene", "", {}}});
  // The script chooses where to go by the name of the open scene. Entry 1 is the menu, so it goes
  // on to the ride and hides the ad rectangle once.
  ASSERT_EQ(engine.openScene(1), "");
  makeLoadingScreen(*engine.scene());
  runTo(9.95);
  EXPECT_EQ(engine.sceneName(), "MainMenu");
  runTo(10.05);
  EXPECT_EQ(engine.sceneName(), "Horse Scene");
  EXPECT_EQ(ads.count("hideMediumRect"), 1);
}

TEST_F(BootTest, LoadingScreenInTheBootSceneGoesToTheMenu) {
  engine.setSceneList({{"Loading", "", {}}, {"MainMenu", "", {}}, {"Horse Scene", "", {}}});
  // With the same list, entry 0 is named "Loading", so the same script goes to the menu instead.
  ASSERT_EQ(engine.openScene(0), "");
  makeLoadingScreen(*engine.scene());
  runTo(10.05);
  EXPECT_EQ(engine.sceneName(), "MainMenu");
}

TEST_F(BootTest, DependencyCheckTurnsCollectionOnOnlyWhenAllIsThere) {
  test::LogCapture log;
  // Status 0 means everything is there and turns collection on. With 3 it stays off and the status
  // is logged, which accounts for the single error across both rounds.
  for (int status : {0, 3}) {
    FakeAnalytics fa;
    engine.analytics = &fa;
    ASSERT_EQ(engine.openScene(0), "");
    // A frame must run first so that the boot scene can ask for the check; without a request
    // waiting, the report below would fail.
    engine.frame(kDt);
    ASSERT_TRUE(fa.reportDependenciesFromThread(status));
    EXPECT_EQ(fa.collectionEnabled(), status == 0) << "status " << status;
    // The scene is closed before the shared analytics go back in, and both happen before this
    // round's object is destroyed.
    engine.openEmptyScene("Empty");
    engine.analytics = &analytics;
  }
  EXPECT_TRUE(log.contains("analytics dependencies: 3"));
  EXPECT_EQ(log.count(log::Level::Error), 1);
}

TEST(SceneFiles, EveryGameSceneLoads) {
  registerGameClasses(Registry::global());
  for (const SceneEntry& s : scenes::buildList(HOOFBEAT_ASSETS_DIR)) {
    // Failures are expected and not asserted, so one broken scene does not hide the others, and
    // each is reported by name.
    SceneLoadResult r = loadSceneFile(s.file, Registry::global());
    EXPECT_TRUE(r.ok()) << s.name << ": " << r.error;
  }
}

}  // namespace
}  // namespace hb
