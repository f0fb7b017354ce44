// The UI model: layout on the 1920 x 1080 reference at different windows, widgets, bindings
// wired in scene files, and pointer routing.
#include "platform/core/log.h"
#include "platform/core/scene_file.h"
#include "platform/scene/engine.h"
#include "platform/scene/platform_classes.h"
#include "platform/ui/widgets.h"

#include <gtest/gtest.h>

namespace hb {
namespace {

// Receives what the controls call.
class UiHandler : public Component {
 public:
  // Filled in call order, so a test can check both what ran and in which sequence.
  std::vector<std::string> calls;
  // The bindings in kMenu and in the bad-binding cases look operations up by these names.
  // LevelButtonClicked takes an int and SetName a string, and the loader checks a binding's
  // argument against that.
  static void reflect(ClassBuilder<UiHandler>& c) {
    c.op("SettingsBtnClicked", &UiHandler::SettingsBtnClicked)
        .op("LevelButtonClicked", &UiHandler::LevelButtonClicked)
        .op("SetName", &UiHandler::SetName)
        .op("PadDown", &UiHandler::PadDown)
        .op("PadDrag", &UiHandler::PadDrag)
        .op("PadUp", &UiHandler::PadUp)
        .op("PadClick", &UiHandler::PadClick);
  }
  void SettingsBtnClicked() { calls.push_back("Settings"); }
  void LevelButtonClicked(int n) { calls.push_back(fmt::format("Level({})", n)); }
  void SetName(const std::string& s) { calls.push_back(fmt::format("SetName({})", s)); }
  void PadDown() { calls.push_back("PadDown"); }
  void PadDrag() { calls.push_back("PadDrag"); }
  void PadUp() { calls.push_back("PadUp"); }
  void PadClick() { calls.push_back("PadClick"); }
};

// A press on no UI: stroking the horse, turning the camera.
class Stroker : public Component {
 public:
  std::vector<std::string> events;
  // No operations to offer, since no binding in the scene calls this class; it is reached through
  // the pointer methods below.
  static void reflect(ClassBuilder<Stroker>&) {}
  bool handlesPointer() const override { return true; }
  // Joined on enable and left on disable, as a pair, so the UI does not go on calling a listener
  // that is switched off.
  void onEnable() override { engine().ui.addWorldListener(this); }
  void onDisable() override { engine().ui.removeWorldListener(this); }
  void onPointerDown(const PointerEvent&) override { events.push_back("down"); }
  // Writes the movement since the last event, not the position: a move from (1500, 700) to (1530,
  // 690) gives "drag 30 -10".
  void onDrag(const PointerEvent& e) override { events.push_back(fmt::format("drag {} {}", e.delta.x, e.delta.y)); }
  void onPointerUp(const PointerEvent&) override { events.push_back("up"); }
};

// The registry is global and outlives each test's engine, so repeated calls must not add the
// classes a second time.
void registerUiTestClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  registerPlatformClasses(Registry::global());
  Registry::global().add<UiHandler>("UiHandler");
  Registry::global().add<Stroker>("Stroker");
}

// On the 1920 x 1080 reference, with y going up, Settings spans 1700 to 1900 by 960 to 1060,
// Level5 is centred at (960, 540), and Backdrop fills the lower left 400 x 200. Dialog comes last
// among its siblings and stretches over the canvas, so once active it lies on top of the others.
// Many tests rely on these places, so check their points when moving a control.
const char* kMenu = R"({"objects": [
  {"name": "Handler", "components": [{"class": "UiHandler"}]},
  {"name": "Horse", "components": [{"class": "Stroker"}]},
  {"name": "Canvas", "components": [{"class": "Canvas"}, {"class": "RectTransform"}], "children": [
    {"name": "Settings", "components": [
      {"class": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
       "anchoredPosition": [-20, -20], "sizeDelta": [200, 100]},
      {"class": "Image"},
      {"class": "Button", "onClick": [{"target": "/Handler", "class": "UiHandler", "op": "SettingsBtnClicked"}]}]},
    {"name": "Level5", "components": [
      {"class": "RectTransform", "sizeDelta": [300, 150]},
      {"class": "Image"},
      {"class": "Button", "onClick": [
        {"target": "/Handler", "class": "UiHandler", "op": "LevelButtonClicked", "arg": 5},
        {"target": "../Dialog", "class": "Object", "op": "SetActive", "arg": true}]}],
     "children": [{"name": "Label", "components": [
       {"class": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       {"class": "Text", "text": "Level 5"}]}]},
    {"name": "Backdrop", "components": [
      {"class": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [400, 200]},
      {"class": "Image", "color": [1, 1, 1, 0.2]}]},
    {"name": "NameField", "components": [
      {"class": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
       "anchoredPosition": [0, 40], "sizeDelta": [600, 90]},
      {"class": "Image"},
      {"class": "InputField", "textComponent": {"ref": "Text"}, "placeholder": {"ref": "Placeholder"},
       "characterLimit": 5,
       "onEndEdit": [{"target": "/Handler", "class": "UiHandler", "op": "SetName"}]}],
     "children": [
       {"name": "Text", "components": [{"class": "RectTransform"}, {"class": "Text"}]},
       {"name": "Placeholder", "components": [{"class": "RectTransform"}, {"class": "Text", "text": "Enter a name"}]}]},
    {"name": "Pad", "components": [
      {"class": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5],
       "anchoredPosition": [40, 0], "sizeDelta": [300, 300]},
      {"class": "Image"},
      {"class": "EventTrigger",
       "pointerDown": [{"target": "/Handler", "class": "UiHandler", "op": "PadDown"}],
       "drag": [{"target": "/Handler", "class": "UiHandler", "op": "PadDrag"}],
       "pointerUp": [{"target": "/Handler", "class": "UiHandler", "op": "PadUp"}],
       "pointerClick": [{"target": "/Handler", "class": "UiHandler", "op": "PadClick"}]}]},
    {"name": "Dialog", "active": false, "components": [
      {"class": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"class": "Image", "color": [0, 0, 0, 0.6]}],
     "children": [{"name": "Close", "components": [
       {"class": "RectTransform", "anchoredPosition": [0, -200], "sizeDelta": [240, 100]},
       {"class": "Image"},
       {"class": "Button", "onClick": [{"target": "..", "class": "Object", "op": "SetActive", "arg": false}]}]}]}
  ]}
]})";

