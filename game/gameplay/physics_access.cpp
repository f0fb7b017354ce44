/*
 * Looks up the component on every call and keeps no pointer, so a missing one makes setters do
 * nothing and getters return false.
 */
#include "game/gameplay/physics_access.h"

#include "platform/physics/colliders.h"

namespace hb::gameplay {

bool setBodyKinematic(Object& o, bool kinematic) {
  Rigidbody* body = o.get<Rigidbody>();
  if (!body) return false;
  body->setKinematic(kinematic);
  return true;
}

bool bodyKinematic(const Object& o) {
  const Rigidbody* body = o.get<Rigidbody>();
  // False covers both a non-kinematic body and no body.
  return body && body->isKinematic;
}

bool setColliderTrigger(Object& o, bool trigger) {
  BoxCollider* box = o.get<BoxCollider>();
  if (!box) return false;
  box->setTrigger(trigger);
  return true;
}

bool colliderTrigger(const Object& o) {
  const BoxCollider* box = o.get<BoxCollider>();
  // A solid box also gives false, so false does not prove a box exists.
  return box && box->isTrigger();
}

}  // namespace hb::gameplay
