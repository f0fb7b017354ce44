#pragma once
// Handles between objects. A Ref names its target by id: once the target is destroyed the Ref
// reads as empty. It keeps the target's address beside the id, but hands it out only while the
// id is live (ids are never reused, so a live id is still the object it was taken from). There is no `->`: every use goes through
// get() and says what happens when the target is missing, so an empty reference can never reach
// an object it does not name. References a class cannot do without are marked Required in its
// reflect, and a scene that leaves one unset is refused when it loads.
#include <cstdint>
#include <string>

namespace hb {

class Identified;
class Object;
class Component;

namespace detail {
Identified* lookupLive(uint64_t id);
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
  Ref(T* target) : id_(target ? static_cast<const Identified*>(target)->id() : 0), target_(target) {}
  Ref(T& target) : Ref(&target) {}

  // The target, or nullptr once it is gone (or was never set).
  T* get() const { return id_ != 0 && detail::lookupLive(id_) ? target_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  bool isSet() const { return id_ != 0; }
  uint64_t id() const { return id_; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.id_ == b.id_; }

 private:
  uint64_t id_ = 0;
  T* target_ = nullptr;
};

}  // namespace hb
