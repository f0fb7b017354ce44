/*
 * Looks classes, fields and operations up by name and puts values into words for messages. Loading
 * and calling report failure as text, where an empty string means success, so a caller can put the
 * place in front of it, as the pose loader does with "position: ". A call goes from the
 * component's own class record to the operation, is checked against the argument kind that
 * operation takes, and then runs.
 */
#include "platform/core/registry.h"

#include <glm/gtc/quaternion.hpp>

namespace hb {

const char* argKindName(ArgKind k) {
  switch (k) {
    case ArgKind::None: return "no argument";
    case ArgKind::Int: return "an integer";
    case ArgKind::Float: return "a number";
    case ArgKind::Bool: return "true or false";
    case ArgKind::String: return "a text";
    case ArgKind::Object: return "an object";
  }
  return "?";
}

// The index is the place in ArgValue's list of types, so reordering that list breaks this switch
// and the one in argText; index 0, no value, falls to None.
ArgKind argKindOf(const ArgValue& v) {
  switch (v.index()) {
    case 1: return ArgKind::Int;
    case 2: return ArgKind::Float;
    case 3: return ArgKind::Bool;
    case 4: return ArgKind::String;
    case 5: return ArgKind::Object;
    default: return ArgKind::None;
  }
}

std::string argText(const ArgValue& v) {
  switch (v.index()) {
    case 1: return fmt::format("{}", std::get<int>(v));
    case 2: return fmt::format("{}", std::get<float>(v));
    case 3: return std::get<bool>(v) ? "true" : "false";
    case 4: return std::get<std::string>(v);
    case 5: {
      Object* o = std::get<Ref<Object>>(v).get();
      return o ? o->path() : "null";
    }
    default: return "";
  }
}

std::string jsonKind(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "true/false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a text";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "something else";
  }
}

glm::quat Pose::rotation() const { return glm::quat(glm::radians(euler)); }

std::string FieldTraits<Pose>::load(Pose& p, const Json& j, RefResolver& r) {
  if (!j.is_object() || !j.contains("position"))
    return fmt::format("expected {{\"position\": [x, y, z], \"rotation\": [x, y, z]}}, found {}", jsonKind(j));
  // A misspelled "rotaton" is refused here; otherwise the pose would silently keep the angles it
  // had.
  for (auto& [k, v] : j.items())
    if (k != "position" && k != "rotation") return fmt::format("unknown key \"{}\" in a pose", k);
  std::string e = FieldTraits<glm::vec3>::load(p.position, j["position"], r);
  if (!e.empty()) return "position: " + e;
  if (j.contains("rotation")) {
    e = FieldTraits<glm::vec3>::load(p.euler, j["rotation"], r);
    if (!e.empty()) return "rotation: " + e;
  }
  return {};
}

std::string FieldTraits<Pose>::text(const Pose& p) {
  return FieldTraits<glm::vec3>::text(p.position) + " / " + FieldTraits<glm::vec3>::text(p.euler);
}

const FieldInfo* ClassInfo::field(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OperationInfo* ClassInfo::op(std::string_view n) const {
  for (auto& o : ops)
    if (o.name == n) return &o;
  return nullptr;
}

std::string Registry::readTag(const Json& j, std::string& tag) const {
  // readEnum would also take a number, but this test comes first, so a tag must be text.
  if (!j.is_string()) return fmt::format("expected a text, found {}", jsonKind(j));
  if (readTag_) return readTag_(j, tag);
  tag = j.get<std::string>();
  return {};
}

Registry& Registry::global() {
  // Made on first use, so a registration during static initialisation finds it ready.
  static Registry r;
  return r;
}

const ClassInfo* Registry::find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const ClassInfo* Registry::find(std::type_index t) const {
  auto it = byType_.find(t);
  return it == byType_.end() ? nullptr : it->second;
}

std::unique_ptr<Component> Registry::make(std::string_view name) const {
  const ClassInfo* info = find(name);
  return info ? info->make() : nullptr;
}

std::string Registry::call(Component& c, std::string_view opName, const ArgValue& arg) {
  const ClassInfo* info = c.classInfo();
  if (!info) return "the component's class is not registered";
  const OperationInfo* op = info->op(opName);
  if (!op) return fmt::format("{} has no operation {}", info->name, opName);
  ArgKind given = argKindOf(arg);
  // An integer will do for a float, and argAs turns 3 into 3.0; the reverse is refused. Other
  // mismatches must stop here, because argAs would hand the operation a default value such as 0 or
  // an empty text.
  bool ok = given == op->arg || (op->arg == ArgKind::Float && given == ArgKind::Int);
  if (!ok) return fmt::format("{}.{} takes {}, was given {}", info->name, opName, argKindName(op->arg), argKindName(given));
  op->call(c, arg);
  return {};
}

}  // namespace hb
