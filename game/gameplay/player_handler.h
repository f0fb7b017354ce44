#pragma once
// The ridden horse's trigger handler: turns what the horse touches into level events
// (checkpoints, goals, fail and end zones, ramps, fire, hurdles, the jump-stop point and the
// level 1 tutorial markers) and passes them on to the level controller through `Handler`. It
// also serves the tutorial's power button and the horse pick button of level 2.
#include "game/gameplay/gameplay_handler.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/ui/widgets.h"

#include <vector>

namespace hb {

class PlayerHandlerScript : public Component {
 public:
  Ref<Object> Ghost;
  Ref<Object> Plant;
  Ref<Object> power;
  int coinCount = 0;
  int currentLevel = 0;
  int currentMode = 0;
  int GhostPickCount = 0;
  int RanContPoint = 0;
  std::vector<Ref<Text>> cashText;
  Ref<GameplayHandlerScript> Handler;
  Ref<Object> BlackImg;

  static void reflect(ClassBuilder<PlayerHandlerScript>& c);
  void start() override;
  void onTriggerEnter(const TriggerInfo& info) override;

  void CompleteEventCall();
  void JumpStopEventCall();
  void ChildOn();
  void BlackImgFalse();
  void GameComplete();
  void DamageEnd();
  void ToturialEnd();
  void TutorialComplete();
  void PowerBtnTutorialClicked();
  void RigidBodyKinematicFalse();
  void PickBtnClicked();

 private:
  void tutorialStep(Object& marker);
  void setTutorialText(const char* text);
  void hitReaction();
  // Claims the level's completion and schedules TutorialComplete.
  void scheduleTutorialComplete();
  // A stamina bar that reads empty; fill amounts are kept within 0..1, so this is exactly 0.
  bool staminaEmpty() const;
};

// A marker component of the tutorial level; it has no data and no behaviour.
class TutorialScript : public Component {
 public:
  static void reflect(ClassBuilder<TutorialScript>&) {}
};

}  // namespace hb
