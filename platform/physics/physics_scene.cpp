#include "platform/physics/physics_scene.h"

#include "platform/core/engine_services.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/physics/colliders.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <typeinfo>

namespace hb {

namespace {

constexpr const char* kTag = "physics";

// The object's scale in the world, as the product of the scales above it: exact, so a turning
// body does not seem to change size from rounding.
glm::vec3 lossyScale(const Object& o) {
  glm::vec3 s = o.transform().scale;
  for (const Object* p = o.parent(); p; p = p->parent()) s *= p->transform().scale;
  return glm::abs(s);
}

struct Placement {
  glm::vec3 center{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
};

// Where a collider sits in its body's frame. On the body's own object that is exact (its centre
// grown by the scale, no turn); a collider on an object below it is placed from both world poses.
Placement placementOf(const Collider& c, const Object& owner, const glm::mat4& ownerMatrix, const glm::quat& ownerRotation) {
  const Object& o = c.object();
  Placement p;
  p.scale = lossyScale(o);
  if (&o == &owner) {
    p.center = c.localCenter() * p.scale;
    return p;
  }
  glm::mat4 m = o.worldMatrix();
  glm::quat back = glm::inverse(ownerRotation);
  p.center = back * (glm::vec3(m * glm::vec4(c.localCenter(), 1.0f)) - glm::vec3(ownerMatrix[3]));
  p.rotation = back * o.worldRotation();
  return p;
}

// Child colliders are placed from world poses, which carry rounding as the body moves: a change
// that small is no change (rebuilding the body would wake what rests on it).
bool samePlace(const Placement& p, const ColliderDesc& d) {
  return glm::length(p.center - d.center) < 1e-4f && std::abs(glm::dot(p.rotation, d.rotation)) > 1.0f - 1e-7f;
}

uint64_t pairOf(ColliderId a, ColliderId b) {
  return (uint64_t(std::min(a.value, b.value)) << 32) | std::max(a.value, b.value);
}

Collider* colliderComponent(uint64_t user) { return dynamic_cast<Collider*>(detail::lookupLive(user)); }

}  // namespace

PhysicsScene::~PhysicsScene() {
  // Components may outlive the world (a scene torn down after it): they must not call back.
  for (auto& [key, r] : records_) {
    for (auto& ref : r.colliders)
      if (Collider* c = ref.get()) {
        c->scene_ = nullptr;
        c->id_ = {};
      }
    if (Rigidbody* rb = r.rigidbody.get(); rb && rb->scene_ == this) rb->scene_ = nullptr;
  }
}

PhysicsScene* PhysicsScene::of(const Object& o) {
  Scene* s = o.scene();
  EngineServices* e = s ? s->engine() : nullptr;
  return e ? dynamic_cast<PhysicsScene*>(e->physics()) : nullptr;
}

PhysicsScene* PhysicsScene::of(const Component& c) { return c.hasObject() ? of(c.object()) : nullptr; }

Rigidbody* PhysicsScene::owningRigidbody(Object& o) {
  for (Object* p = &o; p; p = p->parent())
    for (auto& comp : p->components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && !rb->leaving_ && rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

BodyId PhysicsScene::bodyOf(const Object& o) {
  auto it = records_.find(o.id());
  if (it == records_.end()) return {};
  refreshKind(it->second);
  return it->second.body;
}

BodyId PhysicsScene::characterOf(const Object& o) {
  BodyId b = bodyOf(o);
  return b && type(b) == BodyType::Character ? b : BodyId{};
}

BodyId PhysicsScene::makeBody(Object& owner, Rigidbody* rb) {
  BodyDesc d;
  d.position = owner.worldPosition();
  d.rotation = owner.worldRotation();
  if (rb) {
    d.type = rb->isCharacter ? BodyType::Character : BodyType::Rigid;
    d.kinematic = rb->isKinematic;
    if (!(std::isfinite(rb->mass) && rb->mass > 0) && !rb->isCharacter) {
      log::error(kTag, "{}: Rigidbody: the mass must be above 0, found {}; it weighs 1", owner.path(), rb->mass);
      rb->mass = 1.0f;
    }
    d.mass = rb->mass;
  }
  return addBody(d);
}

PhysicsScene::Record& PhysicsScene::recordFor(Object& owner, Rigidbody* rb) {
  auto [it, fresh] = records_.try_emplace(owner.id());
  Record& r = it->second;
  if (fresh) {
    if (!scene_) scene_ = owner.scene();
    r.object = &owner;
    r.rigidbody = rb;
    r.body = makeBody(owner, rb);
    r.appliedMass = rb ? rb->mass : 0.0f;
    r.lastPosition = owner.worldPosition();
    r.lastRotation = owner.worldRotation();
    noteObject(owner.id(), owner.id(), +1);
    noteKind(owner.id(), r);
    pending_.push_back(owner.id());
    return r;
  }
  if (r.rigidbody.get() != rb) rebody(r, rb);  // a Rigidbody came or went
  return r;
}

void PhysicsScene::rebody(Record& r, Rigidbody* rb) {
  Object* owner = r.object.get();
  if (!owner) return;
  BodyId old = r.body;
  r.rigidbody = rb;
  r.body = makeBody(*owner, rb);
  r.appliedMass = rb ? rb->mass : 0.0f;
  for (auto& ref : r.colliders)
    if (Collider* c = ref.get()) {
      PhysicsWorld::remove(c->id_);
      Attached& a = stateOf(*c);
      a.applied = describe(*c, r);
      a.placedStamp = 0;
      watchOf(*c).trigger = a.applied.trigger;
      noteShape(watchOf(*c), a.applied.shape);
      c->id_ = addCollider(r.body, a.applied);
    }
  PhysicsWorld::remove(old);
  noteKind(owner->id(), r);
  pending_.push_back(owner->id());
}

void PhysicsScene::noteObject(uint64_t object, uint64_t record, int change) {
  ++leadsVersion_;
  Lead& l = leads_[object];
  l.record = record;
  l.count += change;
  if (l.count <= 0) leads_.erase(object);
}

void PhysicsScene::noteKind(uint64_t key, const Record& r) {
  auto at = std::find(movers_.begin(), movers_.end(), key);
  bool moves = r.rigidbody.isSet();
  if (moves && at == movers_.end()) movers_.push_back(key);
  if (!moves && at != movers_.end()) movers_.erase(at);
}

void PhysicsScene::refreshKind(Record& r) {
  Rigidbody* rb = r.rigidbody.get();
  if (!rb) return;
  BodyType want = rb->isCharacter ? BodyType::Character : BodyType::Rigid;
  if (type(r.body) != want) rebody(r, rb);
}

void PhysicsScene::dropIfUnused(uint64_t key) {
  auto it = records_.find(key);
  if (it == records_.end()) return;
  Record& r = it->second;
  Rigidbody* rb = r.rigidbody.get();
  if (!r.colliders.empty() || (rb && rb->scene_ == this)) return;
  PhysicsWorld::remove(r.body);
  std::erase(movers_, key);
  noteObject(key, key, -1);
  records_.erase(it);
}

void PhysicsScene::forget(std::map<uint64_t, Record>::iterator it) {
  Record& r = it->second;
  std::vector<Collider*> left;
  for (auto& ref : r.colliders)
    if (Collider* c = ref.get()) left.push_back(c);
  for (Collider* c : left) quietlyDetach(*c);
  PhysicsWorld::remove(r.body);
  std::erase(movers_, it->first);
  noteObject(it->first, it->first, -1);
  records_.erase(it);
}

ColliderDesc PhysicsScene::describe(const Collider& c, const Record& r) const {
  const Object* owner = r.object.get();
  if (!owner) owner = &c.object();
  Placement p = placementOf(c, *owner, owner->worldMatrix(), owner->worldRotation());
  ColliderDesc d;
  d.shape = scaledShape(c.localShape(), p.scale);
  d.center = p.center;
  d.rotation = p.rotation;
  d.trigger = c.isTrigger();
  d.sightOnly = c.sightOnly;
  d.enabled = true;
  d.user = c.id();
  return d;
}

// ---- attaching -----------------------------------------------------------------------------

void PhysicsScene::attach(Collider& c) {
  if (c.scene_) return;
  Rigidbody* rb = owningRigidbody(c.object());
  Object& owner = rb ? rb->object() : c.object();
  Record& r = recordFor(owner, rb);
  ColliderDesc d = describe(c, r);
  if (std::string err = validateShape(d.shape); !err.empty()) {
    log::error(kTag, "{}: {}: {}; it has no collider", c.object().path(), c.className(), err);
    dropIfUnused(owner.id());
    return;
  }
  ColliderId id = addCollider(r.body, d);
  if (!id) {
    dropIfUnused(owner.id());
    return;
  }
  c.scene_ = this;
  c.id_ = id;
  c.bodyKey_ = owner.id();
  r.colliders.emplace_back(&c);
  c.attachedIndex_ = uint32_t(attached_.size());
  Watched w{&c, glm::vec3(1.0f), glm::vec3(0.0f), Kind::Other, d.trigger};
  if (typeid(c) == typeid(BoxCollider)) w.kind = Kind::Box;
  else if (typeid(c) == typeid(SphereCollider)) w.kind = Kind::Sphere;
  else if (typeid(c) == typeid(CapsuleCollider)) w.kind = Kind::Capsule;
  noteShape(w, d.shape);
  watched_.push_back(w);
  attached_.push_back(Attached{std::move(d), 0});  // placed afresh at the next sync
  noteObject(c.object().id(), owner.id(), +1);
  pending_.push_back(owner.id());
}

PhysicsScene::Attached& PhysicsScene::stateOf(const Collider& c) { return attached_[c.attachedIndex_]; }
PhysicsScene::Watched& PhysicsScene::watchOf(const Collider& c) { return watched_[c.attachedIndex_]; }

void PhysicsScene::noteShape(Watched& w, const ColliderShape& shape) {
  if (const auto* b = std::get_if<BoxShape>(&shape)) w.made = b->halfExtents;
  else if (const auto* s = std::get_if<SphereShape>(&shape)) w.made = glm::vec3(s->radius, 0.0f, 0.0f);
  else if (const auto* c = std::get_if<CapsuleShape>(&shape)) w.made = glm::vec3(c->radius, c->height, 0.0f);
}

bool PhysicsScene::stillMakes(const Watched& w) const {
  // The three plain kinds by their own sizes, without a call through the collider's table.
  switch (w.kind) {
    case Kind::Box: return static_cast<const BoxCollider*>(w.collider)->halfExtentsAt(w.placedScale) == w.made;
    case Kind::Sphere:
      return static_cast<const SphereCollider*>(w.collider)->radiusAt(w.placedScale) == w.made.x;
    case Kind::Capsule:
      return static_cast<const CapsuleCollider*>(w.collider)->sizeAt(w.placedScale) == glm::vec2(w.made);
    case Kind::Other: break;
  }
  return w.collider->makes(attached_[w.collider->attachedIndex_].applied.shape, w.placedScale);
}

void PhysicsScene::applyTrigger(Collider& c) {
  if (c.scene_ != this) return;
  Watched& w = watchOf(c);
  if (w.trigger == c.isTrigger()) return;
  setTrigger(c.id_, c.isTrigger());
  w.trigger = c.isTrigger();
}

void PhysicsScene::reshape(Collider& c) {
  if (c.scene_ == this) reshaped_.push_back(c.id());
}

void PhysicsScene::quietlyDetach(Collider& c) {
  if (c.attachedIndex_ < watched_.size() && watched_[c.attachedIndex_].collider == &c) {
    if (c.attachedIndex_ + 1 != watched_.size()) {
      watched_[c.attachedIndex_] = watched_.back();
      attached_[c.attachedIndex_] = std::move(attached_.back());
      watched_[c.attachedIndex_].collider->attachedIndex_ = c.attachedIndex_;
    }
    watched_.pop_back();
    attached_.pop_back();
  }
  if (c.hasObject()) noteObject(c.object().id(), c.bodyKey_, -1);
  PhysicsWorld::remove(c.id_);
  auto it = records_.find(c.bodyKey_);
  if (it != records_.end()) std::erase_if(it->second.colliders, [&c](const Ref<Collider>& r) { return r.id() == c.id(); });
  c.scene_ = nullptr;
  c.id_ = {};
}

void PhysicsScene::detach(Collider& c) {
  if (c.scene_ != this) return;
  uint64_t key = c.bodyKey_;
  quietlyDetach(c);
  dropIfUnused(key);
}

void PhysicsScene::attach(Rigidbody& rb) {
  if (rb.scene_ == this) return;
  rb.scene_ = this;
  // Colliders on its object and below now belong to its body, unless a nearer Rigidbody has them.
  std::vector<Collider*> moving;
  for (auto& [key, r] : records_) {
    if (r.rigidbody.get() == &rb) continue;
    for (auto& ref : r.colliders)
      if (Collider* c = ref.get(); c && owningRigidbody(c->object()) == &rb) moving.push_back(c);
  }
  for (Collider* c : moving) detach(*c);
  recordFor(rb.object(), &rb);
  for (Collider* c : moving) attach(*c);
}

void PhysicsScene::detach(Rigidbody& rb) {
  if (rb.scene_ != this) return;
  rb.scene_ = nullptr;
  auto it = records_.find(rb.object().id());
  if (it == records_.end() || it->second.rigidbody.get() != &rb) return;
  // Its colliders go back to whatever carries them now: a Rigidbody further up, or their own
  // static bodies.
  std::vector<Collider*> moving;
  for (auto& ref : it->second.colliders)
    if (Collider* c = ref.get()) moving.push_back(c);
  for (Collider* c : moving) quietlyDetach(*c);
  dropIfUnused(rb.object().id());
  for (Collider* c : moving) attach(*c);
}

// ---- the frame -----------------------------------------------------------------------------

void PhysicsScene::syncFromObjects() {
  // Visited: the bodies that move, what is new or changed, and every record at or below an
  // object whose pose was written since the last frame. Scenery nobody wrote costs nothing here.
  visit_.assign(movers_.begin(), movers_.end());
  visit_.insert(visit_.end(), pending_.begin(), pending_.end());
  pending_.clear();
  if (scene_) {
    scene_->takePoseWritten(written_);
    std::sort(written_.begin(), written_.end());
    if (scene_->version() != belowSceneVersion_ || leadsVersion_ != belowLeadsVersion_) {
      below_.clear();
      belowSceneVersion_ = scene_->version();
      belowLeadsVersion_ = leadsVersion_;
    }
    for (Object* o : written_) {
      bool covered = false;  // below another written object, whose walk reaches it anyway
      for (const Object* p = o->parent(); p && !covered; p = p->parent())
        covered = std::binary_search(written_.begin(), written_.end(), p);
      if (covered) continue;
      auto [at, fresh] = below_.try_emplace(o->id());
      std::vector<uint64_t>& reached = at->second;
      if (fresh) {
        walk_.assign(1, o);
        while (!walk_.empty()) {
          const Object* x = walk_.back();
          walk_.pop_back();
          if (auto lead = leads_.find(x->id()); lead != leads_.end()) reached.push_back(lead->second.record);
          for (auto& ch : x->children()) walk_.push_back(ch.get());
        }
      }
      visit_.insert(visit_.end(), reached.begin(), reached.end());
    }
  }
  std::sort(visit_.begin(), visit_.end());
  visit_.erase(std::unique(visit_.begin(), visit_.end()), visit_.end());
  for (uint64_t key : visit_) {
    auto it = records_.find(key);
    if (it == records_.end()) continue;
    if (!it->second.object.get()) {
      forget(it);
      continue;
    }
    place(it->second);
  }

  // Resized colliders, and those placed at another scale, get the shape their sizes make now.
  for (uint64_t id : reshaped_) {
    Collider* c = colliderComponent(id);
    if (!c || c->scene_ != this) continue;
    Watched& w = watchOf(*c);
    if (stillMakes(w)) continue;
    ColliderShape shape = scaledShape(c->localShape(), w.placedScale);
    if (std::string err = validateShape(shape); err.empty())
      setShape(c->id_, shape);
    else
      log::error(kTag, "{}: {}: {}; it keeps its old shape", c->object().path(), c->className(), err);
    noteShape(w, shape);
    stateOf(*c).applied.shape = std::move(shape);  // a refused shape is not reported again every frame
  }
  reshaped_.clear();
}

void PhysicsScene::place(Record& r) {
  Object* o = r.object.get();
  refreshKind(r);
  if (Rigidbody* rb = r.rigidbody.get()) {
    if (rb->isKinematic != isKinematic(r.body)) setKinematic(r.body, rb->isKinematic);
    if (rb->mass != r.appliedMass) {
      setMass(r.body, rb->mass);  // a bad mass is logged and left as it was
      r.appliedMass = rb->mass;
    }
  }
  // One world matrix per object: the body's pose, and the placement of its own colliders.
  // What has not moved since it was last placed is passed over on its stamps.
  const glm::mat4& ownerMatrix = o->worldMatrix();
  const uint64_t ownerStamp = o->worldStamp();
  std::optional<glm::quat> ownerRotation;
  auto rotation = [&] {
    if (!ownerRotation) ownerRotation = o->worldRotation();
    return *ownerRotation;
  };
  if (ownerStamp != r.syncedStamp) {
    glm::vec3 p(ownerMatrix[3]);
    glm::quat q = rotation();
    if (p != r.lastPosition || q != r.lastRotation) {
      setTransform(r.body, p, q);
      r.lastPosition = p;
      r.lastRotation = q;
    }
    r.syncedStamp = ownerStamp;
  }
  for (auto& ref : r.colliders) {
    Collider* c = ref.get();
    if (!c) continue;
    Object& co = c->object();
    Attached& a = stateOf(*c);
    ColliderDesc& was = a.applied;
    const uint64_t stamp = &co == o ? ownerStamp : (co.worldMatrix(), co.worldStamp());
    if (stamp != a.placedStamp) {
      Placement place = placementOf(*c, *o, ownerMatrix, rotation());
      if (!samePlace(place, was)) {
        setPlacement(c->id_, place.center, place.rotation);
        was.center = place.center;
        was.rotation = place.rotation;
      }
      a.placedStamp = stamp;
      if (Watched& w = watchOf(*c); w.placedScale != place.scale) {
        w.placedScale = place.scale;
        reshaped_.push_back(c->id());
      }
    }
  }
}

void PhysicsScene::writeBack() {
  for (uint64_t key : movers_) {
    auto it = records_.find(key);
    if (it == records_.end()) continue;
    Record& r = it->second;
    Rigidbody* rb = r.rigidbody.get();
    Object* o = r.object.get();
    if (!rb || !o || type(r.body) != BodyType::Rigid || isKinematic(r.body)) continue;
    BodyPose pose = transform(r.body);
    o->setWorldPosition(pose.position);
    o->setWorldRotation(pose.rotation);
    r.lastPosition = o->worldPosition();
    r.lastRotation = o->worldRotation();
  }
}

void PhysicsScene::deliver() {
  const std::vector<TriggerEntry> list = entries();
  if (list.empty()) return;
  auto live = [this](Collider* c) { return c && c->scene_ == this && isEnabled(c->id_); };

  // Each side of an overlap is told to the collider's object and to the object of its body.
  // An object is told once that another body came in, however many of their colliders touch:
  // a horse whose capsule and trigger volume both reach a hurdle loses stamina for one hurdle.
  struct Side {
    uint64_t object = 0, owner = 0;  // the collider's object and its body's object
  };
  auto sideOf = [](const Collider* c) { return Side{c->object().id(), c->bodyKey_}; };
  struct Link {
    Side x, y;
  };
  std::vector<Link> links;  // the overlaps that already link two bodies
  std::vector<uint64_t> fresh;
  for (const TriggerEntry& e : list) fresh.push_back(pairOf(e.a, e.b));
  std::sort(fresh.begin(), fresh.end());
  for (auto [p, q] : overlaps()) {
    if (std::binary_search(fresh.begin(), fresh.end(), pairOf(p, q))) continue;
    Collider* cp = colliderComponent(user(p));
    Collider* cq = colliderComponent(user(q));
    if (live(cp) && live(cq)) links.push_back({sideOf(cp), sideOf(cq)});
  }
  auto alreadyIn = [&links](uint64_t receiver, uint64_t otherBody) {
    for (const Link& l : links)
      if (((l.x.object == receiver || l.x.owner == receiver) && l.y.owner == otherBody) ||
          ((l.y.object == receiver || l.y.owner == receiver) && l.x.owner == otherBody))
        return true;
    return false;
  };

  auto tell = [&](Collider* selfStart, Collider* otherStart) {
    Ref<Collider> selfRef(selfStart), otherRef(otherStart);
    Side self = sideOf(selfStart);
    uint64_t otherBody = otherStart->bodyKey_;
    std::vector<uint64_t> receivers{self.object};
    if (self.owner != self.object) receivers.push_back(self.owner);
    for (uint64_t r : receivers) {
      if (alreadyIn(r, otherBody)) continue;
      auto* o = dynamic_cast<Object*>(detail::lookupLive(r));
      if (!o) continue;
      std::vector<Ref<Component>> targets;
      for (auto& comp : o->components()) targets.emplace_back(comp.get());
      for (auto& t : targets) {
        Collider* sc = selfRef.get();
        Collider* oc = otherRef.get();
        if (!live(sc) || !live(oc)) return;
        Component* comp = t.get();
        if (!comp || !comp->isActiveAndEnabled()) continue;
        Object& other = oc->object();
        comp->onTriggerEnter(TriggerInfo{&other, oc, other.tag(), other.name()});
      }
    }
  };

  for (const TriggerEntry& e : list) {
    Collider* a = colliderComponent(e.userA);
    Collider* b = colliderComponent(e.userB);
    // A handler of an earlier entry may have switched one of them off: then this one is gone
    // (a checkpoint deactivated at its first touch is not collected again).
    if (!live(a) || !live(b)) continue;
    Side sa = sideOf(a), sb = sideOf(b);
    tell(a, b);
    if (live(a) && live(b)) tell(b, a);
    links.push_back({sa, sb});
  }
}

void PhysicsScene::frame(float dt) {
  syncFromObjects();
  step(dt);
  writeBack();
  deliver();
}

}  // namespace hb
