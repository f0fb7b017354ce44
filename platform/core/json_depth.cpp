#include "platform/core/json_depth.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace hb {
namespace {

// Follows the document's shape as a SAX pass (nlohmann's SAX parser keeps its own stack, it does
// not recurse) and stops at the first container past the limit.
class DepthPass : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit DepthPass(int maxDepth) : maxDepth_(maxDepth) {}

  bool null() override { return value(); }
  bool boolean(bool) override { return value(); }
  bool number_integer(number_integer_t) override { return value(); }
  bool number_unsigned(number_unsigned_t) override { return value(); }
  bool number_float(number_float_t, const string_t&) override { return value(); }
  bool string(string_t&) override { return value(); }
  bool binary(binary_t&) override { return value(); }
  bool start_object(std::size_t) override { return open(false); }
  bool key(string_t& k) override {
    levels_.back().key = k;
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(true); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

  std::optional<std::string> found;

 private:
  struct Level {
    bool array = false;
    size_t index = 0;  // the next element of an array
    std::string key;   // the current member of an object
  };

  // The place of the value about to be read inside the innermost container.
  std::string pointer() const {
    constexpr size_t kShown = 12;
    std::string out;
    for (size_t i = 0; i < levels_.size() && i < kShown; ++i) {
      const Level& l = levels_[i];
      out += "/";
      if (l.array) {
        out += std::to_string(l.index);
        continue;
      }
      for (char c : l.key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
      }
    }
    if (levels_.size() > kShown) out += "/…";
    return out;
  }
  bool value() {
    if (!levels_.empty() && levels_.back().array) ++levels_.back().index;
    return true;
  }
  bool open(bool array) {
    if (static_cast<int>(levels_.size()) >= maxDepth_) {
      found = pointer();
      return false;
    }
    levels_.push_back({array, 0, {}});
    return true;
  }
  bool close() {
    levels_.pop_back();
    return value();
  }

  int maxDepth_;
  std::vector<Level> levels_;
};

}  // namespace

std::optional<std::string> findNestingBeyond(std::string_view text, int maxDepth) {
  DepthPass pass(maxDepth);
  nlohmann::json::sax_parse(text, &pass);
  return pass.found;
}

}  // namespace hb