// Loads kMenu into a fresh engine for each test and offers helpers that work in canvas units. The
// tests drive the UI through the same pointer calls a device would, and then read what the handler
// and the stroker recorded.
class Ui : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before the load, which looks up the classes named in kMenu in the same registry.
    registerUiTestClasses();
    Scene& s = engine.openEmptyScene("Menu");
    SceneLoadResult r = loadSceneText(kMenu, "menu.json", Registry::global());
    ASSERT_TRUE(r.ok()) << r.error;
    // Ownership moves to the scene, so handler and stroker below are borrowed pointers, good as
    // long as this scene and their objects live.
    for (auto& o : r.objects) s.attach(std::move(o));
    handler = s.find("/Handler")->get<UiHandler>();
    stroker = s.find("/Horse")->get<Stroker>();
    engine.frame(1.0f / 60.0f);  // lays out and starts
  }
  // The path must name an object of the current scene; the check puts a missing path into the test
  // output.
  Object& obj(const char* path) {
    Object* o = engine.scene()->find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  // Reads the place from the latest layout, in canvas units. After a change of window or size,
  // take it again once the layout has run.
  glm::vec2 centre(const char* path) { return obj(path).get<RectTransform>()->rect().center(); }
  // Takes a canvas point. Window pixels have to go through toCanvas() first, as the corner tap in
  // the window test does.
  void press(glm::vec2 p) { engine.ui.pointerDown(*engine.scene(), p); }
  void move(glm::vec2 p) { engine.ui.pointerMove(*engine.scene(), p); }
  void release(glm::vec2 p) { engine.ui.pointerUp(*engine.scene(), p); }
  void tap(glm::vec2 p) {
    press(p);
    release(p);
  }
  void tap(const char* path) { tap(centre(path)); }
  // Joins the record with spaces, so an empty string means that nothing was called.
  std::string calls() const {
    std::string s;
    for (auto& c : handler->calls) s += (s.empty() ? "" : " ") + c;
    return s;
  }

  Engine engine;
  UiHandler* handler = nullptr;
  Stroker* stroker = nullptr;
};

