/*
 * Records how a ride goes while it is played and turns that record into stars and a caption once
 * the level is completed. update gathers time, mishaps and lost health from the level controller
 * each frame; on completion show passes the record to rateRide and fills the widgets a single
 * time. A failed level ends the recording without showing anything.
 */
#include "game/gameplay/ride_rating.h"

#include "platform/core/engine_services.h"
#include "platform/time/clock.h"

#include <fmt/format.h>

#include <cmath>

namespace hb {

namespace {

bool shownIn(const Ref<Object>& o) {
  const Object* obj = o.get();
  return obj && obj->activeInHierarchy();
}

}  // namespace

// Rounds up to whole seconds, so 64.2 becomes "1:05"; negative times show as "0:00".
std::string clockText(float seconds) {
  const int whole = static_cast<int>(std::ceil(std::max(seconds, 0.0f)));
  return fmt::format("{}:{:02}", whole / 60, whole % 60);
}

// With a par time of 90, a ride of 80 seconds with one mishap misses the second star but earns the
// third: 2 stars and "Time 1:20" before the hint about hurdles and fire. The hint names the first
// shortfall in the order mishaps, health, time.
RideStars rateRide(const RideRecord& ride) {
  const bool clean = ride.mishaps == 0;
  const bool unhurt = !ride.healthLost;
  const bool hasPar = ride.parTime > 0.0f;
  const bool inTime = hasPar && ride.seconds <= ride.parTime;

  RideStars out;
  bool second = hasPar ? clean && unhurt : clean;
  bool third = hasPar ? inTime : unhurt;
  out.stars = 1 + (second ? 1 : 0) + (third ? 1 : 0);

  std::string next;
  if (!clean) next = "Next time jump every hurdle and keep out of the fire.";
  else if (!unhurt) next = "Next time keep your horse from getting hurt.";
  else if (hasPar && !inTime) next = fmt::format("Next time finish within {}.", clockText(ride.parTime));
  // With fewer than three stars at least one of the conditions above has failed, so `next` is not
  // empty here.
  out.caption = out.stars == 3 ? "A perfect ride!" : next;
  if (hasPar) out.caption = fmt::format("Time {}   ", clockText(ride.seconds)) + out.caption;
  return out;
}

void RideRating::reflect(ClassBuilder<RideRating>& c) {
  c.field("Handler", &RideRating::Handler, Required)
      .field("Stars", &RideRating::Stars)
      .field("Caption", &RideRating::Caption)
      .field("earnedColor", &RideRating::earnedColor)
      .field("missedColor", &RideRating::missedColor);
}

void RideRating::update() {
  GameplayHandlerScript* h = Handler.get();
  if (!h || shown_) return;
  switch (h->outcome()) {
    case GameplayHandlerScript::Outcome::Completed: show(); return;
    // Setting the flag without calling show stops all further updates.
    case GameplayHandlerScript::Outcome::Failed: shown_ = true; return;
    case GameplayHandlerScript::Outcome::None:
    case GameplayHandlerScript::Outcome::Completing: break;
  }
  // The clock stops once the level is decided: the walk to the dialog is not riding time. It
  // waits while the race, checkpoint or emergency dialog is read, too.
  const bool reading = shownIn(h->raceDialog) || shownIn(h->checkpointDialog) || shownIn(h->EmergencyDialog);
  if (h->isGameStart && !reading && h->outcome() == GameplayHandlerScript::Outcome::None)
    ride_.seconds += engine().clock.deltaTime;
  ride_.mishaps = h->mishaps;
  // Set once and never cleared by later frames, so healing during the ride does not win the star
  // back.
  if (h->currenthealth < h->health) ride_.healthLost = true;
  ride_.parTime = h->rules().parTime;
}

// Uses the record as the last update before completion left it, because update returns here before
// gathering again.
void RideRating::show() {
  shown_ = true;
  const RideStars rated = rateRide(ride_);
  for (size_t i = 0; i < Stars.size(); ++i)
    if (Image* star = Stars[i].get()) star->color = static_cast<int>(i) < rated.stars ? earnedColor : missedColor;
  if (Text* caption = Caption.get()) caption->text = rated.caption;
}

}  // namespace hb
