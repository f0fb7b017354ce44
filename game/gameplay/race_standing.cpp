/*
 * Works out the horse's place and lap from positions alone, without using trigger events. When the
 * controller's level object changes, lateUpdate has collect rebuild the course and the rider list;
 * after that, on each racing frame, advance moves the riders past the gates they have crossed and
 * the horse is compared with each rival. An empty rider list doubles as the off switch: collect
 * leaves it empty when it finds no course or no rival, and lateUpdate then hides both boxes and
 * stops.
 */
#include "game/gameplay/race_standing.h"

#include "game/gameplay/level_definition.h"
#include "game/gameplay/race_zones.h"
#include "game/object_access.h"
#include "game/tags.h"

#include <fmt/format.h>

#include <algorithm>

namespace hb {

namespace {

// Height is dropped, so jumps and slopes do not change the distance to a gate.
glm::vec2 ground(const Object& o) {
  const glm::vec3 p = o.worldPosition();
  return {p.x, p.z};
}

// The first object of a tree (in tree order) that `pick` accepts.
template <typename Pick>
Object* findIn(Object& root, Pick pick) {
  if (pick(root)) return &root;
  for (auto& kid : root.children())
    if (Object* found = findIn(*kid, pick)) return found;
  return nullptr;
}

template <typename Visit>
void eachIn(Object& root, Visit visit) {
  visit(root);
  for (auto& kid : root.children()) eachIn(*kid, visit);
}

// Two riders this close to their gates are level.
constexpr float kLevel = 0.01f;

}  // namespace

void RaceStanding::reflect(ClassBuilder<RaceStanding>& c) {
  c.field("Handler", &RaceStanding::Handler, Required)
      .field("Box", &RaceStanding::Box)
      .field("PositionText", &RaceStanding::PositionText)
      .field("LapBox", &RaceStanding::LapBox)
      .field("LapText", &RaceStanding::LapText)
      .field("passRadius", &RaceStanding::passRadius);
}

// The last two digits are checked first because 11 to 13 take "th" whatever their last digit: 112
// gives 12 and so "112th", while 22 goes on to the switch and becomes "22nd".
std::string RaceStanding::ordinal(int n) {
  const int tens = n % 100;
  const char* suffix = "th";
  if (tens < 11 || tens > 13) {
    switch (n % 10) {
      case 1: suffix = "st"; break;
      case 2: suffix = "nd"; break;
      case 3: suffix = "rd"; break;
      default: break;
    }
  }
  return fmt::format("{}{}", n, suffix);
}

// The level is remembered before the search, so one without a course is not searched again every
// frame. The early returns rely on the lists having been cleared above them, and the shown values
// of -1 force both texts to be rewritten for the new race.
void RaceStanding::collect(Object& level) {
  level_ = &level;
  stops_.clear();
  riderList_.clear();
  gates_ = 0;
  riders_ = 0;
  laps_ = 1;
  shownPosition_ = shownRiders_ = shownLap_ = -1;

  Object* ringObject = findIn(level, [](Object& o) { return o.get<CircleRaceScript>() != nullptr; });
  if (!ringObject) return;
  auto* ring = ringObject->get<CircleRaceScript>();
  Object* finish = ring->endpoint.get() ? findIn(*ring->endpoint.get(), [](Object& o) { return isGoalTag(o.tag()); }) : nullptr;
  if (!finish) return;

  stops_.push_back(ground(*ringObject));
  if (Object* course = ring->Checkpoints.get())
    for (auto& cp : course->children()) stops_.push_back(ground(*cp));
  stops_.push_back(ground(*finish));

  if (auto* rules = level.get<LevelDefinition>()) laps_ = std::max(1, rules->laps);
  // The ring counts once and the other stops once per lap: a ring, four checkpoints and a finish
  // make 6 stops, so two laps have 1 + 2 * 5 = 11 gates.
  gates_ = 1 + laps_ * static_cast<int>(stops_.size() - 1);

  GameplayHandlerScript* h = Handler.get();
  Object* horse = h ? h->Player.get() : nullptr;
  // The horse goes in first because lateUpdate takes the front entry to be the horse.
  if (horse) riderList_.push_back({Ref<Object>(horse)});
  eachIn(level, [&](Object& o) {
    auto* line = o.get<RaceLine>();
    Object* runner = line ? line->runner.get() : nullptr;
    if (!runner) return;
    // A runner named by two lines, or the horse with a line of its own, is listed once.
    for (const Rider& r : riderList_)
      if (r.object.get() == runner) return;
    riderList_.push_back({Ref<Object>(runner)});
  });
  // The horse alone is no race.
  if (riderList_.size() < 2) riderList_.clear();
}

// Needs at least two stops, which collect ensures before it lists riders. With 6 stops, gate 5 is
// the finish and gate 6 wraps to 1 + 5 % 5 = 1, the first checkpoint again.
glm::vec2 RaceStanding::gate(int index) const {
  if (index <= 0) return stops_.front();
  const int perLap = static_cast<int>(stops_.size()) - 1;
  return stops_[static_cast<size_t>(1 + (index - 1) % perLap)];
}

void RaceStanding::advance(Rider& r) const {
  Object* o = r.object.get();
  if (!o) return;
  const glm::vec2 at = ground(*o);
  // A loop, so a rider can pass several close gates in one frame.
  while (r.passed < gates_) {
    const glm::vec2 g = gate(r.passed);
    // The line across the course at a gate faces the way the course runs through it.
    const glm::vec2 along = r.passed == 0 ? gate(1) - g : g - gate(r.passed - 1);
    const glm::vec2 d = at - g;
    r.toNext = glm::length(d);
    // A rider 5 m short of the gate has a negative dot product and stays, with toNext at 5 for the
    // ranking; 2 m beyond the line it passes. Crossing the line outside passRadius does not count.
    if (r.toNext >= passRadius || glm::dot(d, along) < 0.0f) return;
    ++r.passed;
  }
  r.toNext = 0.0f;
}

void RaceStanding::lateUpdate() {
  GameplayHandlerScript* h = Handler.get();
  Object* level = h ? h->levelObject.get() : nullptr;
  if (level && level != level_.get()) collect(*level);

  const bool racing = level && level->activeInHierarchy() && !riderList_.empty() && riderList_.front().object.get() &&
                      h->isGameStart &&
                      h->outcome() == GameplayHandlerScript::Outcome::None;
  setActive(Box, racing);
  setActive(LapBox, racing && laps_ > 1);
  if (!racing) return;

  riders_ = 0;
  for (Rider& r : riderList_) {
    // A rider whose object is gone drops out of both the total and the ranking.
    if (!r.object.get()) continue;
    advance(r);
    ++riders_;
  }
  // The horse is the first rider; a rival dead level with it counts behind it.
  const Rider& horse = riderList_.front();
  position_ = 1;
  for (size_t i = 1; i < riderList_.size(); ++i) {
    const Rider& r = riderList_[i];
    if (!r.object.get()) continue;
    if (r.passed > horse.passed || (r.passed == horse.passed && r.toNext < horse.toNext - kLevel)) ++position_;
  }
  const int perLap = static_cast<int>(stops_.size()) - 1;
  // With 5 gates per lap and 2 laps, 5 passed gates give 1 + 4 / 5 = 1 and 6 give 1 + 5 / 5 = 2;
  // all 11 would give 3, which the cap holds at 2.
  lap_ = std::min(laps_, 1 + std::max(0, horse.passed - 1) / perLap);

  if (position_ != shownPosition_ || riders_ != shownRiders_) {
    shownPosition_ = position_;
    shownRiders_ = riders_;
    if (Text* t = PositionText.get()) t->text = fmt::format("{} / {}", ordinal(position_), riders_);
  }
  if (lap_ != shownLap_) {
    shownLap_ = lap_;
    if (Text* t = LapText.get()) t->text = fmt::format("LAP {} / {}", lap_, laps_);
  }
}

}  // namespace hb
