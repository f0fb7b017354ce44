#include "platform/core/scene.h"

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

#include <algorithm>
#include <utility>

namespace hb {

Scene::Scene(std::string name, EngineServices* engine)
    : name_(std::move(name)), engine_(engine), root_(std::make_unique<Object>("")) {
  root_->attachTo(this);
}

Scene::~Scene() {
  tearingDown_ = true;
  // The scene ends: everything that is enabled is disabled, then destroyed.
  std::vector<Component*> comps = allComponents();
  for (Component* c : comps)
    if (c->enabledCalled_) {
      c->enabledCalled_ = false;
      c->onDisable();
    }
  for (Component* c : comps) c->onDestroy();
  onDeactivated = nullptr;
  root_.reset();
}

Object* Scene::find(std::string_view path) {
  if (path.empty() || path[0] != '/') return nullptr;
  return root_->find(path.substr(1));
}

Object& Scene::attach(std::unique_ptr<Object> top) { return root_->addChild(std::move(top)); }

static void collect(const Object& o, std::vector<Component*>& out) {
  for (auto& c : o.components()) out.push_back(c.get());
  for (auto& ch : o.children()) collect(*ch, out);
}

std::vector<Component*> Scene::allComponents() const {
  std::vector<Component*> out;
  collect(*root_, out);
  return out;
}

Component* Scene::singleByClass(std::string_view className) const {
  for (Component* c : allComponents())
    if (c->className() == className) return c;
  return nullptr;
}

// Tree order: an object's components, then its children, skipping inactive branches. The walk
// keeps its own stack, so a 2000-deep chain costs no more than 2000 side by side.
void Scene::rebuildWalk() {
  walkUpdates_.clear();
  walkLateUpdates_.clear();
  walkUnstarted_.clear();
  walkInto(*root_);
  walkDirty_ = false;
}

// Depth first, an object's components before its children. A branch that gave the walk nothing
// last time and has not changed since (the still scenery, most of a level) is passed over, so a
// checkpoint switched off does not cost a visit to every object of the level. Kept on a stack of
// its own, so a chain thousands deep walks like a flat one.
void Scene::walkInto(Object& top) {
  auto listed = [this] { return walkUpdates_.size() + walkLateUpdates_.size() + walkUnstarted_.size(); };
  struct Visit {
    Object* object;
    size_t listedBefore;
    size_t nextChild;
  };
  std::vector<Visit> stack;
  auto enter = [&](Object& o) {
    if (!o.activeSelf() || o.walkQuiet_) return;
    stack.push_back({&o, listed(), 0});
    for (auto& c : o.components()) {
      if (!c->enabled_ || c->destroyPending_) continue;
      if (!c->started_) {
        walkUnstarted_.push_back(c.get());
        continue;
      }
      const ClassInfo* info = c->classInfo();  // a class never registered is walked in both
      if (!info || info->updates) walkUpdates_.push_back(c.get());
      if (!info || info->lateUpdates) walkLateUpdates_.push_back(c.get());
    }
  };
  enter(top);
  while (!stack.empty()) {
    Visit& v = stack.back();
    if (v.nextChild < v.object->children().size()) {
      enter(*v.object->children()[v.nextChild++]);  // may move the stack: `v` is not used after
      continue;
    }
    v.object->walkQuiet_ = v.listedBefore == listed();
    stack.pop_back();
  }
}

namespace {
// Marks a walk in progress: the lists stay as they are until it ends.
struct Walking {
  int& depth;
  explicit Walking(int& d) : depth(d) { ++depth; }
  ~Walking() { --depth; }
};
}  // namespace

void Scene::startPending() {
  // Starting may activate more: repeat until every active component has started.
  for (int round = 0; round < 16; ++round) {
    if (walkDirty_ && walking_ == 0) rebuildWalk();
    if (walkUnstarted_.empty()) return;
    bool any = false;
    // Components are freed only at the end of the frame, so the pointers hold for the round.
    std::vector<Component*> batch = walkUnstarted_;
    Walking w(walking_);
    for (Component* c : batch) {
      if (c->started_ || !c->isActiveAndEnabled()) continue;
      c->started_ = true;
      c->object().unquietWalk();
      walkChanged();
      c->start();
      any = true;
    }
    if (!any) return;
  }
  log::error("scene", "components keep activating each other while starting; some start next frame");
}

// Calls `step` on every started, active and enabled component of the walk list: what a call
// adds waits for the next frame; once anything changed during the walk, each one left is checked
// again before it is called, so what was switched off or destroyed is skipped.
void Scene::eachStarted(const std::vector<Component*>& list, void (Component::*step)()) {
  Walking w(walking_);
  const bool stale = walkDirty_;  // only inside another walk
  const uint64_t at = walkChanges_;
  for (size_t i = 0, n = list.size(); i < n; ++i) {
    Component* c = list[i];
    if ((stale || walkChanges_ != at) && !(c->started_ && c->isActiveAndEnabled())) continue;
    (c->*step)();
  }
}

void Scene::update() {
  if (walkDirty_ && walking_ == 0) rebuildWalk();
  eachStarted(walkUpdates_, &Component::update);
}
void Scene::lateUpdate() {
  if (walkDirty_ && walking_ == 0) rebuildWalk();
  eachStarted(walkLateUpdates_, &Component::lateUpdate);
}

void Scene::notePoseWritten(Object& o) {
  poseWritten_.push_back(o.id());
  if (poseWritten_.size() < poseWrittenSweepAt_) return;
  std::erase_if(poseWritten_, [](uint64_t id) { return !detail::lookupLive(id); });
  poseWrittenSweepAt_ = std::max<size_t>(1024, 2 * poseWritten_.size());
}

void Scene::takePoseWritten(std::vector<Object*>& out) {
  out.clear();
  for (uint64_t id : poseWritten_) {
    Identified* i = detail::lookupLive(id);
    if (!i || i->kind() != Identified::Kind::Object) continue;
    Object* o = objectOf(i);
    o->poseNoted_ = false;
    if (o->scene_ == this) out.push_back(o);
  }
  poseWritten_.clear();
}

void Scene::destroy(Object* o) {
  if (!o || o == root_.get()) return;
  doomedObjects_.push_back(o->id());
}

// Copies one object and its children; components are made anew through the registry and given
// every registered field, so a copy starts like an object loaded from the same scene data.
static std::unique_ptr<Object> copyTree(const Object& from) {
  auto o = std::make_unique<Object>(from.name());
  o->setTag(from.tag());
  o->setLayer(from.layer());
  o->setActive(from.activeSelf());
  o->transform() = from.transform();
  for (auto& c : from.components()) {
    const ClassInfo* info = c->classInfo();
    if (!info || !info->make) {
      log::warn("scene", "{}: a {} cannot be copied (its class is not registered)", from.path(), c->className());
      continue;
    }
    std::unique_ptr<Component> made = info->make();
    for (auto& f : info->fields)
      if (f.copy) f.copy(*made, *c);
    made->setEnabled(c->enabled());
    o->addComponent(std::move(made));
  }
  for (auto& ch : from.children()) o->addChild(copyTree(*ch));
  return o;
}

Object& Scene::instantiate(const Object& original, const glm::vec3& position, const glm::quat& rotation) {
  std::unique_ptr<Object> copy = copyTree(original);
  copy->transform().position = position;
  copy->transform().rotation = rotation;
  return attach(std::move(copy));
}

void Scene::markDestroyed(Object& o) { dirtyObjects_.push_back(o.id()); }

void Scene::endFrame() {
  for (uint64_t id : std::exchange(dirtyObjects_, {}))
    if (auto* o = dynamic_cast<Object*>(detail::lookupLive(id))) o->removeDestroyed();
  for (uint64_t id : std::exchange(doomedObjects_, {})) {
    auto* o = dynamic_cast<Object*>(detail::lookupLive(id));
    if (!o || !o->parent()) continue;
    o->setActive(false);
    std::vector<Component*> comps;
    collect(*o, comps);
    for (Component* c : comps) c->onDestroy();
    changed();
    Object* parent = o->parent();
    auto& kids = parent->children_;
    kids.erase(std::remove_if(kids.begin(), kids.end(), [o](auto& k) { return k.get() == o; }), kids.end());
  }
}

}  // namespace hb
