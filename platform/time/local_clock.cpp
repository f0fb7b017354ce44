#include "platform/time/local_clock.h"

#include <chrono>
#include <ctime>
#include <limits>

namespace hb {

namespace {
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

int64_t saturatingAdd(int64_t a, int64_t b) {
  int64_t r = 0;
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? kMax : kMin;
  return r;
}
}  // namespace

void LocalClock::shiftSeconds(int64_t seconds) {
  int64_t ticks = 0;
  if (__builtin_mul_overflow(seconds, static_cast<int64_t>(kTicksPerSecond), &ticks)) ticks = seconds > 0 ? kMax : kMin;
  shiftTicks_ = saturatingAdd(shiftTicks_, ticks);
}

uint64_t LocalClock::nowTicks() const {
  uint64_t base;
  if (pinned_) {
    base = *pinned_;
  } else {
    auto now = std::chrono::system_clock::now();
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    std::time_t secs = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&secs, &local);
    int64_t unixTicks = ns / 100 + static_cast<int64_t>(local.tm_gmtoff) * static_cast<int64_t>(kTicksPerSecond);
    base = kUnixEpochTicks + static_cast<uint64_t>(unixTicks);
  }
  int64_t t = saturatingAdd(base > static_cast<uint64_t>(kMax) ? kMax : static_cast<int64_t>(base), shiftTicks_);
  return t < 0 ? 0 : static_cast<uint64_t>(t);
}

uint64_t LocalClock::millisecondsSince(uint64_t stamp) const {
  // Unsigned on purpose: a stamp later than now (the clock was set back) wraps round to a huge
  // span, so a daily timer counts as run out instead of locking the player out until the clock
  // catches up with the stamp.
  return (nowTicks() - stamp) / 10'000ull;
}

}  // namespace hb
