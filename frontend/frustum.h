#pragma once
// The view volume as six planes, for culling what the camera cannot see before it reaches GL.
#include <glm/glm.hpp>

#include <array>
#include <cmath>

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

}  // namespace hb::fe
