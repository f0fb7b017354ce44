#pragma once
// Plugs the physics layer into an engine: a PhysicsScene is made with every scene and stepped
// every frame.
namespace hb {
class Engine;
void installPhysics(Engine& engine);
}  // namespace hb
