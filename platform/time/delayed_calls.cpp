#include "platform/time/delayed_calls.h"

#include "platform/core/log.h"

#include <algorithm>

namespace hb {

void DelayedCalls::post(Component& target, std::string op, double dueTime, ArgValue arg) {
  Call c{dueTime, nextOrder_++, Ref<Component>(&target), std::move(op), std::move(arg)};
  auto at = std::upper_bound(queue_.begin(), queue_.end(), c,
                             [](const Call& a, const Call& b) { return a.due < b.due || (a.due == b.due && a.order < b.order); });
  queue_.insert(at, std::move(c));
}

int DelayedCalls::run(double now) {
  // Only calls that were queued before this run started may run now.
  const uint64_t limit = nextOrder_;
  int ran = 0;
  while (true) {
    auto it = queue_.begin();
    while (it != queue_.end() && it->due <= now && it->order >= limit) ++it;
    if (it == queue_.end() || it->due > now) break;
    if (ran >= kMaxPerFrame) {  // checked before taking the call, so it waits rather than being lost
      log::error("time", "more than {} delayed calls in one frame: possible infinite loop; the rest wait", kMaxPerFrame);
      break;
    }
    Call call = std::move(*it);
    queue_.erase(it);  // off the queue before it runs
    ++ran;
    Component* target = call.target.get();
    if (!target || target->destroyRequested()) continue;  // the target is gone: the call is dropped
    std::string err = Registry::call(*target, call.op, call.arg);
    if (!err.empty()) log::error("time", "delayed call dropped: {}", err);
  }
  return ran;
}

void DelayedCalls::cancel(const Component& target, std::string_view op) {
  std::erase_if(queue_, [&](const Call& c) { return c.target.id() == target.id() && (op.empty() || c.op == op); });
}

bool DelayedCalls::isPending(const Component& target, std::string_view op) const {
  return std::any_of(queue_.begin(), queue_.end(), [&](const Call& c) { return c.target.id() == target.id() && c.op == op; });
}

void DelayedCalls::clear() { queue_.clear(); }

}  // namespace hb
