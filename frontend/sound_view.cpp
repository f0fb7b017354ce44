/*
 * Turns the state of the scene's audio sources into calls on the audio device, once per sync. Each
 * source id owns a Voice that remembers the channel it plays on and the last play count acted
 * upon, so a new play request is recognised by a changed count. Voices whose source has left the
 * scene are stopped and dropped at the end of the pass.
 */
#include "frontend/sound_view.h"

#include "platform/core/scene.h"
#include "platform/world/components.h"


namespace hb::fe {
namespace {
// The synthesised sound behind a scene's clip name; None is a source without a sound.
bool clipFor(SoundClip name, ClipId& out) {
  switch (name) {
    case SoundClip::None: return false;
    case SoundClip::Coin: out = ClipId::Coin; return true;
    case SoundClip::Complete: out = ClipId::Fanfare; return true;
    case SoundClip::Fail: out = ClipId::Fail; return true;
    case SoundClip::Scared: out = ClipId::ScaredHorse; return true;
    case SoundClip::Crowd: out = ClipId::Cheer; return true;
    case SoundClip::Hoofbeats: out = ClipId::Hoofbeats; return true;
    case SoundClip::Whistle: out = ClipId::Whistle; return true;
    case SoundClip::Click: out = ClipId::Click; return true;
    case SoundClip::MenuMusic: out = ClipId::MenuMusic; return true;
    case SoundClip::GameMusic: out = ClipId::GameMusic; return true;
  }
  return false;
}
}  // namespace

void SoundView::sync(Scene& scene, bool muted) {
  if (!audio_.ready()) return;  // the device is still opening: what plays is picked up after
  audio_.muteAll(muted);
  if (!audio_.isOpen()) return;
  // Mark and sweep: sources found below set the flag again, and the last loop removes the voices
  // that stay unmarked.
  for (auto& [id, v] : voices_) v.seen = false;
  for (AudioSource* src : scene.each<AudioSource>()) {
    Voice& v = voices_[src->id()];
    v.seen = true;
    ClipId clip;
    if (!clipFor(src->clip, clip)) continue;
    bool wants = src->isPlaying();
    // A new voice starts at count 0, so a source first met with a count of 3 starts its clip once,
    // not three times.
    if (wants && src->playCount() != v.playCount) {
      if (v.channel >= 0 && src->loop) {
        // A looping source that is asked to play again keeps playing.
      } else {
        v.channel = audio_.play(clip, src->volume, src->loop);
      }
      // Stored whatever play() returned, so a negative channel is not retried until the count
      // changes again.
      v.playCount = src->playCount();
    }
    if (!wants && v.channel >= 0) {
      audio_.stop(v.channel);
      v.channel = -1;
    }
    if (v.channel >= 0) {
      // The clip ran out by itself. A channel stopped above is already -1, so finished() is not
      // called for it.
      if (!audio_.isPlaying(v.channel)) {
        v.channel = -1;
        src->finished();
      } else {
        audio_.setVolume(v.channel, src->volume);
      }
    }
  }
  for (auto it = voices_.begin(); it != voices_.end();) {
    if (!it->second.seen) {
      if (it->second.channel >= 0) audio_.stop(it->second.channel);
      // erase() returns the next element, so the iterator must not be advanced as well.
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
}

void SoundView::reset() {
  audio_.stopAll();
  voices_.clear();
}

}  // namespace hb::fe
