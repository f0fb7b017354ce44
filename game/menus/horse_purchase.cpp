/*
 * Sells a horse in two steps that share offer_: ask records horse and price when the cash
 * suffices, and confirm uses that record up or decline drops it.
 */
#include "game/menus/horse_purchase.h"

#include "game/menus/menu_util.h"
#include "game/state/keys.h"
#include "platform/store/progress_store.h"

namespace hb::menus {

HorsePurchase::Asked HorsePurchase::ask(ProgressStore& store, int horse, int price, const Ref<Object>& buyDialog,
                                        const Ref<Object>& notEnoughCashDialog) {
  if (owned(store, horse)) return Asked::AlreadyOwned;
  // Cash equal to the price is enough: 500 in hand buys at 500.
  if (keys::get(store, keys::Cash) < price) {
    setActive(notEnoughCashDialog, true);
    return Asked::NotEnoughCash;
  }
  offer_ = Offer{horse, price};
  setActive(buyDialog, true);
  return Asked::Dialog;
}

std::optional<int> HorsePurchase::confirm(ProgressStore& store, Scene* scene, const Ref<Object>& buyDialog,
                                          const Ref<Object>& notEnoughCashDialog) {
  setActive(buyDialog, false);
  if (!offer_) return std::nullopt;
  Offer offer = *offer_;
  // Cleared before the checks, so a refused Yes uses the offer up too and a second Yes finds
  // nothing to sell. The copy above carries horse and price onward.
  offer_.reset();
  // The cash may have changed while the dialog was open.
  if (owned(store, offer.horse)) return std::nullopt;
  int cash = keys::get(store, keys::Cash);
  if (cash < offer.price) {
    setActive(notEnoughCashDialog, true);
    return std::nullopt;
  }
  keys::set(store, keys::busStatusKey(offer.horse), 1);
  keys::set(store, keys::Cash, cash - offer.price);
  showCashEverywhere(scene);
  return offer.horse;
}

void HorsePurchase::decline(const Ref<Object>& buyDialog) {
  setActive(buyDialog, false);
  offer_.reset();
}

}  // namespace hb::menus
