/*
 * Adds an award to the stored experience, or spends it on raising the player level.
 */
#include "game/gameplay/ride_host.h"

#include "game/state/keys.h"

namespace hb {

float awardExperience(ProgressStore& store, float h) {
  const float total = keys::get(store, keys::TotalExperience);
  float experience = keys::get(store, keys::Experience);
  // The test comes before the addition: with a total of 100 and 95 stored, an award of 20 stores
  // 115, and the next award resets it to 0.
  if (experience >= total) {
    keys::add(store, keys::PlayerLevel, 1);
    experience = 0.0f;
  } else {
    experience += h;
  }
  keys::set(store, keys::Experience, experience);
  return experience;
}

}  // namespace hb
