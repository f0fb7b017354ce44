// The level controller's vitals, rewards and outcome: health, stamina, experience and cash, the
// complete and fail dialogs, pause, and the rewarded videos.
#include "game/gameplay/gameplay_handler.h"

#include "game/object_access.h"
#include "game/state/keys.h"
#include "game/state/scene_list.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/services/ads.h"
#include "platform/services/analytics.h"
#include "platform/store/progress_store.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace hb {

namespace {

constexpr const char* kTag = "gameplay";

float ratio(float part, float whole) { return whole > 0.0f ? part / whole : 0.0f; }

}  // namespace

// ---- vitals --------------------------------------------------------------------------------

void GameplayHandlerScript::AddHealth(float h) {
  currenthealth = std::min(currenthealth + h, health);
  if (Image* bar = HealthBar.get()) bar->setFillAmount(ratio(currenthealth, health));
  if (Text* shown = HealthText.get()) shown->text = fmt::format("{} / {}", currenthealth, health);
}

void GameplayHandlerScript::DamageCall(float h) {
  // A hit that leaves exactly 2 keeps the horse going; the next one ends the ride.
  if (currenthealth > 2.0f) {
    currenthealth -= h;
    if (Image* bar = HealthBar.get()) bar->setFillAmount(ratio(currenthealth, health));
    if (Text* shown = HealthText.get()) shown->text = fmt::format("{} / {}", currenthealth, health);
    setActive(DamageEffect, true);
    invoke("DamageEffectCall", 0.3f);
    if (currenthealth < 2.0f) GameFail();
  } else {
    GameFail();
  }
}

void GameplayHandlerScript::DamageEffectCall() { setActive(DamageEffect, false); }

void GameplayHandlerScript::AddStamina(float s) {
  // The bar is the horse's stamina: fire and hurdles drain it directly, so a reward adds to what
  // the bar shows now (a full bar stays full) rather than to a count that started at 0.
  Image* bar = StaminaBar.get();
  if (bar) stamina = bar->fillAmount() * 100.0f;
  stamina = std::clamp(stamina + s, 0.0f, 100.0f);
  if (bar) bar->setFillAmount(stamina / 100.0f);
  showStamina(stamina);
}

void GameplayHandlerScript::showStamina(float value) {
  // Tenths at most: a bar drained per second would otherwise show float noise ("91.66667").
  value = std::round(value * 10.0f) / 10.0f;
  if (value == staminaShown_) return;
  staminaShown_ = value;
  if (Text* t = StaminaText.get()) t->text = fmt::format("{} / 100", value);
}

void GameplayHandlerScript::lateUpdate() {
  // Hurdles, fire and the relax game move the stamina bar directly; its label follows the bar.
  if (Image* bar = StaminaBar.get()) showStamina(bar->fillAmount() * 100.0f);
}

void GameplayHandlerScript::AddExperience(float h) {
  ProgressStore& store = *engine().store;
  Experience = awardExperience(store, h);
  const float total = keys::get(store, keys::TotalExperience);
  if (Image* bar = experienceBar.get()) bar->setFillAmount(total > 0.0f ? Experience / total : 1.0f);
  if (Text* shown = experienceText.get()) shown->text = fmt::format("{} / {}", Experience, total);
}

void GameplayHandlerScript::showCash(int cash) {
  std::string text = fmt::format("{}", cash);
  for (auto& t : cashText)
    if (Text* shown = t.get()) shown->text = text;
}

void GameplayHandlerScript::AddCash(int Val) {
  Cash = keys::add(*engine().store, keys::Cash, Val);
  showCash(Cash);
}

// ---- the outcome ----------------------------------------------------------------------------

namespace {

const char* outcomeName(GameplayHandlerScript::Outcome o) {
  switch (o) {
    case GameplayHandlerScript::Outcome::None: return "open";
    case GameplayHandlerScript::Outcome::Completing: return "being completed";
    case GameplayHandlerScript::Outcome::Completed: return "completed";
    case GameplayHandlerScript::Outcome::Failed: return "failed";
  }
  return "?";
}

}  // namespace

bool GameplayHandlerScript::claimCompletion(CompletionStep next, std::string_view what) {
  if (outcome_ != Outcome::None) {
    log::info(kTag, "level {} is already {}; {} does not complete it again", currentLevelGA, outcomeName(outcome_), what);
    return false;
  }
  outcome_ = Outcome::Completing;
  awaiting_ = next;
  return true;
}

bool GameplayHandlerScript::scheduleComp(float seconds, std::string_view what) {
  if (!claimCompletion(CompletionStep::Comp, what)) return false;
  invoke("Comp", seconds);
  return true;
}

bool GameplayHandlerScript::admitCompletion(CompletionStep step, std::string_view what) {
  if (outcome_ == Outcome::None) return claimCompletion(step, what);
  if (outcome_ == Outcome::Completing && awaiting_ == step) return true;
  log::info(kTag, "level {} is already {}; a further {} is ignored", currentLevelGA, outcomeName(outcome_), what);
  return false;
}

void GameplayHandlerScript::Comp() {
  if (!admitCompletion(CompletionStep::Comp, "Comp")) return;
  awaiting_ = CompletionStep::GameComplete;
  invoke("GameComplete", 1.5f);
  if (AudioSource* sound = CompleteSound.get()) sound->Play();
}

