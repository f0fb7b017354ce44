#pragma once
// The dialog in which the player names the horse. The name is kept trimmed and at most 24
// characters, and shown on the gameplay screen; OK is usable only while the field holds a name.
// In level 2 OK or close starts the level's cut-scene and completes the level 4 s (OK) or 3 s
// (close) later; in later levels the gameplay screen comes back. The first decision wins: the
// dialog goes away with it, and a second press changes nothing.
#include "game/gameplay/gameplay_handler.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/ui/widgets.h"

namespace hb {

class HorseName : public Component {
 public:
  Ref<InputField> inputField;
  Ref<Button> OKBtn;
  int Count = 0;
  Ref<GameplayHandlerScript> Handler;
  Ref<Object> Level2Cutscene;
  Ref<Object> Level2CutsceneText;
  Ref<Object> Gameplay;

  static void reflect(ClassBuilder<HorseName>& c);
  void start() override;
  void update() override;

  void OkBtnClicked();
  void crossbtnclicked();
  void Complete();

 private:
  // The name OK would store: what the field holds, trimmed and cut to length.
  std::string typedName() const;
  // What follows the decision, by the level being played; `delay` is the cut-scene's length.
  void continueLevel(float delay);
  bool decided_ = false;
};

}  // namespace hb
