/*
 * Runs a timed ride from the objective dialog to the end dialog, with a small shop for the ridden
 * horse. start() places horse and rider, picks the horse from the store and waits;
 * ObjectiveOkBtnClicked starts the countdown that update() runs down. The buttons act through the
 * clock's speed, the scene loads and the progress store, which carries the selected horse and the
 * level from scene to scene. currentBus is the ridden horse, counted from 1, and BusStatus redraws
 * the shop controls from the store's record of who owns it.
 */
#include "game/freeride/free_ride.h"

#include "game/menus/menu_util.h"
#include "game/state/keys.h"
#include "game/state/scene_list.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/store/progress_store.h"
#include "platform/world/locomotion.h"

#include <fmt/format.h>

#include <cmath>

namespace hb {

namespace {
constexpr const char* kTag = "freeride";
// The two speed sets that Run switches between on the player's AnimalController.
constexpr int kWalkSet = 1;
constexpr int kRunSet = 4;

// Culling distances of the ride's camera by layer: props (6) and small plants (11) vanish first,
// trees and buildings (7, 8) carry farthest.
void setCulling(Camera& camera) {
  // Clears the whole array first, so a layer not named below keeps no earlier distance.
  camera.layerCullDistances.fill(0.0f);
  camera.layerCullDistances[6] = 50.0f;
  camera.layerCullDistances[7] = 300.0f;
  camera.layerCullDistances[8] = 300.0f;
  camera.layerCullDistances[9] = 100.0f;
  camera.layerCullDistances[10] = 100.0f;
  camera.layerCullDistances[11] = 50.0f;
}
}  // namespace

void FreeRideMode::reflect(ClassBuilder<FreeRideMode>& c) {
  using F = FreeRideMode;
  // The strings are the names the members are registered under, separate from the C++ names;
  // renaming a member does not have to change its string.
  c.field("currentBus", &F::currentBus)
      .field("isGameStart", &F::isGameStart)
      .field("GameplayButtons", &F::GameplayButtons)
      .field("PauseDialog", &F::PauseDialog)
      .field("ObjectiveDialog", &F::ObjectiveDialog)
      .field("cam", &F::cam)
      .field("MainCamera", &F::MainCamera)
      .field("SpeedHighlight", &F::SpeedHighlight)
      .field("HorseItems", &F::HorseItems)
      .field("Player", &F::Player)
      .field("Rider", &F::Rider)
      .field("EndDialog", &F::EndDialog)
      .field("timeRemaining", &F::timeRemaining)
      .field("timerIsRunning", &F::timerIsRunning)
      .field("timeText", &F::timeText)
      .field("PlayerPos", &F::PlayerPos)
      .field("RiderPos", &F::RiderPos)
      .field("EndText", &F::EndText)
      .field("HorseNames", &F::HorseNames)
      .field("cashText", &F::cashText)
      .field("BuyButton", &F::BuyButton)
      .field("VehiclePriceText", &F::VehiclePriceText)
      .field("BuyDialog", &F::BuyDialog)
      .field("NotEnoughCashDialog", &F::NotEnoughCashDialog)
      .field("WolfPrices", &F::WolfPrices)
      .field("SelectBTN", &F::SelectBTN)
      .field("HorsePriceIMG", &F::HorsePriceIMG)
      .field("Loading", &F::Loading)
      .field("RunBtnVal", &F::RunBtnVal)
      .field("HorseBodies", &F::HorseBodies)
      .field("HorseNameText", &F::HorseNameText)
      .op("DisplayTime", &F::DisplayTime)
      .op("ObjectiveOkBtnClicked", &F::ObjectiveOkBtnClicked)
      .op("Run", &F::Run)
      .op("PauseBtnClicked", &F::PauseBtnClicked)
      .op("ResumeBtnClicked", &F::ResumeBtnClicked)
      .op("RestartBtnClicked", &F::RestartBtnClicked)
      .op("HomeBtnClicked", &F::HomeBtnClicked)
      .op("BusStatus", &F::BusStatus)
      .op("BuyButtonClicked", &F::BuyButtonClicked)
      .op("YesButtonClickedBuyDialog", &F::YesButtonClickedBuyDialog)
      .op("NoButtonClickedBuyDialog", &F::NoButtonClickedBuyDialog)
      .op("OkButtonNotEnoughCash", &F::OkButtonNotEnoughCash)
      .op("SelectButtonClicked", &F::SelectButtonClicked)
      .op("LoadLevel", &F::LoadLevel)
      .op("Adcall", &F::Adcall);
}

// Horses count from 1 and the list from 0: horse 3 reads WolfPrices[2]. A number outside the list
// gives 0 instead of reading past its end.
int FreeRideMode::priceOf(int horse) const {
  if (horse >= 1 && horse <= static_cast<int>(WolfPrices.size())) return WolfPrices[static_cast<size_t>(horse - 1)];
  return 0;
}

// A horse without an entry still gets a name to show, such as "Horse 7" when the list holds five.
std::string FreeRideMode::horseName(int horse) const {
  if (horse >= 1 && horse <= static_cast<int>(HorseNames.size())) return HorseNames[static_cast<size_t>(horse - 1)];
  return fmt::format("Horse {}", horse);
}

void FreeRideMode::showCash() { menus::setText(cashText, fmt::format("{}", keys::get(*engine().store, keys::Cash))); }

void FreeRideMode::AddExperience(float h) { awardExperience(*engine().store, h); }

// The store is changed first, because showCash reads the total back from it.
void FreeRideMode::AddCash(int Val) {
  keys::add(*engine().store, keys::Cash, Val);
  showCash();
}

void FreeRideMode::start() {
  EngineServices& e = engine();
  ProgressStore& s = *e.store;
  showCash();
  if (Camera* c = MainCamera.get()) setCulling(*c);
  // A restart from the pause dialog reloads the scene with the speed still at 0; this sets it
  // going again.
  e.clock.speed = 1.0f;
  isGameStart = false;
  menus::setActive(ObjectiveDialog, true);
  menus::setActive(GameplayButtons, false);

  Object* player = Player.get();
  Object* rider = Rider.get();
  // Horse and rider are placed separately, and each stays where the scene put it when its start
  // position is not set.
  if (player && PlayerPos.get()) player->setWorldPosition(PlayerPos.get()->worldPosition());
  if (rider && RiderPos.get()) rider->setWorldPosition(RiderPos.get()->worldPosition());

  // Any horse of the shop may be ridden; a number past the shop's horses rides horse 1.
  currentBus = menus::storedInRange(s, keys::SelectedBus, 1, menus::kHorseCount);
  // For an owned horse this also writes SelectedBus, so a stored number that was out of range is
  // replaced by the horse really ridden.
  BusStatus(currentBus);
  // Horse 1 is at index 0: with currentBus 3 only HorseBodies[2] is shown.
  for (size_t i = 0; i < HorseBodies.size(); ++i)
    menus::setActive(HorseBodies[i], i == static_cast<size_t>(currentBus - 1));
  menus::setText(HorseNameText, horseName(currentBus));

  if (auto* controller = player ? player->get<AnimalController>() : nullptr) controller->SetSpeedSet(kWalkSet);
  for (auto& item : HorseItems) menus::setActive(item, true);
  // Run is a toggle. From the default RunBtnVal of 0 it replaces the walk set chosen above with
  // the run set and lights the highlight, so the ride begins in the run set.
  Run();
  if (auto* input = rider ? rider->get<AnimalInput>() : nullptr) input->setEnabled(true);

  // The rig on cam is preferred; without one there, the scene is asked for its single rig.
  OrbitCameraRig* rig = nullptr;
  if (Object* c = cam.get()) rig = c->get<OrbitCameraRig>();
  if (Scene* s = object().scene(); !rig && s) rig = s->single<OrbitCameraRig>();
  // Starts the orbit at the rider's own heading, brought into the range of a full turn.
  if (rig && rider) rig->horizontalAngle = heading::wrap360(heading::yawOf(rider->worldRotation()));
}

// The step that takes the time to 0 or below still only draws the clock; the end dialog comes on
// the next update. From 0.01 with a step of 0.02 the time is -0.01 and the clock shows 00:00.
void FreeRideMode::update() {
  if (!timerIsRunning) return;
  if (timeRemaining > 0.0f) {
    timeRemaining -= engine().clock.deltaTime;
    DisplayTime(timeRemaining);
    return;
  }
  timeRemaining = 0.0f;
  // Makes the ending run once. With isGameStart still true, rideOver() now reports true.
  timerIsRunning = false;
  menus::setActive(EndDialog, true);
  menus::setText(EndText, horseName(currentBus) + " Horse free ride completed.");
  log::info(kTag, "Time has run out!");
}

void FreeRideMode::DisplayTime(float t) {
  // The added second makes the clock round up: 29.5 left shows 00:30, 59.5 shows 01:00, and 00:00
  // appears only once the time is below 0.
  float u = t + 1.0f;
  int minutes = static_cast<int>(std::floor(u / 60.0f));
  int seconds = static_cast<int>(std::floor(std::fmod(u, 60.0f)));
  // Reached when one long step takes the time below -1; the digits would come out negative.
  if (u < 0.0f) minutes = seconds = 0;
  menus::setText(timeText, fmt::format("{:02}:{:02}", minutes, seconds));
}

void FreeRideMode::ObjectiveOkBtnClicked() {
  // Set before isGameStart, since rideOver() is true whenever the game has started and the timer
  // is not running.
  timerIsRunning = true;
  menus::setActive(ObjectiveDialog, false);
  menus::setActive(GameplayButtons, true);
  isGameStart = true;
  menus::setActive(cam, true);
}

// Flips between the two sets on each call. RunBtnVal and the highlight change even when the player
// has no controller.
void FreeRideMode::Run() {
  auto* controller = Player.get() ? Player.get()->get<AnimalController>() : nullptr;
  if (RunBtnVal != 0) {
    if (controller) controller->SetSpeedSet(kWalkSet);
    RunBtnVal = 0;
  } else {
    if (controller) controller->SetSpeedSet(kRunSet);
    RunBtnVal = 1;
  }
  menus::setActive(SpeedHighlight, RunBtnVal == 1);
}

void FreeRideMode::PauseBtnClicked() {
  // Resume, Home and the level loads set the speed back to 1 themselves; Restart leaves that to
  // start().
  engine().clock.speed = 0.0f;
  menus::setActive(PauseDialog, true);
}

void FreeRideMode::ResumeBtnClicked() {
  engine().clock.speed = 1.0f;
  menus::setActive(PauseDialog, false);
}

void FreeRideMode::RestartBtnClicked() { engine().reloadScene(); }

void FreeRideMode::HomeBtnClicked() {
  EngineServices& e = engine();
  e.clock.speed = 1.0f;
  e.loadScene(scenes::kMainMenu);
  // The menu opens on its horse shop, with horse 1 selected again.
  keys::set(*e.store, keys::SelectedBus, 1);
  keys::set(*e.store, keys::FreeModeBackup, 1);
}

// Shows either the select control or the buy control with its price. The number is checked first,
// so an unknown horse changes neither the controls nor the store. An ownership state other than 0
// or 1 leaves the controls as they are.
void FreeRideMode::BusStatus(int n) {
  if (n < 1 || n > menus::kHorseCount) {
    log::warn(kTag, "there is no horse {} (1..{})", n, menus::kHorseCount);
    return;
  }
  ProgressStore& s = *engine().store;
  int state = menus::ownership(s, n);
  if (state == 1) {
    menus::setActive(SelectBTN, true);
    menus::setActive(BuyButton, false);
    menus::setActive(HorsePriceIMG, false);
    menus::setText(VehiclePriceText, "");
    // Showing an owned horse also selects it; a horse not owned leaves the stored selection alone
    // here.
    keys::set(s, keys::SelectedBus, n);
  } else if (state == 0) {
    menus::setActive(SelectBTN, false);
    menus::setActive(BuyButton, true);
    menus::setActive(HorsePriceIMG, true);
    menus::setText(VehiclePriceText, fmt::format("{}", priceOf(n)));
  }
}

void FreeRideMode::BuyButtonClicked() {
  ProgressStore& s = *engine().store;
  using Asked = menus::HorsePurchase::Asked;
  // ask() settles which dialog is due. When cash is short nothing else changes; otherwise the
  // controls are redrawn, and if the buy dialog opened, the horse in question becomes the stored
  // selection.
  Asked asked = purchase_.ask(s, currentBus, priceOf(currentBus), BuyDialog, NotEnoughCashDialog);
  if (asked == Asked::NotEnoughCash) return;
  BusStatus(currentBus);
  if (asked == Asked::Dialog) keys::set(s, keys::SelectedBus, currentBus);
}

void FreeRideMode::YesButtonClickedBuyDialog() {
  ProgressStore& s = *engine().store;
  // The result is empty when no purchase was made. The controls are redrawn either way, and a
  // bought horse is written last so that it ends up selected.
  std::optional<int> bought = purchase_.confirm(s, object().scene(), BuyDialog, NotEnoughCashDialog);
  BusStatus(currentBus);
  if (bought) keys::set(s, keys::SelectedBus, *bought);
}

void FreeRideMode::NoButtonClickedBuyDialog() {
  purchase_.decline(BuyDialog);
  BusStatus(currentBus);
}

void FreeRideMode::OkButtonNotEnoughCash() { menus::setActive(NotEnoughCashDialog, false); }

void FreeRideMode::SelectButtonClicked() {
  ProgressStore& s = *engine().store;
  // Select on a horse not owned turns into a request to buy it, so the levels are not entered from
  // here on an unowned horse.
  if (!menus::owned(s, currentBus)) {
    BuyButtonClicked();
    return;
  }
  keys::set(s, keys::SelectedBus, currentBus);
  loadGameplay();
}

void FreeRideMode::loadGameplay() {
  EngineServices& e = engine();
  e.clock.speed = 1.0f;
  // After the last level "CurrentLevel" holds 21: there is no level left, so the menu opens.
  int level = keys::get(*e.store, keys::CurrentLevel);
  // A level below 1 goes to the menu as well, so the horse scene is loaded only with a level
  // number in range.
  if (level >= 1 && level <= menus::kLevelCount) {
    e.loadScene(scenes::kHorseScene);
  } else {
    log::info(kTag, "no level {} to ride into; going to the main menu", level);
    e.loadScene(scenes::kMainMenu);
  }
}

void FreeRideMode::LoadLevel() {
  EngineServices& e = engine();
  ProgressStore& s = *e.store;
  // Leaving resets the selection to horse 1, whichever horse was ridden; the levels or the menu
  // then read that value.
  keys::set(s, keys::SelectedBus, 1);
  keys::set(s, keys::FreeModeBackup, 1);
  menus::setActive(Loading, true);
  // Back to the shop the ride was started from; with no origin stored, the main menu.
  if (keys::get(s, keys::FreeRideFromGamePlay) == 1) {
    loadGameplay();
  } else {
    e.clock.speed = 1.0f;
    e.loadScene(scenes::kMainMenu);
  }
}

}  // namespace hb
