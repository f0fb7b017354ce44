#include "platform/world/locomotion.h"

#include "platform/core/engine_services.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_scene.h"
#include "platform/physics/physics_world.h"
#include "platform/time/clock.h"
#include "platform/ui/ui_system.h"
#include "platform/world/components.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace hb {

// ---- headings -------------------------------------------------------------------------------

namespace heading {

float wrap360(float d) {
  if (!std::isfinite(d)) return 0.0f;
  float a = std::fmod(d, 360.0f);
  if (a < 0.0f) a += 360.0f;
  if (a >= 360.0f) a = 0.0f;  // -1e-8 wraps to 360 in float
  return a;
}

float delta(float from, float to) {
  float d = wrap360(to - from);
  return d > 180.0f ? d - 360.0f : d;
}

float yawOf(const glm::quat& q) {
  glm::vec3 f = q * glm::vec3(0, 0, 1);
  // Looking straight up or down: the rotated up shows where the heading points.
  if (f.x * f.x + f.z * f.z < 1e-8f) f = q * glm::vec3(0, f.y > 0.0f ? -1.0f : 1.0f, 0);
  return wrap360(glm::degrees(std::atan2(f.x, f.z)));
}

glm::quat fromYaw(float yaw) { return glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)); }

glm::vec3 forward(float yaw) {
  float r = glm::radians(yaw);
  return {std::sin(r), 0.0f, std::cos(r)};
}

glm::vec3 right(float yaw) { return glm::cross(forward(yaw), glm::vec3(0, 1, 0)); }

}  // namespace heading

namespace {

// The character body a controller moves through the physics mover, if its object has one.
struct CharacterBody {
  PhysicsWorld* world = nullptr;
  BodyId id;
  explicit operator bool() const { return world && id; }
};

CharacterBody characterBodyOf(const Component& c) {
  PhysicsScene* s = PhysicsScene::of(c);
  if (!s) return {};
  return {s, s->characterOf(c.object())};
}

// The body on the animal's own object, when it is in play.
Rigidbody* bodyComponentOf(const Component& c) {
  Rigidbody* rb = c.object().get<Rigidbody>();
  return rb && rb->isActiveAndEnabled() ? rb : nullptr;
}

glm::vec2 clampLength(glm::vec2 v, float maxLength) {
  if (!std::isfinite(v.x) || !std::isfinite(v.y)) return glm::vec2(0.0f);
  float l = glm::length(v);
  return l > maxLength ? v * (maxLength / l) : v;
}

// Moves `value` towards `target` by at most `step`.
float approach(float value, float target, float step) {
  if (value < target) return std::min(target, value + step);
  return std::max(target, value - step);
}

}  // namespace

// ---- AnimalController ----------------------------------------------------------------------

void AnimalController::reflect(ClassBuilder<AnimalController>& c) {
  c.field("speedSets", &AnimalController::speedSets)
      .field("turnSpeed", &AnimalController::turnSpeed)
      .field("acceleration", &AnimalController::acceleration)
      .field("deceleration", &AnimalController::deceleration)
      .field("backwardSpeed", &AnimalController::backwardSpeed)
      .field("jumpSpeed", &AnimalController::jumpSpeed)
      .field("gravity", &AnimalController::gravity)
      .field("groundSnap", &AnimalController::groundSnap)
      .field("cameraReference", &AnimalController::cameraReference)
      .op("SetSpeedSet", &AnimalController::SetSpeedSet)
      .op("Jump", &AnimalController::Jump);
}

void AnimalController::SetSpeedSet(int set) {
  int sets = std::max(1, static_cast<int>(speedSets.size()));
  speedSet_ = std::clamp(set, 1, sets);
}

float AnimalController::setSpeed() const {
  if (speedSets.empty()) return 0.0f;
  size_t i = static_cast<size_t>(std::clamp(speedSet_, 1, static_cast<int>(speedSets.size())) - 1);
  return std::max(0.0f, speedSets[i]);
}

void AnimalController::Jump() { jumpRequested_ = true; }

bool AnimalController::frozen() const {
  // The flag as the game set it: the world only hears of a field change at the next step.
  Rigidbody* rb = bodyComponentOf(*this);
  return rb && rb->isKinematic;
}

