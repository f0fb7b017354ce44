/*
 * Carries bodies and colliders into Bullet, advances them in fixed substeps and answers ray,
 * sphere and overlap queries. A collider becomes either a child of its body's compound shape or a
 * satellite, a collision object of its own that is moved along with the body. Changes to a
 * collider end in Impl::rebuild, which takes the body out of the world, assembles its shapes anew
 * and puts it back. During a step, gatherOverlaps collects the touching trigger pairs, and
 * comparing them with the pairs of the substep before gives the new entries. Callers hold ids that
 * are looked up at each call, so a setter given an id that is gone returns without effect.
 */
#include "platform/physics/physics_world.h"

#include "platform/core/log.h"
#include "platform/physics/bullet_world.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <fmt/format.h>

#include <algorithm>
#include <cassert>
#include <cmath>

namespace hb {

namespace {

constexpr const char* kTag = "physics";

bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The dynamics world pairs objects by group and mask, and never two objects of the same body
// (a horse's trigger volume does not touch its own capsule).
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    // Both sides must accept each other. A dynamic body and a static one do; a trigger is added
    // with the mask kGroupNone, so it forms no pair here and its overlaps come from gatherOverlaps
    // instead.
    bool collides = (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
                    (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
    if (!collides) return false;
    const UserPointer* a = userOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const UserPointer* b = userOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    // An object without a tag has no known body, so the group and mask alone decide for it.
    return !(a && b && a->body == b->body);
  }
};

// Joins several lambdas into one visitor by inheriting their call operators. std::visit then fails
// to compile when a shape kind has no handler, so a new kind cannot be forgotten in the functions
// below.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
// Lets Overloaded{...} deduce its base types from the lambdas it is given.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Makes the Bullet shape for a description that validateShape has accepted; the terrain branch
// reads the lowest and highest sample, so it needs heights to be there. `offset` comes back as the
// distance from the collider's origin to the origin of the Bullet shape, which is zero for all
// kinds but terrain. localTransform adds it back.
std::unique_ptr<btCollisionShape> buildShape(const ColliderShape& shape, btVector3& offset) {
  offset.setValue(0, 0, 0);
  return std::visit(
      Overloaded{
          [](const BoxShape& s) -> std::unique_ptr<btCollisionShape> {
            return std::make_unique<btBoxShape>(toBt(s.halfExtents));
          },
          [](const SphereShape& s) -> std::unique_ptr<btCollisionShape> {
            return std::make_unique<btSphereShape>(s.radius);
          },
          [](const CapsuleShape& s) -> std::unique_ptr<btCollisionShape> {
            // Bullet counts only the straight part; a capsule shorter than its caps is a ball.
            return std::make_unique<btCapsuleShape>(s.radius, std::max(0.0f, s.height - 2.0f * s.radius));
          },
          [&offset](const TerrainShape& s) -> std::unique_ptr<btCollisionShape> {
            auto [lo, hi] = std::minmax_element(s.heights.begin(), s.heights.end());
            float minH = *lo, maxH = *hi;
            // Bullet keeps the pointer to the heights and copies nothing, so the vector behind `s`
            // must live, unmoved, as long as the shape does. For this reason callers pass the
            // description stored in the collider, not their own argument.
            auto hf = std::make_unique<btHeightfieldTerrainShape>(s.columns, s.rows, s.heights.data(), minH, maxH,
                                                                  1, false);
            // The samples are one unit apart in Bullet's grid, so the spacing goes in as a scale
            // on x and z. With 5 columns spaced 2 apart the grid is 8 wide, and the x offset below
            // is 0.5 * 4 * 2 = 4; heights from 0 to 10 give a y offset of 5.
            hf->setLocalScaling(btVector3(s.spacing, 1.0f, s.spacing));
            // Bullet centres the grid on its origin; ours starts at the collider's origin.
            offset.setValue(0.5f * float(s.columns - 1) * s.spacing, 0.5f * (minH + maxH),
                            0.5f * float(s.rows - 1) * s.spacing);
            return hf;
          },
      },
      shape);
}

// A turn must also have some length, because callers normalize it after this check and a zero
// quaternion has no direction to keep.
bool finite(const glm::quat& q) {
  return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) &&
         glm::length(q) > 1e-6f;
}

// Returns the first problem as text for the log, or an empty string when the description can be
// used. The position and turn are checked before the shape.
std::string validateCollider(const ColliderDesc& d) {
  if (!finite(d.center)) return "the collider's centre is not a finite position";
  if (!finite(d.rotation)) return "the collider's rotation is not a finite turn";
  return validateShape(d.shape);
}

}  // namespace

// Returns what is wrong with a shape, or an empty string. addCollider and setShape both ask before
// anything changes, so a refused shape leaves the world as it was, and buildShape can rely on
// these ranges.
std::string validateShape(const ColliderShape& shape) {
  return std::visit(
      Overloaded{
          [](const BoxShape& s) -> std::string {
            const glm::vec3& e = s.halfExtents;
            // The finite test is needed besides the comparisons: NaN <= 0 is false, so a NaN
            // extent would otherwise pass. The message doubles the half extents to show the full
            // size, so a half extent of 0.5 reads as 1.
            if (!finite(e) || e.x <= 0 || e.y <= 0 || e.z <= 0)
              return fmt::format("a box needs a size above 0 on every axis, found {} {} {}", 2 * e.x, 2 * e.y, 2 * e.z);
            return {};
          },
          [](const SphereShape& s) -> std::string {
            if (!std::isfinite(s.radius) || s.radius <= 0)
              return fmt::format("a sphere needs a radius above 0, found {}", s.radius);
            return {};
          },
          [](const CapsuleShape& s) -> std::string {
            if (!std::isfinite(s.radius) || s.radius <= 0)
              return fmt::format("a capsule needs a radius above 0, found {}", s.radius);
            // A height of 0 is accepted, since buildShape turns a capsule shorter than its two
            // caps into a ball of the same radius.
            if (!std::isfinite(s.height) || s.height < 0)
              return fmt::format("a capsule needs a height of 0 or more, found {}", s.height);
            return {};
          },
          [](const TerrainShape& s) -> std::string {
            constexpr int kMaxSide = 4097;
            // Two samples a side are the least that enclose a cell. The upper bound is checked
            // before the sides are multiplied, which keeps the expected count at 4097 * 4097 =
            // 16785409 or less.
            if (s.columns < 2 || s.rows < 2 || s.columns > kMaxSide || s.rows > kMaxSide)
              return fmt::format("a terrain needs 2 to {} samples a side, found {} x {}", kMaxSide, s.columns, s.rows);
            if (!std::isfinite(s.spacing) || s.spacing <= 0)
              return fmt::format("a terrain needs a sample spacing above 0, found {}", s.spacing);
            size_t want = size_t(s.columns) * size_t(s.rows);
            // Bullet reads columns * rows values through a bare pointer, so a shorter vector would
            // be read past its end.
            if (s.heights.size() != want)
              return fmt::format("a terrain of {} x {} samples needs {} heights, found {}", s.columns, s.rows, want,
                                 s.heights.size());
            // A single NaN or infinite height would spoil the minimum and maximum from which
            // buildShape takes the bounds and the vertical offset.
            for (size_t i = 0; i < s.heights.size(); ++i)
              if (!std::isfinite(s.heights[i])) return fmt::format("terrain height {} is not a finite number", i);
            return {};
          },
      },
      shape);
}

