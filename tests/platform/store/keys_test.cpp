// The game's key table lives in game/state/keys.h; it is header-only and needs nothing but the
// progress store, so it is tested here beside the store.
#include "game/state/keys.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace hb {
namespace {

using ProgressType = ProgressStore::Type;

// Every fixed key of a fresh installation with the default its readers pass, written out by hand.
struct KeyRow {
  // The key as it is written in the file, spelled out here so that a renamed constant cannot slip
  // through.
  const char* name;
  ProgressType type;
  // The default in the text form fmt gives it: the float 100 is "100", without a decimal point.
  const char* def;
};
// Changing a default or a key name in the game's table must be matched here by hand. The
// repetition is the check: a table derived from the constants would agree with any mistake in
// them.
const KeyRow kExpected[] = {
    {"CurrentLevel", ProgressType::Int, "1"},      {"totalLevels", ProgressType::Int, "1"},
    {"SelectedMode", ProgressType::Int, "1"},      {"NameSelected", ProgressType::Int, "0"},
    {"Tutorial", ProgressType::Int, "0"},          {"Cash", ProgressType::Int, "0"},
    {"Diamond", ProgressType::Int, "0"},           {"HealthGameplay", ProgressType::Float, "100"},
    {"HealthAttribute", ProgressType::Int, "1"},   {"UpgradeHealthCash", ProgressType::Int, "100"},
    {"DefenceAttribute", ProgressType::Int, "1"},  {"UpgradeDefenceCash", ProgressType::Int, "100"},
    {"Defence", ProgressType::Int, "5"},           {"AttackAttribute", ProgressType::Int, "1"},
    {"UpgradeAttackCash", ProgressType::Int, "100"}, {"Attack", ProgressType::Int, "10"},
    {"Experience", ProgressType::Float, "0"},      {"TotalExperience", ProgressType::Float, "1000"},
    {"PlayerLevel", ProgressType::Int, "1"},       {"SelectedBus", ProgressType::Int, "1"},
    {"HorseName", ProgressType::String, "abc"},    {"Name", ProgressType::String, "abc"},
    {"Flag", ProgressType::Int, "0"},              {"Sound", ProgressType::Int, "0"},
    {"Quality", ProgressType::Int, "1"},           {"AlreadyRated", ProgressType::Int, "0"},
    {"RatedOK", ProgressType::Int, "1"},           {"DayNo", ProgressType::Int, "1"},
    {"LastChestOpen", ProgressType::String, "0"},  {"CompleteQuestNo", ProgressType::Int, "0"},
    {"TotalCompleteQuest", ProgressType::Float, "0"}, {"Task1Completed", ProgressType::Int, "0"},
    {"Task2Completed", ProgressType::Int, "0"},    {"Task3Completed", ProgressType::Int, "0"},
    {"Task4Completed", ProgressType::Int, "0"},    {"Task5Completed", ProgressType::Int, "0"},
    {"Distance2", ProgressType::Float, "0"},       {"Distance5", ProgressType::Float, "0"},
    {"HuntedAnimals", ProgressType::Int, "0"},     {"AnimalsKilled", ProgressType::Int, "0"},
    {"RabbitsKilled", ProgressType::Int, "0"},     {"FoxKilled", ProgressType::Int, "0"},
    {"DeerKilled", ProgressType::Int, "0"},        {"IbexKilled", ProgressType::Int, "0"},
    {"PigKilled", ProgressType::Int, "0"},         {"BearKilled", ProgressType::Int, "0"},
    {"LastChestOpen1", ProgressType::String, "0"}, {"FreeModeBackup", ProgressType::Int, "0"},
    {"FreeRideFromMainMenu", ProgressType::Int, "0"}, {"FreeRideFromGamePlay", ProgressType::Int, "0"},
    {"collect", ProgressType::Int, "0"},           {"CollectClick", ProgressType::Int, "0"},
    {"UserCash", ProgressType::Int, "0"},          {"ImageName", ProgressType::Int, "0"},
    // Kept beside the schema: what the quests owe and the calendar's own period stamp.
    {"Task1Collected", ProgressType::Int, "1"},    {"Task2Collected", ProgressType::Int, "1"},
    {"Task3Collected", ProgressType::Int, "1"},    {"Task4Collected", ProgressType::Int, "1"},
    {"Task5Collected", ProgressType::Int, "1"},    {"LastCalendarOpen", ProgressType::String, "0"},
};

// What a fresh store reads for the key constant of that name, as text, or "<missing>".
std::pair<ProgressType, std::string> freshRead(const ProgressStore& store, std::string_view name) {
  // The tables are separate because their constants have different value types. The table in which
  // the name is found decides the type reported.
  for (const auto& k : keys::kFixedIntKeys) {
    if (k.name == name) return {ProgressType::Int, fmt::format("{}", keys::get(store, k))};
  }
  for (const auto& k : keys::kFixedFloatKeys) {
    if (k.name == name) return {ProgressType::Float, fmt::format("{}", keys::get(store, k))};
  }
  for (const auto& k : keys::kFixedStringKeys) {
    if (k.name == name) return {ProgressType::String, keys::get(store, k)};
  }
  // No row expects this text as its default, so a name without a constant fails the value
  // comparison, whatever type is returned with it.
  return {ProgressType::Int, "<missing>"};
}

TEST(ProgressKeys, AFreshStoreReadsEveryFixedKeyAsItsDefault) {
  // Nothing is set in this store before the reads, so each value can only come from the default in
  // the key constant.
  auto store = ProgressStore::inMemory();
  std::set<std::string> expectedNames;
  for (const KeyRow& row : kExpected) {
    SCOPED_TRACE(row.name);
    expectedNames.insert(row.name);
    auto [type, value] = freshRead(*store, row.name);
    EXPECT_EQ(value, row.def);
    // Compared by name so that a failure prints a word; the std::string on one side makes it a
    // comparison of contents.
    EXPECT_EQ(typeName(type), std::string(typeName(row.type)));
  }
  // And no constant the table does not know (a misspelt twin would split a key in two).
  std::set<std::string> constants;
  // emplace reports false for a name already in the set. All three loops fill the same set, so a
  // name used once as an int and once as a float is caught too.
  for (const auto& k : keys::kFixedIntKeys) EXPECT_TRUE(constants.emplace(k.name).second) << k.name;
  for (const auto& k : keys::kFixedFloatKeys) EXPECT_TRUE(constants.emplace(k.name).second) << k.name;
  for (const auto& k : keys::kFixedStringKeys) EXPECT_TRUE(constants.emplace(k.name).second) << k.name;
  // Together with the loop over the rows this checks both directions: no row without a constant
  // and no constant without a row.
  EXPECT_EQ(constants, expectedNames);
  EXPECT_TRUE(store->dump().empty()) << "reading writes nothing";
}

TEST(ProgressKeys, RunTimeKeysAreBuiltExactly) {
  EXPECT_EQ(keys::busStatus(3), "Bus3Status");
  EXPECT_EQ(keys::busStatus(10), "Bus10Status");
  EXPECT_EQ(keys::currentLevelForMode(1), "CurrentLevel1");
  EXPECT_EQ(keys::skillLocked(2), "SkillLocked2");
  // The odd spelling is part of the stored key. With another spelling, values saved under this one
  // would no longer be found.
  EXPECT_EQ(keys::clickReward(3), "click3rewrd");
  // The built key must give the same text as the fixed Task4Completed key, or one task's state
  // would be kept in two places.
  EXPECT_EQ(keys::taskCompleted(4).name, "Task4Completed");

  auto store = ProgressStore::inMemory();
  // Nothing is stored yet, so these two reads show the defaults that the built keys carry: 1 for a
  // mode's level and 0 for a bus.
  EXPECT_EQ(keys::get(*store, keys::currentLevelForModeKey(1)), 1) << "the joystick's level key reads 1";
  EXPECT_EQ(keys::get(*store, keys::busStatusKey(4)), 0);
  keys::set(*store, keys::busStatusKey(4), 1);
  // Read back through the store with the key written out, which proves the text of the key and not
  // only that set and get agree with each other.
  EXPECT_EQ(store->getInt("Bus4Status"), 1);
  keys::set(*store, keys::clickRewardKey(7), 2);
  EXPECT_EQ(store->getInt("click7rewrd"), 2);
}

TEST(ProgressKeys, TypedHelpersUseTheKeysTypeAndDefault) {
  auto store = ProgressStore::inMemory();
  // The value's type in the store follows the key constant, so a later get with the same constant
  // finds the type it asks for.
  keys::set(*store, keys::HealthGameplay, 120.f);
  keys::set(*store, keys::HorseName, "Storm");
  keys::set(*store, keys::CurrentLevel, 5);
  EXPECT_EQ(store->typeOf("HealthGameplay"), ProgressType::Float);
  EXPECT_EQ(store->typeOf("HorseName"), ProgressType::String);
  EXPECT_EQ(keys::get(*store, keys::HealthGameplay), 120.f);
  EXPECT_EQ(keys::get(*store, keys::HorseName), "Storm");
  EXPECT_EQ(keys::get(*store, keys::CurrentLevel), 5);

  // Counters: read with the default, add, write back.
  EXPECT_EQ(keys::add(*store, keys::RatedOK, 1), 2) << "starts from its default 1";
  EXPECT_EQ(keys::add(*store, keys::Cash, 100), 100);
  // A negative amount subtracts: 100 - 30 leaves 70, and add returns the new total that the next
  // get must see.
  EXPECT_EQ(keys::add(*store, keys::Cash, -30), 70);
  EXPECT_EQ(keys::get(*store, keys::Cash), 70);
  EXPECT_EQ(keys::add(*store, keys::busStatusKey(2), 1), 1);
  // Five below the top, so adding 1000 would overflow an int, which is undefined behaviour in C++.
  // The sum has to be limited before it is formed as an int.
  keys::set(*store, keys::Cash, INT_MAX - 5);
  EXPECT_EQ(keys::add(*store, keys::Cash, 1000), INT_MAX) << "stops at the end instead of wrapping";
}

TEST(ProgressKeys, TickStampsParseOnlyPlainDigitsThatFit) {
  struct Case {
    const char* text;
    // nullopt sets refused text apart from "0", which is a valid stamp.
    std::optional<std::uint64_t> expected;
  };
  // The whole text must be digits. Signs and surrounding spaces are refused although strtoull
  // would take a sign or a leading space. The limit is tested on both sides: the largest 64-bit
  // value passes and the next number does not.
  const Case cases[] = {
      {"638500000000000000", 638500000000000000ull},
      {"0", 0ull},
      {"18446744073709551615", UINT64_MAX},
      {"007", 7ull},
      {"", std::nullopt},
      {"-5", std::nullopt},
      {"+5", std::nullopt},
      {"12a", std::nullopt},
      {" 12", std::nullopt},
      {"12 ", std::nullopt},
      {"1.5", std::nullopt},
      {"18446744073709551616", std::nullopt},     // one past the top
      {"99999999999999999999999", std::nullopt},  // far past it
  };
  for (const Case& c : cases) {
    // The quotes make a leading or trailing space visible in a failure message.
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    EXPECT_EQ(keys::parseTicks(c.text), c.expected);
  }
  // The cast gives all four elements one type. std::uint64_t may be unsigned long, and the loop's
  // list cannot be deduced from a mix of that and unsigned long long.
  for (std::uint64_t t : {0ull, 1ull, 638500000000000000ull, static_cast<unsigned long long>(UINT64_MAX)}) {
    EXPECT_EQ(keys::parseTicks(keys::formatTicks(t)), t);
  }
  EXPECT_EQ(keys::formatTicks(638500000000000000ull), "638500000000000000");
}

TEST(ProgressKeys, ADamagedStampReadsAsNeverSoTheTimerHasRunOut) {
  auto store = ProgressStore::inMemory();
  // The key's default is the text "0", so a stamp that was never written reads as 0.
  EXPECT_EQ(keys::readStamp(*store, keys::LastChestOpen1), 0u) << "never opened";
  keys::writeStamp(*store, keys::LastChestOpen1, 638500000000000000ull);
  // Stamps are stored as decimal text, since the store's int type is too small for them.
  EXPECT_EQ(store->getString("LastChestOpen1", ""), "638500000000000000");
  EXPECT_EQ(keys::readStamp(*store, keys::LastChestOpen1), 638500000000000000ull);
  // The last text begins with good digits but has a space inside: it must be refused as a whole,
  // not read as 6385.
  for (const char* damaged : {"", "abc", "-1", "99999999999999999999999", "6385 0000"}) {
    store->setString("LastChestOpen", damaged);
    EXPECT_EQ(keys::readStamp(*store, keys::LastChestOpen), 0u) << damaged;
  }
  store->setInt("LastChestOpen", 5);  // stored under the wrong type
  // The store gives the key's default for a value of another type, so the 5 is not taken for a
  // stamp.
  EXPECT_EQ(keys::readStamp(*store, keys::LastChestOpen), 0u);
}

}  // namespace
}  // namespace hb
