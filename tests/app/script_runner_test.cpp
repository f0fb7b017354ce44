// Scenario scripts played against a small scene: what each command does to the game, and what a
// failing line reports.
#include "app/script_runner.h"

#include "platform/core/scene.h"
#include "platform/core/scene_file.h"
#include "platform/scene/engine.h"
#include "platform/scene/platform_classes.h"
#include "platform/services/local_ads.h"
#include "platform/store/progress_store.h"
#include "platform/ui/widgets.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace hb {
namespace {

// The list is a static local shared by all probes in the process, not a member of one test. It
// outlives each scene, so SetUp has to clear it, and table-driven tests clear it again between
// cases that compare the whole list.
std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

// Records what controls call and, every frame, what the keyboard says about Space.
class ScriptProbe : public Component {
 public:
  // The scene text sets neither count nor speed, so both keep these initial values. The
  // expect-field cases rely on that: 0 for count and 1.5 for speed.
  int count = 0;
  float speed = 1.5f;
  Ref<Text> label;
  // Filled from the scene with two references, Play5 and Play8. Index 1 is therefore the last
  // valid one, index 5 must be refused, and naming the list without an index must ask for one.
  std::vector<Ref<Object>> items;
  // Null in the scene text, so it stands for a reference that was never set.
  Ref<Object> dialog;
  // Neither keys nor updates is registered in reflect, so scripts cannot name them. The tests read
  // them straight from the component.
  std::vector<std::string> keys;
  int updates = 0;

