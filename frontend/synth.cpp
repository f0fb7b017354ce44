/*
 * Builds each sound as a vector of mono samples from simple oscillators and filtered noise.
 * synthClip picks a recipe, and the recipe creates a Track of fixed length, adds tones, noise
 * bursts and thumps into its buffer, and ends with finish(), which scales the peak and hands the
 * buffer over. Layers are summed without clipping, so the amplitudes in a recipe set a balance
 * between layers and the final loudness comes from finish(). Noise starts from a fixed seed, so a
 * clip comes out the same on each call at a given rate.
 */
#include "frontend/synth.h"

#include <algorithm>
#include <cmath>

namespace hb::fe {

std::string_view clipName(ClipId id) {
  switch (id) {
    case ClipId::Coin: return "coin";
    case ClipId::Fanfare: return "fanfare";
    case ClipId::Fail: return "fail";
    case ClipId::ScaredHorse: return "scared horse";
    case ClipId::Cheer: return "cheer";
    case ClipId::Hoofbeats: return "hoofbeats";
    case ClipId::Whistle: return "whistle";
    case ClipId::Click: return "click";
    case ClipId::MenuMusic: return "menu music";
    case ClipId::GameMusic: return "game music";
    case ClipId::Count: break;
  }
  return "?";
}

bool clipLoops(ClipId id) {
  return id == ClipId::MenuMusic || id == ClipId::GameMusic || id == ClipId::Hoofbeats;
}

namespace {

constexpr double kTwoPi = 6.283185307179586;

enum class Wave { Sine, Square, Triangle, Saw, SoftSquare };

double wave(Wave w, double phase) {  // phase in cycles
  // Keeps the fraction of a cycle, so a phase that grows without bound still reads one period.
  double p = phase - std::floor(phase);
  switch (w) {
    case Wave::Sine: return std::sin(kTwoPi * p);
    case Wave::Square: return p < 0.5 ? 1.0 : -1.0;
    // Rises from -1 at p = 0 to 1 at p = 0.5 and falls back, so it has no jump where the cycle
    // wraps.
    case Wave::Triangle: return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
    case Wave::Saw: return 2.0 * p - 1.0;
    case Wave::SoftSquare: {
      // A few odd harmonics, bright but not harsh: sin x + sin 3x / 3 + sin 5x / 5 from one sine.
      double x = std::sin(kTwoPi * p), x2 = x * x;
      // The multiple-angle identities for sin 3x and sin 5x. A quarter into the cycle x = 1, s3 =
      // -1 and s5 = 1, giving (1 - 0.33 + 0.2) * 0.8 = 0.69.
      double s3 = x * (3.0 - 4.0 * x2), s5 = x * (5.0 - 20.0 * x2 + 16.0 * x2 * x2);
      return (x + s3 / 3.0 + s5 / 5.0) * 0.8;
    }
  }
  return 0.0;
}

// Equal temperament around A at 440 Hz: 12 steps double the pitch, so 81 gives 880 Hz and 60 about
// 261.6 Hz.
double noteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// A mixing buffer for one clip. Its sounds may overlap and be added in any order, but finish()
// empties the buffer and so has to be the last call.
class Track {
 public:
  // Holds at least one sample, even for a length of zero.
  Track(int rate, double seconds)
      : rate_(rate), buf_(static_cast<size_t>(std::max(1.0, seconds * rate)), 0.0f) {}

  // A tone from f0 to f1 (exponential glide) with attack, release and an exponential decay
  // (decay 0: flat). Vibrato: depth (fraction of the pitch) at vibHz.
  void tone(double start, double dur, double f0, double f1, Wave w, double amp, double attack = 0.005,
            double release = 0.02, double decay = 0.0, double vibDepth = 0.0, double vibHz = 0.0) {
    // Both ends are clamped to the buffer. A tone running past the end is cut there without its
    // release, so recipes keep start + dur within the track's length.
    size_t s0 = index(start), s1 = index(start + dur);
    double phase = 0.0;
    // Glide and decay step by a constant factor per sample.
    const double n = static_cast<double>(std::max<size_t>(s1 - s0, 1));
    // Both pitches must be above zero. The steps are equal ratios, so a glide from 110 to 45 Hz
    // passes about 70 Hz halfway, not 77.5.
    const double glide = f0 == f1 ? 1.0 : std::pow(f1 / f0, 1.0 / n);
    // The gain falls to 1/e, about 0.37, after `decay` seconds, whatever the sample rate.
    const double fade = decay > 0.0 ? std::exp(-1.0 / (decay * rate_)) : 1.0;
    double f = f0, gain = 1.0;
    for (size_t i = s0; i < s1; ++i) {
      double t = static_cast<double>(i - s0) / rate_;
      double fi = vibDepth > 0.0 ? f * (1.0 + vibDepth * std::sin(kTwoPi * vibHz * t)) : f;
      // The phase is summed sample by sample; computing it as pitch times time would make it jump
      // while the pitch glides or wobbles.
      phase += fi / rate_;
      buf_[i] += static_cast<float>(amp * gain * envelope(t, dur, attack, release) * wave(w, phase));
      f *= glide;
      gain *= fade;
    }
  }

