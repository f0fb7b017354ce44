/*
 * Decodes UTF-8 and serves glyph measurements and bitmaps from SDL2_ttf, remembering each answer.
 * font() turns a weight and size into an index, which metrics(), kerning() and raster() then take
 * as part of their keys. All sizes of a weight share one open face, so those methods go through
 * use() to set the size before asking the library anything. raster() also packs the glyph into
 * atlas rows and queues its pixels in uploads_ for the texture's owner to collect.
 */
#include "frontend/glyph_cache.h"

#include "platform/core/log.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace hb::fe {

// Each pass reads one lead byte and tests its continuation bytes, with cp and len preset to U+FFFD
// and 1 so that whatever matches no branch consumes a single byte. For example E2 82 AC gives (2
// << 12) | (2 << 6) | 0x2C = 0x20AC.
std::vector<uint32_t> decodeUtf8(std::string_view s, std::vector<int>* offsets) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  if (offsets) offsets->clear();
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    uint32_t cp = 0xFFFD;
    size_t len = 1;
    // The bounds test comes first, so a sequence cut off by the end of the text counts as broken
    // and is not read past.
    auto cont = [&](size_t k) { return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80; };
    if (b < 0x80) {
      cp = b;
    } else if ((b & 0xE0) == 0xC0 && cont(1)) {
      cp = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
      len = 2;
      // An overlong form: C0 80 would decode to 0, so it is rejected, and its second byte then
      // gives a U+FFFD of its own.
      if (cp < 0x80) {
        cp = 0xFFFD;
        len = 1;
      }
    } else if ((b & 0xF0) == 0xE0 && cont(1) && cont(2)) {
      cp = ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
      len = 3;
      // Besides overlong forms, this refuses the UTF-16 surrogates, which are not valid in UTF-8.
      if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) {
        cp = 0xFFFD;
        len = 1;
      }
    } else if ((b & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
      cp = ((b & 0x07u) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12) |
           ((static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6) | (static_cast<unsigned char>(s[i + 3]) & 0x3Fu);
      len = 4;
      if (cp < 0x10000 || cp > 0x10FFFF) {
        cp = 0xFFFD;
        len = 1;
      }
    }
    if (offsets) offsets->push_back(static_cast<int>(i));
    out.push_back(cp);
    i += len;
  }
  return out;
}

GlyphCache::~GlyphCache() { shutdown(); }

bool GlyphCache::init(std::string& error) {
  if (ready_) return true;
  for (const char* path : {kFontRegular, kFontBold}) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
      error = fmt::format("font {} is missing (install fonts-dejavu-core)", path);
      return false;
    }
  }
  // Only a library started here is noted in ttfStarted_, so shutdown() leaves one that other code
  // started running.
  if (!TTF_WasInit()) {
    if (TTF_Init() != 0) {
      error = fmt::format("cannot start SDL2_ttf: {}", TTF_GetError());
      return false;
    }
    ttfStarted_ = true;
  }
  ready_ = true;
  return true;
}

void GlyphCache::shutdown() {
  // Faces are closed before TTF_Quit(), since a font must not be closed after the library has
  // stopped.
  for (TTF_Font*& f : faces_) {
    if (f) TTF_CloseFont(f);
    f = nullptr;
  }
  faceSize_[0] = faceSize_[1] = 0;
  fonts_.clear();
  fontBySize_.clear();
  metrics_.clear();
  kerning_.clear();
  rasters_.clear();
  if (ttfStarted_) TTF_Quit();
  ttfStarted_ = false;
  ready_ = false;
}

