#pragma once
// The race HUD: where the horse runs among the riders ("2nd / 4") and, on a race of more than one
// lap, the lap ("LAP 1 / 2").
//
// The course is read from the level being played: its start ring (CircleRaceScript), the ring's
// checkpoints in the order they are ridden, then the finish (the goal-tagged object under the
// ring's endpoint); a race of `laps` laps rides the checkpoints and the finish that many times.
// The riders are the horse and every runner a RaceLine of the level puts on the course. Each
// rider passes the course's gates in order (it is past a gate once it is beyond the gate's line
// across the course, near the gate), whether or not it touched the ring; riders are ranked by
// gates passed, then by the distance to their next gate; a rival dead level with the horse
// counts behind it. A level without rivals shows nothing.
#include "game/gameplay/gameplay_handler.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/ui/widgets.h"

#include <glm/glm.hpp>

#include <vector>

namespace hb {

class RaceStanding : public Component {
 public:
  Ref<GameplayHandlerScript> Handler;
  Ref<Object> Box;            // shown during a race
  Ref<Text> PositionText;     // "2nd / 4"
  Ref<Object> LapBox;         // shown on races of more than one lap
  Ref<Text> LapText;          // "LAP 1 / 2"
  float passRadius = 30.0f;   // metres from a gate within which crossing its line passes it

  static void reflect(ClassBuilder<RaceStanding>& c);
  void lateUpdate() override;

  // 0 when the level is no race.
  int riders() const { return riders_; }
  int position() const { return position_; }
  int lap() const { return lap_; }
  int laps() const { return laps_; }

  // "1st", "2nd", "3rd", "4th", ... "11th", "12th", "13th", "21st".
  static std::string ordinal(int n);

 private:
  struct Rider {
    Ref<Object> object;
    int passed = 0;       // gates of the course behind it
    float toNext = 0.0f;  // metres to the next gate
  };
  void collect(Object& level);
  glm::vec2 gate(int index) const;  // the course's gate `index`, laps unrolled
  void advance(Rider& r) const;

  Ref<Object> level_;
  std::vector<glm::vec2> stops_;  // the start ring, the checkpoints, the finish (ground plane)
  std::vector<Rider> riderList_;
  int gates_ = 0;                 // gates of the whole race, laps unrolled
  int laps_ = 1;
  int riders_ = 0;
  int position_ = 0;
  int lap_ = 0;
  int shownPosition_ = -1, shownRiders_ = -1, shownLap_ = -1;
};

}  // namespace hb
