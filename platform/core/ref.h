#pragma once
// Handles between objects. A Ref keeps the id of its target, never a raw pointer across frames:
// once the target is destroyed the Ref reads as empty, so a late call on it is dropped.
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace hb {

class Identified;
class Object;
class Component;

namespace detail {
Identified* lookupLive(uint64_t id);
void reportNullRef(const char* typeName);
}  // namespace detail

// Downcasts of a live entry whose kind is known (defined where the classes are complete).
Object* objectOf(Identified* i);
Component* componentOf(Identified* i);

// Anything a Ref can point to: objects and components. Ids are never reused in a run.
class Identified {
 public:
  Identified();
  Identified(const Identified&) = delete;
  Identified& operator=(const Identified&) = delete;
  virtual ~Identified();
  uint64_t id() const { return id_; }

  // What a live id is, so the common handles need no dynamic_cast.
  enum class Kind : uint8_t { Other, Object, Component };
  Kind kind() const { return kind_; }

 protected:
  explicit Identified(Kind k) : Identified() { kind_ = k; }

 private:
  uint64_t id_;
  Kind kind_ = Kind::Other;
};


template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : id_(target ? static_cast<const Identified*>(target)->id() : 0) {}
  Ref(T& target) : Ref(&target) {}

  // The target, or nullptr once it is gone (or was never set).
  T* get() const {
    if (id_ == 0) return nullptr;
    Identified* live = detail::lookupLive(id_);
    if (!live) return nullptr;
    if constexpr (std::is_same_v<T, Object>) {
      return live->kind() == Identified::Kind::Object ? objectOf(live) : nullptr;
    } else if constexpr (std::is_same_v<T, Component>) {
      return live->kind() == Identified::Kind::Component ? componentOf(live) : nullptr;
    } else {
      return dynamic_cast<T*>(live);
    }
  }
  explicit operator bool() const { return get() != nullptr; }
  bool isSet() const { return id_ != 0; }
  uint64_t id() const { return id_; }

  // Using an empty reference is a scene-data fault: it is logged and the call goes to an inert
  // stand-in, so a missing widget never takes the game down.
  T* operator->() const {
    if (T* t = get()) return t;
    detail::reportNullRef(typeid(T).name());
    static T inert;
    return &inert;
  }
  T& operator*() const { return *operator->(); }

  friend bool operator==(const Ref& a, const Ref& b) { return a.id_ == b.id_; }

 private:
  uint64_t id_ = 0;
};

}  // namespace hb
