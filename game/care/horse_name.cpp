/*
 * Lets the player's one decision about the horse's name, OK or close, drive stored progress, the
 * label on the gameplay screen and the next step of the level. update keeps the OK button in step
 * with the input field; both button handlers set decided_ and then meet in continueLevel, which
 * hides the dialog and chooses the next step from the level number. In level 2 that step ends in a
 * delayed Complete, which hands over to the level controller.
 */
#include "game/care/horse_name.h"

#include "game/object_access.h"
#include "game/state/keys.h"
#include "game/state/names.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"

namespace hb {

namespace {

constexpr const char* kTag = "care";

}  // namespace

void HorseName::reflect(ClassBuilder<HorseName>& c) {
  using H = HorseName;
  c.field("InputField", &H::inputField, Required)
      .field("OKBtn", &H::OKBtn, Required)
      .field("Count", &H::Count)
      .field("Handler", &H::Handler, Required)
      .field("Level2Cutscene", &H::Level2Cutscene, Required)
      .field("Level2CutsceneText", &H::Level2CutsceneText, Required)
      .field("Gameplay", &H::Gameplay, Required);
  c.op("OkBtnClicked", &H::OkBtnClicked).op("crossbtnclicked", &H::crossbtnclicked).op("Complete", &H::Complete);
}

void HorseName::start() {
  GameplayHandlerScript* handler = Handler.get();
  Text* label = handler ? handler->HorseName.get() : nullptr;
  if (label) label->text = keys::get(*engine().store, keys::HorseName);
  else log::error(kTag, "{}: HorseName needs the level controller and its HorseName text", object().path());
}

// The OK gate in update and the OK handler both read the name here, so the button's state and the
// stored value follow one rule. Without a field the result is empty, which keeps OK disabled.
std::string HorseName::typedName() const {
  const InputField* field = inputField.get();
  return field ? names::storedName(field->text()) : std::string();
}

void HorseName::update() {
  // A blank name would overwrite the stored one with nothing: OK waits for a name.
  if (Button* ok = OKBtn.get()) ok->interactable = !decided_ && !typedName().empty();
}

void HorseName::OkBtnClicked() {
  if (decided_) return;
  std::string name = typedName();
  // The button's state is refreshed only once a frame, so the name is checked again at the press.
  if (name.empty()) return;
  decided_ = true;
  ProgressStore& store = *engine().store;
  keys::set(store, keys::HorseName, name);
  keys::set(store, keys::NameSelected, 1);
  GameplayHandlerScript* handler = Handler.get();
  if (Text* label = handler ? handler->HorseName.get() : nullptr) label->text = name;
  continueLevel(4.0f);
}

void HorseName::crossbtnclicked() {
  if (decided_) return;
  decided_ = true;
  continueLevel(3.0f);
}

void HorseName::continueLevel(float delay) {
  // The level being played, not the stored one: the horse pick may already have stored the next.
  GameplayHandlerScript* handler = Handler.get();
  const int level = handler ? handler->currentLevelGA : keys::get(*engine().store, keys::CurrentLevel);
  // The dialog is hidden before Complete is queued, so the delayed call has to run for an inactive
  // object.
  object().setActive(false);
  // A level below 2 matches neither branch: the dialog closes and nothing else is shown.
  if (level == 2) {
    setActive(Level2Cutscene, true);
    setActive(Level2CutsceneText, true);
    invoke("Complete", delay);
  } else if (level >= 3) {
    setActive(Gameplay, true);
  }
}

void HorseName::Complete() {
  if (GameplayHandlerScript* handler = Handler.get()) handler->Comp();
  else log::error(kTag, "HorseName.Handler is not set: naming cannot complete the level");
}

}  // namespace hb
