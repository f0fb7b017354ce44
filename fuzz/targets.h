#pragma once
// Entry points for fuzzing the parsers of outside input. Each takes any bytes and must return
// without a crash, a hang or a sanitizer report; what the bytes mean is up to the parser.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace hb::fuzz {

// A scene file's text, loaded with every class of the game.
void sceneFile(const uint8_t* data, size_t size);
// A scenario script's text, parsed and every command written back.
void scenarioScript(const uint8_t* data, size_t size);
// The progress store opened on a data folder holding these bytes: the first four bytes (little
// endian) say how many of the rest are progress.db; what follows is its progress.db-wal.
void progressStore(const uint8_t* data, size_t size);

struct Target {
  std::string_view name;
  void (*run)(const uint8_t*, size_t);
};
inline constexpr Target kTargets[] = {
    {"scene_file", sceneFile},
    {"scenario_script", scenarioScript},
    {"progress_store", progressStore},
};

}  // namespace hb::fuzz
