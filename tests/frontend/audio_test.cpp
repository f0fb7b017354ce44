// Sounds are made in code at start-up; without a sound device the game runs silent.
#include "frontend/audio.h"
#include "frontend/synth.h"
#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace hb::fe {
namespace {

// Checks the synthesised clips as plain float samples, for length, loudness, peaks and pitch
// movement, then plays them through Audio. synthClip gives the reference: the device test compares
// clip length and stored bytes with a fresh synthesis at the device's own frequency. AudioDevice
// redirects the shared log sink into a list so that tests can count and print messages. A device
// must be open before play returns a channel; without one it gives -1.
TEST(Synth, EveryClipIsAudibleCleanAndOfSaneLength) {
  const int rate = 22050;
  for (int i = 0; i < static_cast<int>(ClipId::Count); ++i) {
    auto id = static_cast<ClipId>(i);
    SCOPED_TRACE(std::string(clipName(id)));
    std::vector<float> s = synthClip(id, rate);
    double seconds = static_cast<double>(s.size()) / rate;
    EXPECT_GE(seconds, 0.02);
    EXPECT_LE(seconds, 12.0);
    double energy = 0.0, peak = 0.0;
    for (float v : s) {
      // Checked first because std::max(peak, NaN) keeps peak, so a NaN would slip past the peak
      // limits.
      ASSERT_TRUE(std::isfinite(v));
      energy += static_cast<double>(v) * v;
      peak = std::max(peak, static_cast<double>(std::abs(v)));
    }
    // Root mean square over the whole clip, so a lone spike that meets the peak check is not
    // enough.
    EXPECT_GT(std::sqrt(energy / static_cast<double>(s.size())), 0.02) << "too quiet";
    EXPECT_LE(peak, 1.0) << "clips";
    EXPECT_GT(peak, 0.3);
    // Ends fade out (no click when a sound stops by itself or loops round).
    EXPECT_LT(std::abs(s.back()), 0.05);
    EXPECT_LT(std::abs(s.front()), 0.05);
  }
}

TEST(Synth, LengthFollowsTheSampleRateAndMusicLoopsForSeconds) {
  for (ClipId id : {ClipId::Coin, ClipId::MenuMusic}) {
    double a = static_cast<double>(synthClip(id, 22050).size()) / 22050.0;
    double b = static_cast<double>(synthClip(id, 44100).size()) / 44100.0;
    EXPECT_NEAR(a, b, 0.001);
  }
  for (ClipId id : {ClipId::MenuMusic, ClipId::GameMusic}) {
    EXPECT_TRUE(clipLoops(id));
    double seconds = static_cast<double>(synthClip(id, 22050).size()) / 22050.0;
    EXPECT_GT(seconds, 3.0);
    EXPECT_LT(seconds, 12.0);
  }
  EXPECT_FALSE(clipLoops(ClipId::Coin));
  EXPECT_TRUE(synthClip(ClipId::Count, 22050).empty());
}

TEST(Synth, DifferentClipsSoundDifferent) {
  // The fanfare climbs and the fail sound falls: compare zero crossings of the two halves.
  auto crossings = [](const std::vector<float>& s, size_t from, size_t to) {
    // Sign changes per sample, a rough measure of pitch; zero counts as positive. Signs -, +, +, -
    // give 2 / 4 = 0.5. Dividing by the length lets ranges of different size be compared, and from
    // must be below to.
    int n = 0;
    for (size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0) != (s[i] < 0) ? 1 : 0;
    return static_cast<double>(n) / static_cast<double>(to - from);
  };
  std::vector<float> fail = synthClip(ClipId::Fail, 22050);
  EXPECT_GT(crossings(fail, 0, fail.size() / 4), crossings(fail, fail.size() * 3 / 4, fail.size()))
      << "the fail sound goes down";
  std::vector<float> whistle = synthClip(ClipId::Whistle, 22050);
  EXPECT_LT(crossings(whistle, 0, whistle.size() / 8), crossings(whistle, whistle.size() / 2, whistle.size() * 5 / 8))
      << "the whistle sweeps up";
}

class AudioDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lambda holds this, so it must not remain in the shared sink after the fixture is gone;
    // TearDown removes it.
    log::sink().capture = [this](log::Level, std::string_view line) { lines.emplace_back(line); };
  }
  void TearDown() override { log::sink().capture = nullptr; }
  std::vector<std::string> lines;
};

