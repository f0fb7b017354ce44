#pragma once
// The daily quests: five tasks a quest day (two kill counts of named kinds, one count of any
// kill, two ridden distances), four quest days that take turns each time a day's period of real
// time runs out, and rewards in cash and diamonds collected by hand.
//
// One instance per scene that shows or feeds the quests: in the main menu it shows the quest panel
// and pays; in the ride scenes it counts ridden distance and is told of kills. Instances share
// nothing but the progress store, and every evaluation reads the quest state from it again.
//
// Layout of each day panel: children 0..4 are the task rows. In a row, child 1 is the open marker,
// child 2 carries the progress text, child 3 is the done marker, child 4 the collect control (it
// calls GetReward with the task number); child 0 and any later child are the scene's own.
#include "game/state/keys.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/ui/widgets.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace hb {

class SimpleJoystick;

namespace quests {

inline constexpr int kTaskCount = 5;
inline constexpr int kDayCount = 4;
// Ridden distance grows this much per second of steering.
inline constexpr float kDistancePerSecond = 5.0f;

// One quest day: the counters and targets of the five tasks and what each pays.
struct Day {
  keys::IntKey firstCounter;
  int firstTarget;
  float rideTarget;
  keys::IntKey secondCounter;
  int secondTarget;
  int killTarget;
  float longRideTarget;
  std::array<int, kTaskCount> cash;
  std::array<int, kTaskCount> diamonds;
};

// Quest day d (1..4).
const Day& day(int d);
// Tasks 2 and 5 count ridden distance; the others count kills.
constexpr bool isDistanceTask(int k) { return k == 2 || k == 5; }

}  // namespace quests

class DailyQuestScript : public Component {
 public:
  Ref<Text> chestTimer;
  float questDayMinutes = 1440.0f;
  std::uint64_t lastChestOpen = 0;
  std::vector<Ref<Object>> TotalDays;
  int DayNo = 1;
  int CompleteQuestNo = 0;
  float TotalCompleteQuest = 0.0f;
  Ref<Object> CurrentDay;
  int Cash = 0;
  int Diamond = 0;
  Ref<Text> progressText1, progressText2, progressText3, progressText4, progressText5;
  int Task1Completed = 0, Task2Completed = 0, Task3Completed = 0, Task4Completed = 0, Task5Completed = 0;
  int Task1Target = 0, Task3Target = 0, Task4Target = 0;
  int CurrentTask1 = 0, CurrentTask3 = 0, CurrentTask4 = 0;
  float CurrentTask2 = 0.0f, CurrentTask5 = 0.0f;
  float Task2Target = 0.0f, Task5Target = 0.0f;
  int RewardCoinsTask1 = 0, RewardCoinsTask2 = 0, RewardCoinsTask3 = 0, RewardCoinsTask4 = 0, RewardCoinsTask5 = 0;
  int RewardDiamondTask1 = 0, RewardDiamondTask2 = 0, RewardDiamondTask3 = 0, RewardDiamondTask4 = 0,
      RewardDiamondTask5 = 0;

  static void reflect(ClassBuilder<DailyQuestScript>& c);
  void start() override;
  void update() override;
  void onDisable() override;

  void HideAllDays();
  void setUpDay(int day);  // "SetQuestTaskDayWaise"
  void UpdateTaskWithKills();
  void CollectBtnTrue();
  bool isChestReady();
  void GetReward(int task);

  // Seconds left in the quest day; below 0 once it has run out.
  double secondsLeft() const;
  // Task k (1..5) as the fields hold it now.
  float progress(int k) const;
  float target(int k) const;
  int& completedFlag(int k);
  Ref<Text>& progressText(int k);

 private:
  // The stored quest day, 1..4; another stored value is logged and day 1 stands in.
  int storedDay() const;
  // Loads the day's targets and rewards and every task's progress from the store.
  void load(int day);
  void writeProgressTexts();
  void writeProgressText(int k);
  // Shows each row as its task stands: open, waiting to be collected, or done.
  void showRows();
  Object* row(int k) const;
  bool riding() const;

  // A distance task's ridden distance as this ride counts it, and what the store was last given.
  struct RiddenDistance {
    float running = 0.0f;
    float written = 0.0f;
    bool known = false;
  };
  // Adds a frame's ride to `d` while its task is open (and shows it in `shown`); true once it
  // passed a whole unit since the store last heard of it.
  bool rideOn(RiddenDistance& d, const keys::FloatKey& key, const keys::IntKey& completed, float step, float& shown);
  // Gives the store the distances ridden since it last heard of them.
  void saveRide();

  Ref<SimpleJoystick> joystick_;
  RiddenDistance ridden2_, ridden5_;
  bool steering_ = false;
};

}  // namespace hb
