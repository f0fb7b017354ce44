#pragma once
// Every progress key of the game, with its type and the default its readers use. A scene never
// hands objects to the next one: it stores a number under one of these keys and the next scene
// reads it. Read and write keys only through these constants and helpers, so a key always has
// one type and one default everywhere.
//
// Header-only on purpose: it needs nothing but the progress store.
#include "platform/store/progress_store.h"

#include <array>
#include <cassert>
#include <charconv>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace hb::keys {

struct IntKey {
  using Value = int;
  std::string_view name;
  int def;
};
struct FloatKey {
  using Value = float;
  std::string_view name;
  float def;
};
struct StringKey {
  using Value = std::string;
  std::string_view name;
  std::string_view def;
};
// A key whose name is built at run time ("Bus3Status"); it owns its name.
struct BuiltIntKey {
  using Value = int;
  std::string name;
  int def;
};

// Level progress
inline constexpr IntKey CurrentLevel{"CurrentLevel", 1};  // level to play, 1..20; 21 once 20 is done
inline constexpr IntKey totalLevels{"totalLevels", 1};    // unlocked levels, 1..20
inline constexpr IntKey SelectedMode{"SelectedMode", 1};  // nothing writes it
inline constexpr IntKey NameSelected{"NameSelected", 0};
inline constexpr IntKey Tutorial{"Tutorial", 0};

// Cash, experience and attributes
inline constexpr IntKey Cash{"Cash", 0};  // never below 0: every spending checks first
inline constexpr IntKey Diamond{"Diamond", 0};
inline constexpr FloatKey HealthGameplay{"HealthGameplay", 100.f};
inline constexpr IntKey HealthAttribute{"HealthAttribute", 1};
inline constexpr IntKey UpgradeHealthCash{"UpgradeHealthCash", 100};
inline constexpr IntKey DefenceAttribute{"DefenceAttribute", 1};
inline constexpr IntKey UpgradeDefenceCash{"UpgradeDefenceCash", 100};
inline constexpr IntKey Defence{"Defence", 5};
inline constexpr IntKey AttackAttribute{"AttackAttribute", 1};
inline constexpr IntKey UpgradeAttackCash{"UpgradeAttackCash", 100};
inline constexpr IntKey Attack{"Attack", 10};
inline constexpr FloatKey Experience{"Experience", 0.f};
inline constexpr FloatKey TotalExperience{"TotalExperience", 1000.f};  // nothing writes it
inline constexpr IntKey PlayerLevel{"PlayerLevel", 1};

// Horses
inline constexpr IntKey SelectedBus{"SelectedBus", 1};  // horse number, 1..8
inline constexpr StringKey HorseName{"HorseName", "abc"};

// Profile and settings
inline constexpr StringKey Name{"Name", "abc"};
inline constexpr IntKey Flag{"Flag", 0};
inline constexpr IntKey Sound{"Sound", 0};  // 0 on, 1 off
inline constexpr IntKey Quality{"Quality", 1};
inline constexpr IntKey AlreadyRated{"AlreadyRated", 0};
inline constexpr IntKey RatedOK{"RatedOK", 1};