  // Noise through a one-pole low-pass (cutoff in Hz), shaped by `shape(x)` over x = 0..1.
  template <typename Shape>
  void noise(double start, double dur, double cutoff, double amp, Shape shape) {
    size_t s0 = index(start), s1 = index(start + dur);
    // The filter's step towards its input, between 0 and 1: a cutoff of 1800 Hz at 48000 samples
    // per second gives about 0.21.
    double a = 1.0 - std::exp(-kTwoPi * cutoff / rate_);
    double low = 0.0, low2 = 0.0;
    for (size_t i = s0; i < s1; ++i) {
      double x = static_cast<double>(i - s0) / std::max<double>(1.0, static_cast<double>(s1 - s0));
      double n = random() * 2.0 - 1.0;
      low += a * (n - low);
      // The same filter runs a second time on its own output, so the highs fall off more steeply
      // than with one pass; the factor 2.5 below raises the level again.
      low2 += a * (low - low2);
      // A millisecond's fade in and out so a burst never clicks.
      double t = static_cast<double>(i - s0) / rate_, left = static_cast<double>(s1 - i) / rate_;
      double edge = std::min({1.0, t / 0.001, left / 0.001});
      buf_[i] += static_cast<float>(amp * edge * shape(x) * low2 * 2.5);
    }
  }

  // A soft thump: a sine that drops in pitch, plus a little click.
  void thump(double start, double amp) {
    tone(start, 0.12, 110.0, 45.0, Wave::Sine, amp, 0.002, 0.03, 0.04);
    noise(start, 0.025, 2500.0, amp * 0.35, [](double x) { return 1.0 - x; });
  }

  // Scales the loudest sample to `peak`.
  std::vector<float> finish(float peak) {
    float m = 0.0f;
    for (float v : buf_) m = std::max(m, std::abs(v));
    // A silent track is left as it is, which avoids dividing by zero.
    if (m > 0.0f)
      for (float& v : buf_) v = v * peak / m;
    // buf_ is a member, so without the move the return would copy it.
    return std::move(buf_);
  }

  int rate() const { return rate_; }

 private:
  // Rounds to the nearest sample and limits the result to 0..size, so it can serve as an exclusive
  // end.
  size_t index(double t) const {
    return std::min(buf_.size(), static_cast<size_t>(std::max(0.0, t) * rate_ + 0.5));
  }
  static double envelope(double t, double dur, double attack, double release) {
    double e = 1.0;
    if (attack > 0.0 && t < attack) e = t / attack;
    double left = dur - t;
    // The smaller of the two ramps wins, so a tone shorter than attack plus release still ends at
    // zero. With a release of 0.03 s, 0.015 s before the end gives 0.5.
    if (release > 0.0 && left < release) e = std::min(e, std::max(0.0, left / release));
    return e;
  }
  double random() {
    // A linear congruential generator that relies on unsigned wrap-around. The low bits of such a
    // generator repeat quickly, so the top 24 are used, giving a value from 0 up to but not
    // including 1.
    seed_ = seed_ * 1664525u + 1013904223u;
    return static_cast<double>(seed_ >> 8) / 16777216.0;
  }

