#pragma once
// Delayed calls by operation name: "run operation X of this component after t seconds".
// A call keeps the target's id and the operation's name, never a pointer: when the target is gone
// the call is dropped. Due calls run in due order, first-in first-out among equal times; a call
// posted while the queue runs waits for the next frame. A scene change drops them all.
#include "platform/core/registry.h"

#include <cstdint>
#include <deque>
#include <string>

namespace hb {

class DelayedCalls {
 public:
  void post(Component& target, std::string op, double dueTime, ArgValue arg = {});
  // Runs every call due at or before `now`; returns how many ran.
  int run(double now);
  // Drops every pending call of one component.
  void cancel(const Component& target, std::string_view op = {});
  void clear();
  size_t pending() const { return queue_.size(); }
  bool isPending(const Component& target, std::string_view op) const;

  static constexpr int kMaxPerFrame = 10000;

 private:
  struct Call {
    double due;
    uint64_t order;
    Ref<Component> target;
    std::string op;
    ArgValue arg;
  };
  std::deque<Call> queue_;  // kept sorted by (due, order); due calls leave from the front
  uint64_t nextOrder_ = 0;
};

}  // namespace hb
