#pragma once
// The class registry: every component class registers its name, its fields and its operations
// in one static `reflect(ClassBuilder<T>&)` next to the class. Scene files fill fields through
// it, UI controls call operations through it, and delayed calls look operations up in it.
#include "platform/core/component.h"
#include "platform/core/enum_names.h"
#include "platform/core/ref.h"

#include <fmt/format.h>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include <cassert>
#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

namespace hb {

using Json = nlohmann::json;

// The one argument an operation may take.
enum class ArgKind { None, Int, Float, Bool, String, Object };
using ArgValue = std::variant<std::monostate, int, float, bool, std::string, Ref<Object>>;
const char* argKindName(ArgKind k);
ArgKind argKindOf(const ArgValue& v);
std::string argText(const ArgValue& v);

// Resolves object paths once the whole scene is built. `apply` returns "" or what was expected.
class RefResolver {
 public:
  virtual ~RefResolver() = default;
  // `from` is the object whose component holds the field (relative paths start there).
  virtual void defer(const Json& path, std::function<std::string(Object*)> apply) = 0;
  virtual Object* fieldOwner() const = 0;
};

struct Pose {
  glm::vec3 position{0.0f};
  glm::vec3 euler{0.0f};  // degrees
  glm::quat rotation() const;
};

struct FieldInfo {
  std::string name;
  std::string typeName;
  // Fills the field from scene data; returns "" or what was expected.
  std::function<std::string(Component&, const Json&, RefResolver&)> load;
  // The current value as text (scenario scripts compare it).
  std::function<std::string(const Component&)> text;
  // For reference fields (Ref<T>, vector<Ref<T>>): the objects referred to now, one per entry,
  // nullptr where the reference is unset or its target is gone. Empty for other fields.
  std::function<std::vector<Object*>(const Component&)> objects;
  // A reference the class cannot do without: a scene that leaves it (or an entry of it) unset is
  // refused when it loads. Code may still find its target gone later and tests get() where used.
  bool required = false;
  bool referenceList = false;  // a vector of references: `required` asks for every entry
  std::string targetName;      // what one reference of the field points to
  // Gives the field of `to` the value of the same field of `from` (copies of objects at run time).
  std::function<void(Component& to, const Component& from)> copy;
};

struct OperationInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const ArgValue&)> call;
};

struct ClassInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> make;
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> ops;
  // Components the class cannot work without on its own object (a typer needs the text it types
  // into): a scene object that lacks one is refused when it loads, like an unset required field.
  struct Companion {
    std::string name;
    std::function<bool(const Object&)> present;
  };
  std::vector<Companion> companions;
  // Whether the class (or a base between it and Component) has its own update and lateUpdate:
  // the frame walks a phase over only the components that do something in it.
  bool updates = true;
  bool lateUpdates = true;

  const FieldInfo* field(std::string_view n) const;
  const OperationInfo* op(std::string_view n) const;
};

class Registry {
 public:
  static Registry& global();

  template <typename T>
  ClassInfo& add(std::string name);
  const ClassInfo* find(std::string_view name) const;
  const ClassInfo* find(std::type_index t) const;
  // How many classes are registered: grows with every new one, so a failed lookup stands until then.
  size_t classCount() const { return byType_.size(); }
  template <typename T>
  const ClassInfo* of() const { return find(typeid(T)); }
  std::unique_ptr<Component> make(std::string_view name) const;
  // Calls an operation by name; returns "" or why it could not be called.
  static std::string call(Component& c, std::string_view op, const ArgValue& arg = {});

  // The object tags scene files may use are the names of an enumeration the game registers
  // (EnumNames<E>). Until one is registered any tag is taken, as the engine has none of its own.
  template <typename E>
  void useTags();
  // Reads a scene file's tag into `tag`; returns "" or what was expected.
  std::string readTag(const Json& j, std::string& tag) const;

 private:
  std::function<std::string(const Json&, std::string&)> readTag_;
  std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> byName_;
  std::map<std::type_index, ClassInfo*> byType_;
};

template <typename T>
std::string classNameOf() {
  if (auto* info = Registry::global().of<T>()) return info->name;
  return "component";
}

// ---- field types -------------------------------------------------------------------------

template <typename T, typename = void>
struct FieldTraits;

std::string jsonKind(const Json& j);

