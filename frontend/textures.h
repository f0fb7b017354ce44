#pragma once
// Small tileable textures made from noise when first drawn: nothing is loaded from disk.
#include "frontend/render_types.h"

#include <cstdint>
#include <vector>

namespace hb::fe {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // rows top to bottom

  const uint8_t* pixel(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// A square, tileable RGBA texture of `size` pixels (a power of two, 16..256) for a kind;
// None gives plain white.
Image makeTexture(TextureKind kind, int size = 64);

// Soft shapes for particles, side by side in one strip of `cell`-pixel squares, alpha in every
// channel: 0 soft disc, 1 heart, 2 ring (bubble), 3 square (grain).
inline constexpr int kParticleShapes = 4;
Image makeParticleShapes(int cell = 32);

// Perlin noise of about 0..1 that wraps every `period` units (a power of two up to 256).
float tileNoise(float x, float y, int period, int seed = 0);

}  // namespace hb::fe
