#include "platform/time/sequence.h"

#include "platform/core/component.h"

#include <algorithm>

namespace hb {

uint64_t Sequencer::start(Sequence s, uint64_t owner, double now, double realNow, uint64_t component) {
  Sequence::Handle h = s.release();
  if (!h) return 0;
  Entry fresh{};
  fresh.id = nextId_++;
  fresh.owner = owner;
  fresh.component = component;
  fresh.h = h;
  fresh.wake = now;
  fresh.lastRun = runs_;
  entries_.push_back(fresh);
  Entry& e = entries_.back();
  uint64_t id = e.id;
  resume(e, now, realNow);
  sweep();
  return id;
}

void Sequencer::resume(Entry& e, double now, double realNow) {
  // A wait is counted from when the previous one was due, so a chain of waits does not drift
  // by a frame at every step.
  e.lastRun = runs_;
  e.resuming = true;
  e.h.resume();
  e.resuming = false;
  if (e.h.done()) {
    e.cancelled = true;
    return;
  }
  const auto& p = e.h.promise();
  double base = p.realtime ? realNow : now;
  if (p.realtime == e.realtime) base = std::min(base, e.wake);
  e.realtime = p.realtime;
  e.wake = base + p.delay;
  e.zeroWait = p.delay <= 0.0;
}

bool Sequencer::componentGone(const Entry& e) const {
  if (e.component == 0) return false;
  auto* c = dynamic_cast<Component*>(detail::lookupLive(e.component));
  return !c || c->destroyRequested();
}

void Sequencer::run(double now, double realNow) {
  // Entries started during this run are appended and resumed on later passes only when due.
  // Later passes let a chain of short waits catch up after a long frame; a zero wait always
  // gives up the rest of the frame.
  ++runs_;
  for (int pass = 0; pass < 64; ++pass) {
    bool any = false;
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      Entry& e = *it;
      if (e.cancelled || e.resuming) continue;
      if (componentGone(e)) {  // its code belongs to a destroyed component
        e.cancelled = true;
        continue;
      }
      if (e.zeroWait && e.lastRun == runs_) continue;
      double t = e.realtime ? realNow : now;
      if (e.wake <= t) {
        resume(e, now, realNow);
        any = true;
      }
    }
    sweep();
    if (!any) return;
  }
}

void Sequencer::stop(uint64_t id) {
  for (auto& e : entries_)
    if (e.id == id) e.cancelled = true;
  sweep();
}

void Sequencer::stopOwnedBy(uint64_t owner) {
  for (auto& e : entries_)
    if (e.owner == owner) e.cancelled = true;
  sweep();
}

bool Sequencer::isRunning(uint64_t id) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id && !e.cancelled; });
}

void Sequencer::sweep() {
  // A sequence that is running right now (it stopped itself) is destroyed once it has suspended.
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->cancelled && !it->resuming) {
      it->h.destroy();
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

void Sequencer::clear() {
  for (auto& e : entries_) e.cancelled = true;
  sweep();
}

}  // namespace hb
