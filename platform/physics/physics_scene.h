#pragma once
// The physics world of a running scene: the PhysicsWorld plus the bookkeeping that ties bodies
// and colliders to their objects and components. The engine makes one with every scene, through
// the hooks that installPhysics (platform/scene) fills in, and steps it once a frame.
#include "platform/core/ref.h"
#include "platform/physics/physics_world.h"

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

namespace hb {

class Object;
class Component;
class Collider;
class Rigidbody;
class Scene;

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

  // The collider's isTrigger to the world now (Collider::setTrigger).
  void applyTrigger(Collider& c);
  // The collider's sizes changed: its shape goes to the world at the next sync.
  void reshape(Collider& c);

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
  void writeBack();
  void deliver();
  ColliderDesc describe(const Collider& c, const Record& r) const;
  // Brings one body and the placements of its colliders up to date with their objects.
  void place(Record& r);
  // Forgets a record whose object went without its components being switched off.
  void forget(std::map<uint64_t, Record>::iterator it);
  // The objects that lead to a record: its own object and those of its colliders.
  void noteObject(uint64_t object, uint64_t record, int change);
  void noteKind(uint64_t key, const Record& r);

  std::map<uint64_t, Record> records_;  // by the id of the object the body follows
  Scene* scene_ = nullptr;              // the scene of the objects, from the first collider or body
  // What the sync visits besides the records reached from the poses written this frame: those
  // with a Rigidbody (they move by themselves or are moved), and those new or changed since.
  std::vector<uint64_t> movers_;
  std::vector<uint64_t> pending_;
  // Every object a record follows or carries a collider of, to the record (and how many times).
  struct Lead {
    uint64_t record = 0;
    int count = 0;
  };
  std::unordered_map<uint64_t, Lead> leads_;
  uint64_t leadsVersion_ = 0;  // grows with every change of leads_
  // The records the walk below a written object reached, by the object's id: kept while the
  // scene's tree (its version) and the leads stand as they were when they were walked, so an
  // object written every frame costs one look-up rather than a walk of everything below it.
  std::unordered_map<uint64_t, std::vector<uint64_t>> below_;
  uint64_t belowSceneVersion_ = ~uint64_t{0};
  uint64_t belowLeadsVersion_ = ~uint64_t{0};
  // Every attached collider, flat, in two lists at the same positions. Their sizes reach the
  // world through their setters (Collider::reshaped) and the scale they are placed at, never by
  // a look at every collider each frame: the first list keeps what those checks read (the
  // collider, its kind, its trigger flag, the scale it was placed at, and the size its kind made:
  // a box's half extents, a sphere's radius, a capsule's radius and height; a terrain compares
  // its whole shape).
  enum class Kind : uint8_t { Box, Sphere, Capsule, Other };
  struct Watched {
    Collider* collider = nullptr;
    glm::vec3 placedScale{1.0f};
    glm::vec3 made{0.0f};
    Kind kind = Kind::Other;
    bool trigger = false;
  };
  // The rest of what the world was last given, and the world stamp of the collider's object when
  // it was last placed: while the stamp holds, the placement does too.
  struct Attached {
    ColliderDesc applied;
    uint64_t placedStamp = 0;
  };
  std::vector<Watched> watched_;
  std::vector<Attached> attached_;
  Attached& stateOf(const Collider& c);
  Watched& watchOf(const Collider& c);
  // Whether the collider's own fields still make the shape it was given.
  bool stillMakes(const Watched& w) const;
  static void noteShape(Watched& w, const ColliderShape& shape);
  // The ids of the colliders whose shape is to be checked at the next sync: resized, or placed
  // at another scale.
  std::vector<uint64_t> reshaped_;
  // Kept between frames so the sync allocates nothing.
  std::vector<Object*> written_;
  std::vector<uint64_t> visit_;
  std::vector<const Object*> walk_;
};

}  // namespace hb
