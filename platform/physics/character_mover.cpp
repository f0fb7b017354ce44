// The ridden horse's mover: a capsule swept through the world, sliding along what blocks it.
//
// One move runs in phases: push out of anything that moved into the capsule, lift by the step
// height (so small ledges are walked over), slide horizontally, then either rise (a jump) or
// come down onto the ground, following it down by the snap distance while grounded. Triggers
// never block; the triggers the move passed through are remembered for the next step's entries.
#include "platform/core/log.h"
#include "platform/physics/bullet_world.h"
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>

namespace hb {

namespace {

constexpr float kTiny = 1e-5f;

bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The nearest solid hit of a sweep, ignoring surfaces the move slides along or leaves.
struct SolidSweep : btCollisionWorld::ConvexResultCallback {
  const PhysicsBody* self;
  btVector3 dir;
  const btCollisionObject* object = nullptr;
  int child = -1;
  btVector3 normal{0, 1, 0};

  SolidSweep(const PhysicsBody* s, const btVector3& d) : self(s), dir(d) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const UserPointer* t = userOf(o);
    return t && t->body != self && isSolidObject(o);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.length2() < kTiny) return m_closestHitFraction;
    n.normalize();
    if (n.dot(dir) > -1e-3f) return m_closestHitFraction;
    if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    object = r.m_hitCollisionObject;
    const UserPointer* t = userOf(object);
    child = (t && t->kind == UserPointer::Kind::BodyShapes && r.m_localShapeInfo) ? r.m_localShapeInfo->m_triangleIndex
                                                                                  : -1;
    normal = n;
    return r.m_hitFraction;
  }
};

// Every collider a sweep touches: triggers always, solids when asked.
struct TouchSweep : btCollisionWorld::ConvexResultCallback {
  const PhysicsBody* self;
  bool solids;
  std::vector<PhysicsCollider*> hits;

  TouchSweep(const PhysicsBody* s, bool wantSolids) : self(s), solids(wantSolids) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const UserPointer* t = userOf(o);
    return t && t->body != self && (isTriggerObject(o) || (solids && isSolidObject(o)));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
    const UserPointer* t = userOf(r.m_hitCollisionObject);
    int child = (t && t->kind == UserPointer::Kind::BodyShapes && r.m_localShapeInfo) ? r.m_localShapeInfo->m_triangleIndex
                                                                                      : -1;
    if (PhysicsCollider* c = colliderOf(r.m_hitCollisionObject, child)) hits.push_back(c);
    return m_closestHitFraction;  // stays 1: every object along the way is reported
  }
};

// The deepest penetration of the capsule into solid colliders.
struct Penetration : btCollisionWorld::ContactResultCallback {
  const PhysicsBody* self;
  const btCollisionObject* probe;
  float deepest = 0;
  btVector3 push{0, 0, 0};

  Penetration(const PhysicsBody* s, const btCollisionObject* p) : self(s), probe(p) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const UserPointer* t = userOf(o);
    return t && t->body != self && isSolidObject(o);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    float d = cp.getDistance();
    if (d < deepest) {
      deepest = d;
      // The normal points from the second object towards the first.
      push = w0->getCollisionObject() == probe ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    }
    return 0;
  }
};

struct Hit {
  bool hit = false;
  float fraction = 1.0f;
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  PhysicsCollider* collider = nullptr;
};

class Mover {
 public:
  Mover(PhysicsWorld::Impl& w, PhysicsBody& b, PhysicsCollider& hull, const glm::quat& rot, CharacterMove& out)
      : w_(w), b_(b), hull_(hull), rot_(rot), out_(out), s_(b.character) {
    cosMaxSlope_ = std::cos(glm::radians(std::clamp(s_.maxSlopeDegrees, 0.0f, 89.0f)));
    shape_ = static_cast<btConvexShape*>(hull.shape.get());
  }

  btTransform shapeAt(const glm::vec3& pos) const {
    return btTransform(toBt(rot_), toBt(pos)) * hull_.localTransform();
  }

