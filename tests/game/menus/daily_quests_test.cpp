// The daily quests on the real menu scene: the day table, tasks completing and waiting to be
// collected, ridden distance, the day turning on its timer, and the day clock's text.
#include "game/gameplay/joystick.h"
#include "game/menus/daily_quests.h"
#include "menu_fixture.h"

namespace hb::test {
namespace {

constexpr int64_t kDay = 24 * 3600;
constexpr const char* kDays = "/Canvas/QuestDialog/Panel/Day";

class QuestTest : public MenuTest {
 protected:
  ~QuestTest() override { SimpleJoystick::IsDis = false; }

  DailyQuestScript& quests() const { return single<DailyQuestScript>(); }
  // Opens the menu and its quest panel, as the hub's quest button does.
  void openQuests() {
    open();
    click("/Canvas/MainPanel/QuestsBtn");
  }
  // The quest day began `seconds` ago.
  void dayBegan(int64_t seconds) {
    keys::writeStamp(*store, keys::LastChestOpen, kNoon - static_cast<uint64_t>(seconds) * LocalClock::kTicksPerSecond);
  }
  // Row k of day d's panel, and one of its parts.
  std::string row(int d, int k, std::string_view part = "") const {
    return fmt::format("{}{}/Task{}{}{}", kDays, d, k, part.empty() ? "" : "/", part);
  }
  // What row k of day d shows: "open", "collect" or "done" (the one marker up), "?" otherwise.
  std::string state(int d, int k) const {
    bool open = shown(row(d, k, "Open")), collect = shown(row(d, k, "CollectBtn")), done = shown(row(d, k, "Done"));
    if (open + collect + done != 1) return "?";
    return open ? "open" : collect ? "collect" : "done";
  }
  float storedF(const keys::FloatKey& k) const { return keys::get(*store, k); }
};

TEST(PeriodClock, RoundsOnceThenSplitsIntoHoursMinutesAndSeconds) {
  struct Case {
    double seconds;
    const char* shown;
  } cases[] = {{82770.0, "22:59:30"}, {3723.0, "1:02:03"}, {303.4, "0:05:03"}, {59.6, "0:01:00"},
               {86400.0, "24:00:00"}, {3599.5, "1:00:00"}, {-1.0, "0:00:00"}};
  for (const Case& c : cases) EXPECT_EQ(menus::periodClockText(c.seconds), c.shown) << c.seconds;
}

TEST_F(QuestTest, EachDayShowsItsOwnPanelTargetsAndRewards) {
  struct Day {
    int day;
    const char* killCounter1;
    int targets[5];
    int cash[5];
    int diamonds[5];
  } days[] = {
      {1, "RabbitsKilled", {10, 3000, 10, 30, 5000}, {100, 120, 100, 120, 120}, {10, 20, 10, 20, 20}},
      {2, "FoxKilled", {10, 2500, 10, 30, 5000}, {150, 200, 150, 200, 300}, {30, 50, 30, 40, 60}},
      {3, "FoxKilled", {12, 2500, 15, 40, 6000}, {150, 200, 150, 200, 300}, {30, 50, 30, 50, 60}},
      {4, "RabbitsKilled", {15, 2000, 10, 50, 5000}, {100, 120, 100, 200, 300}, {10, 20, 10, 40, 50}},
  };
  for (const Day& d : days) {
    SCOPED_TRACE(d.day);
    store = ProgressStore::inMemory();
    engine.store = store.get();
    set(keys::DayNo, d.day);
    store->setInt(d.killCounter1, 3);
    keys::set(*store, keys::Distance2, 1234.9f);
    dayBegan(60);
    openQuests();
    for (int other = 1; other <= 4; ++other) EXPECT_EQ(shown(fmt::format("{}{}", kDays, other)), other == d.day);
    DailyQuestScript& q = quests();
    int coins[] = {q.RewardCoinsTask1, q.RewardCoinsTask2, q.RewardCoinsTask3, q.RewardCoinsTask4, q.RewardCoinsTask5};
    int gems[] = {q.RewardDiamondTask1, q.RewardDiamondTask2, q.RewardDiamondTask3, q.RewardDiamondTask4,
                  q.RewardDiamondTask5};
    for (int k = 1; k <= 5; ++k) {
      EXPECT_EQ(q.target(k), static_cast<float>(d.targets[k - 1])) << k;
      EXPECT_EQ(coins[k - 1], d.cash[k - 1]) << k;
      EXPECT_EQ(gems[k - 1], d.diamonds[k - 1]) << k;
      EXPECT_EQ(state(d.day, k), "open") << k;
    }
    EXPECT_EQ(text(row(d.day, 1, "Progress")), fmt::format("3 / {}", d.targets[0]));
    EXPECT_EQ(text(row(d.day, 2, "Progress")), fmt::format("1234 / {}", d.targets[1]));  // whole units
    EXPECT_EQ(text(row(d.day, 3, "Progress")), fmt::format("0 / {}", d.targets[2]));
  }
}

TEST_F(QuestTest, TasksCompleteInOrderAndEachRewardWaitsUntilCollectedOnce) {
  set(keys::RabbitsKilled, 9);
  set(keys::FoxKilled, 10);  // task 3 of day 1 is met already
  set(keys::Cash, 5);
  dayBegan(60);
  openQuests();
  EXPECT_EQ(state(1, 3), "collect") << "a met target completes at set-up";
  EXPECT_EQ(stored(keys::CompleteQuestNo), 3);

  // Two at once: the tenth rabbit and the thirtieth kill of any kind, in task order.
  set(keys::RabbitsKilled, 10);
  set(keys::AnimalsKilled, 30);
  quests().UpdateTaskWithKills();
  EXPECT_EQ(stored(keys::CompleteQuestNo), 4);
  EXPECT_EQ(keys::get(*store, keys::TotalCompleteQuest), 3.0f);
  for (int k : {1, 3, 4}) EXPECT_EQ(state(1, k), "collect") << k;
  EXPECT_EQ(state(1, 2), "open");

  click(row(1, 1, "CollectBtn"));
  EXPECT_EQ(stored(keys::Cash), 105);
  EXPECT_EQ(stored(keys::Diamond), 10);
  EXPECT_EQ(text(kHubCash), "105");
  EXPECT_EQ(state(1, 1), "done");
  quests().GetReward(1);  // again, as a stray call would
  quests().GetReward(2);  // open: nothing to pay
  quests().GetReward(9);  // no such task
  EXPECT_EQ(stored(keys::Cash), 105);

  // A restart keeps what is still owed, and the next day pays it at that day's rates.
  openQuests();
  EXPECT_EQ(state(1, 3), "collect");
  engine.localClock.shiftSeconds(kDay + 1);
  engine.frame(kFrame);
  ASSERT_TRUE(shown(fmt::format("{}2", kDays)));
  EXPECT_EQ(state(2, 1), "done");
  EXPECT_EQ(state(2, 3), "collect");
  EXPECT_EQ(state(2, 4), "collect");
  click(row(2, 3, "CollectBtn"));
  EXPECT_EQ(stored(keys::Cash), 105 + 150);
  EXPECT_EQ(stored(keys::Diamond), 10 + 30);
}

TEST_F(QuestTest, ATaskCompletedBeforeCollectRecordsCountsAsCollected) {
  set(keys::Task1Completed, 1);
  keys::set(*store, keys::TotalCompleteQuest, 1.0f);
  set(keys::RabbitsKilled, 10);
  dayBegan(60);
  openQuests();
  EXPECT_EQ(state(1, 1), "done");
  quests().GetReward(1);
  EXPECT_EQ(stored(keys::Cash), 0);
}

TEST_F(QuestTest, SteeringAddsFiveUnitsASecondToOpenDistanceTasksOnly) {
  dayBegan(60);
  keys::set(*store, keys::Distance2, 2990.0f);
  openQuests();
  SimpleJoystick::IsDis = true;
  runFor(1.0);
  EXPECT_NEAR(storedF(keys::Distance2), 2995.0f, 0.1f);
  EXPECT_NEAR(storedF(keys::Distance5), 5.0f, 0.1f);
  runFor(1.1);  // the ride task reaches 3000 and stops growing
  EXPECT_EQ(stored(keys::Task2Completed), 1);
  float done = storedF(keys::Distance2);
  runFor(2.0);
  EXPECT_EQ(storedF(keys::Distance2), done);
  // While the horse is steered the store keeps the whole units ridden (what the quests count and
  // show); the fraction follows once the steering stops.
  EXPECT_EQ(std::floor(storedF(keys::Distance5)), 20.0f);
  EXPECT_EQ(state(1, 2), "collect");
  SimpleJoystick::IsDis = false;
  engine.frame(kFrame);
  EXPECT_NEAR(storedF(keys::Distance5), 20.5f, 0.2f);
  runFor(1.0);
  EXPECT_NEAR(storedF(keys::Distance5), 20.5f, 0.2f) << "standing still rides nowhere";
}

TEST_F(QuestTest, AFractionOfAUnitRiddenAsTheQuestsGoAwayIsKept) {
  dayBegan(60);
  openQuests();
  SimpleJoystick::IsDis = true;
  runFor(0.5);
  EXPECT_EQ(std::floor(storedF(keys::Distance5)), 2.0f);
  quests().object().setActive(false);  // as the scene ends mid-ride
  EXPECT_NEAR(storedF(keys::Distance5), 2.5f, 0.1f);
  EXPECT_NEAR(storedF(keys::Distance2), 2.5f, 0.1f);
}

TEST_F(QuestTest, TheDayTurnsOnceItsPeriodRunsOutHoweverLongThePlayerWasAway) {
  struct Case {
    const char* name;
    std::optional<int> storedDay;  // none: a fresh store
    int64_t secondsSinceStart;
    int dayAfter;
    const char* timer;  // what the day clock shows after the first frame
  } cases[] = {
      {"fresh install", std::nullopt, 0, 2, "24:00:00"},
      {"an hour and 30 s in", 1, 3600 + 30, 1, "22:59:30"},
      {"exactly 0 s left", 3, kDay, 3, "0:00:00"},
      {"day 1 ran out", 1, kDay + 1, 2, "24:00:00"},
      {"day 4 comes round to 1", 4, kDay + 1, 1, "24:00:00"},
      {"a week away is one step", 2, 7 * kDay, 3, "24:00:00"},
      {"clock set back", 2, -3600, 3, "24:00:00"},
      {"day 0 is no day", 0, kDay + 1, 2, "24:00:00"},
      {"a negative day", -3, kDay + 1, 2, "24:00:00"},
      {"past the last day", 7, kDay + 1, 1, "24:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store = ProgressStore::inMemory();
    engine.store = store.get();
    if (c.storedDay) {
      set(keys::DayNo, *c.storedDay);
      dayBegan(c.secondsSinceStart);
    }
    openQuests();
    EXPECT_EQ(stored(keys::DayNo), c.dayAfter);
    EXPECT_TRUE(shown(fmt::format("{}{}", kDays, c.dayAfter)));
    EXPECT_EQ(text("/Canvas/QuestDialog/Panel/Timer"), c.timer);
    bool turned = !c.storedDay || c.secondsSinceStart > kDay || c.secondsSinceStart < 0;
    EXPECT_EQ(keys::readStamp(*store, keys::LastChestOpen) == kNoon, turned) << "a new day starts now";
  }
}

TEST_F(QuestTest, StoredDaysOutsideTheTableAreLoggedAndShowDayOne) {
  set(keys::DayNo, 9);
  dayBegan(60);
  openQuests();
  EXPECT_TRUE(shown(fmt::format("{}1", kDays)));
  EXPECT_TRUE(log.contains("\"DayNo\" is 9")) << log.all();
}

}  // namespace
}  // namespace hb::test

namespace hb::test {
namespace {

// In a ride the keys steer as the touch stick does, and count as riding once the ride's controls
// are on screen.
TEST(QuestRide, KeysSteeringTheRideCountDistanceToo) {
  registerGameClasses(Registry::global());
  LogCapture log;
  auto store = ProgressStore::inMemory();
  ScriptedAdService ads;
  FakeAnalytics analytics;
  Engine engine;
  engine.store = store.get();
  engine.ads = &ads;
  engine.analytics = &analytics;
  engine.setSceneList(scenes::buildList(HOOFBEAT_ASSETS_DIR));
  ASSERT_EQ(engine.openScene(3), "");
  engine.frame(kFrame);
  engine.input.setDeviceAxis("Vertical", 1.0f);
  for (int i = 0; i < 60; ++i) engine.frame(kFrame);
  EXPECT_EQ(keys::get(*store, keys::Distance2), 0.0f) << "not while the objective is on screen";
  Registry::call(*engine.scene()->singleByClass("FreeRideMode"), "ObjectiveOkBtnClicked");
  for (int i = 0; i < 60; ++i) engine.frame(kFrame);
  EXPECT_NEAR(keys::get(*store, keys::Distance2), 5.0f, 0.1f);
  engine.input.setDeviceAxis("Vertical", 0.0f);
  for (int i = 0; i < 60; ++i) engine.frame(kFrame);
  EXPECT_NEAR(keys::get(*store, keys::Distance5), 5.0f, 0.1f);
}

}  // namespace
}  // namespace hb::test
