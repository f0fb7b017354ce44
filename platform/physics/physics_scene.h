#pragma once
// The physics world of a running scene: the PhysicsWorld plus the bookkeeping that ties bodies
// and colliders to their objects and components. The engine makes one with every scene, through
// the hooks that installPhysics (platform/scene) fills in, and steps it once a frame.
#include "platform/core/ref.h"
#include "platform/physics/physics_world.h"

#include <cstdint>
#include <map>
#include <vector>

namespace hb {

class Object;
class Component;
class Collider;
class Rigidbody;

class PhysicsScene : public PhysicsWorld {
 public:
  PhysicsScene() = default;
  ~PhysicsScene() override;

  // The physics of the scene an object or component is in; nullptr when that scene has none.
  static PhysicsScene* of(const Object& o);
  static PhysicsScene* of(const Component& c);

  // One frame: bodies to their objects' poses and the components' flags to the world, the
  // fixed substeps, dynamic objects to their bodies' poses, and the new trigger entries to the
  // components of both sides.
  void frame(float dt);

  // The body that follows `o` (its Rigidbody's, or the static body of its colliders).
  BodyId bodyOf(const Object& o);
  // The same, when it is a character body.
  BodyId characterOf(const Object& o);

  // Called by the components.
  void attach(Collider& c);
  void detach(Collider& c);
  void attach(Rigidbody& rb);
  void detach(Rigidbody& rb);

  // Brings bodies and colliders up to date with their objects and components (frame does it).
  void syncFromObjects();

 private:
  struct Record {
    BodyId body;
    Ref<Object> object;        // the object whose pose the body follows
    Ref<Rigidbody> rigidbody;  // empty for a static body
    std::vector<Ref<Collider>> colliders;
    glm::vec3 lastPosition{0.0f};
    glm::quat lastRotation{1.0f, 0.0f, 0.0f, 0.0f};
    float appliedMass = 0.0f;
    uint64_t syncedStamp = 0;  // the object's world stamp when the body was last placed
  };
  // The nearest Rigidbody on the object or above it that carries colliders now.
  static Rigidbody* owningRigidbody(Object& o);
  Record& recordFor(Object& owner, Rigidbody* rb);
  // A new body of the right kind takes over the record's colliders.
  void rebody(Record& r, Rigidbody* rb);
  // Follows a change of the Rigidbody's isCharacter.
  void refreshKind(Record& r);
  BodyId makeBody(Object& owner, Rigidbody* rb);
  void quietlyDetach(Collider& c);
  void dropIfUnused(uint64_t key);
  void reattachMisplaced();
  void writeBack();
  void deliver();
  ColliderDesc describe(const Collider& c, const Record& r) const;

  std::map<uint64_t, Record> records_;  // by the id of the object the body follows
};

}  // namespace hb