// Applies an object's scale to a copy of the shape and returns it. Kinds that cannot stretch
// freely take one factor for several axes. The result is not validated here: a scale of 0 on one
// axis gives a box that validateShape refuses.
ColliderShape scaledShape(ColliderShape shape, const glm::vec3& s) {
  if (auto* b = std::get_if<BoxShape>(&shape)) {
    b->halfExtents *= s;
  } else if (auto* sp = std::get_if<SphereShape>(&shape)) {
    // A sphere stays round, so the largest factor wins: radius 0.5 at scale (1, 2, 3) becomes 1.5.
    sp->radius *= std::max({s.x, s.y, s.z});
  } else if (auto* c = std::get_if<CapsuleShape>(&shape)) {
    // The round section follows the wider of x and z, the length follows y. Radius 0.5 and height
    // 2 at scale (2, 3, 1) become radius 1 and height 6.
    c->radius *= std::max(s.x, s.z);
    c->height *= s.y;
  } else if (auto* t = std::get_if<TerrainShape>(&shape)) {
    // Terrain has one spacing for both directions, and it takes the x factor; the z factor has no
    // effect.
    t->spacing *= s.x;
    // Skips the pass over the heights, which can be millions, when the vertical scale leaves them
    // unchanged.
    if (s.y != 1.0f)
      for (float& h : t->heights) h *= s.y;
  }
  return shape;
}

// ---- helpers -------------------------------------------------------------------------------

btTransform PhysicsCollider::localTransform() const {
  // The shape offset is given in the collider's own axes, so it is turned with the collider before
  // it is added to the centre. Without this a rotated terrain would swing away from its origin.
  btQuaternion q = toBt(desc.rotation);
  return btTransform(q, toBt(desc.center) + quatRotate(q, shapeOffset));
}

// Solid means it can stop a ray or a sweep. A body's own object counts while it has at least one
// child shape; a satellite counts unless it is a trigger or for sight queries alone. An untagged
// object is not solid.
bool isSolidObject(const btCollisionObject* o) {
  const UserPointer* t = userOf(o);
  if (!t) return false;
  if (t->kind == UserPointer::Kind::BodyShapes) return !t->body->children.empty();
  return !t->collider->desc.trigger && !t->collider->desc.sightOnly;
}

// The trigger flag wins over sightOnly, here as in rebuild, so a collider with both flags is a
// trigger and not a sight object.
bool isSightObject(const btCollisionObject* o) {
  const UserPointer* t = userOf(o);
  return t && t->kind == UserPointer::Kind::Satellite && t->collider->desc.sightOnly && !t->collider->desc.trigger;
}

bool isTriggerObject(const btCollisionObject* o) {
  const UserPointer* t = userOf(o);
  return t && t->kind == UserPointer::Kind::Satellite && t->collider->desc.trigger;
}

// Finds the collider behind a hit. A satellite belongs to one collider, so `child` is ignored; for
// a body's compound `child` indexes body->children, which rebuild fills in the same order as the
// compound.
PhysicsCollider* colliderOf(const btCollisionObject* o, int child) {
  const UserPointer* t = userOf(o);
  if (!t) return nullptr;
  if (t->kind == UserPointer::Kind::Satellite) return t->collider;
  const auto& kids = t->body->children;
  if (child >= 0 && size_t(child) < kids.size()) return kids[size_t(child)];
  // With no usable index the first child answers, so a hit on a body with several shapes still
  // names one of them.
  return kids.empty() ? nullptr : kids.front();
}

PhysicsCollider* colliderOf(const btCollisionObjectWrapper* w) {
  // A compound's child is reached through a wrapper whose parent is the object's own wrapper.
  const btCollisionObjectWrapper* x = w;
  while (x->m_parent && x->m_parent->m_parent) x = x->m_parent;
  // The loop stops at the direct child of the object's own wrapper. For a chain of object,
  // compound child and triangle it starts at the triangle and ends at the compound child, whose
  // m_index is the place in body->children. A wrapper without a parent gives -1.
  return colliderOf(w->getCollisionObject(), x->m_parent ? x->m_index : -1);
}

// ---- Impl ----------------------------------------------------------------------------------

PhysicsWorld::Impl::Impl() {
  world.setGravity(btVector3(0, -9.81f, 0));
  // Only moving objects get new bounds each substep; everything placed by hand is updated where
  // it is placed (setTransform, rebuild, placeSatellites).
  world.setForceUpdateAllAabbs(false);
  // Bullet keeps a bare pointer to the callback, so the filter is owned here and must live as long
  // as the world uses it.
  pairFilter = std::make_unique<PairFilter>();
  world.getPairCache()->setOverlapFilterCallback(pairFilter.get());
}

PhysicsWorld::Impl::~Impl() {
  // Bullet's world must let go of every object before the objects die.
  for (auto& [id, b] : bodies) {
    removeSatellites(*b);
    removeFromWorld(*b);
  }
  bodies.clear();
  colliders.clear();
}

PhysicsBody* PhysicsWorld::Impl::body(BodyId id) const {
  auto it = bodies.find(id.value);
  return it == bodies.end() ? nullptr : it->second.get();
}

PhysicsCollider* PhysicsWorld::Impl::collider(ColliderId id) const {
  auto it = colliders.find(id.value);
  return it == colliders.end() ? nullptr : it->second.get();
}

