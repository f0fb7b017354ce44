#pragma once
// The view volume as six planes, for culling what the camera cannot see before it reaches GL.
#include <glm/glm.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace hb::fe {

class Frustum {
 public:
  // From a projection times view matrix (GL clip space: -w <= x, y, z <= w).
  explicit Frustum(const glm::mat4& viewProj) {
    auto row = [&](int i) { return glm::vec4(viewProj[0][i], viewProj[1][i], viewProj[2][i], viewProj[3][i]); };
    const glm::vec4 x = row(0), y = row(1), z = row(2), w = row(3);
    planes_ = {w + x, w - x, w + y, w - y, w + z, w - z};
  }

  // Whether any of a model-space box [lo, hi] under `model` may be in view. The box is tested as
  // the world-space box around it, so the answer errs only towards drawing.
  bool sees(const glm::mat4& model, const glm::vec3& lo, const glm::vec3& hi) const {
    const glm::vec3 c = 0.5f * (lo + hi), e = 0.5f * (hi - lo);
    const glm::vec3 wc = glm::vec3(model * glm::vec4(c, 1.0f));
    glm::vec3 we;
    for (int i = 0; i < 3; ++i)
      we[i] = std::abs(model[0][i]) * e.x + std::abs(model[1][i]) * e.y + std::abs(model[2][i]) * e.z;
    for (const glm::vec4& p : planes_) {
      const glm::vec3 n(p);
      if (glm::dot(n, wc) + p.w < -glm::dot(glm::abs(n), we)) return false;
    }
    return true;
  }

 private:
  std::array<glm::vec4, 6> planes_;
};

// The smallest pixel rectangle (x0, y0, x1, y1: GL window pixels from the bottom left, x1 and y1
// past the end) holding every pixel of the screen that an opaque quad does not cover, for the
// quad's corners in clip space, counter-clockwise as seen from its front. A quad turned away is
// culled and covers nothing, nor does what lies beyond the near or far plane. Empty (x1 <= x0)
// when the quad covers the whole screen. A pixel or two is kept at each edge, so the answer errs
// only towards the uncovered.
inline glm::ivec4 uncoveredRect(const std::array<glm::vec4, 4>& corners, glm::ivec2 size) {
  const glm::ivec4 whole(0, 0, size.x, size.y);
  // Sutherland-Hodgman against one side: keeps the points where inside(p) >= 0.
  auto clip = [](const auto& poly, auto inside) {
    std::remove_cvref_t<decltype(poly)> out;
    for (size_t i = 0; i < poly.size(); ++i) {
      const auto &a = poly[i], &b = poly[(i + 1) % poly.size()];
      const float da = inside(a), db = inside(b);
      if (da >= 0.0f) out.push_back(a);
      if ((da >= 0.0f) != (db >= 0.0f)) out.push_back(a + (b - a) * (da / (da - db)));
    }
    return out;
  };
  std::vector<glm::vec4> quad(corners.begin(), corners.end());
  quad = clip(quad, [](const glm::vec4& v) { return v.w + v.z; });  // near
  quad = clip(quad, [](const glm::vec4& v) { return v.w - v.z; });  // far
  quad = clip(quad, [](const glm::vec4& v) { return v.w - 1e-6f; });
  if (quad.size() < 3) return whole;
  std::vector<glm::vec2> shape;
  for (const glm::vec4& v : quad)
    shape.push_back((glm::vec2(v) / v.w * 0.5f + 0.5f) * glm::vec2(size));
  float area = 0.0f;
  for (size_t i = 0; i < shape.size(); ++i) {
    const glm::vec2 &a = shape[i], &b = shape[(i + 1) % shape.size()];
    area += a.x * b.y - a.y * b.x;
  }
  if (area < 1.0f) return whole;  // turned away, or edge on
  // A point the quad does not cover lies outside one of its edges: the union of the screen's parts
  // beyond each edge.
  const std::vector<glm::vec2> screen{{0, 0}, {size.x, 0}, {size.x, size.y}, {0, size.y}};
  glm::vec2 lo(static_cast<float>(size.x), static_cast<float>(size.y)), hi(0.0f);
  for (size_t i = 0; i < shape.size(); ++i) {
    const glm::vec2 a = shape[i], e = shape[(i + 1) % shape.size()] - a;
    for (const glm::vec2& p : clip(screen, [&](const glm::vec2& q) { return e.y * (q.x - a.x) - e.x * (q.y - a.y); })) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
  }
  if (hi.x < lo.x || hi.y < lo.y) return {0, 0, 0, 0};
  const glm::ivec2 l = glm::max(glm::ivec2(glm::floor(lo)) - 2, glm::ivec2(0));
  const glm::ivec2 h = glm::min(glm::ivec2(glm::ceil(hi)) + 2, size);
  return {l.x, l.y, h.x, h.y};
}

}  // namespace hb::fe