int GlyphCache::font(bool bold, float pixelSize) {
  if (!ready_) return -1;
  int size = std::clamp(static_cast<int>(std::lround(pixelSize)), 6, 256);
  // Size and weight in one number: 13.4 pixels bold rounds to 13 and gives 27, regular gives 26.
  int k = size * 2 + (bold ? 1 : 0);
  if (auto it = fontBySize_.find(k); it != fontBySize_.end()) return it->second;
  TTF_Font*& f = faces_[bold ? 1 : 0];
  const char* path = bold ? kFontBold : kFontRegular;
  if (!f) {
    f = TTF_OpenFont(path, size);
    if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  } else if (TTF_SetFontSize(f, size) != 0) {
    log::warn("text", "cannot set {} to {} px: {}", path, size, TTF_GetError());
    // No FontInfo has size 0, so the next use() of this weight sets the size again rather than
    // relying on what the failed call left.
    faceSize_[bold ? 1 : 0] = 0;
    // Failures are remembered too, so the warning appears once for each size and weight.
    fontBySize_[k] = -1;
    return -1;
  }
  if (!f) {
    log::warn("text", "cannot open {} at {} px: {}", path, size, TTF_GetError());
    fontBySize_[k] = -1;
    return -1;
  }
  faceSize_[bold ? 1 : 0] = size;
  FontInfo info;
  info.bold = bold;
  info.size = size;
  info.ascent = TTF_FontAscent(f);
  info.descent = TTF_FontDescent(f);
  info.lineSkip = TTF_FontLineSkip(f);
  fonts_.push_back(info);
  int index = static_cast<int>(fonts_.size() - 1);
  fontBySize_[k] = index;
  return index;
}

// `font` must be an index that font() returned, not its -1. The face may have been left at another
// size by an earlier call, so the result holds only until the next size change of the same weight.
TTF_Font* GlyphCache::use(int font) {
  const FontInfo& info = fonts_[static_cast<size_t>(font)];
  const int w = info.bold ? 1 : 0;
  if (faceSize_[w] != info.size) {
    // A size the font was set to once before: it cannot fail now.
    TTF_SetFontSize(faces_[w], info.size);
    faceSize_[w] = info.size;
  }
  return faces_[w];
}

// Falls back from the code point to U+FFFD and then to '?', with a tab measured and drawn as a
// space.
uint32_t GlyphCache::provided(int font, uint32_t cp) {
  TTF_Font* f = faces_[fonts_[static_cast<size_t>(font)].bold ? 1 : 0];  // the same glyphs at every size
  if (cp == '\t') return ' ';
  if (TTF_GlyphIsProvided32(f, cp)) return cp;
  if (TTF_GlyphIsProvided32(f, 0xFFFD)) return 0xFFFD;
  return '?';
}

// Stored under the code point asked for, not its substitute. If the library fails, zero metrics
// are stored and the query is not repeated. The reference stays good while other entries are
// added, as unordered_map does not move its elements.
const GlyphCache::Metrics& GlyphCache::metrics(int font, uint32_t codepoint) {
  uint64_t k = key(font, codepoint);
  if (auto it = metrics_.find(k); it != metrics_.end()) return it->second;
  Metrics m;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  uint32_t cp = provided(font, codepoint);
  if (TTF_GlyphMetrics32(use(font), cp, &minx, &maxx, &miny, &maxy, &advance) == 0) {
    m.advance = static_cast<float>(advance);
    m.minX = minx;
  }
  return metrics_.emplace(k, m).first->second;
}

int GlyphCache::kerning(int font, uint32_t previous, uint32_t codepoint) {
  if (previous == 0) return 0;
  // Code points fit in 21 bits (the highest is 0x10FFFF), so two of them fill the low 42 bits and
  // the font index sits above.
  const uint64_t k = (static_cast<uint64_t>(font) << 42) | (static_cast<uint64_t>(previous & 0x1FFFFFu) << 21) |
                     (codepoint & 0x1FFFFFu);
  if (auto it = kerning_.find(k); it != kerning_.end()) return it->second;
  const uint32_t a = provided(font, previous), b = provided(font, codepoint);
  const int pixels = TTF_GetFontKerningSizeGlyphs32(use(font), a, b);
  kerning_.emplace(k, pixels);
  return pixels;
}

