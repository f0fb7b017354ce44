// The level controller: set-up, objective acknowledgement, the run toggle and the level table.
#include "game/gameplay/gameplay_handler.h"

#include "game/object_access.h"
#include "game/gameplay/physics_access.h"
#include "game/state/keys.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/services/ads.h"
#include "platform/services/analytics.h"
#include "platform/store/progress_store.h"
#include "platform/world/locomotion.h"

#include <fmt/format.h>


namespace hb {

namespace {

constexpr const char* kTag = "gameplay";

}  // namespace

namespace gameplay {

// Maps the stored progress number to a level that exists, so callers can index with the result
// minus one. With 20 levels, 7 gives 7, 21 gives 20, and 0, -3 or 22 all give 1.
int levelToPlay(int stored) {
  if (stored >= 1 && stored <= kLevelCount) return stored;
  if (stored == kLevelCount + 1) return kLevelCount;
  return 1;
}

}  // namespace gameplay

void GameplayHandlerScript::reflect(ClassBuilder<GameplayHandlerScript>& c) {
  using G = GameplayHandlerScript;
  // Each string is the name the field is registered under, and it need not match the member: "CL"
  // is levelObject, "curentLevel" is currentLevel, "btns" is buttons. Renaming a member leaves its
  // string alone; changing a string changes the name outside users have to use.
  c.field("health", &G::health)
      .field("currenthealth", &G::currenthealth)
      .field("stamina", &G::stamina)
      .field("Cash", &G::Cash)
      .field("Diamond", &G::Diamond)
      .field("LevelWiseTotalKillCount", &G::LevelWiseTotalKillCount)
      .field("currentKillCount", &G::currentKillCount)
      .field("AttackingAnimal", &G::AttackingAnimal)
      .field("currentBus", &G::currentBus)
      .field("currentMode", &G::currentMode)
      .field("totalLevels", &G::totalLevels)
      .field("currentLevelGA", &G::currentLevelGA)
      .field("Testing", &G::Testing)
      .field("testMode", &G::testMode)
      .field("testLevel", &G::testLevel)
      .field("cam", &G::cam)
      .field("CMCamera", &G::CMCamera, Required)
      .field("MainCamera", &G::MainCamera, Required)
      .field("HorseInternalCameras", &G::HorseInternalCameras)
      .field("CL", &G::levelObject)
      .field("curentLevel", &G::currentLevel)
      .field("LevelsObject", &G::LevelsObject, Required)
      .field("Levels", &G::Levels)
      .field("ObjectiveDialog", &G::ObjectiveDialog, Required)
      .field("PauseDialog", &G::PauseDialog, Required)
      .field("CompleteDialog", &G::CompleteDialog, Required)
      .field("FailDialog", &G::FailDialog, Required)
      .field("RaceDialoge", &G::raceDialog, Required)
      .field("CheckpointDialoge", &G::checkpointDialog, Required)
      .field("EmergencyDialog", &G::EmergencyDialog, Required)
      .field("isGameStart", &G::isGameStart)
      .field("Tutorial", &G::Tutorial, Required)
      .field("cashText", &G::cashText, Required)
      .field("ObjectiveText", &G::ObjectiveText, Required)
      .field("Objectives", &G::Objectives)
      .field("CompleteSound", &G::CompleteSound, Required)
      .field("FailSound", &G::FailSound, Required)
      .field("CoinSound", &G::CoinSound, Required)
      .field("GPSound", &G::GPSound)
      .field("ScaredHorse", &G::ScaredHorse, Required)
      .field("CrowdCheering", &G::CrowdCheering, Required)
      .field("MainHorse", &G::MainHorse)
      .field("HorseItems", &G::HorseItems)
      .field("Player", &G::Player, Required)
      .field("PlayerPos", &G::PlayerPos)
      .field("Rider", &G::Rider)
      .field("RiderPos", &G::RiderPos)
      .field("HorseSelectionHandler", &G::HorseSelectionHandler)
      .field("HorseSelection", &G::HorseSelection)
      .field("HorseSelectionCanvas", &G::HorseSelectionCanvas)
      .field("HorseName", &G::HorseName, Required)
      .field("HorseNameDialog", &G::HorseNameDialog)
      .field("Opponent", &G::Opponent)
      .field("Opponents", &G::Opponents)
      .field("WhistleHorse", &G::WhistleHorse)
      .field("GameplayCanvas", &G::GameplayCanvas)
      .field("GameplayButtons", &G::GameplayButtons, Required)
      .field("btns", &G::buttons, Required)
      .field("HealthText", &G::HealthText, Required)
      .field("StaminaText", &G::StaminaText, Required)
      .field("ExpereienceText", &G::experienceText, Required)
      .field("HealthBar", &G::HealthBar, Required)
      .field("StaminaBar", &G::StaminaBar, Required)
      .field("ExpereinceBar", &G::experienceBar, Required)
      .field("Experience", &G::Experience)
      .field("SpeedHighlight", &G::SpeedHighlight)
      .field("Horsefeeding", &G::Horsefeeding)
      .field("WhistleBtn", &G::WhistleBtn)
      .field("DoubleRewardBtn", &G::DoubleRewardBtn)
      .field("DamageEffect", &G::DamageEffect)
      .field("HorseRelaxButton", &G::HorseRelaxButton)
      .field("StaminaBarStart", &G::StaminaBarStart)
      .field("RampPosition", &G::RampPosition)
      .field("HandAnimImage", &G::HandAnimImage)
      .field("RaceStartAnimation", &G::RaceStartAnimation)
      .field("RunBtnVal", &G::RunBtnVal)
      .field("CameraCount", &G::CameraCount)
      .field("Click", &G::Click);
  // Methods that can be called by name. The invoke calls in this class depend on it:
  // "Activatebutton" and "PlayerAiStart" are passed as strings, so a changed name here has to
  // change there too, and the compiler will not notice a mismatch.
  c.op("RiderActive", &G::RiderActive)
      .op("ObjectiveOkBtnClicked", &G::ObjectiveOkBtnClicked)
      .op("OkBtnClicked", &G::OkBtnClicked)
      .op("Run", &G::Run)
      .op("Activatebutton", &G::Activatebutton)
      .op("relaxbuttonclicked", &G::relaxbuttonclicked)
      .op("PlayerAiStart", &G::PlayerAiStart)
      .op("GACall", &G::GACall)
      .op("AddHealth", &G::AddHealth)
      .op("DamageCall", &G::DamageCall)
      .op("DamageEffectCall", &G::DamageEffectCall)
      .op("AddStamina", &G::AddStamina)
      .op("AddExperience", &G::AddExperience)
      .op("AddCash", &G::AddCash)
      .op("Comp", &G::Comp)
      .op("GameComplete", &G::GameComplete)
      .op("GameFail", &G::GameFail)
      .op("PauseBtnClicked", &G::PauseBtnClicked)
      .op("ResumeBtnClicked", &G::ResumeBtnClicked)
      .op("RestartBtnClicked", &G::RestartBtnClicked)
      .op("NextBtnClicked", &G::NextBtnClicked)
      .op("HomeBtnClicked", &G::HomeBtnClicked)
      .op("Adcall", &G::Adcall)
      .op("VideoButtonClicked", &G::VideoButtonClicked)
      .op("CompleteMethod", &G::CompleteMethod)
      .op("doublereward", &G::doublereward)
      .op("CompleteDouble", &G::CompleteDouble);
}

// ---- set-up --------------------------------------------------------------------------------

void GameplayHandlerScript::setOrbitAngle(const Object& from) {
  // Only the yaw of `from` is taken over, so the camera lines up with the object's heading and
  // ignores its pitch and roll. Without a camera object or a rig on it the call does nothing.
  Object* rigObject = CMCamera.get();
  auto* rig = rigObject ? rigObject->get<OrbitCameraRig>() : nullptr;
  if (!rig) return;
  rig->horizontalAngle = heading::yawOf(from.worldRotation());
}

// Brings the level to the point where the objective dialog waits for its OK. The order matters:
// the level number is settled first, then everything indexed by it is looked up, and the level's
// own rules come late so that they can override the common set-up. Play itself begins in
// ObjectiveOkBtnClicked.
void GameplayHandlerScript::start() {
  EngineServices& e = engine();
  ProgressStore& store = *e.store;

  if (Camera* camera = MainCamera.get()) camera->setEnabled(false);
  e.clock.speed = 1.0f;

  // Rebuilt from the holder's children, so their order is the level order: child 0 is level 1,
  // child 19 is level 20.
  Levels.clear();
  if (Object* holder = LevelsObject.get())
    for (auto& ch : holder->children()) Levels.emplace_back(ch.get());

  // Far layers of scenery fade out early on phones; 0 keeps the far plane.
  if (Camera* camera = MainCamera.get()) {
    // Clearing the whole table first means that only the layers named below get a shorter
    // distance.
    camera->layerCullDistances.fill(0.0f);
    camera->layerCullDistances[6] = 50.0f;
    camera->layerCullDistances[7] = 300.0f;
    camera->layerCullDistances[8] = 300.0f;
    camera->layerCullDistances[9] = 100.0f;
    camera->layerCullDistances[10] = 100.0f;
    camera->layerCullDistances[11] = 50.0f;
  }
  if (Camera* camera = MainCamera.get()) camera->setEnabled(false);

  // The test level goes through the store rather than straight into currentLevel, so it passes the
  // same range check as a saved one. It replaces the saved progress.
  if (Testing) keys::set(store, keys::CurrentLevel, testLevel);

  // A stored 21 (every level done) replays the last level and keeps the 21, so finishing it
  // again still leads to the main menu. Any other number outside 1..20 can only come from a
  // damaged store: it is written back as 1, so completing the level stores 2 and not garbage.
  int stored = keys::get(store, keys::CurrentLevel);
  currentLevel = gameplay::levelToPlay(stored);
  if (stored != currentLevel && stored != gameplay::kLevelCount + 1) {
    log::warn(kTag, "stored level {} is not a level; starting level 1", stored);
    keys::set(store, keys::CurrentLevel, currentLevel);
  }
  // Stays false until the objective is acknowledged.
  isGameStart = false;

  std::string cash = fmt::format(" {}", keys::get(store, keys::Cash));
  for (auto& t : cashText)
    if (Text* shown = t.get()) shown->text = cash;

  health = currenthealth = keys::get(store, keys::HealthGameplay);

  Experience = keys::get(store, keys::Experience);
  float total = keys::get(store, keys::TotalExperience);
  // The test on `total` avoids a division by zero; a total of 0 or less shows a full bar. With 50
  // of 200 the fill is 0.25.
  if (Image* bar = experienceBar.get()) bar->setFillAmount(total > 0.0f ? Experience / total : 1.0f);
  if (Text* shown = experienceText.get()) shown->text = fmt::format("{} / {}", Experience, total);

  // Scene data with fewer than twenty entries is a scene fault: it is reported and the level
  // goes on without the missing piece rather than reading past the end.
  const size_t index = static_cast<size_t>(currentLevel - 1);
  // levelToPlay returned at least 1, so the subtraction above cannot wrap round. An index past the
  // end gives an empty reference, which the branch below reports.
  levelObject = index < Levels.size() ? Levels[index] : Ref<Object>();
  // Cleared before the lookup, so if no definition is found rules() falls back to the plain level.
  definition_ = nullptr;
  if (Object* current = levelObject.get()) {
    current->setActive(true);
    definition_ = current->get<LevelDefinition>();
    if (!definition_)
      log::error(kTag, "{} has no LevelDefinition; level {} is played as a plain ride", current->path(), currentLevel);
    else if (definition_.get()->level != currentLevel)
      log::warn(kTag, "{} is defined as level {} but plays as level {}", current->path(),
                definition_.get()->level, currentLevel);
  } else {
    log::error(kTag, "LevelsObject has no level object for level {} (it has {})", currentLevel, Levels.size());
  }
  if (index < Objectives.size()) {
    if (Text* shown = ObjectiveText.get()) shown->text = Objectives[index];
  }
  else log::error(kTag, "Objectives has no text for level {} (it has {})", currentLevel, Objectives.size());

  setActive(Player, true);
  if (Object* horse = Player.get()) {
    if (index < PlayerPos.size()) {
      horse->setWorldPosition(PlayerPos[index].position);
      horse->setWorldRotation(PlayerPos[index].rotation());
    } else {
      log::error(kTag, "PlayerPos has no start pose for level {} (it has {})", currentLevel, PlayerPos.size());
    }
    // Has to follow the placement above, since it reads the horse's rotation; earlier, the camera
    // would take the heading the horse had in the scene.
    setOrbitAngle(*horse);
  }

  AddHealth(health);

  // Speed set 1 is also the one Run() goes back to when the run is switched off.
  if (Object* horse = Player.get())
    if (auto* controller = horse->get<AnimalController>()) controller->SetSpeedSet(1);

  // The stored value reads the other way round from its name: 0 keeps the sound object active, any
  // other value switches it off.
  if (AudioSource* gp = GPSound.get()) gp->object().setActive(keys::get(store, keys::Sound) == 0);

  setActive(GameplayButtons, false);
  if (Text* shown = HorseName.get()) shown->text = keys::get(store, keys::HorseName);

  // What this level adds to set-up.
  const LevelDefinition& level = rules();
  // The horse is hidden only after it has been placed, so it already stands at its start pose if
  // something shows it later.
  if (level.hidesHorseAtSetUp) setActive(Player, false);
  for (auto& o : level.setUpShows) setActive(o, true);
  // A negative riderPose means the level has no rider to place; 0 and up index RiderPos. The sign
  // is tested before the cast to size_t, which would turn -1 into a huge index.
  if (level.riderPose >= 0) {
    RiderActive();
    const size_t pose = static_cast<size_t>(level.riderPose);
    Object* rider = Rider.get();
    Object* at = pose < RiderPos.size() ? RiderPos[pose].get() : nullptr;
    if (rider && at) {
      rider->setWorldPosition(at->worldPosition());
      rider->setWorldRotation(at->worldRotation());
    } else if (!at) {
      log::error(kTag, "RiderPos has no rider pose {} for level {}", pose, currentLevel);
    }
  }

  // Keeps update() from draining the bar while the objective dialog is still open;
  // applyAcknowledgement sets it for the level that needs it.
  StaminaBarStart = false;
  e.ads->showBanner(AdPosition::Top);

  // The level actually played: a replay of the last level reports 20, not the stored 21.
  currentLevelGA = currentLevel;
  std::string text = fmt::format("Level Start {}", currentLevelGA);
  e.analytics->logEvent(text);
  e.analytics->progressionEvent(ProgressionStatus::Start, text);
}

// Shows the rider, hands it input, turns the camera to its heading and shows the horse's items. It
// does not move the rider: start() does that afterwards, from the level's pose.
void GameplayHandlerScript::RiderActive() {
  Object* rider = Rider.get();
  if (!rider) {
    log::error(kTag, "this level has a rider but Rider is not set");
    return;
  }
  rider->setActive(true);
  if (auto* input = rider->get<AnimalInput>()) input->setEnabled(true);
  setOrbitAngle(*rider);
  for (auto& item : HorseItems) setActive(item, true);
}

// ---- the objective and the level table -------------------------------------------------------

void GameplayHandlerScript::freezeHorse(bool frozen) {
  Object* horse = Player.get();
  if (!horse) return;
  // The controller and the body change together: a disabled controller stops steering, while a
  // kinematic body stops gravity and contacts from moving the horse. OkBtnClicked undoes both.
  if (auto* controller = horse->get<AnimalController>()) controller->setEnabled(!frozen);
  gameplay::setBodyKinematic(*horse, frozen);
}

void GameplayHandlerScript::showSecondDialog(const Ref<Object>& dialog) {
  // Opening a second dialog also flips the run toggle, even if the horse is frozen at that moment.
  // A level that has such a dialog and sets `runs` as well therefore flips it twice and ends where
  // it began.
  setActive(dialog, true);
  setActive(childOf(buttons, 1), false);
  Run();
}

void GameplayHandlerScript::ObjectiveOkBtnClicked() {
  // A second press would toggle the run back, freeze the horse again and schedule the level's
  // timers twice.
  if (acknowledged_) return;
  acknowledged_ = true;
  if (Camera* camera = MainCamera.get()) camera->setEnabled(true);
  setActive(ObjectiveDialog, false);
  setActive(GameplayButtons, true);
  isGameStart = true;
  setActive(cam, true);
  // start() may have left the camera on the rider's heading, so it is turned back to the horse's.
  if (Object* horse = Player.get()) setOrbitAngle(*horse);
  // Child 0 of the level object is what shows up to this point; children 1 and 2 are brought in by
  // the level's definition below.
  setActive(childOf(levelObject, 0), false);
  // Comes before applyAcknowledgement so that a level with mainCameraOff has the last word.
  if (Camera* camera = MainCamera.get()) camera->setEnabled(true);
  applyAcknowledgement();
}

// The same steps for every level, in this order; the level's definition says which apply.
void GameplayHandlerScript::applyAcknowledgement() {
  // Later steps win over earlier ones. The common changes made by ObjectiveOkBtnClicked come
  // first, so hidesControls can take away the buttons it has just shown.
  const LevelDefinition& level = rules();
  // 1. the level's own start
  if (level.mainCameraOff)
    if (Camera* camera = MainCamera.get()) camera->setEnabled(false);
  if (level.showsContent) setActive(childOf(levelObject, 1), true);
  if (level.showsSecondStage) setActive(childOf(levelObject, 2), true);
  if (level.hidesControls) setActive(GameplayButtons, false);
  if (level.hidesButtons) setActive(buttons, false);
  if (level.hidesHorse) setActive(Player, false);
  for (auto& o : level.acknowledgeShows) setActive(o, true);
  // Hides run after shows, so an object listed in both ends up hidden.
  for (auto& o : level.acknowledgeHides) setActive(o, false);
  // 2. the horse stands until the second dialog's OK
  if (level.freeze) freezeHorse(true);
  // 3. the crowd
  if (level.crowd)
    if (AudioSource* crowd = CrowdCheering.get()) crowd->Play();
  // 4. timed starts
  if (level.relaxDrain) {
    // The drain starts now but the button that refills the bar comes only after relaxButtonDelay.
    // At 0.1 per second a delay of 3 s costs 0.3 of the bar, so a delay of 10 s or more would
    // empty a full one first.
    StaminaBarStart = true;
    invoke("Activatebutton", level.relaxButtonDelay);
  }
  if (level.startsAiDriver) invoke("PlayerAiStart", level.aiDriverDelay);
  // 5. the second dialog
  switch (level.secondDialog) {
    case SecondDialog::None: break;
    case SecondDialog::Checkpoint: showSecondDialog(checkpointDialog); break;
    case SecondDialog::Race: showSecondDialog(raceDialog); break;
    case SecondDialog::Emergency: showSecondDialog(EmergencyDialog); break;
  }
  // 6. the run toggle
  if (level.runs) Run();
}

void GameplayHandlerScript::OkBtnClicked() {
  // Closes the wait begun by the freeze step. The horse is released before the opponents are
  // shown, all within one call, so neither side gets a head start of a frame.
  freezeHorse(false);
  Object* rigObject = CMCamera.get();
  if (Object* horse = Player.get())
    if (auto* rig = rigObject ? rigObject->get<OrbitCameraRig>() : nullptr) {
      // The camera's target is found by position, so the order of the horse's children matters:
      // inserting or moving one before child 6 makes the camera follow something else.
      Object* target = horse->child(6);
      rig->Follow = target;
      rig->LookAt = target;
    }
  // Opponents are woken through their child 0 only, so the opponent objects themselves are left as
  // they were.
  switch (rules().raceStart) {
    case RaceStart::None: break;
    case RaceStart::Opponent: setActive(childOf(Opponent, 0), true); break;
    case RaceStart::Opponents:
      for (auto& o : Opponents) setActive(childOf(o, 0), true);
      break;
  }
}

// A toggle, not a switch: RunBtnVal holds the state, 0 for off and 1 for on, and each call flips
// it. The value and the highlight change even when no horse or controller is found. The running
// speed set comes from the level; the off state is set 1.
void GameplayHandlerScript::Run() {
  Object* horse = Player.get();
  auto* controller = horse ? horse->get<AnimalController>() : nullptr;
  if (RunBtnVal == 0) {
    if (controller) controller->SetSpeedSet(rules().runSpeedSet);
    RunBtnVal = 1;
    setActive(SpeedHighlight, true);
  } else {
    if (controller) controller->SetSpeedSet(1);
    RunBtnVal = 0;
    setActive(SpeedHighlight, false);
  }
}

// ---- level 16: the relax mini-game ------------------------------------------------------------

void GameplayHandlerScript::update() {
  // Both conditions are needed: the level must use the drain, and the drain must be under way.
  if (!rules().relaxDrain || !StaminaBarStart) return;
  Image* bar = StaminaBar.get();
  if (!bar) return;
  // Scaled by frame time, so the pace does not depend on the frame rate: a full bar lasts 10 s,
  // and a frame of 0.02 s takes 0.002.
  bar->setFillAmount(bar->fillAmount() - 0.1f * engine().clock.deltaTime);
  if (bar->fillAmount() <= 0.0f) {
    // Cleared before the fail call, so the next frame returns early and the level fails once, not
    // every frame the bar stays empty.
    StaminaBarStart = false;
    GameFail();
  }
}

// Gives callers a definition in every case, so none of them has to test for null. The lookup is
// repeated on each call, which lets a definition that has gone away fall back to plainLevel_.
const LevelDefinition& GameplayHandlerScript::rules() const {
  if (LevelDefinition* d = definition_.get()) return *d;
  return plainLevel_;
}

void GameplayHandlerScript::Activatebutton() { setActive(childOf(HorseRelaxButton, 0), true); }

// One press of the relax button: it refills the bar, lowers the sound a step and, on the fifth
// press, wins the mini-game.
void GameplayHandlerScript::relaxbuttonclicked() {
  Click += 1;
  // Adds a whole bar's worth, more than the drain can have taken since the bar was last full.
  if (Image* bar = StaminaBar.get()) bar->setFillAmount(bar->fillAmount() + 1.0f);
  // Here `horse` is child 1 of the level object, not the Player that other methods call by that
  // name.
  Object* horse = childOf(levelObject, 1);
  if (auto* sound = horse ? horse->get<AudioSource>() : nullptr)
    sound->volume = std::max(0.0f, sound->volume - 0.1f);  // a volume never goes below silence
  // Tested for equality, so a sixth press does not schedule the completion again.
  if (Click == 5) {
    // Stops the drain at once; otherwise the bar could still run out and fail the level during the
    // 2 s before completion.
    StaminaBarStart = false;
    if (auto* animator = horse ? horse->get<Animator>() : nullptr) animator->SetBool("Relax", true);
    scheduleComp(2.0f, "the horse is calm");
  }
}

// ---- level 18 and the screenshot button ---------------------------------------------------------

void GameplayHandlerScript::PlayerAiStart() { setActive(childOf(Player, 0), true); }

// Every third press also calls VideoButtonClicked, and the reset makes that presses 3, 6, 9 and so
// on. The analytics events go out on each press, including those.
void GameplayHandlerScript::GACall() {
  CameraCount += 1;
  if (CameraCount == 3) {
    VideoButtonClicked();
    CameraCount = 0;
  }
  EngineServices& e = engine();
  e.analytics->progressionEvent(ProgressionStatus::Start, "Screen Shot Capture ");
  e.analytics->logEvent("Screen Shot Capture ");
}

}  // namespace hb
