#pragma once
// The free ride: a timed ride on any horse of the shop, owned or not. The player acknowledges the
// objective, rides until the countdown runs out, and sees an end dialog naming the horse. A small
// shop for that one horse lets the player buy it or, once owned, take it into the levels. Home
// returns to the main menu; leaving returns to whichever shop the ride was started from.
//
// The open country has herds to hunt: a kill pays cash and experience and counts like a kill in
// the levels. The free ride has no health or stamina to keep, so those rewards and the animals'
// blows change nothing here.
#include "game/gameplay/ride_host.h"
#include "game/menus/horse_purchase.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/ui/widgets.h"
#include "platform/world/components.h"

#include <optional>
#include <string>
#include <vector>

namespace hb {

class FreeRideMode : public RideHost {
 public:
  int currentBus = 1;
  bool isGameStart = false;
  Ref<Object> GameplayButtons;
  Ref<Object> PauseDialog;
  Ref<Object> ObjectiveDialog;
  Ref<Object> cam;
  Ref<Camera> MainCamera;
  Ref<Object> SpeedHighlight;
  std::vector<Ref<Object>> HorseItems;
  Ref<Object> Player;
  Ref<Object> Rider;
  Ref<Object> EndDialog;
  float timeRemaining = 30.0f;
  bool timerIsRunning = false;
  Ref<Text> timeText;
  Ref<Object> PlayerPos;
  Ref<Object> RiderPos;
  Ref<Text> EndText;
  std::vector<std::string> HorseNames;
  Ref<Text> cashText;
  Ref<Object> BuyButton;
  Ref<Text> VehiclePriceText;
  Ref<Object> BuyDialog;
  Ref<Object> NotEnoughCashDialog;
  std::vector<int> WolfPrices;
  Ref<Object> SelectBTN;
  Ref<Object> HorsePriceIMG;
  Ref<Object> Loading;
  int RunBtnVal = 0;
  // The body of each horse, horse 1 first: only the ridden one is shown, so every horse keeps
  // its own coat in the ride.
  std::vector<Ref<Object>> HorseBodies;
  // Shows the ridden horse's name beside the clock.
  Ref<Text> HorseNameText;

  static void reflect(ClassBuilder<FreeRideMode>& c);
  void start() override;
  void update() override;

  void DisplayTime(float timeToDisplay);
  void ObjectiveOkBtnClicked();
  void Run();
  void PauseBtnClicked();
  void ResumeBtnClicked();
  void RestartBtnClicked();
  void HomeBtnClicked();
  void BusStatus(int busNumber);
  void BuyButtonClicked();
  void YesButtonClickedBuyDialog();
  void NoButtonClickedBuyDialog();
  void OkButtonNotEnoughCash();
  void SelectButtonClicked();
  void LoadLevel();
  void Adcall() {}

  bool rideOn() const override { return isGameStart; }
  Object* horse() const override { return Player.get(); }
  bool rideOver() const override { return isGameStart && !timerIsRunning; }
  Object* rideCamera() const override {
    Camera* c = MainCamera.get();
    return c ? &c->object() : nullptr;
  }
  // Open country: no checkpoints to ride, no goal.
  Object* course() const override { return nullptr; }
  void AddHealth(float) override {}
  void AddStamina(float) override {}
  void AddExperience(float h) override;
  void AddCash(int Val) override;
  void DamageCall(float) override {}

  void showCash();
  std::string horseName(int horse) const;

 private:
  menus::HorsePurchase purchase_;
  int priceOf(int horse) const;
  // Into the levels with the stored level, or the main menu when none is left to play.
  void loadGameplay();
};

}  // namespace hb