template <>
struct FieldTraits<int> {
  static const char* name() { return "int"; }
  static std::string load(int& v, const Json& j, RefResolver&) {
    if (!j.is_number_integer()) return fmt::format("expected an integer, found {}", jsonKind(j));
    // A number past the range of an int would wrap around into a different value.
    bool fits = j.is_number_unsigned() ? j.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX)
                                       : j.get<int64_t>() >= INT_MIN && j.get<int64_t>() <= INT_MAX;
    if (!fits) return fmt::format("expected an integer from {} to {}, found {}", INT_MIN, INT_MAX, j.dump());
    v = j.get<int>();
    return {};
  }
  static std::string text(const int& v) { return fmt::format("{}", v); }
};
// Unsigned 64-bit numbers (tick time stamps): a non-negative integer that fits.
template <>
struct FieldTraits<std::uint64_t> {
  static const char* name() { return "unsigned 64-bit integer"; }
  static std::string load(std::uint64_t& v, const Json& j, RefResolver&) {
    if (!j.is_number_integer()) return fmt::format("expected an integer, found {}", jsonKind(j));
    if (!j.is_number_unsigned() && j.get<int64_t>() < 0)
      return fmt::format("expected an integer of 0 or more, found {}", j.dump());
    v = j.get<std::uint64_t>();
    return {};
  }
  static std::string text(const std::uint64_t& v) { return fmt::format("{}", v); }
};
template <>
struct FieldTraits<float> {
  static const char* name() { return "float"; }
  static std::string load(float& v, const Json& j, RefResolver&) {
    if (!j.is_number()) return fmt::format("expected a number, found {}", jsonKind(j));
    v = j.get<float>();
    return {};
  }
  static std::string text(const float& v) { return fmt::format("{}", v); }
};
template <>
struct FieldTraits<bool> {
  static const char* name() { return "bool"; }
  static std::string load(bool& v, const Json& j, RefResolver&) {
    if (!j.is_boolean()) return fmt::format("expected true or false, found {}", jsonKind(j));
    v = j.get<bool>();
    return {};
  }
  static std::string text(const bool& v) { return v ? "true" : "false"; }
};
template <>
struct FieldTraits<std::string> {
  static const char* name() { return "string"; }
  static std::string load(std::string& v, const Json& j, RefResolver&) {
    if (!j.is_string()) return fmt::format("expected a text, found {}", jsonKind(j));
    v = j.get<std::string>();
    return {};
  }
  static std::string text(const std::string& v) { return v; }
};
template <int N>
struct FieldTraits<glm::vec<N, float, glm::defaultp>> {
  using V = glm::vec<N, float, glm::defaultp>;
  static std::string name() { return fmt::format("vector of {} numbers", N); }
  static std::string load(V& v, const Json& j, RefResolver&) {
    if (!j.is_array() || j.size() != N) return fmt::format("expected an array of {} numbers, found {}", N, jsonKind(j));
    for (int i = 0; i < N; ++i) {
      if (!j[i].is_number()) return fmt::format("expected an array of {} numbers", N);
      v[i] = j[i].get<float>();
    }
    return {};
  }
  static std::string text(const V& v) {
    std::string s;
    for (int i = 0; i < N; ++i) s += fmt::format("{}{}", i ? " " : "", v[i]);
    return s;
  }
};
template <>
struct FieldTraits<Pose> {
  static const char* name() { return "pose"; }
  static std::string load(Pose& p, const Json& j, RefResolver& r);
  static std::string text(const Pose& p);
};

// Reads a value of a named enumeration: one of its names, or the number of a named value.
template <typename E>
std::string readEnum(E& v, const Json& j) {
  std::string all;
  for (auto& [n, value] : EnumNames<E>::names) all += fmt::format("{}\"{}\"", all.empty() ? "" : ", ", n);
  if (j.is_number_integer()) {
    // Only the numbers of named values: anything else would be a value no code expects.
    for (auto& [n, value] : EnumNames<E>::names)
      if (j.get<int64_t>() == static_cast<int64_t>(value)) {
        v = value;
        return {};
      }
    return fmt::format("expected one of {} (or its number), found {}", all, j.dump());
  }
  if (j.is_string()) {
    for (auto& [n, value] : EnumNames<E>::names)
      if (j.get<std::string>() == n) {
        v = value;
        return {};
      }
    return fmt::format("expected one of {}, found \"{}\"", all, j.get<std::string>());
  }
  return fmt::format("expected a name or a number, found {}", jsonKind(j));
}

template <typename E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static const char* name() { return "enumeration"; }
  static std::string load(E& v, const Json& j, RefResolver&) { return readEnum(v, j); }
  static std::string text(const E& v) {
    for (auto& [n, value] : EnumNames<E>::names)
      if (value == v) return n;
    return fmt::format("{}", static_cast<int>(v));
  }
};

