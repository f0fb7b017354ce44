// The local clock in ticks and the seeded random generator.
#include "platform/time/local_clock.h"
#include "platform/time/random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <set>
#include <string>

namespace hb {
namespace {

// Pins a local clock to chosen tick counts, shifts it by seconds and checks the reading, then
// draws from seeded generators and checks repeatability and bounds. Pinning makes the expected
// ticks exact; one test leaves the clock unpinned and compares it with the system time, so it
// allows a tolerance. Clock readings stop at tick zero and at the largest signed 64-bit value,
// while elapsed milliseconds are an unsigned difference that may wrap.
constexpr uint64_t kSecond = LocalClock::kTicksPerSecond;
constexpr uint64_t kDay = 86400ull * kSecond;

TEST(LocalClockTest, KnownDatesInTicks) {
  // 2000-01-01 is 10957 days after 1970-01-01; its tick count is 630822816000000000.
  LocalClock c;
  c.pin(LocalClock::kUnixEpochTicks);
  EXPECT_EQ(c.nowTicks(), 621355968000000000ull);
  // 10957 days are 946,684,800 seconds, or 9,466,848,000,000,000 ticks on top of the epoch's
  // count.
  c.shiftSeconds(10957ll * 86400);
  EXPECT_EQ(c.nowTicks(), 630822816000000000ull);
  // 0001-01-01 to 1970-01-01 is 719162 days.
  EXPECT_EQ(LocalClock::kUnixEpochTicks, 719162ull * kDay);
}

TEST(LocalClockTest, PinAndShiftAddUp) {
  LocalClock c;
  const uint64_t base = 638000000000000000ull;
  c.pin(base);
  struct Step {
    int64_t shiftSeconds;
    uint64_t expected;
  };
  const Step steps[] = {
      {0, base},
      {86400, base + kDay},
      {-3600, base + kDay - 3600 * kSecond},
      {3600, base + kDay},
  };
  // Shifts accumulate on one clock, so each expected value is the running total: one day, then
  // 82,800 seconds, then one day again.
  for (const Step& s : steps) {
    c.shiftSeconds(s.shiftSeconds);
    EXPECT_EQ(c.nowTicks(), s.expected) << "after a shift of " << s.shiftSeconds;
  }
  // A new pin replaces only the base; the accumulated day is still added to it.
  c.pin(base + 5);
  EXPECT_EQ(c.nowTicks(), base + 5 + kDay) << "the shift stays when the pin moves";
}

TEST(LocalClockTest, AShiftBeforeTheFirstDayReadsAsTickZero) {
  LocalClock c;
  c.pin(10 * kSecond);
  // Ten seconds minus twenty would be negative, which an unsigned tick count can't hold, so the
  // reading stops at zero.
  c.shiftSeconds(-20);
  EXPECT_EQ(c.nowTicks(), 0u);
}

TEST(LocalClockTest, ShiftsFarPastEitherEndSaturateInsteadOfWrapping) {
  constexpr uint64_t kLast = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  LocalClock c;
  c.pin(638000000000000000ull);
  // 900,000,000,000 seconds are 9.0e18 ticks, just under the signed limit of about 9.22e18; two of
  // them make 1.8e19.
  c.shiftSeconds(900'000'000'000ll);  // each fits as ticks, their sum does not
  c.shiftSeconds(900'000'000'000ll);
  EXPECT_EQ(c.nowTicks(), kLast);
  c.shiftSeconds(std::numeric_limits<int64_t>::max());  // past a tick count at all
  EXPECT_EQ(c.nowTicks(), kLast);

  LocalClock back;
  back.pin(638000000000000000ull);
  back.shiftSeconds(std::numeric_limits<int64_t>::min());
  back.shiftSeconds(-1);
  EXPECT_EQ(back.nowTicks(), 0u);

  LocalClock pinnedHigh;
  // Even a pin above the signed limit is read back as that limit.
  pinnedHigh.pin(std::numeric_limits<uint64_t>::max());
  pinnedHigh.shiftSeconds(1);
  EXPECT_EQ(pinnedHigh.nowTicks(), kLast);
}

TEST(LocalClockTest, MillisecondsSinceAStamp) {
  LocalClock c;
  const uint64_t stamp = 638000000000000000ull;
  c.pin(stamp);
  struct Case {
    int64_t later;  // ticks after the stamp
    uint64_t ms;
  };
  const Case cases[] = {
      {0, 0},
      {9'999, 0},  // less than a millisecond
      {10'000, 1},
      {static_cast<int64_t>(kSecond) * 90, 90'000},
      {static_cast<int64_t>(kDay), 86'400'000},
      // A stamp in the future: the unsigned difference wraps round.
      {-static_cast<int64_t>(kSecond), (0ull - kSecond) / 10'000},
  };
  for (const Case& k : cases) {
    // A negative offset converts to unsigned and the sum wraps back, giving a time one second
    // before the stamp.
    c.pin(stamp + k.later);
    EXPECT_EQ(c.millisecondsSince(stamp), k.ms) << k.later;
  }
}

TEST(LocalClockTest, AClockSetBackMakesADailyTimerReady) {
  // The daily timers are ready once more than 1440 minutes have passed since their stamp.
  const uint64_t dayMs = 1440ull * 60'000;
  const uint64_t stamp = 638000000000000000ull;
  struct Case {
    int64_t nowFromStamp;  // seconds
    bool ready;
  };
  const Case cases[] = {
      {0, false},
      {86'399, false},
      {86'401, true},
      {-1, true},           // the player set the clock back a second after a collection
      {-86'400 * 30, true}, // or a month
  };
  for (const Case& k : cases) {
    LocalClock c;
    c.pin(stamp);
    c.shiftSeconds(k.nowFromStamp);
    // The comparison is strict: 86,401 seconds give 86,401,000 ms, above the 86,400,000 limit. One
    // second before the stamp wraps to roughly 1.8e15 ms, so the timer counts as ready too.
    EXPECT_EQ(c.millisecondsSince(stamp) > dayMs, k.ready) << k.nowFromStamp << " s";
  }
}

TEST(LocalClockTest, TheUnpinnedClockReadsLocalTime) {
  // A fixed zone three hours east of UTC, spelled the POSIX way.
  const char* old = std::getenv("TZ");
  // Copied before setenv, which may invalidate the pointer getenv returned.
  std::string saved = old ? old : "";
  // The zone has no daylight-saving rule, so the offset is three hours all year.
  setenv("TZ", "XYZ-3", 1);
  tzset();
  LocalClock c;
  uint64_t ticks = c.nowTicks();
  uint64_t utc = LocalClock::kUnixEpochTicks + static_cast<uint64_t>(std::time(nullptr)) * kSecond;
  if (old) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  // The time zone belongs to the whole process, so it is restored before the check, keeping later
  // tests in their own zone.
  tzset();
  // Signed operands let a clock behind UTC show as a negative offset instead of a huge one.
  int64_t offset = static_cast<int64_t>(ticks) - static_cast<int64_t>(utc);
  EXPECT_NEAR(static_cast<double>(offset) / kSecond, 3 * 3600.0, 5.0);
}

TEST(RandomTest, TheSameSeedGivesTheSameSequence) {
  Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    // Kept in a variable because a second draw from a would put it one step ahead of b.
    int x = a.range(0, 1000);
    EXPECT_EQ(x, b.range(0, 1000));
    // Different seeds may still agree on single draws, so one mismatch in the hundred is enough.
    differs |= x != c.range(0, 1000);
  }
  EXPECT_TRUE(differs) << "another seed gives another sequence";
  a.reseed(7);
  b.reseed(7);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(a.value(), b.value());
}

TEST(RandomTest, AnIntegerRangeExcludesItsMaximum) {
  Random r(1);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int x = r.range(-2, 3);
    ASSERT_GE(x, -2);
    ASSERT_LT(x, 3);
    seen.insert(x);
  }
  // Set equality shows that both -2 and 2 are reached, not merely that nothing falls outside; the
  // fixed seed makes the outcome repeatable.
  EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
  EXPECT_EQ(r.range(5, 5), 5) << "an empty range gives its minimum";
  EXPECT_EQ(r.range(5, 4), 5);
  EXPECT_EQ(r.range(8, 9), 8);
}

TEST(RandomTest, ANumberRangeStaysWithinItsEnds) {
  Random r(3);
  for (int i = 0; i < 2000; ++i) {
    // The float arguments select the overload whose upper end is allowed, unlike the integer one.
    float x = r.range(1.5f, 2.5f);
    ASSERT_GE(x, 1.5f);
    ASSERT_LE(x, 2.5f);
    float v = r.value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
  }
  EXPECT_EQ(r.range(2.0f, 2.0f), 2.0f);
}

}  // namespace
}  // namespace hb
