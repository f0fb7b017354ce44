#pragma once
#include <glm/vec2.hpp>

#include <string_view>

namespace hb {

class Object;
class Component;

// A pointer (mouse or finger) event in canvas units, origin bottom-left, y up.
struct PointerEvent {
  int pointerId = 0;
  glm::vec2 position{0.0f};
  glm::vec2 delta{0.0f};
  glm::vec2 pressPosition{0.0f};
  Component* pressCamera = nullptr;  // the camera the event was seen through, if any
};

// What a trigger volume reports about the collider that entered it (or that it entered).
struct TriggerInfo {
  Object* other = nullptr;         // the other collider's object
  Component* otherCollider = nullptr;
  std::string_view tag;            // the other object's tag
  std::string_view name;           // the other object's name
};

}  // namespace hb
