// Scene changes: when they happen, what ends with the old scene and what crosses to the next.
#include "platform/core/log.h"
#include "support/log_capture.h"
#include "platform/scene/engine.h"
#include "platform/scene/platform_classes.h"
#include "platform/store/progress_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace hb {
namespace {

namespace fs = std::filesystem;
using test::LogCapture;


// The components write here without knowing the fixture, and one shared list keeps the order of
// events across two scenes. It outlives each test, so SetUp has to clear it.
std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

// The menu of the tests: its operations request scene changes.
class MenuScript : public Component {
 public:
  static inline bool IsDis = false;  // a class-wide flag, like the joystick's
  // Operations are found by these strings, both by Registry::call and by invoke. A renamed method
  // still needs its string to match the callers.
  static void reflect(ClassBuilder<MenuScript>& c) {
    c.op("PlayBtnClicked", &MenuScript::PlayBtnClicked)
        .op("TwoLoads", &MenuScript::TwoLoads)
        .op("Ping", &MenuScript::Ping);
  }
  // The work after loadScene runs to its end in the old scene. The journal line records the scene
  // name at that moment, and the stored 7 is what LevelReader reads later in the new scene.
  void PlayBtnClicked() {
    engine().loadScene("Game");
    // Written after the request: the next scene must still see it.
    engine().store->setInt("CurrentLevel", 7);
    journal().push_back(fmt::format("menu still running in {}", engine().sceneName()));
  }
  void TwoLoads() {
    engine().loadScene("Game");
    // Position 2 in the fixture's scene list is "Shop", so the two requests name different scenes.
    engine().loadScene(2);
  }
  void Ping() { journal().push_back("ping"); }
  void onDestroy() override { journal().push_back("menu destroyed"); }
  // The wait suspends the sequence for a second of engine time. The journal line appears only if
  // the sequence outlives that wait.
  Sequence later() {
    co_await wait(1.0);
    journal().push_back("menu sequence");
  }
};

// Reads the stored level when it starts.
class LevelReader : public Component {
 public:
  static void reflect(ClassBuilder<LevelReader>&) {}
  void start() override {
    // The fallback of 1 shows up when no level was stored, as in the test that loads from a file.
    // A 7 proves that the menu's write came through.
    journal().push_back(fmt::format("{} starts with level {}", engine().sceneName(), engine().store->getInt("CurrentLevel", 1)));
  }
};

// Tries to leave work behind while its scene ends.
class Lingerer : public Component {
 public:
  static void reflect(ClassBuilder<Lingerer>& c) { c.op("Ping", &Lingerer::Ping); }
  void Ping() { journal().push_back("lingerer ping"); }
  // This runs while the scene is being taken down and queues both kinds of delayed work, a call
  // and a sequence. Clearing the queues only before the objects are disabled would let both slip
  // into the next scene.
  void onDisable() override {
    invoke("Ping", 0.0f);
    engine().startSequence(*this, tail());
  }
  Sequence tail() {
    co_await wait(0.5);
    journal().push_back("lingerer sequence");
  }
};

void registerSceneTestClasses() {
  // The registry is global and outlives each fixture, so the classes are added once per process,
  // not once per test.
  static bool done = false;
  if (done) return;
  done = true;
  registerPlatformClasses(Registry::global());
  Registry::global().add<MenuScript>("MenuScript");
  Registry::global().add<LevelReader>("LevelReader");
  Registry::global().add<Lingerer>("Lingerer");
}

class SceneChanges : public ::testing::Test {
 protected:
  void SetUp() override {
    registerSceneTestClasses();
    journal().clear();
    // The flag is static, so a value set by one test would otherwise reach the next.
    MenuScript::IsDis = false;
    store = ProgressStore::inMemory();
    // The engine gets a plain pointer; the fixture keeps ownership of the store.
    engine.store = store.get();
    // The process id in the name keeps test processes running side by side out of each other's
    // files.
    dir = fs::temp_directory_path() / fmt::format("hb_scene_changes_{}", ::getpid());
    fs::create_directories(dir);
    // The place in this list is the build position: Menu 0, Game 1, Shop 2, Broken 3, FromFile 4.
    // The first three are built by a function, the last two read from a file. Menu's function also
    // refreshes the menu pointer each time it runs, which the reload test relies on.
    engine.setSceneList({
        {"Menu", "", [this](Scene& s) { menu = &s.attach(std::make_unique<Object>("Menu")).add<MenuScript>(); }},
        {"Game", "", [](Scene& s) { s.attach(std::make_unique<Object>("Level")).add<LevelReader>(); }},
        {"Shop", "", [](Scene& s) { s.attach(std::make_unique<Object>("Shop")).add<LevelReader>(); }},
        {"Broken", dir / "broken.json", {}},
        {"FromFile", dir / "good.json", {}},
    });
    // LevelReader::reflect declares no fields, so "speed" is an unknown name and loading must fail
    // on it.
    write("broken.json", R"({"objects": [{"name": "A", "components": [{"class": "LevelReader", "speed": 3}]}]})");
    write("good.json", R"({"objects": [{"name": "Canvas", "components": [{"class": "Canvas"}],
                             "children": [{"name": "Title", "components": [{"class": "Text", "text": "Hello"}]}]},
                            {"name": "Level", "components": [{"class": "LevelReader"}]}]})");
    // openScene switches at once and returns an error text, empty on success. loadScene only files
    // a request for the next frame.
    ASSERT_EQ(engine.openScene(0), "");
    engine.frame(kDt);
  }
  void TearDown() override { fs::remove_all(dir); }
  // The temporary stream closes at the end of the statement, so the text is on disk before a scene
  // is opened from it.
  void write(const char* name, std::string_view text) { std::ofstream(dir / name) << text; }

  static constexpr float kDt = 1.0f / 60.0f;
  // Members are destroyed in reverse order, so the store, declared before the engine, outlives the
  // engine that points to it.
  std::unique_ptr<ProgressStore> store;
  Engine engine;
  MenuScript* menu = nullptr;
  fs::path dir;
};