// A reference: {"ref": "/absolute/path"} or {"ref": "relative/path"} (from the field's owner),
// or null for none. Component references find the component on the object at the path.
template <typename T>
struct FieldTraits<Ref<T>> {
  static std::string name() {
    if constexpr (std::is_same_v<T, Object>) return "object reference";
    else return fmt::format("reference to a {}", classNameOf<T>());
  }
  static std::string load(Ref<T>& v, const Json& j, RefResolver& r) {
    if (j.is_null()) {
      v = nullptr;
      return {};
    }
    const Json* path = &j;
    if (j.is_object() && j.contains("ref")) path = &j["ref"];
    if (!path->is_string()) return fmt::format("expected {{\"ref\": \"path\"}} or null, found {}", jsonKind(j));
    Ref<T>* target = &v;
    r.defer(*path, [target](Object* o) -> std::string {
      if constexpr (std::is_same_v<T, Object>) {
        *target = o;
        return {};
      } else {
        T* c = o->get<T>();
        if (!c) return fmt::format("expected an object with a {} component at {}", classNameOf<T>(), o->path());
        *target = c;
        return {};
      }
    });
    return {};
  }
  static std::string text(const Ref<T>& v) {
    T* t = v.get();
    if (!t) return "null";
    if constexpr (std::is_same_v<T, Object>) return t->path();
    else return t->object().path();
  }
};

template <typename T>
struct FieldTraits<std::vector<T>> {
  static std::string name() { return fmt::format("array of {}", FieldTraits<T>::name()); }
  static std::string load(std::vector<T>& v, const Json& j, RefResolver& r) {
    if (!j.is_array()) return fmt::format("expected an array, found {}", jsonKind(j));
    v.clear();
    v.resize(j.size());  // sized first: deferred references keep pointers into it
    for (size_t i = 0; i < j.size(); ++i) {
      std::string e = FieldTraits<T>::load(v[i], j[i], r);
      if (!e.empty()) return fmt::format("[{}]: {}", i, e);
    }
    return {};
  }
  static std::string text(const std::vector<T>& v) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + FieldTraits<T>::text(v[i]);
    return s;
  }
};

// ---- registration --------------------------------------------------------------------------

namespace detail {
// The object a reference leads to: the object itself, or the one its component sits on.
template <typename T>
Object* objectOf(T* target) {
  if constexpr (std::is_same_v<T, Object>) return target;
  else return target && target->hasObject() ? &target->object() : nullptr;
}
template <typename M>
struct RefTargets {
  static constexpr bool isReference = false;
};
template <typename T>
struct RefTargets<Ref<T>> {
  static constexpr bool isReference = true;
  static constexpr bool isList = false;
  static std::string targetName() { return FieldTraits<Ref<T>>::name(); }
  static std::vector<Object*> objects(const Ref<T>& r) { return {objectOf(r.get())}; }
};
template <typename T>
struct RefTargets<std::vector<Ref<T>>> {
  static constexpr bool isReference = true;
  static constexpr bool isList = true;
  static std::string targetName() { return FieldTraits<Ref<T>>::name(); }
  static std::vector<Object*> objects(const std::vector<Ref<T>>& v) {
    std::vector<Object*> out;
    out.reserve(v.size());
    for (auto& r : v) out.push_back(objectOf(r.get()));
    return out;
  }
};

template <typename A>
struct ArgOf;
template <> struct ArgOf<int> { static constexpr ArgKind kind = ArgKind::Int; };
template <> struct ArgOf<float> { static constexpr ArgKind kind = ArgKind::Float; };
template <> struct ArgOf<bool> { static constexpr ArgKind kind = ArgKind::Bool; };
template <> struct ArgOf<std::string> { static constexpr ArgKind kind = ArgKind::String; };
template <> struct ArgOf<Object*> { static constexpr ArgKind kind = ArgKind::Object; };

template <typename A>
A argAs(const ArgValue& v) {
  if constexpr (std::is_same_v<A, Object*>) {
    auto* r = std::get_if<Ref<Object>>(&v);
    return r ? r->get() : nullptr;
  } else if constexpr (std::is_same_v<A, float>) {
    if (auto* i = std::get_if<int>(&v)) return static_cast<float>(*i);
    auto* f = std::get_if<float>(&v);
    return f ? *f : 0.0f;
  } else {
    auto* a = std::get_if<A>(&v);
    return a ? *a : A{};
  }
}
}  // namespace detail

// The marker of a required reference field: `.field("Handler", &C::handler, Required)`.
struct RequiredField {};
inline constexpr RequiredField Required{};