void AnimalController::driveToward(const Component& driver, glm::vec3 worldDirection) {
  driver_ = const_cast<Component*>(&driver);
  worldDirection.y = 0.0f;
  if (!std::isfinite(worldDirection.x) || !std::isfinite(worldDirection.z)) worldDirection = glm::vec3(0.0f);
  float l = glm::length(worldDirection);
  driverDirection_ = l > 1.0f ? worldDirection / l : worldDirection;
}

void AnimalController::releaseDriver(const Component& driver) {
  if (driver_.id() != driver.id()) return;
  driver_ = nullptr;
  driverDirection_ = glm::vec3(0.0f);
  moveInput_ = glm::vec2(0.0f);
}

bool AnimalController::drivenByAI() const {
  Component* d = driver_.get();
  return d && d->isActiveAndEnabled();
}

// ---- PlayArea --------------------------------------------------------------------------------

void PlayArea::reflect(ClassBuilder<PlayArea>& c) {
  c.field("min", &PlayArea::min).field("max", &PlayArea::max).field("margin", &PlayArea::margin);
}

glm::vec2 PlayArea::inward(glm::vec2 p, float* depth) const {
  const float m = std::max(margin, 1e-3f);
  // How far into the margin on each side; the sides overlap at the corners.
  const glm::vec2 lo = glm::clamp((min + glm::vec2(m) - p) / m, 0.0f, 1.0f);
  const glm::vec2 hi = glm::clamp((p - (max - glm::vec2(m))) / m, 0.0f, 1.0f);
  const glm::vec2 push = lo - hi;
  const float d = std::max(std::max(lo.x, lo.y), std::max(hi.x, hi.y));
  if (depth) *depth = d;
  const float l = glm::length(push);
  return l > 1e-6f ? push / l : glm::vec2(0.0f);
}

glm::vec2 PlayArea::clamp(glm::vec2 p) const { return glm::clamp(p, min, max); }

// ---- AnimalController ----------------------------------------------------------------------

void AnimalController::start() {
  if (Scene* scene = object().scene()) playArea_ = scene->single<PlayArea>();
  // Scene data faults that would make the animal fight its own physics.
  Rigidbody* rb = object().get<Rigidbody>();
  if (rb && !rb->isCharacter && !rb->isKinematic)
    log::warn("AnimalController", "{}: its Rigidbody is dynamic, so physics moves it and not the controller; "
              "set isCharacter", object().path());
  Collider* solid = nullptr;
  for (auto& comp : object().components())
    if (auto* col = dynamic_cast<Collider*>(comp.get()); col && !col->isTrigger()) solid = col;
  if (solid && !rb)
    log::warn("AnimalController", "{}: a solid {} without a Rigidbody (isCharacter) is ground it would stand on; "
              "add the Rigidbody", object().path(), solid->className());
}

void AnimalController::onEnable() { writeGait(); }

void AnimalController::onDisable() {
  // A disabled animal stands: no speed, no gait, nothing carried over to the next enable.
  speed_ = 0.0f;
  jumpRequested_ = false;
  writeGait();
}

float AnimalController::steer(float dt) {
  Object& self = object();
  float yaw = heading::yawOf(self.worldRotation());
  float target = 0.0f;

  // The direction wanted on the ground, when the input is one (AI or camera-relative).
  std::optional<glm::vec3> wanted;
  if (drivenByAI()) {
    wanted = driverDirection_;
  } else {
    glm::vec2 in = clampLength(moveInput_, 1.0f);
    if (Object* cam = cameraReference.get()) {
      float camYaw = heading::yawOf(cam->worldRotation());
      wanted = heading::forward(camYaw) * in.y + heading::right(camYaw) * in.x;
    } else {
      // Tank steering: right on the stick turns towards the screen's right (yaw goes down).
      yaw = heading::wrap360(yaw - in.x * turnSpeed * dt);
      target = in.y >= 0.0f ? in.y * setSpeed() : in.y * std::min(backwardSpeed, setSpeed());
    }
  }

  if (wanted) {
    float amount = std::min(1.0f, glm::length(*wanted));
    if (amount > 1e-3f) {
      float wantedYaw = heading::wrap360(glm::degrees(std::atan2(wanted->x, wanted->z)));
      float err = heading::delta(yaw, wantedYaw);
      float step = turnSpeed * dt;
      yaw = heading::wrap360(yaw + std::clamp(err, -step, step));
      // A horse takes a sharp turn slowly rather than running a wide circle round its goal.
      float remaining = std::abs(heading::delta(yaw, wantedYaw));
      float slow = std::clamp(std::cos(glm::radians(remaining)), 0.25f, 1.0f);
      target = amount * setSpeed() * slow;
    }
  }

  // Near the world's edge the animal turns back in by itself, harder the nearer it comes, so the
  // rider meets a gentle curve and never a wall or a drop.
  if (const PlayArea* area = playArea_.get(); area && speed_ > 0.1f) {
    const glm::vec3 p = self.worldPosition();
    float depth = 0.0f;
    const glm::vec2 in = area->inward({p.x, p.z}, &depth);
    const glm::vec3 fwd = heading::forward(yaw);
    if (depth > 0.0f && fwd.x * in.x + fwd.z * in.y < 0.5f) {
      const float inYaw = heading::wrap360(glm::degrees(std::atan2(in.x, in.y)));
      const float step = 2.5f * turnSpeed * depth * dt;
      yaw = heading::wrap360(yaw + std::clamp(heading::delta(yaw, inYaw), -step, step));
    }
  }

  self.setWorldRotation(heading::fromYaw(yaw));
  return target;
}

