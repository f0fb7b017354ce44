/*
 * Generates images in memory: square tiling ground textures and a strip of particle masks.
 * makeTexture walks the texels and mixes two colours per kind by layered Perlin noise, with a
 * per-texel hash for speckles. Because the noise wraps with a period equal to its frequency,
 * opposite edges meet without a seam. makeParticleShapes evaluates a formula for each shape
 * instead and stores coverage rather than colour. Nothing depends on earlier calls, so the same
 * arguments give the same pixels.
 */
#include "frontend/textures.h"

#include <algorithm>
#include <cmath>

// Renamed so this copy of the noise code cannot clash with another library's copy.
#define stb_perlin_noise3 hb_fe_perlin_noise3
// These must stand before the include, since the macros rename the functions as the header defines
// them.
#define stb_perlin_noise3_seed hb_fe_perlin_noise3_seed
#define stb_perlin_noise3_internal hb_fe_perlin_noise3_internal
#define stb_perlin_ridge_noise3 hb_fe_perlin_ridge_noise3
#define stb_perlin_fbm_noise3 hb_fe_perlin_fbm_noise3
#define stb_perlin_turbulence_noise3 hb_fe_perlin_turbulence_noise3
#define stb_perlin_noise3_wrap_nonpow2 hb_fe_perlin_noise3_wrap_nonpow2
#define STB_PERLIN_IMPLEMENTATION
#include <stb/stb_perlin.h>

