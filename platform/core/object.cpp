/*
 * Keeps a tree of objects consistent while callbacks may be changing it. A switch of activity
 * settles the flags below first, then runs the components' callbacks from the top down. World
 * matrices are pulled on demand: each remembers its parent's stamp, so a moved parent is noticed
 * at the next read instead of being pushed to its children. A component destroyed in a scene is
 * only marked, and removeDestroyed erases it later.
 */
#include "platform/core/object.h"

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

#include <glm/gtc/matrix_transform.hpp>

#include <charconv>

namespace hb {

glm::mat4 Transform::matrix() const {
  // Scale applies first, then rotation, then translation: with scale 2, no rotation and position
  // (5, 0, 0), the point (1, 0, 0) lands at x = 7, not 12.
  glm::mat4 m = glm::translate(glm::mat4(1.0f), position);
  m *= glm::mat4_cast(rotation);
  return glm::scale(m, scale);
}

Object::~Object() {
  // Components go first, children after: a component's destructor may still look at its object.
  components_.clear();
  children_.clear();
}

void Object::refreshActiveInHierarchy() {
  const bool now = active_ && (!parent_ || parent_->activeInHierarchy_);
  if (now == activeInHierarchy_) return;  // the subtree below already agrees
  activeInHierarchy_ = now;
  for (auto& ch : children_) ch->refreshActiveInHierarchy();
}

void Object::setActive(bool active) {
  if (active_ == active) return;
  bool was = activeInHierarchy();
  active_ = active;
  unquietWalk();
  // Every flag below is right before the first callback runs, so callbacks see the new state.
  refreshActiveInHierarchy();
  bool now = activeInHierarchy();
  // Under an inactive parent both are false: only active_ changes, and the callbacks wait until
  // the parent is switched on.
  if (scene_ && was != now) {
    scene_->walkChanged();
    propagateActive(now);
  }
}

void Object::propagateActive(bool nowActive) {
  // Callbacks may add components or children: walk by index and re-check the sizes.
  if (nowActive) {
    // Components are awoken, disabled ones too, before the first onEnable, so onEnable can count
    // on its siblings. awoken_ is set before the call, so a nested activation does not awake one
    // twice.
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      if (c->destroyPending_) continue;
      if (!c->awoken_) {
        c->awoken_ = true;
        c->awake();
      }
    }
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      // The nested switch has already run the onDisable calls that were due, so the children are
      // left alone too.
      if (!activeInHierarchy()) return;  // a callback switched us off again
      if (c->enabled_ && !c->enabledCalled_ && !c->destroyPending_) {
        c->enabledCalled_ = true;
        c->onEnable();
      }
    }
  } else {
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->onDisable();
      }
    }
    if (scene_) scene_->objectDeactivated(*this);
  }
  for (size_t i = 0; i < children_.size(); ++i) {
    Object* ch = children_[i].get();
    // A child switched off itself stays silent, and one whose flag a callback has since flipped
    // was dealt with by that nested call.
    if (ch->active_ && ch->activeInHierarchy() == nowActive) ch->propagateActive(nowActive);
  }
}

Object* Object::child(size_t index) const {
  if (index < children_.size()) return children_[index].get();
  log::warn("scene", "{} has no child {} (it has {})", path(), index, children_.size());
  return nullptr;
}

Object& Object::addChild(std::unique_ptr<Object> child) {
  Object& c = *child;
  c.parent_ = this;
  unquietWalk();
  c.refreshActiveInHierarchy();
  children_.push_back(std::move(child));
  if (scene_) {
    scene_->changed();
    // The whole subtree must know its scene before the first awake runs. Outside a scene, adding a
    // child runs no callbacks.
    c.attachTo(scene_);
    if (c.activeInHierarchy()) c.propagateActive(true);
  }
  return c;
}

std::unique_ptr<Object> Object::detachChild(size_t index) {
  if (index >= children_.size() || scene_) return nullptr;
  std::unique_ptr<Object> c = std::move(children_[index]);
  children_.erase(children_.begin() + static_cast<long>(index));
  c->parent_ = nullptr;
  c->refreshActiveInHierarchy();
  return c;
}

// Stops one below the parentless top object: for "/a/b/c" this gives a. Called on the top object,
// it returns that object itself.
Object& Object::root() {
  Object* o = this;
  while (o->parent_ && o->parent_->parent_) o = o->parent_;
  return *o;
}

