#pragma once
// Particles: cheap CPU-simulated billboards. Emitters are named by id from frame to frame, so a
// fire keeps burning smoothly; particles of an emitter that went away live out their time.
#include "frontend/render_types.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace hb::fe {

struct Particle {
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};
  float age = 0.0f;
  float life = 1.0f;
  float size = 0.1f;  // half the billboard's width, metres
  float startSize = 0.1f;
  float endSize = 0.1f;
  float wobble = 0.0f;  // phase of the sideways drift of hearts and bubbles
  ParticleKind kind = ParticleKind::Dust;
  glm::vec4 colour{1.0f};  // at its current age
};

class ParticleSystem {
 public:
  explicit ParticleSystem(uint32_t seed = 1, size_t maxParticles = 4096);

  // Ages, moves and retires particles, then lets each emitter spawn its share for dt.
  void update(const std::vector<ParticleEmitter>& emitters, float dt);
  void clear();

  const std::vector<Particle>& particles() const { return particles_; }
  size_t maxParticles() const { return max_; }

  // Which shape of the particle strip a kind uses and whether it glows (adds light).
  static int shapeOf(ParticleKind kind);
  static bool additive(ParticleKind kind);

 private:
  float random01();
  float randomRange(float lo, float hi) { return lo + (hi - lo) * random01(); }
  void spawn(const ParticleEmitter& e);
  void shade(Particle& p) const;

  std::vector<Particle> particles_;
  std::unordered_map<uint32_t, float> carry_;  // fractional particles owed to each emitter
  size_t max_;
  uint32_t state_;
};

}  // namespace hb::fe
