/*
 * Moves the parent object one step a frame over the ground towards a point, keeping its height,
 * and on arrival sets its final place and heading, stops its gait and does nothing more.
 */
#include "game/care/trot_over.h"

#include "platform/scene/engine.h"
#include "platform/world/components.h"
#include "platform/world/locomotion.h"

namespace hb {

void TrotOver::reflect(ClassBuilder<TrotOver>& c) {
  c.field("target", &TrotOver::target).field("faceTowards", &TrotOver::faceTowards).field("speed", &TrotOver::speed);
}

void TrotOver::update() {
  Object* horse = object().parent();
  if (!horse || arrived_) return;
  auto* gait = horse->get<SkinnedMesh>();
  glm::vec3 at = horse->worldPosition();
  glm::vec3 to{target.x - at.x, 0.0f, target.z - at.z};
  float left = glm::length(to);
  float step = speed * engine().clock.deltaTime;
  // At speed 3.2 a frame of 0.02 s gives a step of 0.064, so with 0.05 left the horse is placed on
  // the target and cannot overshoot. The small bound also keeps the division below away from a
  // zero length.
  if (left <= step || left < 1e-3f) {
    horse->setWorldPosition({target.x, at.y, target.z});
    glm::vec3 face{faceTowards.x - target.x, 0.0f, faceTowards.z - target.z};
    if (glm::length(face) > 1e-3f) horse->setWorldRotation(heading::fromYaw(glm::degrees(std::atan2(face.x, face.z))));
    if (gait) gait->speed = 0.0f;
    arrived_ = true;
    return;
  }
  glm::vec3 dir = to / left;
  horse->setWorldPosition(at + dir * step);
  horse->setWorldRotation(heading::fromYaw(glm::degrees(std::atan2(dir.x, dir.z))));
  if (gait) gait->speed = engine().clock.deltaTime > 0.0f ? speed : 0.0f;
}

}  // namespace hb
