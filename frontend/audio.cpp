#include "frontend/audio.h"

#include "platform/core/log.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace hb::fe {

namespace {
int mixVolume(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

#if defined(__linux__)
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

// Without a sound card ALSA prints a screenful while SDL looks for a device; the game says it
// once in its own words instead. The library stays loaded for SDL to use.
void silenceAlsa() {
#if defined(__linux__)
  static bool done = false;
  if (done) return;
  done = true;
  void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (!lib) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(lib, "snd_lib_error_set_handler"))) set(&quietAlsa);
#endif
}
}  // namespace

Audio::~Audio() { close(); }

bool Audio::open(const AudioOptions& options) {
  if (open_) return true;
  if (!options.driver.empty()) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, options.driver.c_str(), SDL_HINT_OVERRIDE);
  silenceAlsa();
  std::string why;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
  } else if (Mix_OpenAudio(std::clamp(options.frequency, 8000, 96000), AUDIO_S16SYS, 1, 1024) != 0) {
    // Every sound is mono and none is panned: the mix is too, at half the memory a clip. SDL
    // takes it to a stereo device's two speakers alike.
    why = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  if (!options.driver.empty()) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (!why.empty()) {
    log::warn("audio", "no sound device: running silent ({})", why);
    return false;
  }

  int freq = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&freq, &format, &channels);
  frequency_ = freq;
  bytesPerFrame_ = static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * channels;
  channels_ = channels;
  sixteenBit_ = format == AUDIO_S16SYS;
  channelCount_ = Mix_AllocateChannels(std::max(1, options.channels));

  for (size_t i = 0; i < clips_.size(); ++i) {
    std::vector<float> mono = synthClip(static_cast<ClipId>(i), freq);
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, 1, freq, format, static_cast<Uint8>(channels), freq) < 0) {
      log::warn("audio", "cannot convert the {} sound: {}", clipName(static_cast<ClipId>(i)), SDL_GetError());
      continue;
    }
    Clip& clip = clips_[i];
    // Converted where the samples are (the conversion needs len_mult times their room), then
    // kept at the size the device plays: the clips stay in memory while the game runs.
    cvt.len = static_cast<int>(mono.size() * sizeof(float));
    const size_t room = static_cast<size_t>(cvt.len) * static_cast<size_t>(std::max(1, cvt.len_mult));
    if (room > mono.size() * sizeof(float)) mono.resize((room + sizeof(float) - 1) / sizeof(float));
    cvt.buf = reinterpret_cast<Uint8*>(mono.data());
    if (SDL_ConvertAudio(&cvt) != 0) continue;
    clip.data.assign(cvt.buf, cvt.buf + cvt.len_cvt);
    clip.chunk = Mix_QuickLoad_RAW(clip.data.data(), static_cast<Uint32>(clip.data.size()));
  }
  open_ = true;
  muted_ = false;
  Mix_MasterVolume(MIX_MAX_VOLUME);
  return true;
}

void Audio::openInBackground(const AudioOptions& options) {
  if (open_ || opener_.joinable()) return;
  opening_ = true;
  opener_ = std::thread([this, options] {
    open(options);
    SDL_TLSCleanup();  // SDL keeps per-thread data (its error text) for threads it did not make
    opening_ = false;
  });
}

bool Audio::ready() {
  if (opener_.joinable() && !opening_) opener_.join();
  return !opener_.joinable();
}

void Audio::close() {
  if (opener_.joinable()) opener_.join();
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (Clip& c : clips_) {
    if (c.chunk) Mix_FreeChunk(c.chunk);  // the samples stay ours
    c.chunk = nullptr;
    c.data.clear();
  }
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  open_ = false;
  frequency_ = 0;
  channels_ = 0;
  sixteenBit_ = false;
}

int Audio::play(ClipId clip, float volume, bool loop) {
  if (!open_ || clip >= ClipId::Count) return -1;
  Mix_Chunk* chunk = clips_[static_cast<size_t>(clip)].chunk;
  if (!chunk) return -1;
  // Set the volume on a free channel before starting, so the first buffer is not too loud.
  int channel = Mix_GroupAvailable(-1);
  if (channel < 0) return -1;
  Mix_Volume(channel, mixVolume(volume));
  return Mix_PlayChannel(channel, chunk, loop ? -1 : 0);
}

void Audio::stop(int channel) {
  if (open_ && channel >= 0 && channel < channelCount_) Mix_HaltChannel(channel);
}

void Audio::stopAll() {
  if (open_) Mix_HaltChannel(-1);
}

void Audio::setVolume(int channel, float volume) {
  if (open_ && channel >= 0 && channel < channelCount_) Mix_Volume(channel, mixVolume(volume));
}

void Audio::muteAll(bool muted) {
  muted_ = muted;
  if (open_) Mix_MasterVolume(muted ? 0 : MIX_MAX_VOLUME);
}

bool Audio::isPlaying(int channel) const {
  return open_ && channel >= 0 && channel < channelCount_ && Mix_Playing(channel) != 0;
}

const std::vector<uint8_t>& Audio::clipData(ClipId clip) const {
  static const std::vector<uint8_t> none;
  return open_ && clip < ClipId::Count ? clips_[static_cast<size_t>(clip)].data : none;
}

double Audio::clipSeconds(ClipId clip) const {
  if (!open_ || clip >= ClipId::Count || bytesPerFrame_ <= 0 || frequency_ <= 0) return 0.0;
  return static_cast<double>(clips_[static_cast<size_t>(clip)].data.size()) / bytesPerFrame_ / frequency_;
}

}  // namespace hb::fe