  // The strings given here are the names that scripts and the scene's onClick entries use. The
  // order of the fields matters too: the failure for an unknown field lists them as registered,
  // "count, speed, label, items, dialog", and a test compares that text exactly. Adding a field
  // here means changing that expectation.
  static void reflect(ClassBuilder<ScriptProbe>& c) {
    c.field("count", &ScriptProbe::count)
        .field("speed", &ScriptProbe::speed)
        .field("label", &ScriptProbe::label)
        .field("items", &ScriptProbe::items)
        .field("dialog", &ScriptProbe::dialog)
        .op("Add", &ScriptProbe::Add)
        .op("Hit", &ScriptProbe::Hit)
        .op("Rename", &ScriptProbe::Rename)
        .op("Quit", &ScriptProbe::Quit)
        .op("ShowRewarded", &ScriptProbe::ShowRewarded)
        .op("ShowInterstitial", &ScriptProbe::ShowInterstitial);
  }
  // Changes count and writes the argument to the journal, so a test can tell which button was
  // clicked: Play5 is bound with 5, Play8 with 8 and Locked with 1.
  void Add(int n) {
    count += n;
    journal().push_back(fmt::format("Add({})", n));
  }
  void Hit() { journal().push_back("Hit()"); }
  void Rename(const std::string& s) { journal().push_back("Rename(" + s + ")"); }
  // This asks the engine to quit. The fixture's step callback sees the request through
  // quitRequested() after the next frame it runs, not at the moment of the call.
  void Quit() { engine().quit(); }
  void ShowRewarded() {
    // The entry is written when the ad ends, not when it is shown. "ad finish" leads to watched
    // being true and "ad close" to false, so the two entries tell the outcomes apart.
    engine().ads->showRewarded([](bool watched) { journal().push_back(watched ? "reward paid" : "reward lost"); });
  }
  void ShowInterstitial() { engine().ads->showInterstitial(); }
  // Adds one entry per game update, which lets a test read a key press frame by frame. It is not
  // called while a full-screen ad covers the game, so an unchanged updates count shows that the
  // game stood still.
  void update() override {
    ++updates;
    const Input& in = engine().input;
    keys.push_back(std::string(in.key("Space") ? "held" : "-") + (in.keyDown("Space") ? "+down" : ""));
  }
};

// Stand-ins with the game's class and field names, so the runner finds them as it will in play.
class GameplayHandlerScript : public Component {
 public:
  // Player is the object that the touch commands move. CL is the level object under which "touch"
  // looks for tagged objects, which is why its failures say "under /Level".
  Ref<Object> Player;
  Ref<Object> CL;
  static void reflect(ClassBuilder<GameplayHandlerScript>& c) {
    c.field("Player", &GameplayHandlerScript::Player).field("CL", &GameplayHandlerScript::CL);
  }
};

// Records the pointer events it receives and moves nothing itself. The tests compare the recorded
// positions and counts with what steer and drag should have sent.
class SimpleJoystick : public Component {
 public:
  Ref<Image> JoystickBase;
  Ref<Image> Stick;
  Ref<RectTransform> TouchZone;
  // The start value of -1 in both coordinates lies off the canvas, so a position that was never
  // recorded cannot pass for a real press.
  glm::vec2 down{-1.0f}, last{-1.0f}, up{-1.0f};
  int drags = 0;
  int heldFrames = 0;
  bool pressed = false;
  static void reflect(ClassBuilder<SimpleJoystick>& c) {
    c.field("JoystickBase", &SimpleJoystick::JoystickBase)
        .field("Stick", &SimpleJoystick::Stick)
        .field("TouchZone", &SimpleJoystick::TouchZone);
  }
  bool handlesPointer() const override { return true; }
  void onPointerDown(const PointerEvent& e) override {
    pressed = true;
    down = e.position;
  }
  void onDrag(const PointerEvent& e) override {
    ++drags;
    last = e.position;
  }
  void onPointerUp(const PointerEvent& e) override {
    pressed = false;
    up = e.position;
  }
  // Counts the updates that run while the finger is down. The frame after a release is not
  // counted, because onPointerUp has already cleared pressed by then.
  void update() override {
    if (pressed) ++heldFrames;
  }
};

// The canvas is 1920 x 1080 with its centre at (960, 540).
constexpr const char* kScene = R"({"objects": [
  {"name": "Probe", "components": [{"class": "ScriptProbe", "label": {"ref": "/Canvas/Label"},
    "items": [{"ref": "/Canvas/Play5"}, {"ref": "/Canvas/Play8"}], "dialog": null}]},
  {"name": "Handler", "components": [{"class": "GameplayHandlerScript", "Player": {"ref": "/Player"}, "CL": {"ref": "/Level"}}]},
  {"name": "Player", "children": [{"name": "Saddle", "tag": "Coin"}]},
  {"name": "Level", "children": [
    {"name": "c5", "tag": "Coin", "active": false, "position": [5, 0, 0]},
    {"name": "c30", "tag": "Coin", "position": [30, 0, 0]},
    {"name": "c10", "tag": "Coin", "position": [10, 0, 0]},
    {"name": "c20", "tag": "Coin", "position": [20, 0, 0]}
  ]},
  {"name": "1", "position": [50, 0, 2]},
  {"name": "Canvas", "components": [{"class": "Canvas"}, {"class": "RectTransform"}], "children": [
    {"name": "Play5", "components": [{"class": "RectTransform", "sizeDelta": [300, 100]}, {"class": "Image"},
      {"class": "Button", "onClick": [{"target": "/Probe", "class": "ScriptProbe", "op": "Add", "arg": 5}]}],
     "children": [{"name": "Label", "components": [{"class": "RectTransform"}, {"class": "Text", "text": "Five"}]}]},
    {"name": "Play8", "components": [{"class": "RectTransform", "anchoredPosition": [400, 0], "sizeDelta": [300, 100]},
      {"class": "Image"}, {"class": "Button", "onClick": [{"target": "/Probe", "class": "ScriptProbe", "op": "Add", "arg": 8}]}]},
    {"name": "Locked", "components": [{"class": "RectTransform", "anchoredPosition": [-400, 0], "sizeDelta": [300, 100]},
      {"class": "Image"}, {"class": "Button", "interactable": false,
       "onClick": [{"target": "/Probe", "class": "ScriptProbe", "op": "Add", "arg": 1}]}]},
    {"name": "Hidden", "active": false, "components": [{"class": "RectTransform", "anchoredPosition": [400, -300], "sizeDelta": [200, 80]},
      {"class": "Image"}, {"class": "Button", "onClick": [{"target": "/Probe", "class": "ScriptProbe", "op": "Rename", "arg": "hidden"}]}],
     "children": [{"name": "Inner", "components": [{"class": "RectTransform"}, {"class": "Image"}]}]},
    {"name": "Covered", "components": [{"class": "RectTransform", "anchoredPosition": [0, 300], "sizeDelta": [300, 100]},
      {"class": "Image"}, {"class": "Button", "onClick": [{"target": "/Probe", "class": "ScriptProbe", "op": "Hit"}]}]},
    {"name": "Cover", "components": [{"class": "RectTransform", "anchoredPosition": [0, 300], "sizeDelta": [500, 200]}, {"class": "Image"}]},
    {"name": "Label", "components": [{"class": "RectTransform", "anchoredPosition": [0, -200], "sizeDelta": [300, 80]},
      {"class": "Text", "text": "500"}]},
    {"name": "Bar", "components": [{"class": "RectTransform", "anchoredPosition": [0, -300], "sizeDelta": [400, 40]},
      {"class": "Image", "fillMethod": "Horizontal", "fillAmount": 0.25}]},
    {"name": "Name", "components": [{"class": "RectTransform", "anchoredPosition": [600, 300], "sizeDelta": [300, 80]},
      {"class": "Image"}, {"class": "InputField", "textComponent": {"ref": "Text"}}],
     "children": [{"name": "Text", "components": [{"class": "RectTransform"}, {"class": "Text"}]}]},
    {"name": "Joystick", "components": [{"class": "RectTransform", "anchoredPosition": [-700, -300], "sizeDelta": [400, 400]},
      {"class": "Image", "color": [1, 1, 1, 0]},
      {"class": "SimpleJoystick", "JoystickBase": {"ref": "Base"}, "Stick": {"ref": "Stick"}, "TouchZone": {"ref": "."}}],
     "children": [
       {"name": "Base", "components": [{"class": "RectTransform", "sizeDelta": [200, 200]}, {"class": "Image"}]},
       {"name": "Stick", "components": [{"class": "RectTransform", "sizeDelta": [80, 80]}, {"class": "Image", "raycastTarget": false}]}]}
  ]}
]})";