template <typename T>
class ClassBuilder {
 public:
  explicit ClassBuilder(ClassInfo& info) : info_(info) {}

  template <typename M>
  ClassBuilder& field(std::string name, M T::*member) {
    static_assert(!std::is_const_v<M>, "a scene field must be writable");
    FieldInfo f;
    f.name = std::move(name);
    f.typeName = std::string(FieldTraits<M>::name());
    f.load = [member](Component& c, const Json& j, RefResolver& r) {
      return FieldTraits<M>::load(static_cast<T&>(c).*member, j, r);
    };
    f.text = [member](const Component& c) { return FieldTraits<M>::text(static_cast<const T&>(c).*member); };
    f.copy = [member](Component& to, const Component& from) {
      static_cast<T&>(to).*member = static_cast<const T&>(from).*member;
    };
    if constexpr (detail::RefTargets<M>::isReference) {
      f.objects = [member](const Component& c) { return detail::RefTargets<M>::objects(static_cast<const T&>(c).*member); };
      f.referenceList = detail::RefTargets<M>::isList;
      f.targetName = detail::RefTargets<M>::targetName();
    }
    info_.fields.push_back(std::move(f));
    return *this;
  }
  template <typename M>
  ClassBuilder& field(std::string name, M T::*member, RequiredField) {
    static_assert(detail::RefTargets<M>::isReference, "only a reference field can be required");
    field(std::move(name), member);
    info_.fields.back().required = true;
    return *this;
  }

  // A component of class C (registered as `name`) must sit on the same object.
  template <typename C>
  ClassBuilder& needs(std::string name) {
    info_.companions.push_back({std::move(name), [](const Object& o) { return o.get<C>() != nullptr; }});
    return *this;
  }

  // Fields of a base class, registered by its own reflect.
  template <typename Base>
  ClassBuilder& inherit() {
    static_assert(std::is_base_of_v<Base, T>);
    ClassInfo tmp;
    ClassBuilder<Base> b(tmp);
    Base::reflect(b);
    for (auto& f : tmp.fields) info_.fields.push_back(f);
    for (auto& o : tmp.ops) info_.ops.push_back(o);
    for (auto& n : tmp.companions) info_.companions.push_back(n);
    return *this;
  }

  template <typename C>
  ClassBuilder& op(std::string name, void (C::*method)()) {
    static_assert(std::is_base_of_v<C, T>);
    info_.ops.push_back({std::move(name), ArgKind::None,
                         [method](Component& c, const ArgValue&) { (static_cast<T&>(c).*method)(); }});
    return *this;
  }
  template <typename C, typename A>
  ClassBuilder& op(std::string name, void (C::*method)(A)) {
    static_assert(std::is_base_of_v<C, T>);
    using Plain = std::remove_cvref_t<A>;
    using Stored = std::conditional_t<std::is_same_v<Plain, std::string_view>, std::string, Plain>;
    info_.ops.push_back({std::move(name), detail::ArgOf<Stored>::kind, [method](Component& c, const ArgValue& v) {
                           (static_cast<T&>(c).*method)(detail::argAs<Stored>(v));
                         }});
    return *this;
  }

 private:
  ClassInfo& info_;
};

template <typename E>
void Registry::useTags() {
  readTag_ = [](const Json& j, std::string& tag) {
    E value{};
    std::string e = readEnum(value, j);
    if (e.empty()) tag = FieldTraits<E>::text(value);
    return e;
  };
}

template <typename T>
ClassInfo& Registry::add(std::string name) {
  static_assert(std::is_base_of_v<Component, T>, "only components are registered");
  static_assert(std::is_default_constructible_v<T>, "scene files make components by name");
  // A second registration keeps the first: components already made point to its ClassInfo.
  if (auto it = byName_.find(name); it != byName_.end()) {
    assert(it->second->type == std::type_index(typeid(T)) && "two classes registered under one name");
    return *it->second;
  }
  auto info = std::make_unique<ClassInfo>();
  info->name = name;
  info->type = typeid(T);
  info->updates = !std::is_same_v<decltype(&T::update), void (Component::*)()>;
  info->lateUpdates = !std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>;
  ClassInfo* raw = info.get();
  info->make = [raw] {
    auto c = std::make_unique<T>();
    static_cast<Component&>(*c).info_ = raw;
    return std::unique_ptr<Component>(std::move(c));
  };
  ClassBuilder<T> b(*info);
  T::reflect(b);
  byType_[typeid(T)] = raw;
  byName_[name] = std::move(info);
  return *raw;
}

}  // namespace hb
