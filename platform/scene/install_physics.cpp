/*
 * Fills the engine's three physics hooks, so each scene gets its own heap-allocated PhysicsScene,
 * which the destroy hook deletes.
 */
#include "platform/scene/install_physics.h"

#include "platform/physics/physics_scene.h"
#include "platform/scene/engine.h"

namespace hb {

void installPhysics(Engine& engine) {
  engine.physicsHooks.create = [](Engine&) -> PhysicsWorld* { return new PhysicsScene(); };
  engine.physicsHooks.destroy = [](Engine&, PhysicsWorld* w) { delete w; };
  engine.physicsHooks.step = [](Engine&, PhysicsWorld* w, float dt) {
    // Any other kind of PhysicsWorld gets the plain step().
    if (auto* s = dynamic_cast<PhysicsScene*>(w)) s->frame(dt);
    else if (w) w->step(dt);
  };
}

}  // namespace hb
