#pragma once
// A scene: the tree of objects of one running level or menu, and the walk over its components.
// The walk goes over a cached list of the active, enabled components in tree order, rebuilt only
// after a component or object was added, removed, enabled, disabled, activated or deactivated.
// The tree may change while it is walked: what a call adds waits for the next frame, what it
// switches off or destroys is skipped, and destruction waits for the end of the frame.
#include "platform/core/object.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace hb {

class EngineServices;
class Component;

class Scene {
 public:
  Scene(std::string name, EngineServices* engine);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  EngineServices* engine() const { return engine_; }
  Object& root() { return *root_; }
  // "/A/B/#2" from the scene root.
  Object* find(std::string_view path);
  // Moves a built tree into the scene and runs awake and enable for what is active.
  Object& attach(std::unique_ptr<Object> top);

  // Every component of the scene, in tree order (active or not).
  std::vector<Component*> allComponents() const;
  // Every component of class T (or derived from it), in tree order, active or not: the scene's
  // own list, kept until an object or component is added or removed. Read it without changing
  // the tree (the frame's readers: drawing, sound); all() gives a copy to change the tree over.
  template <typename T>
  const std::vector<T*>& each() const {
    auto& list = listOf<T>(typed_);
    if (list.version != version_) {
      list.items.clear();
      for (Component* c : allComponents())
        if (auto* t = dynamic_cast<T*>(c)) list.items.push_back(t);
      list.version = version_;
    }
    return list.items;
  }
  // The same, only those active and enabled now: kept until anything is added, removed,
  // switched on or off, so a reader that skips what is off touches only what is on.
  template <typename T>
  const std::vector<T*>& eachActive() const {
    auto& list = listOf<T>(typedActive_);
    if (list.version != walkChanges_) {
      list.items.clear();
      for (T* t : each<T>())
        if (t->isActiveAndEnabled()) list.items.push_back(t);
      list.version = walkChanges_;
    }
    return list.items;
  }
  template <typename T>
  std::vector<T*> all() const {
    return each<T>();
  }
  // The scene's single instance of a class (the first in tree order), or nullptr.
  template <typename T>
  T* single() const {
    const auto& v = each<T>();
    return v.empty() ? nullptr : v.front();
  }
  Component* singleByClass(std::string_view className) const;

  // Frame phases.
  void startPending();
  void update();
  void lateUpdate();
  void endFrame();  // removes what was destroyed during the frame

  // Destroys an object at the end of the frame.
  void destroy(Object* o);
  // A copy of `original` (an object template: its tree, transforms and component fields) put at
  // the top of the scene at a world pose. The copy keeps the template's active flags; references
  // in its fields point where the template's do.
  Object& instantiate(const Object& original, const glm::vec3& position, const glm::quat& rotation);

  // Called by objects (the engine listens to stop sequences owned by the object).
  std::function<void(Object&)> onDeactivated;
  void objectDeactivated(Object& o) {
    if (onDeactivated) onDeactivated(o);
  }
  void markDestroyed(Object& o);
  // Grows whenever objects or components are added or removed, so callers can cache lookups.
  uint64_t version() const { return version_; }
  void changed() {
    ++version_;
    walkChanged();
  }
  // Objects whose pose was written since the last call (the writable transform taken, a world
  // position or turn set), each once, live ones only, in the order written. The physics asks
  // every frame and looks at nothing else that stood still.
  void takePoseWritten(std::vector<Object*>& out);
  void notePoseWritten(Object& o);

  // Something that decides who the frame walks changed (enabled, active, started, destroyed).
  void walkChanged() {
    walkDirty_ = true;
    ++walkChanges_;
  }

 private:
  struct TypedListBase {
    virtual ~TypedListBase() = default;
    uint64_t version = ~uint64_t{0};
  };
  template <typename T>
  struct TypedList : TypedListBase {
    std::vector<T*> items;
  };
  using TypedLists = std::unordered_map<std::type_index, std::unique_ptr<TypedListBase>>;
  // T's list in `lists`, made empty (and out of date) the first time T is asked for.
  template <typename T>
  static TypedList<T>& listOf(TypedLists& lists) {
    std::unique_ptr<TypedListBase>& slot = lists[std::type_index(typeid(T))];
    if (!slot) slot = std::make_unique<TypedList<T>>();
    return static_cast<TypedList<T>&>(*slot);
  }
  void rebuildWalk();
  void walkInto(Object& o);
  void eachStarted(const std::vector<Component*>& list, void (Component::*step)());
  std::string name_;
  EngineServices* engine_;
  std::unique_ptr<Object> root_;
  std::vector<uint64_t> dirtyObjects_;
  std::vector<uint64_t> doomedObjects_;
  std::vector<uint64_t> poseWritten_;  // by id: an object may go before the list is taken
  size_t poseWrittenSweepAt_ = 1024;   // a scene nobody takes the list of keeps only live ones
  bool tearingDown_ = false;
  uint64_t version_ = 0;
  mutable TypedLists typed_;
  mutable TypedLists typedActive_;
  // The walk lists: active and enabled components waiting for their start, and the started ones
  // whose class has an update or a lateUpdate of its own (the rest would only be called to do
  // nothing).
  std::vector<Component*> walkUpdates_;
  std::vector<Component*> walkLateUpdates_;
  std::vector<Component*> walkUnstarted_;
  bool walkDirty_ = true;
  uint64_t walkChanges_ = 0;  // grows with every change, so a walk knows when to re-check
  int walking_ = 0;
};

}  // namespace hb
