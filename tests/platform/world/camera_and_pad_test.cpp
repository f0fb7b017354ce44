// The orbit camera rig (where it stands, how it follows, how a drag turns it) and the locomotion
// controller's touch pad.
#include "world_support.h"

#include "platform/ui/controller_joystick.h"
#include "platform/ui/widgets.h"

namespace hb {
namespace {

using test::flat;

// A target and a main camera whose rig follows it. No frame has run when a test body starts, so
// the rig is not in place until the test calls snap() or runs one.
class OrbitCameraRigTest : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    target = &make("Target", {10.0f, 1.0f, 5.0f});
    Object& cam = make("Main Camera");
    cam.add<Camera>().isMain = true;
    rig = &cam.add<OrbitCameraRig>();
    rig->Follow = target;
  }
  // The camera looks along its local +Z, so turning that axis by the world rotation gives the
  // direction it faces.
  glm::vec3 cameraForward() const { return rig->object().worldRotation() * glm::vec3(0, 0, 1); }
  Object* target = nullptr;
  OrbitCameraRig* rig = nullptr;
};

TEST_F(OrbitCameraRigTest, ItStandsBehindTheTargetAtItsAngleAndLooksAtIt) {
  struct Case {
    float angle;
    glm::vec3 expected;
  };
  // Distance 7.5 behind along the angle's heading, 3.2 above the target.
  const Case cases[] = {
      {0.0f, {10.0f, 4.2f, -2.5f}},
      {90.0f, {2.5f, 4.2f, 5.0f}},
      {180.0f, {10.0f, 4.2f, 12.5f}},
      {270.0f, {17.5f, 4.2f, 5.0f}},
  };
  // At 90 degrees the heading is +X, so the camera stands back towards -X: 10 - 7.5 = 2.5, with z
  // still 5. The height is 1 + 3.2 = 4.2 at each angle.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    rig->horizontalAngle = c.angle;
    rig->snap();
    glm::vec3 at = rig->object().worldPosition();
    EXPECT_LT(glm::distance(at, c.expected), 1e-4f) << at.x << " " << at.y << " " << at.z;
    // Both vectors have unit length, so the dot product is the cosine of the angle between them;
    // 0.99999 allows about a quarter of a degree.
    EXPECT_GT(glm::dot(cameraForward(), glm::normalize(target->worldPosition() - at)), 0.99999f);
    EXPECT_NEAR(heading::yawOf(rig->object().worldRotation()), c.angle, 1e-3f)
        << "the camera's heading is the angle, so camera-relative steering follows the rig";
  }
}

TEST_F(OrbitCameraRigTest, ALookAtTargetTurnsTheCameraButNotWhereItStands) {
  // The head is 3 further along +Z than the target, so a rig that measured its place from LookAt
  // would stand at z 0.5 instead of -2.5.
  Object& head = make("Head", {10.0f, 2.5f, 8.0f});
  rig->LookAt = &head;
  rig->horizontalAngle = 0.0f;
  rig->snap();
  glm::vec3 at = rig->object().worldPosition();
  EXPECT_LT(glm::distance(at, glm::vec3(10.0f, 4.2f, -2.5f)), 1e-4f);
  EXPECT_GT(glm::dot(cameraForward(), glm::normalize(head.worldPosition() - at)), 0.99999f);
}