// Gives the Bullet body the mass, flags and activation that fit its type. It must be out of the
// world meanwhile: addRigidBody sorts bodies by their static flag and sets their gravity from the
// mass when they are added, so a change made inside would leave stale entries.
void PhysicsWorld::Impl::applyMotion(PhysicsBody& b) {
  assert(!b.inWorld);
  btRigidBody& r = *b.rigid;
  // The flags are taken with static and kinematic cleared, so a body that changes kind carries
  // nothing over, while its other flags survive.
  int flags = r.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (b.type == BodyType::Static) {
    r.setMassProps(0, btVector3(0, 0, 0));
    r.setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
  } else if (b.isDynamic()) {
    btVector3 inertia(0, 0, 0);
    // The inertia comes from the compound's shapes. Without children it stays zero, which Bullet
    // treats as a body that does not turn.
    if (!b.children.empty()) b.compound->calculateLocalInertia(b.mass, inertia);
    r.setMassProps(b.mass, inertia);
    r.setCollisionFlags(flags);
    r.updateInertiaTensor();
    // The state is forced since a body that was kinematic carries DISABLE_DEACTIVATION, and a
    // plain setActivationState does not replace that one. The timer restarts too, so the body does
    // not fall asleep at once.
    r.forceActivationState(ACTIVE_TAG);
    r.setDeactivationTime(0);
  } else {
    r.setMassProps(0, btVector3(0, 0, 0));
    // setMassProps marks a massless body static; a kinematic one must not be, or Bullet never
    // measures its velocity.
    r.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    // Speeds left from a time as a dynamic body are dropped, and deactivation is disabled so that
    // Bullet keeps following a body that is moved by hand.
    r.setLinearVelocity(btVector3(0, 0, 0));
    r.setAngularVelocity(btVector3(0, 0, 0));
    r.forceActivationState(DISABLE_DEACTIVATION);
  }
}

// Chooses group and mask from the body's present kind and children, so a change of either needs a
// removal and a new add.
void PhysicsWorld::Impl::addToWorld(PhysicsBody& b) {
  if (b.inWorld) return;
  // A body without child shapes is still added, under kGroupNone on both sides. It pairs with
  // nothing, yet a dynamic one goes on falling and keeps its velocity.
  int group = kGroupNone, mask = kGroupNone;
  if (!b.children.empty()) {
    if (b.isDynamic()) {
      group = kGroupDynamic;
      mask = kGroupDynamic | kGroupStatic | kGroupMoved;
    } else {
      // Static and hand-moved bodies accept dynamic ones alone. Two kinematic bodies, or a
      // character and a wall, therefore get no contacts from the solver.
      group = b.type == BodyType::Static ? kGroupStatic : kGroupMoved;
      mask = kGroupDynamic;
    }
  }
  world.addRigidBody(b.rigid.get(), group, mask);
  b.inWorld = true;
}

void PhysicsWorld::Impl::removeFromWorld(PhysicsBody& b) {
  if (!b.inWorld) return;
  world.removeRigidBody(b.rigid.get());
  b.inWorld = false;
}

// Takes each satellite out of the world it was added to, the main one or the sight one, before
// freeing it. A collider must still be in b.colliders for this to find it.
void PhysicsWorld::Impl::removeSatellites(PhysicsBody& b) {
  for (PhysicsCollider* c : b.colliders)
    if (c->satellite) {
      c->satelliteWorld->removeCollisionObject(c->satellite.get());
      c->satellite.reset();
      c->satelliteWorld = nullptr;
    }
}

// Moves the satellites to the body's pose. Their bounds are updated here one by one, because the
// world does not refresh the bounds of objects that stand still or are placed by hand.
void PhysicsWorld::Impl::placeSatellites(PhysicsBody& b) {
  for (PhysicsCollider* c : b.colliders)
    if (c->satellite) {
      c->satellite->setWorldTransform(b.pose() * c->localTransform());
      c->satelliteWorld->updateSingleAabb(c->satellite.get());
    }
}

// Derives the lists that step walks from the longer lists kept in id order. Whatever changes a
// body's kind or a collider's flags sets listsStale, and step calls this once before its substeps.
void PhysicsWorld::Impl::refreshLists() {
  dynamicBodies.clear();
  kinematicBodies.clear();
  triggers.clear();
  for (PhysicsBody* b : rigidBodies) {
    if (b->isDynamic()) dynamicBodies.push_back(b);
    if (b->kinematic) kinematicBodies.push_back(b);
  }
  for (PhysicsCollider* c : triggerColliders)
    if (c->wantsSatellite()) triggers.push_back(c);
  listsStale = false;
}

// Keeps triggerColliders in step with the trigger flag. The list is sorted by id, so the binary
// search finds either the collider itself or the place where it belongs, and calling this twice
// adds nothing twice.
void PhysicsWorld::Impl::noteTrigger(PhysicsCollider& c) {
  auto at = std::lower_bound(triggerColliders.begin(), triggerColliders.end(), c.id,
                             [](const PhysicsCollider* x, ColliderId id) { return x->id < id; });
  const bool listed = at != triggerColliders.end() && *at == &c;
  if (c.desc.trigger && !listed) triggerColliders.insert(at, &c);
  else if (!c.desc.trigger && listed) triggerColliders.erase(at);
}

// Makes the Bullet side of a body anew from its colliders' descriptions. Colliders that fit the
// compound become children, the others become satellites. It marks the body as moved, so the
// trigger pairs remembered for its colliders are looked up again at the next pass.
void PhysicsWorld::Impl::rebuild(PhysicsBody& b) {
  markMoved(b);
  // Done while the old shapes are still in place, to wake what rests on them; the call at the end
  // does the same for what the new shapes touch.
  wakeAround(b);
  removeSatellites(b);
  removeFromWorld(b);

  auto compound = std::make_unique<btCompoundShape>();
  b.children.clear();
  for (PhysicsCollider* c : b.colliders) {
    c->childIndex = -1;
    if (!c->inCompound()) continue;
    // The index is the position in b.children and in the compound alike. colliderOf depends on the
    // two orders being equal, so both are filled in this one loop.
    c->childIndex = int(b.children.size());
    compound->addChildShape(c->localTransform(), c->shape.get());
    b.children.push_back(c);
  }
  // The rigid body gets the new compound before the assignment below frees the old one, so it is
  // not left pointing at a destroyed shape.
  b.rigid->setCollisionShape(compound.get());
  b.compound = std::move(compound);
  applyMotion(b);
  addToWorld(b);
  world.updateSingleAabb(b.rigid.get());

  for (PhysicsCollider* c : b.colliders) {
    if (!c->wantsSatellite()) continue;
    // A satellite takes its tag from the collider, so a hit on it leads straight to that collider
    // without a child index.
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(c->shape.get());
    o->setUserPointer(&c->tag);
    o->setWorldTransform(b.pose() * c->localTransform());
    if (c->desc.trigger) {
      o->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_STATIC_OBJECT);
      // Left awake: Bullet's narrow phase finds no contacts for a sleeping trigger.
      world.addCollisionObject(o.get(), kGroupTrigger, kGroupNone);
      c->satelliteWorld = &world;
    } else if (c->desc.sightOnly) {
      // In the sight world, pairing with nothing: only the sight queries find it.
      o->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_STATIC_OBJECT);
      o->forceActivationState(ISLAND_SLEEPING);
      sightWorld.addCollisionObject(o.get(), kGroupSight, kGroupNone);
      c->satelliteWorld = &sightWorld;
    } else {
      o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
      o->forceActivationState(ISLAND_SLEEPING);
      // A solid satellite collides with dynamic bodies just as the child shapes of a static body
      // do.
      world.addCollisionObject(o.get(), kGroupStatic, kGroupDynamic);
      c->satelliteWorld = &world;
    }
    c->satellite = std::move(o);
  }
  wakeAround(b);
}

