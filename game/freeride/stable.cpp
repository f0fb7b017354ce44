/*
 * Finds the stable horse in front of the viewpoint and offers it for selection or purchase. Each
 * update casts a ray, turns the tag of the collider it meets into a place in the stable's lists,
 * and passes the tag to BusStatus, which remembers the place in lookedAt_ and sets the controls.
 * The button handlers work on that remembered horse, so they do nothing useful until one has been
 * seen. A place in the lists and a shop horse number are different things: the Horse entry at the
 * place holds the number used for prices and ownership.
 */
#include "game/freeride/stable.h"

#include "game/menus/menu_util.h"
#include "game/state/keys.h"
#include "platform/core/log.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/engine.h"
#include "platform/store/progress_store.h"

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <string_view>

namespace hb {

namespace {
constexpr const char* kTag = "stable";

// Ties a collider tag to a place in HrosesInfo and Info, and to the line logged when its panel
// opens.
struct StableTag {
  std::string_view tag;
  size_t panel;
  std::string_view line;
};
// In the order the tags are tested; the panel is the horse's place in the stable's lists.
constexpr std::array<StableTag, 5> kTags{{
    {"Grey", 0, "Grey Horse"},
    {"Haki", 4, "Haki Horse"},
    {"DarkGrey", 1, "Dark Grey Horse"},
    {"Brown", 3, "Brown Horse"},
    {"Black", 2, "Black Horse"},
}};

// Tags must match in full, so "DarkGrey" is not taken for "Grey". The pointer leads into the
// constant table and stays valid; null means the tag is no stable horse.
const StableTag* stableTag(std::string_view tag) {
  for (const StableTag& t : kTags)
    if (t.tag == tag) return &t;
  return nullptr;
}
}  // namespace

// Returns an empty string on success and otherwise the first error, headed by its key. Keys that
// are absent keep the value h already has, while an unknown key is refused, so a misspelt one is
// noticed. Entries read before an error stay in h.
std::string FieldTraits<Horse>::load(Horse& h, const Json& j, RefResolver& r) {
  if (!j.is_object()) return fmt::format("expected {{\"Name\": text, \"status\": integer, \"horse\": integer}}, found {}", jsonKind(j));
  for (auto& [k, v] : j.items()) {
    std::string e;
    if (k == "Name") e = FieldTraits<std::string>::load(h.Name, v, r);
    else if (k == "status") e = FieldTraits<int>::load(h.status, v, r);
    else if (k == "horse") e = FieldTraits<int>::load(h.horse, v, r);
    else e = fmt::format("unknown key \"{}\" in a stable horse", k);
    if (!e.empty()) return fmt::format("{}: {}", k, e);
  }
  // Checked after the loop, so the number is tested even when the "horse" key is absent. Prices
  // and ownership are looked up by it.
  if (h.horse < 1 || h.horse > menus::kHorseCount)
    return fmt::format("horse: expected a horse of the shop, 1 to {}, found {}", menus::kHorseCount, h.horse);
  return {};
}

std::string FieldTraits<Horse>::text(const Horse& h) { return fmt::format("{} (horse {}, status {})", h.Name, h.horse, h.status); }

void RayCastScript::reflect(ClassBuilder<RayCastScript>& c) {
  using R = RayCastScript;
  c.field("HrosesInfo", &R::HrosesInfo)
      .field("cashText", &R::cashText)
      .field("BuyButton", &R::BuyButton)
      .field("Locked", &R::Locked)
      .field("VehiclePriceText", &R::VehiclePriceText)
      .field("BuyDialog", &R::BuyDialog)
      .field("NotEnoughCashDialog", &R::NotEnoughCashDialog)
      .field("VideoButton", &R::VideoButton)
      .field("HorsePrices", &R::HorsePrices)
      .field("NotEnoughText", &R::NotEnoughText)
      .field("SelectBTN", &R::SelectBTN)
      .field("HorsePriceIMG", &R::HorsePriceIMG)
      .field("Info", &R::Info)
      .field("currentBus", &R::currentBus)
      .op("BusStatus", &R::BusStatus)
      .op("hideallindo", &R::hideallindo)
      .op("BuyButtonClicked", &R::BuyButtonClicked)
      .op("YesButtonClickedBuyDialog", &R::YesButtonClickedBuyDialog)
      .op("NoButtonClickedBuyDialog", &R::NoButtonClickedBuyDialog)
      .op("OkButtonNotEnoughCash", &R::OkButtonNotEnoughCash)
      .op("SelectButtonClicked", &R::SelectButtonClicked);
}

void RayCastScript::start() {
  currentBus = keys::get(*engine().store, keys::SelectedBus);
  ProgressStore& s = *engine().store;
  // Ownership comes from the store and replaces any status loaded with the scene.
  for (Horse& h : HrosesInfo) h.status = menus::owned(s, h.horse) ? 1 : 0;
}

void RayCastScript::update() {
  PhysicsWorld* world = engine().physics();
  if (!world) return;
  glm::vec3 from = object().worldPosition();
  glm::vec3 ahead = object().worldRotation() * glm::vec3(0, 0, 1);
  // The ray is far longer than kReach so that looking at something distant counts as a hit and
  // hides the panels; a ray of 2 units would miss it and leave them showing.
  auto hit = world->raycast(from, from + ahead * 1000.0f, true);
  if (!hit) return;  // nothing in front: the panels stay as they are
  // A hit that leads to no component, or to one without an object, is treated like an untagged
  // thing.
  Component* collider = componentOf(detail::lookupLive(hit->user));
  const StableTag* t = collider && collider->hasObject() ? stableTag(collider->object().tag()) : nullptr;
  // A long ray measures in steps of about a ten-thousandth: a horse at the reach is within it.
  if (!t || hit->distance > kReach + 1e-3f) {
    // With a reach of 2, a hit at 2.0005 still counts and one at 2.01 hides everything.
    hideallindo();
    return;
  }
  if (t->panel < Info.size()) {
    Object* panel = Info[t->panel].get();
    // The panel is opened, and the line logged, only on the change from hidden to shown, not on
    // each frame of looking.
    if (panel && !panel->activeSelf()) {
      panel->setActive(true);
      log::info(kTag, "{}", t->line);
    }
  }
  // Runs on every update with a horse in view, so the controls follow a change of ownership
  // without being told.
  BusStatus(std::string(t->tag));
}

// Forgetting the horse matters as much as hiding the controls: a late Buy or Select click then
// finds no horse to act on.
void RayCastScript::hideallindo() {
  for (auto& i : Info) menus::setActive(i, false);
  // The controls belong to the panel of the horse looked at: they go with it.
  menus::setActive(SelectBTN, false);
  menus::setActive(BuyButton, false);
  menus::setActive(HorsePriceIMG, false);
  lookedAt_.reset();
}

// Gives -1 for a horse without a price, which BuyButtonClicked takes as a reason to stop before
// asking.
int RayCastScript::priceOf(int horse) const {
  if (horse >= 1 && horse <= static_cast<int>(HorsePrices.size())) return HorsePrices[static_cast<size_t>(horse - 1)];
  log::warn(kTag, "no price for horse {}", horse);
  return -1;
}

// The place is checked against the list again on each use. The pointer goes into HrosesInfo, so it
// must not be kept across a change to that list.
const Horse* RayCastScript::lookedAtHorse() const {
  return lookedAt_ && *lookedAt_ < HrosesInfo.size() ? &HrosesInfo[*lookedAt_] : nullptr;
}

// For "Brown" the place is 3, so HrosesInfo[3] supplies the shop number, and that number, not 3,
// decides ownership and price. An unknown tag or a list too short leaves lookedAt_ and the
// controls unchanged.
void RayCastScript::BusStatus(std::string tag) {
  const StableTag* t = stableTag(tag);
  if (!t || t->panel >= HrosesInfo.size()) {
    log::warn(kTag, "no stable horse for the tag \"{}\"", tag);
    return;
  }
  lookedAt_ = t->panel;
  Horse& h = HrosesInfo[t->panel];
  h.status = menus::owned(*engine().store, h.horse) ? 1 : 0;
  if (h.status != 0) {
    menus::setActive(SelectBTN, true);
    menus::setActive(BuyButton, false);
    menus::setActive(HorsePriceIMG, false);
    menus::setText(VehiclePriceText, "");
  } else {
    menus::setActive(SelectBTN, false);
    menus::setActive(BuyButton, true);
    menus::setActive(HorsePriceIMG, true);
    menus::setText(VehiclePriceText, fmt::format("{}", priceOf(h.horse)));
  }
}

void RayCastScript::BuyButtonClicked() {
  const Horse* h = lookedAtHorse();
  if (!h) {
    log::info(kTag, "no stable horse in view to buy");
    return;
  }
  ProgressStore& s = *engine().store;
  int price = priceOf(h->horse);
  if (price < 0) return;
  // While the dialog is open the stored selection is currentBus, the horse read at start or last
  // selected, not the one being offered.
  if (purchase_.ask(s, h->horse, price, BuyDialog, NotEnoughCashDialog) == menus::HorsePurchase::Asked::Dialog)
    keys::set(s, keys::SelectedBus, currentBus);
}

void RayCastScript::YesButtonClickedBuyDialog() {
  ProgressStore& s = *engine().store;
  // Without a purchase the method stops here, leaving the cash text and the controls alone.
  std::optional<int> bought = purchase_.confirm(s, object().scene(), BuyDialog, NotEnoughCashDialog);
  if (!bought) return;
  // Read after confirm(), so the text shows what is left. BusStatus takes a tag, so the remembered
  // place is then turned back into one through kTags, where each place appears once.
  int cash = keys::get(s, keys::Cash);
  menus::setText(cashText, fmt::format("{}", cash));
  log::info(kTag, "bought horse {}; {} cash left", *bought, cash);
  // The horse still in view now shows its select control.
  if (lookedAt_)
    for (const StableTag& t : kTags)
      if (t.panel == *lookedAt_) BusStatus(std::string(t.tag));
}

void RayCastScript::NoButtonClickedBuyDialog() { purchase_.decline(BuyDialog); }

void RayCastScript::OkButtonNotEnoughCash() { menus::setActive(NotEnoughCashDialog, false); }

void RayCastScript::SelectButtonClicked() {
  const Horse* h = lookedAtHorse();
  ProgressStore& s = *engine().store;
  // Ownership is asked of the store at the click, not taken from the status field.
  if (!h || !menus::owned(s, h->horse)) return;
  // Ride the chosen horse: the free ride starts again on it.
  currentBus = h->horse;
  // Must be stored before the reload, because the new ride's start() picks its horse from
  // SelectedBus.
  keys::set(s, keys::SelectedBus, h->horse);
  engine().reloadScene();
}

}  // namespace hb
