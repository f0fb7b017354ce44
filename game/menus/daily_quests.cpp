/*
 * Evaluates the daily quests against the progress store, moves the quest day on and pays rewards.
 * Steering time becomes distance in update; once a whole unit is passed, the ride is saved and
 * UpdateTaskWithKills reloads the counters, records newly met targets and redraws texts and rows.
 * HideAllDays picks the stored day's panel and rebinds its texts before setUpDay evaluates it, and
 * isChestReady repeats that when the period runs out. Because load overwrites the fields from the
 * store, a change must be stored before the next evaluation or the fields lose it.
 */
#include "game/menus/daily_quests.h"

#include "game/gameplay/joystick.h"
#include "game/menus/menu_util.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/services/ads.h"
#include "platform/store/progress_store.h"

#include <fmt/format.h>

#include <cassert>
#include <cmath>

namespace hb {

namespace quests {

namespace {
// Targets: task 1 and 3 count kills of the day's two kinds, task 4 any kill, tasks 2 and 5 ridden
// distance. Rewards in cash and diamonds, task 1 first.
constexpr std::array<Day, kDayCount> kDays{{
    {keys::RabbitsKilled, 10, 3000.0f, keys::FoxKilled, 10, 30, 5000.0f,
     {100, 120, 100, 120, 120}, {10, 20, 10, 20, 20}},
    {keys::FoxKilled, 10, 2500.0f, keys::IbexKilled, 10, 30, 5000.0f,
     {150, 200, 150, 200, 300}, {30, 50, 30, 40, 60}},
    {keys::FoxKilled, 12, 2500.0f, keys::DeerKilled, 15, 40, 6000.0f,
     {150, 200, 150, 200, 300}, {30, 50, 30, 50, 60}},
    {keys::RabbitsKilled, 15, 2000.0f, keys::PigKilled, 10, 50, 5000.0f,
     {100, 120, 100, 200, 300}, {10, 20, 10, 40, 50}},
}};
}  // namespace

// Days count from 1 and the table from 0, so day 1 is kDays[0]. The assert vanishes in builds with
// NDEBUG, so callers must keep d in range themselves: setUpDay checks it, and the others pass
// storedDay().
const Day& day(int d) {
  assert(d >= 1 && d <= kDayCount);
  return kDays[static_cast<size_t>(d - 1)];
}

}  // namespace quests

namespace {
constexpr const char* kTag = "quests";
// kCollectControl has to stay the largest of these indices, because showRows compares a row's
// child count with it alone before touching the other children.
constexpr size_t kOpenMarker = 1, kProgressText = 2, kDoneMarker = 3, kCollectControl = 4;
}  // namespace

// The strings are registered separately from the C++ names: questDayMinutes goes by
// "TimeInMintues" and setUpDay by "SetQuestTaskDayWaise". Renaming a member leaves its string as
// it is, and the odd spellings are part of the registered name.
void DailyQuestScript::reflect(ClassBuilder<DailyQuestScript>& c) {
  using D = DailyQuestScript;
  c.field("chestTimer", &D::chestTimer)
      .field("TimeInMintues", &D::questDayMinutes)
      .field("lastChestOpen", &D::lastChestOpen)
      .field("TotalDays", &D::TotalDays)
      .field("DayNo", &D::DayNo)
      .field("CompleteQuestNo", &D::CompleteQuestNo)
      .field("TotalCompleteQuest", &D::TotalCompleteQuest)
      .field("CurrentDay", &D::CurrentDay)
      .field("Cash", &D::Cash)
      .field("Diamond", &D::Diamond)
      .field("TargertText1", &D::progressText1)
      .field("TargertText2", &D::progressText2)
      .field("TargertText3", &D::progressText3)
      .field("TargertText4", &D::progressText4)
      .field("TargertText5", &D::progressText5)
      .field("Task1Completed", &D::Task1Completed)
      .field("Task2Completed", &D::Task2Completed)
      .field("Task3Completed", &D::Task3Completed)
      .field("Task4Completed", &D::Task4Completed)
      .field("Task5Completed", &D::Task5Completed)
      .field("Task1Target", &D::Task1Target)
      .field("Task3Target", &D::Task3Target)
      .field("Task4Target", &D::Task4Target)
      .field("CurrentTask1", &D::CurrentTask1)
      .field("CurrentTask3", &D::CurrentTask3)
      .field("CurrentTask4", &D::CurrentTask4)
      .field("CurrentTask2", &D::CurrentTask2)
      .field("CurrentTask5", &D::CurrentTask5)
      .field("Task2Target", &D::Task2Target)
      .field("Task5Target", &D::Task5Target)
      .field("RewardCoinsTask1", &D::RewardCoinsTask1)
      .field("RewardCoinsTask2", &D::RewardCoinsTask2)
      .field("RewardCoinsTask3", &D::RewardCoinsTask3)
      .field("RewardCoinsTask4", &D::RewardCoinsTask4)
      .field("RewardCoinsTask5", &D::RewardCoinsTask5)
      .field("RewardDiamondTask1", &D::RewardDiamondTask1)
      .field("RewardDiamondTask2", &D::RewardDiamondTask2)
      .field("RewardDiamondTask3", &D::RewardDiamondTask3)
      .field("RewardDiamondTask4", &D::RewardDiamondTask4)
      .field("RewardDiamondTask5", &D::RewardDiamondTask5)
      .op("HideAllDays", &D::HideAllDays)
      .op("SetQuestTaskDayWaise", &D::setUpDay)
      .op("UpdateTaskWithKills", &D::UpdateTaskWithKills)
      .op("CollectBtnTrue", &D::CollectBtnTrue)
      .op("GetReward", &D::GetReward);
}

// Kill counts are widened to float so that one comparison in UpdateTaskWithKills serves all five
// tasks; float holds integers exactly up to 16,777,216. Any k outside 1..4 lands on task 5.
float DailyQuestScript::progress(int k) const {
  switch (k) {
    case 1: return static_cast<float>(CurrentTask1);
    case 2: return CurrentTask2;
    case 3: return static_cast<float>(CurrentTask3);
    case 4: return static_cast<float>(CurrentTask4);
    default: return CurrentTask5;
  }
}

float DailyQuestScript::target(int k) const {
  switch (k) {
    case 1: return static_cast<float>(Task1Target);
    case 2: return Task2Target;
    case 3: return static_cast<float>(Task3Target);
    case 4: return static_cast<float>(Task4Target);
    default: return Task5Target;
  }
}

// Returns a reference so that load and UpdateTaskWithKills can assign through it. That changes the
// field only; the stored flag, which showRows and GetReward go by, needs its own keys::set.
int& DailyQuestScript::completedFlag(int k) {
  switch (k) {
    case 1: return Task1Completed;
    case 2: return Task2Completed;
    case 3: return Task3Completed;
    case 4: return Task4Completed;
    default: return Task5Completed;
  }
}

Ref<Text>& DailyQuestScript::progressText(int k) {
  switch (k) {
    case 1: return progressText1;
    case 2: return progressText2;
    case 3: return progressText3;
    case 4: return progressText4;
    default: return progressText5;
  }
}

void DailyQuestScript::start() {
  ProgressStore& s = *engine().store;
  // The stamp has to be in place before the first update, since secondsLeft measures from it and
  // the default of 0 would make the day look long over.
  lastChestOpen = keys::readStamp(s, keys::LastChestOpen);
  if (Scene* scene = object().scene()) joystick_ = scene->single<SimpleJoystick>();
  HideAllDays();
}

int DailyQuestScript::storedDay() const {
  return menus::storedInRange(*engine().store, keys::DayNo, 1, quests::kDayCount);
}

void DailyQuestScript::HideAllDays() {
  for (auto& d : TotalDays) menus::setActive(d, false);
  DayNo = storedDay();
  CurrentDay = nullptr;
  // storedDay gives at least 1, so the subtraction cannot wrap. With fewer panels than days,
  // CurrentDay stays null, row() then returns null for every task, and the quests are still
  // evaluated without a panel.
  if (static_cast<size_t>(DayNo) <= TotalDays.size()) CurrentDay = TotalDays[static_cast<size_t>(DayNo - 1)];
  menus::setActive(CurrentDay, true);
  // The texts belong to the day's own rows, so they are bound again after CurrentDay changes and
  // before setUpDay writes to them. A missing row or text leaves a null reference.
  for (int k = 1; k <= quests::kTaskCount; ++k) {
    Object* r = row(k);
    Object* t = r ? r->child(kProgressText) : nullptr;
    progressText(k) = t ? t->get<Text>() : nullptr;
  }
  setUpDay(DayNo);
}

// Which kill counters tasks 1 and 3 read depends on the day: day 2 takes FoxKilled against 10 and
// IbexKilled against 10, while tasks 2, 4 and 5 use the same keys on every day. Distances not yet
// saved drop out of CurrentTask2 and CurrentTask5 here, but ridden2_ and ridden5_ still hold them.
void DailyQuestScript::load(int d) {
  const ProgressStore& s = *engine().store;
  const quests::Day& q = quests::day(d);
  CurrentTask1 = keys::get(s, q.firstCounter);
  CurrentTask2 = keys::get(s, keys::Distance2);
  CurrentTask3 = keys::get(s, q.secondCounter);
  CurrentTask4 = keys::get(s, keys::AnimalsKilled);
  CurrentTask5 = keys::get(s, keys::Distance5);
  Task1Target = q.firstTarget;
  Task2Target = q.rideTarget;
  Task3Target = q.secondTarget;
  Task4Target = q.killTarget;
  Task5Target = q.longRideTarget;
  int* coins[] = {&RewardCoinsTask1, &RewardCoinsTask2, &RewardCoinsTask3, &RewardCoinsTask4, &RewardCoinsTask5};
  int* gems[] = {&RewardDiamondTask1, &RewardDiamondTask2, &RewardDiamondTask3, &RewardDiamondTask4,
                 &RewardDiamondTask5};
  for (size_t i = 0; i < quests::kTaskCount; ++i) {
    *coins[i] = q.cash[i];
    *gems[i] = q.diamonds[i];
  }
  CompleteQuestNo = keys::get(s, keys::CompleteQuestNo);
  TotalCompleteQuest = keys::get(s, keys::TotalCompleteQuest);
  for (int k = 1; k <= quests::kTaskCount; ++k) completedFlag(k) = keys::get(s, keys::taskCompleted(k));
}

// An unknown day is logged and changes nothing. The evaluation at the end works from the stored
// day, so it is that day's values the fields hold on return.
void DailyQuestScript::setUpDay(int d) {
  if (d < 1 || d > quests::kDayCount) {
    log::warn(kTag, "there is no quest day {} (1..{})", d, quests::kDayCount);
    return;
  }
  load(d);
  // While no task has been completed, both summary keys are written as zero; the evaluation below
  // loads them back into the fields.
  if (TotalCompleteQuest == 0.0f) {
    ProgressStore& s = *engine().store;
    keys::set(s, keys::CompleteQuestNo, 0);
    keys::set(s, keys::TotalCompleteQuest, 0.0f);
  }
  // A total that already meets a target completes its task now, not at the next kill or ride.
  UpdateTaskWithKills();
}

void DailyQuestScript::UpdateTaskWithKills() {
  ProgressStore& s = *engine().store;
  DayNo = storedDay();
  load(DayNo);
  for (int k = 1; k <= quests::kTaskCount; ++k) {
    // Reaching the target exactly is enough: on day 1, 9 rabbits leave task 1 open and 10 complete
    // it. The completed flag keeps a finished task from being counted again in later passes.
    if (completedFlag(k) != 0 || progress(k) < target(k)) continue;
    // When several tasks complete in one pass, the highest number remains here, while
    // TotalCompleteQuest grows by one for each of them.
    CompleteQuestNo = k;
    keys::set(s, keys::CompleteQuestNo, k);
    TotalCompleteQuest += 1.0f;
    keys::set(s, keys::TotalCompleteQuest, TotalCompleteQuest);
    completedFlag(k) = 1;
    keys::set(s, keys::taskCompleted(k), 1);
    // Its reward now waits to be collected, across restarts and day changes.
    keys::set(s, keys::taskCollected(k), 0);
    log::info(kTag, "quest task {} of day {} complete", k, DayNo);
    CollectBtnTrue();
  }
  writeProgressTexts();
  showRows();
}

void DailyQuestScript::CollectBtnTrue() { showRows(); }

// A k below 1 turns into a huge unsigned index and fails the count check, so it yields null just
// like a missing panel or a row past the last child.
Object* DailyQuestScript::row(int k) const {
  Object* day = CurrentDay.get();
  return day && static_cast<size_t>(k - 1) < day->childCount() ? day->child(static_cast<size_t>(k - 1)) : nullptr;
}

// Works from the stored flags rather than the fields. Exactly one of the three children ends up
// active: the open marker while the task is incomplete, the collect control when it is complete
// but uncollected, the done marker after that. Rows with fewer than five children are left alone.
void DailyQuestScript::showRows() {
  const ProgressStore& s = *engine().store;
  for (int k = 1; k <= quests::kTaskCount; ++k) {
    Object* r = row(k);
    if (!r || r->childCount() <= kCollectControl) continue;
    bool complete = keys::get(s, keys::taskCompleted(k)) != 0;
    bool waiting = complete && keys::get(s, keys::taskCollected(k)) == 0;
    r->child(kOpenMarker)->setActive(!complete);
    r->child(kDoneMarker)->setActive(complete && !waiting);
    r->child(kCollectControl)->setActive(waiting);
  }
}

// On day 1, a ridden distance of 1234.9 reads "1234 / 3000".
void DailyQuestScript::writeProgressText(int k) {
  // Distances show whole units, cut toward zero.
  if (quests::isDistanceTask(k))
    menus::setText(progressText(k), fmt::format("{} / {}", static_cast<long long>(progress(k)),
                                                static_cast<long long>(target(k))));
  else
    menus::setText(progressText(k), fmt::format("{} / {}", static_cast<int>(progress(k)), static_cast<int>(target(k))));
}

void DailyQuestScript::writeProgressTexts() {
  for (int k = 1; k <= quests::kTaskCount; ++k) writeProgressText(k);
}

// The static flag answers first, before this scene's stick is looked at. Without it, a missing or
// hidden stick means no riding, whatever the input axes say.
bool DailyQuestScript::riding() const {
  if (SimpleJoystick::IsDis) return true;
  // Keys and a gamepad steer the same ride as the touch stick, while its controls are on screen.
  SimpleJoystick* stick = joystick_.get();
  if (!stick || !stick->object().activeInHierarchy()) return false;
  const Input& in = engine().input;
  return in.axis(stick->HorizontalAxisName) != 0.0f || in.axis(stick->VerticalAxisName) != 0.0f;
}

bool DailyQuestScript::rideOn(RiddenDistance& d, const keys::FloatKey& key, const keys::IntKey& completed, float step,
                              float& shown) {
  const ProgressStore& s = *engine().store;
  const float stored = keys::get(s, key);
  // The store moved on without this ride (a new day, a test, a script): the ride goes on from it.
  if (!d.known || stored != d.written) {
    d.running = stored;
    d.written = stored;
    d.known = true;
  }
  // Each distance stops growing once its task is complete.
  if (keys::get(s, completed) == 0) {
    d.running += step;
    shown = d.running;
  }
  // Compares whole units, not amounts: from 12.8 written, 12.95 running gives false and 13.03
  // gives true. At 60 frames a second a step is about 0.083, so this happens roughly every twelfth
  // frame.
  return std::floor(d.running) != std::floor(d.written);
}

void DailyQuestScript::saveRide() {
  ProgressStore& s = *engine().store;
  // The pair holds pointers, so the copies made by the loop still update the members. A distance
  // that was never ridden has known false and is skipped, which keeps its initial zero from
  // overwriting the stored one.
  for (auto [d, key] : {std::pair{&ridden2_, &keys::Distance2}, std::pair{&ridden5_, &keys::Distance5}}) {
    if (!d->known || d->running == d->written) continue;
    keys::set(s, *key, d->running);
    d->written = d->running;
  }
}

void DailyQuestScript::update() {
  EngineServices& e = engine();
  const bool steering = riding();
  if (steering) {
    // The quests count and show whole units: the store hears of the ridden distance each time
    // one of them passes a whole unit (a completed task, a new text), and the fraction left when
    // the steering stops, rather than every frame.
    float step = e.clock.deltaTime * quests::kDistancePerSecond;
    bool whole = rideOn(ridden2_, keys::Distance2, keys::Task2Completed, step, CurrentTask2);
    // rideOn stands before the || on purpose: with whole on the left, a true result for task 2
    // would skip the call and task 5 would miss that frame's distance.
    whole = rideOn(ridden5_, keys::Distance5, keys::Task5Completed, step, CurrentTask5) || whole;
    if (whole) {
      // Saving comes first because UpdateTaskWithKills reads the distances back from the store;
      // the other way round it would judge the ride by the old values.
      saveRide();
      UpdateTaskWithKills();
    }
  } else if (steering_) {
    saveRide();
  }
  // Set last, so that the branch above still sees the previous frame's state and saves once, on
  // the frame the steering stops.
  steering_ = steering;
  // isChestReady is called first for its side effect: the day must move on even in a scene that
  // has no timer text.
  if (!isChestReady() && chestTimer.get()) menus::setText(chestTimer, menus::periodClockText(secondsLeft()));
}

void DailyQuestScript::onDisable() {
  // The scene ends or the quests are switched off mid-ride: the last fraction is kept too.
  saveRide();
  steering_ = false;
}

// There are 10,000 ticks to a millisecond. With the default 1440 minutes the period is 86,400,000
// ms; after 23 hours, 82,800,000 ms are gone and 3600 seconds are left.
double DailyQuestScript::secondsLeft() const {
  // The tick difference is unsigned: a clock set back before the stamp makes it huge, so the
  // quest day counts as run out.
  uint64_t now = engine().localClock.nowTicks();
  float elapsedMs = static_cast<float>((now - lastChestOpen) / 10000u);
  return static_cast<double>((questDayMinutes * 60000.0f - elapsedMs) / 1000.0f);
}

// Does more than ask: once the time is below zero it advances the day, rebuilds the panel and
// starts a new period, then returns true for that one call. Exactly zero seconds left still
// belongs to the old day.
bool DailyQuestScript::isChestReady() {
  if (secondsLeft() >= 0.0) return false;
  EngineServices& e = engine();
  ProgressStore& s = *e.store;
  // However long the player was away, the day moves on by one step. A stored day below 1 is no
  // day at all and counts as day 1; one past the last comes round to day 1 like day 4.
  int current = keys::get(s, keys::DayNo);
  if (current < 1) {
    log::warn(kTag, "stored \"DayNo\" is {}; counting it as day 1", current);
    current = 1;
  }
  // Stored 1 gives 2, 3 gives 4, and 4 or 9 both give 1.
  DayNo = current >= quests::kDayCount ? 1 : current + 1;
  // Stored before HideAllDays, which reads the day back from the store and would otherwise show
  // the old panel again.
  keys::set(s, keys::DayNo, DayNo);
  HideAllDays();
  lastChestOpen = e.localClock.nowTicks();
  keys::writeStamp(s, keys::LastChestOpen, lastChestOpen);
  log::info(kTag, "quest day {} begins", DayNo);
  return true;
}

void DailyQuestScript::GetReward(int k) {
  EngineServices& e = engine();
  ProgressStore& s = *e.store;
  if (k < 1 || k > quests::kTaskCount) {
    log::warn(kTag, "there is no quest task {} to collect (1..{})", k, quests::kTaskCount);
    return;
  }
  // Only a completed task whose reward still waits pays, and only once.
  if (keys::get(s, keys::taskCompleted(k)) == 0 || keys::get(s, keys::taskCollected(k)) != 0) {
    log::info(kTag, "quest task {} has no reward waiting", k);
    showRows();
    return;
  }
  int d = storedDay();
  load(d);
  const quests::Day& q = quests::day(d);
  // Task numbers start at 1 and the arrays at 0: task 5 on day 2 reads index 4 and pays 300 cash
  // and 60 diamonds.
  Cash = keys::add(s, keys::Cash, q.cash[static_cast<size_t>(k - 1)]);
  Diamond = keys::add(s, keys::Diamond, q.diamonds[static_cast<size_t>(k - 1)]);
  keys::set(s, keys::taskCollected(k), 1);
  menus::showCashEverywhere(object().scene());
  // Evaluates again after the collected flag is stored, so the row swaps its collect control for
  // the done marker.
  setUpDay(d);
  if (e.ads->hasInterstitial()) e.ads->showInterstitial();
}

}  // namespace hb