TEST_F(AudioDevice, WithoutADeviceItRunsSilentAfterOneLine) {
  Audio audio;
  AudioOptions o;
  o.driver = "no-such-sound-driver";
  EXPECT_FALSE(audio.open(o));
  EXPECT_FALSE(audio.isOpen());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("no sound device: running silent"), std::string::npos) << lines[0];
  // Every later call does nothing and says nothing.
  EXPECT_EQ(audio.play(ClipId::Coin), -1);
  EXPECT_EQ(audio.play(ClipId::MenuMusic, 0.5f, true), -1);
  audio.stop(0);
  audio.stop(-1);
  audio.setVolume(3, 0.2f);
  audio.muteAll(true);
  audio.stopAll();
  EXPECT_FALSE(audio.isPlaying(0));
  EXPECT_EQ(audio.clipSeconds(ClipId::Coin), 0.0);
  EXPECT_EQ(lines.size(), 1u);
}

TEST_F(AudioDevice, ADeviceMixesPlaysStopsAndMutes) {
  Audio audio;
  AudioOptions o;
  o.driver = "dummy";  // SDL's fake device: consumes sound, plays nothing
  ASSERT_TRUE(audio.open(o)) << (lines.empty() ? "" : lines.back());
  EXPECT_GT(audio.deviceFrequency(), 0);
  // Synthesised at the frequency the device reports, since the clip must match that rate to keep
  // its length and pitch.
  double expected = static_cast<double>(synthClip(ClipId::MenuMusic, audio.deviceFrequency()).size()) /
                    audio.deviceFrequency();
  EXPECT_NEAR(audio.clipSeconds(ClipId::MenuMusic), expected, 0.01);
  // What a channel plays is the synthesised sound, on every speaker alike.
  if (audio.sixteenBit()) {
    for (ClipId id : {ClipId::Coin, ClipId::Hoofbeats, ClipId::MenuMusic}) {
      SCOPED_TRACE(std::string(clipName(id)));
      const std::vector<float> want = synthClip(id, audio.deviceFrequency());
      const std::vector<uint8_t>& bytes = audio.clipData(id);
      const int channels = audio.deviceChannels();
      // Two bytes per sample and one sample per channel: 1000 frames in stereo are 4000 bytes. It
      // is fatal, as the loop below indexes by this size.
      ASSERT_EQ(bytes.size(), want.size() * 2 * static_cast<size_t>(channels));
      std::vector<int16_t> got(bytes.size() / 2);
      std::memcpy(got.data(), bytes.data(), bytes.size());
      // Checks one frame in 97. Channels are interleaved, so frame 97, channel 1 of 2 is at index
      // 195; a tolerance of 2 steps allows for rounding to 16 bits.
      for (size_t i = 0; i < want.size(); i += 97)
        for (int c = 0; c < channels; ++c)
          ASSERT_NEAR(got[i * static_cast<size_t>(channels) + static_cast<size_t>(c)], want[i] * 32767.0f, 2.0f)
              << "frame " << i << " channel " << c;
    }
  }
  int music = audio.play(ClipId::MenuMusic, 0.6f, true);
  ASSERT_GE(music, 0);
  EXPECT_TRUE(audio.isPlaying(music));
  int coin = audio.play(ClipId::Coin, 1.0f);
  ASSERT_GE(coin, 0);
  EXPECT_NE(coin, music) << "a second sound takes another channel";
  audio.setVolume(music, 0.1f);
  audio.muteAll(true);
  EXPECT_TRUE(audio.muted());
  EXPECT_TRUE(audio.isPlaying(music)) << "muting keeps the music going, silently";
  audio.muteAll(false);
  audio.stop(music);
  EXPECT_FALSE(audio.isPlaying(music));
  audio.stop(999);  // a channel that does not exist
  EXPECT_EQ(audio.play(ClipId::Count), -1);
  audio.close();
  EXPECT_FALSE(audio.isOpen());
  EXPECT_EQ(audio.play(ClipId::Coin), -1);
}

TEST_F(AudioDevice, OpensInTheBackgroundAndClosesEvenWhileStillOpening) {
  AudioOptions o;
  o.driver = "dummy";
  {
    Audio audio;
    audio.openInBackground(o);
    // Bounds the wait: if opening takes over 20 s, the loop ends and the check on ready() fails.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!audio.ready() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // ready() says the attempt is over, isOpen() whether it worked, so both are checked, in this
    // order.
    ASSERT_TRUE(audio.ready());
    ASSERT_TRUE(audio.isOpen()) << (lines.empty() ? "" : lines.back());
    EXPECT_GE(audio.play(ClipId::Coin), 0);
  }
  Audio quitter;  // the game closes before the device came up
  quitter.openInBackground(o);
  quitter.close();
  // close() must settle the pending opening: ready() is true, so a loop waiting on it would end,
  // and no device is left open.
  EXPECT_TRUE(quitter.ready());
  EXPECT_FALSE(quitter.isOpen());
  EXPECT_EQ(quitter.play(ClipId::Coin), -1);
}

}  // namespace
}  // namespace hb::fe