TEST_F(Ui, AButtonAnchoredTopRightStaysInTheTopRightCornerOfEveryWindow) {
  struct Case {
    glm::vec2 window;
    glm::vec2 canvas;  // the canvas in its own units
  };
  // The scale follows both ratios to the reference. 1280 x 720 is two thirds in each direction, so
  // the canvas stays 1920 x 1080. 2400 x 1080 is 1.25 times in width and 1 in height, which gives
  // sqrt(1.25), about 1.118, and a canvas of about 2147 x 966.
  const Case cases[] = {
      {{1920, 1080}, {1920, 1080}},
      {{1280, 720}, {1920, 1080}},
      {{2400, 1080}, {2400 / std::sqrt(1.25f), 1080 / std::sqrt(1.25f)}},  // a long phone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window.x << "x" << c.window.y);
    engine.ui.setWindowSize(c.window);
    // The new size reaches the canvas and the rects through a frame's layout, so it runs before
    // they are read.
    engine.frame(1.0f / 60.0f);
    glm::vec2 size = engine.ui.canvasSize();
    EXPECT_NEAR(size.x, c.canvas.x, 0.5f);
    EXPECT_NEAR(size.y, c.canvas.y, 0.5f);
    float s = engine.ui.scale();

    // In canvas units: 20 from the top and the right edge, 200 x 100.
    const UiRect& r = obj("/Canvas/Settings").get<RectTransform>()->rect();
    EXPECT_NEAR(r.max().x, size.x - 20, 0.01f);
    EXPECT_NEAR(r.max().y, size.y - 20, 0.01f);
    EXPECT_NEAR(r.size.x, 200, 0.01f);
    // In window pixels (origin top left): the same margin and size, scaled.
    glm::vec2 topRight = engine.ui.toWindow({r.max().x, r.max().y});
    // Window y grows downwards, so the distance to the top is y itself, while the distance to the
    // right edge has to be subtracted. At 1280 x 720 both are 20 * 2/3, about 13.3 pixels.
    EXPECT_NEAR(c.window.x - topRight.x, 20 * s, 0.05f);
    EXPECT_NEAR(topRight.y, 20 * s, 0.05f);

    // A centred button stays centred; a stretched dialog covers the window.
    glm::vec2 mid = engine.ui.toWindow(centre("/Canvas/Level5"));
    EXPECT_NEAR(mid.x, c.window.x / 2, 0.05f);
    EXPECT_NEAR(mid.y, c.window.y / 2, 0.05f);
    obj("/Canvas/Dialog").setActive(true);  // laid out as it opens, in the window as it is
    const UiRect& d = obj("/Canvas/Dialog").get<RectTransform>()->rect();
    EXPECT_NEAR(d.size.x, size.x, 0.01f);
    EXPECT_NEAR(d.size.y, size.y, 0.01f);
    // Closed again, or it would cover the corner button tapped at the end of this case.
    obj("/Canvas/Dialog").setActive(false);
    // The label stretched over its button.
    const UiRect& label = obj("/Canvas/Level5/Label").get<RectTransform>()->rect();
    EXPECT_NEAR(label.min.x, obj("/Canvas/Level5").get<RectTransform>()->rect().min.x, 0.01f);

    // Window pixels and canvas points map both ways.
    glm::vec2 p = engine.ui.toCanvas({0, 0});
    EXPECT_NEAR(p.x, 0, 0.01f);
    EXPECT_NEAR(p.y, size.y, 0.5f) << "the window's top is the canvas's top";
    // A point off the centre with different x and y shows up a swapped axis or a missing flip,
    // which a symmetric point could hide.
    glm::vec2 back = engine.ui.toWindow(engine.ui.toCanvas({123, 45}));
    EXPECT_NEAR(back.x, 123, 0.01f);
    EXPECT_NEAR(back.y, 45, 0.01f);

    // And a tap in window pixels at the corner button presses it.
    handler->calls.clear();
    // 30 units in from the corner lies inside the button, which starts 20 units in and is 200 x
    // 100. Multiplying by s turns those units into pixels of this window.
    tap(engine.ui.toCanvas({c.window.x - 30 * s, 30 * s}));
    EXPECT_EQ(calls(), "Settings");
  }
}

