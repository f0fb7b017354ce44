/*
 * Hooks into the shared log sink for the lifetime of one object, storing each line with its level,
 * and puts the stderr setting back at the end. Construct it before the code under test logs, then
 * query the stored lines while it is still alive.
 */
#pragma once
// Collects the log lines written while it lives, and keeps them off stderr.
#include "platform/core/log.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hb::test {

class LogCapture {
 public:
  struct Line {
    log::Level level;
    std::string text;
  };

  LogCapture() {
    auto& s = log::sink();
    std::lock_guard lock(s.mutex);
    // Saved before it is changed, so the destructor restores the setting even if stderr was
    // already off.
    savedStderr_ = s.toStderr;
    s.toStderr = false;
    s.capture = [this](log::Level l, std::string_view line) { lines.push_back({l, std::string(line)}); };
  }
  ~LogCapture() {
    auto& s = log::sink();
    std::lock_guard lock(s.mutex);
    s.capture = nullptr;
    s.toStderr = savedStderr_;
  }
  // The sink's hook holds this object's address, so a copy would receive no lines, and its
  // destructor would unhook the original.
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Line> lines;

  // The texts of every line, or of the lines of one level.
  std::vector<std::string> texts(std::optional<log::Level> only = std::nullopt) const {
    std::vector<std::string> out;
    for (auto& l : lines)
      if (!only || l.level == *only) out.push_back(l.text);
    return out;
  }
  int count(log::Level l) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const Line& x) { return x.level == l; }));
  }
  bool contains(std::string_view s) const {
    return std::any_of(lines.begin(), lines.end(), [&](const Line& x) { return x.text.find(s) != std::string::npos; });
  }
  std::string all() const {
    std::string out;
    // Lines are joined with no separator added.
    for (auto& l : lines) out += l.text;
    return out;
  }

 private:
  bool savedStderr_ = true;
};

}  // namespace hb::test
