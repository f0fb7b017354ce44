#pragma once
// Draws a UiDrawList as if in its order: panels, bars, images, text and carets, batched into as few
// draws as the textures, clips and looks (each with its own program) allow. A command joins an
// earlier batch of its kind when nothing drawn since that batch overlaps it, so the picture is
// the one the list's order gives.
#include "frontend/glyph_cache.h"
#include "frontend/render_types.h"

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace hb::fe {

class GlProgram;

// Where text goes: each glyph's pen position, for drawing and for placing a caret.
struct TextLine {
  float x = 0, top = 0, width = 0;
  size_t first = 0, count = 0;     // glyphs of this line in TextLayout::glyphs
  int startByte = 0, endByte = 0;  // the text this line shows
};
struct PlacedGlyph {
  uint32_t codepoint = 0;
  int byteOffset = 0;
  float penX = 0, top = 0, advance = 0;
};
struct TextLayout {
  int font = -1;
  float lineHeight = 0, ascent = 0, descent = 0;
  std::vector<TextLine> lines;
  std::vector<PlacedGlyph> glyphs;
};

// Lays text out in a rect (alignment, optional word wrap, '\n' breaks lines).
TextLayout layoutText(GlyphCache& cache, const UiCommand& text);
// The width in pixels of the widest line of `utf8` at a pixel size, as drawn.
float measureText(GlyphCache& cache, std::string_view utf8, float pixelSize, bool bold);
// Where the caret for byte offset `index` stands: its rect in window pixels.
UiRect caretRect(const TextLayout& layout, int index, float pixelSize);

// Whether `c` is a shade over the whole screen of `screen` pixels: a plain square rect covering it
// all, unclipped (or clipped to no less than the screen).
bool isScreenShade(const UiCommand& c, glm::ivec2 screen);
// The topmost command of the list that is an opaque shade over the whole screen (the fade from
// black), or -1: nothing beneath it shows.
int hidingShade(const UiDrawList& list, glm::ivec2 screen);

// How a frame treats its shades over the whole screen. Under an opaque one (hiding) nothing shows.
// Otherwise the topmost see-through one (a dialog's dimming, the fade from black as it lifts) is
// folded into the colours of all it covers, the world and the commands before it: the same
// picture as blending it over them, without a pass over every pixel of the screen.
struct ScreenShades {
  int hiding = -1;
  int folded = -1;
  glm::vec4 fold{0.0f, 0.0f, 0.0f, 1.0f};  // rgb: the folded shade's colour times its alpha; a: what shows through
};
ScreenShades screenShades(const UiDrawList& list, glm::ivec2 screen);

class UiRenderer {
 public:
  UiRenderer();
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  bool init(bool gles, std::string& error);
  void shutdown();

  // textures[k] is the GL texture of TextureKind k (0 for none). The commands before
  // `shades.hiding` are under an opaque shade: they go into one pixel, so their glyphs are ready
  // when it lifts, and the shade itself is a clear of the screen to its colour. The commands before
  // `shades.folded` take that shade into their colours, and it is not drawn itself.
  void draw(const UiDrawList& list, glm::ivec2 screen, const std::vector<GLuint>& textures,
            const ScreenShades& shades = {});
  int drawCalls() const { return drawCalls_; }
  GlyphCache& glyphs() { return glyphs_; }

 private:
  struct UiVertex {
    glm::vec2 pos, uv, local;
    glm::vec4 shape;
    uint8_t colour[4];
  };
  // What a batch's pixels need: only a colour, a rounded outline, a glyph's coverage, or an image
  // (with or without rounded corners). Each has its own program.
  enum class Look : uint8_t { Flat, Round, Glyph, Image, Count };
  // Quads drawn in one call: the same look, texture and clip. `areas` are the screen rects of the
  // commands in it, to tell whether a later command may still join it.
  struct Batch {
    Look look = Look::Flat;
    GLuint texture = 0;
    UiRect clip;
    std::vector<UiVertex> verts;
    std::vector<UiRect> areas;
    UiRect bounds;  // around all of them
  };
  void quad(glm::vec2 p0, glm::vec2 p1, glm::vec2 uv0, glm::vec2 uv1, glm::vec2 centre, glm::vec4 shape,
            glm::vec4 colour);
  void useTexture(GLuint tex) { boundTex_ = tex; }
  void useLook(Look look) { look_ = look; }
  void setClip(const UiRect& clip) { clip_ = clip; }
  // The quads since the last call, with the look, texture and clip now set, go into a batch.
  void endCommand();
  // Draws every batch, in order, and empties them.
  void flush();
  void setShade(const glm::vec4& fold);
  void drawText(const UiCommand& c);

  GlyphCache glyphs_;
  std::array<std::unique_ptr<GlProgram>, static_cast<size_t>(Look::Count)> programs_;
  std::array<GLint, static_cast<size_t>(Look::Count)> uScreen_{}, uShade_{};
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, atlasTex_ = 0;
  size_t indexQuads_ = 0;
  std::vector<UiVertex> command_;  // the quads of the command being drawn
  std::vector<Batch> batches_;    // kept between frames for their storage; the first batchCount_ are in use
  size_t batchCount_ = 0;
  std::vector<UiVertex> upload_;
  GLuint boundTex_ = 0;
  Look look_ = Look::Flat;
  UiRect clip_;
  glm::ivec2 screen_{1};
  glm::vec4 shade_{0, 0, 0, 1};
  std::array<bool, static_cast<size_t>(Look::Count)> current_{};  // screen and shade set in each program
  int drawCalls_ = 0;
};

}  // namespace hb::fe