// Each test gets a new fixture, so the engine, the runner with its frame count, and both output
// streams start afresh. The registry and the journal are shared by the whole process and need the
// handling in SetUp.
class ScriptRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp runs once per test, but the global registry lives as long as the process. The static
    // flag keeps the classes from being registered a second time when several tests run together.
    static bool registered = false;
    if (!registered) {
      registered = true;
      registerPlatformClasses(Registry::global());
      Registry::global().add<ScriptProbe>("ScriptProbe");
      Registry::global().add<GameplayHandlerScript>("GameplayHandlerScript");
      Registry::global().add<SimpleJoystick>("SimpleJoystick");
    }
    journal().clear();
    // The engine keeps the address of a fixture member, so ads must outlive the engine. See the
    // order of the members below.
    engine.ads = &ads;
    // Relative screenshot names are resolved against this folder, and the screenshot test compares
    // the resulting path as text.
    engine.dataDir = "/tmp/hoofbeat-script-test";
    // The names are what load-scene and expect-scene compare, and openScene(0) opens the first
    // entry. "Other" has no build function and so contains none of the test objects, which lets a
    // test check commands that find no handler.
    engine.setSceneList({{"Test", {}, [](Scene& s) {
                            auto loaded = loadSceneText(kScene, "script_test.json", Registry::global());
                            ASSERT_TRUE(loaded.ok()) << loaded.error;
                            for (auto& o : loaded.objects) s.attach(std::move(o));
                          }},
                         {"Other", {}, {}}});
    // openScene returns an error text, and an empty one means success.
    ASSERT_EQ(engine.openScene(0), "");
    // The frame goes straight to the engine and not through the runner, so runner.framesStepped()
    // is still 0 when a test body begins.
    engine.frame(ScriptRunner::kFrame);  // laid out and started, as after the scene's first frame
  }

  // Runs one line; "" when it held, else "expected / found".
  std::string exec(std::string_view line) { return exec(runner, line); }
  // Takes the runner as a parameter so that tests can use one with other hooks. A line that does
  // not parse is a mistake in the test itself: it adds a test failure and returns a text that
  // matches no expectation. A command that ran but did not hold is returned as text for the caller
  // to compare.
  std::string exec(ScriptRunner& with, std::string_view line) {
    script::LineResult r = script::parseLine(line, 1);
    if (!r.command) {
      ADD_FAILURE() << "does not parse: " << line;
      return "(parse error)";
    }
    auto f = with.execute(*r.command, out);
    return f ? f->expected + " / " + f->found : "";
  }
  // Runs a whole script; the exit code, with what it printed in `err`.
  int play(std::string_view text, std::string file = "t.hbs") {
    // The script is parsed as a whole before the run starts. A parse error is printed and gives 2,
    // while a script that parses gives the result of the run: 0 when it held, 1 when a line
    // failed.
    auto parsed = script::parseScript(text, file);
    if (auto* e = std::get_if<script::ScriptError>(&parsed)) {
      err << script::formatFailure(file, e->line, e->failure);
      return 2;
    }
    return runner.run(std::get<script::Script>(parsed), out, err);
  }

  // The result is dereferenced at once, so pass only paths that exist in the scene now open. The
  // same holds for the(), which needs exactly one component of the type.
  Object& find(const char* path) { return *engine.scene()->find(path); }
  template <typename T>
  T& the() { return *engine.scene()->single<T>(); }

  // Members are destroyed in reverse order, so ads goes after the engine that points to it, and
  // the runner goes before the engine it refers to. Keep this order.
  LocalAdService ads{AdMode::Ready};
  Engine engine;
  // Setting this to false makes the step callback report a stop although nobody asked the engine
  // to quit. The runner has to tell these two cases apart.
  bool stepsOn = true;
  // Runs one frame and then says whether the game goes on. The frame has already run when the
  // answer is false, so it still counts as stepped.
  ScriptRunner runner{engine, [this](float dt) {
                        engine.frame(dt);
                        return stepsOn && !engine.quitRequested();
                      }};
  std::ostringstream out, err;
};

TEST_F(ScriptRunnerTest, ATapClicksTheShownControlBoundToTheOperation) {
  const std::pair<const char*, const char*> cases[] = {
      {"tap @Add(5)", "Add(5)"},
      {"tap @ScriptProbe.Add(8)", "Add(8)"},
      {"tap @Add(8.0)", "Add(8)"},  // a number matches the integer bound
      {"tap ScriptProbe.items[1]", "Add(8)"},
      {"tap /Canvas/Play5", "Add(5)"},
      {"tap /Canvas/Play5/Label", "Add(5)"},  // the label's press goes to its button
  };
  for (auto& [line, called] : cases) {
    journal().clear();
    // The count grows over the life of the runner, so each case measures the difference from its
    // own start.
    long before = runner.framesStepped();
    EXPECT_EQ(exec(line), "") << line;
    EXPECT_EQ(journal(), std::vector<std::string>{called}) << line;
    EXPECT_EQ(runner.framesStepped() - before, 2) << line;  // press, a frame, release, a frame
  }
}

