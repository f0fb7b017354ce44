/*
 * Runs the feeding scene as a chain of button presses and delayed calls, beside a separate whistle
 * step that ends in a hand hint. A grain button starts a particle effect; two timed steps later
 * the button is locked and the next object is shown. The two move operations unlock the following
 * grain and set a drag flag, and update glides the bucket while a flag is set. Mixing leads to the
 * feed dialog, and its OK to the level controller's Comp. The delayed steps are queued under the
 * names registered in reflect, so the two must match.
 */
#include "game/care/player_script.h"

#include "game/object_access.h"
#include "game/state/keys.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"

#include <algorithm>

namespace hb {

namespace {

constexpr const char* kTag = "care";

void lock(const Ref<Button>& b) {
  if (Button* button = b.get()) button->interactable = false;
}

void unlock(const Ref<Button>& b) {
  if (Button* button = b.get()) button->interactable = true;
}

void play(const Ref<ParticleEffect>& p, bool on) {
  if (ParticleEffect* effect = p.get()) on ? effect->Play() : effect->Stop();
}

}  // namespace

void PlayerScript::reflect(ClassBuilder<PlayerScript>& c) {
  using P = PlayerScript;
  c.field("Handler", &P::Handler, Required)
      .field("Corn", &P::Corn, Required)
      .field("Oats", &P::Oats, Required)
      .field("Barley", &P::Barley, Required)
      .field("cornbtn", &P::cornbtn, Required)
      .field("oatsbtn", &P::oatsbtn, Required)
      .field("barleybtn", &P::barleybtn, Required)
      .field("mixbtn", &P::mixbtn, Required)
      .field("movebtn", &P::movebtn, Required)
      .field("move2btn", &P::move2btn, Required)
      .field("feedailoge", &P::feedailoge, Required)
      .field("feedtext", &P::feedtext, Required)
      .field("HandIMG", &P::HandIMG, Required)
      .field("Hand2", &P::Hand2, Required)
      .field("Hand3", &P::Hand3, Required)
      .field("Horse", &P::Horse, Required)
      .field("Bucket", &P::Bucket, Required)
      .field("Food", &P::Food, Required)
      .field("food1", &P::food1, Required)
      .field("food2", &P::food2, Required)
      .field("food3", &P::food3, Required)
      .field("pos1", &P::pos1)
      .field("pos2", &P::pos2)
      .field("isdrag1", &P::isdrag1)
      .field("isdrag2", &P::isdrag2);
  c.op("CornBtnClicked", &P::CornBtnClicked)
      .op("OatsBtnClicked", &P::OatsBtnClicked)
      .op("BarleyBtnClicked", &P::BarleyBtnClicked)
      .op("Cornoff", &P::Cornoff)
      .op("Oatsoff", &P::Oatsoff)
      .op("Barleyoff", &P::Barleyoff)
      .op("Cornoff1", &P::Cornoff1)
      .op("Oatsoff1", &P::Oatsoff1)
      .op("Barleyoff1", &P::Barleyoff1)
      .op("dragbucket", &P::dragbucket)
      .op("dragbucket1", &P::dragbucket1)
      .op("mixbtnclicked", &P::mixbtnclicked)
      .op("feedialooge", &P::feedialooge)
      .op("okbtnclicked", &P::okbtnclicked)
      .op("ok", &P::ok)
      .op("whistlebtnclicked", &P::whistlebtnclicked)
      .op("Handon", &P::Handon);
}

// ---- the three grains: pour, stop 6 s later, lock 1.5 s after that ----------------------------

void PlayerScript::CornBtnClicked() {
  play(Corn, true);
  // Pressed at 0 s, the corn stops at 6 s, and at 7.5 s its button locks and the first move is
  // offered. Oats and barley keep the same times.
  invoke("Cornoff", 6.0f);
}

void PlayerScript::OatsBtnClicked() {
  play(Oats, true);
  invoke("Oatsoff", 6.0f);
}

void PlayerScript::BarleyBtnClicked() {
  play(Barley, true);
  invoke("Barleyoff", 6.0f);
}

void PlayerScript::Cornoff() {
  play(Corn, false);
  invoke("Cornoff1", 1.5f);
}

void PlayerScript::Oatsoff() {
  play(Oats, false);
  invoke("Oatsoff1", 1.5f);
}

void PlayerScript::Barleyoff() {
  play(Barley, false);
  invoke("Barleyoff1", 1.5f);
}

void PlayerScript::Cornoff1() {
  lock(cornbtn);
  setActive(movebtn, true);
  setActive(food1, true);
}

void PlayerScript::Oatsoff1() {
  lock(oatsbtn);
  setActive(move2btn, true);
  setActive(food2, true);
}

// Barley is the last grain, so it opens the mix where the other two open a move.
void PlayerScript::Barleyoff1() {
  lock(barleybtn);
  setActive(mixbtn, true);
  setActive(food3, true);
}

// ---- moving the bucket, mixing, the feed dialog -----------------------------------------------

void PlayerScript::dragbucket() {
  // A repeat would unlock the oats button again after Oatsoff1 had locked it, so the flag has to
  // be tested before anything else happens.
  if (moved1_) return;
  moved1_ = true;
  isdrag1 = true;
  unlock(oatsbtn);
  setActive(Hand2, true);
  setActive(movebtn, false);  // the bucket has gone: its move button goes with it
}

void PlayerScript::dragbucket1() {
  if (moved2_) return;
  moved2_ = true;
  // isdrag1 is left alone here: update clears it as soon as it sees isdrag2.
  isdrag2 = true;
  unlock(barleybtn);
  setActive(Hand3, true);
  setActive(move2btn, false);
}

void PlayerScript::mixbtnclicked() {
  // One mix: a second would open the dialog again and put the name in front twice.
  if (mixed_) return;
  mixed_ = true;
  if (Object* food = Food.get()) {
    if (auto* animation = food->get<Animation>()) animation->setEnabled(true);
    else log::warn(kTag, "{} has no Animation to switch on", food->path());
  }
  // The dialog is queued even when the food or its animation is absent, so the scene still moves
  // on.
  invoke("feedialooge", 4.0f);
}

void PlayerScript::feedialooge() {
  setActive(feedailoge, true);
  // The widget's own text is the tail of the sentence and the stored name goes in front with
  // nothing between: "Star" and " is full" give "Star is full". The space has to be part of the
  // widget's text.
  if (Text* t = feedtext.get()) t->text = keys::get(*engine().store, keys::HorseName) + t->text;
  else log::error(kTag, "PlayerScript.feedtext is not set: the feed dialog shows no message");
}

void PlayerScript::okbtnclicked() {
  if (fed_) return;
  fed_ = true;
  GameplayHandlerScript* handler = Handler.get();
  Object* level = handler ? handler->levelObject.get() : nullptr;
  if (level) {
    // The stages are picked by their position under the level object, so reordering its children
    // in the scene changes what is hidden and shown here.
    setActive(level->child(1), false);
    setActive(level->child(2), true);
  } else {
    log::error(kTag, "PlayerScript.Handler has no level object to switch");
  }
  // Completion is queued even without a level object to switch, so a scene lacking one can still
  // finish through Handler.
  invoke("ok", 4.0f);
}

void PlayerScript::ok() {
  if (GameplayHandlerScript* handler = Handler.get()) handler->Comp();
  else log::error(kTag, "PlayerScript.Handler is not set: feeding cannot complete the level");
}

void PlayerScript::update() {
  Object* bucket = Bucket.get();
  if (!bucket) return;
  // The bucket closes in on its station by a fraction of the way each frame, for as long as the
  // glide is on: quick at first, slower as it arrives.
  const float t = std::clamp(engine().clock.deltaTime, 0.0f, 1.0f);
  // In a frame of 0.02 s the bucket covers 2% of what is left, so 0.2 units when it is 10 away.
  // The upper clamp makes a frame longer than 1 s land on the station and not beyond it.
  if (isdrag1) bucket->setWorldPosition(glm::mix(bucket->worldPosition(), pos1, t));
  // The second move takes over even if the first glide is still running. Were isdrag1 left on,
  // both stations would pull in every frame and the bucket would settle between them.
  if (isdrag2) {
    isdrag1 = false;
    bucket->setWorldPosition(glm::mix(bucket->worldPosition(), pos2, t));
  }
}

// ---- whistling the horse over -------------------------------------------------------------------

void PlayerScript::whistlebtnclicked() {
  if (Object* horse = Horse.get()) setActive(horse->child(0), true);
  invoke("Handon", 5.0f);
}

void PlayerScript::Handon() {
  // The call queued by the whistle is not cancelled when stroking starts, so it is ignored here:
  // whistle at 0 s, stroke at 3 s, and the call at 5 s shows nothing.
  if (strokingBegan_) return;
  setActive(HandIMG, true);
}

void PlayerScript::strokingBegan() {
  strokingBegan_ = true;
  setActive(HandIMG, false);
}

}  // namespace hb
