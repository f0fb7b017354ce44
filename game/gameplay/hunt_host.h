#pragma once
// The ride wild animals live in. It says whether the ride is on and which horse the animals meet,
// pays for a kill and takes the blows they land. The level controller is one; the free ride is
// another, so a herd behaves the same in both.
#include "platform/core/component.h"

namespace hb {

class ProgressStore;

class HuntHost : public Component {
 public:
  // The player has taken the objective: animals notice the horse and their blows count.
  virtual bool rideOn() const = 0;
  virtual Object* horse() const = 0;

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
