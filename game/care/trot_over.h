#pragma once
// Brings a whistled horse over: while active, it moves the object it sits under (the horse) at a
// trot towards `target` along the ground, facing where it goes, with its gait showing the speed;
// once there it stands and turns to face `faceTowards`.
#include "platform/core/component.h"
#include "platform/core/registry.h"

#include <glm/glm.hpp>

namespace hb {

class TrotOver : public Component {
 public:
  glm::vec3 target{0.0f};
  glm::vec3 faceTowards{0.0f};
  float speed = 3.2f;  // metres per second: a steady trot

  static void reflect(ClassBuilder<TrotOver>& c);
  void update() override;
  bool arrived() const { return arrived_; }

 private:
  bool arrived_ = false;
};

}  // namespace hb
