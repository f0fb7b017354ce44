#pragma once
// The horse shop: browse the eight horses one at a time while the shop camera glides to each
// one's camera point, buy one after a confirmation, choose the horse to ride, earn cash with a
// rewarded video and start a free ride. It serves the main menu's shop panel and the horse choice
// in the gameplay scene (where the camera also takes each point's rotation).
#include "game/menus/horse_purchase.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/ui/widgets.h"

#include <optional>
#include <vector>

namespace hb {

class CarSelectionScript : public Component {
 public:
  Ref<Text> cashText;
  Ref<Text> CashTextShop;
  Ref<Object> BuyButton;
  Ref<Object> Locked;
  Ref<Text> VehiclePriceText;
  Ref<Object> BuyDialog;
  Ref<Object> NotEnoughCashDialog;
  Ref<Object> VideoButton;
  std::vector<int> WolfPrices;  // price of each horse, horse 1 first
  int currentBus = 1;
  Ref<Object> NotEnoughText;
  Ref<Object> Can;
  Ref<Object> Loading;
  Ref<Object> Cam;
  std::vector<Pose> CamPoints;
  bool ismove = false;
  Ref<Object> SelectBTN;
  Ref<Object> HorsePriceIMG;
  std::vector<Ref<Object>> HorseInfo;

  static constexpr float kFreeRideDelay = 2.0f;
  static constexpr int kVideoReward = 500;

  static void reflect(ClassBuilder<CarSelectionScript>& c);
  void start() override;
  void update() override;

  void HideAllVehicles();
  void BusStatus(int busNumber);
  void LeftButtonClicked();
  void RightButtonClicked();
  void PlayerTextureBtnClicked(int val);
  void BuyButtonClicked();
  void YesButtonClickedBuyDialog();
  void NoButtonClickedBuyDialog();
  void OkButtonNotEnoughCash();
  void SelectButtonClicked();
  void BackBtnClicked();
  void VideoButtonClicked();
  void CompleteMethod(bool completed);
  void AdCall();
  void FreeRidebBtnClicked();
  void LoadLevel();
  void freeridefrommainmenu();
  void freeridefromgameplay();

  void showCash();
  // The number of horses the shop offers: 8, or fewer when the scene lists fewer prices.
  int horseCount() const;

 private:
  menus::HorsePurchase purchase_;
  bool freeRideRequested_ = false;
  int priceOf(int horse) const;
  void moveCamera(bool withRotation);
  // Shows a rewarded video; `then` runs after it pays (or not). False when none was ready.
  bool showVideo(bool thenFreeRide);
};

}  // namespace hb
