/*
 * Lays out UTF-8 text and turns a list of UI commands into a small number of GL draws. draw()
 * walks the commands in order; quad() gathers the vertices of one command, endCommand() files them
 * under a batch, and flush() uploads and draws the batches. The current look, texture and clip are
 * read when a command ends, so they must not change between its quads and endCommand(). Drawing,
 * measuring and caret placement share layoutText(), which keeps them in agreement. A shade over
 * the whole screen is not drawn as a quad: it becomes a clear or is folded into the colours
 * beneath it.
 */
#include "frontend/ui_renderer.h"

#include "frontend/gl_program.h"
#include "frontend/shaders.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace hb::fe {

// Places glyphs along a pen line by line, then aligns the finished lines in the rect. Without a
// font the result has no lines; with one there is at least one line, even for empty text, so a
// caret has somewhere to stand.
TextLayout layoutText(GlyphCache& cache, const UiCommand& c) {
  TextLayout out;
  out.font = cache.font(c.bold, c.pixelSize);
  if (out.font < 0) return out;
  const GlyphCache::FontInfo info = cache.info(out.font);
  out.lineHeight = static_cast<float>(info.lineSkip);
  out.ascent = static_cast<float>(info.ascent);
  out.descent = static_cast<float>(info.descent);

  // x is measured from the line's own left edge; off is the character's byte offset in the text.
  struct G {
    uint32_t cp;
    int off;
    float x, adv;
  };
  // start and end are byte offsets. The newline or space that ended a line sits at end and belongs
  // to no line's glyphs.
  struct Line {
    std::vector<G> g;
    int start = 0, end = 0;
  };
  std::vector<int> offsets;
  std::vector<uint32_t> cps = decodeUtf8(c.text, &offsets);
  std::vector<Line> lines(1);
  float pen = 0.0f;
  uint32_t prev = 0;
  const float maxWidth = c.rect.w;
  for (size_t i = 0; i < cps.size(); ++i) {
    uint32_t cp = cps[i];
    int off = offsets[i];
    if (cp == '\n') {
      // For "ab\ncd" the first line ends at byte 2 and the next starts at 3. Clearing prev stops
      // kerning across the break.
      lines.back().end = off;
      lines.emplace_back().start = off + 1;
      pen = 0.0f;
      prev = 0;
      continue;
    }
    if (cp == '\r') continue;
    float adv = cache.metrics(out.font, cp).advance;
    float x = pen + static_cast<float>(cache.kerning(out.font, prev, cp));
    Line* line = &lines.back();
    // A space never starts a wrap, so spaces may hang past the edge. A line without glyphs takes
    // its first one however wide it is, so a very narrow rect still gets one glyph a line.
    if (c.wrap && maxWidth > 0.0f && cp != ' ' && x + adv > maxWidth && !line->g.empty()) {
      auto space = std::find_if(line->g.rbegin(), line->g.rend(), [](const G& g) { return g.cp == ' '; });
      Line next;
      if (space != line->g.rend()) {
        // Move the word after the last space down a line; the space itself goes.
        size_t s = static_cast<size_t>(line->g.rend() - space) - 1;
        // With "ab cd" breaking at the d, the last space is index 2: c moves down, the new line
        // starts at byte 3, and the old one keeps a and b and ends at byte 2.
        next.g.assign(line->g.begin() + static_cast<long>(s) + 1, line->g.end());
        next.start = line->g[s].off + 1;
        line->end = line->g[s].off;
        line->g.resize(s);
      } else {
        // One word wider than the rect: break inside it.
        next.start = off;
        line->end = off;
      }
      // The moved glyphs keep their spacing but begin again at x = 0.
      float shift = next.g.empty() ? 0.0f : next.g.front().x;
      for (G& g : next.g) g.x -= shift;
      lines.push_back(std::move(next));
      line = &lines.back();
      pen = line->g.empty() ? 0.0f : line->g.back().x + line->g.back().adv;
      // The pen has moved, so the glyph that did not fit is placed again, kerned against the last
      // moved glyph, or at 0 if it opens the line.
      x = line->g.empty() ? 0.0f : pen + static_cast<float>(cache.kerning(out.font, line->g.back().cp, cp));
    }
    line->g.push_back({cp, off, x, adv});
    pen = x + adv;
    prev = cp;
  }
  lines.back().end = static_cast<int>(c.text.size());

  // Line steps between the lines plus the height of one. Three lines with line height 20, ascent
  // 15 and descent -4 make 2 * 20 + 19 = 59.
  const float block = static_cast<float>(lines.size() - 1) * out.lineHeight + (out.ascent - out.descent);
  float top = c.rect.y;
  if (c.alignV == TextAlignV::Middle) top = c.rect.y + 0.5f * (c.rect.h - block);
  if (c.alignV == TextAlignV::Bottom) top = c.rect.y + c.rect.h - block;
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& l = lines[li];
    TextLine tl;
    // Trailing spaces do not count towards alignment.
    float width = 0.0f;
    for (const G& g : l.g)
      if (g.cp != ' ') width = std::max(width, g.x + g.adv);
    tl.width = width;
    tl.x = c.rect.x;
    if (c.alignH == TextAlignH::Center) tl.x = c.rect.x + 0.5f * (c.rect.w - width);
    if (c.alignH == TextAlignH::Right) tl.x = c.rect.x + c.rect.w - width;
    tl.top = top + static_cast<float>(li) * out.lineHeight;
    // Lines share one glyph array, and each holds its own range as first and count.
    tl.first = out.glyphs.size();
    tl.count = l.g.size();
    tl.startByte = l.start;
    tl.endByte = l.end;
    // The pen position stays relative to the line, so users add the line's x; top is already a
    // screen position.
    for (const G& g : l.g) out.glyphs.push_back({g.cp, g.off, g.x, tl.top, g.adv});
    out.lines.push_back(tl);
  }
  return out;
}