// Layout walks only what is switched on; what comes on mid-frame takes its place at once, so it
// is never drawn or hit where it was when it went off (or at nothing, never laid out).
TEST_F(Ui, ABranchSwitchedOnIsLaidOutAtOnceInTheWindowAsItIsNow) {
  // Wider than the reference, so that a place kept from the fixture's first frame would be wrong:
  // the middle is at about 1073 here and at 960 there.
  engine.ui.setWindowSize({2400, 1080});
  engine.frame(1.0f / 60.0f);
  const glm::vec2 size = engine.ui.canvasSize();
  obj("/Canvas/Dialog").setActive(true);  // no frame in between
  const UiRect& d = obj("/Canvas/Dialog").get<RectTransform>()->rect();
  EXPECT_NEAR(d.size.x, size.x, 0.01f);
  // The child has to be laid out along with the branch, not just the object that was switched on.
  EXPECT_NEAR(obj("/Canvas/Dialog/Close").get<RectTransform>()->rect().center().x, size.x / 2, 0.01f);
  tap("/Canvas/Dialog/Close");
  EXPECT_FALSE(obj("/Canvas/Dialog").activeSelf()) << "the close button was where it is drawn";

  // The same for a whole canvas switched off in one window and on in another.
  obj("/Canvas").setActive(false);
  // Resized and framed while the canvas is off, so its rects still belong to the wide window.
  // Settings ended at about 2127 there and has to end at 1900 once the canvas is back on.
  engine.ui.setWindowSize({1280, 720});
  engine.frame(1.0f / 60.0f);
  obj("/Canvas").setActive(true);
  EXPECT_NEAR(obj("/Canvas/Settings").get<RectTransform>()->rect().max().x, engine.ui.canvasSize().x - 20, 0.01f);
}

// A text's fit is kept between frames, and made again when anything it depends on changes.
TEST_F(Ui, ATextIsFittedAgainWhenItsTextSizeBoxOrMeasureChanges) {
  // The label is stretched over the button, so the label's box is changed through the button's
  // sizeDelta.
  Text& label = *obj("/Canvas/Level5/Label").get<Text>();
  RectTransform& button = *obj("/Canvas/Level5").get<RectTransform>();
  label.text = "Level 5";
  EXPECT_EQ(engine.ui.fit(label).text, "Level 5");
  label.text = "Level 5 of the long farm course";
  EXPECT_TRUE(engine.ui.fit(label).shortened) << "a new text is measured";
  button.sizeDelta = {2000, 150};
  // The box comes from the layout, so a new sizeDelta counts after a frame. The changes of text,
  // font size and measure in this test are seen by fit() without one.
  engine.frame(1.0f / 60.0f);
  EXPECT_FALSE(engine.ui.fit(label).shortened) << "a wider box";
  label.fontSize = 200;
  EXPECT_TRUE(engine.ui.fit(label).shortened) << "a bigger font";
  label.fontSize = 40;
  // Reports a huge width for whatever it is given, so the label cannot fit although its text, size
  // and box are unchanged.
  engine.ui.setTextWidth([](std::string_view, float, bool) { return 1e6f; });
  EXPECT_TRUE(engine.ui.fit(label).shortened) << "another measure";
  // An empty function takes the test's measure away again, and the fit made with it must not be
  // kept.
  engine.ui.setTextWidth({});
  EXPECT_FALSE(engine.ui.fit(label).shortened);
}

TEST_F(Ui, AnImageKeepsItsFillWithinZeroAndOne) {
  Image& img = *obj("/Canvas/Backdrop").get<Image>();
  struct Case {
    float set;
    float reads;
  };
  // Values inside the range and both ends come back unchanged; 1.7 is held at 1 and -0.5 at 0.
  const Case cases[] = {{0.4f, 0.4f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {1.7f, 1.0f}, {-0.5f, 0.0f}};
  for (const Case& c : cases) {
    img.setFillAmount(c.set);
    EXPECT_EQ(img.fillAmount(), c.reads) << c.set;
  }
  // Code adds past the end and compares with 1 to mean full.
  img.setFillAmount(0.9f);
  // 0.9 + 0.25 is about 1.15 and is stored as exactly 1, so the comparison with == below holds.
  // Taking 3 from that gives -2, stored as exactly 0.
  img.setFillAmount(img.fillAmount() + 0.25f);
  EXPECT_TRUE(img.fillAmount() == 1.0f);
  img.setFillAmount(img.fillAmount() - 3.0f);
  EXPECT_TRUE(img.fillAmount() == 0.0f);
}

TEST_F(Ui, AFillGivenPastItsEndsByTheSceneReadsWithinZeroAndOne) {
  // The value comes from the scene text here and not from a call to setFillAmount in the test, so
  // loading has to keep the same range. The objects are read straight from the result without
  // being attached.
  SceneLoadResult r = loadSceneText(R"({"objects": [{"components": [{"class": "Image", "fillAmount": 1.5}]},
                                                    {"components": [{"class": "Image", "fillAmount": -0.25}]}]})",
                                    "bars.json", Registry::global());
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.objects[0]->get<Image>()->fillAmount(), 1.0f);
  EXPECT_EQ(r.objects[1]->get<Image>()->fillAmount(), 0.0f);
}

