#pragma once
// The on-screen touch joystick of the ride. A finger pressed on its area places the joystick
// under the finger; dragging moves the stick within `MovementRange` of the centre of its travel
// and writes -1..1 into the "Horizontal" and "Vertical" registry axes; lifting the finger puts
// everything back at rest. The first drag of a ride removes the event trigger wired to the
// joystick, so the hints tied to its pointer events stop once the player steers.
//
// Base and stick are sibling rectangles under one parent, so their anchored positions share one
// frame: the spring of the stick is measured as the difference of the two.
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/input/input.h"
#include "platform/ui/widgets.h"
#include "platform/world/components.h"
#include "platform/ui/controller_joystick.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>

namespace hb {

// A two-bit set of the axes the stick may move along.
enum class ControlMovementDirection { Horizontal = 1, Vertical = 2, Both = 3 };

inline bool hasDirection(ControlMovementDirection set, ControlMovementDirection d) {
  return (static_cast<int>(set) & static_cast<int>(d)) != 0;
}

template <>
struct EnumNames<ControlMovementDirection> {
  static constexpr std::pair<const char*, ControlMovementDirection> names[] = {
      {"Horizontal", ControlMovementDirection::Horizontal},
      {"Vertical", ControlMovementDirection::Vertical},
      {"Both", ControlMovementDirection::Both}};
};

class SimpleJoystick : public Component {
 public:
  Ref<Camera> CurrentEventCamera;
  float MovementRange = 50.0f;
  std::string HorizontalAxisName = "Horizontal";
  std::string VerticalAxisName = "Vertical";
  bool HideOnRelease = false;
  bool MoveBase = true;
  bool SnapsToFinger = true;
  ControlMovementDirection JoystickMoveAxis = ControlMovementDirection::Both;
  Ref<Image> JoystickBase;
  Ref<Image> Stick;
  Ref<RectTransform> TouchZone;
  int currentLevel = 0;
  int currentMode = 0;
  glm::vec2 _initialStickPosition{0.0f};
  glm::vec2 _intermediateStickPosition{0.0f};
  glm::vec2 _initialBasePosition{0.0f};
  Ref<RectTransform> _baseTransform;
  Ref<RectTransform> _stickTransform;
  float _oneOverMovementRange = 0.0f;
  std::unique_ptr<VirtualAxis> horizontalAxis;
  std::unique_ptr<VirtualAxis> verticalAxis;
  Ref<Object> PlayerAnimator;
  Ref<Object> childAnimator;
  // Class-wide ride flags, shared by every joystick and kept across scene changes. `IsDis` is
  // true while a finger steers (the daily quests count ridden distance with it).
  static inline bool walk = true;
  static inline bool run = false;
  static inline bool IsDis = false;
  static inline bool DoubleDis = false;
  Ref<AudioSource> StepSound;
  int tutocount = 0;

  static void reflect(ClassBuilder<SimpleJoystick>& c);
  void awake() override;
  void onEnable() override;
  void onDisable() override;
  bool handlesPointer() const override { return true; }
  void onPointerDown(const PointerEvent& e) override;
  void onDrag(const PointerEvent& e) override;
  void onPointerUp(const PointerEvent& e) override;
  void Hide(bool isHidden);

 private:
  void takeCamera(const PointerEvent& e);
};

// The locomotion controller's own joystick, with the one operation the game adds to it: on the
// tutorial level it drops the event trigger wired to that joystick (the scene wires the call to
// one of the joystick's events).
class TutorialFalse : public ControllerJoystick {
 public:
  static void reflect(ClassBuilder<TutorialFalse>& c);
  // The operation "TutorialFalse".
  void dropTutorialTrigger();
};

}  // namespace hb