TEST_F(SceneChanges, ARequestTakesEffectAtTheStartOfTheNextFrameAfterTheOperationEnds) {
  ASSERT_EQ(Registry::call(*menu, "PlayBtnClicked"), "");
  EXPECT_EQ(engine.sceneName(), "Menu");
  EXPECT_TRUE(engine.sceneChangePending());
  engine.frame(kDt);
  EXPECT_EQ(engine.sceneName(), "Game");
  EXPECT_FALSE(engine.sceneChangePending());
  // The exact order matters: the operation finishes, then the old scene is destroyed, and only
  // then does the new one start.
  EXPECT_EQ(journal(), (std::vector<std::string>{"menu still running in Menu", "menu destroyed",
                                                 "Game starts with level 7"}));
}

TEST_F(SceneChanges, TheLaterRequestOfOneOperationWins) {
  ASSERT_EQ(Registry::call(*menu, "TwoLoads"), "");
  engine.frame(kDt);
  EXPECT_EQ(engine.sceneName(), "Shop");
  EXPECT_EQ(engine.sceneIndex(), 2);
}

TEST_F(SceneChanges, TheOldSceneEndsWithItsObjectsSequencesAndCalls) {
  Ref<Object> old(menu->object());
  // Without the scene change the ping would come after 0.5 s and the sequence line after 1 s. The
  // 3 s run below passes both, so a count of 0 means they were dropped, not merely late.
  engine.startSequence(*menu, menu->later());
  menu->invoke("Ping", 0.5f);
  engine.loadScene("Game");
  engine.frame(kDt);
  EXPECT_FALSE(old);
  EXPECT_EQ(engine.scene()->find("/Menu"), nullptr);
  EXPECT_EQ(engine.sequences.running(), 0u);
  EXPECT_EQ(engine.calls.pending(), 0u);
  engine.run(3.0, kDt);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "ping"), 0);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "menu sequence"), 0);
}

TEST_F(SceneChanges, NothingTheEndingSceneStartsOnItsWayOutSurvivesIt) {
  engine.scene()->attach(std::make_unique<Object>("Lingerer")).add<Lingerer>();
  // This frame lets the new component come alive in the running scene, so that its onDisable has
  // something to end when the scene closes.
  engine.frame(kDt);
  ASSERT_EQ(engine.openScene(1), "");
  EXPECT_EQ(engine.calls.pending(), 0u);
  EXPECT_EQ(engine.sequences.running(), 0u);
  engine.run(1.0, kDt);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "lingerer ping"), 0);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "lingerer sequence"), 0);
}

