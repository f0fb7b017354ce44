#pragma once
// Timed sequences as C++20 coroutines:
//
//   Sequence FirstLoadingScript::FirstLoadingActive() {
//     co_await wait(1.0f);
//     CompanyLogo->setActive(false);
//     ...
//   }
//
// A sequence is owned by an object: it ends when that object is deactivated or its scene ends.
// Waits count game time (they stand still while the clock speed is 0) unless they say otherwise.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <list>
#include <utility>

namespace hb {

class Sequence {
 public:
  struct promise_type {
    double delay = 0.0;
    bool realtime = false;
    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : h_(h) {}
  Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Sequence() {
    if (h_) h_.destroy();
  }
  Handle release() { return std::exchange(h_, {}); }

 private:
  Handle h_;
};

struct WaitAwaiter {
  double seconds;
  bool realtime;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) noexcept {
    h.promise().delay = seconds;
    h.promise().realtime = realtime;
  }
  void await_resume() const noexcept {}
};

// Waits `seconds` of game time (0: until the next frame).
inline WaitAwaiter wait(double seconds) { return {seconds, false}; }
// Waits real time, also while the game clock is stopped.
inline WaitAwaiter waitRealtime(double seconds) { return {seconds, true}; }

// Runs the sequences of a scene.
class Sequencer {
 public:
  ~Sequencer() { clear(); }
  // Runs the sequence at once up to its first wait. Returns an id that stop() accepts.
  // `component` (an id, optional) is the component whose code the sequence runs: once it is
  // destroyed the sequence is never resumed again.
  uint64_t start(Sequence s, uint64_t owner, double now, double realNow, uint64_t component = 0);
  // Resumes every sequence whose wait is over.
  void run(double now, double realNow);
  void stop(uint64_t id);
  void stopOwnedBy(uint64_t owner);
  void clear();
  size_t running() const { return entries_.size(); }
  bool isRunning(uint64_t id) const;

 private:
  struct Entry {
    uint64_t id;
    uint64_t owner;
    uint64_t component;
    Sequence::Handle h;
    double wake;
    bool realtime = false;
    bool cancelled = false;
    bool resuming = false;
    bool zeroWait = false;  // the last wait was wait(0): resume on the next run, not this one
    uint64_t lastRun = 0;   // the run in which it last resumed
  };
  void resume(Entry& e, double now, double realNow);
  void sweep();
  bool componentGone(const Entry& e) const;
  std::list<Entry> entries_;
  uint64_t nextId_ = 1;
  uint64_t runs_ = 0;
};

}  // namespace hb
