#pragma once
// Plays what the scene's sound sources say: a Play() starts the clip, Stop() or a disabled source
// stops it, volumes follow. Muted while a full-screen ad is up.
#include "frontend/audio.h"

#include <cstdint>
#include <unordered_map>

namespace hb {
class Scene;
}

namespace hb::fe {

class SoundView {
 public:
  explicit SoundView(Audio& audio) : audio_(audio) {}
  void sync(Scene& scene, bool muted);
  void reset();

 private:
  struct Voice {
    int channel = -1;
    long playCount = 0;
    bool seen = false;
  };
  Audio& audio_;
  std::unordered_map<uint64_t, Voice> voices_;
};

}  // namespace hb::fe
