#include "platform/world/components.h"

#include "platform/core/engine_services.h"
#include "platform/core/scene.h"
#include "platform/time/clock.h"

namespace hb {

void Camera::reflect(ClassBuilder<Camera>& c) {
  c.field("fieldOfView", &Camera::fieldOfView)
      .field("nearClip", &Camera::nearClip)
      .field("farClip", &Camera::farClip)
      .field("isMain", &Camera::isMain)
      .field("background", &Camera::background);
}

void Light::reflect(ClassBuilder<Light>& c) {
  c.field("intensity", &Light::intensity).field("color", &Light::color).field("ambient", &Light::ambient);
}

void Environment::reflect(ClassBuilder<Environment>& c) {
  c.field("skyTop", &Environment::skyTop)
      .field("skyHorizon", &Environment::skyHorizon)
      .field("fogColor", &Environment::fogColor)
      .field("fogStart", &Environment::fogStart)
      .field("fogEnd", &Environment::fogEnd);
}

void MinimapMarker::reflect(ClassBuilder<MinimapMarker>& c) {
  c.field("color", &MinimapMarker::color).field("size", &MinimapMarker::size);
}

void MeshRenderer::reflect(ClassBuilder<MeshRenderer>& c) {
  c.field("mesh", &MeshRenderer::mesh)
      .field("color", &MeshRenderer::color)
      .field("texture", &MeshRenderer::texture)
      .field("textureOffset", &MeshRenderer::textureOffset)
      .field("textureScale", &MeshRenderer::textureScale)
      .field("castShadow", &MeshRenderer::castShadow);
}

void SkinnedMesh::reflect(ClassBuilder<SkinnedMesh>& c) { c.inherit<MeshRenderer>().field("speed", &SkinnedMesh::speed); }

void SkinnedMesh::update() {
  // One stride is about 2.4 m at a walk and grows with speed; the phase is what the legs follow.
  float strideHz = speed * 0.42f;
  gaitPhase += strideHz * engine().clock.deltaTime;
  if (gaitPhase > 1000.0f) gaitPhase -= 1000.0f;
}

void ParticleEffect::reflect(ClassBuilder<ParticleEffect>& c) {
  c.field("kind", &ParticleEffect::kind)
      .field("playing", &ParticleEffect::playing)
      .field("rate", &ParticleEffect::rate)
      .field("size", &ParticleEffect::size)
      .op("Play", &ParticleEffect::Play)
      .op("Stop", &ParticleEffect::Stop);
}

void Animator::reflect(ClassBuilder<Animator>& c) { c.field("state", &Animator::state); }

void Animation::reflect(ClassBuilder<Animation>& c) { c.field("clip", &Animation::clip); }

void AudioSource::reflect(ClassBuilder<AudioSource>& c) {
  c.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .op("Play", &AudioSource::Play)
      .op("Stop", &AudioSource::Stop);
}

void Lifetime::reflect(ClassBuilder<Lifetime>& c) { c.field("seconds", &Lifetime::seconds); }

void Lifetime::update() {
  seconds -= engine().clock.deltaTime;
  if (seconds <= 0.0f)
    if (Scene* s = object().scene()) s->destroy(&object());
}

}  // namespace hb