  int rate_;
  std::vector<float> buf_;
  uint32_t seed_ = 12345u;
};

std::vector<float> coin(int rate) {
  Track t(rate, 0.36);
  t.tone(0.0, 0.07, noteHz(83), noteHz(83), Wave::SoftSquare, 0.5, 0.002, 0.01);
  t.tone(0.07, 0.29, noteHz(88), noteHz(88), Wave::SoftSquare, 0.5, 0.002, 0.05, 0.12);
  return t.finish(0.7f);
}

std::vector<float> fanfare(int rate) {
  Track t(rate, 1.25);
  const int notes[] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i) {
    double start = 0.13 * i;
    // The first three notes last 0.16 s but start 0.13 s apart, so each overlaps the next a
    // little. The last one ends at 0.39 + 0.85 = 1.24 s, just inside the track.
    double dur = i == 3 ? 0.85 : 0.16;
    t.tone(start, dur, noteHz(notes[i]), noteHz(notes[i]), Wave::SoftSquare, 0.35, 0.004, 0.06, i == 3 ? 0.5 : 0.0,
           i == 3 ? 0.01 : 0.0, 6.0);
    t.tone(start, dur, noteHz(notes[i] - 12), noteHz(notes[i] - 12), Wave::Triangle, 0.3, 0.004, 0.06,
           i == 3 ? 0.5 : 0.0);
  }
  // The final chord fills out under the top note.
  t.tone(0.39, 0.85, noteHz(76), noteHz(76), Wave::Triangle, 0.18, 0.01, 0.1, 0.5);
  t.tone(0.39, 0.85, noteHz(79), noteHz(79), Wave::Triangle, 0.18, 0.01, 0.1, 0.5);
  return t.finish(0.75f);
}

std::vector<float> fail(int rate) {
  Track t(rate, 1.1);
  const int notes[] = {67, 64, 60};
  for (int i = 0; i < 3; ++i)
    t.tone(0.22 * i, 0.2, noteHz(notes[i]), noteHz(notes[i]), Wave::Triangle, 0.5, 0.005, 0.04);
  t.tone(0.66, 0.44, noteHz(55), noteHz(48), Wave::Saw, 0.25, 0.005, 0.15, 0.0, 0.03, 5.0);
  t.tone(0.66, 0.44, noteHz(55), noteHz(48), Wave::Triangle, 0.35, 0.005, 0.15);
  return t.finish(0.7f);
}

std::vector<float> scaredHorse(int rate) {
  Track t(rate, 1.3);
  // Up fast, then a shaking fall: the whinny.
  t.tone(0.0, 0.28, 420.0, 1150.0, Wave::Saw, 0.22, 0.03, 0.01, 0.0, 0.03, 9.0);
  // Starts at the time and pitch where the rise ended. The phase restarts here, so the short
  // release and attack on either side hide the join. The sine pair below follows an octave higher.
  t.tone(0.28, 0.95, 1150.0, 380.0, Wave::Saw, 0.22, 0.01, 0.3, 0.0, 0.09, 13.0);
  t.tone(0.0, 0.28, 840.0, 2300.0, Wave::Sine, 0.1, 0.03, 0.01, 0.0, 0.03, 9.0);
  t.tone(0.28, 0.95, 2300.0, 760.0, Wave::Sine, 0.1, 0.01, 0.3, 0.0, 0.09, 13.0);
  // Breath.
  t.noise(0.0, 1.25, 3000.0, 0.18, [](double x) { return std::sin(3.14159 * x); });
  return t.finish(0.7f);
}

std::vector<float> cheer(int rate) {
  Track t(rate, 2.6);
  t.noise(0.0, 2.6, 1800.0, 0.6, [](double x) {
    // Swells over the first quarter (0.65 s), holds until 0.6 (1.56 s) and fades to zero at the
    // end.
    double swell = x < 0.25 ? x / 0.25 : (x < 0.6 ? 1.0 : std::max(0.0, (1.0 - x) / 0.4));
    // Voices rise and fall inside the crowd.
    double flutter = 0.75 + 0.25 * std::sin(x * 61.0) * std::sin(x * 23.0 + 1.0);
    return swell * flutter;
  });
  // A few whoops on top.
  t.tone(0.4, 0.35, 600.0, 900.0, Wave::Triangle, 0.08, 0.05, 0.1, 0.0, 0.04, 7.0);
  t.tone(0.9, 0.4, 700.0, 1050.0, Wave::Triangle, 0.07, 0.05, 0.12, 0.0, 0.04, 6.0);
  return t.finish(0.6f);
}

std::vector<float> hoofbeats(int rate) {
  // Two gallop strides, three beats and a rest each: loops seamlessly.
  Track t(rate, 1.0);
  // The last thump starts at 0.69 s and is over by 0.81 s, so the loop wraps in silence.
  for (int stride = 0; stride < 2; ++stride) {
    double s = 0.5 * stride;
    t.thump(s + 0.0, 0.8);
    t.thump(s + 0.09, 0.7);
    t.thump(s + 0.19, 0.9);
  }
  return t.finish(0.8f);
}

std::vector<float> whistle(int rate) {
  Track t(rate, 0.6);
  t.tone(0.0, 0.22, 1500.0, 2500.0, Wave::Sine, 0.6, 0.01, 0.01);
  t.tone(0.22, 0.36, 2500.0, 2400.0, Wave::Sine, 0.6, 0.005, 0.08, 0.0, 0.02, 18.0);
  return t.finish(0.6f);
}

std::vector<float> click(int rate) {
  Track t(rate, 0.035);
  t.tone(0.0, 0.035, 1800.0, 900.0, Wave::Sine, 0.6, 0.001, 0.01, 0.008);
  t.noise(0.0, 0.01, 6000.0, 0.3, [](double x) { return 1.0 - x; });
  return t.finish(0.5f);
}

// A chiptune bar pattern: melody (midi, 0 = rest) per eighth note, bass per quarter note.
std::vector<float> music(int rate, double bpm, const std::vector<int>& melody, const std::vector<int>& bass,
                         bool drums) {
  // A beat is 60 / bpm seconds and an eighth note half of it: about 0.268 s at 112 bpm.
  double eighth = 30.0 / bpm;
  // The melody alone sets the length, so bass needs half as many entries to fill it; entries past
  // the end would add nothing.
  double length = eighth * static_cast<double>(melody.size());
  Track t(rate, length);
  for (size_t i = 0; i < melody.size(); ++i) {
    if (melody[i] <= 0) continue;
    // Each note ends inside its slot so the loop point stays clean.
    t.tone(eighth * i, eighth * 0.9, noteHz(melody[i]), noteHz(melody[i]), Wave::Square, 0.11, 0.004, 0.03,
           eighth * 1.5);
  }
  for (size_t i = 0; i < bass.size(); ++i) {
    if (bass[i] <= 0) continue;
    t.tone(2 * eighth * i, 2 * eighth * 0.92, noteHz(bass[i]), noteHz(bass[i]), Wave::Triangle, 0.35, 0.004, 0.04);
  }
  if (drums) {
    // One drum per quarter note: thumps on i = 0, 4, 8 and short hisses on i = 2, 6, 10.
    for (size_t i = 0; i < melody.size(); i += 2) {
      if ((i / 2) % 2 == 0)
        t.thump(eighth * i, 0.35);
      else
        t.noise(eighth * i, 0.05, 7000.0, 0.18, [](double x) { return 1.0 - x; });
    }
  }
  return t.finish(0.55f);
}

std::vector<float> menuMusic(int rate) {
  // Gentle, in C major: 4 bars of 8 eighths at 112 bpm.
  const std::vector<int> melody = {72, 0, 76, 79, 76, 0, 74, 72,  //
                                   69, 0, 72, 74, 76, 0, 74, 0,   //
                                   72, 0, 76, 79, 81, 79, 76, 74, //
                                   72, 74, 72, 0, 67, 0, 72, 0};
  // 16 quarter notes against the melody's 32 eighths, about 8.6 s in all.
  const std::vector<int> bass = {48, 55, 52, 55, 45, 52, 48, 52, 53, 48, 57, 53, 55, 50, 48, 0};
  return music(rate, 112.0, melody, bass, false);
}

std::vector<float> gameMusic(int rate) {
  // Driving, in A minor: 4 bars at 138 bpm with a gallop on the drums.
  const std::vector<int> melody = {69, 72, 76, 72, 74, 72, 71, 0,  //
                                   69, 72, 76, 79, 77, 76, 74, 0,  //
                                   72, 74, 76, 74, 72, 71, 69, 71, //
                                   72, 0, 71, 0, 69, 0, 64, 0};
  const std::vector<int> bass = {45, 45, 52, 45, 41, 41, 48, 41, 43, 43, 50, 43, 40, 40, 44, 40};
  return music(rate, 138.0, melody, bass, true);
}

}  // namespace

std::vector<float> synthClip(ClipId id, int sampleRate) {
  // Outside the range the samples are made for the clamped rate, so playing them at the requested
  // one would shift pitch and length.
  int rate = std::clamp(sampleRate, 8000, 192000);
  switch (id) {
    case ClipId::Coin: return coin(rate);
    case ClipId::Fanfare: return fanfare(rate);
    case ClipId::Fail: return fail(rate);
    case ClipId::ScaredHorse: return scaredHorse(rate);
    case ClipId::Cheer: return cheer(rate);
    case ClipId::Hoofbeats: return hoofbeats(rate);
    case ClipId::Whistle: return whistle(rate);
    case ClipId::Click: return click(rate);
    case ClipId::MenuMusic: return menuMusic(rate);
    case ClipId::GameMusic: return gameMusic(rate);
    case ClipId::Count: break;
  }
  // Reached for Count or a value outside the enum: no samples.
  return {};
}

}  // namespace hb::fe
