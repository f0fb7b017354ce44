#pragma once
// Stroking the horse: while the player drags a finger across the horse, the level controller's
// stamina bar fills as the stroking meter (0.25 a second, so 4 s fill it), the horse plays
// "Idle 02" and hearts pop up around it (bubbles when it is being bathed). A full meter completes
// the level once. The press has to land on the horse: presses that hit no UI reach it through
// the UI's world listeners with the object under the finger.
#include "game/care/player_script.h"
#include "game/gameplay/gameplay_handler.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

#include <glm/glm.hpp>

namespace hb {

class HorseCuddling : public Component {
 public:
  Ref<GameplayHandlerScript> Handler;
  Ref<PlayerScript> Handler2;
  Ref<Object> heart;
  Ref<Object> Bubbles;

  static void reflect(ClassBuilder<HorseCuddling>& c);
  void start() override;
  void update() override;
  void onEnable() override;
  void onDisable() override;
  bool handlesPointer() const override { return false; }  // a world listener, not a UI control
  void onPointerDown(const PointerEvent& e) override;
  void onPointerUp(const PointerEvent& e) override;

  bool stroking() const { return stroking_; }

 private:
  // One frame of stroking, `dt` seconds of game time.
  void strokeStep(float dt);
  void pop(const Ref<Object>& original, glm::vec3 low, glm::vec3 high);
  bool stroking_ = false;
};

}  // namespace hb
