#pragma once
// The few physics flags the gameplay components switch: a body's kinematic flag and a box
// collider's trigger flag. Kept in one place so the rest of the gameplay code does not depend on
// how the physics components spell them.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace hb::gameplay {

// Sets the kinematic flag of the object's physics body; false when the object has none.
bool setBodyKinematic(Object& o, bool kinematic);
// The kinematic flag of the object's physics body (false when it has none).
bool bodyKinematic(const Object& o);
// Sets the trigger flag of the object's box collider; false when the object has none.
bool setColliderTrigger(Object& o, bool trigger);
// The trigger flag of the object's box collider (false when it has none).
bool colliderTrigger(const Object& o);

}  // namespace hb::gameplay
