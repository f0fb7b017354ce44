#pragma once
// The sound device. Without one (a CI machine, a muted server) the game runs silent: open()
// says so in one log line and every later call does nothing.
#include "frontend/synth.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

struct Mix_Chunk;

namespace hb::fe {

struct AudioOptions {
  std::string driver;  // SDL audio driver ("dummy" for a fake device); empty: SDL's choice
  int frequency = 44100;
  int channels = 16;  // sounds that can play at once
};

class Audio {
 public:
  Audio() = default;
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // Opens the device and synthesises every clip. False (and silent from then on) without one.
  bool open(const AudioOptions& options = {});
  // Opens the device on a thread of its own, so the first frame does not wait for the sound
  // system; until ready() says so, the sound is left alone.
  void openInBackground(const AudioOptions& options = {});
  // No opening in flight any more (isOpen() then tells how it went).
  bool ready();
  void close();
  bool isOpen() const { return open_; }

  // Starts a clip (volume 0..1; loop repeats until stopped); returns its channel, or -1 when
  // silent or when every channel is busy.
  int play(ClipId clip, float volume = 1.0f, bool loop = false);
  void stop(int channel);
  void stopAll();
  void setVolume(int channel, float volume);
  void muteAll(bool muted);
  bool muted() const { return muted_; }
  bool isPlaying(int channel) const;

  // The device as opened (0 when silent).
  int deviceFrequency() const { return frequency_; }
  // Seconds the clip lasts (0 when silent).
  double clipSeconds(ClipId clip) const;
  // The clip as a channel plays it: interleaved frames of deviceChannels() signed 16-bit samples
  // when sixteenBit(), empty when silent.
  const std::vector<uint8_t>& clipData(ClipId clip) const;
  int deviceChannels() const { return channels_; }
  bool sixteenBit() const { return sixteenBit_; }

 private:
  struct Clip {
    std::vector<uint8_t> data;  // in the device's format
    Mix_Chunk* chunk = nullptr;
  };
  std::thread opener_;
  std::atomic<bool> opening_{false};
  bool open_ = false;
  bool muted_ = false;
  int frequency_ = 0;
  int bytesPerFrame_ = 0;
  int channels_ = 0;
  bool sixteenBit_ = false;
  int channelCount_ = 0;  // that can play at once
  std::array<Clip, static_cast<size_t>(ClipId::Count)> clips_{};
};

}  // namespace hb::fe
