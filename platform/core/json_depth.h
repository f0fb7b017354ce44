#pragma once
// How deeply a JSON text nests, found without building (or recursing over) the document, so a
// file nested past any reasonable depth is refused before a recursive reader meets it.
#include <optional>
#include <string>
#include <string_view>

namespace hb {

// The JSON pointer of the first array or object that opens deeper than `maxDepth` levels (long
// pointers are cut short with "/…"), or nullopt when the text stays within it. Syntax errors are
// not reported here: a text that does not parse stops the pass where the error is.
std::optional<std::string> findNestingBeyond(std::string_view text, int maxDepth);

}  // namespace hb
