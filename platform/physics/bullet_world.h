#pragma once
// Inside the physics world: the Bullet objects behind bodies and colliders. Only the sources of
// this folder include this header.
//
// Layout: every body owns one btRigidBody whose shape is a compound of the body's enabled solid
// convex colliders (box, sphere, capsule), one child each. Triggers and terrain get an object of
// their own (a "satellite") that follows the body's pose, so a trigger never takes part in the
// contact solving and a height field never sits inside a compound. Every Bullet object carries a
// UserPointer that says what it is. Colliders that block sight only (a forest's crowns) live in
// a collision world of their own that only the sight queries ask: the dynamics world walks all
// its objects every substep, and the horse's sweeps never want them.
#include "platform/physics/physics_world.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <map>
#include <memory>
#include <vector>

namespace hb {

struct PhysicsBody;
struct PhysicsCollider;

// What a Bullet object stands for; set as the object's user pointer.
struct UserPointer {
  enum class Kind : uint8_t {
    BodyShapes,  // the body's rigid body: its solid convex colliders
    Satellite,   // one collider's own object: a trigger or a terrain
  };
  Kind kind = Kind::BodyShapes;
  PhysicsBody* body = nullptr;
  PhysicsCollider* collider = nullptr;  // Satellite only
};

// Collision groups. Triggers are in no pair of the dynamics world at all: their overlaps are
// found by the trigger pass, which asks the broadphase itself.
enum CollisionGroup : int {
  kGroupNone = 0,
  kGroupDynamic = 1 << 0,
  kGroupStatic = 1 << 1,
  kGroupMoved = 1 << 2,  // kinematic and character bodies
  kGroupTrigger = 1 << 3,
  kGroupSight = 1 << 4,  // blocks sight only
};

struct PhysicsCollider {
  ColliderId id;
  PhysicsBody* body = nullptr;
  ColliderDesc desc;
  std::unique_ptr<btCollisionShape> shape;
  btVector3 shapeOffset{0, 0, 0};  // where the Bullet shape's origin sits in the collider's frame
  std::unique_ptr<btCollisionObject> satellite;
  btCollisionWorld* satelliteWorld = nullptr;  // the world the satellite is in
  UserPointer tag;
  int childIndex = -1;  // in the body's compound, when it is a solid convex collider

  bool isTerrain() const { return std::holds_alternative<TerrainShape>(desc.shape); }
  bool inCompound() const { return desc.enabled && !desc.trigger && !desc.sightOnly && !isTerrain(); }
  bool wantsSatellite() const { return desc.enabled && (desc.trigger || desc.sightOnly || isTerrain()); }
  btTransform localTransform() const;  // in the body's frame
};

struct PhysicsBody {
  BodyId id;
  BodyType type = BodyType::Static;
  float mass = 1.0f;
  bool kinematic = false;
  CharacterSettings character;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> rigid;
  std::vector<PhysicsCollider*> colliders;  // in the order they were added
  std::vector<PhysicsCollider*> children;   // compound child index -> collider
  UserPointer tag;
  bool inWorld = false;
  bool grounded = false;           // character: stood on the ground after its last move
  bool refusedMove = false;        // a move was asked of it though it is no character (logged once)
  bool moved = false;              // placed or changed since the last trigger pass (in movedBodies)
  glm::vec3 velocity{0.0f};        // kinematic and character bodies: measured from their moves
  glm::vec3 lastStepPosition{0.0f};

  bool isDynamic() const { return type == BodyType::Rigid && !kinematic; }
  bool movesByItself() const { return isDynamic(); }
  const btTransform& pose() const { return rigid->getWorldTransform(); }
};

struct PhysicsWorld::Impl {
  Impl();
  ~Impl();

  // Bullet reserves room for 4096 contacts and as many collision pairs up front (4 MiB a world);
  // a level touches a few dozen at once. Past the pools Bullet takes more from the heap.
  static btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
  }