namespace hb::fe {

float tileNoise(float x, float y, int period, int seed) {
  // stb_perlin wraps on powers of two up to 256. The clamp enforces the range but not the power of
  // two, which is left to the caller.
  period = std::clamp(period, 1, 256);
  float n = stb_perlin_noise3_seed(x, y, 0.37f * static_cast<float>(seed), period, period, 0, seed);
  return std::clamp(0.5f + 0.5f * n, 0.0f, 1.0f);
}

namespace {

// Octaves of tileable noise across a texture: u, v in 0..1, base frequency `freq` (power of two).
float fbm(float u, float v, int freq, int octaves, int seed) {
  // Dividing by the summed weights keeps the result in 0..1 however many octaves ran: four give
  // 0.5 + 0.25 + 0.125 + 0.0625 = 0.9375. Octaves whose frequency would pass 256 are dropped, and
  // with none at all the result is a neutral 0.5.
  float sum = 0.0f, amp = 0.5f, norm = 0.0f;
  for (int o = 0; o < octaves && freq <= 256; ++o) {
    sum += amp * tileNoise(u * static_cast<float>(freq), v * static_cast<float>(freq), freq, seed + o);
    norm += amp;
    amp *= 0.5f;
    freq *= 2;
  }
  return norm > 0.0f ? sum / norm : 0.5f;
}

// Adding 0.5 rounds to nearest, so 0.5 becomes 128; the clamp keeps brightened colours from
// wrapping round.
uint8_t byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// A cheap hash for speckles, stable across runs.
float hash01(int x, int y, int seed) {
  // Unsigned arithmetic makes the overflow well defined.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xffffff) / static_cast<float>(0xffffff);
}

}  // namespace

Image makeTexture(TextureKind kind, int size) {
  // Rounds up to a power of two from 16 to 256: 100 becomes 128, and 300 becomes 256.
  int s = 16;
  while (s < size && s < 256) s *= 2;
  Image img;
  img.width = img.height = s;
  img.rgba.assign(static_cast<size_t>(s) * s * 4, 255);
  for (int y = 0; y < s; ++y) {
    for (int x = 0; x < s; ++x) {
      float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(s);
      float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(s);
      glm::vec3 c(1.0f);
      switch (kind) {
        case TextureKind::Grass: {
          float n = fbm(u, v, 4, 4, 11);
          float blade = hash01(x, y, 3);
          c = glm::mix(glm::vec3(0.28f, 0.5f, 0.2f), glm::vec3(0.45f, 0.66f, 0.28f), n);
          if (blade > 0.93f) c *= 1.18f;
          if (blade < 0.05f) c *= 0.82f;
          break;
        }
        case TextureKind::Dirt: {
          float n = fbm(u, v, 4, 4, 23);
          c = glm::mix(glm::vec3(0.42f, 0.3f, 0.2f), glm::vec3(0.62f, 0.47f, 0.32f), n);
          if (hash01(x, y, 5) > 0.95f) c = glm::vec3(0.66f, 0.6f, 0.54f);  // pebbles
          break;
        }
        case TextureKind::Water: {
          float n = fbm(u, v, 2, 4, 37);
          // Four whole cycles over v plus noise that tiles, so the waves join at the edges.
          float ripple = 0.5f + 0.5f * std::sin((v * 4.0f + n * 2.0f) * 6.2831853f);
          // Grey-green deep water under a lighter, sky-tinted swell, a pale glint on the crests.
          c = glm::mix(glm::vec3(0.13f, 0.29f, 0.34f), glm::vec3(0.4f, 0.58f, 0.64f), 0.6f * n + 0.4f * ripple);
          if (ripple * n > 0.62f) c = glm::mix(c, glm::vec3(0.8f, 0.88f, 0.9f), 0.55f);
          break;
        }
        case TextureKind::Wood: {
          float n = fbm(u, v, 2, 3, 41);
          float grain = 0.5f + 0.5f * std::sin((u * 8.0f + n * 3.0f) * 6.2831853f);
          c = glm::mix(glm::vec3(0.5f, 0.34f, 0.2f), glm::vec3(0.7f, 0.52f, 0.33f), grain);
          break;
        }
        case TextureKind::Checker: {
          // Eight squares a side: at s = 64, x = 9 falls in column 72 / 64 = 1.
          bool odd = ((x * 8 / s) + (y * 8 / s)) % 2 != 0;
          c = odd ? glm::vec3(0.55f) : glm::vec3(0.9f);
          break;
        }
        case TextureKind::Noise: {
          c = glm::vec3(0.35f + 0.65f * fbm(u, v, 4, 5, 53));
          break;
        }
        case TextureKind::None:
        case TextureKind::Count: break;
      }
      uint8_t* p = &img.rgba[(static_cast<size_t>(y) * s + x) * 4];
      p[0] = byte(c.r);
      p[1] = byte(c.g);
      p[2] = byte(c.b);
      p[3] = 255;
    }
  }
  return img;
}

Image makeParticleShapes(int cell) {
  Image img;
  img.width = cell * kParticleShapes;
  img.height = cell;
  img.rgba.assign(static_cast<size_t>(img.width) * img.height * 4, 0);
  for (int shape = 0; shape < kParticleShapes; ++shape) {
    for (int y = 0; y < cell; ++y) {
      for (int x = 0; x < cell; ++x) {
        // -1..1 with y up.
        float px = (static_cast<float>(x) + 0.5f) / static_cast<float>(cell) * 2.0f - 1.0f;
        float py = 1.0f - (static_cast<float>(y) + 0.5f) / static_cast<float>(cell) * 2.0f;
        float r = std::sqrt(px * px + py * py);
        float a = 0.0f;
        switch (shape) {
          case 0: {
            // A smoothstep from the rim to the centre, flat at both ends, so the dot has no
            // visible edge.
            float t = std::clamp(1.0f - r, 0.0f, 1.0f);
            a = t * t * (3.0f - 2.0f * t);
            break;
          }
          case 1: {
            // The classic implicit heart, scaled to fill the cell.
            float hx = px * 1.25f, hy = py * 1.25f + 0.25f;
            // f is negative inside the heart: at the cell's centre it is about -0.82, which clamps
            // to full coverage. The factor 6 below sets how soft the outline is.
            float f = std::pow(hx * hx + hy * hy - 1.0f, 3.0f) - hx * hx * hy * hy * hy;
            a = std::clamp(-f * 6.0f, 0.0f, 1.0f);
            break;
          }
          case 2: {
            // Full at radius 0.78 and zero 0.14 to either side, so 0.85 gives 0.5; the inside
            // keeps a faint film of 0.18.
            float ring = 1.0f - std::abs(r - 0.78f) / 0.14f;
            float inside = r < 0.78f ? 0.18f : 0.0f;
            a = std::clamp(std::max(ring, inside), 0.0f, 1.0f);
            if (px < -0.15f && px > -0.45f && py > 0.15f && py < 0.45f) a = 0.9f;  // glint
            break;
          }
          default: a = (std::abs(px) < 0.7f && std::abs(py) < 0.45f) ? 1.0f : 0.0f; break;
        }
        uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + shape * cell + x) * 4];
        // White scaled by its own coverage, so the texel is already premultiplied.
        p[0] = p[1] = p[2] = p[3] = byte(a);
      }
    }
  }
  return img;
}

}  // namespace hb::fe
