#pragma once
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/ui/widgets.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>

namespace hb {

class VirtualAxis;

// The locomotion controller's own touch pad: a finger pressed on its rectangle is the centre,
// dragging away writes the offset over `MovementRange` (clamped to -1..1) into two registry axes;
// lifting the finger writes 0. The optional `Stick` rectangle follows the finger within the range.
// The game derives from it to add its own operations.
class ControllerJoystick : public Component {
 public:
  float MovementRange = 50.0f;
  std::string HorizontalAxisName = "Horizontal";
  std::string VerticalAxisName = "Vertical";
  Ref<RectTransform> Stick;

  ControllerJoystick();
  ~ControllerJoystick() override;
  static void reflect(ClassBuilder<ControllerJoystick>& c);
  void onEnable() override;
  void onDisable() override;
  bool handlesPointer() const override { return true; }
  void onPointerDown(const PointerEvent& e) override;
  void onDrag(const PointerEvent& e) override;
  void onPointerUp(const PointerEvent& e) override;
  glm::vec2 value() const;
  bool touched() const { return touched_; }

 private:
  void write(glm::vec2 v);
  std::unique_ptr<VirtualAxis> horizontal_;
  std::unique_ptr<VirtualAxis> vertical_;
  glm::vec2 centre_{0.0f};
  glm::vec2 stickRest_{0.0f};
  bool touched_ = false;
};

}  // namespace hb
