// Draws the game's icon, a golden horseshoe on a meadow-green tile, and writes it as PNG:
//   hoofbeat_icon OUT.png [SIZE]
// The build runs it; the install puts the PNG beside the desktop entry.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Rgba {
  float r, g, b, a;
};

Rgba over(Rgba top, Rgba under) {
  float a = top.a + under.a * (1.0f - top.a);
  if (a <= 0.0f) return {0, 0, 0, 0};
  auto mix = [&](float t, float u) { return (t * top.a + u * under.a * (1.0f - top.a)) / a; };
  return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), a};
}

// Coverage of a signed distance (negative inside) over one pixel.
float cover(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

float roundedBox(float x, float y, float half, float radius) {
  float qx = std::fabs(x) - half + radius, qy = std::fabs(y) - half + radius;
  float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// The horseshoe: a thick ring, open at the bottom, with squared heels.
float horseshoe(float x, float y, float radius, float thickness) {
  float ring = std::fabs(std::hypot(x, y) - radius) - thickness * 0.5f;
  float angle = std::atan2(x, y);                // 0 straight down, ±pi straight up (y grows down)
  float open = std::fabs(angle) < 0.55f ? 1.0f : 0.0f;
  if (open > 0.0f) {
    // Distance to the cut line at the heels.
    float cut = std::fabs(angle) - 0.55f;
    return std::max(ring, -cut * radius);
  }
  return ring;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT.png [SIZE]\n", argv[0]);
    return 2;
  }
  const int size = argc > 2 ? std::atoi(argv[2]) : 256;
  if (size < 16 || size > 2048) {
    std::fprintf(stderr, "size must be 16..2048\n");
    return 2;
  }
  const float s = static_cast<float>(size);
  std::vector<unsigned char> px(static_cast<size_t>(size) * size * 4);
  for (int j = 0; j < size; ++j) {
    for (int i = 0; i < size; ++i) {
      float x = (static_cast<float>(i) + 0.5f) - s * 0.5f;
      float y = (static_cast<float>(j) + 0.5f) - s * 0.5f;
      float t = static_cast<float>(j) / s;
      // A tile from sky at the top to meadow at the bottom.
      Rgba tile{0.36f + (0.30f - 0.36f) * t, 0.66f + (0.55f - 0.66f) * t, 0.86f + (0.22f - 0.86f) * t,
                cover(roundedBox(x, y, s * 0.47f, s * 0.18f))};
      Rgba c = tile;
      // Shadow, then the shoe, then its nail holes.
      float shadow = horseshoe(x - s * 0.015f, y - s * 0.025f, s * 0.25f, s * 0.13f);
      c = over({0.05f, 0.12f, 0.05f, 0.35f * cover(shadow / (s * 0.01f + 1.0f))}, c);
      float shoe = horseshoe(x, y + s * 0.02f, s * 0.25f, s * 0.13f);
      float shine = std::clamp(0.5f - y / s, 0.0f, 1.0f);
      c = over({0.80f + 0.18f * shine, 0.62f + 0.22f * shine, 0.18f + 0.12f * shine, cover(shoe)}, c);
      for (int k = 0; k < 6; ++k) {
        // Three a side, from the heel up (angles from straight down).
        float a = (k < 3 ? 1.0f : -1.0f) * (1.05f + 0.5f * static_cast<float>(k % 3));
        float hx = std::sin(a) * s * 0.25f, hy = std::cos(a) * s * 0.25f - s * 0.02f;
        float hole = std::hypot(x - hx, y - hy) - s * 0.022f;
        c = over({0.45f, 0.32f, 0.08f, cover(hole) * cover(shoe)}, c);
      }
      unsigned char* o = &px[(static_cast<size_t>(j) * size + i) * 4];
      o[0] = static_cast<unsigned char>(std::lround(c.r * 255.0f));
      o[1] = static_cast<unsigned char>(std::lround(c.g * 255.0f));
      o[2] = static_cast<unsigned char>(std::lround(c.b * 255.0f));
      o[3] = static_cast<unsigned char>(std::lround(c.a * 255.0f));
    }
  }
  if (!stbi_write_png(argv[1], size, size, 4, px.data(), size * 4)) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
