#pragma once
// The game's log: one line per message, tagged with the component that wrote it.
// Lines go to stderr and, once a file is opened, to hoofbeat.log in the data folder.
#include <fmt/core.h>

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace hb::log {

enum class Level { Debug, Info, Warn, Error };

struct Sink {
  std::mutex mutex;
  std::FILE* file = nullptr;
  bool toStderr = true;
  Level minLevel = Level::Info;
  // Tests capture lines here; called under the mutex.
  std::function<void(Level, std::string_view)> capture;
};

inline Sink& sink() {
  static Sink s;
  return s;
}

inline const char* levelName(Level l) {
  switch (l) {
    case Level::Debug: return "debug";
    case Level::Info: return "info";
    case Level::Warn: return "warn";
    case Level::Error: return "error";
  }
  return "?";
}

inline void write(Level level, std::string_view tag, std::string_view text) {
  Sink& s = sink();
  std::lock_guard lock(s.mutex);
  if (level < s.minLevel) return;
  std::string line = fmt::format("[{}] {}: {}\n", levelName(level), tag, text);
  if (s.toStderr) std::fputs(line.c_str(), stderr);
  if (s.file) {
    std::fputs(line.c_str(), s.file);
    std::fflush(s.file);
  }
  if (s.capture) s.capture(level, line);
}

// Opens (appends to) the log file; returns false when it cannot be opened. Programs the game
// starts (the link opener) do not inherit it.
inline bool openFile(const std::string& path) {
  Sink& s = sink();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = std::fopen(path.c_str(), "ae");
  return s.file != nullptr;
}

template <typename... Args>
void debug(std::string_view tag, fmt::format_string<Args...> f, Args&&... args) {
  write(Level::Debug, tag, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void info(std::string_view tag, fmt::format_string<Args...> f, Args&&... args) {
  write(Level::Info, tag, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void warn(std::string_view tag, fmt::format_string<Args...> f, Args&&... args) {
  write(Level::Warn, tag, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void error(std::string_view tag, fmt::format_string<Args...> f, Args&&... args) {
  write(Level::Error, tag, fmt::format(f, std::forward<Args>(args)...));
}

}  // namespace hb::log
