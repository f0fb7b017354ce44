// The shortcut keys: which control Enter, Escape, Shift and the pad's buttons press on each screen,
// found by the role the scene gives a button.
#include "platform/core/scene_file.h"
#include "platform/scene/engine.h"
#include "platform/scene/platform_classes.h"
#include "platform/ui/controls.h"
#include "platform/ui/ui_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hb {
namespace {

// Stands at the receiving end of the buttons in kRide: each operation leaves its own name in
// calls, so a test can tell which control a key reached.
class RideHandler : public Component {
 public:
  std::vector<std::string> calls;
  // The operation names here must match the "op" strings in kRide, because the scene's bindings
  // find the methods through them.
  static void reflect(ClassBuilder<RideHandler>& c) {
    c.op("Start", &RideHandler::Start)
        .op("Home", &RideHandler::Home)
        .op("Pause", &RideHandler::Pause)
        .op("Resume", &RideHandler::Resume)
        .op("Run", &RideHandler::Run)
        .op("Faded", &RideHandler::Faded)
        .op("Locked", &RideHandler::Locked)
        .op("Named", &RideHandler::Named);
  }
  void Start() { calls.push_back("Start"); }
  void Home() { calls.push_back("Home"); }
  void Pause() { calls.push_back("Pause"); }
  void Resume() { calls.push_back("Resume"); }
  void Run() { calls.push_back("Run"); }
  void Faded() { calls.push_back("Faded"); }
  void Locked() { calls.push_back("Locked"); }
  // Takes the text of the field: onEndEdit in kRide gives no argument of its own, yet typing
  // "Star" and submitting records "Named Star".
  void Named(const std::string& n) { calls.push_back("Named " + n); }
};

// A ride's screen: the HUD's pause and run buttons, two confirm buttons nobody can use (a faded
// one and a locked one), the objective dialog over everything, and the pause dialog (whose Home
// has no role: Escape there resumes).
const char* kRide = R"({"objects": [
  {"name": "Handler", "components": [{"class": "RideHandler"}]},
  {"name": "Canvas", "components": [{"class": "Canvas"}, {"class": "RectTransform"}], "children": [
    {"name": "PauseBtn", "components": [
      {"class": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "anchoredPosition": [-100, -100], "sizeDelta": [120, 120]},
      {"class": "Image"},
      {"class": "Button", "role": "Pause", "onClick": [{"target": "/Handler", "class": "RideHandler", "op": "Pause"}]}]},
    {"name": "RunBtn", "components": [
      {"class": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": [-150, 150], "sizeDelta": [200, 200]},
      {"class": "Image"},
      {"class": "Button", "role": "Run", "onClick": [{"target": "/Handler", "class": "RideHandler", "op": "Run"}]}]},
    {"name": "FadedOk", "components": [
      {"class": "RectTransform", "anchoredPosition": [-600, 0], "sizeDelta": [200, 100]},
      {"class": "Image", "color": [1, 1, 1, 0]},
      {"class": "Button", "role": "Confirm", "onClick": [{"target": "/Handler", "class": "RideHandler", "op": "Faded"}]}]},
    {"name": "LockedOk", "components": [
      {"class": "RectTransform", "anchoredPosition": [600, 0], "sizeDelta": [200, 100]},
      {"class": "Image"},
      {"class": "Button", "role": "Confirm", "interactable": false,
       "onClick": [{"target": "/Handler", "class": "RideHandler", "op": "Locked"}]}]},
    {"name": "NameField", "active": false, "components": [
      {"class": "RectTransform", "anchoredPosition": [0, 300], "sizeDelta": [600, 90]},
      {"class": "Image"},
      {"class": "InputField", "textComponent": {"ref": "Text"},
       "onEndEdit": [{"target": "/Handler", "class": "RideHandler", "op": "Named"}]}],
     "children": [{"name": "Text", "components": [{"class": "RectTransform"}, {"class": "Text"}]}]},
    {"name": "ObjectiveDialog", "components": [
      {"class": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"class": "Image", "color": [0, 0, 0, 0.6]}],
     "children": [
       {"name": "OkBtn", "components": [
         {"class": "RectTransform", "anchoredPosition": [150, -200], "sizeDelta": [300, 120]},
         {"class": "Image"},
         {"class": "Button", "role": "Confirm", "onClick": [{"target": "/Handler", "class": "RideHandler", "op": "Start"}]}]},
       {"name": "HomeBtn", "components": [
         {"class": "RectTransform", "anchoredPosition": [-200, -200], "sizeDelta": [300, 120]},
         {"class": "Image"},
         {"class": "Button", "role": "Back", "onClick": [{"target": "/Handler", "class": "RideHandler", "op": "Home"}]}]}]},
    {"name": "PauseDialog", "active": false, "components": [
      {"class": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"class": "Image", "color": [0, 0, 0, 0.6]}],
     "children": [
       {"name": "ResumeBtn", "components": [
         {"class": "RectTransform", "sizeDelta": [400, 120]},
         {"class": "Image"},
         {"class": "Button", "role": "Resume", "onClick": [{"target": "/Handler", "class": "RideHandler", "op": "Resume"}]}]},
       {"name": "HomeBtn", "components": [
         {"class": "RectTransform", "anchoredPosition": [0, -200], "sizeDelta": [300, 120]},
         {"class": "Image"},
         {"class": "Button", "onClick": [{"target": "/Handler", "class": "RideHandler", "op": "Home"}]}]}]}
  ]}
]})";

