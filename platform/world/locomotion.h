#pragma once
// The ridden horse's locomotion, its rider's input, the orbit camera rig and the AI driver
// (the controller's touch pad, ControllerJoystick, is a UI control: platform/ui).
//
// Directions: an object's forward is its rotation applied to +Z and up is +Y. "Right" is what the
// camera shows on the right of the screen: forward x up (the renderer looks with a right-handed
// look-at), which is the object's local -X. A heading (yaw) of 0 degrees looks along +Z and
// 90 degrees along +X.
#include "platform/core/component.h"
#include "platform/core/registry.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace hb {

class SkinnedMesh;
class Animator;

// Headings on the ground plane, shared by the controller, the rig and the level code.
namespace heading {
// The yaw of a rotation in degrees, in 0 <= yaw < 360 (0: forward along +Z, 90: along +X).
float yawOf(const glm::quat& rotation);
// The rotation that looks along a yaw (no pitch, no roll).
glm::quat fromYaw(float yawDegrees);
// The unit forward of a yaw, and the screen-right beside it.
glm::vec3 forward(float yawDegrees);
glm::vec3 right(float yawDegrees);
// An angle brought into 0 <= a < 360.
float wrap360(float degrees);
// The signed shortest turn from `from` to `to`, in -180 < d <= 180.
float delta(float fromDegrees, float toDegrees);
}  // namespace heading

// The edge of the world on the ground plane (x, z): animals are turned back softly once they come
// within `margin` of it, ever more firmly, and are held at the edge itself. One per scene (on the
// world); a scene without one has no edge.
class PlayArea : public Component {
 public:
  glm::vec2 min{-1000.0f};
  glm::vec2 max{1000.0f};
  float margin = 14.0f;
  static void reflect(ClassBuilder<PlayArea>& c);
  // The way back in at a ground point (unit, or zero well inside) and how deep into the margin
  // the point is (0 at its inner side, 1 at the edge and beyond).
  glm::vec2 inward(glm::vec2 p, float* depth = nullptr) const;
  // The nearest point within the edge.
  glm::vec2 clamp(glm::vec2 p) const;
};

// Moves an animal over the ground: numbered speed sets (1 walk, 2..4 faster gaits), steering from
// a move input relative to the camera, turning, gravity, following the ground, a jump, and
// blocked by solid colliders (through the physics character mover of its object's body).
// Disabling the component makes the animal stand; so does a body whose kinematic flag is set.
//
// Steering: with a `cameraReference` the input is a direction on the ground as the camera sees it
// (y along the camera's forward, x to the screen's right) and the animal turns towards it at
// `turnSpeed`. Without one the input is tank steering: x turns, y moves forward or back.
class AnimalController : public Component {
 public:
  std::vector<float> speedSets{2.4f, 5.5f, 8.5f, 12.0f};  // metres per second of sets 1..4
  float turnSpeed = 150.0f;    // degrees per second
  float acceleration = 10.0f;  // metres per second per second, speeding up
  float deceleration = 14.0f;  // metres per second per second, slowing down
  float backwardSpeed = 1.5f;  // the most it backs up (tank steering), metres per second
  // Take-off speed and gravity: the hooves rise jumpSpeed^2 / (2 gravity) = 1.5 m, enough for a
  // 1.2 m hurdle and for a checkpoint hung 1.5 m up; about 0.7 s in the air.
  float jumpSpeed = 8.5f;
  float gravity = 24.0f;
  // How far a grounded animal follows the ground down (a slope, a step) without falling.
  float groundSnap = 0.5f;
  Ref<Object> cameraReference;  // steering is relative to this object's heading (the camera)

  static void reflect(ClassBuilder<AnimalController>& c);
  void SetSpeedSet(int set);   // 1..4 (1..number of sets); outside is clamped
  int speedSet() const { return speedSet_; }
  // The speed of the current set, metres per second.
  float setSpeed() const;
  // Takes off at the next frame when standing on the ground; ignored in the air.
  void Jump();
  // Set every frame by whoever drives the animal (the rider's input): x right, y forward, each
  // -1..1. While an AI driver holds the animal this input is kept but not followed.
  void setMoveInput(glm::vec2 v) { moveInput_ = v; }
  glm::vec2 moveInput() const { return moveInput_; }
  float currentSpeed() const { return speed_; }
  float verticalSpeed() const { return verticalSpeed_; }
  bool grounded() const { return grounded_; }
  // True while the body's kinematic flag holds the animal where it stands.
  bool frozen() const;

  // An AI driver takes the animal over: while it holds it (and stays enabled) the rider's input is
  // ignored and the animal heads along `worldDirection` on the ground; its length (up to 1) is
  // the throttle. Releasing clears the move input, so the animal slows down and stands.
  void driveToward(const Component& driver, glm::vec3 worldDirection);
  void releaseDriver(const Component& driver);
  bool drivenByAI() const;