TEST_F(Ui, AClickCallsTheBoundOperationWithItsArgumentAndRunsSetActive) {
  // Level5 has two bindings. The first passes 5 to the handler, the second opens the dialog
  // through a path relative to the button, "../Dialog".
  tap("/Canvas/Level5");
  EXPECT_EQ(calls(), "Level(5)");
  EXPECT_TRUE(obj("/Canvas/Dialog").activeSelf()) << "the second binding opened the dialog";
  // The close button's target "..", its parent, is the dialog itself.
  tap("/Canvas/Dialog/Close");
  EXPECT_FALSE(obj("/Canvas/Dialog").activeSelf());
}

TEST_F(Ui, ANonInteractableButtonDoesNotCall) {
  Button& b = *obj("/Canvas/Level5").get<Button>();
  b.interactable = false;
  // Press and release are sent apart so that the tint can be read in between; tap() would hide
  // that state.
  press(centre("/Canvas/Level5"));
  EXPECT_FALSE(b.pressed());
  EXPECT_EQ(b.tint(), b.disabledColor);
  release(centre("/Canvas/Level5"));
  EXPECT_EQ(calls(), "");
  // The button's second binding must be held back as well, not just the call to the handler.
  EXPECT_FALSE(obj("/Canvas/Dialog").activeSelf());
  b.interactable = true;
  press(centre("/Canvas/Level5"));
  EXPECT_EQ(b.tint(), b.pressedColor);
  release(centre("/Canvas/Level5"));
  // The release ends the pressed look and makes the click, so the tint is back to normal by the
  // time the call is recorded.
  EXPECT_EQ(b.tint(), b.normalColor);
  EXPECT_EQ(calls(), "Level(5)");
}

TEST_F(Ui, ADialogOnTopBlocksTheButtonBelowAndAnInactiveOneDoesNot) {
  obj("/Canvas/Dialog").setActive(true);
  // The dialog has an Image but no Button: it takes the hit and does nothing with it. The point
  // (960, 540) is clear of its close button, which spans 290 to 390 in y.
  EXPECT_EQ(engine.ui.hitTest(*engine.scene(), centre("/Canvas/Level5")), &obj("/Canvas/Dialog"));
  tap("/Canvas/Level5");
  EXPECT_EQ(calls(), "");
  EXPECT_TRUE(stroker->events.empty()) << "the press landed on UI, not on the world";

  obj("/Canvas/Dialog").setActive(false);
  EXPECT_EQ(engine.ui.hitTest(*engine.scene(), centre("/Canvas/Level5")), &obj("/Canvas/Level5"));
  tap("/Canvas/Level5");
  EXPECT_EQ(calls(), "Level(5)");
}

TEST_F(Ui, ACanvasWithAHigherSortingOrderIsOnTop) {
  // 1 has to go first. At -1 the tap reaches Level5 and opens the menu's own dialog, which would
  // then cover the button in a following round whatever the overlay did.
  for (int order : {1, -1}) {
    SCOPED_TRACE(order);
    // The doubled braces are how fmt writes a single one; the lone pair takes the sorting order.
    SceneLoadResult r = loadSceneText(fmt::format(R"({{"objects": [{{"name": "Overlay", "components": [
        {{"class": "Canvas", "sortingOrder": {}}}, {{"class": "RectTransform"}}], "children": [
        {{"name": "Shade", "components": [{{"class": "RectTransform", "sizeDelta": [800, 600]}}, {{"class": "Image"}}]}}]}}]}})",
                                                  order),
                                      "overlay.json", Registry::global());
    ASSERT_TRUE(r.ok()) << r.error;
    Object& overlay = engine.scene()->attach(std::move(r.objects[0]));
    // Lays out the new canvas. Its 800 x 600 shade sits in the middle and covers the whole 300 x
    // 150 button.
    engine.frame(1.0f / 60.0f);
    handler->calls.clear();
    tap("/Canvas/Level5");
    EXPECT_EQ(calls(), order > 0 ? "" : "Level(5)");
    // The overlay must be gone before the next round adds its own, so a frame follows the destroy.
    engine.scene()->destroy(&overlay);
    engine.frame(1.0f / 60.0f);
  }
}

