/*
 * Drives the main menu and the switching between its panels, with the progress store as the
 * lasting state behind both. MainMenuScript applies the stored settings in start, polls the gift
 * chest each frame in update, and handles button presses by changing the store first and
 * refreshing the texts afterwards. MenuScript shows one of the menu, horse shop and level panels
 * at a time, choosing by the number of unlocked levels or by the button pressed. The chest depends
 * on its time stamp: start reads it and a paid gift renews it.
 */
#include "game/menus/main_menu.h"

#include "game/menus/menu_util.h"
#include "game/state/keys.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/services/ads.h"
#include "platform/services/analytics.h"
#include "platform/services/links.h"
#include "platform/store/progress_store.h"

#include <fmt/format.h>

#include <array>

namespace hb {

namespace {
constexpr const char* kTag = "menu";

// The price is stored progress of its own, not worked out from the level, so both keys must be
// written on each purchase. step is what one purchase adds to the stat.
struct Upgrade {
  keys::IntKey level;
  keys::IntKey cost;
  int step;
};
// Health grows a float stat; defence and attack grow ints. Costs rise by 20 a step.
constexpr int kCostStep = 20;
// The order is fixed by its users: upgrade takes 0, 1 and 2 for health, defence and attack, and
// showTotals pairs the same positions with the level and price texts.
constexpr std::array<Upgrade, 3> kUpgrades{{
    {keys::HealthAttribute, keys::UpgradeHealthCash, 20},
    {keys::DefenceAttribute, keys::UpgradeDefenceCash, 5},
    {keys::AttackAttribute, keys::UpgradeAttackCash, 5},
}};
}  // namespace

// As with the quests, the registered strings stand apart from the member names: giftPeriodMinutes
// is registered as "TimeInMintues".
void MainMenuScript::reflect(ClassBuilder<MainMenuScript>& c) {
  using M = MainMenuScript;
  c.field("SoundOn", &M::SoundOn)
      .field("SoundOff", &M::SoundOff)
      .field("LowQ", &M::LowQ)
      .field("MedQ", &M::MedQ)
      .field("HighQ", &M::HighQ)
      .field("MainenuSound", &M::MainenuSound)
      .field("CashText", &M::CashText)
      .field("CashTextShop", &M::CashTextShop)
      .field("GiftDialog", &M::GiftDialog)
      .field("GifBtn", &M::GifBtn)
      .field("chestTimer", &M::chestTimer)
      .field("TimeInMintues", &M::giftPeriodMinutes)
      .field("lastChestOpen", &M::lastChestOpen)
      .field("TotalExperience", &M::TotalExperience)
      .field("NameText", &M::NameText)
      .field("flagno", &M::flagno)
      .field("Flag", &M::Flag)
      .field("Loading", &M::Loading)
      .field("RateUsDilaog", &M::RateUsDilaog)
      .field("DiamondText", &M::DiamondText)
      .field("UpgradeLevelTexts", &M::UpgradeLevelTexts)
      .field("UpgradePriceTexts", &M::UpgradePriceTexts)
      .op("HideFlags", &M::HideFlags)
      .op("SelectQuality", &M::SelectQuality)
      .op("SelectSound", &M::SelectSound)
      .op("GiftBtnClicked", &M::GiftBtnClicked)
      .op("HealthAttributeBtnClicked", &M::HealthAttributeBtnClicked)
      .op("DefenceAttributeBtnClicked", &M::DefenceAttributeBtnClicked)
      .op("AttackAttributeBtnClicked", &M::AttackAttributeBtnClicked)
      .op("AddDiamond", &M::AddDiamond)
      .op("AdCall", &M::AdCall)
      .op("MoreAppsBtn", &M::MoreAppsBtn)
      .op("RateUsBtn", &M::RateUsBtn)
      .op("PrivacyBtn", &M::PrivacyBtn)
      .op("Exit", &M::Exit);
}

void MainMenuScript::start() {
  EngineServices& e = engine();
  ProgressStore& s = *e.store;
  e.ads->showBanner(AdPosition::Top);
  // The stored quality picks an indicator; anything but 1..3 is not a level the menu offers.
  SelectQuality(menus::storedInRange(s, keys::Quality, 1, 3));
  // Runs the stored value through the button's own handler, so the icons and the music match it
  // from the start.
  SelectSound(keys::get(s, keys::Sound));
  showTotals();
  lastChestOpen = keys::readStamp(s, keys::LastChestOpen1);
  flagno = keys::get(s, keys::Flag);
  showFlag(flagno);
  menus::setText(NameText, keys::get(s, keys::Name));
  TotalExperience = keys::get(s, keys::TotalExperience);

  // The rating prompt comes on every second start until the player has rated.
  if (keys::get(s, keys::AlreadyRated) != 0) {
    menus::setActive(RateUsDilaog, false);
  } else {
    // The count is read before it is raised, so counts 0, 2 and 4 show the prompt and 1 and 3 do
    // not. Once AlreadyRated is set, the count stands still.
    int starts = keys::get(s, keys::RatedOK);
    if (starts % 2 == 0) menus::setActive(RateUsDilaog, true);
    keys::add(s, keys::RatedOK, 1);
  }

  e.analytics->init();
  e.analytics->progressionEvent(ProgressionStatus::Start, "Main Menu Start");
  e.analytics->logEvent("Main Menu Start");
}

// An index outside the list falls back to flag 0 in the field and on screen, while the stored
// choice is left as it was. With no flags at all, flagno keeps its value.
void MainMenuScript::showFlag(int index) {
  HideFlags();
  if (Flag.empty()) return;
  if (index < 0 || index >= static_cast<int>(Flag.size())) {
    log::warn(kTag, "flag {} is not one of the {} flags; showing flag 0", index, Flag.size());
    index = 0;
  }
  flagno = index;
  if (Object* f = Flag[static_cast<size_t>(index)].get()) f->setActive(true);
}

void MainMenuScript::HideFlags() {
  for (auto& f : Flag) menus::setActive(f, false);
}

void MainMenuScript::showTotals() {
  ProgressStore& s = *engine().store;
  std::string cash = fmt::format("{}", keys::get(s, keys::Cash));
  menus::setText(CashText, cash);
  menus::setText(CashTextShop, cash);
  menus::setText(DiamondText, fmt::format("{}", keys::get(s, keys::Diamond)));
  // The text lists may be shorter than the upgrade table; upgrades without a text are passed over.
  for (size_t i = 0; i < kUpgrades.size(); ++i) {
    if (i < UpgradeLevelTexts.size())
      menus::setText(UpgradeLevelTexts[i], fmt::format("Lv {}", keys::get(s, kUpgrades[i].level)));
    if (i < UpgradePriceTexts.size())
      menus::setText(UpgradePriceTexts[i], fmt::format("{}", keys::get(s, kUpgrades[i].cost)));
  }
}

// Ticks are divided by 10,000 to get milliseconds. With a period of 60 minutes, 3,600,000 ms, and
// 15 minutes gone, 900,000 ms, the result is 2700 seconds.
double MainMenuScript::chestSecondsLeft() const {
  // The tick difference is unsigned: a clock set back before the stamp makes it huge, so the
  // chest counts as ready rather than locking the player out.
  uint64_t now = engine().localClock.nowTicks();
  float elapsedMs = static_cast<float>((now - lastChestOpen) / 10000u);
  return static_cast<double>((giftPeriodMinutes * 60000.0f - elapsedMs) / 1000.0f);
}

// Also brings the gift button in line with the answer: the button itself, its first child as a
// badge and its second child as a control, each only if present. Callers rely on this, so it is
// not a plain query.
bool MainMenuScript::isChestReady() {
  bool ready = chestSecondsLeft() < 0.0;
  Object* gift = GifBtn.get();
  if (gift) {
    if (auto* b = gift->get<Button>()) b->interactable = ready;
    if (Object* badge = gift->childCount() > 0 ? gift->child(0) : nullptr) badge->setActive(ready);
    if (Object* second = gift->childCount() > 1 ? gift->child(1) : nullptr) menus::setInteractable(second, ready);
  }
  if (ready) menus::setText(chestTimer, "Ready");
  return ready;
}

void MainMenuScript::update() {
  // Together with the "Ready" text set inside isChestReady, this gives the timer a text in either
  // state, every frame.
  if (!isChestReady()) menus::setText(chestTimer, menus::countdownText(chestSecondsLeft()));
}

void MainMenuScript::SelectQuality(int val) {
  if (val >= 1 && val <= 3) {
    menus::setActive(LowQ, val == 1);
    menus::setActive(MedQ, val == 2);
    menus::setActive(HighQ, val == 3);
  }
  engine().qualityLevel = val;
  keys::set(*engine().store, keys::Quality, val);
}

// Zero means sound on. Any other value means off and is stored as 1, so a stored 5 becomes 1.
void MainMenuScript::SelectSound(int val) {
  bool on = val == 0;
  menus::setActive(SoundOn, on);
  menus::setActive(SoundOff, !on);
  keys::set(*engine().store, keys::Sound, on ? 0 : 1);
  if (AudioSource* music = MainenuSound.get()) on ? music->Play() : music->Stop();
}

void MainMenuScript::GiftBtnClicked() {
  // Only a ready chest pays: a second press before the button greys out pays nothing.
  if (chestSecondsLeft() >= 0.0) return;
  EngineServices& e = engine();
  ProgressStore& s = *e.store;
  if (Object* closed = menus::childOf(GiftDialog, 2)) closed->setActive(false);
  Object* reward = menus::childOf(GiftDialog, 3);
  if (reward) reward->setActive(true);
  int amount = e.random.range(80, 100);
  // The cash is added whether or not the dialog has its reward parts; those only affect what is
  // shown.
  keys::add(s, keys::Cash, amount);
  if (Object* amountObject = reward && reward->childCount() > 0 ? reward->child(0) : nullptr)
    if (auto* t = amountObject->get<Text>()) t->text = fmt::format("+{}", amount);
  // Restarts the period in the field and in the store: the field stops a second press at once, the
  // stamp keeps the wait across restarts.
  lastChestOpen = e.localClock.nowTicks();
  keys::writeStamp(s, keys::LastChestOpen1, lastChestOpen);
  menus::showCashEverywhere(object().scene());
  // Called for its side effect, greying the button now instead of at the next update.
  isChestReady();
}

// which must be 0..2, as nothing checks it here. With 130 cash and a price of 100, the purchase
// leaves 30, raises the level by one and sets the next price to 120. Too little cash changes
// nothing, because the check comes before the first write.
void MainMenuScript::upgrade(int which) {
  ProgressStore& s = *engine().store;
  const Upgrade& u = kUpgrades[static_cast<size_t>(which)];
  int level = keys::get(s, u.level);
  int cash = keys::get(s, keys::Cash);
  int cost = keys::get(s, u.cost);
  if (cash < cost) {
    log::info(kTag, "Not Enough Cash");
    return;
  }
  keys::set(s, keys::Cash, cash - cost);
  keys::set(s, u.level, level + 1);
  keys::add(s, u.cost, kCostStep);
  // Health is read and written back as a float, so 100 becomes 120; the other two stats go through
  // the integer add and gain 5.
  if (which == 0) keys::set(s, keys::HealthGameplay, keys::get(s, keys::HealthGameplay) + static_cast<float>(u.step));
  else if (which == 1) keys::add(s, keys::Defence, u.step);
  else keys::add(s, keys::Attack, u.step);
  menus::showCashEverywhere(object().scene());
}

void MainMenuScript::HealthAttributeBtnClicked() { upgrade(0); }
void MainMenuScript::DefenceAttributeBtnClicked() { upgrade(1); }
void MainMenuScript::AttackAttributeBtnClicked() { upgrade(2); }

void MainMenuScript::AddDiamond(int val) {
  keys::add(*engine().store, keys::Diamond, val);
  showTotals();
}

void MainMenuScript::AdCall() {
  if (engine().ads->hasInterstitial()) engine().ads->showInterstitial();
}

void MainMenuScript::MoreAppsBtn() { engine().links->open(moreAppsLink()); }
void MainMenuScript::RateUsBtn() { engine().links->open(storePageLink()); }
void MainMenuScript::PrivacyBtn() { engine().links->open(privacyLink()); }
void MainMenuScript::Exit() { engine().quit(); }

// ---- MenuScript ----

void MenuScript::reflect(ClassBuilder<MenuScript>& c) {
  c.field("MainMenu", &MenuScript::MainMenu)
      .field("HorseSelection", &MenuScript::HorseSelection)
      .field("levelSelection", &MenuScript::levelSelection)
      .op("play", &MenuScript::play)
      .op("back", &MenuScript::back)
      .op("ShopBtnClicked", &MenuScript::ShopBtnClicked)
      .op("ShopNextBtnClicked", &MenuScript::ShopNextBtnClicked)
      .op("ShopBackBtnClicked", &MenuScript::ShopBackBtnClicked);
}

void MenuScript::start() {
  ProgressStore& s = *engine().store;
  // Home from the free ride opens on the horse shop.
  if (keys::get(s, keys::FreeModeBackup) == 1) {
    menus::setActive(HorseSelection, true);
    menus::setActive(MainMenu, false);
    // The flag works once: clearing it lets the next start open on the main menu again.
    keys::set(s, keys::FreeModeBackup, 0);
  }
}

// With 1 or 2 unlocked levels the player goes straight to the level map; from 3 on, the horse shop
// comes first.
void MenuScript::play() {
  EngineServices& e = engine();
  if (keys::get(*e.store, keys::totalLevels) > 2) menus::setActive(HorseSelection, true);
  else menus::setActive(levelSelection, true);
  menus::setActive(MainMenu, false);
  e.analytics->progressionEvent(ProgressionStatus::Start, "Screen 1 Start");
  e.analytics->logEvent("Screen 1 Start ");
}

// Uses the same threshold as play, so leaving the level map returns to the panel that play would
// have led through.
void MenuScript::back() {
  if (keys::get(*engine().store, keys::totalLevels) > 2) menus::setActive(HorseSelection, true);
  else menus::setActive(MainMenu, true);
  menus::setActive(levelSelection, false);
}

// The chosen panel is skipped in the loop so that, if already open, it is not switched off and on
// again.
void MenuScript::only(const Ref<Object>& panel) {
  for (const Ref<Object>* p : {&MainMenu, &HorseSelection, &levelSelection})
    if (!(*p == panel)) menus::setActive(*p, false);
  menus::setActive(panel, true);
}

void MenuScript::ShopBtnClicked() { only(HorseSelection); }
void MenuScript::ShopNextBtnClicked() { only(levelSelection); }
void MenuScript::ShopBackBtnClicked() { only(MainMenu); }

}  // namespace hb
