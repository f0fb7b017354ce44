#include "platform/time/local_clock.h"

#include <chrono>
#include <ctime>

namespace hb {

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
  int64_t t = static_cast<int64_t>(base) + shiftTicks_;
  return t < 0 ? 0 : static_cast<uint64_t>(t);
}

uint64_t LocalClock::millisecondsSince(uint64_t stamp) const {
  // Unsigned on purpose: a stamp later than now (the clock was set back) wraps round to a huge
  // span, so a daily timer counts as run out instead of locking the player out until the clock
  // catches up with the stamp.
  return (nowTicks() - stamp) / 10'000ull;
}

}  // namespace hb