// Returns the widest line's width, without trailing spaces, and 0 when there is no font.
float measureText(GlyphCache& cache, std::string_view utf8, float pixelSize, bool bold) {
  UiCommand c;
  c.kind = UiCommandKind::Text;
  c.text = std::string(utf8);
  c.pixelSize = pixelSize;
  c.bold = bold;
  float widest = 0.0f;
  for (const TextLine& l : layoutText(cache, c).lines) widest = std::max(widest, l.width);
  return widest;
}

// index is a byte offset into the text. At a wrap, an index equal to a line's end stays on that
// upper line: with "ab cd" wrapped at the space, 2 stands after the b and 3 before the c.
UiRect caretRect(const TextLayout& layout, int index, float pixelSize) {
  UiRect r;
  // About 6% of the text size in whole pixels: size 32 gives 2, size 10 gives the minimum of 1.
  r.w = std::max(1.0f, std::round(pixelSize * 0.06f));
  r.h = layout.ascent - layout.descent;
  if (layout.lines.empty()) return r;
  const TextLine* line = &layout.lines.back();
  for (const TextLine& l : layout.lines) {
    if (index <= l.endByte) {
      line = &l;
      break;
    }
  }
  float x = 0.0f;
  if (line->count > 0) {
    // Starts from the place after the last glyph, which stands when no glyph lies at or beyond the
    // index.
    const PlacedGlyph& last = layout.glyphs[line->first + line->count - 1];
    x = last.penX + last.advance;
    for (size_t i = 0; i < line->count; ++i) {
      const PlacedGlyph& g = layout.glyphs[line->first + i];
      if (g.byteOffset >= index) {
        x = g.penX;
        break;
      }
    }
  }
  r.x = std::round(line->x + x - 0.5f * r.w);
  r.y = line->top;
  return r;
}

// Accepts translucent shades as well as opaque ones. Rounded corners, a partly filled bar or a
// clip smaller than the screen would leave pixels uncovered; a clip of no width means no clip.
bool isScreenShade(const UiCommand& c, glm::ivec2 screen) {
  const bool plain = c.kind == UiCommandKind::Rect || (c.kind == UiCommandKind::Image && c.texture == 0 && c.fill >= 1.0f);
  if (!plain || c.radius > 0.0f || c.colour.a <= 0.0f) return false;
  auto covers = [&](const UiRect& r) {
    return r.x <= 0.0f && r.y <= 0.0f && r.x + r.w >= static_cast<float>(screen.x) && r.y + r.h >= static_cast<float>(screen.y);
  };
  return covers(c.rect) && (c.clip.w <= 0.0f || covers(c.clip));
}

// Searches from the end, because the last opaque shade hides the most. Returns its index, or -1.
int hidingShade(const UiDrawList& list, glm::ivec2 screen) {
  // Opaque to within half a step of an 8-bit channel: nothing beneath shows through.
  for (size_t i = list.commands.size(); i-- > 0;) {
    const UiCommand& c = list.commands[i];
    if (c.colour.a >= 1.0f - 0.5f / 255.0f && isScreenShade(c, screen)) return static_cast<int>(i);
  }
  return -1;
}

