#pragma once
// A full-screen fade: each time its object is shown, its image starts opaque, holds, then fades
// out. It counts real time, so a fade also runs while the game clock is stopped.
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace hb {

class FadeOut : public Component {
 public:
  float hold = 0.5f;      // seconds fully opaque
  float duration = 1.4f;  // seconds from opaque to clear
  static void reflect(ClassBuilder<FadeOut>& c);
  void onEnable() override;
  void update() override;
  float alpha() const;

 private:
  void apply();
  float elapsed_ = 0.0f;
};

}  // namespace hb
