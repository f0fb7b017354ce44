/*
 * Sorts the horse's trigger entries by the touched object's tag, and for tutorial markers by its
 * name, into scene changes, stamina and cash updates, and endings asked of the controller behind
 * `Handler`. Delayed steps are methods invoked by their reflected names, so an ending runs as a
 * chain of timers: CompleteEventCall, then GameComplete, then the controller's Comp.
 * CompleteEventCall and scheduleTutorialComplete claim the completion before they start a timer,
 * and a refused claim starts nothing. The level's rules decide which touches count towards
 * completion, and most steps quietly do nothing when an object they would switch is absent.
 */
#include "game/gameplay/player_handler.h"

#include "game/object_access.h"
#include "game/gameplay/joystick.h"
#include "game/gameplay/physics_access.h"
#include "game/state/keys.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/scene/engine.h"
#include "platform/store/progress_store.h"

#include <fmt/format.h>

#include <string_view>

namespace hb {

namespace {

constexpr const char* kTag = "horse";

}  // namespace

void PlayerHandlerScript::reflect(ClassBuilder<PlayerHandlerScript>& c) {
  using P = PlayerHandlerScript;
  // The op names are the strings that `invoke` is given in this class, so a method renamed here
  // needs its invoke calls changed too. A field's reflected name can differ from its member:
  // `curentLevel` is bound to currentLevel.
  c.field("Ghost", &P::Ghost)
      .field("Plant", &P::Plant)
      .field("power", &P::power)
      .field("coincount", &P::coinCount)
      .field("curentLevel", &P::currentLevel)
      .field("currentMode", &P::currentMode)
      .field("GhostPickCount", &P::GhostPickCount)
      .field("RanContPoint", &P::RanContPoint)
      .field("cashText", &P::cashText, Required)
      .field("Handler", &P::Handler, Required)
      .field("BlackImg", &P::BlackImg)
      .op("CompleteEventCall", &P::CompleteEventCall)
      .op("JumpStopEventCall", &P::JumpStopEventCall)
      .op("ChildOn", &P::ChildOn)
      .op("BlackImgFalse", &P::BlackImgFalse)
      .op("GameComplete", &P::GameComplete)
      .op("DamageEnd", &P::DamageEnd)
      .op("ToturialEnd", &P::ToturialEnd)
      .op("TutorialComplete", &P::TutorialComplete)
      .op("PowerBtnTutorialClicked", &P::PowerBtnTutorialClicked)
      .op("RigidBodyKinematicFalse", &P::RigidBodyKinematicFalse)
      .op("PickBtnClicked", &P::PickBtnClicked);
}

void PlayerHandlerScript::start() {
  RanContPoint = 0;
  coinCount = 0;
  // The ride opens with a fade from black.
  if (Object* black = BlackImg.get()) black->setActive(true);
  invoke("BlackImgFalse", 2.0f);
  GhostPickCount = 0;
  // The same level the controller plays, also when the store holds 21 or a damaged number.
  currentLevel = gameplay::levelToPlay(keys::get(*engine().store, keys::CurrentLevel));
}

// A missing handler or bar reads as not empty, so a level without a stamina bar cannot fail
// through stamina.
bool PlayerHandlerScript::staminaEmpty() const {
  GameplayHandlerScript* h = Handler.get();
  Image* bar = h ? h->StaminaBar.get() : nullptr;
  return bar && bar->fillAmount() <= 0.0f;
}

// Plays the scare sound and shows the damage effect, which DamageEnd hides again one second later.
void PlayerHandlerScript::hitReaction() {
  GameplayHandlerScript* h = Handler.get();
  if (!h) return;
  if (AudioSource* scared = h->ScaredHorse.get()) scared->Play();
  setActive(h->DamageEffect.get(), true);
  invoke("DamageEnd", 1.0f);
}

// The tests are separate ifs, not an else chain, so one touch can do two things: a marker named
// "1" that is also tagged "Checkpoint" pays out and then runs its tutorial step.
void PlayerHandlerScript::onTriggerEnter(const TriggerInfo& info) {
  Object* other = info.other;
  GameplayHandlerScript* h = Handler.get();
  if (!other || !h) {
    if (!h) log::error(kTag, "{}: Handler is not set; the horse's touches are ignored", object().path());
    return;
  }
  // Copies: the touched object may be renamed or retagged by what its touch starts.
  const std::string tag = other->tag();
  const std::string name = other->name();
  EngineServices& e = engine();

  if (tag == "Complete") {
    other->setActive(false);
    // The touched object is gone either way; on levels without this rule the touch has no further
    // effect.
    if (h->rules().goalCompletes) CompleteEventCall();
  }
  if (tag == "map") {
    other->setActive(false);
    Object* content = childOf(h->levelObject, 1);
    setActive(childOf(content, 1), true);
    setActive(childOf(content, 2), true);
  }
  if (tag == "Checkpoint") {
    other->setActive(false);
    coinCount += 1;
    if (AudioSource* coin = h->CoinSound.get()) coin->Play();
    const int needed = h->rules().checkpointsToComplete;
    // With a target of 5, the fifth touch makes coinCount 5 and runs the event; a sixth would pass
    // the test again and is left to the claim inside CompleteEventCall. The test for a positive
    // target keeps 0 from completing the level at the first checkpoint. The pay-out below comes
    // after this call, so the completing checkpoint still earns its 100.
    if (needed > 0 && coinCount >= needed) CompleteEventCall();
    // Checkpoint pay-outs go straight to the store and to this component's own cash widgets.
    int cash = keys::add(*e.store, keys::Cash, 100);
    std::string text = fmt::format("{}", cash);
    for (auto& t : cashText)
      if (Text* shown = t.get()) shown->text = text;
  }
  if (tag == "JumpStop") {
    other->setActive(false);
    JumpStopEventCall();
  }
  if (h->rules().tutorialMarkers && (name == "1" || name == "2" || name == "3" || name == "4")) tutorialStep(*other);
  if (tag == "Fail") h->GameFail();
  if (tag == "END") {
    // The end zone stays where it is; only its first touch completes the level.
    h->scheduleComp(1.0f, "an end zone");
    if (AudioSource* crowd = h->CrowdCheering.get()) crowd->Stop();
  }
  // Unlike the "END" zone, this one disappears after the touch, and child 0 of the horse is hidden
  // with it.
  if (tag == "CMP") {
    h->scheduleComp(1.0f, "a finish zone");
    other->setActive(false);
    setActive(childOf(h->Player, 0), false);
  }
  if (tag == "Fire") {
    // Fire burns for as long as the horse is in it: the drain is per second of game time.
    const float dt = e.clock.deltaTime;
    Image* bar = h->StaminaBar.get();
    // Scaled by the frame time: at 0.02 s per frame the bar loses 0.01 here.
    if (bar) bar->setFillAmount(bar->fillAmount() - 0.5f * dt);
    h->mishaps += 1;
    hitReaction();
    if (bar && staminaEmpty()) {
      // Lifts the bar just off zero once it has run out: at a frame time of 0.02 s it ends at
      // 0.004, so staminaEmpty no longer holds afterwards.
      bar->setFillAmount(bar->fillAmount() + 0.2f * dt);
      h->GameFail();
      other->setActive(false);
    }
  }
  if (tag == "Ramp") {
    setActive(childOf(h->levelObject, 4), true);
    if (h->rules().rampHidesSecondStage) setActive(childOf(h->levelObject, 2), false);
    if (AudioSource* crowd = h->CrowdCheering.get()) crowd->Stop();
    // The buttons go at once, although the completion asked for on the next line is 8 s away.
    setActive(h->GameplayButtons.get(), false);
    h->scheduleComp(8.0f, "the ramp");
    other->setActive(false);
  }
  if (tag == "Hurdle") {
    Image* bar = h->StaminaBar.get();
    // A flat cost, independent of the frame time: five hurdles take a full bar from 1.0 to about
    // 0.8.
    if (bar) bar->setFillAmount(bar->fillAmount() - 0.04f);
    h->mishaps += 1;
    hitReaction();
    if (bar && staminaEmpty()) {
      bar->setFillAmount(bar->fillAmount() + 0.2f * e.clock.deltaTime);
      setActive(childOf(h->Player, 0), false);
      h->GameFail();
      other->setActive(false);
    }
    // A hurdle once touched no longer blocks the horse.
    if (!gameplay::setColliderTrigger(*other, enabled()))
      log::error(kTag, "hurdle {} has no box collider", other->path());
  }
}

// Looks the text up below child 4 of the tutorial overlay on each call. A missing handler,
// overlay, child or text widget all end in the same log entry, and the tutorial carries on without
// the message.
void PlayerHandlerScript::setTutorialText(const char* text) {
  GameplayHandlerScript* h = Handler.get();
  Object* holder = childOf(h ? h->Tutorial.get() : nullptr, 4);
  Text* t = holder ? holder->getInChildren<Text>() : nullptr;
  if (t) t->text = text;
  else log::error(kTag, "the tutorial overlay has no text at child 4");
}

// Each marker hides itself, so it is used once, and the first three reveal the next piece of the
// level's content along with a new hint. Marker "4" ends the lesson: its text goes after 1 s and
// the completion follows at 2 s, which leaves the player time to read it.
void PlayerHandlerScript::tutorialStep(Object& marker) {
  GameplayHandlerScript* handler = Handler.get();
  if (!handler) return;
  GameplayHandlerScript& h = *handler;
  Object* content = childOf(h.levelObject, 1);
  const std::string& name = marker.name();
  if (name == "1") {
    marker.setActive(false);
    setActive(childOf(content, 1), true);
    setActive(childOf(h.Tutorial, 2), true);
    setTutorialText("Collect checkpoint using jump.");
  } else if (name == "2") {
    marker.setActive(false);
    setActive(childOf(content, 2), true);
    setActive(childOf(h.Tutorial, 3), true);
    setTutorialText("Use run button for speed up.");
  } else if (name == "3") {
    marker.setActive(false);
    setActive(childOf(content, 3), true);
    setTutorialText("Collect checkpoint.");
  } else if (name == "4") {
    setTutorialText("Tutorial Complete.");
    marker.setActive(false);
    invoke("ToturialEnd", 1.0f);
    scheduleTutorialComplete();
  }
}

// The screen goes black at once; the controller's Comp runs 2 s later and the complete dialog
// opens 1.5 s after that. The level counts as completed from the touch on.
void PlayerHandlerScript::CompleteEventCall() {
  // The claim comes before the screen or the buttons are touched, so a refused completion leaves
  // the ride as it was. Without a handler the claim is skipped and the fade still plays, but
  // GameComplete then has nothing to call.
  if (Handler && !Handler.get()->claimCompletion(GameplayHandlerScript::CompletionStep::Comp, "the complete event"))
    return;
  setActive(BlackImg.get(), true);
  if (GameplayHandlerScript* h = Handler.get()) setActive(h->GameplayButtons.get(), false);
  invoke("BlackImgFalse", 2.0f);
  invoke("GameComplete", 1.0f);
}

// The black lasts from 0 to 2 s and the swap happens at 1 s, in the middle of it. Keep ChildOn's
// delay below BlackImgFalse's, or the change of model becomes visible.
void PlayerHandlerScript::JumpStopEventCall() {
  setActive(BlackImg.get(), true);
  invoke("ChildOn", 1.0f);
  invoke("BlackImgFalse", 2.0f);
}

// While the screen is black the horse's model swaps to its jumping set.
void PlayerHandlerScript::ChildOn() {
  Object& root = object().root();
  setActive(childOf(&root, 1), false);
  setActive(childOf(&root, 0), false);
  Object* jumping = childOf(&root, 2);
  setActive(jumping, true);
  // The joystick holds its own reference to the animated model; without this line it would keep
  // the one it had before the swap.
  if (auto* joystick = object().scene()->single<SimpleJoystick>()) joystick->PlayerAnimator = jumping;
}

void PlayerHandlerScript::BlackImgFalse() { setActive(BlackImg.get(), false); }

void PlayerHandlerScript::GameComplete() {
  // This second one-second wait, on the controller, adds to the one that led here and makes up the
  // 2 s between touch and Comp.
  if (GameplayHandlerScript* h = Handler.get()) h->invoke("Comp", 1.0f);
}

void PlayerHandlerScript::DamageEnd() {
  if (GameplayHandlerScript* h = Handler.get()) setActive(h->DamageEffect.get(), false);
}

void PlayerHandlerScript::ToturialEnd() {
  if (GameplayHandlerScript* h = Handler.get()) setActive(childOf(h->Tutorial, 4), false);
}

// Calls the controller directly because scheduleTutorialComplete has already made the claim.
void PlayerHandlerScript::TutorialComplete() {
  if (GameplayHandlerScript* h = Handler.get()) h->GameComplete();
}

void PlayerHandlerScript::PowerBtnTutorialClicked() { invoke("RigidBodyKinematicFalse", 1.0f); }

// Frees the pieces under child 0 of the content's child 3 to move under physics. Their bodies are
// switched before child 3 is activated, so they are no longer kinematic when it shows. The result
// of each switch is ignored, so a piece without a body is simply passed over.
void PlayerHandlerScript::RigidBodyKinematicFalse() {
  GameplayHandlerScript* h = Handler.get();
  if (!h) return;
  Object* pieces = childOf(childOf(childOf(h->levelObject, 1), 3), 0);
  if (pieces)
    for (auto& piece : pieces->children()) gameplay::setBodyKinematic(*piece, false);
  setActive(childOf(childOf(h->levelObject, 1), 3), true);
  setTutorialText("Tutorial Complete.");
  scheduleTutorialComplete();
}

// Marker "4" and the power button both end here, so the claim lets the tutorial's completion be
// scheduled through one of them without the other adding a second.
void PlayerHandlerScript::scheduleTutorialComplete() {
  GameplayHandlerScript* h = Handler.get();
  if (h && !h->claimCompletion(GameplayHandlerScript::CompletionStep::GameComplete, "the tutorial's end")) return;
  invoke("TutorialComplete", 2.0f);
}

// Reads the level number afresh from the store before anything else, even where the pick has no
// effect. The recorded key is built from the level definition's own number, not from currentLevel.
void PlayerHandlerScript::PickBtnClicked() {
  ProgressStore& store = *engine().store;
  currentLevel = gameplay::levelToPlay(keys::get(store, keys::CurrentLevel));
  GameplayHandlerScript* h = Handler.get();
  if (!h || !h->rules().horsePick) return;
  // The pick only records the choice: the naming it opens completes the level after the story,
  // which a completion now would freeze with the clock (and then complete a second time).
  keys::set(store, keys::skillLockedKey(h->rules().level), 1);
}

}  // namespace hb
