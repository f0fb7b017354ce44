/*
 * Registers the components' fields and operations by name, and advances the two components here
 * that change with time. SkinnedMesh::start finds an Animator once; each SkinnedMesh::update then
 * turns the speed and grounded values last written by AnimalController, plus the Animator's flags,
 * into phases and timers that a renderer can pose from. Lifetime counts down and asks the scene to
 * destroy its object. Both work from the clock's deltaTime, so a zero step leaves their timers
 * where they are.
 */
#include "platform/world/components.h"

#include "platform/core/engine_services.h"
#include "platform/core/scene.h"
#include "platform/time/clock.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace hb {

void Camera::reflect(ClassBuilder<Camera>& c) {
  c.field("fieldOfView", &Camera::fieldOfView)
      .field("nearClip", &Camera::nearClip)
      .field("farClip", &Camera::farClip)
      .field("isMain", &Camera::isMain)
      .field("background", &Camera::background);
}

void Light::reflect(ClassBuilder<Light>& c) {
  c.field("intensity", &Light::intensity).field("color", &Light::color).field("ambient", &Light::ambient);
}

void Environment::reflect(ClassBuilder<Environment>& c) {
  c.field("skyTop", &Environment::skyTop)
      .field("skyHorizon", &Environment::skyHorizon)
      .field("fogColor", &Environment::fogColor)
      .field("fogStart", &Environment::fogStart)
      .field("fogEnd", &Environment::fogEnd);
}

void MinimapMarker::reflect(ClassBuilder<MinimapMarker>& c) {
  c.field("color", &MinimapMarker::color).field("size", &MinimapMarker::size);
}

void MeshRenderer::reflect(ClassBuilder<MeshRenderer>& c) {
  c.field("mesh", &MeshRenderer::mesh)
      .field("color", &MeshRenderer::color)
      .field("texture", &MeshRenderer::texture)
      .field("textureOffset", &MeshRenderer::textureOffset)
      .field("textureScale", &MeshRenderer::textureScale)
      .field("castShadow", &MeshRenderer::castShadow);
}

// The base fields come in through inherit. Values that update computes, such as gaitPhase and
// fightPhase, are not registered.
void SkinnedMesh::reflect(ClassBuilder<SkinnedMesh>& c) {
  c.inherit<MeshRenderer>()
      .field("speed", &SkinnedMesh::speed)
      .field("maneColor", &SkinnedMesh::maneColor)
      .field("markColor", &SkinnedMesh::markColor)
      .field("socks", &SkinnedMesh::socks)
      .field("blaze", &SkinnedMesh::blaze)
      .field("dapples", &SkinnedMesh::dapples)
      .field("paint", &SkinnedMesh::paint)
      .field("strideScale", &SkinnedMesh::strideScale)
      .field("swingSeconds", &SkinnedMesh::swingSeconds)
      .field("fallSeconds", &SkinnedMesh::fallSeconds);
}

// Searches from its own object upwards, so the nearest Animator wins. With none found the
// reference stays empty, and update treats the animal as neither fighting nor dead.
void SkinnedMesh::start() {
  for (Object* o = &object(); o && !animator_.get(); o = o->parent()) animator_ = o->get<Animator>();
}

