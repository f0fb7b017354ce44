/*
 * Polls the children of `course` each frame until none is active, then shows `opens` and disables
 * itself.
 */
#include "game/gameplay/course_gate.h"

#include "platform/core/log.h"

#include <algorithm>

namespace hb {

void CourseGate::reflect(ClassBuilder<CourseGate>& c) {
  c.field("course", &CourseGate::course).field("opens", &CourseGate::opens);
}

void CourseGate::update() {
  Object* rings = course.get();
  Object* finish = opens.get();
  if (!rings || !finish) {
    log::error("race", "{}: the course gate needs both `course` and `opens`", object().path());
    setEnabled(false);
    return;
  }
  const auto& parts = rings->children();
  // A course without children counts as done, because any_of over an empty list is false.
  if (std::any_of(parts.begin(), parts.end(), [](const auto& p) { return p->activeSelf(); })) return;
  finish->setActive(true);
  setEnabled(false);  // opened once; nothing more to watch
}

}  // namespace hb