// Covered sits 300 above the canvas centre, at (960, 540 + 300) = (960, 840). Cover has the same
// centre, is larger and comes later among the children, so it takes the press there. "tap @Add"
// counts Locked among its three matches: being bound is enough to make the target ambiguous, even
// for a control that cannot be pressed.
TEST_F(ScriptRunnerTest, ATapThatNoFingerCouldMakeFailsAndClicksNothing) {
  const std::pair<const char*, const char*> cases[] = {
      {"tap @Add(1)", "/Canvas/Locked interactable / not interactable"},
      {"tap @Rename", "an active, visible control bound to Rename / none shown; bound but not shown: /Canvas/Hidden inactive"},
      {"tap @Hit", "/Canvas/Covered topmost at (960, 840) / /Canvas/Cover is on top there"},
      {"tap @Add", "one control bound to Add / 3 of them: /Canvas/Play5, /Canvas/Play8, /Canvas/Locked (give the class or the argument)"},
      {"tap @Add(7)", "an active, visible control bound to Add(7) / none in the scene"},
      {"tap @Other.Add(5)", "an active, visible control bound to Other.Add(5) / none in the scene"},
      {"tap /Canvas/Nope/Deeper", "an object at /Canvas/Nope/Deeper / /Canvas has no child Nope"},
      {"tap /Canvas/Hidden/Inner", "/Canvas/Hidden/Inner active / inactive (its parent /Canvas/Hidden is)"},
      {"tap /Canvas/Label", "/Canvas/Label to take presses / neither it nor a parent takes presses"},
      {"tap /Player", "/Player on a canvas / it has no RectTransform"},
      {"tap ScriptProbe.dialog", "ScriptProbe.dialog to refer to an object / it refers to nothing (unset, or its object is gone)"},
      {"tap ScriptProbe.items[5]", "ScriptProbe.items[5] / ScriptProbe.items has 2 entries"},
      {"tap ScriptProbe.items", "an index, as in ScriptProbe.items[0] / a list of 2"},
      {"tap ScriptProbe.count", "ScriptProbe.count to refer to an object / it is a int"},
      {"tap ScriptProbe.nothing", "ScriptProbe with a field nothing / its fields are count, speed, label, items, dialog"},
      {"tap Missing.thing", "a Missing in scene \"Test\" / no class Missing is registered"},
  };
  for (auto& [line, failure] : cases) {
    EXPECT_EQ(exec(line), failure) << line;
  }
  EXPECT_TRUE(journal().empty());
  // The target is checked before the finger goes down, so a refused tap costs no frame and cannot
  // leave a press half done.
  EXPECT_EQ(runner.framesStepped(), 0);
}

// Fill is compared with a tolerance: against 0.25, the value 0.2505 passes with a difference of
// 0.0005, while 0.26 fails with 0.01. Text must match in full, so "50" does not match "500". For
// an operation target, "no" holds when no control bound to it is shown, which is why @Rename
// passes although a button is bound to it.
TEST_F(ScriptRunnerTest, ChecksCompareWhatThePlayerSees) {
  const std::pair<const char*, const char*> cases[] = {
      {"expect-text ScriptProbe.label \"500\"", ""},
      {"expect-text ScriptProbe.label \"50\"", "ScriptProbe.label shows \"50\" / it shows \"500\""},
      {"expect-text @Add(5) \"Five\"", ""},  // the button's label
      {"expect-text /Canvas/Bar \"x\"", "a text widget at /Canvas/Bar / /Canvas/Bar shows no text"},
      {"expect-fill /Canvas/Bar 0.2505", ""},
      {"expect-fill /Canvas/Bar 0.26", "/Canvas/Bar filled 0.26 / it is filled 0.25"},
      {"expect-fill /Canvas/Label 1", "an image at /Canvas/Label / /Canvas/Label has no Image"},
      {"expect-active /Canvas/Hidden no", ""},
      {"expect-active /Canvas/Play5 yes", ""},
      {"expect-active /Canvas/Hidden/Inner yes", "/Canvas/Hidden/Inner active / inactive (its parent /Canvas/Hidden is)"},
      {"expect-active /Canvas/Play5 no", "/Canvas/Play5 inactive / active"},
      {"expect-active @Add(5) yes", ""},
      {"expect-active @Rename no", ""},  // bound, but not on screen
      {"expect-active @Rename yes", "@Rename active / none shown: /Canvas/Hidden inactive"},
      {"expect-active @Add(5) no", "@Add(5) inactive / /Canvas/Play5 is shown"},
      {"expect-field ScriptProbe.count 0", ""},
      {"expect-field ScriptProbe.speed 1.50001", ""},
      {"expect-field ScriptProbe.label /Canvas/Label", ""},
      {"expect-field ScriptProbe.count 3", "ScriptProbe.count = \"3\" / it is \"0\""},
      {"expect-field ScriptProbe.size 3", "ScriptProbe with a field size / no such field"},
      {"expect-scene \"Test\"", ""},
      {"expect-scene \"Other\"", "scene \"Other\" / scene \"Test\""},
      {"expect-ad none", ""},
      {"expect-ad banner", "ad banner / ad none"},
  };
  // These commands only read the scene, so the cases do not depend on their order.
  for (auto& [line, failure] : cases) EXPECT_EQ(exec(line), failure) << line;
}

TEST_F(ScriptRunnerTest, AFieldTargetWhoseObjectWasDestroyedFailsClearly) {
  // The label reference is held by the probe, which stays alive. After a frame has passed, the
  // reference must read as empty instead of leading to the destroyed widget.
  engine.scene()->destroy(&find("/Canvas/Label"));
  EXPECT_EQ(exec("wait 0.02"), "");
  EXPECT_EQ(exec("expect-text ScriptProbe.label \"500\""),
            "ScriptProbe.label to refer to an object / it refers to nothing (unset, or its object is gone)");
}