void AnimalController::update() {
  float dt = engine().clock.deltaTime;
  if (dt <= 0.0f) return;
  if (frozen()) {
    // Held by the kinematic flag: it stands where it is, even while enabled.
    speed_ = 0.0f;
    verticalSpeed_ = 0.0f;
    jumpRequested_ = false;
    writeGait();
    return;
  }

  float target = steer(dt);
  // Speed changes only with hooves on the ground; in the air the animal keeps its momentum.
  if (grounded_) {
    bool slowing = std::abs(target) < std::abs(speed_) || target * speed_ < 0.0f;
    speed_ = approach(speed_, target, (slowing ? deceleration : acceleration) * dt);
  }

  if (jumpRequested_ && grounded_) {
    verticalSpeed_ = jumpSpeed;
    grounded_ = false;
    jumping_ = true;
  }
  jumpRequested_ = false;

  glm::vec3 fwd = heading::forward(heading::yawOf(object().worldRotation()));
  moveBy(fwd * speed_ * dt, dt);
  writeGait();
}

std::optional<float> AnimalController::groundBelow(const glm::vec3& p) const {
  if (PhysicsWorld* w = engine().physics()) {
    if (auto h = w->groundHeightBelow(p + glm::vec3(0, groundSnap, 0))) return h;
  }
  // No physics ground below: the level's flat ground at y = 0.
  if (p.y >= -groundSnap) return 0.0f;
  return std::nullopt;
}

void AnimalController::moveBy(const glm::vec3& horizontal, float dt) {
  Object& self = object();
  // Constant gravity, integrated exactly over the frame so the jump is the same at any frame rate.
  float rise = verticalSpeed_ * dt - 0.5f * gravity * dt * dt;
  float vNext = verticalSpeed_ - gravity * dt;
  bool wasGrounded = grounded_;

  if (CharacterBody body = characterBodyOf(*this)) {
    // The object is where the game put it: a level start places the horse between steps.
    BodyPose pose = body.world->transform(body.id);
    if (pose.position != self.worldPosition()) body.world->setTransform(body.id, self.worldPosition(), self.worldRotation());
    glm::vec3 desired = horizontal + glm::vec3(0, rise, 0);
    CharacterMove m = body.world->moveCharacter(body.id, desired, dt);
    self.setWorldPosition(m.position);
    if (m.blocked && dt > 0.0f) {
      // Held up by a wall: the gait shows what it really covers, not a gallop on the spot.
      glm::vec3 fwd = heading::forward(heading::yawOf(self.worldRotation()));
      float real = glm::dot(glm::vec3(m.displacement.x, 0.0f, m.displacement.z), fwd) / dt;
      speed_ = speed_ >= 0.0f ? std::clamp(real, 0.0f, speed_) : std::clamp(real, speed_, 0.0f);
    }
    grounded_ = m.grounded && vNext <= 0.0f;
    verticalSpeed_ = grounded_ ? 0.0f : vNext;
    if (m.hitCeiling && verticalSpeed_ > 0.0f) verticalSpeed_ = 0.0f;
  } else {
    glm::vec3 p = self.worldPosition() + horizontal;
    p.y += rise;
    std::optional<float> ground = groundBelow(p);
    bool descending = vNext <= 0.0f;
    if (ground && descending && (p.y <= *ground || (wasGrounded && p.y - *ground <= groundSnap))) {
      // Landed, or walking down a slope or a step small enough to follow.
      p.y = *ground;
      grounded_ = true;
      verticalSpeed_ = 0.0f;
    } else {
      grounded_ = false;
      verticalSpeed_ = vNext;
    }
    self.setWorldPosition(p);
  }
  if (grounded_) jumping_ = false;
  if (const PlayArea* area = playArea_.get()) {
    glm::vec3 p = self.worldPosition();
    const glm::vec2 held = area->clamp({p.x, p.z});
    if (held.x != p.x || held.y != p.z) self.setWorldPosition({held.x, p.y, held.y});
  }
}

