// Camera projection shared by the renderer and pointer picking, kept free of the engine so the
// front end can use it on its own.
#include "platform/core/scene.h"
#include "platform/world/components.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace hb {

// An active main camera wins wherever it stands in the order; otherwise the first active one is
// used, and null means there is none.
Camera* viewingCamera(Scene& scene) {
  Camera* any = nullptr;
  for (Camera* c : scene.each<Camera>()) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->isMain) return c;
    if (!any) any = c;
  }
  return any;
}

glm::mat4 viewFrom(const glm::vec3& position, const glm::vec3& target, const glm::vec3& up) {
  glm::vec3 to = target;
  // A target on top of the eye gives no direction to normalize, so the view falls back to +Z.
  if (glm::length(to - position) < 1e-6f) to = position + glm::vec3(0, 0, 1);
  glm::vec3 u = up;
  glm::vec3 fwd = glm::normalize(to - position);
  // When up is parallel to the view, the cross product vanishes and `lookAt` would yield NaN.
  // Looking straight down (`fwd.y` = -1), +Z becomes up.
  if (glm::length(glm::cross(fwd, u)) < 1e-4f) u = std::abs(fwd.y) > 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  return glm::lookAt(position, to, u);
}

// Keeps the matrix finite and invertible for odd inputs: near 0 becomes 0.001, and near 10 with
// far 5 gives a far plane of 20.
glm::mat4 perspectiveFor(float fovYDegrees, float nearPlane, float farPlane, float aspect) {
  float fov = glm::radians(std::clamp(fovYDegrees, 5.0f, 170.0f));
  float n = std::max(nearPlane, 0.001f);
  float f = std::max(farPlane, n * 2.0f);
  return glm::perspective(fov, std::max(aspect, 0.01f), n, f);
}

// A camera looks along its object's local +Z, with local +Y up.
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
  // Pixels have y down, clip space y up: pixel (0, 0) maps to (-1, 1), and the window's middle to
  // (0, 0).
  glm::vec2 ndc{px.x / window.x * 2.0f - 1.0f, 1.0f - px.y / window.y * 2.0f};
  glm::vec4 nearPoint = inv * glm::vec4(ndc, -1.0f, 1.0f);
  glm::vec4 farPoint = inv * glm::vec4(ndc, 1.0f, 1.0f);
  // The division by w undoes the perspective. The ray starts on the near plane, not at the eye.
  glm::vec3 a = glm::vec3(nearPoint) / nearPoint.w;
  glm::vec3 b = glm::vec3(farPoint) / farPoint.w;
  return {a, glm::normalize(b - a)};
}

std::optional<glm::vec2> windowPointOf(const Camera& camera, const glm::vec3& world, glm::vec2 window) {
  window = glm::max(window, glm::vec2(1.0f));
  CameraProjection p = projectionOf(camera, window.x / window.y);
  glm::vec4 clip = p.proj * p.view * glm::vec4(world, 1.0f);
  // At or behind the eye the division would fail or mirror the point. Points ahead but off screen
  // still return a position, outside the window.
  if (clip.w <= 1e-6f) return std::nullopt;
  glm::vec2 ndc = glm::vec2(clip) / clip.w;
  return glm::vec2((ndc.x + 1.0f) * 0.5f * window.x, (1.0f - ndc.y) * 0.5f * window.y);
}

}  // namespace hb
