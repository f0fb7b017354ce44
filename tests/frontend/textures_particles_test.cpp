// Generated textures tile without seams; particles spawn at their emitter's rate and die out.
#include "frontend/particles.h"
#include "frontend/textures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace hb::fe {
namespace {

// Averages over the rows the summed absolute red, green and blue steps between columns a and b,
// leaving alpha out. If each channel differs by 2 in every row, the result is 6.
double columnDifference(const Image& img, int a, int b) {
  double sum = 0.0;
  for (int y = 0; y < img.height; ++y)
    for (int c = 0; c < 3; ++c) sum += std::abs(int(img.pixel(a, y)[c]) - int(img.pixel(b, y)[c]));
  return sum / img.height;
}

TEST(Textures, EveryKindIsSquareTileableAndItsOwn) {
  std::set<std::vector<uint8_t>> seen;
  // Counting starts at 1, so the kind with value 0 is not tested.
  for (int k = 1; k < static_cast<int>(TextureKind::Count); ++k) {
    SCOPED_TRACE(k);
    Image img = makeTexture(static_cast<TextureKind>(k), 64);
    ASSERT_EQ(img.width, 64);
    ASSERT_EQ(img.height, 64);
    ASSERT_EQ(img.rgba.size(), 64u * 64u * 4u);
    EXPECT_TRUE(seen.insert(img.rgba).second) << "two kinds look the same";
    // Packs red, green and blue into one integer per pixel, so a texture that varies only in alpha
    // still counts as plain.
    std::set<uint32_t> colours;
    for (size_t i = 0; i < img.rgba.size(); i += 4)
      colours.insert(img.rgba[i] | img.rgba[i + 1] << 8 | img.rgba[i + 2] << 16);
    EXPECT_GT(colours.size(), 1u) << "a plain colour is not a texture";
    // Across the wrap the step is no bigger than between neighbours inside (speckles aside).
    if (static_cast<TextureKind>(k) != TextureKind::Checker) {
      // Mean step over the 63 neighbouring pairs inside the image. With a mean of 6, the wrap from
      // column 63 to column 0 must stay below 19.
      double inside = 0;
      for (int x = 0; x + 1 < 64; ++x) inside += columnDifference(img, x, x + 1);
      inside /= 63.0;
      EXPECT_LT(columnDifference(img, 63, 0), inside * 2.5 + 4.0) << "a seam at the wrap";
    }
  }
  EXPECT_EQ(makeTexture(TextureKind::Grass, 100).width, 128) << "sizes round up to a power of two";
}

TEST(Textures, ParticleShapesAreDistinctAndFadeToTheEdge) {
  Image s = makeParticleShapes(32);
  // The shapes lie side by side in one strip, so shape n starts at x = n * 32.
  ASSERT_EQ(s.width, 32 * kParticleShapes);
  for (int shape = 0; shape < kParticleShapes; ++shape) {
    int inked = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) inked += s.pixel(shape * 32 + x, y)[3] > 128 ? 1 : 0;
    EXPECT_GT(inked, 20) << "shape " << shape;
    EXPECT_EQ(s.pixel(shape * 32, 0)[3], 0) << "corners stay clear, shape " << shape;
  }
}

TEST(Particles, EmittersSpawnAtTheirRateAndParticlesDieOut) {
  ParticleSystem ps(7);
  // 8 a second times 0.125 s is exactly one particle per update, with no rounding in binary floats
  // that could shift the count.
  std::vector<ParticleEmitter> emitters = {{1, ParticleKind::Dust, {0, 0, 0}, 8.0f, 1.0f}};
  for (int i = 0; i < 3; ++i) ps.update(emitters, 0.125f);
  EXPECT_EQ(ps.particles().size(), 3u) << "8 a second for 3/8 s";
  for (const Particle& p : ps.particles()) EXPECT_LT(glm::length(p.position), 0.3f) << "born at the emitter";
  emitters.clear();
  // Updates go on for 2 s with no emitters, so ageing must not depend on the emitter still being
  // listed.
  for (int i = 0; i < 40; ++i) ps.update(emitters, 0.05f);
  EXPECT_TRUE(ps.particles().empty()) << "a removed emitter's particles live out their time and go";
}

TEST(Particles, FractionalRatesCarryOverAndTheCapHolds) {
  ParticleSystem ps(3, 50);
  std::vector<ParticleEmitter> slow = {{9, ParticleKind::Hearts, {0, 1, 0}, 2.0f, 1.0f}};
  // Each step earns only 1/32 of a particle, so nothing would spawn if the remainder were dropped
  // between updates.
  for (int i = 0; i < 64; ++i) ps.update(slow, 1.0f / 64.0f);
  EXPECT_EQ(ps.particles().size(), 2u) << "2 a second for one second, in 64 small steps";
  // Asks for about 1000 particles per step against the cap of 50 given to the constructor.
  std::vector<ParticleEmitter> flood = {{1, ParticleKind::Fire, {0, 0, 0}, 10000.0f, 1.0f}};
  for (int i = 0; i < 10; ++i) ps.update(flood, 0.1f);
  EXPECT_LE(ps.particles().size(), 50u);
}

TEST(Particles, KindsMoveTheirOwnWay) {
  struct Case {
    ParticleKind kind;
    bool rises;
  };
  for (Case c : {Case{ParticleKind::Fire, true}, Case{ParticleKind::Hearts, true}, Case{ParticleKind::Bubbles, true},
                 Case{ParticleKind::Grain, false}}) {
    ParticleSystem ps(11);
    std::vector<ParticleEmitter> e = {{1, c.kind, {0, 0, 0}, 100.0f, 1.0f}};
    // One step spawns about ten particles. The emitter then goes, so newborns at height 0 can't
    // pull the average back during the next 0.6 s.
    ps.update(e, 0.1f);
    e.clear();
    for (int i = 0; i < 6; ++i) ps.update(e, 0.1f);
    // Also guards the division by the particle count below.
    ASSERT_FALSE(ps.particles().empty());
    float y = 0;
    for (const Particle& p : ps.particles()) y += p.position.y;
    y /= static_cast<float>(ps.particles().size());
    if (c.rises)
      EXPECT_GT(y, 0.3f) << static_cast<int>(c.kind);
    else
      EXPECT_LT(y, 0.0f) << "grain falls";
  }
}

// The updates are interleaved, so random state shared between systems would make the runs differ.
// Positions are compared exactly, without tolerance.
TEST(Particles, TheSameSeedGivesTheSameRun) {
  ParticleSystem a(5), b(5);
  std::vector<ParticleEmitter> e = {{1, ParticleKind::Bubbles, {1, 2, 3}, 40.0f, 1.5f}};
  for (int i = 0; i < 30; ++i) {
    a.update(e, 1.0f / 30.0f);
    b.update(e, 1.0f / 30.0f);
  }
  // Equal sizes must hold first, since the loop indexes b by a's count.
  ASSERT_EQ(a.particles().size(), b.particles().size());
  for (size_t i = 0; i < a.particles().size(); ++i)
    EXPECT_EQ(a.particles()[i].position, b.particles()[i].position);
}

}  // namespace
}  // namespace hb::fe