  void start() override;
  void onEnable() override;
  void onDisable() override;
  void update() override;

 private:
  // Turns the animal for this frame and returns the speed it should run at.
  float steer(float dt);
  void moveBy(const glm::vec3& horizontal, float dt);
  void writeGait();
  std::optional<float> groundBelow(const glm::vec3& p) const;

  int speedSet_ = 1;
  glm::vec2 moveInput_{0.0f};
  float speed_ = 0.0f;
  float verticalSpeed_ = 0.0f;
  bool grounded_ = true;
  bool jumpRequested_ = false;
  bool jumping_ = false;
  Ref<Component> driver_;
  glm::vec3 driverDirection_{0.0f};
  Ref<SkinnedMesh> mesh_;
  Ref<Animator> animator_;  // the first on its object, found once (components only ever join after it)
  // The scene's version when a part not found was last looked for: a horse without one looks
  // again only once the scene's objects or components changed.
  uint64_t partsSought_ = ~uint64_t{0};
  Ref<PlayArea> playArea_;
};

// The rider's input: feeds the "Horizontal" and "Vertical" axes and the jump key ("Space") to a
// controller every frame while enabled. Disabling it lets go of the controller's input.
class AnimalInput : public Component {
 public:
  Ref<AnimalController> controller;
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  std::string jumpKey = "Space";
  static void reflect(ClassBuilder<AnimalInput>& c);
  void start() override;
  void update() override;
  void onDisable() override;
};

// A third-person camera that orbits a follow target at a horizontal angle and looks at a target.
// Dragging on free screen space turns it. It moves its own object.
//
// While the target moves and nobody has turned the camera for `recenterDelay` seconds, the angle
// swings back behind the target's heading, easing in. The camera never ends inside a solid
// collider or below the ground: a cast from the look point to the camera pulls it in (animals
// and riders that pass between are ignored, so the view does not pump).
class OrbitCameraRig : public Component {
 public:
  float horizontalAngle = 0.0f;  // degrees, 0 looks along +Z
  Ref<Object> Follow;
  Ref<Object> LookAt;
  float distance = 7.5f;
  float height = 3.2f;
  float smoothing = 6.0f;      // how fast it catches up, per second (0: at once)
  float dragDegreesPerUnit = 0.15f;
  float recenterDelay = 1.5f;  // seconds after the last drag before it swings back
  float recenterRate = 2.5f;   // how fast the swing closes the gap, per second (0: never)
  float recenterMinSpeed = 0.8f;  // metres per second the target must move for a swing
  float clearance = 0.35f;     // kept between the camera and what it would go into (at least the near plane's reach)
  static void reflect(ClassBuilder<OrbitCameraRig>& c);
  void onEnable() override;
  void onDisable() override;
  void lateUpdate() override;
  bool handlesPointer() const override { return false; }
  void onDrag(const PointerEvent& e) override;
  // Puts the camera where it belongs at once (no smoothing): a level start.
  void snap();
  // Where the camera is heading for, and the point it looks at (Follow's when LookAt is unset).
  glm::vec3 desiredPosition() const;
  glm::vec3 lookPoint() const;

 private:
  void aim();
  void recenter(float dt);
  // The point on the way from the look point to `wanted` that is clear of solid colliders and
  // above the ground.
  glm::vec3 unobstructed(const glm::vec3& wanted) const;
  // How far the eye stays from what it would go into: the clearance, or more when the camera's
  // near plane reaches further.
  float keepOut() const;
  bool placed_ = false;
  glm::vec3 orbit_{0.0f};  // where the camera would be with nothing in the way, smoothed
  float sinceDrag_ = 1e9f;
  std::optional<glm::vec3> lastFollow_;
};

// Drives a controller along a path of points at a gait while enabled (the AI start of a race).
// Without a `controller` it drives the one on its parent object (it sits under the horse).
class AIDriver : public Component {
 public:
  Ref<AnimalController> controller;
  std::vector<Ref<Object>> path;
  int speedSet = 3;
  float pace = 1.0f;  // the share of the gait's speed it drives at (a rival holding back)
  bool loop = false;
  float arriveRadius = 2.5f;
  static void reflect(ClassBuilder<AIDriver>& c);
  void onEnable() override;
  void onDisable() override;
  void update() override;
  size_t nextPoint() const { return next_; }
  // Every point reached (and not looping).
  bool finished() const { return !loop && next_ >= path.size(); }

 private:
  AnimalController* target() const;
  size_t next_ = 0;
};

}  // namespace hb