// Wakes the dynamic bodies whose bounds meet the box. The padding of 0.05 also reaches bodies that
// rest beside it with a small gap.
void PhysicsWorld::Impl::wakeAround(const btVector3& aabbMin, const btVector3& aabbMax) {
  struct Waker : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
      auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
      // upcast gives null for satellites, which are plain collision objects, and static or
      // kinematic bodies have no sleep to be woken from.
      if (btRigidBody* r = btRigidBody::upcast(o); r && !r->isStaticOrKinematicObject()) r->activate(true);
      return true;
    }
  } waker;
  btVector3 pad(0.05f, 0.05f, 0.05f);
  broadphase.aabbTest(aabbMin - pad, aabbMax + pad, waker);
}

// Something under a resting body changed: wake what touches it, or it would hang in the air.
void PhysicsWorld::Impl::wakeAround(PhysicsBody& b) {
  btVector3 lo, hi;
  if (!b.children.empty()) {
    b.compound->getAabb(b.pose(), lo, hi);
    wakeAround(lo, hi);
  }
  // Triggers and sight-only colliders hold nothing up, so nothing is woken for them.
  for (PhysicsCollider* c : b.colliders)
    if (c->satellite && !c->desc.trigger && !c->desc.sightOnly) {
      c->shape->getAabb(c->satellite->getWorldTransform(), lo, hi);
      wakeAround(lo, hi);
    }
}

// Drops the collider from all three pair lists. std::erase_if keeps the order of what remains,
// which matters because step and gatherOverlaps compare these lists as sorted ranges.
void PhysicsWorld::Impl::forgetPairsOf(ColliderId c) {
  auto involves = [c](uint64_t k) { return pairLow(k) == c || pairHigh(k) == c; };
  std::erase_if(overlapping, involves);
  std::erase_if(swept, involves);
  std::erase_if(staticOverlaps, involves);
}

// Whether a remembered pair still counts: both colliders exist and are enabled, at least one is a
// trigger, and they sit on different bodies. Ids are handed out by a growing counter, so an old
// pair cannot match a later collider.
bool PhysicsWorld::Impl::qualifies(uint64_t pair) const {
  PhysicsCollider* a = collider(pairLow(pair));
  PhysicsCollider* b = collider(pairHigh(pair));
  return a && b && a->desc.enabled && b->desc.enabled && (a->desc.trigger || b->desc.trigger) && a->body != b->body;
}

// Fills `out` with the sorted, unique pairs of a trigger and what touches it. Pairs of two static
// bodies are costly to look up and rarely change, so they are remembered in staticOverlaps and
// tested again when one side has moved; pairs with a moving body are tested at each pass.
void PhysicsWorld::Impl::gatherOverlaps(std::vector<uint64_t>& out) {
  struct TriggerContacts : btCollisionWorld::ContactResultCallback {
    PhysicsCollider* self;
    bool selfStill;  // a static body that has not moved: its static neighbours are known
    std::vector<uint64_t>& out;
    TriggerContacts(PhysicsCollider* s, std::vector<uint64_t>& o)
        : self(s), selfStill(s->body->type == BodyType::Static && !s->body->moved), out(o) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const UserPointer* t = userOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
      if (!t || t->body == self->body) return false;
      // Neither side has moved since the last pass, so staticOverlaps already holds this pair if
      // they touch.
      if (selfStill && t->body->type == BodyType::Static && !t->body->moved) return false;
      if (t->kind == UserPointer::Kind::Satellite && t->collider->desc.sightOnly) return false;
      // A body object without child shapes has nothing to touch.
      return t->kind == UserPointer::Kind::Satellite || !t->body->children.empty();
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
      if (cp.getDistance() > 0) return 0;  // near, not touching
      // Bullet may pass the two objects in either order, so the trigger is recognised by its
      // satellite.
      const btCollisionObjectWrapper* other = w0->getCollisionObject() == self->satellite.get() ? w1 : w0;
      if (PhysicsCollider* c = colliderOf(other); c && c != self && c->desc.enabled) out.push_back(pairKey(self->id, c->id));
      return 0;
    }
  };

  // What a still trigger on a still static body can meet: the objects of the bodies that move
  // and of the static ones moved since the last pass (its still neighbours are known already).
  movingObjects.clear();
  // Collects a body's objects in the main world: its compound when it has children, and its
  // satellites. Those in the sight world are left out, as triggers do not meet them.
  auto objectsOf = [this](PhysicsBody& b) {
    if (b.inWorld && !b.children.empty()) movingObjects.push_back(b.rigid.get());
    for (PhysicsCollider* c : b.colliders)
      if (c->satellite && c->satelliteWorld == &world) movingObjects.push_back(c->satellite.get());
  };
  for (PhysicsBody* b : movingBodies) objectsOf(*b);
  // A moved body of another type is in movingBodies already and would be tested twice.
  for (PhysicsBody* b : movedBodies)
    if (b->type == BodyType::Static) objectsOf(*b);

  found.clear();
  for (PhysicsCollider* c : triggers) {
    if (!c->satellite || !c->desc.trigger) continue;
    TriggerContacts cb(c, found);
    // A trigger on a body that moves, or was moved, can meet anything and needs the full test. One
    // on a still static body has to be tested against movingObjects alone.
    if (!cb.selfStill) {
      world.contactTest(c->satellite.get(), cb);
      continue;
    }
    // The few objects that move, rather than a walk past every still collider.
    btVector3 lo, hi;
    c->satellite->getCollisionShape()->getAabb(c->satellite->getWorldTransform(), lo, hi);
    contactTestAmong(world, c->satellite.get(), lo, hi, movingObjects, cb);
  }
  // One pair can be reported several times, once for each contact point, and the set operations
  // that follow need sorted input.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());

  // Static pairs found before stand while neither side has moved; those just found join them.
  auto bothStatic = [this](uint64_t k) {
    PhysicsCollider* a = collider(pairLow(k));
    PhysicsCollider* b = collider(pairHigh(k));
    return a && b && a->body->type == BodyType::Static && b->body->type == BodyType::Static;
  };
  // Drops remembered pairs that can no longer be relied on: a collider is gone, a side has moved,
  // or the pair stopped qualifying. A moved pair that still touches is in `found` and comes back
  // just below.
  std::erase_if(staticOverlaps, [this](uint64_t k) {
    PhysicsCollider* a = collider(pairLow(k));
    PhysicsCollider* b = collider(pairHigh(k));
    return !a || !b || a->body->moved || b->body->moved || !qualifies(k);
  });
  for (uint64_t k : found)
    if (bothStatic(k)) staticOverlaps.push_back(k);
  std::sort(staticOverlaps.begin(), staticOverlaps.end());
  staticOverlaps.erase(std::unique(staticOverlaps.begin(), staticOverlaps.end()), staticOverlaps.end());
  // The flags are cleared last because the trigger tests, movingObjects and the clean-up above all
  // read them. In a frame without a substep this function does not run, so a move stays noted
  // until the next pass.
  for (PhysicsBody* b : movedBodies) b->moved = false;
  movedBodies.clear();

  out.clear();
  // Both lists are sorted and unique, so a pair present in both comes out once.
  std::set_union(found.begin(), found.end(), staticOverlaps.begin(), staticOverlaps.end(), std::back_inserter(out));
}

