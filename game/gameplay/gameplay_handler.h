#pragma once
// The level controller of the gameplay scene: one per "Horse Scene". It reads the stored level,
// activates that level's object out of the twenty, places the horse (and for some levels the
// rider), fills the vitals and cash displays and waits behind the objective dialog. Acknowledging
// the objective starts the level the way its row of the level table says. Vitals, rewards and
// the two outcomes (complete, fail) are operations of the same class, called by the horse's
// trigger handler, wild animals, race zones and the care scenes.
//
// Layout the controller relies on (children counted from 0): `LevelsObject` has one child per
// level; in a level object child 0 is the intro, child 1 the interactive content, child 2 the
// second stage, child 4 the ramp finale. `Player` child 0 is the AI driver, child 6 the camera
// target. `buttons` child 1 is hidden on levels with a second dialog.
#include "game/gameplay/ride_host.h"
#include "game/gameplay/level_definition.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/ui/widgets.h"
#include "platform/world/components.h"

#include <string>
#include <string_view>
#include <vector>

namespace hb {

namespace gameplay {

inline constexpr int kLevelCount = 20;

// The level a stored "CurrentLevel" plays. 21 means every level is done: the last level is
// replayed. Anything else outside 1..20 (a damaged or hand-edited store) starts level 1.
int levelToPlay(int stored);

}  // namespace gameplay

class GameplayHandlerScript : public RideHost {
 public:
  float health = 0.0f;
  float currenthealth = 0.0f;
  float stamina = 0.0f;
  int Cash = 0;
  int Diamond = 0;
  int LevelWiseTotalKillCount = 0;
  int currentKillCount = 0;
  std::string AttackingAnimal;
  int currentBus = 0;
  int currentMode = 0;
  int totalLevels = 0;
  int currentLevelGA = 0;
  bool Testing = false;
  int testMode = 0;
  int testLevel = 0;
  Ref<Object> cam;
  Ref<Object> CMCamera;
  Ref<Camera> MainCamera;
  Ref<Object> HorseInternalCameras;
  Ref<Object> levelObject;
  int currentLevel = 0;
  Ref<Object> LevelsObject;
  std::vector<Ref<Object>> Levels;
  Ref<Object> ObjectiveDialog;
  Ref<Object> PauseDialog;
  Ref<Object> CompleteDialog;
  Ref<Object> FailDialog;
  Ref<Object> raceDialog;
  Ref<Object> checkpointDialog;
  Ref<Object> EmergencyDialog;
  bool isGameStart = false;
  Ref<Object> Tutorial;
  std::vector<Ref<Text>> cashText;
  Ref<Text> ObjectiveText;
  std::vector<std::string> Objectives;
  Ref<AudioSource> CompleteSound;
  Ref<AudioSource> FailSound;
  Ref<AudioSource> CoinSound;
  Ref<AudioSource> GPSound;
  Ref<AudioSource> ScaredHorse;
  Ref<AudioSource> CrowdCheering;
  Ref<Object> MainHorse;
  std::vector<Ref<Object>> HorseItems;
  Ref<Object> Player;
  std::vector<Pose> PlayerPos;
  Ref<Object> Rider;
  std::vector<Ref<Object>> RiderPos;
  Ref<Object> HorseSelectionHandler;
  Ref<Object> HorseSelection;
  Ref<Object> HorseSelectionCanvas;
  Ref<Text> HorseName;
  Ref<Object> HorseNameDialog;
  Ref<Object> Opponent;
  std::vector<Ref<Object>> Opponents;
  Ref<Object> WhistleHorse;
  Ref<Object> GameplayCanvas;
  Ref<Object> GameplayButtons;
  Ref<Object> buttons;
  Ref<Text> HealthText;
  Ref<Text> StaminaText;
  Ref<Text> experienceText;
  Ref<Image> HealthBar;
  Ref<Image> StaminaBar;
  Ref<Image> experienceBar;
  float Experience = 0.0f;
  Ref<Object> SpeedHighlight;
  Ref<Object> Horsefeeding;
  Ref<Object> WhistleBtn;
  Ref<Object> DoubleRewardBtn;
  Ref<Object> DamageEffect;
  Ref<Object> HorseRelaxButton;
  bool StaminaBarStart = false;
  Pose RampPosition;
  Ref<Object> HandAnimImage;
  Ref<Object> RaceStartAnimation;
  int RunBtnVal = 0;
  int CameraCount = 0;
  int Click = 0;
  // Hurdles and fire the horse has touched this ride (the stars of the complete dialog).
  int mishaps = 0;