  // Every solid and trigger the capsule could meet in a move that goes at most `reach` from
  // `pos`, asked of the broadphase once rather than once for each of the move's sweeps. It keeps
  // the broadphase's order, so sweeps that meet two surfaces at once pick the same one.
  void gather(const glm::vec3& pos, float reach) {
    btVector3 lo, hi;
    shape_->getAabb(shapeAt(pos), lo, hi);
    const btVector3 r(reach, reach, reach);
    gatheredMin_ = lo - r;
    gatheredMax_ = hi + r;
    struct Collect : btBroadphaseAabbCallback {
      const PhysicsBody* self;
      std::vector<btCollisionObject*>* solids;
      std::vector<btCollisionObject*>* triggers;
      bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        const UserPointer* t = userOf(o);
        if (!t || t->body == self) return true;
        if (isSolidObject(o)) solids->push_back(o);
        else if (isTriggerObject(o)) triggers->push_back(o);
        return true;
      }
    } collect;
    collect.self = &b_;
    collect.solids = &w_.nearMover;
    collect.triggers = &w_.nearMoverTriggers;
    w_.nearMover.clear();
    w_.nearMoverTriggers.clear();
    w_.broadphase.aabbTest(lo - r, hi + r, collect);
    gathered_ = true;
  }

  // convexSweepTest past its broadphase: each of `near` whose box the swept capsule's box reaches.
  template <class Callback>
  void sweepNear(const std::vector<btCollisionObject*>& near, const btTransform& a, const btTransform& b,
                 Callback& cb) const {
    btVector3 lo, hi, lo2, hi2;
    shape_->getAabb(a, lo, hi);
    shape_->getAabb(b, lo2, hi2);
    lo.setMin(lo2);
    hi.setMax(hi2);
    for (btCollisionObject* o : near) {
      if (cb.m_closestHitFraction == 0.0f) break;
      const btBroadphaseProxy* p = o->getBroadphaseHandle();
      if (!TestAabbAgainstAabb2(lo, hi, p->m_aabbMin, p->m_aabbMax)) continue;
      btCollisionWorld::objectQuerySingle(shape_, a, b, o, o->getCollisionShape(), o->getWorldTransform(), cb, 0.0f);
    }
  }

  Hit sweep(const glm::vec3& from, const glm::vec3& to) const {
    Hit h;
    glm::vec3 d = to - from;
    float len = glm::length(d);
    if (len < kTiny) return h;
    SolidSweep cb(&b_, toBt(d / len));
    const btTransform a = shapeAt(from), b = shapeAt(to);
    if (gathered_) sweepNear(w_.nearMover, a, b, cb);  // only what it touches can stop it
    else w_.world.convexSweepTest(shape_, a, b, cb);
    if (!cb.object) return h;
    h.hit = true;
    h.fraction = cb.m_closestHitFraction;
    h.normal = toGlm(cb.normal);
    h.collider = colliderOf(cb.object, cb.child);
    return h;
  }

  // How far to go towards a hit so that a skin's gap stays between the capsule and the surface.
  float travelTo(const Hit& h, float len, const glm::vec3& dir) const {
    float approach = std::max(-glm::dot(dir, h.normal), 0.1f);
    return std::max(0.0f, h.fraction * len - s_.skin / approach);
  }

  void touched(const Hit& h) {
    out_.blocked = true;
    if (h.collider && std::find(out_.touched.begin(), out_.touched.end(), h.collider->id) == out_.touched.end())
      out_.touched.push_back(h.collider->id);
  }

  // Pushes the capsule out of solid colliders that moved into it. While the capsule's box lies
  // within what was gathered, the solids gathered are all it can touch, met in the order a
  // contact test down the broadphase would meet them.
  glm::vec3 recover(glm::vec3 pos) {
    btCollisionObject probe;
    probe.setCollisionShape(shape_);
    for (int i = 0; i < 4; ++i) {
      probe.setWorldTransform(shapeAt(pos));
      Penetration cb(&b_, &probe);
      btVector3 lo, hi;
      shape_->getAabb(probe.getWorldTransform(), lo, hi);
      if (within(lo, hi)) {
        contactTestAmong(w_.world, &probe, lo, hi, w_.nearMover, cb);
      } else {
        w_.world.contactTest(&probe, cb);
      }
      if (cb.deepest > -0.001f) break;
      pos += toGlm(cb.push) * (-cb.deepest + 0.001f);
    }
    return pos;
  }

  // Whether a box lies inside the one the last gather asked the broadphase about.
  bool within(const btVector3& lo, const btVector3& hi) const {
    return gathered_ && lo.x() >= gatheredMin_.x() && lo.y() >= gatheredMin_.y() && lo.z() >= gatheredMin_.z() &&
           hi.x() <= gatheredMax_.x() && hi.y() <= gatheredMax_.y() && hi.z() <= gatheredMax_.z();
  }

  // Moves along `motion`, sliding along every surface hit. Steep surfaces act as upright walls
  // when `steepIsWall`, so sliding never climbs them.
  void slide(glm::vec3& pos, glm::vec3 motion, bool steepIsWall) {
    glm::vec3 firstNormal(0.0f);
    int planes = 0;
    for (int i = 0; i < 4; ++i) {
      float len = glm::length(motion);
      if (len < kTiny) return;
      glm::vec3 dir = motion / len;
      Hit h = sweep(pos, pos + motion);
      if (!h.hit) {
        pos += motion;
        return;
      }
      float travel = travelTo(h, len, dir);
      pos += dir * travel;
      touched(h);
      glm::vec3 n = h.normal;
      if (steepIsWall && n.y < cosMaxSlope_) {
        n.y = 0;
        if (glm::length(n) < kTiny) return;
        n = glm::normalize(n);
      }
      glm::vec3 rest = dir * (len - travel);
      rest -= n * glm::dot(rest, n);
      if (planes == 1 && glm::dot(rest, firstNormal) < 0) {
        // In a corner: only the crease between the two surfaces is left.
        glm::vec3 crease = glm::cross(firstNormal, n);
        if (glm::length(crease) < kTiny) return;
        crease = glm::normalize(crease);
        rest = crease * glm::dot(rest, crease);
      }
      if (planes == 0) firstNormal = n;
      ++planes;
      motion = rest;
    }
  }

  glm::vec3 move(glm::vec3 pos, const glm::vec3& want) {
    glm::vec3 horizontal(want.x, 0.0f, want.z);
    float vertical = want.y;
    bool rising = vertical > kTiny;
    const glm::vec3 up(0.0f, 1.0f, 0.0f);

    float lifted = 0;
    if (!rising && b_.grounded && glm::length(horizontal) > kTiny && s_.stepHeight > 0) {
      Hit h = sweep(pos, pos + up * s_.stepHeight);
      lifted = h.hit ? travelTo(h, s_.stepHeight, up) : s_.stepHeight;
      pos.y += lifted;
    }

    slide(pos, horizontal, true);

    if (rising) {
      Hit h = sweep(pos, pos + up * vertical);
      if (h.hit) {
        pos.y += travelTo(h, vertical, up);
        out_.hitCeiling = true;
        touched(h);
      } else {
        pos.y += vertical;
      }
      out_.grounded = false;
      return pos;
    }

    // Down: the lift, the fall asked for, and while grounded the snap that follows the ground
    // down a slope; in the air a skin's probe still finds ground it already stands on.
    float fall = lifted + std::max(0.0f, -vertical);
    float reach = fall + (b_.grounded ? s_.snapDistance : 2.0f * s_.skin);
    Hit h = sweep(pos, pos - up * reach);
    if (!h.hit) {
      pos.y -= fall;
      out_.grounded = false;
      return pos;
    }
    float travel = travelTo(h, reach, -up);
    pos.y -= travel;
    if (h.normal.y >= cosMaxSlope_) {
      out_.grounded = true;
      out_.groundNormal = h.normal;
    } else {
      // Too steep to stand on: what is left of the fall slides down it.
      out_.grounded = false;
      touched(h);
      float rest = fall - travel;
      if (rest > kTiny) {
        glm::vec3 m(0.0f, -rest, 0.0f);
        m -= h.normal * glm::dot(m, h.normal);
        slide(pos, m, false);
      }
    }
    return pos;
  }

  // Remembers the triggers the move went through, and what the body's own triggers went through,
  // so a fast horse does not skip a thin checkpoint between two steps.
  void sweepTriggers(const glm::vec3& from, const glm::vec3& to) {
    if (glm::length(to - from) < kTiny) return;
    btTransform a(toBt(rot_), toBt(from)), b(toBt(rot_), toBt(to));
    auto record = [&](PhysicsCollider& own, const TouchSweep& cb) {
      for (PhysicsCollider* c : cb.hits)
        if (c->desc.enabled) w_.swept.push_back(pairKey(own.id, c->id));
    };
    {
      TouchSweep cb(&b_, false);
      if (gathered_) sweepNear(w_.nearMoverTriggers, a * hull_.localTransform(), b * hull_.localTransform(), cb);
      else w_.world.convexSweepTest(shape_, a * hull_.localTransform(), b * hull_.localTransform(), cb);
      record(hull_, cb);
    }
    for (PhysicsCollider* own : b_.colliders) {
      if (!own->satellite || !own->desc.trigger || !own->shape->isConvex()) continue;
      TouchSweep cb(&b_, true);
      auto* convex = static_cast<btConvexShape*>(own->shape.get());
      w_.world.convexSweepTest(convex, a * own->localTransform(), b * own->localTransform(), cb);
      record(*own, cb);
    }
  }

 private:
  PhysicsWorld::Impl& w_;
  PhysicsBody& b_;
  PhysicsCollider& hull_;
  glm::quat rot_;
  CharacterMove& out_;
  CharacterSettings s_;
  float cosMaxSlope_ = 0.64f;
  btConvexShape* shape_ = nullptr;
  bool gathered_ = false;
  btVector3 gatheredMin_{0, 0, 0}, gatheredMax_{0, 0, 0};
};

}  // namespace