// Raster pointers handed out earlier dangle after this. Metrics and kerning stay, as they do not
// depend on atlas places, and so do uploads still waiting. The counter lets a caller notice that
// remembered places are out of date.
void GlyphCache::resetAtlas() {
  rasters_.clear();
  penX_ = penY_ = 1;
  rowH_ = 0;
  ++resets_;
}

const GlyphCache::Raster* GlyphCache::raster(int font, uint32_t codepoint) {
  uint64_t k = key(font, codepoint);
  if (auto it = rasters_.find(k); it != rasters_.end()) return &it->second;
  Raster r;
  const Metrics& m = metrics(font, codepoint);
  const uint32_t glyph = provided(font, codepoint);
  SDL_Surface* s = TTF_RenderGlyph32_Blended(use(font), glyph,
                                             SDL_Color{255, 255, 255, 255});
  if (s) {
    SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? s
                            : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb) {
      SDL_LockSurface(argb);
      auto alpha = [&](int x, int y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        // Rendered in white, the glyph's shape is all in the alpha, the top byte of an ARGB8888
        // pixel.
        return static_cast<uint8_t>(row[x] >> 24);
      };
      // Crop to the inked pixels so the atlas holds more.
      int x0 = argb->w, y0 = argb->h, x1 = -1, y1 = -1;
      for (int y = 0; y < argb->h; ++y)
        for (int x = 0; x < argb->w; ++x)
          if (alpha(x, y)) {
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
          }
      // With no inked pixel x1 is still -1, so a space keeps its zero size and takes no room in
      // the atlas.
      if (x1 >= x0) {
        r.w = x1 - x0 + 1;
        r.h = y1 - y0 + 1;
        // Too big even for an empty atlas: it is stored as blank, because returning nullptr would
        // have the caller reset and ask again without end.
        if (r.w + 2 > kAtlasSize || r.h + 2 > kAtlasSize) {
          r.w = r.h = 0;
        } else {
          // The extra 1 is the gap. With the pen at 1000 a glyph 23 wide still fits, its gap in
          // column 1023, while one 24 wide starts a new row below the tallest glyph of this one.
          if (penX_ + r.w + 1 > kAtlasSize) {
            penX_ = 1;
            penY_ += rowH_ + 1;
            rowH_ = 0;
          }
          if (penY_ + r.h + 1 > kAtlasSize) {
            SDL_UnlockSurface(argb);
            if (argb != s) SDL_FreeSurface(argb);
            SDL_FreeSurface(s);
            // Nothing is stored for this glyph, so asking again after resetAtlas() renders it
            // anew.
            return nullptr;  // full
          }
          r.x = penX_;
          // With minX -2 the origin is at column 2, so ink starting at column 0 gets dx = -2; with
          // minX 3 nothing is subtracted and dx is the ink's own column.
          r.y = penY_;
          // The surface's pen origin sits right of x = 0 when the glyph overhangs to the left.
          r.dx = x0 - std::max(0, -m.minX);
          r.dy = y0;
          // The packing leaves room for the gap: x + w and y + h are inside the atlas.
          Upload& up = uploads_.emplace_back();
          up.x = r.x;
          up.y = r.y;
          up.w = r.w + 1;
          up.h = r.h + 1;
          // Starts as zeros one column and one row larger than the glyph; the copy below fills
          // only the glyph, which leaves the gap clear.
          up.pixels.assign(static_cast<size_t>(up.w) * up.h, 0);
          for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x) up.pixels[static_cast<size_t>(y) * up.w + x] = alpha(x0 + x, y0 + y);
          penX_ += r.w + 1;
          rowH_ = std::max(rowH_, r.h);
        }
      }
      SDL_UnlockSurface(argb);
      // The conversion gives a second surface to free, but when the format already matched both
      // names mean the same one.
      if (argb != s) SDL_FreeSurface(argb);
    }
    SDL_FreeSurface(s);
  }
  // A glyph that could not be rendered is stored as blank as well, so it is not tried again before
  // the next reset.
  return &rasters_.emplace(k, r).first->second;
}

}  // namespace hb::fe