  static void reflect(ClassBuilder<GameplayHandlerScript>& c);

  // ---- set-up and the level table (gameplay_handler.cpp) ----
  void start() override;
  void update() override;
  void lateUpdate() override;
  void RiderActive();
  void ObjectiveOkBtnClicked();
  void OkBtnClicked();
  void Run();
  void Activatebutton();
  void relaxbuttonclicked();
  void PlayerAiStart();
  void GACall();

  // ---- vitals, rewards and the outcome (gameplay_outcome.cpp) ----
  // Animals meet the horse once the objective is acknowledged.
  bool rideOn() const override { return isGameStart; }
  Object* horse() const override { return Player.get(); }
  bool rideOver() const override { return outcome_ != Outcome::None; }
  Object* rideCamera() const override { return CMCamera.get(); }
  Object* course() const override { return levelObject.get(); }
  void AddHealth(float h) override;
  void DamageCall(float h) override;
  void DamageEffectCall();
  void AddStamina(float s) override;
  void AddExperience(float h) override;
  void AddCash(int Val) override;
  void Comp();
  void GameComplete();
  void GameFail();
  void PauseBtnClicked();
  void ResumeBtnClicked();
  void RestartBtnClicked();
  void NextBtnClicked();
  void HomeBtnClicked();
  void Adcall();
  void VideoButtonClicked();
  void CompleteMethod(bool completed);
  void doublereward();
  void CompleteDouble(bool completed);

  // A level has one outcome, decided at the moment it is decided: a completion when it is
  // scheduled (`Comp`, the complete event, an end zone, the ramp, the tutorial's end, the horse
  // pick), a failure when it happens. From then on failures, rival finishes and further
  // completions are ignored with a line in the log, so a ride that reached its goal cannot be
  // lost on the way to the complete dialog and the reward is paid once.
  enum class Outcome { None, Completing, Completed, Failed };
  Outcome outcome() const { return outcome_; }
  // The step a claimed completion goes through next.
  enum class CompletionStep { Comp, GameComplete };
  // Takes the decision for a completion that will arrive at `next`; false (logged) when the
  // level's outcome is already decided. `what` names the cause in the log.
  bool claimCompletion(CompletionStep next, std::string_view what);
  // Claims a completion and schedules `Comp` after `seconds`.
  bool scheduleComp(float seconds, std::string_view what);

  // The rules of the level being played (a plain ride when its object carries none).
  const LevelDefinition& rules() const;

 private:
  void applyAcknowledgement();
  void showSecondDialog(const Ref<Object>& dialog);
  void freezeHorse(bool frozen);
  void setOrbitAngle(const Object& from);
  void showCash(int cash);
  void showStamina(float value);
  void payRewardedVideo(int amount);
  void requestRewarded(void (GameplayHandlerScript::*callback)(bool));

  // Lets a completion step through: it is the claimed one, or it claims a level still open.
  bool admitCompletion(CompletionStep step, std::string_view what);

  Outcome outcome_ = Outcome::None;
  float staminaShown_ = -1.0f;
  CompletionStep awaiting_ = CompletionStep::Comp;
  Ref<LevelDefinition> definition_;
  LevelDefinition plainLevel_;
  // The objective was acknowledged: the level starts once per scene, whether from the objective
  // dialog or a cut-scene's button.
  bool acknowledged_ = false;
};

}  // namespace hb
