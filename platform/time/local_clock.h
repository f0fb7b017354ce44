#pragma once
// The device's local clock in ticks: 100 ns since 0001-01-01 00:00 of local time. Tests and the
// automation runner shift it (or pin it) to make a day pass in a second.
#include <cstdint>
#include <optional>

namespace hb {

class LocalClock {
 public:
  static constexpr uint64_t kTicksPerSecond = 10'000'000ull;
  // Ticks from 0001-01-01 to 1970-01-01.
  static constexpr uint64_t kUnixEpochTicks = 621'355'968'000'000'000ull;

  uint64_t nowTicks() const;
  // Shifts add up; the reading stays between tick 0 and the largest signed tick count however
  // far they go.
  void shiftSeconds(int64_t seconds);
  // Pins the clock to a fixed reading (shifts still apply); nullopt follows the system again.
  void pin(std::optional<uint64_t> ticks) { pinned_ = ticks; }

  // Whole milliseconds from `stamp` to now, taken as the unsigned 64-bit tick difference: a
  // stamp in the future (the clock was set back) gives a span far longer than any period.
  uint64_t millisecondsSince(uint64_t stamp) const;

 private:
  int64_t shiftTicks_ = 0;
  std::optional<uint64_t> pinned_;
};

}  // namespace hb
