#pragma once
// A control's binding to an operation: the target component (or object, for SetActive), the
// operation's name and an optional bound argument. In scene files:
//   {"target": "/Gameplay/Handler", "class": "GameplayHandlerScript", "op": "LevelButtonClicked", "arg": 5}
//   {"target": "../Dialog", "class": "Object", "op": "SetActive", "arg": false}
//   {"target": "/Calendar", "class": "RealTimeScript", "op": "Ok", "arg": {"ref": "../Notice"}}
#include "platform/core/registry.h"

#include <string>

namespace hb {

struct CallBinding {
  Ref<Component> target;
  Ref<Object> targetObject;  // for the object's own SetActive
  std::string className;
  std::string op;
  ArgValue arg;

  // Runs the binding; returns "" or why it could not run.
  std::string invoke() const;
  bool matches(std::string_view cls, std::string_view opName) const {
    return op == opName && (cls.empty() || cls == className);
  }
};

template <>
struct FieldTraits<CallBinding> {
  static const char* name() { return "call binding"; }
  static std::string load(CallBinding& b, const Json& j, RefResolver& r);
  static std::string text(const CallBinding& b);
};

}  // namespace hb