CharacterMove PhysicsWorld::moveCharacter(BodyId id, const glm::vec3& desired, float dt) {
  CharacterMove out;
  PhysicsBody* b = impl_->body(id);
  if (!b) return out;
  const glm::vec3 start = toGlm(b->pose().getOrigin());
  const glm::quat rot = toGlm(b->pose().getRotation());
  out.position = start;
  if (b->type != BodyType::Character) {
    // Scene data gave the mover a body that is not a character (a Rigidbody without isCharacter).
    if (!b->refusedMove)
      log::error("physics", "body {} is not a character body; the mover leaves it where it is", b->id.value);
    b->refusedMove = true;
    return out;
  }

  glm::vec3 want = desired;
  if (!finite(want)) {
    log::error("physics", "a character was asked to move by a displacement that is not finite; it stays");
    want = glm::vec3(0.0f);
  }
  if (b->kinematic) want = glm::vec3(0.0f);  // held still

  glm::vec3 pos = start + want;
  if (!b->children.empty()) {
    Mover m(*impl_, *b, *b->children.front(), rot, out);
    // The furthest any sweep of the move can reach: the step's lift (up, then down again with the
    // fall), the slide, the rise or fall asked for, the ground snap and a skin's probe.
    const CharacterSettings& s = b->character;
    const float reach = 3.0f * std::max(s.stepHeight, 0.0f) + 2.0f * glm::length(want) +
                        std::max(s.snapDistance, 0.0f) + 4.0f * std::max(s.skin, 0.0f) + 0.05f;
    // Gathered once from where the move begins, with room for a push out of up to half of
    // kPushRoom: that box holds the one the move needs from wherever the push leaves it. The
    // trigger sweep goes from where the move began, before any push out.
    constexpr float kPushRoom = 0.5f;
    m.gather(start, reach + kPushRoom);
    pos = m.recover(start);
    if (2.0f * glm::length(pos - start) > kPushRoom) m.gather(pos, reach + glm::length(pos - start));
    pos = m.move(pos, want);
    m.sweepTriggers(start, pos);
  }

  b->rigid->setWorldTransform(btTransform(toBt(rot), toBt(pos)));
  impl_->world.updateSingleAabb(b->rigid.get());
  impl_->placeSatellites(*b);
  b->grounded = out.grounded;
  out.position = pos;
  out.displacement = pos - start;
  b->velocity = dt > 0 ? out.displacement / dt : glm::vec3(0.0f);
  return out;
}

}  // namespace hb