ScreenShades screenShades(const UiDrawList& list, glm::ivec2 screen) {
  ScreenShades out;
  out.hiding = hidingShade(list, screen);
  // What lies below an opaque shade is not seen, so folding is pointless; translucent shades above
  // it are drawn as ordinary quads.
  if (out.hiding >= 0) return out;
  for (size_t i = list.commands.size(); i-- > 0;) {
    const UiCommand& c = list.commands[i];
    if (!isScreenShade(c, screen)) continue;
    const float a = std::clamp(c.colour.a, 0.0f, 1.0f);
    out.folded = static_cast<int>(i);
    // Black at alpha 0.6 gives (0, 0, 0, 0.4), so a grey of 0.5 beneath it becomes 0.2. Only the
    // topmost shade is folded; lower ones are drawn as quads and take the fold like any other
    // shape.
    out.fold = glm::vec4(glm::vec3(c.colour) * a, 1.0f - a);
    break;
  }
  return out;
}

UiRenderer::UiRenderer() = default;
UiRenderer::~UiRenderer() { shutdown(); }

// Needs a current GL context. If the glyph cache fails, it returns before making any GL object.
bool UiRenderer::init(bool gles, std::string& error) {
  if (!glyphs_.init(error)) return false;
  struct Variant {
    const char* name;
    const char* defines;
  };
  // The order has to follow the Look enumerators, since a look's value is the index of its
  // program; the assertion below checks only the count.
  const Variant variants[] = {{"ui-flat", "#define FLAT\n"}, {"ui-round", "#define ROUND\n"}, {"ui-glyph", "#define GLYPH\n"}, {"ui-image", ""}};
  static_assert(std::size(variants) == static_cast<size_t>(Look::Count));
  // Each is built the first time a frame draws with it, as the scene's are.
  for (size_t i = 0; i < programs_.size(); ++i) {
    programs_[i] = std::make_unique<GlProgram>();
    programs_[i]->define(gles, variants[i].name, variants[i].defines, shaders::kUiVertex, shaders::kUiFragment,
                         [this, i](const GlProgram& p) {
                           uScreen_[i] = p.uniform("uScreen");
                           uShade_[i] = p.uniform("uShade");
                           // Flat and rounded shapes do not use this sampler; GL ignores a uniform
                           // set at location -1.
                           glUniform1i(p.uniform("uTexture"), 0);
                         });
  }

  glGenTextures(1, &atlasTex_);
  glBindTexture(GL_TEXTURE_2D, atlasTex_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Only the glyphs' places are ever drawn from, and each is written before it is.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphCache::kAtlasSize, GlyphCache::kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
               nullptr);
  // Glyph quads lie on whole pixels at their raster size, so each pixel takes exactly one texel
  // and filtering would gain nothing.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // The index buffer binding is stored in the vertex array, so it has to be made while that is
  // bound; drawing then needs only the vertex array.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, local)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, shape)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(UiVertex, colour)));
  glBindVertexArray(0);
  return true;
}

// Zeroing the names lets it run twice, as when the destructor follows an explicit call.
void UiRenderer::shutdown() {
  if (!glContextCurrent()) vao_ = vbo_ = ibo_ = atlasTex_ = 0;  // gone with their context
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
  if (atlasTex_) glDeleteTextures(1, &atlasTex_);
  vao_ = vbo_ = ibo_ = atlasTex_ = 0;
  // A later init() makes an empty index buffer, and this zero makes the next flush fill it.
  indexQuads_ = 0;
  for (auto& p : programs_) p.reset();
  glyphs_.shutdown();
}

void UiRenderer::quad(glm::vec2 p0, glm::vec2 p1, glm::vec2 uv0, glm::vec2 uv1, glm::vec2 centre, glm::vec4 shape,
                      glm::vec4 colour) {
  uint8_t c[4];
  // Rounds to the nearest of 256 steps: 0.5 becomes 128.
  for (int i = 0; i < 4; ++i) c[i] = static_cast<uint8_t>(std::clamp(colour[i], 0.0f, 1.0f) * 255.0f + 0.5f);
  auto v = [&](glm::vec2 p, glm::vec2 uv) {
    UiVertex out{p, uv, p - centre, shape, {c[0], c[1], c[2], c[3]}};
    command_.push_back(out);
  };
  // Clockwise from the top left, the order the index pattern in flush() expects.
  v(p0, uv0);
  v({p1.x, p0.y}, {uv1.x, uv0.y});
  v(p1, uv1);
  v({p0.x, p1.y}, {uv0.x, uv1.y});
}

