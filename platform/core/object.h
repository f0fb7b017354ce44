#pragma once
// Objects: a name, a tag, a layer, an active flag, ordered children and a transform.
// "Active in hierarchy" follows the parents. Children are reached by position.
#include "platform/core/ref.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hb {

class Component;
class Scene;

struct Transform {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};

  glm::mat4 matrix() const;
  bool operator==(const Transform&) const = default;
};

class Object : public Identified {
 public:
  Object() : Identified(Kind::Object) {}
  explicit Object(std::string name) : Identified(Kind::Object), name_(std::move(name)) {}
  ~Object() override;

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  int layer() const { return layer_; }
  void setLayer(int l) { layer_ = l; }

  bool activeSelf() const { return active_; }
  // Kept up to date by setActive and by moving the object under another parent, so asking
  // costs a load, not a walk up the parents.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Activation and deactivation callbacks run at once, every time the hierarchy state changes.
  void setActive(bool active);

  Object* parent() const { return parent_; }
  size_t childCount() const { return children_.size(); }
  // The child at a position, or nullptr (logged) when there is none.
  Object* child(size_t index) const;
  const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
  Object& addChild(std::unique_ptr<Object> child);
  Object& addChild(std::string name) { return addChild(std::make_unique<Object>(std::move(name))); }
  // Takes a child out of an object that is not in a running scene (scene loading).
  std::unique_ptr<Object> detachChild(size_t index);
  // The root of this object's hierarchy (the top-level object it sits under).
  Object& root();
  // "a/b/c" below this object; segments are names, or "#N" for the child at position N.
  Object* find(std::string_view relativePath);
  std::string path() const;

  // The writable transform. Taking it counts as a write of the pose: the scene notes the object
  // once until the physics next looks (scenery nobody writes is never looked at).
  Transform& transform() {
    if (!poseNoted_) notePoseWrite();
    return transform_;
  }
  const Transform& transform() const { return transform_; }
  // Kept from the last call while neither this transform nor a parent's changed: scenery that
  // never moves costs a comparison a frame, not a matrix.
  const glm::mat4& worldMatrix() const;
  // The stamp of the matrix worldMatrix() last gave: a new one whenever that matrix was made anew,
  // so a reader that kept the stamp knows the pose has not changed since (0 before the first).
  uint64_t worldStamp() const { return worldStamp_; }
  glm::vec3 worldPosition() const;
  glm::quat worldRotation() const;
  void setWorldPosition(const glm::vec3& p);
  void setWorldRotation(const glm::quat& q);

  // Components, in the order they were added.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <typename T, typename... Args>
  T& add(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    addComponent(std::move(c));
    return ref;
  }
  Component& addComponent(std::unique_ptr<Component> c);
  template <typename T>
  T* get() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <typename T>
  T* getInChildren() {
    if (auto* t = get<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->getInChildren<T>()) return t;
    return nullptr;
  }
  Component* getByClass(std::string_view className) const;
  // Removes a component at the end of the frame (at once when no scene runs).
  void destroyComponent(Component* c);

  Scene* scene() const { return scene_; }

 private:
  friend class Scene;
  friend class Component;
  void attachTo(Scene* s);
  void propagateActive(bool nowActive);
  // Sets the hierarchy flag of this object and everything under it from its parent's.
  void refreshActiveInHierarchy();
  void removeDestroyed();
  void notePoseWrite();
  // Something here changed who the frame walks: this object and every one above it are walked
  // again at the next rebuild of the walk.
  void unquietWalk() {
    for (Object* o = this; o; o = o->parent_) o->walkQuiet_ = false;
  }

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_ = true;
  bool poseNoted_ = false;  // in the scene's list of written poses
  bool activeInHierarchy_ = true;  // active_ and every parent's active_
  // Nothing below (components started, none with an update, on this object and all under it)
  // joins the frame's walk, as of its last rebuild: the rebuild passes over it.
  bool walkQuiet_ = false;
  Object* parent_ = nullptr;
  Scene* scene_ = nullptr;
  Transform transform_;
  std::vector<std::unique_ptr<Object>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  // The cached world matrix: right while transform_ equals seenLocal_ and the parent's stamp is
  // the one it was made from. Stamps come from one counter, so a new matrix always has a new one.
  mutable glm::mat4 world_{1.0f};
  mutable Transform seenLocal_;
  mutable uint64_t worldStamp_ = 0;  // 0: never computed
  mutable uint64_t seenParentStamp_ = 0;
};

}  // namespace hb
