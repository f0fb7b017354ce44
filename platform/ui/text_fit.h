#pragma once
// Text that does not fit its box: it is shrunk a little, and if that is not enough, cut with an
// ellipsis, so a long horse name never runs over the box beside it. Measured here, in canvas
// units, so a headless run knows what the player sees; the front end measures with its font.
#include <functional>
#include <string>
#include <string_view>

namespace hb {

// The width of one line of text at a font size (canvas units in, canvas units out).
using TextWidth = std::function<float(std::string_view utf8, float fontSize, bool bold)>;

// A width from the proportions of the UI's font (DejaVu Sans), for runs without the font.
float estimateTextWidth(std::string_view utf8, float fontSize, bool bold);

struct FittedText {
  std::string text;     // what is shown: the text, or a part of it with "…"
  float fontSize = 0;   // the size it is shown at
  bool shortened = false;
};

// Text shrinks to no less than this part of its size before it is cut.
inline constexpr float kMinTextShrink = 0.8f;

// Fits each line of `text` into `boxWidth`. A cut keeps the start of a line, or its end when
// `keepEnd` (a field being typed in shows what was typed last). A box of no width fits anything.
FittedText fitText(std::string_view text, float fontSize, bool bold, float boxWidth, const TextWidth& width,
                   bool keepEnd = false);

}  // namespace hb