// Gives each test a fresh engine with kRide loaded as it starts: the objective dialog open, the
// pause dialog and the name field switched off.
class Shortcuts : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp runs before each test, but the global registry lives as long as the process, so the
    // classes are added just once.
    static bool registered = false;
    if (!registered) {
      registered = true;
      registerPlatformClasses(Registry::global());
      Registry::global().add<RideHandler>("RideHandler");
    }
    Scene& s = engine.openEmptyScene("Ride");
    SceneLoadResult r = loadSceneText(kRide, "ride.json", Registry::global());
    // A fatal failure here makes the test framework skip the test body, which would otherwise use
    // a handler that was not set.
    ASSERT_TRUE(r.ok()) << r.error;
    // The scene takes over ownership of the objects. They must be attached before the lookup
    // below, which searches the scene and not the load result.
    for (auto& o : r.objects) s.attach(std::move(o));
    handler = s.find("/Handler")->get<RideHandler>();
    // One frame runs before the first key, so that the controls are started and have their places
    // on the canvas.
    engine.frame(1.0f / 60.0f);
  }
  // The path has to exist in the scene, because the found object is used directly.
  void show(const char* path, bool on) { engine.scene()->find(path)->setActive(on); }
  // What one key pressed: the operation its control ran, or "-" for nothing.
  std::string press(const char* key) {
    // Calls of an earlier press must go first, or front() would report the old operation.
    handler->calls.clear();
    bool pressed = pressShortcut(*engine.scene(), engine.ui, key);
    std::string got = handler->calls.empty() ? "-" : handler->calls.front();
    // The returned flag has to agree with what happened, in both directions: true when an
    // operation ran, false when none did.
    EXPECT_EQ(pressed, !handler->calls.empty()) << key;
    return got;
  }

  Engine engine;
  // Points into the scene, which owns the component.
  RideHandler* handler = nullptr;
};

TEST_F(Shortcuts, EachKeyPressesTheControlItsRoleHasOnTheScreenAsItIs) {
  struct Case {
    const char* screen;
    const char* key;
    const char* pressed;
  };
  // Read by key, the rows show which roles each one may press. Escape reaches Back, Pause and
  // Resume. Gamepad B reaches Back and Resume but not Pause, so it does nothing while riding.
  // Gamepad Start reaches Pause and Resume but not Back, so it does nothing on the objective
  // dialog.
  const Case cases[] = {
      // The objective dialog covers the HUD: its buttons answer, the pause and run buttons under
      // its shade do not.
      {"objective", "Return", "Start"},
      {"objective", "Keypad Enter", "Start"},
      {"objective", "Escape", "Home"},
      {"objective", "Gamepad B", "Home"},
      {"objective", "Left Shift", "-"},
      {"objective", "Gamepad Start", "-"},
      // Riding: no confirm a player can use (one is faded out, one locked).
      {"riding", "Return", "-"},
      {"riding", "Escape", "Pause"},
      {"riding", "Gamepad Start", "Pause"},
      {"riding", "Gamepad B", "-"},
      {"riding", "Left Shift", "Run"},
      {"riding", "Gamepad X", "Run"},
      {"riding", "Space", "-"},
      // Paused: Escape, Enter and the pad resume; the dialog's Home is only for a touch.
      {"paused", "Escape", "Resume"},
      {"paused", "Return", "Resume"},
      {"paused", "Gamepad B", "Resume"},
      {"paused", "Gamepad Start", "Resume"},
      {"paused", "Left Shift", "-"},
  };
  for (const Case& c : cases) {
    // A std::string makes the comparisons below compare the text and not the addresses of two
    // literals.
    std::string screen = c.screen;
    // Both dialogs are set for each case, so a row does not depend on the one before it. "riding"
    // matches neither name and leaves both closed.
    show("/Canvas/ObjectiveDialog", screen == "objective");
    show("/Canvas/PauseDialog", screen == "paused");
    EXPECT_EQ(press(c.key), c.pressed) << c.screen << ", " << c.key;
  }
}

TEST_F(Shortcuts, EnterInATextFieldSubmitsItInsteadOfConfirmingTheDialog) {
  // With the dialog gone, the Confirm buttons left on screen are the faded and the locked one, so
  // the second Return below has nothing to press.
  show("/Canvas/ObjectiveDialog", false);
  show("/Canvas/NameField", true);
  auto* field = engine.scene()->find("/Canvas/NameField")->get<InputField>();
  engine.ui.focus(field);
  engine.ui.typeText("Star");
  // Return goes to the focused field first: it submits "Star", which runs Named. The press still
  // counts as handled, as press() checks.
  EXPECT_EQ(press("Return"), "Named Star");
  // Once the field let go, Enter confirms again (nothing to confirm on this screen).
  EXPECT_EQ(press("Return"), "-");
}

TEST_F(Shortcuts, ARoleIsReadByNameAndAnUnknownOneRefusesTheScene) {
  // Three active buttons carry the Confirm role at this point, FadedOk, LockedOk and OkBtn, and
  // FadedOk and LockedOk come earlier in the scene. The lookup has to pass over both to reach the
  // one a player can use.
  EXPECT_EQ(controlForRole(*engine.scene(), engine.ui, ControlRole::Confirm)->object().path(), "/Canvas/ObjectiveDialog/OkBtn");
  SceneLoadResult r = loadSceneText(R"({"objects": [{"name": "B", "components": [{"class": "Button", "role": "Ok"}]}]})",
                                    "menu.json", Registry::global());
  // Fatal, because the error text below has a meaning only if the load failed.
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error.find("menu.json"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("/objects/0/components/0/role"), std::string::npos) << r.error;
  // Besides the file and the JSON path of the bad value, the message has to offer the accepted
  // names; "Confirm" stands for that list.
  EXPECT_NE(r.error.find("\"Confirm\""), std::string::npos) << r.error;
}

}  // namespace
}  // namespace hb
