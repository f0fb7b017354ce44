/*
 * Turns a finger's drag into the values of two virtual axes and moves the stick graphic with it.
 * Every pointer handler ends in write(), which keeps the axes and the stick in step. The axes are
 * registered with the input system on enable and unregistered on disable, but the objects live on
 * for the next enable.
 */
#include "platform/ui/controller_joystick.h"

#include "platform/core/engine_services.h"
#include "platform/input/input.h"
#include "platform/ui/widgets.h"

#include <algorithm>
#include <cmath>

namespace hb {

namespace {

// The drag as a stick deflection: at most 1 long, and still (0) for a point that is not a number.
glm::vec2 withinUnitCircle(glm::vec2 v) {
  // A NaN would fail the length comparison below and be passed on to the axes unchanged.
  if (!std::isfinite(v.x) || !std::isfinite(v.y)) return glm::vec2(0.0f);
  float l = glm::length(v);
  return l > 1.0f ? v / l : v;
}

}  // namespace

// Defined here because the header only forward-declares VirtualAxis, and unique_ptr needs the
// complete type to delete it.
ControllerJoystick::ControllerJoystick() = default;
ControllerJoystick::~ControllerJoystick() = default;

void ControllerJoystick::reflect(ClassBuilder<ControllerJoystick>& c) {
  c.field("MovementRange", &ControllerJoystick::MovementRange)
      .field("HorizontalAxisName", &ControllerJoystick::HorizontalAxisName)
      .field("VerticalAxisName", &ControllerJoystick::VerticalAxisName)
      .field("Stick", &ControllerJoystick::Stick);
}

void ControllerJoystick::onEnable() {
  // The axes are made with the names the scene gave, the first time the pad comes on.
  if (!horizontal_) horizontal_ = std::make_unique<VirtualAxis>(HorizontalAxisName);
  if (!vertical_) vertical_ = std::make_unique<VirtualAxis>(VerticalAxisName);
  if (RectTransform* s = Stick.get()) stickRest_ = s->anchoredPosition;
  engine().input.registerAxis(horizontal_.get());
  engine().input.registerAxis(vertical_.get());
}

void ControllerJoystick::onDisable() {
  // Also puts the stick back at rest, so the next onEnable does not record a displaced position as
  // the resting one.
  write(glm::vec2(0.0f));
  touched_ = false;
  engine().input.unregisterAxis(horizontal_.get());
  engine().input.unregisterAxis(vertical_.get());
}

glm::vec2 ControllerJoystick::value() const {
  return {horizontal_ ? horizontal_->value() : 0.0f, vertical_ ? vertical_->value() : 0.0f};
}

void ControllerJoystick::write(glm::vec2 v) {
  if (horizontal_) horizontal_->Update(v.x);
  if (vertical_) vertical_->Update(v.y);
  if (RectTransform* s = Stick.get()) s->anchoredPosition = stickRest_ + v * std::max(MovementRange, 0.0f);
}

void ControllerJoystick::onPointerDown(const PointerEvent& e) {
  centre_ = e.position;
  touched_ = true;
  write(glm::vec2(0.0f));
}

void ControllerJoystick::onDrag(const PointerEvent& e) {
  // A drag without a press starts its own touch here, so its first value is 0.
  if (!touched_) onPointerDown(e);
  // Keeps the division below from a zero range. With a range of 50, a drag of 30 to the right
  // gives 0.6 and one of 80 gives 1.
  if (MovementRange <= 0.0f) return;
  glm::vec2 v = withinUnitCircle((e.position - centre_) / MovementRange);
  write(v);
}

void ControllerJoystick::onPointerUp(const PointerEvent&) {
  touched_ = false;
  write(glm::vec2(0.0f));
}

}  // namespace hb