// Ints and strings are compared exactly, so "5.0" does not match the int 5 and the case of letters
// counts. Floats have a tolerance: 97.50005 matches 97.5, but 97.6 does not. The tolerance also
// covers values such as 0.1, which a float cannot hold exactly.
TEST_F(ScriptRunnerTest, PrefsAreWrittenAndComparedAsTheStoreHoldsThem) {
  // The writes are asserted because the table below depends on all of them. Cash is left out on
  // purpose of the table's last case, which needs a key that was never set.
  ASSERT_EQ(exec("set-pref totalLevels int 5"), "");
  ASSERT_EQ(exec("set-pref HealthGameplay float 97.5"), "");
  ASSERT_EQ(exec("set-pref Tenth float 0.1"), "");
  ASSERT_EQ(exec("set-pref HorseName string \"Silver Star\""), "");
  EXPECT_EQ(engine.store->getInt("totalLevels", 0), 5);
  EXPECT_EQ(engine.store->typeOf("HealthGameplay"), ProgressStore::Type::Float);
  const std::pair<const char*, const char*> cases[] = {
      {"expect-pref totalLevels 5", ""},
      {"expect-pref totalLevels 6", "totalLevels = 6 / totalLevels = 5 (int)"},
      {"expect-pref totalLevels 5.0", "totalLevels = 5.0 / totalLevels = 5 (int)"},  // an int is exact
      {"expect-pref HealthGameplay 97.5", ""},
      {"expect-pref HealthGameplay 97.50005", ""},
      {"expect-pref HealthGameplay 97.6", "HealthGameplay = 97.6 / HealthGameplay = 97.5 (float)"},
      {"expect-pref Tenth 0.1", ""},
      {"expect-pref HorseName \"Silver Star\"", ""},
      {"expect-pref HorseName \"silver star\"", "HorseName = \"silver star\" / HorseName = \"Silver Star\" (string)"},
      {"expect-pref Cash 0", "Cash = 0 / Cash (not set)"},
  };
  for (auto& [line, failure] : cases) EXPECT_EQ(exec(line), failure) << line;
}

TEST_F(ScriptRunnerTest, ACallRunsTheOperationOfTheScenesSingleInstance) {
  // The argument is checked against the operation's parameter type, so a text for Add is reported
  // as a failure of the call.
  EXPECT_EQ(exec("call ScriptProbe.Add 3"), "");
  EXPECT_EQ(exec("call ScriptProbe.Hit"), "");
  EXPECT_EQ(journal(), (std::vector<std::string>{"Add(3)", "Hit()"}));
  EXPECT_EQ(exec("call ScriptProbe.Add \"x\""), "a call of ScriptProbe.Add / ScriptProbe.Add takes an integer, was given a text");
  EXPECT_EQ(exec("call ScriptProbe.Fly"), "a call of ScriptProbe.Fly / ScriptProbe has no operation Fly");
  EXPECT_EQ(exec("call Nobody.Fly"), "a Nobody in scene \"Test\" / no class Nobody is registered");
  // A call takes effect at once, without a frame. A script that needs its later effects must add a
  // wait.
  EXPECT_EQ(runner.framesStepped(), 0);
}

TEST_F(ScriptRunnerTest, WaitRunsFramesOfRealTimeEvenWhileTheGameClockIsStopped) {
  // With speed 0 the game time must stay exactly the same while real time moves on. A wait
  // measured in game time would never end here.
  engine.clock.speed = 0.0f;
  double game = engine.clock.time, real = engine.clock.realTime;
  EXPECT_EQ(exec("wait 7.9"), "");
  // At 60 frames a second, 7.9 seconds make 7.9 x 60 = 474 frames.
  EXPECT_EQ(runner.framesStepped(), 474);
  // The tolerance allows for rounding in the sum of 474 float steps.
  EXPECT_NEAR(engine.clock.realTime - real, 7.9, 1e-3);
  EXPECT_EQ(engine.clock.time, game);
  EXPECT_EQ(exec("wait 0"), "");
  EXPECT_EQ(runner.framesStepped(), 474);
}