// ---- PhysicsWorld --------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, as the destructor of its unique_ptr requires.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::setGravity(const glm::vec3& g) {
  if (!finite(g)) {
    log::error(kTag, "gravity must be a finite vector; it stays as it was");
    return;
  }
  impl_->world.setGravity(toBt(g));
}

// Creates a body without colliders and puts it in the world at once. Bad mass, position or turn
// are replaced by usable values instead of refused, so the caller gets a valid id.
BodyId PhysicsWorld::addBody(const BodyDesc& d) {
  auto b = std::make_unique<PhysicsBody>();
  b->id = BodyId{impl_->nextBody++};
  b->type = d.type;
  b->kinematic = d.kinematic;
  b->character = d.character;
  b->mass = d.mass;
  // Written as a negated test so that a NaN mass fails it as well. Other body types keep the given
  // mass, since applyMotion gives them a mass of 0 in Bullet.
  if (d.type == BodyType::Rigid && !(std::isfinite(d.mass) && d.mass > 0)) {
    log::warn(kTag, "a rigid body needs a mass above 0, found {}; it weighs 1", d.mass);
    b->mass = 1.0f;
  }
  glm::vec3 p = d.position;
  if (!finite(p)) {
    log::warn(kTag, "a body was placed at a position that is not finite; it starts at the origin");
    p = glm::vec3(0.0f);
  }
  glm::quat q = glm::normalize(d.rotation);
  if (!std::isfinite(q.w)) q = glm::quat(1, 0, 0, 0);

  b->compound = std::make_unique<btCompoundShape>();
  btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, b->compound.get());
  ci.m_startWorldTransform = btTransform(toBt(q), toBt(p));
  b->rigid = std::make_unique<btRigidBody>(ci);
  // Bullet stores the address of the tag. The body lives on the heap and the map takes over its
  // unique_ptr, so that address holds until the body is removed.
  b->tag = UserPointer{UserPointer::Kind::BodyShapes, b.get(), nullptr};
  b->rigid->setUserPointer(&b->tag);
  // Starting at the present position keeps the first measured speed of a kinematic body from
  // counting the way from the origin.
  b->lastStepPosition = p;
  impl_->applyMotion(*b);
  impl_->addToWorld(*b);
  impl_->markMoved(*b);
  impl_->listsStale = true;
  if (b->type == BodyType::Rigid) impl_->rigidBodies.push_back(b.get());  // ids only grow
  if (b->type != BodyType::Static) impl_->movingBodies.push_back(b.get());
  BodyId id = b->id;
  impl_->bodies.emplace(id.value, std::move(b));
  return id;
}

// Adds a collider and rebuilds its body. A description that fails validation is logged and
// answered with an empty id, and the body stays unchanged.
ColliderId PhysicsWorld::addCollider(BodyId bodyId, const ColliderDesc& desc) {
  PhysicsBody* b = impl_->body(bodyId);
  assert(b && "a collider is added to a body that exists");
  if (!b) return {};
  if (std::string err = validateCollider(desc); !err.empty()) {
    log::error(kTag, "collider refused: {}", err);
    return {};
  }
  auto c = std::make_unique<PhysicsCollider>();
  c->id = ColliderId{impl_->nextCollider++};
  c->body = b;
  c->desc = desc;
  // The turn is stored with unit length, because the checks above accept any finite turn of
  // nonzero length.
  c->desc.rotation = glm::normalize(desc.rotation);
  c->shape = buildShape(c->desc.shape, c->shapeOffset);  // a terrain keeps pointing at c->desc's heights
  c->tag = UserPointer{UserPointer::Kind::Satellite, b, c.get()};
  b->colliders.push_back(c.get());
  impl_->listsStale = true;
  impl_->noteTrigger(*c);
  ColliderId id = c->id;
  impl_->colliders.emplace(id.value, std::move(c));
  impl_->rebuild(*b);
  return id;
}

// Removes one collider and rebuilds its body without it. An unknown id does nothing, so removing
// twice is harmless.
void PhysicsWorld::remove(ColliderId id) {
  auto it = impl_->colliders.find(id.value);
  if (it == impl_->colliders.end()) return;
  std::unique_ptr<PhysicsCollider> doomed = std::move(it->second);  // alive until the body lets go
  impl_->colliders.erase(it);
  impl_->listsStale = true;
  std::erase(impl_->triggerColliders, doomed.get());
  impl_->forgetPairsOf(id);
  PhysicsBody& b = *doomed->body;
  // Must come before the collider leaves b.colliders: removeSatellites finds satellites through
  // that list, and the doomed one would otherwise stay in Bullet's world after its memory is
  // freed.
  impl_->removeSatellites(b);
  std::erase(b.colliders, doomed.get());
  impl_->rebuild(b);
}

// Removes a body with all its colliders. Neighbours are woken first, while the shapes still give
// their bounds, and Bullet lets go of the objects before anything is freed.
void PhysicsWorld::remove(BodyId id) {
  PhysicsBody* b = impl_->body(id);
  if (!b) return;
  impl_->wakeAround(*b);
  impl_->removeSatellites(*b);
  impl_->removeFromWorld(*b);
  for (PhysicsCollider* c : b->colliders) {
    impl_->forgetPairsOf(c->id);
    std::erase(impl_->triggerColliders, c);
    // Destroys the collider, so it comes after the two lines that still read `c`.
    impl_->colliders.erase(c->id.value);
  }
  std::erase(impl_->movedBodies, b);
  std::erase(impl_->rigidBodies, b);
  std::erase(impl_->movingBodies, b);
  impl_->listsStale = true;
  // Frees the body; the lists that hold bare pointers to it have been cleared of it by now.
  impl_->bodies.erase(id.value);
}

bool PhysicsWorld::exists(BodyId b) const { return impl_->body(b) != nullptr; }
bool PhysicsWorld::exists(ColliderId c) const { return impl_->collider(c) != nullptr; }

void PhysicsWorld::setEnabled(ColliderId id, bool enabled) {
  PhysicsCollider* c = impl_->collider(id);
  // An unchanged flag returns early, which spares a rebuild and leaves the remembered overlaps
  // alone.
  if (!c || c->desc.enabled == enabled) return;
  c->desc.enabled = enabled;
  impl_->listsStale = true;
  // Switched off, it leaves every overlap; switched on again inside a trigger, it enters anew.
  if (!enabled) impl_->forgetPairsOf(id);
  impl_->rebuild(*c->body);
}

