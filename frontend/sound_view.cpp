#include "frontend/sound_view.h"

#include "platform/core/scene.h"
#include "platform/world/components.h"

#include <string_view>

namespace hb::fe {
namespace {
bool clipFor(std::string_view name, ClipId& out) {
  struct E {
    std::string_view name;
    ClipId id;
  };
  static constexpr E table[] = {{"coin", ClipId::Coin},         {"complete", ClipId::Fanfare},
                                {"fail", ClipId::Fail},         {"scared", ClipId::ScaredHorse},
                                {"crowd", ClipId::Cheer},       {"hoofbeats", ClipId::Hoofbeats},
                                {"whistle", ClipId::Whistle},   {"click", ClipId::Click},
                                {"menu_music", ClipId::MenuMusic}, {"game_music", ClipId::GameMusic}};
  for (const E& e : table)
    if (e.name == name) {
      out = e.id;
      return true;
    }
  return false;
}
}  // namespace

void SoundView::sync(Scene& scene, bool muted) {
  audio_.muteAll(muted);
  if (!audio_.isOpen()) return;
  for (auto& [id, v] : voices_) v.seen = false;
  for (AudioSource* src : scene.all<AudioSource>()) {
    Voice& v = voices_[src->id()];
    v.seen = true;
    ClipId clip;
    if (!clipFor(src->clip, clip)) continue;
    bool wants = src->isPlaying();
    if (wants && src->playCount() != v.playCount) {
      if (v.channel >= 0 && src->loop) {
        // A looping source that is asked to play again keeps playing.
      } else {
        v.channel = audio_.play(clip, src->volume, src->loop);
      }
      v.playCount = src->playCount();
    }
    if (!wants && v.channel >= 0) {
      audio_.stop(v.channel);
      v.channel = -1;
    }
    if (v.channel >= 0) {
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