TEST_F(OrbitCameraRigTest, ItStartsInPlaceThenFollowsSmoothlyAtAnyFrameRate) {
  // One sixtieth of a second at the default 60 fps is exactly one frame.
  run(1.0f / 60.0f);
  EXPECT_LT(glm::distance(rig->object().worldPosition(), rig->desiredPosition()), 1e-4f)
      << "the first frame places it at once";
  // The target jumps 10 m: the camera catches up by exp(-smoothing t), whatever the frame rate.
  for (float fps : {30.0f, 60.0f, 144.0f}) {
    SCOPED_TRACE(fps);
    // Clears the lag left by the previous rate, so each pass measures just its own 10 m jump.
    rig->snap();
    target->transform().position.z += 10.0f;
    // Half a second is 15, 30 or 72 frames, yet each rate must leave 10 * exp(-3), about 0.5 m.
    // Closing a fixed fraction per frame would fail here, since more frames would close more of
    // the gap.
    run(0.5f, fps);
    float behind = glm::distance(rig->object().worldPosition(), rig->desiredPosition());
    EXPECT_NEAR(behind, 10.0f * std::exp(-6.0f * 0.5f), 0.02f);
  }
  // And it stays put while the game clock is stopped.
  target->transform().position.x += 5.0f;
  engine.clock.speed = 0.0f;
  // The camera is now well over a metre from where it wants to be, so any frame that let time pass
  // would move it. That is why the comparison can be exact.
  glm::vec3 at = rig->object().worldPosition();
  run(0.5f);
  EXPECT_EQ(rig->object().worldPosition(), at);
  engine.clock.speed = 1.0f;
}

TEST_F(OrbitCameraRigTest, DraggingOnFreeScreenSpaceTurnsIt) {
  rig->horizontalAngle = 350.0f;
  run(0.1f);
  engine.ui.pointerDown(*scene, {600.0f, 500.0f});
  engine.ui.pointerMove(*scene, {700.0f, 520.0f});  // 100 units right: 15 degrees
  EXPECT_NEAR(rig->horizontalAngle, 5.0f, 1e-3f) << "wrapped past 360";
  // The 200 units back are worth 30 degrees: 5 - 30 = -25, which wraps to 335. The 20 units of
  // vertical travel in the first move turned nothing.
  engine.ui.pointerMove(*scene, {500.0f, 520.0f});
  EXPECT_NEAR(rig->horizontalAngle, 335.0f, 1e-3f);
  engine.ui.pointerUp(*scene, {500.0f, 520.0f});
  // The drag changes the angle at once, but the position only eases after it as frames run.
  run(1.0f);
  EXPECT_LT(glm::distance(rig->object().worldPosition(), rig->desiredPosition()), 0.05f) << "and moves round";
}

TEST_F(OrbitCameraRigTest, DragsThatStartOnAControlOrWhileDisabledLeaveIt) {
  // A canvas with a button in the bottom-left corner.
  Object& canvas = make("Canvas");
  canvas.add<Canvas>();
  Object& button = canvas.addChild("Button");
  auto& rt = button.add<RectTransform>();
  // Zero anchors and pivot pin the button's own corner to the canvas corner, so it covers 0 to 200
  // on both axes and the press at (100, 100) lands on it.
  rt.anchorMin = rt.anchorMax = rt.pivot = {0.0f, 0.0f};
  rt.sizeDelta = {200.0f, 200.0f};
  button.add<Image>();
  button.add<Button>();
  run(0.1f);
  engine.ui.pointerDown(*scene, {100.0f, 100.0f});
  // The pointer leaves the button, but the drag still belongs to the control that took the press.
  // On free space these 300 units would have turned the rig 45 degrees.
  engine.ui.pointerMove(*scene, {400.0f, 100.0f});
  engine.ui.pointerUp(*scene, {400.0f, 100.0f});
  EXPECT_EQ(rig->horizontalAngle, 0.0f) << "the press went to the button";

  rig->setEnabled(false);
  engine.ui.pointerDown(*scene, {900.0f, 600.0f});
  engine.ui.pointerMove(*scene, {1000.0f, 600.0f});
  engine.ui.pointerUp(*scene, {1000.0f, 600.0f});
  EXPECT_EQ(rig->horizontalAngle, 0.0f) << "a disabled rig listens to nothing";

  rig->setEnabled(true);
  // This repeats the press and move made while the rig was disabled. Turning now shows that the
  // spot is free screen space and that the disabled state alone held the rig back.
  engine.ui.pointerDown(*scene, {900.0f, 600.0f});
  engine.ui.pointerMove(*scene, {1000.0f, 600.0f});
  EXPECT_NEAR(rig->horizontalAngle, 15.0f, 1e-3f);
}