TEST_F(Ui, TextIsNotARaycastTargetUnlessItSaysSo) {
  glm::vec2 onLabel = centre("/Canvas/Level5/Label");
  // The label covers the button completely, yet the hit passes through it, since a Text does not
  // take hits by default.
  EXPECT_EQ(engine.ui.hitTest(*engine.scene(), onLabel), &obj("/Canvas/Level5"));
  obj("/Canvas/Level5/Label").get<Text>()->raycastTarget = true;
  EXPECT_EQ(engine.ui.hitTest(*engine.scene(), onLabel), &obj("/Canvas/Level5/Label"));
  // The label is hit now but has no click of its own, so the press has to climb to its parent for
  // the button to answer.
  tap(onLabel);
  EXPECT_EQ(calls(), "Level(5)") << "the press goes up to the button that holds the label";
}

TEST_F(Ui, AClickIsAReleaseOverThePressedControl) {
  struct Case {
    const char* what;
    std::vector<const char*> path;  // press at the first, move through the rest, release at the last
    const char* calls;
  };
  const Case cases[] = {
      {"release where it was pressed", {"/Canvas/Level5", "/Canvas/Level5"}, "Level(5)"},
      {"slide off and release elsewhere", {"/Canvas/Level5", "/Canvas/Backdrop"}, ""},
      {"slide off and back", {"/Canvas/Level5", "/Canvas/Backdrop", "/Canvas/Level5"}, "Level(5)"},
      {"press elsewhere and release on it", {"/Canvas/Backdrop", "/Canvas/Level5"}, ""},
      {"press one button and release on another", {"/Canvas/Settings", "/Canvas/Level5"}, ""},
  };
  for (const Case& c : cases) {
    handler->calls.clear();
    // A counted click also opens the dialog, which would cover the controls that the next case
    // presses.
    obj("/Canvas/Dialog").setActive(false);
    press(centre(c.path.front()));
    // Sends the points between the first and the last. With two points it sends none, with three
    // just the middle one.
    for (size_t i = 1; i + 1 < c.path.size(); ++i) move(centre(c.path[i]));
    release(centre(c.path.back()));
    EXPECT_EQ(calls(), c.calls) << c.what;
  }
}

TEST_F(Ui, DragAndReleaseGoToThePressedControlWhereverThePointerIs) {
  // The pad keeps the pointer from press to release: the two moves over other controls become two
  // PadDrag calls on the pad.
  press(centre("/Canvas/Pad"));
  move(centre("/Canvas/Settings"));
  move(centre("/Canvas/Level5"));
  release(centre("/Canvas/Level5"));
  EXPECT_EQ(calls(), "PadDown PadDrag PadDrag PadUp") << "no click: it was released off the pad";
  EXPECT_FALSE(obj("/Canvas/Dialog").activeSelf()) << "the button under the release was not clicked";
  handler->calls.clear();
  glm::vec2 p = centre("/Canvas/Pad");
  press(p);
  // Ten units from the centre is still well inside the 300 x 300 pad, so the release counts as a
  // click. PadUp comes before PadClick.
  move(p + glm::vec2(10, 0));
  release(p + glm::vec2(10, 0));
  EXPECT_EQ(calls(), "PadDown PadDrag PadUp PadClick");
}

TEST_F(Ui, APressOnNoUiGoesToTheWorldListeners) {
  glm::vec2 empty{1500, 700};
  // The rest depends on this point being free. It lies right of Level5, which ends at x 1110, and
  // left of and below Settings, which starts at (1700, 960).
  ASSERT_EQ(engine.ui.hitTest(*engine.scene(), empty), nullptr);
  press(empty);
  move(empty + glm::vec2(30, -10));
  // Released at the point of the last move, so no further drag is expected between "drag" and
  // "up".
  release(empty + glm::vec2(30, -10));
  EXPECT_EQ(stroker->events, (std::vector<std::string>{"down", "drag 30 -10", "up"}));

  // UI that takes no presses still keeps them from the world.
  stroker->events.clear();
  tap("/Canvas/Backdrop");
  tap("/Canvas/Level5");
  EXPECT_TRUE(stroker->events.empty());

  // A listener switched off hears nothing.
  stroker->events.clear();
  obj("/Horse").setActive(false);
  tap(empty);
  EXPECT_TRUE(stroker->events.empty());
}

