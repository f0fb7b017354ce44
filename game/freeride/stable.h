#pragma once
// The stable inspector. A viewpoint (the ridden horse's eyes in the free ride's stable yard) looks
// straight ahead every frame; when the nearest thing in front, 2 units away or less, is one of
// the five stable horses (known by the tag of its collider), that horse's information panel shows
// with a select control, or a buy control and its price. Looking at anything else hides them.
// Buying follows the shop's rules: the price of the horse looked at, checked against the cash
// when asked and again when confirmed.
#include "game/menus/horse_purchase.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/ui/widgets.h"

#include <optional>
#include <string>
#include <vector>

namespace hb {

// A stable horse: its name, its ownership state (not 0: it may be selected) and the number of
// the shop's horse it is.
struct Horse {
  std::string Name;
  int status = 0;
  int horse = 1;
};

template <>
struct FieldTraits<Horse> {
  static const char* name() { return "stable horse"; }
  static std::string load(Horse& h, const Json& j, RefResolver& r);
  static std::string text(const Horse& h);
};

class RayCastScript : public Component {
 public:
  // How far the viewpoint sees a stable horse.
  static constexpr float kReach = 2.0f;

  std::vector<Horse> HrosesInfo;
  Ref<Text> cashText;
  Ref<Object> BuyButton;
  Ref<Object> Locked;
  Ref<Text> VehiclePriceText;
  Ref<Object> BuyDialog;
  Ref<Object> NotEnoughCashDialog;
  Ref<Object> VideoButton;
  std::vector<int> HorsePrices;
  Ref<Object> NotEnoughText;
  Ref<Object> SelectBTN;
  Ref<Object> HorsePriceIMG;
  std::vector<Ref<Object>> Info;
  int currentBus = 1;

  static void reflect(ClassBuilder<RayCastScript>& c);
  void start() override;
  void update() override;

  void BusStatus(std::string tag);
  void hideallindo();
  void BuyButtonClicked();
  void YesButtonClickedBuyDialog();
  void NoButtonClickedBuyDialog();
  void OkButtonNotEnoughCash();
  void SelectButtonClicked();

  // The stable horse last looked at, as its place in `HrosesInfo` (and `Info`).
  std::optional<size_t> lookedAt() const { return lookedAt_; }

 private:
  const Horse* lookedAtHorse() const;
  int priceOf(int horse) const;

  std::optional<size_t> lookedAt_;
  menus::HorsePurchase purchase_;
};

}  // namespace hb
