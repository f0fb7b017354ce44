/*
 * Gathers small scene behaviours that turn the clock, a random number, another object's position
 * or the stored horse choice into a change on an object. The flicker captures its starting values
 * in start and computes each frame from those, while the timed effects queue one of their
 * registered operations when they start or are enabled. The water event stands apart: its
 * subscriber list is static, so it belongs to the class and not to an instance, and it runs in
 * lateUpdate.
 */
#include "game/effects/ambient.h"

#include "game/menus/menu_util.h"
#include "game/state/keys.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/scene/engine.h"
#include "platform/store/progress_store.h"
#include "platform/time/random.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

// The game's own copy of the noise, under names of its own beside the front end's.
#define stb_perlin_noise3 hb_game_perlin_noise3
// These names must be in place before the include below: the implementation is then compiled under
// them and does not clash with the other copy at link time.
#define stb_perlin_noise3_seed hb_game_perlin_noise3_seed
#define stb_perlin_noise3_internal hb_game_perlin_noise3_internal
#define stb_perlin_ridge_noise3 hb_game_perlin_ridge_noise3
#define stb_perlin_fbm_noise3 hb_game_perlin_fbm_noise3
#define stb_perlin_turbulence_noise3 hb_game_perlin_turbulence_noise3
#define stb_perlin_noise3_wrap_nonpow2 hb_game_perlin_noise3_wrap_nonpow2
#define STB_PERLIN_IMPLEMENTATION
#include <stb/stb_perlin.h>