TEST_F(SceneChanges, OnlyTheStoreTheClockSpeedAndClassWideFieldsCross) {
  store->setString("HorseName", "Star");
  // With the clock stopped the change must still happen, since it is tied to the next frame and
  // not to elapsed game time.
  engine.clock.speed = 0.0f;
  MenuScript::IsDis = true;
  engine.input.setKey("Space", true);
  engine.loadScene("Game");
  engine.frame(kDt);
  EXPECT_EQ(engine.sceneName(), "Game");
  EXPECT_EQ(engine.clock.speed, 0.0f);
  EXPECT_TRUE(MenuScript::IsDis);
  EXPECT_EQ(store->getString("HorseName", ""), "Star");
  // One child is the "Level" object that Game's function attaches; a second would be a leftover
  // from the menu.
  EXPECT_EQ(engine.scene()->root().childCount(), 1u) << "only the new scene's own objects";
}

TEST_F(SceneChanges, ReloadMakesTheSceneAnew) {
  Ref<MenuScript> first(menu);
  engine.reloadScene();
  engine.frame(kDt);
  EXPECT_EQ(engine.sceneName(), "Menu");
  EXPECT_FALSE(first);
  ASSERT_NE(menu, nullptr);
  // The old pointer has been overwritten by the build function, so comparing it with the component
  // found in the scene shows that menu now refers to the new one.
  EXPECT_EQ(engine.scene()->find("/Menu")->get<MenuScript>(), menu);
}

TEST_F(SceneChanges, ASceneIsLoadedFromItsFile) {
  engine.loadScene("FromFile");
  engine.frame(kDt);
  EXPECT_EQ(engine.sceneName(), "FromFile");
  ASSERT_NE(engine.scene()->find("/Canvas/Title"), nullptr);
  EXPECT_EQ(journal().back(), "FromFile starts with level 1");
}

TEST_F(SceneChanges, ABadFileLeavesTheRunningSceneAsItIs) {
  LogCapture log;
  Ref<MenuScript> running(menu);
  std::string err = engine.openScene(3);
  // The message gives the file, then the path inside the JSON (first object, first component,
  // field), then the reason, so the author of a scene can go straight to the spot.
  EXPECT_NE(err.find((dir / "broken.json").string() + ": at /objects/0/components/0/speed"), std::string::npos) << err;
  EXPECT_NE(err.find("LevelReader has no field \"speed\""), std::string::npos) << err;
  EXPECT_EQ(engine.lastLoadError(), err);
  EXPECT_EQ(engine.sceneName(), "Menu");
  EXPECT_TRUE(running);
  ASSERT_EQ(log.texts(log::Level::Error).size(), 1u) << "one message";
  EXPECT_NE(log.texts(log::Level::Error)[0].find(err), std::string::npos);

  // A request for it fails the same way, once, and the menu goes on.
  engine.loadScene("Broken");
  engine.frame(kDt);
  // The first frame tries the request and logs the second error. The other frame would log a third
  // if the failed request stayed pending.
  engine.frame(kDt);
  EXPECT_EQ(log.texts(log::Level::Error).size(), 2u);
  EXPECT_EQ(engine.sceneName(), "Menu");
  EXPECT_FALSE(engine.sceneChangePending());
  menu->invoke("Ping", 0.0f);
  engine.frame(kDt);
  EXPECT_EQ(journal().back(), "ping") << "the old scene still runs";
}

TEST_F(SceneChanges, ARequestForASceneThatDoesNotExistIsRefused) {
  LogCapture log;
  // The list ends at position 4, so an unknown name, 9 and -1 are each turned down at the request
  // itself. No frame runs before the errors are counted.
  engine.loadScene("Nowhere");
  engine.loadScene(9);
  engine.loadScene(-1);
  EXPECT_FALSE(engine.sceneChangePending());
  EXPECT_EQ(log.texts(log::Level::Error).size(), 3u);
  EXPECT_NE(log.texts(log::Level::Error)[0].find("there is no scene named \"Nowhere\"; staying in \"Menu\""), std::string::npos);
  EXPECT_NE(log.texts(log::Level::Error)[1].find("there is no scene at build position 9"), std::string::npos);
  EXPECT_NE(engine.openScene(9), "");
  EXPECT_EQ(engine.sceneName(), "Menu");
}

TEST_F(SceneChanges, AnEarlierValidRequestSurvivesALaterBadOne) {
  LogCapture log;
  engine.loadScene("Game");
  // A refused request leaves the pending one alone. Only a valid later request replaces it, as in
  // TwoLoads.
  engine.loadScene("Nowhere");
  engine.frame(kDt);
  EXPECT_EQ(engine.sceneName(), "Game");
}

}  // namespace
}  // namespace hb
