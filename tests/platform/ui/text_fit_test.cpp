// Text that does not fit its box is shrunk a little, then cut with "…".
#include "platform/ui/text_fit.h"

#include <gtest/gtest.h>

#include <string>

namespace hb {
namespace {

// Every character half the font size wide, so the cases read in characters.
float monospace(std::string_view s, float size, bool) {
  float chars = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
  return chars * size * 0.5f;
}

TEST(TextFit, TextThatDoesNotFitShrinksThenIsCut) {
  struct Case {
    const char* text;
    float box;  // at size 10 a character is 5 wide
    bool keepEnd;
    const char* shown;
    float size;
  };
  const Case cases[] = {
      {"Star", 20, false, "Star", 10},                  // fits exactly
      {"Stars", 20, false, "Stars", 8},                 // a fifth too wide: shrinks to fit
      {"Silver Star", 20, false, "Silv…", 8},           // past the shrink: cut at the smallest size
      {"Silver Star", 30, false, "Silver…", 8},         // no space before the ellipsis
      {"Silver Star", 30, true, "…r Star", 8},          // a field being typed in shows its end
      {"Meadow\nSilver Star", 30, false, "Meadow\nSilver…", 8},  // each line on its own
      {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", 20, false, "\u00e9\u00e9\u00e9\u00e9…", 8},  // whole characters
      {"Silver Star", 0, false, "Silver Star", 10},     // a box of no width is not measured
      {"Silver Star", 3, false, "…", 8},                // not even one character fits
  };
  for (const Case& c : cases) {
    FittedText f = fitText(c.text, 10, false, c.box, monospace, c.keepEnd);
    EXPECT_EQ(f.text, c.shown) << c.text << " in " << c.box;
    EXPECT_FLOAT_EQ(f.fontSize, c.size) << c.text << " in " << c.box;
    EXPECT_EQ(f.shortened, f.text != c.text || f.fontSize != 10) << c.text;
  }
}

TEST(TextFit, TheEstimateNeverLetsACutLineOverflow) {
  const std::string names[] = {"Sir Galloping Thunderhooves of the Northern Meadows", "WWWWWWWWWWWWWWWWWWWWWWWWWW",
                               "iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii", "\u99ac\u99ac\u99ac\u99ac\u99ac\u99ac\u99ac\u99ac\u99ac\u99ac"};
  for (const std::string& n : names) {
    for (bool bold : {false, true}) {
      FittedText f = fitText(n, 44, bold, 420, estimateTextWidth);
      EXPECT_LE(estimateTextWidth(f.text, f.fontSize, bold), 420.0f) << n;
      EXPECT_GE(f.fontSize, 44 * kMinTextShrink) << n;
    }
  }
  // Wide letters are wider than narrow ones, and bold wider than regular.
  EXPECT_GT(estimateTextWidth("WWW", 40, false), 2 * estimateTextWidth("iii", 40, false));
  EXPECT_GT(estimateTextWidth("Star", 40, true), estimateTextWidth("Star", 40, false));
}

}  // namespace
}  // namespace hb
