#pragma once
// One horse bought through a buy dialog: the shop, the free ride's own shop and the stable all
// sell this way. The dialog remembers the horse and the price it was opened for, and Yes checks
// ownership and cash again, so a horse is bought once and never on credit.
#include "platform/core/object.h"
#include "platform/core/ref.h"

#include <optional>

namespace hb {
class ProgressStore;
class Scene;
}  // namespace hb

namespace hb::menus {

class HorsePurchase {
 public:
  enum class Asked { AlreadyOwned, NotEnoughCash, Dialog };

  // The buy button: the buy dialog opens for `horse` at `price`, or the not-enough-cash dialog
  // when the cash does not reach; an owned horse opens neither.
  Asked ask(ProgressStore& store, int horse, int price, const Ref<Object>& buyDialog,
            const Ref<Object>& notEnoughCashDialog);
  // Yes: the horse bought, or nothing when no offer is open, the horse was owned meanwhile, or the
  // cash no longer reaches (the not-enough-cash dialog opens). Every cash text of `scene` shows the
  // new total.
  std::optional<int> confirm(ProgressStore& store, Scene* scene, const Ref<Object>& buyDialog,
                             const Ref<Object>& notEnoughCashDialog);
  // No: the offer is dropped.
  void decline(const Ref<Object>& buyDialog);

 private:
  struct Offer {
    int horse;
    int price;
  };
  std::optional<Offer> offer_;
};

}  // namespace hb::menus
