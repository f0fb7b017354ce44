// The seven-day reward calendar on the real menu scene: slots opening one a period, collecting
// and paying, the horse reward, the restart after the seventh, and its stamp kept apart from the
// quest day's.
#include "game/menus/reward_calendar.h"
#include "menu_fixture.h"

namespace hb::test {
namespace {

// In seconds, because the local clock is shifted in seconds. The stamps in the store are in ticks
// instead.
constexpr int64_t kDay = 24 * 3600;
constexpr const char* kDialog = "/Canvas/CalendarDialog";
// A prefix that still lacks the slot number: slot(3, "Lock") gives ".../Panel/Slots/Slot3/Lock".
constexpr const char* kSlots = "/Canvas/CalendarDialog/Panel/Slots/Slot";

// Runs the calendar against the menu scene and a store that outlives each reopening of it. Tests
// move the clock, open the menu again and then read both the widgets and the stored keys, so a
// slot has to agree on screen and in the store.
class CalendarTest : public MenuTest {
 protected:
  RealTimeScript& calendar() const { return single<RealTimeScript>(); }
  std::string slot(int d, std::string_view part) const { return fmt::format("{}{}/{}", kSlots, d, part); }
  // The collect control is named by the bare slot number inside its slot, so slot 3 gives
  // ".../Slot3/3".
  std::string collectButton(int d) const { return slot(d, std::to_string(d)); }
  // The tests read three states: 0 is locked, 2 is ready to collect and 1 is collected.
  int slotState(int d) const { return keys::get(*store, keys::clickRewardKey(d)); }
  // A player coming back `seconds` later: the clock moves on and the menu starts again.
  void comeBack(int64_t seconds) {
    // The shift has to come before open(), since the menu compares the clock with the stored stamp
    // as it starts.
    engine.localClock.shiftSeconds(seconds);
    open();
  }
  // Collects and then closes whichever notice came up, so the next slot can be clicked in the same
  // way. A test that looks at the notice itself must click the control directly.
  void collectSlot(int d) {
    click(collectButton(d));
    if (shown(std::string(kDialog) + "/Panel/CollectedNotice")) click(std::string(kDialog) + "/Panel/CollectedNotice/OkBtn");
    if (shown(std::string(kDialog) + "/Panel/AllOwnedNotice")) click(std::string(kDialog) + "/Panel/AllOwnedNotice/OkBtn");
  }
  bool musicOn() const { return obj("/Music").get<AudioSource>()->isPlaying(); }
};

TEST_F(CalendarTest, AFreshInstallOpensTheDialogOnSlotOneWithTheMusicOff) {
  open();
  EXPECT_TRUE(shown(kDialog));
  EXPECT_FALSE(musicOn());
  EXPECT_TRUE(shown(collectButton(1)));
  EXPECT_TRUE(obj(collectButton(1)).get<Animation>()->enabled()) << "the ready slot blinks";
  EXPECT_FALSE(shown(slot(1, "Lock")));
  for (int d = 2; d <= 7; ++d) EXPECT_TRUE(shown(slot(d, "Lock"))) << d;
  EXPECT_EQ(slotState(1), 2);
  EXPECT_EQ(stored(keys::collect), 1);
  EXPECT_EQ(text(std::string(kDialog) + "/Panel/Timer"), "24:00:00");

  // Closing it brings the menu music back, unless sound is off.
  click(std::string(kDialog) + "/Panel/CloseBtn");
  EXPECT_FALSE(shown(kDialog));
  EXPECT_TRUE(musicOn());
  click("/Canvas/MainPanel/CalendarBtn");
  EXPECT_FALSE(musicOn());
  click("/Canvas/MainPanel/Settings/SoundOn");  // sound off while the dialog is open
  click(std::string(kDialog) + "/Panel/CloseBtn");
  EXPECT_FALSE(musicOn());
}

TEST_F(CalendarTest, CashSlotsPayIntoCashAndTheCalendarTotalOnce) {
  set(keys::Cash, 40);
  set(keys::UserCash, 500);
  open();
  // 100 goes to both totals: 40 becomes 140 in the cash, and 500 becomes 600 in the calendar's own
  // sum.
  collectSlot(1);
  EXPECT_EQ(stored(keys::Cash), 140);
  EXPECT_EQ(stored(keys::UserCash), 600);
  EXPECT_EQ(text(kHubCash), "140");
  EXPECT_EQ(text(std::string(kDialog) + "/Panel/Won"), "600");
  EXPECT_EQ(slotState(1), 1);
  EXPECT_TRUE(shown(slot(1, "Collected")));
  EXPECT_FALSE(shown(collectButton(1)));
  // A stray second press of the control, and a payout with no collect before it, pay nothing.
  calendar().lastCollectClick(&obj(collectButton(1)));
  calendar().AddCash(100);
  EXPECT_EQ(stored(keys::Cash), 140);
  EXPECT_EQ(stored(keys::CollectClick), 1);
}

TEST_F(CalendarTest, EachPeriodOpensOneMoreSlotAndTheSeventhCollectStartsAgain) {
  open();
  // One hour into the period leaves 24:00:00 less 1:00:00 on the timer, and the open slot count
  // stays at 1.
  comeBack(3600);
  EXPECT_EQ(stored(keys::collect), 1) << "the period has not run out";
  EXPECT_EQ(text(std::string(kDialog) + "/Panel/Timer"), "23:00:00");
  comeBack(3 * kDay);  // away for three periods: one more slot only
  EXPECT_EQ(stored(keys::collect), 2);
  EXPECT_EQ(slotState(2), 2);
  EXPECT_EQ(slotState(3), 0);
  EXPECT_TRUE(shown(kDialog));
  // Five returns, each one second past a full period, open slots 3 to 7 in turn. None is collected
  // on the way, so opening does not depend on collecting.
  for (int d = 3; d <= 7; ++d) comeBack(kDay + 1);
  EXPECT_EQ(stored(keys::collect), 7);
  comeBack(kDay + 1);
  EXPECT_EQ(stored(keys::collect), 7) << "after the seventh nothing opens until they are collected";
  EXPECT_EQ(text(std::string(kDialog) + "/Panel/Timer"), "Ready");

  // Six collects leave the count at 6 with the calendar still standing. The seventh then clears
  // the slots and both counters together, which is why it is made apart from the loop.
  for (int d = 1; d <= 6; ++d) collectSlot(d);
  EXPECT_EQ(stored(keys::CollectClick), 6);
  collectSlot(7);
  for (int d = 1; d <= 7; ++d) {
    EXPECT_EQ(slotState(d), 0) << d;
    EXPECT_TRUE(shown(slot(d, "Lock"))) << d;
    EXPECT_FALSE(shown(slot(d, "Collected"))) << d;
  }
  EXPECT_EQ(stored(keys::collect), 0);
  EXPECT_EQ(stored(keys::CollectClick), 0);
  // The restart stamps the moment of the seventh collect, so slot 1 of the new calendar waits a
  // whole period instead of opening at once.
  EXPECT_EQ(keys::readStamp(*store, keys::LastCalendarOpen), engine.localClock.nowTicks());
  comeBack(kDay + 1);
  EXPECT_EQ(slotState(1), 2) << "the new calendar's first slot";
}

TEST_F(CalendarTest, TheSlotIsTheControlsPlaceNotItsName) {
  open();
  Object& first = obj(collectButton(1));
  // The renamed control still sits under Slot1. Going by its name would have collected slot 7,
  // which is locked.
  first.setName("7");
  first.get<Button>()->click();
  EXPECT_EQ(slotState(1), 1);
  EXPECT_EQ(slotState(7), 0);
  EXPECT_EQ(calendar().a, 1);
  calendar().lastCollectClick(&obj("/Canvas/MainPanel/QuestsBtn"));  // not a slot: logged, ignored
  EXPECT_TRUE(log.contains("is not a collect control of the calendar"));
  EXPECT_EQ(stored(keys::CollectClick), 1);
}

TEST_F(CalendarTest, TheHorseRewardGivesTheFirstShopHorseNotOwnedOrShowsAllOwned) {
  // Horse 1 is never the reward. In the second case 2 and 3 are owned and 4 holds status 5, which
  // does not count as free, so the grant goes to 5. With 2 to 8 owned there is nothing left to
  // give.
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> statuses;  // horse, stored status
    int granted;                                // 0: none
  } cases[] = {
      {"none owned", {}, 2},
      {"2 and 3 owned, 4 in an unknown state", {{2, 1}, {3, 1}, {4, 5}}, 5},
      {"every horse owned", {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs an empty store, and the engine keeps a plain pointer to it, so the pointer
    // must be set again before the scene opens.
    store = ProgressStore::inMemory();
    engine.store = store.get();
    for (auto [horse, status] : c.statuses) store->setInt(keys::busStatus(horse), status);
    // The seventh slot, ready.
    set(keys::collect, 7);
    set(keys::CollectClick, 6);
    // Six collected slots and a count of 6 make the next click the seventh, without playing
    // through a week.
    for (int d = 1; d <= 6; ++d) store->setInt(keys::clickReward(d), 1);
    store->setInt(keys::clickReward(7), 2);
    open();
    // Counted after open(), so that keys written by the menu's start are not taken for keys
    // written by the reward.
    auto before = store->dump().size();
    click(collectButton(7));
    EXPECT_EQ(shown(std::string(kDialog) + "/Panel/AllOwnedNotice"), c.granted == 0);
    EXPECT_EQ(shown(std::string(kDialog) + "/Panel/CollectedNotice"), c.granted != 0);
    // Runs past the shop's eight horses to show that 9 and 10 are not granted. A status stored
    // beforehand must survive, so horse 4 still reads 5 in the second case.
    for (int n = 2; n <= 10; ++n) {
      int expected = n == c.granted ? 1 : 0;
      for (auto [horse, status] : c.statuses)
        if (horse == n) expected = status;
      EXPECT_EQ(owns(n), expected) << n;
    }
    EXPECT_EQ(store->dump().size(), before + (c.granted != 0 ? 1 : 0)) << "no key for a horse the shop lacks";
  }
}

TEST_F(CalendarTest, QuestDayAndCalendarNoLongerResetEachOthersStamp) {
  // A player who comes once a day sees both move on every day.
  open();
  // The first open already counts as a day, so the calendar reads 2, 3 and 4 here, while the quest
  // day goes 3, 4 and then wraps to 1.
  for (int day = 1; day <= 3; ++day) {
    SCOPED_TRACE(day);
    comeBack(kDay + 1);
    EXPECT_EQ(stored(keys::collect), day + 1);
    EXPECT_EQ(stored(keys::DayNo), (day + 1) % 4 + 1);
  }
}

TEST_F(CalendarTest, AStoreFromBeforeTheCalendarsOwnStampKeepsItsPlace) {
  // Only the older stamp is written, one hour back. The calendar takes it over as its own, so the
  // running period has 23 hours left and no new slot opens the dialog.
  keys::writeStamp(*store, keys::LastChestOpen, kNoon - 3600 * LocalClock::kTicksPerSecond);
  set(keys::collect, 3);
  open();
  EXPECT_FALSE(shown(kDialog));
  EXPECT_EQ(stored(keys::collect), 3);
  EXPECT_EQ(keys::get(*store, keys::LastCalendarOpen), keys::get(*store, keys::LastChestOpen));
  EXPECT_EQ(text(std::string(kDialog) + "/Panel/Timer"), "23:00:00");
}

}  // namespace
}  // namespace hb::test
