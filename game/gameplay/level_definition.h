#pragma once
// What one level adds to the ride: a component on each level object (`/Levels/LevelN`), read by
// the level controller at set-up and on objective acknowledgement, by the horse's trigger
// handler (what completes the level) and by the touch pads (the tutorial's steering hints).
// A level's rules are data here; a rule no field covers is a component of its own on the
// level object, not a branch on the level number.
//
// Acknowledgement applies the fields in this order, the same for every level:
//   1. the level's own start: main camera off, content (child 1) and second stage (child 2)
//      shown, the control group and `buttons` hidden, the horse taken out, `acknowledgeShows` shown
//      and `acknowledgeHides` hidden;
//   2. freeze (the horse stands until the second dialog's OK);
//   3. the crowd cheers;
//   4. timed starts: the relax drain and its button, the AI driver;
//   5. the second dialog (with child 1 of `buttons` hidden and one run toggle);
//   6. the run toggle.
#include "platform/core/component.h"
#include "platform/core/registry.h"

#include <vector>

namespace hb {

class Scene;

// The dialog shown after the objective on levels that stand the horse until an OK.
enum class SecondDialog { None, Checkpoint, Race, Emergency };
// Who starts racing when the second dialog's OK is pressed: the controller's single
// `Opponent`, or every entry of its `Opponents`.
enum class RaceStart { None, Opponent, Opponents };

template <>
struct EnumNames<SecondDialog> {
  static constexpr std::pair<const char*, SecondDialog> names[] = {{"None", SecondDialog::None},
                                                                   {"Checkpoint", SecondDialog::Checkpoint},
                                                                   {"Race", SecondDialog::Race},
                                                                   {"Emergency", SecondDialog::Emergency}};
};
template <>
struct EnumNames<RaceStart> {
  static constexpr std::pair<const char*, RaceStart> names[] = {
      {"None", RaceStart::None}, {"Opponent", RaceStart::Opponent}, {"Opponents", RaceStart::Opponents}};
};

class LevelDefinition : public Component {
 public:
  int level = 0;  // the level number this object plays (its place among the level objects)

  // ---- set-up ----
  bool hidesHorseAtSetUp = false;          // the ridden horse stays out of the world
  std::vector<Ref<Object>> setUpShows;     // activated at set-up
  int riderPose = -1;                      // `RiderPos` entry the rider mounts at; -1 no rider

  // ---- objective acknowledgement ----
  bool mainCameraOff = false;              // a care or cut-scene camera of the level takes over
  bool showsContent = false;               // child 1 of the level object
  bool showsSecondStage = false;           // child 2 of the level object
  bool hidesControls = false;              // the whole in-ride control group
  bool hidesButtons = false;               // the controller's `buttons`
  bool hidesHorse = false;                 // the ridden horse leaves the world
  std::vector<Ref<Object>> acknowledgeShows;
  std::vector<Ref<Object>> acknowledgeHides;  // what a screen of the level needs the room of
  bool freeze = false;                     // the horse stands until the second dialog's OK
  bool crowd = false;                      // the crowd cheers
  bool relaxDrain = false;                 // the relax mini-game: the bar drains, presses refill it
  float relaxButtonDelay = 2.0f;           // seconds until the relax button shows
  bool startsAiDriver = false;             // the horse's AI driver takes the reins
  float aiDriverDelay = 5.0f;              // seconds after acknowledgement
  SecondDialog secondDialog = SecondDialog::None;
  bool runs = false;                       // the run toggle engages on acknowledgement
  RaceStart raceStart = RaceStart::None;   // started by the second dialog's OK

  // ---- riding ----
  int runSpeedSet = 2;                     // the speed set the run toggle engages

  // ---- what completes the level (zones and races of other levels end it too) ----
  bool goalCompletes = false;              // touching a "Complete" object runs the complete event
  int checkpointsToComplete = 0;           // this many checkpoints run the complete event; 0 never
  bool tutorialMarkers = false;            // the markers named "1".."4" guide the ride
  bool horsePick = false;                  // the horse pick button makes the level's choice; naming
                                           // the horse, which the pick opens, completes the level
  bool rampHidesSecondStage = false;       // reaching the ramp takes child 2 of the level away
  bool steeringEndsHints = false;          // the first steer removes the touch pads' hint triggers

  // ---- races ----
  int laps = 1;                            // rounds of the race course (the HUD shows the lap past one)

  // ---- the complete dialog ----
  float parTime = 0.0f;                    // seconds of riding a star is given for; 0 none

  static void reflect(ClassBuilder<LevelDefinition>& c);

  // The definition of level `number` in a scene, or nullptr when no level object carries one.
  static LevelDefinition* find(const Scene& scene, int number);
};

}  // namespace hb