// The joystick lies at (960 - 700, 540 - 300) = (260, 240), and its base is centred on it.
// Steering by (0, 300) therefore ends at (260, 540), because y grows upwards.
TEST_F(ScriptRunnerTest, SteerDragsTheJoystickFromItsBaseHoldsAndLetsGo) {
  auto& stick = the<SimpleJoystick>();
  EXPECT_EQ(exec("steer 0 300 2"), "");
  EXPECT_EQ(stick.down, glm::vec2(260.0f, 240.0f));  // the base's centre
  EXPECT_EQ(stick.last, glm::vec2(260.0f, 540.0f));
  EXPECT_EQ(stick.up, glm::vec2(260.0f, 540.0f));
  // The way out is made in six moves whatever the hold time is. The hold itself sends no further
  // drags.
  EXPECT_EQ(stick.drags, 6);
  EXPECT_EQ(stick.heldFrames, 1 + 6 + 120);  // the press, the way out, the hold
  EXPECT_FALSE(stick.pressed);
  // One frame for the press, 6 for the way out, 2 x 60 = 120 for the hold and one for the release
  // make 128. The release frame is the one that heldFrames leaves out.
  EXPECT_EQ(runner.framesStepped(), 128);

  // An inactive object and a disabled component are reported differently, and each is put back
  // before the next step so that the later steers can work.
  find("/Canvas/Joystick").setActive(false);
  EXPECT_EQ(exec("steer 10 0 1"), "the joystick active / inactive");
  find("/Canvas/Joystick").setActive(true);
  stick.setEnabled(false);
  EXPECT_EQ(exec("steer 10 0 1"), "the joystick active / it is disabled");
  stick.setEnabled(true);
  // The finger goes on the base where it is; a base hidden until touched is pressed in the zone.
  find("/Canvas/Joystick/Base").get<RectTransform>()->anchoredPosition = {50.0f, 50.0f};
  // The base was moved by (50, 50), so the press is expected at (260 + 50, 240 + 50) = (310, 290).
  // A time of 0 drops the hold but still makes the six moves.
  EXPECT_EQ(exec("steer 10 0 0"), "");
  EXPECT_EQ(stick.down, glm::vec2(310.0f, 290.0f));
  // With the base hidden, the press falls back to the centre of TouchZone, which is the joystick's
  // own rectangle and has not moved.
  find("/Canvas/Joystick/Base").setActive(false);
  EXPECT_EQ(exec("steer 10 0 0"), "");
  EXPECT_EQ(stick.down, glm::vec2(260.0f, 240.0f));
  // Three steers have reached the joystick by now, with 6 moves each. The two that were refused
  // added nothing.
  EXPECT_EQ(stick.drags, 18);
  // Something laid over the base takes the finger instead.
  Object& veil = find("/Canvas").addChild("Veil");
  // The veil is added as the last child of the canvas, with the joystick's centre, so its image is
  // above the joystick at the point to be pressed.
  veil.add<RectTransform>().anchoredPosition = {-700.0f, -300.0f};
  veil.add<Image>();
  EXPECT_EQ(exec("steer 10 0 1"), "the joystick topmost at (260, 240) / /Canvas/Veil is on top there");
  EXPECT_EQ(stick.drags, 18);
}

TEST_F(ScriptRunnerTest, DragPressesTheTargetAndMovesOverTheGivenTime) {
  auto& stick = the<SimpleJoystick>();
  EXPECT_EQ(exec("drag /Canvas/Joystick 100 -50 0.5"), "");
  EXPECT_EQ(stick.down, glm::vec2(260.0f, 240.0f));
  // Unlike steer, drag spreads its moves over the given time: 0.5 x 60 = 30 of them, with no hold
  // at the end. The finger stops at (260 + 100, 240 - 50) = (360, 190).
  EXPECT_EQ(stick.drags, 30);
  EXPECT_EQ(stick.last, glm::vec2(360.0f, 190.0f));
  EXPECT_EQ(stick.up, glm::vec2(360.0f, 190.0f));
  // A drag target must pass the same check for being covered as a tap target.
  EXPECT_EQ(exec("drag @Hit 10 0 1"), "/Canvas/Covered topmost at (960, 840) / /Canvas/Cover is on top there");
}

TEST_F(ScriptRunnerTest, TouchPutsTheHorseOnTheNthNearestActiveTaggedObjectOfTheLevel) {
  Object& horse = find("/Player");
  // Distances are measured from where the horse stands now. From the origin the nearest active
  // coin is c10. From there c10 itself is at distance 0 and c20 at 10, so "touch Coin 2" goes to
  // c20.
  EXPECT_EQ(exec("touch Coin"), "");
  EXPECT_EQ(horse.worldPosition(), glm::vec3(10, 0, 0));  // not the inactive one at 5
  EXPECT_EQ(exec("touch Coin 2"), "");                      // from 10: 10 itself, then 20
  EXPECT_EQ(horse.worldPosition(), glm::vec3(20, 0, 0));
  // Three active coins are counted. The inactive c5 is left out, and so is Saddle, which has the
  // tag but belongs to the horse and not to the level.
  EXPECT_EQ(exec("touch Coin 4"), "4 active objects tagged \"Coin\" under /Level / 3 found");
  EXPECT_EQ(exec("touch Fence"), "1 active object tagged \"Fence\" under /Level / 0 found");
  // touch-named looks beyond the level object but leaves out the horse's own children, so it
  // cannot move the horse onto a part of itself.
  EXPECT_EQ(exec("touch-named c30"), "");
  EXPECT_EQ(horse.worldPosition(), glm::vec3(30, 0, 0));
  EXPECT_EQ(exec("touch-named 1"), "");  // a marker outside the level object
  EXPECT_EQ(horse.worldPosition(), glm::vec3(50, 0, 2));
  EXPECT_EQ(exec("touch-named 9"), "an active object named \"9\" / 0 found");
  EXPECT_EQ(exec("touch-named Saddle"), "an active object named \"Saddle\" / 0 found");  // the horse's own
  // Both commands only move the horse. Whatever the game does about the new position needs a
  // frame, which the script has to ask for.
  EXPECT_EQ(runner.framesStepped(), 0);

  EXPECT_EQ(exec("load-scene \"Other\""), "");
  EXPECT_EQ(exec("wait 0.02"), "");
  EXPECT_EQ(exec("touch Coin"), "a GameplayHandlerScript in scene \"Other\" / none");
}

