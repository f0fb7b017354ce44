#pragma once
// Two small dialogs of the main menu: the profile (a name and a flag, shown on the hub) and the
// five-star rating prompt.
#include "platform/core/component.h"
#include "platform/core/registry.h"

#include <string>
#include <string_view>
#include <vector>

namespace hb {

class MainMenuScript;

namespace menus {
// The longest name the hub shows, in characters.
inline constexpr size_t kNameLimit = 24;
// A typed name as it is kept: surrounding blanks trimmed, at most kNameLimit characters (whole
// UTF-8 characters, never half of one). Empty when nothing but blanks was typed.
std::string cleanName(std::string_view typed);
}  // namespace menus

class EnterNameAndFlagScript : public Component {
 public:
  std::vector<Ref<Object>> Flags;  // the selection mark of each flag, flag 0 first
  Ref<Object> InputField;
  Ref<Object> OKBtn;
  int flagno = 0;
  int Count = 0;
  Ref<MainMenuScript> Handler;

  static void reflect(ClassBuilder<EnterNameAndFlagScript>& c);
  void start() override;
  void update() override;
  void EnterNamesFlags(int no);
  void HideFlags();
  void OkBtnClicked();

  // The name as typed in the field now, cleaned; empty when none counts.
  std::string typedName() const;
  bool canConfirm() const;
};

class RateUsScript : public Component {
 public:
  Ref<Object> RateUSDialoge;
  Ref<Object> Thanks;
  std::vector<Ref<Object>> Stars;  // the lit star images, star 1 first

  static void reflect(ClassBuilder<RateUsScript>& c);
  void StarsClick(int no);
  void HideAllStars();
  void dialogeDisable();
};

}  // namespace hb