void SkinnedMesh::update() {
  const float dt = engine().clock.deltaTime;
  // A stride lengthens with speed (about 1.8 m at a walk, 6 m at a full gallop), so the legs
  // step at a believable rate; small animals step quicker. The phase is what the legs follow.
  float s = std::abs(speed);
  // At speed 5 a stride is 3.6 m, about 1.39 strides a second. Above 12 the length stays at 6.12 m
  // and only the rate grows.
  float strideLength = 1.8f + 0.36f * std::min(s, 12.0f);
  gaitPhase += s / strideLength * strideScale * dt;
  // Dropping a whole number of cycles keeps the fraction, so the legs don't jump while the float
  // stays precise.
  if (gaitPhase > 1000.0f) gaitPhase -= 1000.0f;
  age_ += dt;
  if (age_ > 100000.0f) age_ -= 100000.0f;
  const float y = object().worldPosition().y;
  // Left unchanged in the air: leaving the ground at y = 2 and reaching 3.5 gives a height of 1.5.
  if (grounded) groundedY_ = y;
  heightAboveGround_ = grounded ? 0.0f : std::max(0.0f, y - groundedY_);
  if (grounded) {
    // A non-negative airTime_ means the last update was airborne, so this must be tested before
    // the reset to -1.
    if (airTime_ >= 0.0f) sinceLanding_ = 0.0f;
    airTime_ = -1.0f;
    sinceLanding_ = std::min(sinceLanding_ + dt, 10.0f);
  } else {
    // Lifts the -1 marker to 0 first, so the first airborne frame counts exactly dt.
    airTime_ = std::max(airTime_, 0.0f) + dt;
  }
  // The turn rate, smoothed so the head and tail follow steadily.
  glm::vec3 fwd = object().worldRotation() * glm::vec3(0, 0, 1);
  float yaw = std::atan2(fwd.x, fwd.z);
  // The first update has no earlier yaw to compare with, and a zero dt would divide by zero.
  if (yawKnown_ && dt > 0.0f) {
    // Takes the short way round: from 3.1 to -3.1 is -6.2, which wraps to about 0.083.
    float d = yaw - lastYaw_;
    while (d > 3.14159265f) d -= 6.2831853f;
    while (d < -3.14159265f) d += 6.2831853f;
    // Capped at 1, so a frame longer than a sixth of a second takes the new rate outright instead
    // of overshooting it.
    float k = std::min(1.0f, dt * 6.0f);
    turnRate_ += (d / dt - turnRate_) * k;
  }
  lastYaw_ = yaw;
  yawKnown_ = true;
  const Animator* a = animator_.get();
  if (a && a->GetBool("Fighting") && swingSeconds > 0.0f) {
    swingClock_ += dt / swingSeconds;
    // Keeps the overshoot: 1.05 becomes 0.05, so swings don't drift.
    swingClock_ -= std::floor(swingClock_);
    fightPhase = swingClock_;
  } else {
    // The next fight begins at the start of a swing.
    swingClock_ = 0.0f;
    fightPhase = -1.0f;
  }
  // With fallSeconds 0.6, a 0.03 s frame adds 0.05. A zero duration lies down at once, and
  // clearing the flag resets the fall.
  if (a && a->GetBool("Dead"))
    deathProgress = fallSeconds > 0.0f ? std::min(1.0f, deathProgress + dt / fallSeconds) : 1.0f;
  else
    deathProgress = 0.0f;
}

void ParticleEffect::reflect(ClassBuilder<ParticleEffect>& c) {
  c.field("kind", &ParticleEffect::kind)
      .field("playing", &ParticleEffect::playing)
      .field("rate", &ParticleEffect::rate)
      .field("size", &ParticleEffect::size)
      .op("Play", &ParticleEffect::Play)
      .op("Stop", &ParticleEffect::Stop);
}

void Animator::reflect(ClassBuilder<Animator>& c) { c.field("state", &Animator::state); }

void Animation::reflect(ClassBuilder<Animation>& c) { c.field("clip", &Animation::clip); }

void AudioSource::reflect(ClassBuilder<AudioSource>& c) {
  c.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .op("Play", &AudioSource::Play)
      .op("Stop", &AudioSource::Stop);
}

void Lifetime::reflect(ClassBuilder<Lifetime>& c) { c.field("seconds", &Lifetime::seconds); }

void Lifetime::update() {
  // The field itself is the countdown, so writing it at run time extends or shortens the remaining
  // life.
  seconds -= engine().clock.deltaTime;
  if (seconds <= 0.0f)
    if (Scene* s = object().scene()) s->destroy(&object());
}

}  // namespace hb