// Daily quests and hunting counters
inline constexpr IntKey DayNo{"DayNo", 1};  // 1..4
inline constexpr StringKey LastChestOpen{"LastChestOpen", "0"};  // tick stamp of the quest day
inline constexpr IntKey CompleteQuestNo{"CompleteQuestNo", 0};
inline constexpr FloatKey TotalCompleteQuest{"TotalCompleteQuest", 0.f};  // a whole number, 0..5
inline constexpr IntKey Task1Completed{"Task1Completed", 0};
inline constexpr IntKey Task2Completed{"Task2Completed", 0};
inline constexpr IntKey Task3Completed{"Task3Completed", 0};
inline constexpr IntKey Task4Completed{"Task4Completed", 0};
inline constexpr IntKey Task5Completed{"Task5Completed", 0};
// Whether task k's reward was collected: 0 from the moment it completes until it is collected.
// A task completed before the game kept this record has none and counts as collected.
inline constexpr IntKey Task1Collected{"Task1Collected", 1};
inline constexpr IntKey Task2Collected{"Task2Collected", 1};
inline constexpr IntKey Task3Collected{"Task3Collected", 1};
inline constexpr IntKey Task4Collected{"Task4Collected", 1};
inline constexpr IntKey Task5Collected{"Task5Collected", 1};
inline constexpr FloatKey Distance2{"Distance2", 0.f};
inline constexpr FloatKey Distance5{"Distance5", 0.f};
inline constexpr IntKey HuntedAnimals{"HuntedAnimals", 0};
inline constexpr IntKey AnimalsKilled{"AnimalsKilled", 0};
inline constexpr IntKey RabbitsKilled{"RabbitsKilled", 0};
inline constexpr IntKey FoxKilled{"FoxKilled", 0};
inline constexpr IntKey DeerKilled{"DeerKilled", 0};
inline constexpr IntKey IbexKilled{"IbexKilled", 0};
inline constexpr IntKey PigKilled{"PigKilled", 0};
inline constexpr IntKey BearKilled{"BearKilled", 0};

// Main-menu gift chest and scene flow
inline constexpr StringKey LastChestOpen1{"LastChestOpen1", "0"};  // tick stamp of the gift chest
inline constexpr IntKey FreeModeBackup{"FreeModeBackup", 0};
inline constexpr IntKey FreeRideFromMainMenu{"FreeRideFromMainMenu", 0};
inline constexpr IntKey FreeRideFromGamePlay{"FreeRideFromGamePlay", 0};

// Seven-day reward calendar
inline constexpr IntKey collect{"collect", 0};
inline constexpr IntKey CollectClick{"CollectClick", 0};
inline constexpr IntKey UserCash{"UserCash", 0};  // all the calendar paid; the cash itself goes to Cash too
// Tick stamp of the start of the calendar's period. Stores from before it kept the calendar's
// stamp under "LastChestOpen", shared with the quest day; the calendar takes that over once.
inline constexpr StringKey LastCalendarOpen{"LastCalendarOpen", "0"};

// Developer tools
inline constexpr IntKey ImageName{"ImageName", 0};

// Every fixed key, for debugging views and checks.
inline constexpr std::array kFixedIntKeys{
    CurrentLevel, totalLevels, SelectedMode, NameSelected, Tutorial, Cash, Diamond, HealthAttribute,
    UpgradeHealthCash, DefenceAttribute, UpgradeDefenceCash, Defence, AttackAttribute, UpgradeAttackCash,
    Attack, PlayerLevel, SelectedBus, Flag, Sound, Quality, AlreadyRated, RatedOK, DayNo, CompleteQuestNo,
    Task1Completed, Task2Completed, Task3Completed, Task4Completed, Task5Completed, Task1Collected,
    Task2Collected, Task3Collected, Task4Collected, Task5Collected, HuntedAnimals,
    AnimalsKilled, RabbitsKilled, FoxKilled, DeerKilled, IbexKilled, PigKilled, BearKilled, FreeModeBackup,
    FreeRideFromMainMenu, FreeRideFromGamePlay, collect, CollectClick, UserCash, ImageName};
inline constexpr std::array kFixedFloatKeys{HealthGameplay, Experience, TotalExperience, TotalCompleteQuest,
                                            Distance2, Distance5};
inline constexpr std::array kFixedStringKeys{HorseName, Name, LastChestOpen, LastChestOpen1, LastCalendarOpen};

// Quest task k's flag, k = 1..5.
inline constexpr IntKey taskCompleted(int k) {
  constexpr std::array<IntKey, 5> tasks{Task1Completed, Task2Completed, Task3Completed, Task4Completed,
                                        Task5Completed};
  assert(k >= 1 && k <= 5);
  return tasks[static_cast<std::size_t>(k - 1)];
}

// Quest task k's collected record, k = 1..5.
inline constexpr IntKey taskCollected(int k) {
  constexpr std::array<IntKey, 5> tasks{Task1Collected, Task2Collected, Task3Collected, Task4Collected,
                                        Task5Collected};
  assert(k >= 1 && k <= 5);
  return tasks[static_cast<std::size_t>(k - 1)];
}

