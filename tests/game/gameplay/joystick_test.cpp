// The touch joystick: snapping to the finger, the stick's range, the base that follows, locked
// axes, release, the class-wide flags and the event trigger removed by the first drag.
#include "gameplay_fixture.h"

namespace hb::test {
namespace {

// A canvas with a 600 x 600 touch pad at the bottom left; base and stick rest at its centre
// (300, 300). A hint object is switched on by the pad's event trigger when pressed.
class JoystickTest : public ::testing::Test {
 protected:
  JoystickTest() {
    registerGameClasses(Registry::global());
    engine.store = store.get();
  }

  // Assembles the canvas detached from the scene and attaches it last, so whatever `configure`
  // changes is in place before the joystick sets itself up. Every call opens a new empty scene,
  // which lets a test build again without releasing the earlier touch.
  SimpleJoystick& build(const std::function<void(SimpleJoystick&)>& configure = {}) {
    Scene& s = engine.openEmptyScene("Joystick");
    addTutorialLevel(s);
    auto canvas = std::make_unique<Object>("Canvas");
    canvas->add<Canvas>();
    canvas->add<RectTransform>();
    Object& pad = canvas->addChild("Pad");
    auto& rect = pad.add<RectTransform>();
    // Anchors and pivot at zero pin the pad to the canvas corner, so it spans 0 to 600 both ways
    // and the points used in the tests are also positions on the pad.
    rect.anchorMin = rect.anchorMax = rect.pivot = glm::vec2(0.0f);
    rect.sizeDelta = {600.0f, 600.0f};
    pad.add<Image>();
    Object& hint = canvas->addChild("Hint");
    hint.setActive(false);
    auto& trigger = pad.add<EventTrigger>();
    // A press on the pad calls SetActive(true) on the hint, so the hint's state tells whether the
    // event trigger is still there and working.
    CallBinding showHint;
    showHint.className = "Object";
    showHint.op = "SetActive";
    showHint.targetObject = &hint;
    showHint.arg = true;
    trigger.pointerDown.push_back(showHint);
    auto& j = pad.add<SimpleJoystick>();
    auto image = [&](const char* name, float size) {
      Object& o = pad.addChild(name);
      o.add<RectTransform>().sizeDelta = {size, size};
      return &o.add<Image>();
    };
    j.JoystickBase = image("Base", 200.0f);
    j.Stick = image("Stick", 80.0f);
    if (configure) configure(j);
    s.attach(std::move(canvas));
    engine.frame(kDt);
    return j;
  }

  // The first level, whose hints end when the player first steers.
  static void addTutorialLevel(Scene& s) {
    auto level = std::make_unique<Object>("Level1");
    level->setActive(false);
    auto& rules = level->add<LevelDefinition>();
    rules.level = 1;
    rules.steeringEndsHints = true;
    s.attach(std::move(level));
  }

  Object& obj(std::string_view path) { return *engine.scene()->find(path); }
  glm::vec2 basePoint() { return obj("/Canvas/Pad/Base").get<RectTransform>()->worldPoint(); }
  glm::vec2 stickPoint() { return obj("/Canvas/Pad/Stick").get<RectTransform>()->worldPoint(); }
  float axis(const char* name) { return engine.input.axis(name); }

  // Touches go through the UI, which finds the pad under the point, so a press has to fall within
  // the pad to reach the joystick.
  void press(glm::vec2 p) { engine.ui.pointerDown(*engine.scene(), p); }
  void drag(glm::vec2 p) { engine.ui.pointerMove(*engine.scene(), p); }
  void release(glm::vec2 p) { engine.ui.pointerUp(*engine.scene(), p); }

