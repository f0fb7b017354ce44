/*
 * Makes text fit a box width in two steps: the font shrinks for all lines together, down to a
 * fixed fraction of its size, and lines still too wide are then cut and given an ellipsis. Widths
 * come from the caller's measuring function, so the fit is as exact as that function. A separate
 * estimate works from built-in advances, without a font.
 */
#include "platform/ui/text_fit.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace hb {
namespace {

constexpr std::string_view kEllipsis = "\u2026";

// Advances of DejaVu Sans for ' ' .. '~', in thousandths of the font size.
constexpr uint16_t kAscii[95] = {
    318, 400, 460, 838, 636, 950, 780, 275, 390, 390, 500, 838, 318, 361, 318, 337,  // ' ' .. '/'
    636, 636, 636, 636, 636, 636, 636, 636, 636, 636,                                // digits
    337, 337, 838, 838, 838, 531, 1000,                                              // ':' .. '@'
    684, 686, 698, 770, 632, 575, 775, 752, 295, 295, 656, 557, 863,                 // A .. M
    748, 787, 603, 787, 695, 635, 611, 732, 684, 989, 685, 611, 685,                 // N .. Z
    390, 337, 390, 838, 500, 500,                                                    // '[' .. '`'
    613, 635, 550, 635, 615, 352, 635, 634, 278, 278, 579, 278, 974,                 // a .. m
    634, 612, 635, 635, 411, 521, 392, 634, 592, 818, 592, 592, 525,                 // n .. z
    636, 337, 636, 838,                                                              // '{' .. '~'
};

// Byte offsets where each character of a UTF-8 text starts, and the end.
std::vector<size_t> characterStarts(std::string_view s) {
  std::vector<size_t> out;
  // Bytes of the form 10xxxxxx continue a character, so cuts never split one: a lone "é" gives the
  // offsets 0 and 2.
  for (size_t i = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) out.push_back(i);
  out.push_back(s.size());
  return out;
}

// The longest start (or end) of a line that fits with the ellipsis, found by halving.
std::string cutLine(std::string_view line, float size, bool bold, float box, const TextWidth& width, bool keepEnd) {
  std::vector<size_t> starts = characterStarts(line);
  // The end offset is in the list even for an empty line, so this cannot wrap below zero.
  const size_t chars = starts.size() - 1;
  auto candidate = [&](size_t keep) {
    if (keepEnd) return std::string(kEllipsis) + std::string(line.substr(starts[chars - keep]));
    return std::string(line.substr(0, starts[keep])) + std::string(kEllipsis);
  };
  // Zero characters are taken to fit without measuring, so a very narrow box still gets the bare
  // ellipsis. The search relies on width growing with the number of characters kept.
  size_t lo = 0, hi = chars;  // `lo` characters fit
  while (lo < hi) {
    // Rounds up so that the range shrinks at every step: with lo 3 and hi 4, rounding down would
    // pick 3 again and never end.
    size_t mid = (lo + hi + 1) / 2;
    if (width(candidate(mid), size, bold) <= box) lo = mid;
    else hi = mid - 1;
  }
  std::string out = candidate(lo);
  // A cut next to a space leaves the space out ("Silver …" reads as "Silver…").
  if (!keepEnd) {
    while (out.size() > kEllipsis.size() && out[out.size() - kEllipsis.size() - 1] == ' ')
      out.erase(out.size() - kEllipsis.size() - 1, 1);
  } else {
    while (out.size() > kEllipsis.size() && out[kEllipsis.size()] == ' ') out.erase(kEllipsis.size(), 1);
  }
  return out;
}

}  // namespace

float estimateTextWidth(std::string_view utf8, float fontSize, bool bold) {
  float em = 0.0f;
  for (size_t i = 0; i < utf8.size();) {
    auto c = static_cast<unsigned char>(utf8[i]);
    size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    uint32_t cp = c;
    if (len > 1 && i + len <= utf8.size()) {
      // Keeps the payload bits of the lead byte: "é" is C3 A9, giving 3 << 6 | 0x29 = 0xE9. A
      // sequence cut off by the end of the text skips this and counts as one accented letter.
      cp = c & (0xFF >> (len + 1));
      for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    // Control characters match no branch and add no width.
    if (cp >= 32 && cp < 127) em += kAscii[cp - 32] / 1000.0f;
    else if (cp == 0x2026) em += 0.8f;
    else if (cp >= 0x2E80) em += 1.0f;  // CJK and wider scripts
    else if (cp >= 0x80) em += 0.68f;   // accented letters and the like
    i += len;
  }
  return em * fontSize * (bold ? 1.1f : 1.0f);
}

FittedText fitText(std::string_view text, float fontSize, bool bold, float boxWidth, const TextWidth& width,
                   bool keepEnd) {
  FittedText out{std::string(text), fontSize, false};
  if (boxWidth <= 0.0f || text.empty()) return out;
  std::vector<std::string_view> lines;
  for (size_t start = 0;;) {
    size_t nl = text.find('\n', start);
    // A trailing newline yields an empty last line, so the line count survives the rebuild below.
    lines.push_back(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  float widest = 0.0f;
  for (std::string_view l : lines) widest = std::max(widest, width(l, fontSize, bold));
  if (widest <= boxWidth) return out;

  // Set even when shrinking alone is enough and no character is lost.
  out.shortened = true;
  // A widest line of 200 in a box of 150 turns size 20 into 15, unless the lower limit is larger.
  // The result is past the early return, so widest is above zero.
  out.fontSize = std::max(fontSize * kMinTextShrink, fontSize * boxWidth / widest);
  out.text.clear();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out.text += '\n';
    // Measured again at the new size, because the lower limit may have stopped the shrinking too
    // early; lines that fit stay whole.
    if (width(lines[i], out.fontSize, bold) <= boxWidth) out.text += lines[i];
    else out.text += cutLine(lines[i], out.fontSize, bold, boxWidth, width, keepEnd);
  }
  return out;
}

}  // namespace hb