bool PhysicsWorld::isEnabled(ColliderId id) const {
  PhysicsCollider* c = impl_->collider(id);
  return c && c->desc.enabled;
}

void PhysicsWorld::setTrigger(ColliderId id, bool trigger) {
  PhysicsCollider* c = impl_->collider(id);
  if (!c || c->desc.trigger == trigger) return;
  // Overlaps it already has stay known, so a hurdle made a trigger while touched is not entered
  // a second time by the same collider.
  c->desc.trigger = trigger;
  impl_->listsStale = true;
  impl_->noteTrigger(*c);
  impl_->rebuild(*c->body);
}

bool PhysicsWorld::isTrigger(ColliderId id) const {
  PhysicsCollider* c = impl_->collider(id);
  return c && c->desc.trigger;
}

// Moves a collider relative to its body. Placement is part of the compound, so this costs a whole
// rebuild; to move the body itself, setTransform is far cheaper.
void PhysicsWorld::setPlacement(ColliderId id, const glm::vec3& center, const glm::quat& rotation) {
  PhysicsCollider* c = impl_->collider(id);
  if (!c) return;
  if (!finite(center) || !finite(rotation)) {
    log::error(kTag, "a collider's centre and turn must be finite; it stays where it was");
    return;
  }
  c->desc.center = center;
  c->desc.rotation = glm::normalize(rotation);
  impl_->rebuild(*c->body);
}

// Replaces a collider's shape and keeps its id, flags and placement. The old Bullet shape is
// referred to by the satellite, the compound and the rigid body, so all of them let go before it
// is destroyed.
void PhysicsWorld::setShape(ColliderId id, const ColliderShape& shape) {
  PhysicsCollider* c = impl_->collider(id);
  if (!c) return;
  if (std::string err = validateShape(shape); !err.empty()) {
    log::error(kTag, "new collider shape refused: {}", err);
    return;
  }
  PhysicsBody& b = *c->body;
  impl_->removeSatellites(b);
  impl_->removeFromWorld(b);
  b.rigid->setCollisionShape(nullptr);
  b.compound.reset();  // it points at the old shape
  c->desc.shape = shape;
  // Built from the stored copy, as in addCollider, so that a terrain points at heights the
  // collider owns.
  c->shape = buildShape(c->desc.shape, c->shapeOffset);
  // An empty compound stands in, because rebuild begins by asking b.compound for its bounds while
  // b.children still lists the former children.
  b.compound = std::make_unique<btCompoundShape>();
  b.rigid->setCollisionShape(b.compound.get());
  impl_->rebuild(b);
}

uint64_t PhysicsWorld::user(ColliderId id) const {
  PhysicsCollider* c = impl_->collider(id);
  return c ? c->desc.user : 0;
}

BodyId PhysicsWorld::bodyOf(ColliderId id) const {
  PhysicsCollider* c = impl_->collider(id);
  return c ? c->body->id : BodyId{};
}

// Switches a rigid body between being solved by Bullet and being moved by hand, with both of its
// speeds reset to zero.
void PhysicsWorld::setKinematic(BodyId id, bool kinematic) {
  PhysicsBody* b = impl_->body(id);
  if (!b || b->kinematic == kinematic) return;
  if (b->type == BodyType::Static) {
    log::warn(kTag, "a static body has no kinematic flag; it stays static");
    return;
  }
  b->kinematic = kinematic;
  impl_->listsStale = true;
  if (b->type == BodyType::Character) {
    b->velocity = glm::vec3(0.0f);
    return;  // a character is always moved by hand; the flag only holds it still
  }
  // The kind decides the mass, the flags and the collision group, so the body leaves the world,
  // changes and is added again.
  impl_->removeFromWorld(*b);
  impl_->applyMotion(*b);
  b->rigid->setLinearVelocity(btVector3(0, 0, 0));
  b->rigid->setAngularVelocity(btVector3(0, 0, 0));
  // Bullet measures a kinematic body's velocity from this pose to the current one, so the two are
  // made equal; lastStepPosition below does the same for the speed that step measures.
  b->rigid->setInterpolationWorldTransform(b->pose());
  b->velocity = glm::vec3(0.0f);
  b->lastStepPosition = toGlm(b->pose().getOrigin());
  impl_->addToWorld(*b);
  if (!kinematic) b->rigid->activate(true);
  impl_->wakeAround(*b);
}

bool PhysicsWorld::isKinematic(BodyId id) const {
  PhysicsBody* b = impl_->body(id);
  return b && b->kinematic;
}

// Stores the mass for any type of body, but passes it to Bullet just for a dynamic one. For a
// kinematic body it takes effect when applyMotion runs after the body turns dynamic.
void PhysicsWorld::setMass(BodyId id, float mass) {
  PhysicsBody* b = impl_->body(id);
  if (!b) return;
  if (!(std::isfinite(mass) && mass > 0)) {
    log::error(kTag, "a body needs a mass above 0, found {}; it keeps {}", mass, b->mass);
    return;
  }
  b->mass = mass;
  if (b->isDynamic()) {
    impl_->removeFromWorld(*b);
    impl_->applyMotion(*b);
    impl_->addToWorld(*b);
  }
}

// An unknown id answers Static, so use exists to tell the two apart.
BodyType PhysicsWorld::type(BodyId id) const {
  PhysicsBody* b = impl_->body(id);
  return b ? b->type : BodyType::Static;
}

// Places a body directly, without sweeping through what lies between. A value that is not finite
// is refused and the old pose stays.
void PhysicsWorld::setTransform(BodyId id, const glm::vec3& position, const glm::quat& rotation) {
  PhysicsBody* b = impl_->body(id);
  if (!b) return;
  if (!finite(position) || !finite(rotation)) {
    log::error(kTag, "a body cannot be placed at a position or rotation that is not finite");
    return;
  }
  btTransform t(toBt(glm::normalize(rotation)), toBt(position));
  btRigidBody& r = *b->rigid;
  // Moves of 0.001 or less do not count as a shift, so a character that is written back to nearly
  // the same place keeps its grounded flag.
  bool shifted = (r.getWorldTransform().getOrigin() - t.getOrigin()).length() > 1e-3f;
  impl_->markMoved(*b);
  // Wakes what rested on the static body at its old place; the call at the end wakes what it now
  // touches.
  if (b->type == BodyType::Static) impl_->wakeAround(*b);
  r.setWorldTransform(t);
  // A kinematic body keeps its old interpolation pose: Bullet measures its velocity from it.
  if (b->type == BodyType::Static || b->isDynamic()) r.setInterpolationWorldTransform(t);
  if (b->isDynamic()) r.activate(true);
  if (b->type == BodyType::Character && shifted) b->grounded = false;
  // The world leaves the bounds of hand-placed objects alone, so without this update queries would
  // look for the body at its old place.
  impl_->world.updateSingleAabb(&r);
  impl_->placeSatellites(*b);
  if (b->type == BodyType::Static) impl_->wakeAround(*b);
}