void AnimalController::writeGait() {
  float shown = isActiveAndEnabled() ? speed_ : 0.0f;
  SkinnedMesh* mesh = mesh_.get();
  Animator* a = animator_.get();
  if (!mesh || !a) {
    const Scene* scene = object().scene();
    const uint64_t version = scene ? scene->version() : ~uint64_t{0};
    if (!scene || version != partsSought_) {
      if (!mesh) mesh_ = mesh = object().getInChildren<SkinnedMesh>();
      if (!a) animator_ = a = object().get<Animator>();
      partsSought_ = version;
    }
  }
  if (mesh) {
    mesh->speed = shown;
    mesh->grounded = grounded_;
    mesh->verticalSpeed = verticalSpeed_;
  }
  if (a) {
    float walk = speedSets.empty() ? 0.0f : speedSets.front();
    bool moving = std::abs(shown) > 0.1f;
    bool running = moving && std::abs(shown) > walk + 0.5f;
    a->SetBool("Walk", moving && !running);
    a->SetBool("Run", running);
    a->SetBool("Jump", isActiveAndEnabled() && jumping_);
  }
}

// ---- AnimalInput ---------------------------------------------------------------------------

void AnimalInput::reflect(ClassBuilder<AnimalInput>& c) {
  c.field("controller", &AnimalInput::controller, Required)
      .field("horizontalAxis", &AnimalInput::horizontalAxis)
      .field("verticalAxis", &AnimalInput::verticalAxis)
      .field("jumpKey", &AnimalInput::jumpKey);
}

void AnimalInput::start() {
  if (!controller.get()) log::warn("AnimalInput", "{} has no `controller` to feed", object().path());
}

void AnimalInput::update() {
  AnimalController* c = controller.get();
  if (!c) return;
  const Input& in = engine().input;
  c->setMoveInput({in.axis(horizontalAxis), in.axis(verticalAxis)});
  if (in.keyDown(jumpKey)) c->Jump();
}

void AnimalInput::onDisable() {
  // The rider lets go: the last stick position must not keep the horse running.
  if (AnimalController* c = controller.get()) c->setMoveInput(glm::vec2(0.0f));
}

// ---- OrbitCameraRig ------------------------------------------------------------------------

void OrbitCameraRig::reflect(ClassBuilder<OrbitCameraRig>& c) {
  c.field("horizontalAngle", &OrbitCameraRig::horizontalAngle)
      .field("Follow", &OrbitCameraRig::Follow)
      .field("LookAt", &OrbitCameraRig::LookAt)
      .field("distance", &OrbitCameraRig::distance)
      .field("height", &OrbitCameraRig::height)
      .field("smoothing", &OrbitCameraRig::smoothing)
      .field("dragDegreesPerUnit", &OrbitCameraRig::dragDegreesPerUnit)
      .field("recenterDelay", &OrbitCameraRig::recenterDelay)
      .field("recenterRate", &OrbitCameraRig::recenterRate)
      .field("recenterMinSpeed", &OrbitCameraRig::recenterMinSpeed)
      .field("clearance", &OrbitCameraRig::clearance)
      .op("snap", &OrbitCameraRig::snap);
}

void OrbitCameraRig::onEnable() { engine().ui.addWorldListener(this); }

void OrbitCameraRig::onDisable() { engine().ui.removeWorldListener(this); }

void OrbitCameraRig::onDrag(const PointerEvent& e) {
  horizontalAngle = heading::wrap360(horizontalAngle + e.delta.x * dragDegreesPerUnit);
  sinceDrag_ = 0.0f;
}

glm::vec3 OrbitCameraRig::desiredPosition() const {
  Object* f = Follow.get();
  if (!f) return object().worldPosition();
  return f->worldPosition() - heading::forward(horizontalAngle) * distance + glm::vec3(0, height, 0);
}

