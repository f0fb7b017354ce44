#include "platform/world/components.h"

#include "platform/core/engine_services.h"
#include "platform/time/clock.h"

#include <glm/gtc/matrix_transform.hpp>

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

void SkinnedMesh::reflect(ClassBuilder<SkinnedMesh>& c) { c.inherit<MeshRenderer>().field("speed", &SkinnedMesh::speed); }

void SkinnedMesh::update() {
  // One stride is about 2.4 m at a walk and grows with speed; the phase is what the legs follow.
  float strideHz = speed * 0.42f;
  gaitPhase += strideHz * engine().clock.deltaTime;
  if (gaitPhase > 1000.0f) gaitPhase -= 1000.0f;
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
  seconds -= engine().clock.deltaTime;
  if (seconds <= 0.0f)
    if (Scene* s = object().scene()) s->destroy(&object());
}

Camera* viewingCamera(Scene& scene) {
  Camera* any = nullptr;
  for (Camera* c : scene.all<Camera>()) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->isMain) return c;
    if (!any) any = c;
  }
  return any;
}

glm::mat4 viewFrom(const glm::vec3& position, const glm::vec3& target, const glm::vec3& up) {
  glm::vec3 to = target;
  if (glm::length(to - position) < 1e-6f) to = position + glm::vec3(0, 0, 1);
  glm::vec3 u = up;
  glm::vec3 fwd = glm::normalize(to - position);
  if (glm::length(glm::cross(fwd, u)) < 1e-4f) u = std::abs(fwd.y) > 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  return glm::lookAt(position, to, u);
}

glm::mat4 perspectiveFor(float fovYDegrees, float nearPlane, float farPlane, float aspect) {
  float fov = glm::radians(std::clamp(fovYDegrees, 5.0f, 170.0f));
  float n = std::max(nearPlane, 0.001f);
  float f = std::max(farPlane, n * 2.0f);
  return glm::perspective(fov, std::max(aspect, 0.01f), n, f);
}

CameraProjection projectionOf(const Camera& camera, float aspect) {
  const Object& o = camera.object();
  glm::vec3 eye = o.worldPosition();
  glm::quat q = o.worldRotation();
  return {viewFrom(eye, eye + q * glm::vec3(0, 0, 1), q * glm::vec3(0, 1, 0)),
          perspectiveFor(camera.fieldOfView, camera.nearClip, camera.farClip, aspect)};
}

Ray rayThrough(const Camera& camera, glm::vec2 px, glm::vec2 window) {
  window = glm::max(window, glm::vec2(1.0f));
  CameraProjection p = projectionOf(camera, window.x / window.y);
  glm::mat4 inv = glm::inverse(p.proj * p.view);
  glm::vec2 ndc{px.x / window.x * 2.0f - 1.0f, 1.0f - px.y / window.y * 2.0f};
  glm::vec4 nearPoint = inv * glm::vec4(ndc, -1.0f, 1.0f);
  glm::vec4 farPoint = inv * glm::vec4(ndc, 1.0f, 1.0f);
  glm::vec3 a = glm::vec3(nearPoint) / nearPoint.w;
  glm::vec3 b = glm::vec3(farPoint) / farPoint.w;
  return {a, glm::normalize(b - a)};
}

std::optional<glm::vec2> windowPointOf(const Camera& camera, const glm::vec3& world, glm::vec2 window) {
  window = glm::max(window, glm::vec2(1.0f));
  CameraProjection p = projectionOf(camera, window.x / window.y);
  glm::vec4 clip = p.proj * p.view * glm::vec4(world, 1.0f);
  if (clip.w <= 1e-6f) return std::nullopt;
  glm::vec2 ndc = glm::vec2(clip) / clip.w;
  return glm::vec2((ndc.x + 1.0f) * 0.5f * window.x, (1.0f - ndc.y) * 0.5f * window.y);
}

}  // namespace hb