BodyPose PhysicsWorld::transform(BodyId id) const {
  PhysicsBody* b = impl_->body(id);
  if (!b) return {};
  return {toGlm(b->pose().getOrigin()), toGlm(b->pose().getRotation())};
}

// Dynamic bodies ask Bullet. Kinematic and character bodies return the stored velocity, which for
// a kinematic one is what step measured over the last frame. Unknown ids and static bodies give
// zero.
glm::vec3 PhysicsWorld::linearVelocity(BodyId id) const {
  PhysicsBody* b = impl_->body(id);
  if (!b || b->type == BodyType::Static) return glm::vec3(0.0f);
  if (b->isDynamic()) return toGlm(b->rigid->getLinearVelocity());
  return b->velocity;
}

void PhysicsWorld::setLinearVelocity(BodyId id, const glm::vec3& v) {
  PhysicsBody* b = impl_->body(id);
  if (!b || !b->isDynamic() || !finite(v)) return;
  b->rigid->setLinearVelocity(toBt(v));
  // A sleeping body would keep the new velocity without moving, so it is woken.
  b->rigid->activate(true);
}

// Advances the world by whole fixed steps and keeps the rest for later frames. With steps of 1/60
// s, a first frame of 0.01 s runs none; a second one brings the accumulator to 0.02, which runs
// one and leaves about 0.0033. The entries of all substeps of this frame collect in entries_.
void PhysicsWorld::step(float frameDt) {
  Impl& w = *impl_;
  entries_.clear();
  // Negated so that NaN fails it too. With a frame time of 0 the accumulator does not grow and the
  // speeds of kinematic bodies stay as they were.
  if (!(frameDt > 0) || !std::isfinite(frameDt)) frameDt = 0;
  w.accumulator += frameDt;
  // The small allowance keeps a run of exact 1/60 s frames at one substep each.
  int n = int(std::floor((w.accumulator + 1e-6) / kFixedStep));
  // After a long stall the time beyond the cap is dropped, so the next frames do not have to catch
  // up on it; the simulation falls behind the clock instead.
  if (n > kMaxSubsteps) {
    n = kMaxSubsteps;
    w.accumulator = 0;
  } else {
    // The allowance above can grant a step slightly before its time is full, which would leave a
    // tiny negative rest.
    w.accumulator = std::max(0.0, w.accumulator - n * double(kFixedStep));
  }
  substepsLastFrame_ = n;
  if (w.listsStale) w.refreshLists();

  std::vector<uint64_t>& now = w.now;
  std::vector<uint64_t>& fresh = w.fresh;
  // The solver gets one fixed step per pass: a maximum of 0 substeps turns off Bullet's own time
  // keeping, as the accumulator above has done that work. Trigger pairs are gathered after each
  // solver step, so a body that crosses a trigger within one long frame can still be noticed.
  for (int i = 0; i < n; ++i) {
    // Without a body that falls or is pushed there is nothing to solve: characters and placed
    // bodies are moved by hand, and the trigger pass below asks the broadphase itself.
    if (!w.dynamicBodies.empty()) w.world.stepSimulation(kFixedStep, 0, kFixedStep);
    // A sleeping body has not moved, so its satellites are in place already. The others must
    // follow before the overlaps are gathered.
    for (PhysicsBody* b : w.dynamicBodies)
      if (b->rigid->isActive()) w.placeSatellites(*b);

    w.gatherOverlaps(now);
    const size_t gathered = now.size();
    // Pairs in `swept` count for this pass even if the colliders do not overlap at its end. They
    // are used up here, and checked again because a collider may have been removed or switched off
    // since they were noted.
    for (uint64_t k : w.swept)
      if (w.qualifies(k)) now.push_back(k);
    w.swept.clear();
    // gatherOverlaps returned a sorted list, so it is sorted again just when pairs were appended.
    if (now.size() != gathered) {
      std::sort(now.begin(), now.end());
      now.erase(std::unique(now.begin(), now.end()), now.end());
    }

    fresh.clear();
    // New entries are the pairs of this pass that the last one did not have: {A, B} after {B, C}
    // leaves A. A pair that parts and meets again is therefore reported anew.
    std::set_difference(now.begin(), now.end(), w.overlapping.begin(), w.overlapping.end(), std::back_inserter(fresh));
    for (uint64_t k : fresh) {
      PhysicsCollider* lo = w.collider(pairLow(k));
      PhysicsCollider* hi = w.collider(pairHigh(k));
      // Puts the trigger first in the entry. When both are triggers, the one from the low half of
      // the key stays first.
      if (!lo->desc.trigger) std::swap(lo, hi);
      entries_.push_back({lo->id, hi->id, lo->desc.user, hi->desc.user});
    }
    // The pairs of this pass become the ones to compare with next time, and swapping keeps both
    // buffers for reuse.
    w.overlapping.swap(now);
  }

  // Kinematic bodies are placed by hand: their speed is what they were moved this frame.
  if (frameDt > 0)
    for (PhysicsBody* b : w.kinematicBodies) {
      // A body moved by 0.1 during a frame of 0.02 s gets a speed of 5. The whole frame is
      // measured, not one substep, since the pose is written from outside between the steps.
      glm::vec3 p = toGlm(b->pose().getOrigin());
      b->velocity = (p - b->lastStepPosition) / frameDt;
      b->lastStepPosition = p;
    }
}

// The pairs that stood after the latest substep, including those added from `swept`.
std::vector<std::pair<ColliderId, ColliderId>> PhysicsWorld::overlaps() const {
  std::vector<std::pair<ColliderId, ColliderId>> out;
  out.reserve(impl_->overlapping.size());
  for (uint64_t k : impl_->overlapping) out.emplace_back(pairLow(k), pairHigh(k));
  return out;
}

// ---- queries -------------------------------------------------------------------------------