glm::vec3 OrbitCameraRig::lookPoint() const {
  if (Object* l = LookAt.get()) return l->worldPosition();
  if (Object* f = Follow.get()) return f->worldPosition();
  return object().worldPosition() + heading::forward(horizontalAngle);
}

void OrbitCameraRig::aim() {
  Object& self = object();
  glm::vec3 dir = lookPoint() - self.worldPosition();
  if (glm::dot(dir, dir) < 1e-8f) {
    self.setWorldRotation(heading::fromYaw(horizontalAngle));
    return;
  }
  dir = glm::normalize(dir);
  glm::vec3 up(0, 1, 0);
  // Straight above or below the target: keep the orbit's heading as the camera's up.
  if (std::abs(dir.y) > 0.9999f) up = heading::forward(horizontalAngle);
  self.setWorldRotation(glm::quatLookAtLH(dir, up));  // local +Z along dir
}

namespace {

// Things that move about on their own (the horse itself, rivals, animals) do not push the camera
// in: only the still world does. Each of them is a character body, colliders on its children
// included.
bool blocksCamera(uint64_t colliderUser) {
  auto* collider = dynamic_cast<Collider*>(detail::lookupLive(colliderUser));
  if (!collider) return true;
  for (const Object* o = &collider->object(); o; o = o->parent())
    if (const Rigidbody* rb = o->get<Rigidbody>(); rb && rb->isCharacter) return false;
  return true;
}

}  // namespace

float OrbitCameraRig::keepOut() const {
  float r = clearance;
  // The near plane must stay clear too: its corners are further from the eye than its centre,
  // the more so on a wide phone held sideways.
  if (const Camera* cam = object().get<Camera>()) {
    constexpr float kWidestAspect = 2.3f;
    const float n = std::max(cam->nearClip, 0.0f);
    const float halfHeight = n * std::tan(glm::radians(std::clamp(cam->fieldOfView, 5.0f, 170.0f)) * 0.5f);
    r = std::max(r, std::sqrt(n * n + halfHeight * halfHeight * (1.0f + kWidestAspect * kWidestAspect)) + 0.05f);
  }
  return r;
}

glm::vec3 OrbitCameraRig::unobstructed(const glm::vec3& wanted) const {
  PhysicsWorld* world = engine().physics();
  if (!world) return wanted;
  const glm::vec3 from = lookPoint();
  const float radius = keepOut();
  glm::vec3 to = wanted;
  const glm::vec3 span = to - from;
  const float length = glm::length(span);
  if (length > 1e-4f) {
    const glm::vec3 dir = span / length;
    // A ball as wide as the near plane, so a post or a wall's edge beside the line pulls in too.
    // What the ball already touches at the look point (the horse's head against a wall) would
    // stop it at once: those are left to a plain ray, which only meets them further out.
    std::vector<uint64_t> atStart;
    for (const RayHit& h : world->overlapSphere(from, radius, true))
      if (blocksCamera(h.user)) atStart.push_back(h.user);
    auto skip = [&](uint64_t user) {
      return !blocksCamera(user) || std::find(atStart.begin(), atStart.end(), user) != atStart.end();
    };
    if (std::optional<RayHit> hit = world->sphereCast(from, to, radius, skip, true))
      to = from + dir * hit->distance;
    if (!atStart.empty()) {
      glm::vec3 start = from;
      for (int i = 0; i < 6; ++i) {
        std::optional<RayHit> hit = world->raycast(start, to + dir * radius);
        if (!hit) break;
        if (blocksCamera(hit->user)) {
          to = from + dir * std::max(glm::dot(hit->point - from, dir) - radius, 0.0f);
          break;
        }
        start = hit->point + dir * 0.05f;
      }
    }
  }
  // Never under the ground (terrain, a slope behind the horse).
  // Searched from the look point's height, so a roof or a canopy above the camera is not ground.
  const glm::vec3 probe(to.x, std::max(to.y, from.y), to.z);
  to.y = std::max(to.y, world->groundHeightBelow(probe).value_or(0.0f) + radius);
  return to;
}