TEST_F(Ui, AnInputFieldTakesTypingWithinItsLimitAndSubmitsTheText) {
  InputField& f = *obj("/Canvas/NameField").get<InputField>();
  Text& shown = *obj("/Canvas/NameField/Text").get<Text>();
  // Typing goes to the focused field, and none has the focus yet, so the text is dropped and not
  // kept for later.
  engine.ui.typeText("ignored");
  EXPECT_EQ(f.text(), "") << "no typing before the field is tapped";
  EXPECT_TRUE(obj("/Canvas/NameField/Placeholder").activeSelf());

  tap("/Canvas/NameField");
  ASSERT_TRUE(f.focused());
  struct Step {
    std::function<void()> act;
    const char* text;
  };
  // The steps run in order on one field, each building on the text left by the last. The limit
  // counts characters and not bytes: "Star" plus the accented letter is five characters in six
  // bytes, so the following "x" is refused, and one backspace removes both bytes.
  const Step steps[] = {
      {[&] { engine.ui.typeText("St"); }, "St"},
      {[&] { engine.ui.typeText("a\tr\n"); }, "Star"},       // control characters are not text
      {[&] { engine.ui.typeText("lights"); }, "Starl"},      // the limit is 5 characters
      {[&] { engine.ui.backspace(); }, "Star"},
      {[&] { engine.ui.typeText("\xC3\xA9"); }, "Star\xC3\xA9"},  // one character, two bytes
      {[&] { engine.ui.typeText("x"); }, "Star\xC3\xA9"},
      {[&] { engine.ui.backspace(); }, "Star"},              // the whole character goes
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(f.text(), s.text);
    // The Text component that draws the field has to follow each edit, not just the field's own
    // value.
    EXPECT_EQ(shown.text, s.text);
  }
  EXPECT_FALSE(obj("/Canvas/NameField/Placeholder").activeSelf());
  // Submitting passes the text to onEndEdit and lets go of the focus, which is why the "x" typed
  // next changes nothing.
  engine.ui.submit();
  EXPECT_EQ(calls(), "SetName(Star)");
  EXPECT_FALSE(f.focused());
  engine.ui.typeText("x");
  EXPECT_EQ(f.text(), "Star");

  // A press elsewhere ends the typing too.
  tap("/Canvas/NameField");
  EXPECT_TRUE(f.focused());
  tap("/Canvas/Backdrop");
  EXPECT_FALSE(f.focused());
  // Two more than the four characters of "Star", so the last two meet an empty text and have to
  // leave it empty. They are called on the field itself, as it no longer has the focus.
  for (int i = 0; i < 6; ++i) f.backspace();
  EXPECT_EQ(f.text(), "");
  EXPECT_TRUE(obj("/Canvas/NameField/Placeholder").activeSelf());
}

TEST_F(Ui, ANonInteractableFieldTakesNoTyping) {
  InputField& f = *obj("/Canvas/NameField").get<InputField>();
  f.interactable = false;
  tap("/Canvas/NameField");
  EXPECT_FALSE(f.focused());
  // Goes straight to the field, past the focus check, so the field itself has to refuse typing
  // while it is not interactable.
  f.type("abc");
  EXPECT_EQ(f.text(), "");
}

TEST_F(Ui, ASceneChangeForgetsThePressAndTheFocus) {
  tap("/Canvas/NameField");
  // Left down on purpose, so that a press is still open when the scene changes.
  press(centre("/Canvas/Pad"));
  engine.setSceneList({{"Empty", "", {}}});
  ASSERT_EQ(engine.openScene(0), "");
  EXPECT_FALSE(engine.ui.pointerIsDown());
  EXPECT_EQ(engine.ui.focusedField(), nullptr);
  // A late release and a frame must not reach the pad of the replaced scene. The fixture's handler
  // and stroker came from that scene too, so they are not read after the change.
  engine.ui.pointerUp(*engine.scene(), {100, 100});
  engine.frame(1.0f / 60.0f);
}