  QuietLog quiet;
  // Declared before the engine, which holds a plain pointer to it: members are destroyed in
  // reverse order, so the store outlives the engine.
  std::unique_ptr<ProgressStore> store = ProgressStore::inMemory();
  Engine engine;
};

TEST_F(JoystickTest, AxesAreRegisteredWhileThePadIsActive) {
  build();
  EXPECT_TRUE(engine.input.isRegistered("Horizontal"));
  EXPECT_TRUE(engine.input.isRegistered("Vertical"));
  obj("/Canvas/Pad").setActive(false);
  EXPECT_FALSE(engine.input.isRegistered("Horizontal"));
  EXPECT_FALSE(engine.input.isRegistered("Vertical"));
  obj("/Canvas/Pad").setActive(true);
  EXPECT_TRUE(engine.input.isRegistered("Horizontal"));
}

// The base jumps to the finger together with the stick, so the offset between them is zero: the
// axis stays at 0 and IsDis stays false.
TEST_F(JoystickTest, PressSnapsBaseAndStickUnderTheFingerWithoutSteering) {
  build();
  EXPECT_EQ(basePoint(), glm::vec2(300, 300));
  press({200, 150});
  EXPECT_EQ(basePoint(), glm::vec2(200, 150));
  EXPECT_EQ(stickPoint(), glm::vec2(200, 150));
  EXPECT_EQ(axis("Horizontal"), 0.0f);
  EXPECT_FALSE(SimpleJoystick::IsDis);
}

// The range is 50 units and an axis is the stick's offset from the base divided by it: 12.5 gives
// 0.25, and (-15, -20) gives -0.3 and -0.4. A drag of 100 is held to 1; a movable base then trails
// by the extra 50, while a fixed one stops the stick at 50. A locked axis drops the other
// component, so (20, 40) gives 0.4 or 0.8 alone.
TEST_F(JoystickTest, DragsWithinAndBeyondTheRange) {
  struct Case {
    const char* what;
    bool moveBase;
    ControlMovementDirection axes;
    glm::vec2 to;  // offset from the press
    float horizontal, vertical;
    glm::vec2 baseMoved, stickAt;  // base offset and stick offset from the press point
  };
  const Case cases[] = {
      {"a quarter range right", true, ControlMovementDirection::Both, {12.5f, 0}, 0.25f, 0, {0, 0}, {12.5f, 0}},
      {"half a range down-left", true, ControlMovementDirection::Both, {-15, -20}, -0.3f, -0.4f, {0, 0}, {-15, -20}},
      {"twice the range: the base follows", true, ControlMovementDirection::Both, {100, 0}, 1, 0, {50, 0}, {100, 0}},
      {"twice the range, base fixed: the stick stops at the rim", false, ControlMovementDirection::Both, {100, 0}, 1, 0,
       {0, 0}, {50, 0}},
      {"horizontal only", true, ControlMovementDirection::Horizontal, {20, 40}, 0.4f, 0, {0, 0}, {20, 0}},
      {"vertical only", true, ControlMovementDirection::Vertical, {20, 40}, 0, 0.8f, {0, 0}, {0, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    build([&](SimpleJoystick& j) {
      j.MoveBase = c.moveBase;
      j.JoystickMoveAxis = c.axes;
    });
    glm::vec2 at{250, 250};
    press(at);
    drag(at + c.to);
    EXPECT_NEAR(axis("Horizontal"), c.horizontal, 1e-5f);
    EXPECT_NEAR(axis("Vertical"), c.vertical, 1e-5f);
    EXPECT_NEAR(basePoint().x, at.x + c.baseMoved.x, 1e-3f);
    EXPECT_NEAR(basePoint().y, at.y + c.baseMoved.y, 1e-3f);
    EXPECT_NEAR(stickPoint().x, at.x + c.stickAt.x, 1e-3f);
    EXPECT_NEAR(stickPoint().y, at.y + c.stickAt.y, 1e-3f);
    EXPECT_TRUE(SimpleJoystick::IsDis);
  }
}

// The second drag gives 10 / 50 = 0.2. Measured from the press point it would be 60 units, beyond
// the range, and the axis would read 1.
TEST_F(JoystickTest, TheBaseCarriesOnFromWhereItWasDragged) {
  build();
  press({250, 250});
  drag({350, 250});  // base now centred at 300
  drag({310, 250});  // 10 right of the new centre
  EXPECT_NEAR(axis("Horizontal"), 0.2f, 1e-5f);
  EXPECT_NEAR(basePoint().x, 300.0f, 1e-3f);
}

TEST_F(JoystickTest, ReleaseReturnsEverythingToRest) {
  build();
  press({250, 250});
  // Far enough beyond the range to pull the base along, so the release has to undo a moved base as
  // well as a moved stick.
  drag({400, 330});
  ASSERT_NE(axis("Horizontal"), 0.0f);
  release({400, 330});
  EXPECT_EQ(axis("Horizontal"), 0.0f);
  EXPECT_EQ(axis("Vertical"), 0.0f);
  EXPECT_FALSE(SimpleJoystick::IsDis);
  // Back to the resting centre of the pad, not to the point that was pressed.
  EXPECT_EQ(basePoint(), glm::vec2(300, 300));
  EXPECT_EQ(stickPoint(), glm::vec2(300, 300));
  // The next touch measures from its own press point again.
  press({100, 100});
  drag({110, 100});
  EXPECT_NEAR(axis("Horizontal"), 0.2f, 1e-5f);
}

TEST_F(JoystickTest, WithoutSnappingAPressSteersAtOnce) {
  build([](SimpleJoystick& j) { j.SnapsToFinger = false; });
  // The base stays at (300, 300), so the press is itself an offset of 20 and steers by 20 / 50 =
  // 0.4 without any drag.
  press({320, 300});
  EXPECT_NEAR(axis("Horizontal"), 0.4f, 1e-5f);
  EXPECT_EQ(basePoint(), glm::vec2(300, 300));
  EXPECT_TRUE(SimpleJoystick::IsDis);
}

TEST_F(JoystickTest, HideOnReleaseShowsTheJoystickOnlyWhileTouched) {
  build([](SimpleJoystick& j) { j.HideOnRelease = true; });
  // Hidden from set-up on, before the first touch.
  EXPECT_FALSE(obj("/Canvas/Pad/Base").activeSelf());
  EXPECT_FALSE(obj("/Canvas/Pad/Stick").activeSelf());
  press({200, 200});
  EXPECT_TRUE(obj("/Canvas/Pad/Base").activeSelf());
  EXPECT_TRUE(obj("/Canvas/Pad/Stick").activeSelf());
  release({200, 200});
  EXPECT_FALSE(obj("/Canvas/Pad/Base").activeSelf());
}

TEST_F(JoystickTest, CreatingAJoystickResetsTheClassWideFlags) {
  // These flags are static and outlive any one joystick, so they are first set to the opposite of
  // what a new joystick must leave.
  SimpleJoystick::IsDis = true;
  SimpleJoystick::run = true;
  SimpleJoystick::walk = false;
  build();
  EXPECT_FALSE(SimpleJoystick::IsDis);
  EXPECT_FALSE(SimpleJoystick::run);
  EXPECT_TRUE(SimpleJoystick::walk);
  EXPECT_FALSE(SimpleJoystick::DoubleDis);
}

TEST_F(JoystickTest, PressKeepsTheLastEventCamera) {
  SimpleJoystick& j = build();
  Object& camObject = engine.scene()->root().addChild("Camera");
  Camera& camera = camObject.add<Camera>();
  PointerEvent e;
  e.position = {200, 200};
  e.pressCamera = &camera;
  // Events are handed straight to the joystick so that the test can choose their camera. A later
  // event without a camera must not clear the one already kept.
  j.onPointerDown(e);
  EXPECT_EQ(j.CurrentEventCamera.get(), &camera);
  e.pressCamera = nullptr;
  j.onDrag(e);
  EXPECT_EQ(j.CurrentEventCamera.get(), &camera);
}

// The mode's level key is written by nothing, so every level counts as the first here.
TEST_F(JoystickTest, FirstDragRemovesTheEventTrigger) {
  struct Case {
    const char* what;
    int currentLevel;
    int modeLevel;  // stored "CurrentLevel1", or -1 for none
    bool removed;
  };
  for (Case c : {Case{"level 1", 1, -1, true}, Case{"level 7", 7, -1, true},
                 Case{"the mode's level key says 3", 1, 3, false}}) {
    SCOPED_TRACE(c.what);
    // Assigning a new store destroys the old one, so the engine has to be pointed at its
    // replacement before anything reads from it.
    store = ProgressStore::inMemory();
    engine.store = store.get();
    keys::set(*store, keys::CurrentLevel, c.currentLevel);
    // With -1 the key stays absent, which counts as the first level whatever CurrentLevel says; a
    // stored 3 is what keeps the trigger.
    if (c.modeLevel >= 0) keys::set(*store, keys::currentLevelForModeKey(1), c.modeLevel);
    build();
    press({200, 200});
    EXPECT_TRUE(obj("/Canvas/Hint").activeSelf()) << "the trigger runs until the first drag";
    // Switched off by hand so that the second press shows whether the trigger still fires.
    obj("/Canvas/Hint").setActive(false);
    drag({210, 200});
    release({210, 200});
    // A frame passes before the look-up, so a removal put off until the end of the frame is seen
    // as well.
    engine.frame(kDt);
    EXPECT_EQ(obj("/Canvas/Pad").get<EventTrigger>() == nullptr, c.removed);
    press({200, 200});
    EXPECT_EQ(obj("/Canvas/Hint").activeSelf(), !c.removed);
    release({200, 200});
  }
}

// The locomotion controller's own pad drops its event trigger on the tutorial level only.
TEST_F(JoystickTest, TutorialFalseDropsTheTriggerOnTheFirstLevel) {
  // Unlike the joystick's first drag, this pad goes by CurrentLevel itself: level 1 loses the
  // trigger and level 4 keeps it.
  for (int level : {1, 4}) {
    SCOPED_TRACE(level);
    keys::set(*store, keys::CurrentLevel, level);
    Scene& s = engine.openEmptyScene("Pad");
    addTutorialLevel(s);
    Object& pad = s.root().addChild("ControllerPad");
    pad.add<RectTransform>();
    pad.add<EventTrigger>();
    auto& tf = pad.add<TutorialFalse>();
    EXPECT_EQ(Registry::call(tf, "TutorialFalse"), "");
    engine.frame(kDt);
    EXPECT_EQ(pad.get<EventTrigger>() == nullptr, level == 1);
  }
}

}  // namespace
}  // namespace hb::test
