#pragma once
// The ride a scene plays: whether it is on, the horse, the camera the rider looks through and the
// course of the ride, what a kill of a wild animal pays and where the animals' blows land. The
// level controller is one; the free ride is another, so a herd and the ride guide behave the same
// in both.
#include "platform/core/component.h"

namespace hb {

class ProgressStore;

class RideHost : public Component {
 public:
  // The player has taken the objective: animals notice the horse and their blows count.
  virtual bool rideOn() const = 0;
  virtual Object* horse() const = 0;
  // Over for good (the level completed or failed, the free ride's time up).
  virtual bool rideOver() const = 0;
  // The camera rig whose heading turns the minimap.
  virtual Object* rideCamera() const = 0;
  // The objects of the ride's course (checkpoints and goals below it), or none.
  virtual Object* course() const = 0;

  // What a kill pays, and a blow that lands on the horse.
  virtual void AddHealth(float h) = 0;
  virtual void AddStamina(float s) = 0;
  virtual void AddExperience(float h) = 0;
  virtual void AddCash(int Val) = 0;
  virtual void DamageCall(float h) = 0;
};

// Adds an award to the stored experience and returns it: the player level rises on the first
// award after the level's total was reached, and that award itself is spent on the level.
float awardExperience(ProgressStore& store, float h);

}  // namespace hb