TEST_F(ScriptRunnerTest, AKeyIsHeldForItsTimeThenReleased) {
  auto& probe = the<ScriptProbe>();
  // Frames run before the command may have left entries, and the comparison covers the whole list.
  probe.keys.clear();
  EXPECT_EQ(exec("key Space 0.05"), "");
  // 0.05 seconds are 3 frames at 60 a second. The key counts as going down in the first of them
  // only, and one more frame runs after the release so that the game can see it.
  EXPECT_EQ(probe.keys, (std::vector<std::string>{"held+down", "held", "held", "-"}));
  probe.keys.clear();
  EXPECT_EQ(exec("key Space"), "");  // one frame
  EXPECT_EQ(probe.keys, (std::vector<std::string>{"held+down", "-"}));
}

TEST_F(ScriptRunnerTest, TypingNeedsAFocusedField) {
  EXPECT_EQ(exec("type \"Star\""), "a focused text field (tap one first) / none");
  // The tap is what gives the field its focus. Without it the same command has just failed.
  EXPECT_EQ(exec("tap /Canvas/Name"), "");
  EXPECT_EQ(exec("type \"Star\""), "");
  EXPECT_EQ(find("/Canvas/Name").get<InputField>()->text(), "Star");
  EXPECT_EQ(exec("expect-text /Canvas/Name \"Star\""), "");
}

TEST_F(ScriptRunnerTest, AFullScreenAdStopsTheGameUntilTheScriptFinishesOrClosesIt) {
  auto& probe = the<ScriptProbe>();
  EXPECT_EQ(exec("ad finish"), "a full-screen ad on screen to finish / none (the top ad is none)");
  EXPECT_EQ(exec("call ScriptProbe.ShowRewarded"), "");
  EXPECT_EQ(exec("expect-ad rewarded"), "");
  // Taken after the ad has opened, so a later difference could only come from updates under the
  // ad.
  int updates = probe.updates;
  // The wait holds even though the game is stopped: the runner's frames go on under an ad, so a
  // script can wait before it ends the ad.
  EXPECT_EQ(exec("wait 1"), "");
  EXPECT_EQ(probe.updates, updates);  // the game did not step
  EXPECT_EQ(exec("tap @Add(5)"), "a tap on /Canvas/Play5 / a full-screen rewarded ad covers the screen (ad finish or ad close)");
  EXPECT_EQ(exec("steer 0 100 1"), "the joystick on screen / a full-screen rewarded ad covers the screen (ad finish or ad close)");
  EXPECT_EQ(exec("ad finish"), "");
  EXPECT_EQ(exec("expect-ad none"), "");
  EXPECT_EQ(exec("call ScriptProbe.ShowRewarded"), "");
  EXPECT_EQ(exec("ad close"), "");
  EXPECT_EQ(exec("call ScriptProbe.ShowInterstitial"), "");
  EXPECT_EQ(exec("expect-ad interstitial"), "");
  EXPECT_EQ(exec("ad close"), "");
  EXPECT_EQ(exec("expect-ad none"), "");
  // The first rewarded ad was finished and the second closed, in that order. The interstitial has
  // no callback and leaves no entry.
  EXPECT_EQ(journal(), (std::vector<std::string>{"reward paid", "reward lost"}));
}

