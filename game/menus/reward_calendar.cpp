/*
 * Opens one reward slot when the period runs out, marks slots collected and pays for each collect
 * once. isChestReady drives it: onEnable and update ask it, and when the time is up it renews the
 * stamp, makes the next slot collectable through ChestClicked and raises collect. A tap then
 * passes through lastCollectClick, which sets payoutDue_, and AddCash or adCar must follow to use
 * that flag up. collect counts slots opened and collectClick slots collected; both are stored on
 * change, so the calendar resumes where it stood.
 */
#include "game/menus/reward_calendar.h"

#include "game/menus/menu_util.h"
#include "game/state/keys.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/store/progress_store.h"

#include <fmt/format.h>

namespace hb {

namespace {
constexpr const char* kTag = "calendar";
// These numbers are what the store holds, so renumbering would misread saved calendars. A slot
// moves 0, 2, 1 and back to 0.
enum SlotState { kLocked = 0, kCollected = 1, kCollectable = 2 };

Object* entry(const std::vector<Ref<Object>>& list, int slot) {
  // Slot 0 wraps to a huge index and fails the size test, as does a slot past the end of a shorter
  // list; both give null.
  size_t i = static_cast<size_t>(slot - 1);
  return i < list.size() ? list[i].get() : nullptr;
}
void show(const std::vector<Ref<Object>>& list, int slot, bool on) {
  if (Object* o = entry(list, slot)) o->setActive(on);
}
}  // namespace

std::uint64_t calendar::readStamp(ProgressStore& store) {
  if (!store.typeOf(keys::LastCalendarOpen.name)) {
    std::uint64_t shared = keys::readStamp(store, keys::LastChestOpen);
    // Writing the shared stamp under the new key ends the takeover: later reads find this key and
    // ignore the old one.
    keys::writeStamp(store, keys::LastCalendarOpen, shared);
    return shared;
  }
  return keys::readStamp(store, keys::LastCalendarOpen);
}

void RealTimeScript::reflect(ClassBuilder<RealTimeScript>& c) {
  using R = RealTimeScript;
  c.field("UserCash", &R::UserCash)
      .field("Music", &R::Music)
      .field("ClickSound", &R::ClickSound)
      .field("Collected", &R::Collected)
      .field("unlockedAllCars", &R::unlockedAllCars)
      .field("TimeInMintues", &R::periodMinutes)
      .field("chestTimer", &R::chestTimer)
      .field("lastChestOpen", &R::lastChestOpen)
      .field("ChestDialouge", &R::ChestDialouge)
      .field("collectButton", &R::collectButton)
      .field("lockRewrd", &R::lockRewrd)
      .field("collected", &R::collected)
      .field("cashAnimatr", &R::cashAnimatr)
      .field("collect", &R::collect)
      .field("collectClick", &R::collectClick)
      .field("status", &R::status)
      .field("a", &R::a)
      .field("carNo", &R::carNo)
      .op("ChestClicked", &R::ChestClicked)
      .op("lastCollectClick", &R::lastCollectClick)
      .op("AddCash", &R::AddCash)
      .op("adCar", &R::adCar)
      .op("animatorOff", &R::animatorOff)
      .op("Ok", &R::Ok)
      .op("CrossClick", &R::CrossClick)
      .op("DailyRewrdClick", &R::DailyRewrdClick);
}

void RealTimeScript::onEnable() {
  ProgressStore& s = *engine().store;
  // The counters and the stamp have to be loaded before isChestReady, which works from them and
  // may write them back.
  collect = menus::storedInRange(s, keys::collect, 0, calendar::kSlotCount);
  collectClick = menus::storedInRange(s, keys::CollectClick, 0, calendar::kSlotCount);
  lastChestOpen = calendar::readStamp(s);
  for (int d = 1; d <= calendar::kSlotCount; ++d) {
    status = keys::get(s, keys::clickRewardKey(d));
    showSlot(d, status);
  }
  if (isChestReady()) openDialog();
}

void RealTimeScript::showSlot(int d, int state) {
  switch (state) {
    case kLocked:
      show(collectButton, d, false);
      show(lockRewrd, d, true);
      break;
    case kCollected:
      show(collectButton, d, false);
      show(lockRewrd, d, false);
      show(collected, d, true);
      break;
    case kCollectable:
      show(collectButton, d, true);
      if (static_cast<size_t>(d - 1) < cashAnimatr.size())
        if (Animation* blink = cashAnimatr[static_cast<size_t>(d - 1)].get()) blink->setEnabled(true);
      show(lockRewrd, d, false);
      break;
    default:
      log::warn(kTag, "calendar slot {} has the unknown state {}; left as the scene shows it", d, state);
  }
}

double RealTimeScript::secondsLeft() const {
  // Unsigned on purpose: a clock set back before the stamp makes the period run out.
  uint64_t now = engine().localClock.nowTicks();
  // 10000 ticks make a millisecond, divided out as integers before the float conversion. With 1440
  // minutes and a stamp 23 hours old, 86400000 - 82800000 ms leaves 3600 s; a stamp of 0 counts as
  // long run out.
  float elapsedMs = static_cast<float>((now - lastChestOpen) / 10000u);
  return static_cast<double>((periodMinutes * 60000.0f - elapsedMs) / 1000.0f);
}

// Not a plain query: a true answer may open a slot and store the change. With collect at 2, the
// stamp becomes now, slot 3 opens and collect turns 3, so calls are false until a new period
// passes. With collect at 6, slot 7 opens, the stamp stays and further calls are true without
// opening more.
bool RealTimeScript::isChestReady() {
  if (secondsLeft() >= 0.0) return false;
  ProgressStore& s = *engine().store;
  // However long the player was away, one more slot opens. After the seventh the period stays
  // run out until the seventh collect starts a new calendar.
  if (collect < calendar::kSlotCount - 1) {
    lastChestOpen = engine().localClock.nowTicks();
    keys::writeStamp(s, keys::LastCalendarOpen, lastChestOpen);
  }
  if (collect < calendar::kSlotCount) {
    // ChestClicked works on slot collect + 1, so it has to run before the increase.
    ChestClicked();
    collect += 1;
    keys::set(s, keys::collect, collect);
  }
  return true;
}

void RealTimeScript::ChestClicked() {
  int d = collect + 1;
  if (d < 1 || d > calendar::kSlotCount) return;
  keys::set(*engine().store, keys::clickRewardKey(d), static_cast<int>(kCollectable));
  showSlot(d, kCollectable);
  openDialog();
}

void RealTimeScript::update() {
  if (!isChestReady()) menus::setText(chestTimer, menus::periodClockText(secondsLeft()));
  else if (collect >= calendar::kSlotCount) menus::setText(chestTimer, "Ready");
}

void RealTimeScript::lastCollectClick(Object* tap) {
  click();
  ProgressStore& s = *engine().store;
  // The slot is the control's place in the list; its name is only a label.
  int d = 0;
  // The tap test keeps a null tap from matching an unset list entry, which is null too.
  for (size_t i = 0; i < collectButton.size() && i < calendar::kSlotCount; ++i)
    if (tap && collectButton[i].get() == tap) d = static_cast<int>(i) + 1;
  if (d == 0) {
    log::warn(kTag, "{} is not a collect control of the calendar", tap ? tap->path() : "nothing");
    return;
  }
  if (keys::get(s, keys::clickRewardKey(d)) != kCollectable) {
    log::info(kTag, "calendar slot {} is not ready to collect", d);
    return;
  }
  a = d;
  tap->setActive(false);
  show(collected, d, true);
  collectClick += 1;
  keys::set(s, keys::CollectClick, collectClick);
  keys::set(s, keys::clickRewardKey(d), static_cast<int>(kCollected));
  // Set ahead of the early return, so the seventh collect is paid too, even though the calendar is
  // reset before its payout call.
  payoutDue_ = true;
  if (collectClick < calendar::kSlotCount) return;

  // The seventh collect starts the calendar again, its period from now.
  for (int slot = 1; slot <= calendar::kSlotCount; ++slot) {
    // The marks are switched by hand because showSlot leaves the collected mark alone for a locked
    // slot.
    show(lockRewrd, slot, true);
    show(collected, slot, false);
    show(collectButton, slot, false);
    keys::set(s, keys::clickRewardKey(slot), static_cast<int>(kLocked));
  }
  keys::set(s, keys::collect, 0);
  keys::set(s, keys::CollectClick, 0);
  lastChestOpen = engine().localClock.nowTicks();
  keys::writeStamp(s, keys::LastCalendarOpen, lastChestOpen);
  collect = keys::get(s, keys::collect);
  collectClick = keys::get(s, keys::CollectClick);
  log::info(kTag, "all seven days collected; the calendar starts again");
}

void RealTimeScript::AddCash(int cashWin) {
  if (!payoutDue_) {
    log::info(kTag, "no calendar slot was collected for {} cash", cashWin);
    return;
  }
  payoutDue_ = false;
  ProgressStore& s = *engine().store;
  // UserCash and Cash both receive the win; the calendar's own text shows the UserCash total.
  int total = keys::add(s, keys::UserCash, cashWin);
  keys::add(s, keys::Cash, cashWin);
  menus::setText(UserCash, fmt::format("{}", total));
  menus::setActive(Collected, true);
  menus::setActive(unlockedAllCars, false);
  menus::showCashEverywhere(object().scene());
}

void RealTimeScript::adCar() {
  if (!payoutDue_) {
    log::info(kTag, "no calendar slot was collected for a horse");
    return;
  }
  // Used up before the search, so when no horse in state 0 is found the collect ends with the
  // unlockedAllCars notice and no payout.
  payoutDue_ = false;
  ProgressStore& s = *engine().store;
  // The first horse of the shop not yet owned; a status other than 0 or 1 is left alone.
  for (int n = 2; n <= menus::kHorseCount; ++n) {
    int state = menus::ownership(s, n);
    if (state == 0) {
      keys::set(s, keys::busStatusKey(n), 1);
      menus::setActive(Collected, true);
      menus::setActive(unlockedAllCars, false);
      log::info(kTag, "the calendar gives horse {}", n);
      return;
    }
    if (state == 1) carNo = 0;
  }
  menus::setActive(Collected, false);
  menus::setActive(unlockedAllCars, true);
}

void RealTimeScript::animatorOff(Object* blinking) {
  if (Animation* blink = blinking ? blinking->get<Animation>() : nullptr) blink->setEnabled(false);
}

void RealTimeScript::click() {
  if (AudioSource* c = ClickSound.get()) c->Play();
}

void RealTimeScript::Ok(Object* obj) {
  click();
  if (obj) obj->setActive(false);
}

void RealTimeScript::openDialog() {
  menus::setActive(ChestDialouge, true);
  if (AudioSource* m = Music.get()) m->setEnabled(false);
}

void RealTimeScript::CrossClick() {
  if (AudioSource* m = Music.get()) {
    // Enabled before the play test, and played only if not already running, so closing the dialog
    // does not restart a tune in progress.
    m->setEnabled(true);
    // Switching the source off stopped the tune: it plays again unless sound is off.
    if (keys::get(*engine().store, keys::Sound) == 0 && !m->isPlaying()) m->Play();
  }
  click();
  menus::setActive(ChestDialouge, false);
}

void RealTimeScript::DailyRewrdClick() {
  click();
  openDialog();
}

}  // namespace hb
