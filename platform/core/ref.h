#pragma once
// Handles between objects. A Ref keeps the id of its target, never a raw pointer across frames:
// once the target is destroyed the Ref reads as empty, so a late call on it is dropped.
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace hb {

class Identified;

namespace detail {
Identified* lookupLive(uint64_t id);
void reportNullRef(const char* typeName);
}  // namespace detail

// Anything a Ref can point to: objects and components. Ids are never reused in a run.
class Identified {
 public:
  Identified();
  Identified(const Identified&) = delete;
  Identified& operator=(const Identified&) = delete;
  virtual ~Identified();
  uint64_t id() const { return id_; }

 private:
  uint64_t id_;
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
    return dynamic_cast<T*>(detail::lookupLive(id_));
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
