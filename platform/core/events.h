#pragma once
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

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
  // For presses that hit no UI: the world object under the pointer (a ray from the camera the
  // player sees through, against the colliders) and the point on it. Fresh in every event.
  Object* worldObject = nullptr;
  glm::vec3 worldPoint{0.0f};
};

// What lies under a point of the screen in the world.
struct WorldHit {
  Object* object = nullptr;
  glm::vec3 point{0.0f};
};

// What a trigger volume reports about the collider that entered it (or that it entered).
struct TriggerInfo {
  Object* other = nullptr;         // the other collider's object
  Component* otherCollider = nullptr;
  std::string_view tag;            // the other object's tag
  std::string_view name;           // the other object's name
};

}  // namespace hb
