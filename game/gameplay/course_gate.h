#pragma once
// A course's finish that opens once the course is done: when every child of `course` has been
// taken (collected rings go inactive), `opens` is shown. A show course's end zone waits behind
// it, so the round cannot be cut short by riding straight to the finish.
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace hb {

class CourseGate : public Component {
 public:
  Ref<Object> course;
  Ref<Object> opens;

  static void reflect(ClassBuilder<CourseGate>& c);
  void update() override;
};

}  // namespace hb
