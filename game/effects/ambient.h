#pragma once
// Small behaviours of scenery and effects, each working on its own object: a flickering lantern,
// a scrolling water surface, a spinning rotor, effects that remove or hide themselves, a child
// shown again later, a coat that matches the selected horse, an object that trots after another
// and the class-wide water event raised once a frame.
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/world/components.h"

#include <glm/glm.hpp>

#include <functional>
#include <vector>

namespace hb {

namespace effects {
// Smooth noise of about 0..1, equal for equal arguments.
float noise(float x, float y);
}  // namespace effects

// Flickers the light on its object; optionally jiggles the object's position and pulses the scale
// of `scaleObject` (its own object when unset), all from one smooth noise row of its own.
class LightFlicker : public Component {
 public:
  float initialValue = 0.0f;
  glm::vec3 initialPosition{0.0f};
  glm::vec3 initialScale{0.0f};
  float initialTime = 0.0f;
  Ref<Light> lightRef;
  float amount = 0.01f;
  float speed = 8.0f;
  bool adjustLocation = false;
  float locationAdjustAmount = 1.0f;
  bool adjustScale = false;
  float scaleAdjustAmount = 1.0f;
  Ref<Object> scaleObject;

  static void reflect(ClassBuilder<LightFlicker>& c);
  void start() override;
  void update() override;
};

// Slides the main texture of its renderer along x, `scrollSpeed` texture widths a second.
class TextureOffset : public Component {
 public:
  float scrollSpeed = 0.5f;
  Ref<MeshRenderer> rend;

  static void reflect(ClassBuilder<TextureOffset>& c);
  void start() override;
  void update() override;
};

// Raises the class-wide water event once a frame, after every update. Subscriptions outlive the
// scene: whoever subscribes unsubscribes before it goes.
class WaterHandlerScript : public Component {
 public:
  using WaterOffset = std::function<void()>;
  static int subscribe(WaterOffset handler);
  static void unsubscribe(int id);

  static void reflect(ClassBuilder<WaterHandlerScript>& c);
  void lateUpdate() override;

 private:
  struct Subscriber {
    int id;
    WaterOffset handler;
  };
  static inline std::vector<Subscriber> water_;
  static inline int nextId_ = 1;
};

// Turns its object by x, y, z degrees a frame about its own axes: the rotor follows the frame rate.
class WindTurbine : public Component {
 public:
  float x = 0.0f, y = 0.0f, z = 0.0f;
  static void reflect(ClassBuilder<WindTurbine>& c);
  void update() override;
};

// Removes its object 1 s after it starts (a puff of dust, a one-off effect).
class DestroyScript : public Component {
 public:
  static void reflect(ClassBuilder<DestroyScript>& c);
  void start() override;
  void Remove();
};

// Hides its object 2 s after each time it is shown, so its effect plays for 2 s.
class DisabledParticals : public Component {
 public:
  static void reflect(ClassBuilder<DisabledParticals>& c);
  void onEnable() override;
  void DisabledPartical();
};

// Shows child 0 of its object 15 to 19 whole seconds after it is enabled, once per enabling.
class AgainActiveScript : public Component {
 public:
  bool isActive = false;
  static void reflect(ClassBuilder<AgainActiveScript>& c);
  void onEnable() override;
  void Active();
};

// Gives the horse mesh on its object the coat of the selected horse, coat n - 1 for horse n.
class TextureChangeScript : public Component {
 public:
  std::vector<glm::vec4> mat;
  static void reflect(ClassBuilder<TextureChangeScript>& c);
  void onEnable() override;
};

// Trots after `Target` at 1 unit a second until it is closer than 1.6 units, waits, and sets off
// again once the target is 1.6 units or more away.
class FollowScript : public Component {
 public:
  static constexpr float kNear = 1.6f;
  static constexpr float kSpeed = 1.0f;
  Ref<Object> Target;
  bool isDis = false;
  static void reflect(ClassBuilder<FollowScript>& c);
  void start() override;
  void update() override;
};

}  // namespace hb
