#pragma once
// How a name the player typed is kept: without the blanks around it, at most 24 characters, and
// never cut inside a character (a name is UTF-8; a cut mid-character would show a broken glyph).
#include <cstddef>
#include <string>
#include <string_view>

namespace hb::names {

inline constexpr size_t kMaxNameCharacters = 24;

// The byte length of the UTF-8 character that starts with `lead` (1 for a stray byte).
inline size_t utf8Length(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

inline std::string storedName(std::string_view typed) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  size_t begin = 0, end = typed.size();
  while (begin < end && blank(typed[begin])) ++begin;
  while (end > begin && blank(typed[end - 1])) --end;
  std::string_view t = typed.substr(begin, end - begin);
  size_t at = 0;
  for (size_t count = 0; at < t.size() && count < kMaxNameCharacters; ++count) {
    size_t len = utf8Length(static_cast<unsigned char>(t[at]));
    if (at + len > t.size()) break;  // a character cut off at the end of the text is dropped
    at += len;
  }
  return std::string(t.substr(0, at));
}

}  // namespace hb::names
