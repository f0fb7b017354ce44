/*
 * Runs the horse shop around one shared value, currentBus, the 1-based number of the horse on
 * view. The browsing buttons change it, then refresh the info panels and the price and ownership
 * controls, while update glides the camera to the matching point. Purchases go through purchase_
 * in two steps, asking and confirming, and the panel is redrawn afterwards from the stored
 * ownership. The horse to ride lives in the progress store under SelectedBus, which can differ
 * from the horse on view. A free ride starts either after a rewarded video or after a short delay.
 */
#include "game/menus/car_selection.h"

#include "game/menus/menu_util.h"
#include "game/state/keys.h"
#include "game/state/scene_list.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/services/ads.h"
#include "platform/store/progress_store.h"

#include <fmt/format.h>

#include <algorithm>

namespace hb {

namespace {
constexpr const char* kTag = "shop";
constexpr float kArrived = 0.01f;     // the glide ends this close to the point
constexpr float kGlideRate = 2.0f;    // fraction of the way per second
}  // namespace

void CarSelectionScript::reflect(ClassBuilder<CarSelectionScript>& c) {
  using C = CarSelectionScript;
  c.field("cashText", &C::cashText)
      .field("CashTextShop", &C::CashTextShop)
      .field("BuyButton", &C::BuyButton)
      .field("Locked", &C::Locked)
      .field("VehiclePriceText", &C::VehiclePriceText)
      .field("BuyDialog", &C::BuyDialog)
      .field("NotEnoughCashDialog", &C::NotEnoughCashDialog)
      .field("VideoButton", &C::VideoButton)
      .field("WolfPrices", &C::WolfPrices)
      .field("currentBus", &C::currentBus)
      .field("NotEnoughText", &C::NotEnoughText)
      .field("Can", &C::Can)
      .field("Loading", &C::Loading)
      .field("Cam", &C::Cam)
      .field("CamPoints", &C::CamPoints)
      .field("ismove", &C::ismove)
      .field("SelectBTN", &C::SelectBTN)
      .field("HorsePriceIMG", &C::HorsePriceIMG)
      .field("HorseInfo", &C::HorseInfo)
      .op("HideAllVehicles", &C::HideAllVehicles)
      .op("BusStatus", &C::BusStatus)
      .op("LeftButtonClicked", &C::LeftButtonClicked)
      .op("RightButtonClicked", &C::RightButtonClicked)
      .op("PlayerTextureBtnClicked", &C::PlayerTextureBtnClicked)
      .op("BuyButtonClicked", &C::BuyButtonClicked)
      .op("YesButtonClickedBuyDialog", &C::YesButtonClickedBuyDialog)
      .op("NoButtonClickedBuyDialog", &C::NoButtonClickedBuyDialog)
      .op("OkButtonNotEnoughCash", &C::OkButtonNotEnoughCash)
      .op("SelectButtonClicked", &C::SelectButtonClicked)
      .op("BackBtnClicked", &C::BackBtnClicked)
      .op("VideoButtonClicked", &C::VideoButtonClicked)
      .op("CompleteMethod", &C::CompleteMethod)
      .op("AdCall", &C::AdCall)
      .op("FreeRidebBtnClicked", &C::FreeRidebBtnClicked)
      .op("LoadLevel", &C::LoadLevel)
      .op("freeridefrommainmenu", &C::freeridefrommainmenu)
      .op("freeridefromgameplay", &C::freeridefromgameplay);
}

// At least 1 even with an empty price list, so wrapping round in the browsing buttons always lands
// on a valid number.
int CarSelectionScript::horseCount() const {
  return std::clamp(static_cast<int>(WolfPrices.size()), 1, menus::kHorseCount);
}

// Horse numbers start at 1 and the list at 0, so horse 3 is priced by entry 2. A number outside
// the list gives 0.
int CarSelectionScript::priceOf(int horse) const {
  if (horse >= 1 && horse <= static_cast<int>(WolfPrices.size())) return WolfPrices[static_cast<size_t>(horse - 1)];
  return 0;
}

void CarSelectionScript::start() {
  EngineServices& e = engine();
  ProgressStore& s = *e.store;
  // Every visit to the shop starts on horse 1 and rides it unless the player picks another.
  keys::set(s, keys::SelectedBus, 1);
  ismove = false;
  // Has to be set before the calls below, which all read the horse on view from it.
  currentBus = 1;
  e.clock.speed = 1.0f;
  HideAllVehicles();
  BusStatus(currentBus);
  // Places the camera at once instead of gliding on entry. The rotation is taken only in the horse
  // scene, and later glides change the position alone.
  moveCamera(e.sceneName() == scenes::kHorseScene);
  showCash();
}

void CarSelectionScript::moveCamera(bool withRotation) {
  Object* cam = Cam.get();
  // Were currentBus 0, the cast would give a huge index, which the range check below rejects
  // together with missing points.
  size_t i = static_cast<size_t>(currentBus - 1);
  if (!cam || i >= CamPoints.size()) return;
  cam->setWorldPosition(CamPoints[i].position);
  if (withRotation) cam->setWorldRotation(CamPoints[i].rotation());
}

void CarSelectionScript::showCash() {
  std::string cash = fmt::format("{}", keys::get(*engine().store, keys::Cash));
  menus::setText(cashText, cash);
  menus::setText(CashTextShop, cash);
}

// Switches every info panel off and then the current horse's back on, so currentBus must already
// hold the new horse when this is called.
void CarSelectionScript::HideAllVehicles() {
  for (auto& info : HorseInfo) menus::setActive(info, false);
  size_t i = static_cast<size_t>(currentBus - 1);
  if (i < HorseInfo.size()) menus::setActive(HorseInfo[i], true);
}

// Sets the panel for an owned (1) or a locked (0) horse; other ownership values leave it as it
// was. Showing an owned horse also stores it as the one to ride, so browsing alone changes the
// selection, while passing a locked horse leaves the stored one untouched.
void CarSelectionScript::BusStatus(int n) {
  if (n < 1 || n > horseCount()) {
    log::warn(kTag, "there is no horse {} in the shop (1..{})", n, horseCount());
    return;
  }
  ProgressStore& s = *engine().store;
  int state = menus::ownership(s, n);
  if (state == 1) {
    menus::setActive(SelectBTN, true);
    menus::setActive(Locked, false);
    menus::setActive(BuyButton, false);
    menus::setActive(HorsePriceIMG, false);
    menus::setText(VehiclePriceText, "");
    keys::set(s, keys::SelectedBus, n);
  } else if (state == 0) {
    menus::setActive(SelectBTN, false);
    menus::setActive(Locked, true);
    menus::setActive(BuyButton, true);
    menus::setActive(HorsePriceIMG, true);
    menus::setText(VehiclePriceText, fmt::format("{}", priceOf(n)));
  }
}

// Wraps round: with eight horses, left from 1 goes to 8. Raising ismove makes update start the
// glide, or redirect one already under way.
void CarSelectionScript::LeftButtonClicked() {
  currentBus = currentBus <= 1 ? horseCount() : currentBus - 1;
  ismove = true;
  HideAllVehicles();
  BusStatus(currentBus);
}

void CarSelectionScript::RightButtonClicked() {
  currentBus = currentBus >= horseCount() ? 1 : currentBus + 1;
  ismove = true;
  HideAllVehicles();
  BusStatus(currentBus);
}

// Puts a given horse on view without starting a camera glide or switching the info panels.
void CarSelectionScript::PlayerTextureBtnClicked(int val) {
  if (val < 1 || val > horseCount()) {
    log::warn(kTag, "there is no horse {} in the shop (1..{})", val, horseCount());
    return;
  }
  currentBus = val;
  BusStatus(val);
}

void CarSelectionScript::BuyButtonClicked() {
  ProgressStore& s = *engine().store;
  using Asked = menus::HorsePurchase::Asked;
  Asked asked = purchase_.ask(s, currentBus, priceOf(currentBus), BuyDialog, NotEnoughCashDialog);
  // Without enough cash the panel and the stored selection are left alone.
  if (asked == Asked::NotEnoughCash) return;
  BusStatus(currentBus);  // an owned horse has nothing to buy: the panel shows it as owned
  if (asked == Asked::Dialog) keys::set(s, keys::SelectedBus, currentBus);
}

void CarSelectionScript::YesButtonClickedBuyDialog() {
  ProgressStore& s = *engine().store;
  std::optional<int> bought = purchase_.confirm(s, object().scene(), BuyDialog, NotEnoughCashDialog);
  // Redraws whether or not the purchase went through, so a horse just bought loses its lock and
  // price.
  BusStatus(currentBus);
  // The horse comes from the purchase itself and not from currentBus, so the one that was paid for
  // is selected.
  if (bought) keys::set(s, keys::SelectedBus, *bought);
}

void CarSelectionScript::NoButtonClickedBuyDialog() {
  purchase_.decline(BuyDialog);
  BusStatus(currentBus);
}

void CarSelectionScript::OkButtonNotEnoughCash() { menus::setActive(NotEnoughCashDialog, false); }

// On a horse that is not owned this leads into buying it, so the selection changes here only for
// owned horses.
void CarSelectionScript::SelectButtonClicked() {
  ProgressStore& s = *engine().store;
  if (!menus::owned(s, currentBus)) {
    BuyButtonClicked();
    return;
  }
  keys::set(s, keys::SelectedBus, currentBus);
}

// Returns the view to the stored horse. The stored number is checked first, since it may lie
// outside the horses this scene offers.
void CarSelectionScript::BackBtnClicked() {
  ProgressStore& s = *engine().store;
  int stored = keys::get(s, keys::SelectedBus);
  if (stored < 1 || stored > horseCount()) {
    log::warn(kTag, "stored \"SelectedBus\" is {}, outside 1..{}; using 1", stored, horseCount());
    stored = 1;
  }
  currentBus = stored;
  BusStatus(currentBus);
}

// Returns false without calling back when no video is ready, so the caller has to carry on by
// itself. When it returns true, the payment and any free ride happen later in the callback.
bool CarSelectionScript::showVideo(bool thenFreeRide) {
  EngineServices& e = engine();
  if (!e.ads->hasRewarded()) return false;
  // The video may end after this shop is gone: then it still pays, through the store alone.
  Ref<CarSelectionScript> self(this);
  ProgressStore* store = e.store;
  e.ads->showRewarded([self, store, thenFreeRide](bool completed) {
    // The reference tells whether the shop still exists when the video ends. If it does not, the
    // reward is still added to the store, but no cash text is refreshed and no free ride is
    // loaded.
    if (CarSelectionScript* shop = self.get(); shop && !shop->destroyRequested()) {
      shop->CompleteMethod(completed);
      // Runs whether or not the video was completed: cutting it short costs the reward, not the
      // ride.
      if (thenFreeRide) shop->LoadLevel();
    } else if (completed) {
      keys::add(*store, keys::Cash, kVideoReward);
    }
  });
  return true;
}

void CarSelectionScript::VideoButtonClicked() { showVideo(false); }

// Pays only for a completed video, then refreshes the cash shown across the scene, after the store
// has been updated.
void CarSelectionScript::CompleteMethod(bool completed) {
  if (!completed) return;
  keys::add(*engine().store, keys::Cash, kVideoReward);
  menus::showCashEverywhere(object().scene());
}

void CarSelectionScript::AdCall() {
  if (engine().ads->hasInterstitial()) engine().ads->showInterstitial();
}

void CarSelectionScript::FreeRidebBtnClicked() {
  if (freeRideRequested_) return;  // one ride at a time
  // Stays set after the first click, so further clicks while the video or the delay runs cannot
  // request a second load.
  freeRideRequested_ = true;
  BusStatus(currentBus);
  // Any horse may be taken for a ride, owned or not.
  keys::set(*engine().store, keys::SelectedBus, currentBus);
  menus::setActive(Loading, true);
  // With a video the ride starts once it has ended (and paid); without one, after the loading panel.
  if (!showVideo(true)) invoke("LoadLevel", kFreeRideDelay);
}

void CarSelectionScript::LoadLevel() { engine().loadScene(scenes::kFreeRide); }

// Where the free ride returns to: the last shop it was started from.
void CarSelectionScript::freeridefrommainmenu() {
  ProgressStore& s = *engine().store;
  keys::set(s, keys::FreeRideFromMainMenu, 1);
  keys::set(s, keys::FreeRideFromGamePlay, 0);
}

// Sets one flag and clears the other, as its counterpart above does, so that only the latest
// starting place is marked.
void CarSelectionScript::freeridefromgameplay() {
  ProgressStore& s = *engine().store;
  keys::set(s, keys::FreeRideFromGamePlay, 1);
  keys::set(s, keys::FreeRideFromMainMenu, 0);
}

void CarSelectionScript::update() {
  EngineServices& e = engine();
  if (ismove) {
    Object* cam = Cam.get();
    size_t i = static_cast<size_t>(currentBus - 1);
    // Without a camera or a point for this horse there is nothing to glide to, so the move is
    // dropped instead of being retried each frame.
    if (!cam || i >= CamPoints.size()) {
      ismove = false;
    } else {
      glm::vec3 target = CamPoints[i].position;
      glm::vec3 at = cam->worldPosition();
      if (glm::distance(at, target) > kArrived) {
        // Covers a share of the remaining way, so the camera slows as it nears: at 0.02 s per
        // frame the share is 0.04, or 0.2 of a distance of 5. The clamp makes a long frame of 0.6
        // s land on the point instead of overshooting it. As the remainder only shrinks, the
        // kArrived test is what ends the glide.
        float t = std::clamp(kGlideRate * e.clock.deltaTime, 0.0f, 1.0f);
        cam->setWorldPosition(at + (target - at) * t);
      } else {
        ismove = false;
      }
    }
  }
  // Asked every frame, because a video can become ready or be used up while the shop is open.
  menus::setActive(VideoButton, e.ads->hasRewarded());
}

}  // namespace hb