TEST_F(OrbitCameraRigTest, CameraRelativeSteeringFollowsADraggedRig) {
  Horse h = makeHorse({10.0f, 0.0f, 5.0f});
  rig->Follow = h.object;
  // The controller reads its move input relative to this object, so the input can stay at (0, 1)
  // while the drag changes the course.
  h.controller->cameraReference = &rig->object();
  h.controller->SetSpeedSet(2);
  h.controller->setMoveInput({0.0f, 1.0f});
  run(0.5f);
  engine.ui.pointerDown(*scene, {600.0f, 500.0f});
  engine.ui.pointerMove(*scene, {1200.0f, 500.0f});  // 90 degrees round
  engine.ui.pointerUp(*scene, {1200.0f, 500.0f});
  // Lets the horse come round first; a displacement that included the turn would not point along
  // 90 degrees.
  run(2.0f);
  glm::vec3 from = h.position();
  run(1.0f);
  glm::vec3 moved = glm::normalize(flat(h.position() - from));
  EXPECT_GT(glm::dot(moved, heading::forward(90.0f)), 0.999f) << "forward on the stick is away from the camera";
}

// ---- the locomotion controller's touch pad -------------------------------------------------

class ControllerJoystickTest : public test::WorldTest {
 protected:
  // The pad covers 100 to 500 on both axes, which puts (300, 300) at its middle, and its child is
  // handed to the joystick as the stick to move.
  void SetUp() override {
    WorldTest::SetUp();
    Object& canvas = make("Canvas");
    canvas.add<Canvas>();
    pad = &canvas.addChild("Pad");
    auto& rt = pad->add<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = {0.0f, 0.0f};
    rt.anchoredPosition = {100.0f, 100.0f};
    rt.sizeDelta = {400.0f, 400.0f};
    pad->add<Image>();
    Object& stick = pad->addChild("Stick");
    stickRect = &stick.add<RectTransform>();
    stickRect->anchoredPosition = {0.0f, 0.0f};
    joystick = &pad->add<ControllerJoystick>();
    joystick->Stick = stickRect;
    run(0.1f);
  }
  // Reads through the engine's input, so the tests check what the pad published and not its
  // internal state.
  glm::vec2 axes() const { return {engine.input.axis("Horizontal"), engine.input.axis("Vertical")}; }
  Object* pad = nullptr;
  RectTransform* stickRect = nullptr;
  ControllerJoystick* joystick = nullptr;
};

TEST_F(ControllerJoystickTest, DraggingFromThePressWritesTheAxesWithinTheRange) {
  const glm::vec2 press{300.0f, 300.0f};
  engine.ui.pointerDown(*scene, press);
  EXPECT_EQ(axes(), glm::vec2(0.0f)) << "a press alone is the centre";
  struct Case {
    glm::vec2 finger;
    glm::vec2 expected;
  };
  // Each offset is taken from the press and divided by a range of 50: 25 / 50 = 0.5 and -40 / 50 =
  // -0.8. The diagonal offset (200, 200) is cut by its length, not per axis, giving 0.7071 twice.
  // The last case shows that overshoot is not remembered.
  const Case cases[] = {
      {{325.0f, 300.0f}, {0.5f, 0.0f}},
      {{300.0f, 260.0f}, {0.0f, -0.8f}},
      {{400.0f, 300.0f}, {1.0f, 0.0f}},          // beyond the range: full
      {{500.0f, 500.0f}, {0.7071f, 0.7071f}},   // and a diagonal never more than full
      {{290.0f, 305.0f}, {-0.2f, 0.1f}},
  };
  for (const Case& c : cases) {
    engine.ui.pointerMove(*scene, c.finger);
    EXPECT_NEAR(axes().x, c.expected.x, 1e-3f) << c.finger.x << " " << c.finger.y;
    EXPECT_NEAR(axes().y, c.expected.y, 1e-3f) << c.finger.x << " " << c.finger.y;
    EXPECT_NEAR(glm::distance(stickRect->anchoredPosition, c.expected * joystick->MovementRange), 0.0f, 0.1f)
        << "the stick shows it";
  }
  engine.ui.pointerUp(*scene, {290.0f, 305.0f});
  EXPECT_EQ(axes(), glm::vec2(0.0f));
  EXPECT_EQ(stickRect->anchoredPosition, glm::vec2(0.0f));
  EXPECT_FALSE(joystick->touched());
}

