#pragma once
// A stand-in main menu until the real hub is built: it shows cash and level progress and lets the
// player start a level, take a free ride or quit.
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/ui/widgets.h"

namespace hb {

class PlaceholderMenuScript : public Component {
 public:
  Ref<Text> CashText;
  Ref<Text> ProgressText;

  static void reflect(ClassBuilder<PlaceholderMenuScript>& c);
  void start() override;
  void PlayLevel(int level);
  void ContinueBtnClicked();
  void FreeRideBtnClicked();
  void ExitBtnClicked();
};

}  // namespace hb
