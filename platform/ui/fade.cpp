/*
 * Drives the alpha of the Image on the same object from a counter restarted on each enable,
 * leaving the other colour channels alone.
 */
#include "platform/ui/fade.h"

#include "platform/core/engine_services.h"
#include "platform/time/clock.h"
#include "platform/ui/widgets.h"

#include <algorithm>

namespace hb {

void FadeOut::reflect(ClassBuilder<FadeOut>& c) { c.field("hold", &FadeOut::hold).field("duration", &FadeOut::duration); }

void FadeOut::onEnable() {
  elapsed_ = 0.0f;
  apply();
}

void FadeOut::update() {
  elapsed_ += engine().clock.realDeltaTime;
  apply();
}

float FadeOut::alpha() const {
  if (elapsed_ <= hold) return 1.0f;
  if (duration <= 0.0f) return 0.0f;
  // With the default times, 1.2 s gives 1 - 0.7 / 1.4 = 0.5.
  return std::clamp(1.0f - (elapsed_ - hold) / duration, 0.0f, 1.0f);
}

void FadeOut::apply() {
  if (auto* img = object().get<Image>()) img->color.a = alpha();
}

}  // namespace hb
