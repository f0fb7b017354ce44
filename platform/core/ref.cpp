#include "platform/core/ref.h"

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/object.h"

#include <array>
#include <memory>
#include <vector>

namespace hb {
namespace {
// Every live object and component by id. Ids only grow, so a stale id never finds a newcomer.
// The table is paged by id: a lookup is two loads, and a page goes once all its ids are gone
// (a scene's ids were handed out together, so its pages go with it).
class LiveTable {
 public:
  void add(uint64_t id, Identified* p) {
    size_t n = id >> kPageBits;
    if (n >= pages_.size()) pages_.resize(n + 1);
    if (!pages_[n]) pages_[n] = std::make_unique<Page>();
    pages_[n]->slots[id & kSlotMask] = p;
    ++pages_[n]->live;
  }
  void remove(uint64_t id) {
    size_t n = id >> kPageBits;
    Page* page = n < pages_.size() ? pages_[n].get() : nullptr;
    if (!page || !page->slots[id & kSlotMask]) return;
    page->slots[id & kSlotMask] = nullptr;
    if (--page->live == 0) pages_[n].reset();
  }
  Identified* find(uint64_t id) const {
    size_t n = id >> kPageBits;
    const Page* page = n < pages_.size() ? pages_[n].get() : nullptr;
    return page ? page->slots[id & kSlotMask] : nullptr;
  }

 private:
  static constexpr unsigned kPageBits = 10;
  static constexpr uint64_t kSlotMask = (uint64_t{1} << kPageBits) - 1;
  struct Page {
    std::array<Identified*, size_t{1} << kPageBits> slots{};
    size_t live = 0;
  };
  std::vector<std::unique_ptr<Page>> pages_;
};

LiveTable& liveTable() {
  static LiveTable table;
  return table;
}
uint64_t nextId = 1;
}  // namespace

Identified::Identified() : id_(nextId++) { liveTable().add(id_, this); }
Identified::~Identified() { liveTable().remove(id_); }

Object* objectOf(Identified* i) { return static_cast<Object*>(i); }
Component* componentOf(Identified* i) { return static_cast<Component*>(i); }

namespace detail {
Identified* lookupLive(uint64_t id) { return liveTable().find(id); }
}  // namespace detail
}  // namespace hb
