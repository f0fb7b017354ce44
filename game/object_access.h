#pragma once
// Switching and reaching the optional objects a component's fields name. An unset reference is a
// scene that does without that object; a set one whose object is gone is logged.
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"

#include <cstddef>

namespace hb {

inline void setActive(Object* o, bool active) {
  if (o) o->setActive(active);
}

inline void setActive(const Ref<Object>& o, bool active) {
  if (Object* obj = o.get()) obj->setActive(active);
  else if (o.isSet()) log::warn("game", "an object a component switches is gone");
}

inline Object* childOf(Object* o, size_t index) { return o ? o->child(index) : nullptr; }

inline Object* childOf(const Ref<Object>& o, size_t index) { return childOf(o.get(), index); }

}  // namespace hb
