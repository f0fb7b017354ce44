/*
 * Turns the JSON form of a control's action into a binding and later runs it by name. Loading has
 * two stages: keys and a plain argument are checked at once, while the target path and an object
 * argument go to the resolver as deferred callbacks that complete the binding. Those callbacks
 * hold the binding's address, so it must not move before they have run. Errors travel as text,
 * with an empty string meaning success.
 */
#include "platform/ui/call_binding.h"

namespace hb {

std::string CallBinding::invoke() const {
  if (className == "Object") {
    Object* o = targetObject.get();
    if (!o) return "the bound object is gone";
    // Loading lets only a bool through for SetActive; a binding filled in by other code with
    // another kind of argument switches the object off.
    const bool* b = std::get_if<bool>(&arg);
    o->setActive(b ? *b : false);
    return {};
  }
  Component* c = target.get();
  if (!c) return fmt::format("the target of {} is gone", op);
  return Registry::call(*c, op, arg);
}

static std::string loadArg(ArgValue& out, const Json& j) {
  // The integer test must come before the general number test, which also accepts integers: 5 is
  // stored as an int, 5.0 as a float.
  if (j.is_boolean()) out = j.get<bool>();
  else if (j.is_number_integer()) out = j.get<int>();
  else if (j.is_number()) out = j.get<float>();
  else if (j.is_string()) out = j.get<std::string>();
  else if (j.is_null()) out = std::monostate{};
  else return "expected the argument to be a number, true/false, a text or {\"ref\": \"path\"}";
  return {};
}

std::string FieldTraits<CallBinding>::load(CallBinding& b, const Json& j, RefResolver& r) {
  if (!j.is_object() || !j.contains("target") || !j.contains("class") || !j.contains("op"))
    return "expected {\"target\": path, \"class\": \"Name\", \"op\": \"Operation\"[, \"arg\": value]}";
  // Unknown keys are refused so that a misspelt "arg" is reported instead of silently leaving the
  // argument empty.
  for (auto& [k, v] : j.items())
    if (k != "target" && k != "class" && k != "op" && k != "arg") return fmt::format("unknown key \"{}\" in a call binding", k);
  if (!j["class"].is_string() || !j["op"].is_string()) return "expected \"class\" and \"op\" to be texts";
  b.className = j["class"].get<std::string>();
  b.op = j["op"].get<std::string>();
  if (j.contains("arg") && j["arg"].is_object()) {
    // An object handed to the operation: {"ref": "path"}, resolved with the scene like a field.
    const Json& a = j["arg"];
    if (!a.contains("ref") || !a["ref"].is_string() || a.size() != 1)
      return "expected an object argument as {\"ref\": \"path\"}";
    // The empty reference already gives the argument its object kind, so the kind check in the
    // target callback works whichever of the two callbacks runs first.
    b.arg = Ref<Object>();
    CallBinding* bp = &b;
    r.defer(a["ref"], [bp](Object* o) -> std::string {
      bp->arg = Ref<Object>(o);
      return {};
    });
  } else if (j.contains("arg")) {
    std::string e = loadArg(b.arg, j["arg"]);
    if (!e.empty()) return e;
  }
  // The target may be a plain path or the {"ref": path} form.
  const Json& path = j["target"].is_object() && j["target"].contains("ref") ? j["target"]["ref"] : j["target"];
  if (!path.is_string()) return "expected \"target\" to be a path";
  CallBinding* bp = &b;
  r.defer(path, [bp](Object* o) -> std::string {
    if (bp->className == "Object") {
      if (bp->op != "SetActive") return fmt::format("an object offers only SetActive, not {}", bp->op);
      if (!std::holds_alternative<bool>(bp->arg)) return "SetActive takes true or false";
      bp->targetObject = o;
      return {};
    }
    Component* c = o->getByClass(bp->className);
    if (!c) return fmt::format("expected an object with a {} component at {}", bp->className, o->path());
    const OperationInfo* op = c->classInfo()->op(bp->op);
    if (!op) return fmt::format("{} has no operation {}", bp->className, bp->op);
    ArgKind given = argKindOf(bp->arg);
    // An operation taking a text may be bound without one: an input field gives it what was
    // typed (anywhere else the call is refused, with a message, when it runs).
    bool typed = op->arg == ArgKind::String && given == ArgKind::None;
    // JSON 5 loads as an int, so it is accepted for a Float operation and stays an int in the
    // binding; 5.0 for an integer operation is refused.
    if (!(given == op->arg || typed || (op->arg == ArgKind::Float && given == ArgKind::Int)))
      return fmt::format("{}.{} takes {}, the binding gives {}", bp->className, bp->op, argKindName(op->arg), argKindName(given));
    bp->target = c;
    return {};
  });
  return {};
}

std::string FieldTraits<CallBinding>::text(const CallBinding& b) {
  std::string a = argText(b.arg);
  return fmt::format("{}.{}({})", b.className, b.op, a);
}

}  // namespace hb
