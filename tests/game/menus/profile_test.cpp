// The profile dialog (name and flag) and the rating prompt, on the real scene file.
#include "menu_fixture.h"

namespace hb::test {
namespace {

// The cap counts UTF-8 characters, not bytes: the 24 stars that are kept take 72 bytes. Blanks
// inside a name stay, and a name of blanks alone, tabs and newlines included, comes out empty.
TEST(CleanName, TrimsBlanksAndCapsAtWholeCharacters) {
  struct Case {
    std::string typed;
    std::string kept;
  } cases[] = {
      {"  Rosie ", "Rosie"},
      {"   ", ""},
      {"\t\n", ""},
      {"Silver Star", "Silver Star"},
      {std::string(30, 'a'), std::string(24, 'a')},
      // 23 letters, then a two-byte letter: 24 characters, kept whole.
      {std::string(23, 'b') + "\xC3\xA9" + "xyz", std::string(23, 'b') + "\xC3\xA9"},
      // 24 three-byte characters and more: cut after the 24th, never inside one.
      {[] { std::string s; for (int i = 0; i < 26; ++i) s += "\xE2\x98\x85"; return s; }(),
       [] { std::string s; for (int i = 0; i < 24; ++i) s += "\xE2\x98\x85"; return s; }()},
      // The cut lands after a blank: the blank goes too.
      {std::string(23, 'c') + " dd", std::string(23, 'c')},
  };
  for (const Case& c : cases) EXPECT_EQ(menus::cleanName(c.typed), c.kept) << c.typed;
}

class ProfileTest : public MenuTest {
 protected:
  void openProfile() {
    open();
    click("/Canvas/MainPanel/TopBar/Profile");
    engine.frame(kFrame);
  }
  // Replaces the whole content of the field, so each call is a new name and not more letters on
  // the old one.
  void type(std::string_view name) { obj("/Canvas/ProfileDialog/Panel/NameField").get<InputField>()->setText(std::string(name)); }
  // Runs a frame before reading the button, so the answer takes in whatever was typed or picked
  // since the last one.
  bool canSave() {
    engine.frame(kFrame);
    return interactable("/Canvas/ProfileDialog/Panel/OkBtn");
  }
  EnterNameAndFlagScript& profile() const { return single<EnterNameAndFlagScript>(); }
};

TEST_F(ProfileTest, SaveNeedsAPickedFlagAndANameOfMoreThanBlanks) {
  openProfile();
  EXPECT_EQ(text("/Canvas/MainPanel/TopBar/Profile/Name"), "abc");
  type("Rosie");
  EXPECT_FALSE(canSave());  // a name alone is not enough
  // The flag stays picked from here on, so the refusals further down are due to the name alone.
  click("/Canvas/ProfileDialog/Panel/FlagGrid/Choice6");
  EXPECT_TRUE(shown("/Canvas/ProfileDialog/Panel/FlagGrid/Choice6/Mark"));
  EXPECT_TRUE(canSave());
  type("    ");
  EXPECT_FALSE(canSave());
  profile().OkBtnClicked();  // even when called directly, nothing is stored
  EXPECT_EQ(keys::get(*store, keys::Name), "abc");
  type("");
  EXPECT_FALSE(canSave());
}

// Two flags are picked in a row to show that the last one wins: 7 is stored, and the mark on 2 is
// gone.
TEST_F(ProfileTest, SavingStoresTheCleanedNameAndShowsItWithTheFlag) {
  openProfile();
  type("  Silver Star  ");
  click("/Canvas/ProfileDialog/Panel/FlagGrid/Choice2");
  click("/Canvas/ProfileDialog/Panel/FlagGrid/Choice7");
  ASSERT_TRUE(canSave());
  click("/Canvas/ProfileDialog/Panel/OkBtn");
  EXPECT_EQ(keys::get(*store, keys::Name), "Silver Star");
  EXPECT_EQ(stored(keys::Flag), 7);
  EXPECT_EQ(stored(keys::Tutorial), 1);
  EXPECT_EQ(text("/Canvas/MainPanel/TopBar/Profile/Name"), "Silver Star");
  for (int f = 0; f < 10; ++f) {
    EXPECT_EQ(shown(fmt::format("/Canvas/MainPanel/TopBar/Profile/Flags/Flag{}", f)), f == 7) << f;
    // Saving has closed the dialog, so shown() would be false for every mark. activeSelf() reads
    // the mark's own switch whatever its parents do.
    EXPECT_EQ(obj(fmt::format("/Canvas/ProfileDialog/Panel/FlagGrid/Choice{}/Mark", f)).activeSelf(), f == 7) << f;
  }
  EXPECT_FALSE(shown("/Canvas/ProfileDialog"));
  // The next visit starts with the name in the field.
  open();
  EXPECT_EQ(obj("/Canvas/ProfileDialog/Panel/NameField").get<InputField>()->text(), "Silver Star");
}

// Flags run from 0 to 9. The numbers just past both ends leave Count at 0.
TEST_F(ProfileTest, FlagNumbersOutsideTheTableAreRefused) {
  openProfile();
  profile().EnterNamesFlags(10);
  profile().EnterNamesFlags(-1);
  EXPECT_EQ(profile().Count, 0);
  EXPECT_TRUE(log.contains("no flag 10"));
}

class RatingTest : public MenuTest {
 protected:
  RateUsScript& rating() const { return single<RateUsScript>(); }
  // Counts the lit stars without telling which they are; each shown() adds 0 or 1.
  int lit() const {
    int n = 0;
    for (int k = 1; k <= 5; ++k) n += shown(fmt::format("/Canvas/RateDialog/Panel/Stars/Star{}/Lit", k));
    return n;
  }
  // A stored count of 2 makes this an asking start, so one open() is enough to bring up the
  // prompt.
  void openRating() {
    set(keys::RatedOK, 2);
    open();
    ASSERT_TRUE(shown("/Canvas/RateDialog"));
  }
};

TEST_F(RatingTest, ThreeStarsThankAndCloseAndThePromptComesBack) {
  openRating();
  click("/Canvas/RateDialog/Panel/Stars/Star3");
  EXPECT_EQ(lit(), 3);
  EXPECT_EQ(text("/Canvas/RateDialog/Panel/Thanks"), "Thanks For Yor Rating!!!");
  // The two runs bracket the closing delay: still open after 0.45 s of game time, closed by 0.55
  // s.
  runFor(0.45);
  EXPECT_TRUE(shown("/Canvas/RateDialog"));
  runFor(0.1);
  EXPECT_FALSE(shown("/Canvas/RateDialog"));
  EXPECT_TRUE(links.opened.empty());
  open();  // 3rd start: odd
  open();  // 4th start: asked again
  EXPECT_TRUE(shown("/Canvas/RateDialog"));
}

TEST_F(RatingTest, FiveStarsOpenTheStorePageAndEndThePrompt) {
  openRating();
  click("/Canvas/RateDialog/Panel/Stars/Star5");
  EXPECT_EQ(lit(), 5);
  EXPECT_EQ(links.opened, std::vector<std::string>{storePageLink()});
  EXPECT_EQ(stored(keys::AlreadyRated), 1);
  // Well past the delay that closes the dialog after three stars, so five stars must not start
  // that timer.
  runFor(1.0);
  EXPECT_TRUE(shown("/Canvas/RateDialog"));  // the player closes it
  // Four more starts take in two even ones, on which a player who had not rated would be asked
  // again.
  for (int i = 0; i < 4; ++i) {
    open();
    EXPECT_FALSE(shown("/Canvas/RateDialog"));
  }
}

// 0 and 6 sit just outside the range on either side. Neither lights a star, and 6 does not pass
// for a top rating that opens the store page.
TEST_F(RatingTest, StarCountsOutsideOneToFiveAreRefused) {
  openRating();
  rating().StarsClick(6);
  rating().StarsClick(0);
  EXPECT_EQ(lit(), 0);
  EXPECT_TRUE(links.opened.empty());
}

}  // namespace
}  // namespace hb::test