void GameplayHandlerScript::GameComplete() {
  if (!admitCompletion(CompletionStep::GameComplete, "GameComplete")) return;
  outcome_ = Outcome::Completed;
  EngineServices& e = engine();
  ProgressStore& store = *e.store;

  Adcall();
  setActive(CompleteDialog, true);
  setActive(GameplayButtons, false);
  e.clock.speed = 0.0f;
  isGameStart = false;

  currentLevel = keys::get(store, keys::CurrentLevel);
  totalLevels = keys::get(store, keys::totalLevels);
  if (currentLevel <= gameplay::kLevelCount) {
    currentLevel += 1;
    // Every completion unlocks one more level, also a replay, up to the last level; a count
    // above 20 (a hand-edited store) is brought back to 20.
    if (totalLevels < gameplay::kLevelCount) totalLevels += 1;
    totalLevels = std::min(totalLevels, gameplay::kLevelCount);
    keys::set(store, keys::CurrentLevel, currentLevel);
    keys::set(store, keys::totalLevels, totalLevels);
  }

  AddCash(1000);

  if (Object* o = Opponent.get())
    if (Object* racer = o->child(0)) racer->setActive(false);
  for (auto& o : Opponents)
    if (Object* obj = o.get())
      if (Object* racer = obj->child(0)) racer->setActive(false);

  std::string text = fmt::format("Level Complete {}", currentLevelGA);
  e.analytics->progressionEvent(ProgressionStatus::Complete, text);
  e.analytics->logEvent(text);
}

void GameplayHandlerScript::GameFail() {
  if (outcome_ != Outcome::None) {
    log::info(kTag, "level {} is already {}; a failure is ignored", currentLevelGA, outcomeName(outcome_));
    return;
  }
  outcome_ = Outcome::Failed;
  EngineServices& e = engine();

  Adcall();
  setActive(FailDialog, true);
  setActive(GameplayButtons, false);
  isGameStart = false;
  if (AudioSource* sound = FailSound.get()) sound->Play();

  std::string text = fmt::format("Level Fail {}", currentLevelGA);
  e.analytics->progressionEvent(ProgressionStatus::Fail, text);
  e.analytics->logEvent(text);
}

void GameplayHandlerScript::Adcall() {
  AdService& ads = *engine().ads;
  if (ads.hasInterstitial()) ads.showInterstitial();
}

// ---- dialog buttons ---------------------------------------------------------------------------

void GameplayHandlerScript::PauseBtnClicked() {
  engine().clock.speed = 0.0f;
  setActive(PauseDialog, true);
  Adcall();
}

void GameplayHandlerScript::ResumeBtnClicked() {
  engine().clock.speed = 1.0f;
  setActive(PauseDialog, false);
}

void GameplayHandlerScript::RestartBtnClicked() {
  EngineServices& e = engine();
  e.clock.speed = 1.0f;
  if (totalLevels >= gameplay::kLevelCount) e.loadScene(scenes::kMainMenu);
  else e.reloadScene();
}

void GameplayHandlerScript::NextBtnClicked() {
  EngineServices& e = engine();
  currentLevel = keys::get(*e.store, keys::CurrentLevel);
  totalLevels = keys::get(*e.store, keys::totalLevels);
  if (currentLevel <= gameplay::kLevelCount) e.reloadScene();
  else e.loadScene(scenes::kMainMenu);
}

void GameplayHandlerScript::HomeBtnClicked() {
  EngineServices& e = engine();
  e.clock.speed = 1.0f;
  e.loadScene(scenes::kMainMenu);
}

// ---- rewarded videos ----------------------------------------------------------------------------

void GameplayHandlerScript::requestRewarded(void (GameplayHandlerScript::*callback)(bool)) {
  AdService& ads = *engine().ads;
  if (!ads.hasRewarded()) return;
  // The video may end after this scene is gone: the callback holds a handle, and a reward
  // whose controller has gone is dropped with a line in the log.
  Ref<GameplayHandlerScript> self(this);
  ads.showRewarded([self, callback](bool completed) {
    if (GameplayHandlerScript* h = self.get()) (h->*callback)(completed);
    else log::warn(kTag, "a rewarded video ended after its level was left; nothing is paid");
  });
}

void GameplayHandlerScript::payRewardedVideo(int amount) {
  // Straight to the store: the Cash field keeps the total of the last AddCash.
  showCash(keys::add(*engine().store, keys::Cash, amount));
}

void GameplayHandlerScript::VideoButtonClicked() { requestRewarded(&GameplayHandlerScript::CompleteMethod); }

void GameplayHandlerScript::CompleteMethod(bool completed) {
  if (completed) payRewardedVideo(500);
}

void GameplayHandlerScript::doublereward() {
  requestRewarded(&GameplayHandlerScript::CompleteDouble);
  // Offered once per completion, whether or not a video was ready.
  setActive(DoubleRewardBtn, false);
}

void GameplayHandlerScript::CompleteDouble(bool completed) {
  if (completed) payRewardedVideo(1000);
}

}  // namespace hb
