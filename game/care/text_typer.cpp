/*
 * Types a widget's text back into it from a coroutine, one whole UTF-8 character per step. start
 * queues StartTyping, which moves the text into message, plays the music, starts the sequence and
 * queues the OK button. typing_ is set while characters are still due; onDisable turns that into
 * interrupted_, and onEnable then fills in the whole message. A second small component forwards a
 * cut-scene button to the scene's level controller.
 */
#include "game/care/text_typer.h"

#include "game/gameplay/gameplay_handler.h"
#include "game/state/names.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"

#include <cmath>

namespace hb {

namespace {
constexpr const char* kTag = "care";
}

namespace text {
// The views point into the caller's text, which must outlive them. A one-byte letter followed by a
// two-byte one gives views of length 1 and 2; a character cut off at the end of the text is
// shortened to the bytes that are there.
std::vector<std::string_view> characters(std::string_view utf8) {
  std::vector<std::string_view> out;
  for (size_t at = 0; at < utf8.size();) {
    size_t len = std::min(names::utf8Length(static_cast<unsigned char>(utf8[at])), utf8.size() - at);
    out.push_back(utf8.substr(at, len));
    at += len;
  }
  return out;
}
}  // namespace text

void TextTyper::reflect(ClassBuilder<TextTyper>& c) {
  using T = TextTyper;
  c.field("letterPause", &T::letterPause)
      .field("message", &T::message)
      .field("textComp", &T::textComp)
      .field("MusicBg", &T::MusicBg)
      .field("okbutton", &T::okbutton);
  c.needs<Text>("Text");
  c.op("StartTyping", &T::StartTyping).op("MusicPlay", &T::MusicPlay).op("OkBtnActive", &T::OkBtnActive);
}

void TextTyper::start() { invoke("StartTyping", 0.01f); }

float TextTyper::pause() const { return std::isfinite(letterPause) && letterPause > 0.0f ? letterPause : 0.0f; }

void TextTyper::StartTyping() {
  Text* widget = object().get<Text>();
  textComp = widget;
  if (!widget) {
    log::error(kTag, "{}: TextTyper needs a Text on its own object", object().path());
    return;
  }
  // The text has to be saved before the clear below, because both the typing and the refill in
  // onEnable read it from message.
  message = widget->text;
  widget->text.clear();
  typing_ = true;
  interrupted_ = false;
  MusicPlay();
  engine().startSequence(*this, TypeText());
  invoke("OkBtnActive", 8.0f);
}

Sequence TextTyper::TypeText() {
  // The message is copied: the field may be changed by scene tools while this types.
  const std::string whole = message;
  // The views refer to the local copy, which lives in the coroutine and so stays valid across each
  // wait.
  for (std::string_view ch : text::characters(whole)) {
    if (Text* widget = textComp.get()) widget->text.append(ch);
    co_await wait(pause());
  }
  typing_ = false;
}

void TextTyper::onDisable() {
  // The sequence ends with the object; what it had still to type is shown when it comes back.
  if (typing_) interrupted_ = true;
  typing_ = false;
}

void TextTyper::onEnable() {
  if (!interrupted_) return;
  interrupted_ = false;
  if (Text* widget = textComp.get()) widget->text = message;
}

void TextTyper::MusicPlay() {
  if (AudioSource* music = MusicBg.get()) music->Play();
}

void TextTyper::OkBtnActive() {
  if (Object* ok = okbutton.get()) ok->setActive(true);
}

void CutSceneScript::reflect(ClassBuilder<CutSceneScript>& c) {
  c.op("ObjectiveVuttonClicked", &CutSceneScript::ObjectiveVuttonClicked);
}

void CutSceneScript::ObjectiveVuttonClicked() {
  auto* handler = object().scene() ? object().scene()->single<GameplayHandlerScript>() : nullptr;
  if (handler) handler->ObjectiveOkBtnClicked();
  else log::error(kTag, "{}: no level controller in this scene to start the level", object().path());
}

}  // namespace hb
