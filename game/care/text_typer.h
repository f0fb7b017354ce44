#pragma once
// Story text typed out letter by letter. When it starts, the text widget on its object keeps its
// whole text for 0.01 s; then that text becomes the message, the widget is emptied and the
// message is typed back one character at a time, `letterPause` seconds apart, the first at once.
// The screen's OK button appears 8 s after typing began, however long the message is. A screen
// hidden while it types shows the whole message when it is shown again.
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/time/sequence.h"
#include "platform/ui/widgets.h"
#include "platform/world/components.h"

#include <string>
#include <string_view>
#include <vector>

namespace hb {

class TextTyper : public Component {
 public:
  float letterPause = 0.0f;
  std::string message;
  Ref<Text> textComp;
  Ref<AudioSource> MusicBg;
  Ref<Object> okbutton;

  static void reflect(ClassBuilder<TextTyper>& c);
  void start() override;
  void onEnable() override;
  void onDisable() override;

  void StartTyping();
  Sequence TypeText();
  void MusicPlay();
  void OkBtnActive();

  // The pause before the next character: a pause that is not a number of seconds counts as none.
  float pause() const;

 private:
  bool typing_ = false;
  bool interrupted_ = false;
};

// A cut-scene's button that starts the level exactly as the objective dialog's OK does.
class CutSceneScript : public Component {
 public:
  static void reflect(ClassBuilder<CutSceneScript>& c);
  void ObjectiveVuttonClicked();
};

namespace text {
// The characters of a UTF-8 text, one whole character each (a character outside the basic plane
// is one character, never two halves).
std::vector<std::string_view> characters(std::string_view utf8);
}  // namespace text

}  // namespace hb