  btDefaultCollisionConfiguration config{poolSizes()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btDbvtBroadphase sightBroadphase;
  btCollisionWorld sightWorld{&dispatcher, &sightBroadphase, &config};
  std::unique_ptr<btOverlapFilterCallback> pairFilter;

  std::map<uint32_t, std::unique_ptr<PhysicsBody>> bodies;
  std::map<uint32_t, std::unique_ptr<PhysicsCollider>> colliders;
  uint32_t nextBody = 1;
  uint32_t nextCollider = 1;

  double accumulator = 0.0;
  // Pairs (lower id << 32 | higher id) that overlapped at the end of the last substep, sorted.
  std::vector<uint64_t> overlapping;
  // Pairs a character's move passed through since the last substep.
  std::vector<uint64_t> swept;
  // Overlaps between two static bodies, sorted: they change only when one of them is moved or
  // changed, so the trigger pass does not test them again every substep.
  std::vector<uint64_t> staticOverlaps;

  // Walked every substep, so kept flat: the dynamic bodies, the kinematic ones and the colliders
  // with a trigger object of their own, made again from the maps after a body or collider came,
  // went or changed what it is; and the bodies moved since the last trigger pass.
  std::vector<PhysicsBody*> dynamicBodies;
  std::vector<PhysicsBody*> kinematicBodies;
  std::vector<PhysicsCollider*> triggers;
  std::vector<PhysicsBody*> movedBodies;
  bool listsStale = true;
  void refreshLists();
  // What the lists are made from, by id as the maps are: the rigid bodies and the colliders that
  // are triggers. A checkpoint that comes or goes remakes the lists from these few, not from
  // every still collider of the level.
  std::vector<PhysicsBody*> rigidBodies;
  std::vector<PhysicsCollider*> triggerColliders;
  // The bodies that are not static (rigid ones and characters), by id: with the static bodies
  // moved since the last pass, all a still trigger on a still static body can newly meet.
  std::vector<PhysicsBody*> movingBodies;
  void noteTrigger(PhysicsCollider& c);
  void markMoved(PhysicsBody& b) {
    if (b.moved) return;
    b.moved = true;
    movedBodies.push_back(&b);
  }
  // Kept between substeps so a step allocates nothing.
  std::vector<uint64_t> found, now, fresh;
  std::vector<btCollisionObject*> movingObjects;
  // What a character's move could meet, kept between moves so a move allocates nothing.
  std::vector<btCollisionObject*> nearMover, nearMoverTriggers;

  PhysicsBody* body(BodyId id) const;
  PhysicsCollider* collider(ColliderId id) const;

  void rebuild(PhysicsBody& b);
  void addToWorld(PhysicsBody& b);
  void removeFromWorld(PhysicsBody& b);
  void removeSatellites(PhysicsBody& b);
  void placeSatellites(PhysicsBody& b);
  void applyMotion(PhysicsBody& b);
  void wakeAround(const btVector3& aabbMin, const btVector3& aabbMax);
  void wakeAround(PhysicsBody& b);
  void forgetPairsOf(ColliderId c);
  bool qualifies(uint64_t pair) const;

  // Trigger pass: every overlapping pair with a trigger on at least one side, sorted, into `out`.
  void gatherOverlaps(std::vector<uint64_t>& out);
};

// ---- helpers shared by the sources of this folder -----------------------------------------

inline btVector3 toBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat toGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

inline const UserPointer* userOf(const btCollisionObject* o) {
  return o ? static_cast<const UserPointer*>(o->getUserPointer()) : nullptr;
}

inline uint64_t pairKey(ColliderId a, ColliderId b) {
  uint32_t lo = std::min(a.value, b.value), hi = std::max(a.value, b.value);
  return (uint64_t(lo) << 32) | hi;
}
inline ColliderId pairLow(uint64_t key) { return ColliderId{uint32_t(key >> 32)}; }
inline ColliderId pairHigh(uint64_t key) { return ColliderId{uint32_t(key & 0xffffffffu)}; }

// contactTest for `probe`, whose box is lo..hi, against `objects` alone (a list gathered from the
// broadphase, in its order): each one whose broadphase box the probe's meets and that the callback
// wants, as contactTest's walk down the broadphase would find them.
template <class Callback>
void contactTestAmong(btCollisionWorld& world, btCollisionObject* probe, const btVector3& lo, const btVector3& hi,
                      const std::vector<btCollisionObject*>& objects, Callback& cb) {
  const btDbvtVolume bounds = btDbvtVolume::FromMM(lo, hi);
  for (btCollisionObject* o : objects) {
    auto* proxy = static_cast<btDbvtProxy*>(o->getBroadphaseHandle());
    if (o == probe || !proxy || !proxy->leaf || !Intersect(proxy->leaf->volume, bounds)) continue;
    if (cb.needsCollision(proxy)) world.contactPairTest(probe, o, cb);
  }
}

// Is this object a solid (blocking) one? Triggers and bodies without solid colliders are not.
bool isSolidObject(const btCollisionObject* o);
bool isTriggerObject(const btCollisionObject* o);
// A collider that blocks sight only.
bool isSightObject(const btCollisionObject* o);
// The collider behind a hit on object `o`; `child` is the compound child index when known.
PhysicsCollider* colliderOf(const btCollisionObject* o, int child);
// The collider behind a contact wrapper (compound children are found through the wrapper chain).
PhysicsCollider* colliderOf(const btCollisionObjectWrapper* w);

}  // namespace hb