namespace {

// Two clips without width are equal whatever their other fields hold, as both mean unclipped.
bool sameClip(const UiRect& a, const UiRect& b) {
  return (a.w <= 0 && b.w <= 0) || (a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h);
}
// Whether two screen rects share a pixel: quads that only touch along an edge do not.
bool overlap(const UiRect& a, const UiRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
UiRect around(const UiRect& a, const UiRect& b) {
  const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  return {x0, y0, std::max(a.x + a.w, b.x + b.w) - x0, std::max(a.y + a.h, b.y + b.h) - y0};
}

}  // namespace

// Moves a finished command back into an earlier batch where that cannot change the picture. With
// two separate panels, each with a label on it, the second panel joins the first and the second
// label joins the first label: two draws, not four.
void UiRenderer::endCommand() {
  if (command_.empty()) return;
  // Where the command's pixels can be: around its quads, within its clip.
  glm::vec2 lo(command_.front().pos), hi(lo);
  for (const UiVertex& v : command_) {
    lo = glm::min(lo, v.pos);
    hi = glm::max(hi, v.pos);
  }
  if (clip_.w > 0) {
    lo = glm::max(lo, glm::vec2(clip_.x, clip_.y));
    hi = glm::min(hi, glm::vec2(clip_.x + clip_.w, clip_.y + clip_.h));
  }
  if (hi.x <= lo.x || hi.y <= lo.y) {
    command_.clear();
    return;  // clipped away or of no size: nothing of it shows
  }
  const UiRect area{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  // Flat and rounded shapes sample no texture: any bound one will do for them.
  const GLuint texture = look_ == Look::Flat || look_ == Look::Round ? 0 : boundTex_;
  // The latest batch of the same kind takes it, unless something drawn after that batch overlaps it.
  Batch* into = nullptr;
  for (size_t i = batchCount_; i-- > 0;) {
    Batch& b = batches_[i];
    if (b.look == look_ && b.texture == texture && sameClip(b.clip, clip_)) {
      into = &b;
      break;
    }
    // The batch's overall bounds are tried first, and the single areas only if those overlap. A
    // real overlap ends the search, as going further back would put the command under something it
    // must cover.
    if (overlap(b.bounds, area) &&
        std::any_of(b.areas.begin(), b.areas.end(), [&](const UiRect& r) { return overlap(r, area); }))
      break;
  }
  if (!into) {
    // Batches past batchCount_ are left from earlier flushes and reused, so their vectors keep
    // their memory.
    if (batchCount_ == batches_.size()) batches_.emplace_back();
    into = &batches_[batchCount_++];
    into->look = look_;
    into->texture = texture;
    into->clip = clip_;
    into->verts.clear();
    into->areas.clear();
    into->bounds = area;
  }
  into->verts.insert(into->verts.end(), command_.begin(), command_.end());
  into->areas.push_back(area);
  into->bounds = around(into->bounds, area);
  command_.clear();
}

void UiRenderer::flush() {
  // Takes in a command still being built, as when the atlas fills in the middle of a text.
  endCommand();
  if (glyphs_.dirty()) {
    glBindTexture(GL_TEXTURE_2D, atlasTex_);
    // Glyph rows are tightly packed bytes. At GL's default alignment of 4, a glyph 5 pixels wide
    // would be read as if its rows were 8 bytes apart.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (const GlyphCache::Upload& u : glyphs_.takeUploads())
      glTexSubImage2D(GL_TEXTURE_2D, 0, u.x, u.y, u.w, u.h, GL_RED, GL_UNSIGNED_BYTE, u.pixels.data());
  }
  if (batchCount_ == 0) return;
  // One upload for all the batches; each draws its own run of quads.
  upload_.clear();
  for (size_t i = 0; i < batchCount_; ++i) upload_.insert(upload_.end(), batches_[i].verts.begin(), batches_[i].verts.end());
  const size_t quads = upload_.size() / 4;
  glBindVertexArray(vao_);
  // The index pattern is the same for any quads, so it is rebuilt only when a flush needs more
  // than it covers, with at least 1024 at first.
  if (quads > indexQuads_) {
    size_t n = std::max<size_t>(quads, 1024);
    std::vector<uint32_t> idx(n * 6);
    for (size_t q = 0; q < n; ++q) {
      auto b = static_cast<uint32_t>(q * 4);
      uint32_t* o = &idx[q * 6];
      // Two triangles a quad: quad 2 gets 8, 9, 10 and 8, 10, 11.
      o[0] = b, o[1] = b + 1, o[2] = b + 2, o[3] = b, o[4] = b + 2, o[5] = b + 3;
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    indexQuads_ = n;
  }
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(upload_.size() * sizeof(UiVertex)), upload_.data(),
               GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE0);
  size_t first = 0;
  bool scissor = false;
  UiRect scissorRect;
  for (size_t i = 0; i < batchCount_; ++i) {
    const Batch& b = batches_[i];
    const size_t count = b.verts.size() / 4;
    const size_t at = first;
    // Advanced before the program is tried, so a batch that is skipped does not shift the quads of
    // those after it.
    first += count;
    const auto look = static_cast<size_t>(b.look);
    if (!programs_[look]->use()) continue;
    // The screen's size and the shade are set in a program the first time it draws after they change.
    if (!current_[look]) {
      glUniform2f(uScreen_[look], static_cast<float>(screen_.x), static_cast<float>(screen_.y));
      glUniform4f(uShade_[look], shade_.r, shade_.g, shade_.b, shade_.a);
      current_[look] = true;
    }
    if (b.texture) glBindTexture(GL_TEXTURE_2D, b.texture);
    if (b.clip.w > 0) {
      if (!scissor || !sameClip(scissorRect, b.clip)) {
        glEnable(GL_SCISSOR_TEST);
        // GL counts window rows from the bottom: on a screen 720 high, a clip at y 100 with height
        // 50 starts at row 570.
        glScissor(static_cast<GLint>(b.clip.x), static_cast<GLint>(static_cast<float>(screen_.y) - b.clip.y - b.clip.h),
                  static_cast<GLsizei>(b.clip.w), static_cast<GLsizei>(std::max(0.0f, b.clip.h)));
        scissor = true;
        scissorRect = b.clip;
      }
    } else if (scissor) {
      glDisable(GL_SCISSOR_TEST);
      scissor = false;
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(at * 6 * sizeof(uint32_t)));
    ++drawCalls_;
  }
  if (scissor) glDisable(GL_SCISSOR_TEST);
  batchCount_ = 0;
}

// The shade takes effect when batches are drawn, not when they are queued, so whatever is pending
// has to be flushed first. Clearing the flags also makes each program receive the screen size
// again.
void UiRenderer::setShade(const glm::vec4& fold) {
  shade_ = fold;
  current_.fill(false);
}

void UiRenderer::drawText(const UiCommand& c) {
  TextLayout layout = layoutText(glyphs_, c);
  if (layout.font < 0) return;
  if (c.kind == UiCommandKind::Caret) {
    UiRect r = caretRect(layout, c.caretIndex, c.pixelSize);
    useLook(Look::Flat);
    quad({r.x, r.y}, {r.x + r.w, r.y + r.h}, {0, 0}, {0, 0}, {r.x, r.y}, glm::vec4(0.0f), c.colour);
    return;
  }
  useTexture(atlasTex_);
  useLook(Look::Glyph);
  const float inv = 1.0f / static_cast<float>(GlyphCache::kAtlasSize);
  for (const TextLine& line : layout.lines) {
    for (size_t i = 0; i < line.count; ++i) {
      const PlacedGlyph& g = layout.glyphs[line.first + i];
      const GlyphCache::Raster* r = glyphs_.raster(layout.font, g.codepoint);
      if (!r) {
        // The atlas is full: draw what uses it, start it afresh, and go on.
        flush();  // the glyphs placed so far as well
        // Must follow the flush: queued quads still point at places in the old atlas, which new
        // glyphs will overwrite.
        glyphs_.resetAtlas();
        r = glyphs_.raster(layout.font, g.codepoint);
        if (!r) continue;
      }
      // A blank glyph needs no quad; its advance is already in the next pen position.
      if (r->w == 0) continue;
      glm::vec2 p0(std::round(line.x + g.penX) + static_cast<float>(r->dx), std::round(g.top) + static_cast<float>(r->dy));
      glm::vec2 p1 = p0 + glm::vec2(static_cast<float>(r->w), static_cast<float>(r->h));
      glm::vec2 uv0(static_cast<float>(r->x) * inv, static_cast<float>(r->y) * inv);
      glm::vec2 uv1(static_cast<float>(r->x + r->w) * inv, static_cast<float>(r->y + r->h) * inv);
      quad(p0, p1, uv0, uv1, p0, glm::vec4(0, 0, 0, 1), c.colour);
    }
  }
}

void UiRenderer::draw(const UiDrawList& list, glm::ivec2 screen, const std::vector<GLuint>& textures,
                      const ScreenShades& shades) {
  const int hiding = shades.hiding;
  drawCalls_ = 0;
  if (!programs_[0] || list.commands.empty()) return;
  // The vertex shader divides by this size, so a window of zero size must not reach it.
  screen_ = glm::max(screen, glm::ivec2(1));
  glViewport(0, 0, screen_.x, screen_.y);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  // The quads run clockwise on screen, which GL takes for back faces by default.
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so an opaque target stays opaque: 0.5 over 1 gives 0.5 + 0.5 = 1,
  // where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  setShade(shades.folded >= 0 ? shades.fold : glm::vec4(0, 0, 0, 1));
  boundTex_ = atlasTex_;
  look_ = Look::Flat;
  clip_ = UiRect{};
  batchCount_ = 0;
  command_.clear();
  glDisable(GL_SCISSOR_TEST);

  // Commands beneath a hiding shade still go through layout and the glyph atlas, but are confined
  // to this bottom left pixel, which the clear then overwrites.
  const UiRect onePixel{0, static_cast<float>(screen_.y) - 1.0f, 1, 1};
  for (size_t i = 0; i < list.commands.size(); ++i) {
    const UiCommand& c = list.commands[i];
    const int at = static_cast<int>(i);
    if (at == hiding) {
      // Covers all that went before: clearing to its colour is the same picture, for next to nothing.
      flush();
      clip_ = UiRect{};
      // glClear obeys the scissor test, so it relies on flush() having left that off.
      glClearColor(c.colour.r, c.colour.g, c.colour.b, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      continue;
    }
    if (at == shades.folded) {
      // Already in the colours of all beneath it; what comes after is drawn as it is.
      flush();
      // The flush before this draws what lies beneath with the fold; from here on colours pass
      // unchanged.
      setShade(glm::vec4(0, 0, 0, 1));
      continue;
    }
    setClip(at < hiding ? onePixel : c.clip);
    if (c.colour.a <= 0.0f) continue;
    const UiRect& r = c.rect;
    switch (c.kind) {
      case UiCommandKind::Rect:
      case UiCommandKind::Image: {
        if (r.w <= 0.0f || r.h <= 0.0f) break;
        float fill = c.kind == UiCommandKind::Image ? std::clamp(c.fill, 0.0f, 1.0f) : 1.0f;
        if (fill <= 0.0f) break;
        GLuint tex = 0;
        // An index of 0, one out of range or a texture not made leaves 0, and the image is drawn
        // as a plain coloured shape.
        if (c.kind == UiCommandKind::Image && c.texture > 0 && c.texture < textures.size()) tex = textures[c.texture];
        if (tex) useTexture(tex);
        // At most half the shorter side: a 40 by 20 rect asking for 30 gets 10.
        float radius = std::clamp(c.radius, 0.0f, 0.5f * std::min(r.w, r.h));
        glm::vec4 shape(0.5f * r.w, 0.5f * r.h, radius, tex ? 2.0f : 0.0f);
        glm::vec2 centre(r.x + 0.5f * r.w, r.y + 0.5f * r.h);
        glm::vec2 p0(r.x, r.y), p1(r.x + r.w, r.y + r.h), uv0(0, 0), uv1(1, 1);
        // The bar shows part of the shape; the rounded ends stay those of the whole rect.
        if (c.fillDirection == FillDirection::Horizontal) {
          // The texture is cropped along with the quad, not squeezed: a fill of 0.25 on a width of
          // 200 draws 50 pixels with u up to 0.25.
          p1.x = r.x + r.w * fill;
          uv1.x = fill;
        } else {
          // Vertical bars grow from the bottom: 0.25 of a height of 80 starts 60 pixels down, at v
          // = 0.75.
          p0.y = r.y + r.h * (1.0f - fill);
          uv0.y = 1.0f - fill;
        }
        useLook(tex ? Look::Image : radius > 0.0f ? Look::Round : Look::Flat);
        quad(p0, p1, uv0, uv1, centre, shape, c.colour);
        break;
      }
      case UiCommandKind::Text:
      case UiCommandKind::Caret: drawText(c); break;
    }
    endCommand();
  }
  flush();  // leaves the scissor test off
  glDisable(GL_BLEND);
}

}  // namespace hb::fe