// Run-time keys: prefix, the number in plain decimal digits, suffix, nothing between them.
inline std::string buildKey(std::string_view prefix, int number, std::string_view suffix = {}) {
  assert(number >= 0 && "key numbers are never negative");
  std::string key;
  key.reserve(prefix.size() + 11 + suffix.size());
  key.append(prefix);
  key.append(std::to_string(number));
  key.append(suffix);
  return key;
}

// Horse n (2..8; the calendar also writes up to 10) is owned when this holds 1. Horse 1 is
// always owned and has no such key.
inline std::string busStatus(int horse) { return buildKey("Bus", horse, "Status"); }
// The joystick's level key; nothing writes it, so it reads as 1.
inline std::string currentLevelForMode(int mode) { return buildKey("CurrentLevel", mode); }
inline std::string skillLocked(int level) { return buildKey("SkillLocked", level); }
// Calendar day d (1..7): 0 locked, 2 ready to collect, 1 collected.
inline std::string clickReward(int day) { return buildKey("click", day, "rewrd"); }

inline BuiltIntKey busStatusKey(int horse) { return {busStatus(horse), 0}; }
inline BuiltIntKey currentLevelForModeKey(int mode) { return {currentLevelForMode(mode), 1}; }
inline BuiltIntKey skillLockedKey(int level) { return {skillLocked(level), 0}; }
inline BuiltIntKey clickRewardKey(int day) { return {clickReward(day), 0}; }

// Typed access: the key brings its name, type and default.
template <typename K>
concept AnyKey = requires(const K& k) {
  typename K::Value;
  k.name;
  k.def;
};

template <AnyKey K>
typename K::Value get(const ProgressStore& store, const K& key) {
  using V = typename K::Value;
  if constexpr (std::is_same_v<V, int>) return store.getInt(key.name, key.def);
  else if constexpr (std::is_same_v<V, float>) return store.getFloat(key.name, key.def);
  else return store.getString(key.name, key.def);
}

template <AnyKey K>
void set(ProgressStore& store, const K& key, const typename K::Value& value) {
  using V = typename K::Value;
  if constexpr (std::is_same_v<V, int>) store.setInt(key.name, value);
  else if constexpr (std::is_same_v<V, float>) store.setFloat(key.name, value);
  else store.setString(key.name, value);
}
// Lets string keys take a string_view or a literal without building a std::string first.
inline void set(ProgressStore& store, const StringKey& key, std::string_view value) {
  store.setString(key.name, value);
}

// A counter step: read with the key's default, add, write back. Returns the new value. Stops at
// the ends of int rather than wrapping round.
template <AnyKey K>
  requires std::is_same_v<typename K::Value, int>
int add(ProgressStore& store, const K& key, int delta) {
  long long sum = static_cast<long long>(get(store, key)) + delta;
  int value = static_cast<int>(sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : sum);
  store.setInt(key.name, value);
  return value;
}

// Tick time stamps: the decimal digits of a count of 100 ns ticks of the local clock; "0" means
// never.
inline std::string formatTicks(std::uint64_t ticks) { return std::to_string(ticks); }

// Plain decimal digits that fit in 64 bits, nothing else: no sign, no spaces, no overflow.
inline std::optional<std::uint64_t> parseTicks(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The stamp under `key`. The game only ever stores digits; anything else (a file edited by hand,
// a damaged value) reads as 0, "never", so the timer counts as run out. Reading it as "just now"
// or refusing would lock the player out of the daily gift for good; run out only hands over one
// gift early, and the reader then writes a sound stamp.
inline std::uint64_t readStamp(const ProgressStore& store, const StringKey& key) {
  return parseTicks(get(store, key)).value_or(0);
}

inline void writeStamp(ProgressStore& store, const StringKey& key, std::uint64_t ticks) {
  store.setString(key.name, formatTicks(ticks));
}

}  // namespace hb::keys
