/*
 * Fills a stamina bar while the player holds the pointer on this object or on something below it.
 * Pointer events only set or clear a flag; the per-frame update does the filling, the animation
 * and the floating hearts or bubbles. A full bar reports completion to the level controller and
 * switches the script off.
 */
#include "game/care/horse_cuddling.h"

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/scene/engine.h"
#include "platform/ui/widgets.h"
#include "platform/world/components.h"

namespace hb {

namespace {

constexpr const char* kTag = "care";
constexpr float kFillPerSecond = 0.25f;

// The root counts as within itself; a null object, from a press that hit nothing, does not.
bool within(const Object* o, const Object& root) {
  for (; o; o = o->parent())
    if (o == &root) return true;
  return false;
}

}  // namespace

void HorseCuddling::reflect(ClassBuilder<HorseCuddling>& c) {
  using H = HorseCuddling;
  c.field("Handler", &H::Handler, Required)
      .field("Handler2", &H::Handler2, Required)
      .field("heart", &H::heart)
      .field("Bubbles", &H::Bubbles);
}

void HorseCuddling::start() {
  GameplayHandlerScript* handler = Handler.get();
  if (Image* bar = handler ? handler->StaminaBar.get() : nullptr) bar->setFillAmount(0.0f);
  else log::error(kTag, "{}: HorseCuddling needs the level controller and its StaminaBar", object().path());
}

void HorseCuddling::onEnable() { engine().ui.addWorldListener(this); }

void HorseCuddling::onDisable() {
  // Cleared so that enabling the script again does not resume an old stroke.
  stroking_ = false;
  engine().ui.removeWorldListener(this);
}

void HorseCuddling::onPointerDown(const PointerEvent& e) { stroking_ = within(e.worldObject, object()); }

void HorseCuddling::onPointerUp(const PointerEvent&) { stroking_ = false; }

void HorseCuddling::update() {
  if (stroking_) strokeStep(engine().clock.deltaTime);
}

// Copies the template to a random spot in the given box around this object, activates the copy in
// case the template is inactive, and gives it a one-second lifetime.
void HorseCuddling::pop(const Ref<Object>& original, glm::vec3 low, glm::vec3 high) {
  Object* templ = original.get();
  if (!templ) return;
  Random& random = engine().random;
  glm::vec3 offset{random.range(low.x, high.x), random.range(low.y, high.y), random.range(low.z, high.z)};
  Object& copy = object().scene()->instantiate(*templ, object().worldPosition() + offset, glm::quat(1, 0, 0, 0));
  copy.setActive(true);
  copy.add<Lifetime>().seconds = 1.0f;
}

void HorseCuddling::strokeStep(float dt) {
  // A stopped clock (the complete dialog, a pause) strokes nothing: no fill, and no hearts that
  // would wait for the clock to be destroyed.
  if (dt <= 0.0f) return;
  GameplayHandlerScript* handler = Handler.get();
  Image* bar = handler ? handler->StaminaBar.get() : nullptr;
  if (!bar) return;
  // At 0.25 per second an empty bar takes four seconds of stroking.
  bar->setFillAmount(bar->fillAmount() + kFillPerSecond * dt);
  if (PlayerScript* care = Handler2.get()) care->strokingBegan();
  if (auto* animator = object().get<Animator>()) animator->Play("Idle 02");

  const int level = handler->currentLevel;
  if (level == 3 || level == 20) {
    pop(heart, {0.2f, 1.8f, 0.1f}, {2.2f, 2.25f, 0.7f});
  } else if (level == 17) {
    // Bathing: the level's own hand hint goes, and bubbles rise instead of hearts.
    if (Object* hint = handler->HandAnimImage.get()) hint->setActive(false);
    pop(Bubbles, {-2.0f, 1.0f, -0.5f}, {0.1f, 2.0f, 0.5f});
  }

  // Disabling ends the updates, so completion is reported once. The bar is left at 0.9, so an
  // enabled script would need another 0.4 seconds of stroking.
  if (bar->fillAmount() >= 1.0f) {
    handler->Comp();
    setEnabled(false);
    bar->setFillAmount(0.9f);
  }
}

}  // namespace hb
