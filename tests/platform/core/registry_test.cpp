// The class registry: operations called by name with their one argument, and what happens when
// the argument is of the wrong kind.
#include "core_support.h"

#include <gtest/gtest.h>

namespace hb {
namespace {

using test::Everything;

// Looks up, makes and calls component classes by name, mostly on an Everything held by a bare
// Object outside any scene. That component writes down each operation it receives, so a test can
// see what arrived after the registry matched or converted the argument. Registry::call answers
// with text: empty when the call went through, otherwise the reason it was refused. The classes
// must be in the global registry before a lookup, so registration runs ahead of each test and
// returns early once done.
class RegistryCalls : public ::testing::Test {
 protected:
  void SetUp() override { test::registerCoreTestClasses(); }
};

TEST_F(RegistryCalls, TheClassIsFoundByNameAndByType) {
  const ClassInfo* byName = Registry::global().find("Everything");
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(Registry::global().of<Everything>(), byName);
  auto made = Registry::global().make("Everything");
  ASSERT_NE(made, nullptr);
  EXPECT_NE(dynamic_cast<Everything*>(made.get()), nullptr);
  EXPECT_EQ(made->className(), "Everything");
  // An unknown name gives a null pointer, so callers have to check what make returns.
  EXPECT_EQ(Registry::global().make("Nothing"), nullptr);
}

TEST_F(RegistryCalls, OperationsOfEveryArgumentKindAreCalledByName) {
  Object horse("Horse");
  auto& c = horse.add<Everything>();
  struct Case {
    const char* op;
    ArgValue arg;
    const char* received;
  };
  // Empty braces mean no argument at all, which is not the same as the empty text given to
  // SetName: that one is passed on and arrives as SetName().
  const Case cases[] = {
      {"Reset", {}, "Reset()"},
      {"AddCash", 500, "AddCash(500)"},
      {"AddCash", -3, "AddCash(-3)"},
      {"SetVolume", 0.25f, "SetVolume(0.25)"},
      {"SetVolume", 2, "SetVolume(2)"},  // an integer serves where a number is taken
      {"SetSound", true, "SetSound(true)"},
      {"SetSound", false, "SetSound(false)"},
      {"SetName", std::string("Star"), "SetName(Star)"},
      {"SetName", std::string(""), "SetName()"},
      {"Focus", Ref<Object>(&horse), "Focus(Horse)"},
  };
  for (const Case& k : cases) {
    // Emptied for each case, so a size of 1 shows that this call reached the component exactly
    // once.
    c.calls.clear();
    EXPECT_EQ(Registry::call(c, k.op, k.arg), "") << k.op;
    ASSERT_EQ(c.calls.size(), 1u) << k.op;
    EXPECT_EQ(c.calls[0], k.received);
  }
}

TEST_F(RegistryCalls, AWrongArgumentKindIsRefusedWithAClearMessageAndNothingIsCalled) {
  Object horse("Horse");
  auto& c = horse.add<Everything>();
  struct Case {
    const char* op;
    ArgValue arg;
    const char* message;
  };
  // Conversion goes one way: an integer is accepted as a number, but 2.5 is not cut down to an
  // integer, the text 500 is not parsed and 1 does not count as true.
  const Case cases[] = {
      {"Reset", 5, "Everything.Reset takes no argument, was given an integer"},
      {"AddCash", {}, "Everything.AddCash takes an integer, was given no argument"},
      {"AddCash", 2.5f, "Everything.AddCash takes an integer, was given a number"},
      {"AddCash", std::string("500"), "Everything.AddCash takes an integer, was given a text"},
      {"SetVolume", true, "Everything.SetVolume takes a number, was given true or false"},
      {"SetSound", 1, "Everything.SetSound takes true or false, was given an integer"},
      {"SetName", 7, "Everything.SetName takes a text, was given an integer"},
      {"Focus", std::string("/Horse"), "Everything.Focus takes an object, was given a text"},
      {"Gallop", {}, "Everything has no operation Gallop"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(Registry::call(c, k.op, k.arg), k.message);
  }
  EXPECT_TRUE(c.calls.empty());
}

// Not registered anywhere.
class Stray : public Component {};

TEST_F(RegistryCalls, AnUnregisteredComponentRefusesCalls) {
  Object o("Stray");
  // Adding a class that is not registered works; it is the call by name that has nothing to look
  // in.
  auto& s = o.add<Stray>();
  EXPECT_EQ(Registry::call(s, "Anything"), "the component's class is not registered");
}

TEST_F(RegistryCalls, FieldsShowTheirValuesAsText) {
  Object horse("Horse");
  auto& c = horse.add<Everything>();
  c.count = 3;
  c.speed = 97.5f;
  c.tame = true;
  c.offset = {1.0f, 2.5f, -3.0f};
  c.gait = test::Gait::Canter;
  c.prices = {100, 2500};
  c.target = &horse;
  const ClassInfo* info = c.classInfo();
  // Uses the field without a null check, so it is for names that exist; the missing one is asked
  // for directly at the end.
  auto text = [&](const char* f) { return info->field(f)->text(c); };
  EXPECT_EQ(text("count"), "3");
  EXPECT_EQ(text("speed"), "97.5");
  EXPECT_EQ(text("tame"), "true");
  EXPECT_EQ(text("offset"), "1 2.5 -3");
  EXPECT_EQ(text("gait"), "Canter");
  EXPECT_EQ(text("prices"), "100, 2500");
  EXPECT_EQ(text("target"), "/");  // a parentless object is its own root
  EXPECT_EQ(text("recorder"), "null");
  EXPECT_EQ(info->field("missing"), nullptr);
}

TEST_F(RegistryCalls, RegisteringANameTwiceKeepsTheFirstClassAndItsComponentsWorking) {
  // A registry of its own, so the double registration leaves the global one alone.
  Registry reg;
  reg.add<Everything>("Everything");
  const ClassInfo* first = reg.find("Everything");
  // Made between the two registrations, so it refers to the first class entry. If the second add
  // replaced that entry, the component's class pointer would no longer match what find returns.
  auto made = reg.make("Everything");
  reg.add<Everything>("Everything");
  EXPECT_EQ(reg.find("Everything"), first);
  EXPECT_EQ(made->classInfo(), first);
  EXPECT_EQ(made->classInfo()->name, "Everything");
  EXPECT_EQ(Registry::call(*made, "AddCash", 1), "");
}

}  // namespace
}  // namespace hb