TEST_F(Ui, BadBindingsAreRefusedWhenTheSceneLoads) {
  // Puts the binding on the second object's first component, which gives the path
  // /objects/1/components/0/onClick that each error has to name.
  auto withButton = [](const std::string& binding) {
    return R"({"objects": [{"name": "Handler", "components": [{"class": "UiHandler"}]},
      {"name": "B", "components": [{"class": "Button", "onClick": [)" + binding + "]}]}]}";
  };
  struct Case {
    std::string binding;
    const char* expected;
  };
  // Each text is a part of the message, not the whole. The rows cover unknown operations,
  // arguments that are missing, surplus or of the wrong kind, targets and components that do not
  // exist, and malformed bindings. In the last row the reference is looked up before its kind is
  // judged: the error is the missing object, although SetActive wants true or false.
  const Case cases[] = {
      {R"({"target": "/Handler", "class": "UiHandler", "op": "Gallop"})", "UiHandler has no operation Gallop"},
      {R"({"target": "/Handler", "class": "UiHandler", "op": "LevelButtonClicked"})",
       "UiHandler.LevelButtonClicked takes an integer, the binding gives no argument"},
      {R"({"target": "/Handler", "class": "UiHandler", "op": "LevelButtonClicked", "arg": "5"})",
       "takes an integer, the binding gives a text"},
      {R"({"target": "/Handler", "class": "UiHandler", "op": "SettingsBtnClicked", "arg": 1})",
       "takes no argument, the binding gives an integer"},
      {R"({"target": "/Handler", "class": "Button", "op": "Click"})", "expected an object with a Button component at /Handler"},
      {R"({"target": "/Nowhere", "class": "UiHandler", "op": "SettingsBtnClicked"})", "no object at \"/Nowhere\""},
      {R"({"target": "/Handler", "class": "Object", "op": "SetActive", "arg": 1})", "SetActive takes true or false"},
      {R"({"target": "/Handler", "class": "Object", "op": "Destroy"})", "an object offers only SetActive, not Destroy"},
      {R"({"target": "/Handler", "class": "UiHandler"})", "expected {\"target\": path, \"class\": \"Name\", \"op\""},
      {R"({"target": "/Handler", "class": "UiHandler", "op": "SettingsBtnClicked", "when": 1})", "unknown key \"when\" in a call binding"},
      {R"({"target": "/Handler", "class": "UiHandler", "op": "LevelButtonClicked", "arg": {"ref": "/Handler"}})",
       "takes an integer, the binding gives an object"},
      {R"({"target": "/Handler", "class": "UiHandler", "op": "SettingsBtnClicked", "arg": {"path": "/B"}})",
       "expected an object argument as {\"ref\": \"path\"}"},
      {R"({"target": "/Handler", "class": "Object", "op": "SetActive", "arg": {"ref": "/Nowhere"}})", "no object at \"/Nowhere\""},
  };
  for (const Case& c : cases) {
    SceneLoadResult r = loadSceneText(withButton(c.binding), "buttons.json", Registry::global());
    EXPECT_FALSE(r.ok()) << c.binding;
    EXPECT_NE(r.error.find("buttons.json: at /objects/1/components/0/onClick"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find(c.expected), std::string::npos) << r.error;
  }
}

TEST_F(Ui, ABindingWhoseTargetIsGoneIsLoggedAndSkipped) {
  Button& b = *obj("/Canvas/Level5").get<Button>();
  engine.scene()->destroy(&obj("/Handler"));
  // The binding was resolved while the handler still existed. This frame lets the destruction
  // finish before the click.
  engine.frame(1.0f / 60.0f);
  std::vector<std::string> warnings;
  {
    auto& s = log::sink();
    // The sink is shared by the whole program, so its setting is kept and put back for the tests
    // that follow.
    bool saved = s.toStderr;
    s.toStderr = false;
    // Holds a reference to the local warnings, so it must be cleared before this test returns.
    s.capture = [&](log::Level, std::string_view l) { warnings.emplace_back(l); };
    b.click();
    s.capture = nullptr;
    s.toStderr = saved;
  }
  // Fatal, because the next line reads the first element. Exactly one warning is expected, as the
  // binding to the dialog still has its target.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("the target of LevelButtonClicked is gone"), std::string::npos) << warnings[0];
  EXPECT_TRUE(obj("/Canvas/Dialog").activeSelf()) << "the other binding still ran";
}

}  // namespace
}  // namespace hb