namespace hb {

namespace {
constexpr const char* kTag = "effects";
}

// The third coordinate stays 0, so this is a flat slice of the 3D noise. A raw value of -0.4 comes
// out as 0.3, and 0 as 0.5.
float effects::noise(float x, float y) {
  // The lattice noise runs about -1..1; the swings want about 0..1.
  return 0.5f + 0.5f * stb_perlin_noise3(x, y, 0.0f, 0, 0, 0);
}

// ---- LightFlicker ----

void LightFlicker::reflect(ClassBuilder<LightFlicker>& c) {
  using L = LightFlicker;
  c.field("initialValue", &L::initialValue)
      .field("initialPosition", &L::initialPosition)
      .field("initialScale", &L::initialScale)
      .field("initialTime", &L::initialTime)
      .field("lightRef", &L::lightRef)
      .field("amount", &L::amount)
      .field("speed", &L::speed)
      .field("adjustLocation", &L::adjustLocation)
      .field("locationAdjustAmount", &L::locationAdjustAmount)
      .field("adjustScale", &L::adjustScale)
      .field("scaleAdjustAmount", &L::scaleAdjustAmount)
      .field("scaleObject", &L::scaleObject);
}

void LightFlicker::start() {
  // A row of its own: two lanterns lit in the same frame flicker differently.
  initialTime = engine().random.value() * 100.0f;
  lightRef = object().get<Light>();
  // Intensity, position and scale are read once here, and update works from these values and not
  // from the current ones, so the swings do not add up over time.
  if (Light* l = lightRef.get()) initialValue = l->intensity;
  // The fallback has to come before initialScale is read, which needs scaleObject to be set.
  if (!scaleObject.get()) scaleObject = &object();
  initialPosition = object().worldPosition();
  initialScale = scaleObject.get()->transform().scale;
}

void LightFlicker::update() {
  float t = static_cast<float>(engine().clock.time) * speed;
  float n = effects::noise(t, initialTime);
  // The noise is not centred here, so a positive amount only brightens: intensity 1 with amount
  // 0.01 runs from about 1 to 1.01.
  if (Light* l = lightRef.get()) l->intensity = initialValue + n * amount;
  if (adjustLocation) {
    // Rows 5 and 10 further on give x and z swings of their own, while y shares n with the light.
    // Taking off 0.5 centres the swing, so an adjust amount of 1 moves each axis by up to about 1
    // unit either way.
    float a = effects::noise(t, initialTime + 5.0f);
    float b = effects::noise(t, initialTime + 10.0f);
    object().setWorldPosition(initialPosition + 2.0f * locationAdjustAmount * glm::vec3(a - 0.5f, n - 0.5f, b - 0.5f));
  }
  // With an amount of 1, noise of 0.75 gives 1.25 times the initial scale, and noise of 0.5 leaves
  // it unchanged.
  if (adjustScale)
    if (Object* s = scaleObject.get()) s->transform().scale = ((n - 0.5f) * scaleAdjustAmount + 1.0f) * initialScale;
}

// ---- textureoffset ----

void TextureOffset::reflect(ClassBuilder<TextureOffset>& c) {
  c.field("scrollSpeed", &TextureOffset::scrollSpeed).field("rend", &TextureOffset::rend);
}

void TextureOffset::start() {
  rend = object().get<MeshRenderer>();
  if (!rend.get()) log::warn(kTag, "{}: a scrolling texture needs a renderer on its object", object().path());
}

void TextureOffset::update() {
  MeshRenderer* r = rend.get();
  if (!r) return;
  // Kept within one texture width: the offset repeats, and a growing number would lose its
  // fraction after a long session.
  double turns = -static_cast<double>(scrollSpeed) * engine().clock.time;
  // floor rounds down for negative numbers too, so the result stays from 0 up to 1: at scrollSpeed
  // 0.5 after 3.5 s, turns is -1.75 and wrapped is 0.25.
  double wrapped = turns - std::floor(turns);
  r->textureOffset = glm::vec2(static_cast<float>(wrapped), r->textureOffset.y);
}

// ---- WaterHandlerScript ----

void WaterHandlerScript::reflect(ClassBuilder<WaterHandlerScript>&) {}

int WaterHandlerScript::subscribe(WaterOffset handler) {
  // The first subscriber gets id 1, and an id is not handed out again after its subscriber leaves,
  // so a late unsubscribe cannot remove somebody else.
  water_.push_back({nextId_, std::move(handler)});
  return nextId_++;
}

void WaterHandlerScript::unsubscribe(int id) {
  std::erase_if(water_, [id](const Subscriber& s) { return s.id == id; });
}

void WaterHandlerScript::lateUpdate() {
  // A handler may unsubscribe while the event runs: call a copy, in subscription order.
  auto subscribers = water_;
  // The copy also means that a handler removed by an earlier one in this round is still called
  // once more, and one added during the round waits for the next.
  for (auto& s : subscribers) s.handler();
}

// ---- WindTurbine ----

void WindTurbine::reflect(ClassBuilder<WindTurbine>& c) {
  c.field("x", &WindTurbine::x).field("y", &WindTurbine::y).field("z", &WindTurbine::z);
}

void WindTurbine::update() {
  Transform& t = object().transform();
  glm::quat turn = glm::quat(glm::radians(glm::vec3(x, y, z)));
  // Multiplying on the right turns the object about its own axes and not its parent's. Normalizing
  // each frame keeps rounding errors from building up in the rotation. With z at 6, a full turn
  // takes 60 frames.
  t.rotation = glm::normalize(t.rotation * turn);
}

// ---- DestroyScript, DisabledParticals, AgainActiveScript ----

void DestroyScript::reflect(ClassBuilder<DestroyScript>& c) { c.op("Remove", &DestroyScript::Remove); }
void DestroyScript::start() { invoke("Remove", 1.0f); }
void DestroyScript::Remove() {
  if (Scene* s = object().scene()) s->destroy(&object());
}

void DisabledParticals::reflect(ClassBuilder<DisabledParticals>& c) {
  c.op("DisabledPartical", &DisabledParticals::DisabledPartical);
}
void DisabledParticals::onEnable() { invoke("DisabledPartical", 2.0f); }
void DisabledParticals::DisabledPartical() { object().setActive(false); }

void AgainActiveScript::reflect(ClassBuilder<AgainActiveScript>& c) {
  c.field("isActive", &AgainActiveScript::isActive).op("Active", &AgainActiveScript::Active);
}
void AgainActiveScript::onEnable() { invoke("Active", static_cast<float>(engine().random.range(15, 20))); }
void AgainActiveScript::Active() {
  if (object().childCount() > 0) object().child(0)->setActive(true);
  // Switching itself off means that a new wait begins only when something enables the component
  // again.
  setEnabled(false);
}

// ---- TextureChangeScript ----

void TextureChangeScript::reflect(ClassBuilder<TextureChangeScript>& c) { c.field("mat", &TextureChangeScript::mat); }

void TextureChangeScript::onEnable() {
  SkinnedMesh* mesh = object().get<SkinnedMesh>();
  if (!mesh || mat.empty()) return;
  // The bounds passed are 1 and the number of coats, so with five coats horse 3 reads index 2. An
  // empty list has already returned, since no horse number would fit it.
  int horse = menus::storedInRange(*engine().store, keys::SelectedBus, 1, static_cast<int>(mat.size()));
  mesh->color = mat[static_cast<size_t>(horse - 1)];
}

// ---- FollowScript ----

void FollowScript::reflect(ClassBuilder<FollowScript>& c) {
  c.field("Target", &FollowScript::Target).field("isDis", &FollowScript::isDis);
}

void FollowScript::start() { isDis = true; }

void FollowScript::update() {
  Object* target = Target.get();
  if (!target) return;
  glm::vec3 goal = target->worldPosition();
  glm::vec3 here = object().worldPosition();
  if (isDis) {
    float step = kSpeed * engine().clock.deltaTime;
    glm::vec3 d = goal - here;
    float dist = glm::length(d);
    // The last step is cut to land on the goal. This also covers standing exactly on it, where the
    // distance is 0 and the division would fail.
    here = dist <= step ? goal : here + d / dist * step;
    object().setWorldPosition(here);
  }
  // Measured after this frame's move and used in the next one: from 1.61 units away a step of 0.02
  // leaves 1.59, so the object then waits. Height counts in this distance.
  isDis = glm::distance(here, goal) >= kNear;
}

}  // namespace hb
