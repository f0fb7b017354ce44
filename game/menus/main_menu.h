#pragma once
// The hub between rides. MainMenuScript applies the stored quality and sound, shows the cash,
// diamonds, name and flag, runs the gift chest and its countdown, the three attribute upgrades,
// the rate-us prompt, the outside links and quitting. MenuScript switches between the main panel,
// the horse shop and the level map.
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/ui/widgets.h"
#include "platform/world/components.h"

#include <cstdint>
#include <vector>

namespace hb {

class MainMenuScript : public Component {
 public:
  Ref<Object> SoundOn;
  Ref<Object> SoundOff;
  Ref<Object> LowQ;
  Ref<Object> MedQ;
  Ref<Object> HighQ;
  Ref<AudioSource> MainenuSound;
  Ref<Text> CashText;
  Ref<Text> CashTextShop;
  // Child 2 the closed chest, child 3 the reward view (child 0 of it shows the amount won).
  Ref<Object> GiftDialog;
  // Carries a button; child 0 the ready badge, child 1 a second button.
  Ref<Object> GifBtn;
  Ref<Text> chestTimer;
  float giftPeriodMinutes = 1440.0f;
  std::uint64_t lastChestOpen = 0;
  float TotalExperience = 1000.0f;
  Ref<Text> NameText;
  int flagno = 0;
  std::vector<Ref<Object>> Flag;
  Ref<Object> Loading;
  Ref<Object> RateUsDilaog;
  // What the hub shows beside the cash: the diamonds, and each upgrade's level and next price
  // (health, defence, attack).
  Ref<Text> DiamondText;
  std::vector<Ref<Text>> UpgradeLevelTexts;
  std::vector<Ref<Text>> UpgradePriceTexts;

  static void reflect(ClassBuilder<MainMenuScript>& c);
  void start() override;
  void update() override;

  void HideFlags();
  bool isChestReady();
  // Seconds until the next gift; below 0 once it is ready.
  double chestSecondsLeft() const;
  void SelectQuality(int val);
  void SelectSound(int val);
  void GiftBtnClicked();
  void HealthAttributeBtnClicked();
  void DefenceAttributeBtnClicked();
  void AttackAttributeBtnClicked();
  void AddDiamond(int val);
  void AdCall();
  void MoreAppsBtn();
  void RateUsBtn();
  void PrivacyBtn();
  void Exit();

  // Shows the stored cash and diamonds, and the upgrades' levels and prices.
  void showTotals();
  // Shows flag `index` of `Flag` alone (an index outside the table is logged and shows flag 0).
  void showFlag(int index);

 private:
  void upgrade(int which);
};

class MenuScript : public Component {
 public:
  Ref<Object> MainMenu;
  Ref<Object> HorseSelection;
  Ref<Object> levelSelection;

  static void reflect(ClassBuilder<MenuScript>& c);
  void start() override;
  void play();
  void back();
  // The hub's way into the shop, and the shop's ways on: select goes on to the level map, back
  // returns to the main panel.
  void ShopBtnClicked();
  void ShopNextBtnClicked();
  void ShopBackBtnClicked();

 private:
  void only(const Ref<Object>& panel);
};

}  // namespace hb
