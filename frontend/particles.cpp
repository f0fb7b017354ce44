/*
 * Simulates the particles on the CPU and keeps them, ready coloured, for the renderer, which calls
 * update once per drawn scene and then reads the list. Each update first ages, moves and compacts
 * the living particles, then turns every emitter's rate into a whole number of new ones. Spawning
 * picks a kind's starting values at random, and shading derives colour from age in both phases.
 * The generator state, the particle list and the per-emitter fractions carry over between calls.
 */
#include "frontend/particles.h"

#include <algorithm>
#include <cmath>

namespace hb::fe {

// A zero seed is replaced because xorshift would stay at zero forever.
ParticleSystem::ParticleSystem(uint32_t seed, size_t maxParticles)
    : max_(maxParticles), state_(seed ? seed : 0x9e3779b9u) {
  particles_.reserve(max_);
}

float ParticleSystem::random01() {
  // xorshift32: cheap and the same on every machine.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  // The low 24 bits fit a float exactly, so the result can reach 0 but stays below 1.
  return static_cast<float>(state_ & 0xffffff) / static_cast<float>(0x1000000);
}

int ParticleSystem::shapeOf(ParticleKind kind) {
  switch (kind) {
    case ParticleKind::Hearts: return 1;
    case ParticleKind::Bubbles: return 2;
    case ParticleKind::Grain: return 3;
    default: return 0;
  }
}

bool ParticleSystem::additive(ParticleKind kind) { return kind == ParticleKind::Fire || kind == ParticleKind::Sparkle; }

// The generator state is left alone, so the random sequence runs on instead of restarting.
void ParticleSystem::clear() {
  particles_.clear();
  carry_.clear();
}

void ParticleSystem::spawn(const ParticleEmitter& e) {
  // At the cap the particle is dropped, not postponed: update has already taken it off what the
  // emitter is owed.
  if (particles_.size() >= max_) return;
  Particle p;
  p.kind = e.kind;
  float s = e.scale > 0.0f ? e.scale : 1.0f;
  float angle = randomRange(0.0f, 6.2831853f);
  // The square root spreads points evenly over the disc: a draw of 0.25 gives half the radius, and
  // the inner half holds a quarter of the area.
  float radius = std::sqrt(random01()) * 0.25f * s;
  p.position = e.position + glm::vec3(std::cos(angle) * radius, 0.0f, std::sin(angle) * radius);
  p.wobble = randomRange(0.0f, 6.2831853f);
  switch (e.kind) {
    case ParticleKind::Fire:
      p.life = randomRange(0.5f, 0.9f);
      p.velocity = glm::vec3(randomRange(-0.25f, 0.25f), randomRange(1.4f, 2.4f), randomRange(-0.25f, 0.25f)) * s;
      p.startSize = randomRange(0.25f, 0.4f) * s;
      p.endSize = 0.05f * s;
      break;
    case ParticleKind::Dust:
      p.life = randomRange(0.9f, 1.6f);
      // Reusing the angle of the position offset makes dust spread outward from the emitter; the
      // next line then replaces the zero height speed.
      p.velocity = glm::vec3(std::cos(angle), 0.0f, std::sin(angle)) * randomRange(0.2f, 0.7f) * s;
      p.velocity.y = randomRange(0.2f, 0.6f) * s;
      p.startSize = randomRange(0.2f, 0.35f) * s;
      p.endSize = randomRange(0.7f, 1.0f) * s;
      break;
    case ParticleKind::Grain:
      p.life = randomRange(0.8f, 1.2f);
      p.velocity = glm::vec3(randomRange(-0.8f, 0.8f), randomRange(1.0f, 2.2f), randomRange(-0.8f, 0.8f)) * s;
      p.startSize = p.endSize = randomRange(0.04f, 0.07f) * s;
      break;
    case ParticleKind::Hearts:
      p.life = randomRange(1.4f, 2.0f);
      p.velocity = glm::vec3(0.0f, randomRange(0.6f, 1.0f), 0.0f) * s;
      p.startSize = 0.12f * s;
      p.endSize = 0.28f * s;
      break;
    case ParticleKind::Sparkle:
      // Short glints that drift up a little from anywhere in a wider circle.
      p.position = e.position + glm::vec3(std::cos(angle), randomRange(0.0f, 1.2f), std::sin(angle)) * radius * 3.0f;
      p.life = randomRange(0.35f, 0.7f);
      p.velocity = glm::vec3(0.0f, randomRange(0.2f, 0.5f), 0.0f) * s;
      p.startSize = randomRange(0.08f, 0.14f) * s;
      p.endSize = 0.02f * s;
      break;
    case ParticleKind::Bubbles:
    case ParticleKind::Count:
      // Count is stored as Bubbles, so the later switches see a real kind.
      p.kind = ParticleKind::Bubbles;
      p.life = randomRange(1.5f, 2.5f);
      p.velocity = glm::vec3(0.0f, randomRange(0.35f, 0.7f), 0.0f) * s;
      p.startSize = randomRange(0.08f, 0.14f) * s;
      p.endSize = p.startSize * 1.6f;
      break;
  }
  p.size = p.startSize;
  // At age 0 the fade is 0, so a new particle stays invisible until the next update ages it.
  shade(p);
  particles_.push_back(p);
}

void ParticleSystem::shade(Particle& p) const {
  // Every kind spawns with a positive life, so the division holds. At t = 0.05 the fade is 0.5, at
  // t = 0.9 it is 0.3.
  float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
  // Fade in over the first tenth, out over the last third.
  float fade = std::min(std::clamp(t * 10.0f, 0.0f, 1.0f), std::clamp((1.0f - t) * 3.0f, 0.0f, 1.0f));
  switch (p.kind) {
    case ParticleKind::Fire: {
      glm::vec3 c = t < 0.4f ? glm::mix(glm::vec3(1.0f, 0.9f, 0.45f), glm::vec3(1.0f, 0.5f, 0.12f), t / 0.4f)
                             : glm::mix(glm::vec3(1.0f, 0.5f, 0.12f), glm::vec3(0.6f, 0.12f, 0.05f), (t - 0.4f) / 0.6f);
      p.colour = glm::vec4(c, fade);
      break;
    }
    case ParticleKind::Dust: p.colour = glm::vec4(0.62f, 0.52f, 0.4f, 0.45f * fade); break;
    case ParticleKind::Grain: p.colour = glm::vec4(0.93f, 0.8f, 0.38f, fade); break;
    case ParticleKind::Hearts: p.colour = glm::vec4(1.0f, 0.35f, 0.52f, fade); break;
    case ParticleKind::Sparkle: {
      float twinkle = 0.6f + 0.4f * std::sin(p.wobble + p.age * 30.0f);
      p.colour = glm::vec4(1.0f, 0.93f, 0.6f, fade * twinkle);
      break;
    }
    default: p.colour = glm::vec4(0.8f, 0.93f, 1.0f, 0.8f * fade); break;
  }
}

void ParticleSystem::update(const std::vector<ParticleEmitter>& emitters, float dt) {
  // Written as a negation so that NaN also becomes 0.
  if (!(dt > 0.0f)) dt = 0.0f;
  dt = std::min(dt, 0.25f);  // a long stall should not teleport everything
  // Age and move, keeping the order of the survivors.
  size_t out = 0;
  // Compacts in place: out never passes i, so a write only lands on a slot already read.
  for (size_t i = 0; i < particles_.size(); ++i) {
    Particle p = particles_[i];
    p.age += dt;
    if (p.age >= p.life) continue;
    switch (p.kind) {
      case ParticleKind::Grain: p.velocity.y -= 9.8f * dt; break;
      // The floor of 0 keeps drag from reversing the motion.
      case ParticleKind::Dust: p.velocity *= std::max(0.0f, 1.0f - 1.5f * dt); break;
      case ParticleKind::Hearts:
      case ParticleKind::Bubbles:
        p.wobble += dt * 3.0f;
        p.velocity.x = 0.25f * std::sin(p.wobble);
        break;
      default: break;
    }
    p.position += p.velocity * dt;
    float t = p.age / p.life;
    p.size = p.startSize + (p.endSize - p.startSize) * t;
    shade(p);
    particles_[out++] = p;
  }
  particles_.resize(out);

  // Spawn; forget emitters that are gone.
  std::unordered_map<uint32_t, float> carry;
  carry.reserve(emitters.size());
  for (const ParticleEmitter& e : emitters) {
    float owed = 0.0f;
    if (auto it = carry_.find(e.id); it != carry_.end()) owed = it->second;
    owed += std::max(0.0f, e.rate) * dt;
    int n = static_cast<int>(owed);
    // Taken off before the cap below, so particles beyond 256 are lost rather than owed. At rate
    // 10 and dt 0.016, the seventh call reaches 1.12, spawns one and keeps 0.12.
    owed -= static_cast<float>(n);
    n = std::min(n, 256);  // a silly rate should not stall the frame
    for (int i = 0; i < n; ++i) spawn(e);
    carry[e.id] = owed;
  }
  carry_ = std::move(carry);
}

}  // namespace hb::fe
