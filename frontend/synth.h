#pragma once
// The game's sounds, synthesised at start-up: no sound files ship with the game.
#include <cstdint>
#include <string_view>
#include <vector>

namespace hb::fe {

enum class ClipId : uint8_t {
  Coin,
  Fanfare,
  Fail,
  ScaredHorse,
  Cheer,
  Hoofbeats,
  Whistle,
  Click,
  MenuMusic,
  GameMusic,
  Count
};

std::string_view clipName(ClipId id);
// Whether a clip is made to repeat seamlessly (music, hoofbeats).
bool clipLoops(ClipId id);

// Mono samples in -1..1 at sampleRate (8000..192000).
std::vector<float> synthClip(ClipId id, int sampleRate);

}  // namespace hb::fe
