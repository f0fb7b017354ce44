#pragma once
// The complete dialog's stars, earned on the ride:
//   1. the level is done;
//   2. a clean ride: no hurdle or fire touched (and, on a level with a par time, no health lost);
//   3. on a level with a par time: finished within it; otherwise no health lost.
// Earned stars shine gold, missed ones stay grey, and the caption says what the next star needs.
// It sits beside the level controller and watches it: the ride's clock runs while the level is
// being played (game time, so pauses and dialogs do not count; nor does reading the second dialog
// before the start).
#include "game/gameplay/gameplay_handler.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/ui/widgets.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace hb {

// What the stars are given for.
struct RideRecord {
  int mishaps = 0;          // hurdles and fire touched
  bool healthLost = false;
  float seconds = 0.0f;     // riding time
  float parTime = 0.0f;     // 0: the level has none
};

struct RideStars {
  int stars = 1;
  std::string caption;
};

// The stars of a completed ride and the line under them.
RideStars rateRide(const RideRecord& ride);

// "1:05", the way the caption shows a time.
std::string clockText(float seconds);

class RideRating : public Component {
 public:
  Ref<GameplayHandlerScript> Handler;
  std::vector<Ref<Image>> Stars;   // left to right
  Ref<Text> Caption;
  glm::vec4 earnedColor{1.0f, 0.82f, 0.22f, 1.0f};
  glm::vec4 missedColor{0.3f, 0.34f, 0.42f, 0.85f};

  static void reflect(ClassBuilder<RideRating>& c);
  void update() override;

  const RideRecord& record() const { return ride_; }

 private:
  void show();
  RideRecord ride_;
  bool shown_ = false;
};

}  // namespace hb