// Takes one segment at a time: "a/../#1" enters a, comes back and takes the second child. Empty
// segments are skipped, so a leading slash does not start from the top, and an empty path gives
// this object. Going above the top gives nullptr.
Object* Object::find(std::string_view rel) {
  Object* o = this;
  while (!rel.empty() && o) {
    size_t slash = rel.find('/');
    std::string_view seg = rel.substr(0, slash);
    rel = slash == std::string_view::npos ? std::string_view{} : rel.substr(slash + 1);
    if (seg.empty() || seg == ".") continue;
    if (seg == "..") {
      o = o->parent_;
      continue;
    }
    Object* next = nullptr;
    if (seg.size() > 1 && seg[0] == '#') {
      size_t idx = 0;
      auto [p, ec] = std::from_chars(seg.data() + 1, seg.data() + seg.size(), idx);
      if (ec == std::errc() && p == seg.data() + seg.size() && idx < o->children_.size())
        next = o->children_[idx].get();
    } else {
      for (auto& ch : o->children_)
        if (ch->name_ == seg) {
          next = ch.get();
          break;
        }
    }
    o = next;
  }
  return o;
}

std::string Object::path() const {
  if (!parent_) return "/";
  std::string p;
  for (const Object* o = this; o && o->parent_; o = o->parent_) p = "/" + o->name_ + p;
  return p;
}

namespace {
uint64_t nextWorldStamp = 1;
}

const glm::mat4& Object::worldMatrix() const {
  const glm::mat4* parentWorld = parent_ ? &parent_->worldMatrix() : nullptr;
  // Must follow the worldMatrix() call above, which may give the parent a new stamp. If the parent
  // goes from 7 to 8, a child that saw 7 is remade and stamped 9, so its own children follow in
  // turn.
  const uint64_t parentStamp = parent_ ? parent_->worldStamp_ : 0;
  if (worldStamp_ == 0 || parentStamp != seenParentStamp_ || !(transform_ == seenLocal_)) {
    world_ = parentWorld ? *parentWorld * transform_.matrix() : transform_.matrix();
    seenLocal_ = transform_;
    seenParentStamp_ = parentStamp;
    worldStamp_ = nextWorldStamp++;
  }
  return world_;
}

glm::vec3 Object::worldPosition() const { return glm::vec3(worldMatrix()[3]); }

glm::quat Object::worldRotation() const {
  glm::quat q = transform_.rotation;
  for (const Object* o = parent_; o; o = o->parent_) q = o->transform_.rotation * q;
  return q;
}

void Object::notePoseWrite() {
  if (!scene_) return;  // an object of no scene yet: its bodies are placed afresh when it joins one
  poseNoted_ = true;
  scene_->notePoseWritten(*this);
}

void Object::setWorldPosition(const glm::vec3& p) {
  if (!poseNoted_) notePoseWrite();
  if (!parent_) {
    transform_.position = p;
    return;
  }
  // Undoes the parent's placement: under an unrotated parent at x = 10 with scale 2, world x = 14
  // is stored as 2.
  transform_.position = glm::vec3(glm::inverse(parent_->worldMatrix()) * glm::vec4(p, 1.0f));
}

void Object::setWorldRotation(const glm::quat& q) {
  if (!poseNoted_) notePoseWrite();
  transform_.rotation = parent_ ? glm::inverse(parent_->worldRotation()) * q : q;
}

Component& Object::addComponent(std::unique_ptr<Component> c) {
  Component& ref = *c;
  c->object_ = this;
  components_.push_back(std::move(c));
  unquietWalk();
  if (scene_) scene_->changed();
  if (scene_ && activeInHierarchy()) {
    ref.awoken_ = true;
    ref.awake();
    // Tested afresh because awake may have disabled the component or switched the object off.
    if (ref.enabled_ && !ref.enabledCalled_ && activeInHierarchy()) {
      ref.enabledCalled_ = true;
      ref.onEnable();
    }
  }
  return ref;
}

Component* Object::getByClass(std::string_view className) const {
  for (auto& c : components_)
    if (!c->destroyPending_ && c->className() == className) return c.get();
  return nullptr;
}

void Object::destroyComponent(Component* c) {
  if (!c || c->destroyPending_) return;
  // Marked before the callbacks, so a callback that destroys the component again returns at once.
  c->destroyPending_ = true;
  unquietWalk();
  if (scene_) scene_->walkChanged();
  if (c->enabledCalled_) {
    c->enabledCalled_ = false;
    c->onDisable();
  }
  c->onDestroy();
  // In a scene the component outlives this call; without one, c is dangling on return.
  if (scene_) scene_->markDestroyed(*this);
  else removeDestroyed();
}

void Object::removeDestroyed() {
  if (scene_) scene_->changed();
  std::erase_if(components_, [](const std::unique_ptr<Component>& c) { return c->destroyPending_; });
}

void Object::attachTo(Scene* s) {
  scene_ = s;
  for (auto& ch : children_) ch->attachTo(s);
}

}  // namespace hb
