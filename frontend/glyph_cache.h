#pragma once
// Text glyphs from the system font (DejaVu), rendered once per size with SDL2_ttf into one atlas.
// Glyphs are made the first time they are drawn, so start-up costs nothing. Each weight's font
// file is opened once and set to the size asked for, so a new size costs no new copy of the font.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace hb::fe {

inline constexpr const char* kFontRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kFontBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Decodes UTF-8; each byte of a broken sequence gives U+FFFD. `offsets` (if given) gets each code point's byte offset.
std::vector<uint32_t> decodeUtf8(std::string_view text, std::vector<int>* offsets = nullptr);

class GlyphCache {
 public:
  static constexpr int kAtlasSize = 1024;

  struct Metrics {
    float advance = 0;
    int minX = 0;  // left bearing, as the font says
  };
  struct Raster {
    int x = 0, y = 0;    // place in the atlas
    int w = 0, h = 0;    // 0 for blank glyphs (space)
    int dx = 0, dy = 0;  // offset from the pen position and the line top
  };
  struct FontInfo {
    bool bold = false;
    int size = 0;  // pixels
    int ascent = 0;
    int descent = 0;  // negative
    int lineSkip = 0;
  };

  GlyphCache() = default;
  ~GlyphCache();
  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;

  // Starts SDL2_ttf and checks the font files; false with `error` when they are missing.
  bool init(std::string& error);
  void shutdown();
  bool ready() const { return ready_; }

  // A font of a size (6..256 pixels), opened on first use; -1 when it cannot be opened.
  int font(bool bold, float pixelSize);
  const FontInfo& info(int font) const { return fonts_[static_cast<size_t>(font)]; }
  const Metrics& metrics(int font, uint32_t codepoint);
  int kerning(int font, uint32_t previous, uint32_t codepoint);
  // The glyph in the atlas, rendering it now if needed; nullptr when the atlas is full (draw what
  // is queued, then resetAtlas() and ask again).
  const Raster* raster(int font, uint32_t codepoint);
  void resetAtlas();

  // A glyph rendered since the last takeUploads(), for the atlas texture: its place and its
  // coverage (one byte a pixel), with the one-pixel gap right of and below it cleared, so a
  // glyph drawn where an older one was before the atlas started afresh shows nothing of it. The
  // cache keeps no copy of the atlas: the texture is the only one.
  struct Upload {
    int x = 0, y = 0, w = 0, h = 0;
    std::vector<uint8_t> pixels;  // w * h, rows top to bottom
  };
  bool dirty() const { return !uploads_.empty(); }
  std::vector<Upload> takeUploads() { return std::exchange(uploads_, {}); }
  int atlasResets() const { return resets_; }

 private:
  static uint64_t key(int font, uint32_t cp) { return (static_cast<uint64_t>(font) << 32) | cp; }
  // The weight's font set to the font's size.
  TTF_Font* use(int font);
  uint32_t provided(int font, uint32_t cp);

  bool ready_ = false;
  bool ttfStarted_ = false;
  TTF_Font* faces_[2] = {nullptr, nullptr};  // regular, bold: opened on first use
  int faceSize_[2] = {0, 0};                  // the size each is set to now
  std::vector<FontInfo> fonts_;
  std::unordered_map<int, int> fontBySize_;  // (bold, size) -> index
  std::unordered_map<uint64_t, Metrics> metrics_;
  std::unordered_map<uint64_t, int> kerning_;  // (font, previous, codepoint) -> pixels
  std::unordered_map<uint64_t, Raster> rasters_;
  std::vector<Upload> uploads_;
  int penX_ = 1, penY_ = 1, rowH_ = 0;
  int resets_ = 0;
};

}  // namespace hb::fe