TEST_F(ScriptRunnerTest, TheClockShiftsByTheGivenTime) {
  const uint64_t t0 = 638'000'000'000'000'000ull;
  // The clock is pinned so that the results can be compared to the tick, whatever the time of the
  // run.
  engine.localClock.pin(t0);
  EXPECT_EQ(exec("clock +1d"), "");
  EXPECT_EQ(engine.localClock.nowTicks(), t0 + 86'400ull * LocalClock::kTicksPerSecond);
  EXPECT_EQ(exec("clock -90s"), "");
  EXPECT_EQ(exec("clock -30m"), "");
  // Shifts add up and do not restart from the pinned time: 86,400 - 90 - 1,800 = 84,510 seconds
  // after t0.
  EXPECT_EQ(engine.localClock.nowTicks(), t0 + (86'400ull - 90 - 1800) * LocalClock::kTicksPerSecond);
}

TEST_F(ScriptRunnerTest, LoadSceneRequestsAChangeThatHappensAtTheNextFrame) {
  // An unknown name is refused at once, before a change is requested, and the failure lists the
  // scenes that exist.
  EXPECT_EQ(exec("load-scene \"Nowhere\""), "a scene named \"Nowhere\" / the scenes are \"Test\", \"Other\"");
  EXPECT_EQ(exec("load-scene \"Other\""), "");
  // The request alone leaves the old scene open, so a script must step a frame before it checks
  // for the new one.
  EXPECT_EQ(exec("expect-scene \"Test\""), "");
  EXPECT_EQ(exec("wait 0.02"), "");
  EXPECT_EQ(exec("expect-scene \"Other\""), "");
}

TEST_F(ScriptRunnerTest, ScreenshotsGoThroughTheFrontEndsHook) {
  // Unlike the fixture's callback, this one never reports a stop. The two runners here share the
  // fixture's engine but differ in their hooks.
  auto step = [this](float dt) {
    engine.frame(dt);
    return true;
  };
  ScriptRunner headless(engine, step, headlessScriptHooks());
  EXPECT_EQ(exec(headless, "screenshot menu.png"),
            "a screenshot in /tmp/hoofbeat-script-test/menu.png / screenshot needs --offscreen or a window");

  std::vector<std::string> shots;
  int presented = 0;
  ScriptHooks hooks;
  // Called once for each frame stepped, so a wait of 0.05 seconds presents 0.05 x 60 = 3 frames.
  hooks.presentFrame = [&] { ++presented; };
  // Returning true reports success, and the text parameter is left unused. No picture is written,
  // only the path is kept.
  hooks.screenshot = [&](const std::filesystem::path& p, std::string&) {
    shots.push_back(p.string());
    return true;
  };
  ScriptRunner windowed(engine, step, hooks);
  EXPECT_EQ(exec(windowed, "wait 0.05"), "");
  EXPECT_EQ(presented, 3);
  EXPECT_EQ(exec(windowed, "screenshot menu.png"), "");
  EXPECT_EQ(exec(windowed, "screenshot /tmp/elsewhere.png"), "");
  // A relative name is placed in the data folder, while an absolute path is passed on unchanged.
  EXPECT_EQ(shots, (std::vector<std::string>{"/tmp/hoofbeat-script-test/menu.png", "/tmp/elsewhere.png"}));
}

TEST_F(ScriptRunnerTest, DumpPrintsTheScene) {
  EXPECT_EQ(exec("dump"), "");
  EXPECT_NE(out.str().find("scene \"Test\""), std::string::npos);
  EXPECT_NE(out.str().find("Play5 <RectTransform> <Image> <Button>"), std::string::npos);
}

TEST_F(ScriptRunnerTest, TheRunStopsAtTheFirstFailingLineAndNamesIt) {
  EXPECT_EQ(play("wait 0.1\n# the menu is not there yet\nexpect-scene \"Other\"\nwait 1\n", "boot.hbs"), 1);
  EXPECT_EQ(err.str(), "boot.hbs:3: scene \"Other\" / scene \"Test\"\n");
  // The first wait gives 0.1 x 60 = 6 frames. Had the last line run, there would be 60 more.
  EXPECT_EQ(runner.framesStepped(), 6);  // line 4 never ran
}

TEST_F(ScriptRunnerTest, AScriptThatDoesNotParseRunsNothing) {
  std::filesystem::path file = std::filesystem::temp_directory_path() / "hoofbeat_parse_error.hbs";
  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // before runFile reads it. Only the third line is wrong, so the first two show whether anything
  // ran before the whole file had been parsed.
  std::ofstream(file) << "set-pref Cash int 5\nwait 1\nfly away\n";
  EXPECT_EQ(runner.runFile(file, out, err), 2);
  // The message names all the commands in a fixed order, so adding, renaming or moving one changes
  // this text.
  EXPECT_EQ(err.str(), file.string() + ":3: a command (wait, tap, steer, drag, drag-on, key, type, touch, touch-named, load-scene, call, "
                                       "set-pref, clock, ad, screenshot, dump, expect-scene, expect-active, expect-text, "
                                       "expect-fill, expect-pref, expect-field, expect-ad, quit) / fly\n");
  EXPECT_EQ(runner.framesStepped(), 0);
  // The first line is valid by itself, yet the key has no type in the store: not even the lines
  // before the error were run.
  EXPECT_FALSE(engine.store->typeOf("Cash"));
  std::filesystem::remove(file);

  std::ostringstream e2;
  // A file that cannot be opened gives the same code as a parse error, but its message has no line
  // number. A second stream keeps it apart from the text already in err.
  EXPECT_EQ(runner.runFile("/nonexistent/x.hbs", out, e2), 2);
  EXPECT_EQ(e2.str(), "/nonexistent/x.hbs: a readable script / it cannot be opened\n");
}

TEST_F(ScriptRunnerTest, QuitEndsTheRunWithTheProgressSaved) {
  // The last line names a scene that does not exist and would fail, so the 0 shows that the run
  // ended at quit.
  EXPECT_EQ(play("set-pref Cash int 5\nquit\nexpect-scene \"Nowhere\"\n"), 0);
  EXPECT_TRUE(runner.finished());
  EXPECT_FALSE(engine.store->hasUnsavedChanges());
  EXPECT_EQ(err.str(), "");
}

TEST_F(ScriptRunnerTest, WhenTheGameQuitsByItselfOnlyLinesThatNeedNoFramesMayFollow) {
  EXPECT_EQ(play("call ScriptProbe.Quit\nwait 0.5\nexpect-scene \"Test\"\nwait 1\n"), 1);
  EXPECT_EQ(err.str(), "t.hbs:4: the game to be running / it quit at line 2\n");
  EXPECT_EQ(runner.framesStepped(), 1);
}

TEST_F(ScriptRunnerTest, AGameThatStopsForAnotherReasonFailsTheLine) {
  // The engine has no quit request here, so the runner cannot take the stop for the game's own
  // decision. The wait that was accepted in the test above fails in this case.
  stepsOn = false;  // a quit signal or the frame limit
  EXPECT_EQ(play("wait 1\n"), 1);
  EXPECT_EQ(err.str(), "t.hbs:1: the game to keep running / it stopped (a quit signal or the frame limit)\n");
}

}  // namespace
}  // namespace hb