TEST_F(ControllerJoystickTest, ADisabledPadLeavesTheAxesToTheKeyboard) {
  engine.ui.pointerDown(*scene, {300.0f, 300.0f});
  engine.ui.pointerMove(*scene, {350.0f, 300.0f});
  // The axis must be at full here, or the zero expected after the pad goes away would prove
  // nothing.
  ASSERT_EQ(axes().x, 1.0f);
  pad->setActive(false);
  EXPECT_FALSE(engine.input.isRegistered("Horizontal"));
  EXPECT_EQ(axes().x, 0.0f) << "lifted when it went away";
  // Set only after the zero check, because a device value would hide an axis the pad had left
  // pushed.
  engine.input.setDeviceAxis("Horizontal", -1.0f);
  EXPECT_EQ(axes().x, -1.0f);
  pad->setActive(true);
  EXPECT_TRUE(engine.input.isRegistered("Horizontal"));
}

TEST_F(ControllerJoystickTest, DraggingThePadRidesTheHorse) {
  Horse h = makeHorse();
  Object& rider = make("Rider");
  rider.add<AnimalInput>().controller = h.controller;
  engine.ui.pointerDown(*scene, {300.0f, 300.0f});
  // Straight up by more than the range gives a full vertical axis, which AnimalInput passes to the
  // horse's controller; the horse was made with yaw 0, so it rides along +Z.
  engine.ui.pointerMove(*scene, {300.0f, 400.0f});
  run(1.0f);
  EXPECT_GT(h.position().z, 1.5f);
  engine.ui.pointerUp(*scene, {300.0f, 400.0f});
  run(1.0f);
  EXPECT_EQ(h.controller->currentSpeed(), 0.0f);
}

TEST_F(OrbitCameraRigTest, ItSwingsBackBehindARidingTargetAfterTheHandLetsGo) {
  // The target rides along +Z (heading 0); the player has turned the camera 90 degrees round.
  run(0.1f);
  engine.ui.pointerDown(*scene, {600.0f, 500.0f});
  engine.ui.pointerMove(*scene, {1200.0f, 500.0f});
  engine.ui.pointerUp(*scene, {1200.0f, 500.0f});
  ASSERT_NEAR(rig->horizontalAngle, 90.0f, 1e-3f);
  // Moves the target 8 m per second at 60 fps; run() calls it after each frame.
  auto ride = [&] { target->transform().position.z += 8.0f / 60.0f; };
  run(1.4f, 60.0f, ride);
  EXPECT_NEAR(rig->horizontalAngle, 90.0f, 1e-3f) << "not before the delay: the player may still be looking";
  // The swing has to begin between 1.4 and 1.8 seconds of riding, so a change to the delay or the
  // easing can break these bounds.
  run(0.4f, 60.0f, ride);
  EXPECT_GT(rig->horizontalAngle, 60.0f) << "it eases in rather than snapping round";
  EXPECT_LT(rig->horizontalAngle, 90.0f);
  run(3.0f, 60.0f, ride);
  // The signed difference between headings is used because 359 degrees is only 1 away from 0.
  EXPECT_LT(std::abs(heading::delta(rig->horizontalAngle, 0.0f)), 3.0f) << "back behind the target";

  // Standing still, a turned camera stays where the player left it.
  engine.ui.pointerDown(*scene, {600.0f, 500.0f});
  engine.ui.pointerMove(*scene, {900.0f, 500.0f});
  engine.ui.pointerUp(*scene, {900.0f, 500.0f});
  run(4.0f);
  // The drag adds 300 * 0.15 = 45 to whatever the swing left over, hence the wider tolerance. Four
  // seconds is well past the delay that set off the swing while riding.
  EXPECT_NEAR(rig->horizontalAngle, 45.0f, 0.5f);
}

}  // namespace
}  // namespace hb