void OrbitCameraRig::recenter(float dt) {
  Object* f = Follow.get();
  const glm::vec3 now = f->worldPosition();
  float speed = 0.0f;
  if (lastFollow_ && dt > 0.0f) {
    glm::vec3 moved = now - *lastFollow_;
    moved.y = 0.0f;
    speed = glm::length(moved) / dt;
  }
  lastFollow_ = now;
  sinceDrag_ += dt;
  if (recenterRate <= 0.0f || sinceDrag_ < recenterDelay || speed < recenterMinSpeed) return;
  const float behind = heading::yawOf(f->worldRotation());
  const float gap = heading::delta(horizontalAngle, behind);
  // Eases in over the first half second after the delay, so the swing never starts with a jolt.
  const float easeIn = std::min(1.0f, (sinceDrag_ - recenterDelay) / 0.5f);
  const float k = (1.0f - std::exp(-recenterRate * dt)) * easeIn;
  horizontalAngle = heading::wrap360(horizontalAngle + gap * k);
}

void OrbitCameraRig::snap() {
  if (!Follow.get()) return;
  orbit_ = desiredPosition();
  object().setWorldPosition(unobstructed(orbit_));
  aim();
  placed_ = true;
  lastFollow_.reset();
}

void OrbitCameraRig::lateUpdate() {
  if (!Follow.get()) return;
  float dt = engine().clock.deltaTime;
  // The first frame with a target starts in place rather than flying in from wherever it was.
  if (!placed_ || smoothing <= 0.0f) {
    snap();
    return;
  }
  if (dt <= 0.0f) return;
  recenter(dt);
  float k = 1.0f - std::exp(-smoothing * dt);
  Object& self = object();
  // Smoothing follows the orbit; the pull-in is applied after it, so the camera never glides
  // through a wall on its way.
  // The orbit glides on its own, so a pull-in neither turns the view (and the steering that goes
  // by it) nor makes the camera creep back out from where it was pushed.
  orbit_ = glm::mix(orbit_, desiredPosition(), k);
  self.setWorldPosition(unobstructed(orbit_));
  aim();
}

// ---- AIDriver ------------------------------------------------------------------------------

void AIDriver::reflect(ClassBuilder<AIDriver>& c) {
  c.field("controller", &AIDriver::controller)
      .field("path", &AIDriver::path)
      .field("speedSet", &AIDriver::speedSet)
      .field("pace", &AIDriver::pace)
      .field("loop", &AIDriver::loop)
      .field("arriveRadius", &AIDriver::arriveRadius);
}

AnimalController* AIDriver::target() const {
  if (AnimalController* c = controller.get()) return c;
  if (Object* p = object().parent()) return p->get<AnimalController>();
  return nullptr;
}

void AIDriver::onEnable() {
  if (!target()) log::warn("AIDriver", "{} has no controller to drive (set `controller` or put it under the animal)",
                           object().path());
}

void AIDriver::onDisable() {
  if (AnimalController* c = target()) c->releaseDriver(*this);
}

void AIDriver::update() {
  AnimalController* c = target();
  if (!c) return;
  glm::vec3 here = c->object().worldPosition();
  // Skip every point already within reach (and any that is gone), so one frame can pass several.
  for (size_t guard = 0; guard <= path.size() && next_ < path.size(); ++guard) {
    Object* p = path[next_].get();
    glm::vec3 d = p ? p->worldPosition() - here : glm::vec3(0.0f);
    d.y = 0.0f;
    if (p && glm::length(d) > arriveRadius) break;
    ++next_;
    if (loop && next_ >= path.size()) next_ = 0;
  }
  c->SetSpeedSet(speedSet);
  Object* point = next_ < path.size() ? path[next_].get() : nullptr;
  if (!point) {
    c->driveToward(*this, glm::vec3(0.0f));  // the end of the path: stand there
    return;
  }
  glm::vec3 d = point->worldPosition() - here;
  d.y = 0.0f;
  float l = glm::length(d);
  float throttle = std::clamp(pace, 0.0f, 1.0f);
  if (!loop && next_ + 1 == path.size() && c->setSpeed() > 0.0f) {
    // Towards the last point: no faster than it can still stop by the time it is there.
    float canStopFrom = std::sqrt(2.0f * std::max(c->deceleration, 0.1f) * std::max(l - arriveRadius * 0.5f, 0.0f));
    throttle = std::min(throttle, std::clamp(canStopFrom / c->setSpeed(), 0.1f, 1.0f));
  }
  c->driveToward(*this, l > 1e-4f ? d * (throttle / l) : glm::vec3(0.0f));
}

}  // namespace hb
