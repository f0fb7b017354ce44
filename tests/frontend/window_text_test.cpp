// Window options and text layout (no GL needed: the font metrics come from SDL2_ttf).
#include "frontend/glyph_cache.h"
#include "frontend/ui_renderer.h"
#include "frontend/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace hb::fe {
namespace {

// Checks window options and text layout without ending up with an open window. Size strings go
// through parseWindowSize and raw bytes through decodeUtf8. Text commands built by a fixture go
// through layoutText, whose lines then feed caretRect. The layout tests compare measured widths
// with loose ranges or with each other, so they do not depend on exact font metrics.
TEST(WindowSize, ParsesWidthByHeight) {
  struct Case {
    const char* text;
    std::optional<glm::ivec2> want;
  };
  // Either case of the separator works, but both numbers must be there and nothing may be left
  // over. 8x8 and 99999x720 are well formed and still refused, so a size is bounded at both ends.
  const Case cases[] = {
      {"1280x720", glm::ivec2(1280, 720)}, {"640X360", glm::ivec2(640, 360)}, {"1280", std::nullopt},
      {"x720", std::nullopt},              {"1280x", std::nullopt},           {"12a0x720", std::nullopt},
      {"-5x720", std::nullopt},            {"8x8", std::nullopt},             {"99999x720", std::nullopt},
      {"1280x720x3", std::nullopt},        {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseWindowSize(c.text), c.want) << c.text;
}

// Sets an environment variable for one scope.
class EnvOverride {
 public:
  EnvOverride(const char* name, const char* value) : name_(name) {
    // The old value is copied before the variable changes, because the pointer from getenv may not
    // survive setenv or unsetenv.
    if (const char* old = std::getenv(name)) old_ = old;
    // A null value removes the variable, which is not the same as setting it to an empty string.
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // Puts back what the constructor found. A variable that was not set is removed again rather than
  // left empty.
  ~EnvOverride() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive this object; string literals do.
  const char* name_;
  // Empty when the variable was not set before.
  std::optional<std::string> old_;
};

TEST(Window, WithoutADisplayItSaysWhatToDo) {
  // SDL can find a display through either of the first two variables, and the third can force a
  // driver that needs none, so all three must go. They are declared before the window, so the
  // environment comes back only after the window is destroyed.
  EnvOverride display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr), driver("SDL_VIDEODRIVER", nullptr);
  Window w;
  std::string error;
  WindowOptions o;
  EXPECT_FALSE(w.open(o, error));
  EXPECT_FALSE(w.isOpen());
  EXPECT_NE(error.find("no display"), std::string::npos) << error;
  EXPECT_NE(error.find("--offscreen"), std::string::npos) << error;
}

TEST(Utf8, DecodesAndReplacesBrokenBytes) {
  std::vector<int> offsets;
  // The characters take 1, 2, 3 and 4 bytes, and each offset is the byte where one starts: 0,
  // 0+1=1, 1+2=3, 3+3=6.
  auto cps = decodeUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x90\xB4", &offsets);
  EXPECT_EQ(cps, (std::vector<uint32_t>{'a', 0xE9, 0x20AC, 0x1F434}));
  EXPECT_EQ(offsets, (std::vector<int>{0, 1, 3, 6}));
  EXPECT_EQ(decodeUtf8("\xC3"), std::vector<uint32_t>{0xFFFD}) << "cut short";
  EXPECT_EQ(decodeUtf8("\xC0\xAF"), (std::vector<uint32_t>{0xFFFD, 0xFFFD})) << "overlong";
  // A rejected sequence costs one replacement per byte, and decoding picks up again at the x.
  EXPECT_EQ(decodeUtf8("\xED\xA0\x80x"), (std::vector<uint32_t>{0xFFFD, 0xFFFD, 0xFFFD, 'x'})) << "surrogate";
  EXPECT_EQ(decodeUtf8("\x80z"), (std::vector<uint32_t>{0xFFFD, 'z'}));
}

class TextLayoutTest : public ::testing::Test {
 protected:
  // Skipping here keeps the test body from running with a cache that has no fonts.
  void SetUp() override {
    std::string error;
    if (!cache.init(error)) GTEST_SKIP() << error;
  }
  // Top alignment makes the first line's top equal the rect's y. The size of 20 must match the one
  // the tests pass to caretRect.
  UiCommand text(std::string s, UiRect r, TextAlignH h = TextAlignH::Left, bool wrap = false) {
    UiCommand c;
    c.kind = UiCommandKind::Text;
    c.text = std::move(s);
    c.rect = r;
    c.pixelSize = 20;
    c.alignH = h;
    c.alignV = TextAlignV::Top;
    c.wrap = wrap;
    return c;
  }
  GlyphCache cache;
};

TEST_F(TextLayoutTest, AlignsInsideTheRect) {
  UiRect r{100, 50, 400, 40};
  TextLayout left = layoutText(cache, text("Gallop", r));
  TextLayout centre = layoutText(cache, text("Gallop", r, TextAlignH::Center));
  TextLayout right = layoutText(cache, text("Gallop", r, TextAlignH::Right));
  ASSERT_EQ(left.lines.size(), 1u);
  // The width comes from the font, so the other positions derive from it. With a width of 60, the
  // centred line would start at 100+(400-60)/2=270 and the right-aligned one at 440.
  float w = left.lines[0].width;
  EXPECT_GT(w, 40.0f);
  EXPECT_LT(w, 120.0f);
  EXPECT_FLOAT_EQ(left.lines[0].x, 100.0f);
  EXPECT_NEAR(centre.lines[0].x, 100.0f + (400.0f - w) / 2.0f, 0.01f);
  EXPECT_NEAR(right.lines[0].x + right.lines[0].width, 500.0f, 0.01f);
  EXPECT_FLOAT_EQ(left.lines[0].top, 50.0f);
}

TEST_F(TextLayoutTest, WrapsAtSpacesAndBreaksAtNewlines) {
  TextLayout one = layoutText(cache, text("the quick brown horse jumps", {0, 0, 2000, 100}, TextAlignH::Left, true));
  EXPECT_EQ(one.lines.size(), 1u) << "fits: no wrap";
  TextLayout wrapped = layoutText(cache, text("the quick brown horse jumps", {0, 0, 110, 300}, TextAlignH::Left, true));
  ASSERT_GE(wrapped.lines.size(), 3u);
  for (const TextLine& l : wrapped.lines) EXPECT_LE(l.width, 110.0f) << "a line runs past the rect";
  // No glyphs are lost apart from the spaces the breaks took.
  size_t glyphs = 0;
  for (const TextLine& l : wrapped.lines) glyphs += l.count;
  // The text has 27 characters. Broken into three lines it loses two spaces, which leaves 25
  // glyphs.
  EXPECT_EQ(glyphs, std::string("the quick brown horse jumps").size() - (wrapped.lines.size() - 1));
  EXPECT_GT(wrapped.lines[1].top, wrapped.lines[0].top);
  TextLayout lines = layoutText(cache, text("oats\ncarrot\n", {0, 0, 500, 100}));
  // Wrapping is off, so only the newlines break. The last one opens an empty third line.
  EXPECT_EQ(lines.lines.size(), 3u);
  TextLayout longWord = layoutText(cache, text("Supercalifragilistic", {0, 0, 60, 300}, TextAlignH::Left, true));
  EXPECT_GE(longWord.lines.size(), 2u) << "a word wider than the rect is broken";
}

// The sizes share one font per weight: a size gives the same widths, kerning and glyphs however
// many other sizes were used in between.
TEST_F(TextLayoutTest, EachSizeMeasuresAndDrawsTheSameWhateverWasUsedBefore) {
  // A second cache that uses nothing but the 20 pixel regular font gives the reference values.
  GlyphCache alone;
  std::string error;
  ASSERT_TRUE(alone.init(error)) << error;
  const std::string words = "AVATAR Wave Tj";
  // Returns each glyph's size, offsets and, on its first use, its pixels. A repeated letter yields
  // only the four numbers, so the shared cache must not pass its 20 pixel font through here before
  // the final comparison.
  auto glyphs = [](GlyphCache& c, int font, const std::string& s) {
    std::vector<std::vector<uint8_t>> out;
    c.takeUploads();  // what went before
    for (uint32_t cp : decodeUtf8(s)) {
      const GlyphCache::Raster* r = c.raster(font, cp);
      std::vector<uint8_t> g = {static_cast<uint8_t>(r->w), static_cast<uint8_t>(r->h), static_cast<uint8_t>(r->dx),
                                static_cast<uint8_t>(r->dy)};
      // A glyph met before in this text is in the atlas already: its pixels went with its first upload.
      for (const GlyphCache::Upload& u : c.takeUploads())
        for (int y = 0; y < r->h; ++y)
          for (int x = 0; x < r->w; ++x) g.push_back(u.pixels[static_cast<size_t>(y) * u.w + x]);
      out.push_back(std::move(g));
    }
    return out;
  };
  const float wantWidth = measureText(alone, words, 20, false);
  const auto wantGlyphs = glyphs(alone, alone.font(false, 20), words);
  // The shared cache goes through other sizes and weights first, and between each use.
  EXPECT_GT(measureText(cache, words, 48, true), 2.0f * wantWidth);
  EXPECT_LT(measureText(cache, words, 13, false), wantWidth);
  // Taken before the other sizes are used, so the handle itself must stay good through them.
  const int font20 = cache.font(false, 20);
  glyphs(cache, cache.font(true, 31), words);
  EXPECT_FLOAT_EQ(measureText(cache, words, 20, false), wantWidth);
  glyphs(cache, cache.font(false, 9), words);
  EXPECT_EQ(glyphs(cache, font20, words), wantGlyphs);
  EXPECT_EQ(cache.info(font20).lineSkip, alone.info(alone.font(false, 20)).lineSkip);
}

TEST_F(TextLayoutTest, CaretStandsBetweenGlyphs) {
  UiCommand c = text("Stormy", {10, 10, 300, 30});
  TextLayout layout = layoutText(cache, c);
  float prev = -1.0f;
  // Six letters have seven caret places, the last one after the final letter.
  for (int i = 0; i <= 6; ++i) {
    UiRect r = caretRect(layout, i, c.pixelSize);
    EXPECT_GT(r.x, prev) << "the caret moves right as the index grows";
    prev = r.x;
    EXPECT_GT(r.h, 10.0f);
  }
  EXPECT_NEAR(caretRect(layout, 0, 20).x, 10.0f, 1.5f);
  EXPECT_NEAR(caretRect(layout, 6, 20).x, 10.0f + layout.lines[0].width, 2.5f);
  // An empty field centred: the caret sits in the middle.
  UiCommand empty = text("", {0, 0, 200, 30}, TextAlignH::Center);
  EXPECT_NEAR(caretRect(layoutText(cache, empty), 0, 20).x, 100.0f, 1.5f);
  // The caret after a newline is on the second line.
  TextLayout two = layoutText(cache, text("ab\ncd", {0, 0, 300, 100}));
  // Index 2 is the end of the first line, before the newline; index 3 is just after it.
  EXPECT_GT(caretRect(two, 3, 20).y, caretRect(two, 2, 20).y);
}

}  // namespace
}  // namespace hb::fe
