#include "game/gameplay/joystick.h"

#include "game/gameplay/level_definition.h"
#include "game/state/keys.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/store/progress_store.h"

#include <algorithm>
#include <cmath>

namespace hb {

namespace {

constexpr const char* kTag = "joystick";

RectTransform* rectOf(const Ref<Image>& image) {
  Image* i = image.get();
  return i ? i->object().get<RectTransform>() : nullptr;
}

// Sets a rectangle's anchored position and lays it out again at once, so a later event in the
// same frame sees where it is now.
void moveTo(RectTransform* rt, glm::vec2 anchored) {
  if (!rt) return;
  rt->anchoredPosition = anchored;
  Object* parent = rt->object().parent();
  if (auto* parentRect = parent ? parent->get<RectTransform>() : nullptr) rt->layout(parentRect->rect());
}

// On a level whose hints end at the first steer, the pad's event trigger goes.
void endSteeringHints(Object& pad, int level) {
  auto* trigger = pad.get<EventTrigger>();
  if (!trigger || !pad.scene()) return;
  const LevelDefinition* definition = LevelDefinition::find(*pad.scene(), level);
  if (definition && definition->steeringEndsHints) pad.destroyComponent(trigger);
}

}  // namespace

void SimpleJoystick::reflect(ClassBuilder<SimpleJoystick>& c) {
  using J = SimpleJoystick;
  c.field("CurrentEventCamera", &J::CurrentEventCamera)
      .field("MovementRange", &J::MovementRange)
      .field("HorizontalAxisName", &J::HorizontalAxisName)
      .field("VerticalAxisName", &J::VerticalAxisName)
      .field("HideOnRelease", &J::HideOnRelease)
      .field("MoveBase", &J::MoveBase)
      .field("SnapsToFinger", &J::SnapsToFinger)
      .field("JoystickMoveAxis", &J::JoystickMoveAxis)
      .field("JoystickBase", &J::JoystickBase, Required)
      .field("Stick", &J::Stick, Required)
      .field("TouchZone", &J::TouchZone)
      .field("currentLevel", &J::currentLevel)
      .field("currentMode", &J::currentMode)
      .field("_initialStickPosition", &J::_initialStickPosition)
      .field("_intermediateStickPosition", &J::_intermediateStickPosition)
      .field("_initialBasePosition", &J::_initialBasePosition)
      .field("_baseTransform", &J::_baseTransform)
      .field("_stickTransform", &J::_stickTransform)
      .field("_oneOverMovementRange", &J::_oneOverMovementRange)
      .field("PlayerAnimator", &J::PlayerAnimator)
      .field("childAnimator", &J::childAnimator)
      .field("StepSound", &J::StepSound)
      .field("tutocount", &J::tutocount)
      .op("Hide", &J::Hide);
}

void SimpleJoystick::awake() {
  _stickTransform = rectOf(Stick);
  _baseTransform = rectOf(JoystickBase);
  if (!_stickTransform || !_baseTransform)
    log::error(kTag, "{}: JoystickBase and Stick must be images with a RectTransform", object().path());
  if (RectTransform* stick = _stickTransform.get()) {
    _initialStickPosition = stick->anchoredPosition;
    _intermediateStickPosition = _initialStickPosition;
    stick->anchoredPosition = _initialStickPosition;
  }
  if (RectTransform* base = _baseTransform.get()) {
    _initialBasePosition = base->anchoredPosition;
    base->anchoredPosition = _initialBasePosition;
  }
  if (!(MovementRange > 0.0f)) {
    log::error(kTag, "{}: MovementRange must be above 0, not {}; using 50", object().path(), MovementRange);
    MovementRange = 50.0f;
  }
  _oneOverMovementRange = 1.0f / MovementRange;
  if (HideOnRelease) Hide(true);
  walk = true;
  run = false;
  IsDis = false;
  DoubleDis = false;
}

void SimpleJoystick::onEnable() {
  if (!horizontalAxis) horizontalAxis = std::make_unique<VirtualAxis>(HorizontalAxisName);
  if (!verticalAxis) verticalAxis = std::make_unique<VirtualAxis>(VerticalAxisName);
  EngineServices& e = engine();
  e.input.registerAxis(horizontalAxis.get());
  e.input.registerAxis(verticalAxis.get());
  currentMode = keys::get(*e.store, keys::SelectedMode);
  // The level key of the mode ("CurrentLevel1" for mode 1) is written by nothing, so this reads
  // 1 on every level. A negative mode names no key at all and reads the same default.
  currentLevel = currentMode >= 0 ? keys::get(*e.store, keys::currentLevelForModeKey(currentMode))
                                  : keys::currentLevelForModeKey(0).def;
}

void SimpleJoystick::onDisable() {
  // A finger still on the stick when the ride ends must not keep counting riding distance.
  IsDis = false;
  EngineServices& e = engine();
  e.input.unregisterAxis(horizontalAxis.get());
  e.input.unregisterAxis(verticalAxis.get());
}

void SimpleJoystick::takeCamera(const PointerEvent& e) {
  if (auto* camera = dynamic_cast<Camera*>(e.pressCamera)) CurrentEventCamera = camera;
}

void SimpleJoystick::onPointerDown(const PointerEvent& e) {
  if (HideOnRelease) Hide(false);
  if (!SnapsToFinger) {
    onDrag(e);
    return;
  }
  takeCamera(e);
  // The joystick comes to the finger; the axes stay at rest until it moves.
  if (RectTransform* base = _baseTransform.get()) base->setWorldPoint(e.position);
  if (RectTransform* stick = _stickTransform.get()) {
    stick->setWorldPoint(e.position);
    _intermediateStickPosition = stick->anchoredPosition;
  }
}

void SimpleJoystick::onDrag(const PointerEvent& e) {
  takeCamera(e);
  RectTransform* stick = _stickTransform.get();
  RectTransform* base = _baseTransform.get();
  if (!stick) return;
  stick->setWorldPoint(e.position);

  glm::vec2 p = stick->anchoredPosition;
  if (!hasDirection(JoystickMoveAxis, ControlMovementDirection::Horizontal)) p.x = _intermediateStickPosition.x;
  if (!hasDirection(JoystickMoveAxis, ControlMovementDirection::Vertical)) p.y = _intermediateStickPosition.y;
  moveTo(stick, p);

  glm::vec2 d = p - _intermediateStickPosition;
  float r = glm::length(d);
  if (r > MovementRange) {
    glm::vec2 u = d / r;
    if (MoveBase && SnapsToFinger) {
      // The stick stays under the finger and the base follows it.
      glm::vec2 shift = u * (r - MovementRange);
      if (base) moveTo(base, base->anchoredPosition + shift);
      _intermediateStickPosition += shift;
    } else {
      moveTo(stick, _intermediateStickPosition + u * MovementRange);
    }
  }

  glm::vec2 f = stick->anchoredPosition - _intermediateStickPosition;
  float horizontal = std::clamp(f.x * _oneOverMovementRange, -1.0f, 1.0f);
  float vertical = std::clamp(f.y * _oneOverMovementRange, -1.0f, 1.0f);
  if (horizontalAxis) horizontalAxis->Update(horizontal);
  if (verticalAxis) verticalAxis->Update(vertical);
  IsDis = true;

  // `currentLevel` comes from the mode's level key, which nothing writes: it names level 1, so
  // the first drag ends the hints on every level.
  endSteeringHints(object(), currentLevel);
}

void SimpleJoystick::onPointerUp(const PointerEvent&) {
  moveTo(_baseTransform.get(), _initialBasePosition);
  moveTo(_stickTransform.get(), _initialStickPosition);
  _intermediateStickPosition = _initialStickPosition;
  if (verticalAxis) verticalAxis->Update(0.0f);
  if (horizontalAxis) horizontalAxis->Update(0.0f);
  if (HideOnRelease) Hide(true);
  IsDis = false;
}

void SimpleJoystick::Hide(bool isHidden) {
  if (Image* base = JoystickBase.get()) base->object().setActive(!isHidden);
  if (Image* stick = Stick.get()) stick->object().setActive(!isHidden);
}

void TutorialFalse::reflect(ClassBuilder<TutorialFalse>& c) {
  c.inherit<ControllerJoystick>().op("TutorialFalse", &TutorialFalse::dropTutorialTrigger);
}

void TutorialFalse::dropTutorialTrigger() {
  endSteeringHints(object(), keys::get(*engine().store, keys::CurrentLevel));
}

}  // namespace hb
