#include "game/gameplay/physics_access.h"

namespace hb::gameplay {

// Filled in once the physics body and collider components are in the engine layer.
bool setBodyKinematic(Object&, bool) { return false; }
bool bodyKinematic(const Object&) { return false; }
bool setColliderTrigger(Object&, bool) { return false; }
bool colliderTrigger(const Object&) { return false; }

}  // namespace hb::gameplay