std::optional<RayHit> PhysicsWorld::raycast(const glm::vec3& from, const glm::vec3& to, bool includeTriggers) const {
  // A ray without length has no direction, and the distance worked out below would mean nothing.
  if (!finite(from) || !finite(to) || glm::length(to - from) <= 0) return std::nullopt;
  struct Nearest : btCollisionWorld::RayResultCallback {
    bool triggers;
    const btCollisionObject* object = nullptr;
    int child = -1;
    btVector3 normal{0, 0, 0};
    explicit Nearest(bool t) : triggers(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      return isSolidObject(o) || (triggers && isTriggerObject(o));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      // Bullet does not report hits in order of distance, so farther ones are ignored and the
      // nearest survives.
      if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = object = r.m_collisionObject;
      const UserPointer* t = userOf(object);
      // For a compound, Bullet gives the index of the child shape in m_triangleIndex; a satellite
      // is a single collider and needs none.
      child = (t && t->kind == UserPointer::Kind::BodyShapes && r.m_localShapeInfo) ? r.m_localShapeInfo->m_triangleIndex
                                                                                    : -1;
      // The normal can arrive in the object's own axes, in which case the object's rotation turns
      // it into world space.
      normal = normalInWorldSpace ? r.m_hitNormalLocal
                                  : object->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      return r.m_hitFraction;
    }
  } cb(includeTriggers);
  impl_->world.rayTest(toBt(from), toBt(to), cb);
  if (!cb.object) return std::nullopt;
  PhysicsCollider* c = colliderOf(cb.object, cb.child);
  if (!c) return std::nullopt;
  RayHit hit;
  hit.collider = c->id;
  hit.user = c->desc.user;
  // The hit fraction runs from 0 to 1 along the ray, so 0.25 on a ray of length 10 is a distance
  // of 2.5.
  hit.distance = cb.m_closestHitFraction * glm::length(to - from);
  hit.point = from + (to - from) * cb.m_closestHitFraction;
  hit.normal = cb.normal.length2() > 0 ? toGlm(cb.normal.normalized()) : glm::vec3(0.0f);
  return hit;
}

// Sweeps a ball from one point to the other and returns the nearest solid collider it meets.
// `skip` is asked with the collider's user value, and an empty function skips nothing; `sight`
// adds the sight-only colliders to the search.
std::optional<RayHit> PhysicsWorld::sphereCast(const glm::vec3& from, const glm::vec3& to, float radius,
                                              const std::function<bool(uint64_t)>& skip, bool sight) const {
  if (!finite(from) || !finite(to) || !std::isfinite(radius) || radius <= 0) return std::nullopt;
  struct Nearest : btCollisionWorld::ConvexResultCallback {
    const std::function<bool(uint64_t)>& skip;
    bool sight;
    PhysicsCollider* collider = nullptr;
    btVector3 normal{0, 0, 0};
    Nearest(const std::function<bool(uint64_t)>& s, bool v) : skip(s), sight(v) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      return isSolidObject(o) || (sight && isSightObject(o));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
      if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
      const UserPointer* t = userOf(r.m_hitCollisionObject);
      int child = (t && t->kind == UserPointer::Kind::BodyShapes && r.m_localShapeInfo) ? r.m_localShapeInfo->m_triangleIndex
                                                                                        : -1;
      PhysicsCollider* c = colliderOf(r.m_hitCollisionObject, child);
      // A skipped collider leaves the closest fraction as it was, so the sweep goes on and can
      // find something behind it.
      if (!c || !c->desc.enabled || (skip && skip(c->desc.user))) return m_closestHitFraction;
      m_closestHitFraction = r.m_hitFraction;
      collider = c;
      normal = normalInWorldSpace ? r.m_hitNormalLocal
                                  : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      return r.m_hitFraction;
    }
  } cb(skip, sight);
  btSphereShape ball(radius);
  btTransform a = btTransform::getIdentity(), b = btTransform::getIdentity();
  a.setOrigin(toBt(from));
  b.setOrigin(toBt(to));
  // A segment too short to sweep is a ball standing still: what it touches there.
  if (glm::length(to - from) < 1e-5f) b.setOrigin(toBt(from + glm::vec3(0.0f, 1e-4f, 0.0f)));
  impl_->world.convexSweepTest(&ball, a, b, cb);
  // The same callback is used again, so its closest fraction carries over from the main world and
  // the result is the nearest hit of both.
  if (sight) impl_->sightWorld.convexSweepTest(&ball, a, b, cb);  // only nearer hits count there
  if (!cb.collider) return std::nullopt;
  RayHit hit;
  hit.collider = cb.collider->id;
  hit.user = cb.collider->desc.user;
  hit.distance = cb.m_closestHitFraction * glm::length(to - from);
  hit.point = from + (to - from) * cb.m_closestHitFraction;  // the ball's centre when it touches
  hit.normal = cb.normal.length2() > 0 ? toGlm(cb.normal.normalized()) : glm::vec3(0.0f);
  return hit;
}

// Returns the colliders that a ball at `center` touches, one entry for each, in the order Bullet
// reports them. An invalid centre or radius gives an empty list.
std::vector<RayHit> PhysicsWorld::overlapSphere(const glm::vec3& center, float radius, bool sight) const {
  std::vector<RayHit> out;
  if (!finite(center) || !std::isfinite(radius) || radius <= 0) return out;
  struct Touching : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe;
    bool sight;
    std::vector<RayHit>& out;
    Touching(const btCollisionObject* p, bool v, std::vector<RayHit>& o) : probe(p), sight(v), out(o) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      return isSolidObject(o) || (sight && isSightObject(o));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
      if (cp.getDistance() > 0) return 0;
      const btCollisionObjectWrapper* other = w0->getCollisionObject() == probe ? w1 : w0;
      PhysicsCollider* c = colliderOf(other);
      if (!c || !c->desc.enabled) return 0;
      // A collider can have several contact points with the ball; the first one reported is kept.
      for (const RayHit& h : out)
        if (h.collider == c->id) return 0;
      RayHit hit;
      hit.collider = c->id;
      hit.user = c->desc.user;
      // Takes the contact point on the collider's side, whichever of the two places Bullet gave
      // it.
      hit.point = toGlm(other == w0 ? cp.getPositionWorldOnA() : cp.getPositionWorldOnB());
      // Bullet counts penetration as a negative distance, so -0.2 becomes a depth of 0.2.
      hit.distance = -cp.getDistance();  // how deep the ball is in it
      out.push_back(hit);
      return 0;
    }
  };
  btSphereShape ball(radius);
  // The probe is not added to a world: contactTest tests it against what is there, and it goes out
  // of scope with the ball.
  btCollisionObject probe;
  probe.setCollisionShape(&ball);
  btTransform t = btTransform::getIdentity();
  t.setOrigin(toBt(center));
  probe.setWorldTransform(t);
  Touching cb(&probe, sight, out);
  impl_->world.contactTest(&probe, cb);
  if (sight) impl_->sightWorld.contactTest(&probe, cb);
  return out;
}

std::optional<float> PhysicsWorld::groundHeightBelow(const glm::vec3& pos, float maxDrop) const {
  // Casts straight down with triggers left out, so the answer is the nearest solid surface. The
  // least drop of 0.001 keeps the ray from having no length, which raycast would refuse.
  auto hit = raycast(pos, pos - glm::vec3(0.0f, std::max(maxDrop, 0.001f), 0.0f));
  if (!hit) return std::nullopt;
  return hit->point.y;
}

}  // namespace hb
