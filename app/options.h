#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace hb {

struct AppOptions {
  bool headless = false;
  bool offscreen = false;
  bool fast = false;
  bool dumpScene = false;
  std::string dataDir;        // empty: from the environment
  std::optional<uint64_t> seed;
  std::string ads;            // "sim", "ready", "off"; empty: sim, or off with --script
  long frames = -1;           // stop after this many frames; -1: run until quit
  std::string script;         // scenario script to play
  std::string size = "1280x720";
  bool bench = false;
  int level = 1;
  std::string benchScene;     // "boxes", "menu", "freeride" or empty (a level)
  std::string frameLog;       // the bench writes each frame's times here (CSV) when set
  std::string shotsDir;       // the bench saves its frames 20, 70, 120 ... here (PNG) when set
  std::string assetsDir;
};

// Parses the command line; returns the exit code to leave with when the program should stop now
// (help shown, or a bad option).
std::optional<int> parseOptions(int argc, char** argv, AppOptions& out);

}  // namespace hb
