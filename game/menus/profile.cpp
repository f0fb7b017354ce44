/*
 * Keeps the player's name and flag and takes the star rating, both through the progress store.
 * Each frame the profile dialog re-reads the typed name and enables OK only when a flag was picked
 * and the cleaned name is not empty; OK then stores both and updates the hub through Handler. The
 * rating lights the chosen stars, then either opens the store page or thanks the player and closes
 * its dialog after a short delay.
 */
#include "game/menus/profile.h"

#include "game/menus/main_menu.h"
#include "game/menus/menu_util.h"
#include "game/state/keys.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/services/links.h"
#include "platform/store/progress_store.h"
#include "platform/ui/widgets.h"

namespace hb {

namespace {
constexpr const char* kTag = "profile";
constexpr int kStarCount = 5;
constexpr float kThanksSeconds = 0.5f;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
// UTF-8 bytes after the first of a character have the form 10xxxxxx: in é (C3 A9), A9 matches and
// C3 does not.
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

std::string menus::cleanName(std::string_view typed) {
  size_t begin = 0, end = typed.size();
  while (begin < end && isBlank(typed[begin])) ++begin;
  while (end > begin && isBlank(typed[end - 1])) --end;
  std::string_view name = typed.substr(begin, end - begin);
  // Count characters by their first bytes and cut before the first one past the limit.
  size_t characters = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    if (isContinuation(static_cast<unsigned char>(name[i]))) continue;
    // Tested before counting, so a name of exactly 24 characters stays whole; the cut falls on the
    // first byte of the 25th, after all bytes of the 24th.
    if (characters == kNameLimit) {
      name = name.substr(0, i);
      break;
    }
    ++characters;
  }
  // The cut may leave a blank at the end ("...word |next"): trim it too.
  while (!name.empty() && isBlank(name.back())) name.remove_suffix(1);
  return std::string(name);
}

// ---- profile ----

void EnterNameAndFlagScript::reflect(ClassBuilder<EnterNameAndFlagScript>& c) {
  using E = EnterNameAndFlagScript;
  c.field("Flags", &E::Flags)
      .field("InputField", &E::InputField)
      .field("OKBtn", &E::OKBtn)
      .field("flagno", &E::flagno)
      .field("Count", &E::Count)
      .field("Handler", &E::Handler)
      .op("EnterNamesFlags", &E::EnterNamesFlags)
      .op("HideFlags", &E::HideFlags)
      .op("OkBtnClicked", &E::OkBtnClicked);
}

void EnterNameAndFlagScript::start() {
  ProgressStore& s = *engine().store;
  flagno = keys::get(s, keys::Flag);
  std::string name = keys::get(s, keys::Name);
  // showFlag runs before flagno is read back because it settles which flag is valid; without a
  // Handler the stored number is kept as it is.
  if (MainMenuScript* menu = Handler.get()) {
    menu->showFlag(flagno);
    flagno = menu->flagno;  // a stored flag outside the table falls back to flag 0
    menus::setText(menu->NameText, name);
  }
  // The field starts with the player's own name once one was given.
  if (name != keys::Name.def)
    if (auto* field = InputField.get() ? InputField.get()->get<hb::InputField>() : nullptr) field->setText(name);
}

std::string EnterNameAndFlagScript::typedName() const {
  auto* field = InputField.get() ? InputField.get()->get<hb::InputField>() : nullptr;
  return field ? menus::cleanName(field->text()) : std::string();
}

// start leaves Count alone, so showing a stored flag does not count as a pick; EnterNamesFlags is
// what sets it.
bool EnterNameAndFlagScript::canConfirm() const { return Count == 1 && !typedName().empty(); }

void EnterNameAndFlagScript::update() {
  // A flag must be picked in the dialog, and a name typed that is more than blanks.
  if (Object* ok = OKBtn.get()) menus::setInteractable(ok, canConfirm());
}

void EnterNameAndFlagScript::HideFlags() {
  for (auto& f : Flags) menus::setActive(f, false);
}

void EnterNameAndFlagScript::EnterNamesFlags(int no) {
  // Checked before the marks are hidden, so a bad number leaves the earlier pick and its mark in
  // place.
  if (no < 0 || no >= static_cast<int>(Flags.size())) {
    log::warn(kTag, "there is no flag {} (0..{})", no, static_cast<int>(Flags.size()) - 1);
    return;
  }
  HideFlags();
  flagno = no;
  menus::setActive(Flags[static_cast<size_t>(no)], true);
  Count = 1;
}

void EnterNameAndFlagScript::OkBtnClicked() {
  // Checked again here, since the button's state dates from the last update and the text may have
  // changed since.
  if (!canConfirm()) return;
  std::string name = typedName();
  ProgressStore& s = *engine().store;
  keys::set(s, keys::Flag, flagno);
  keys::set(s, keys::Name, name);
  keys::set(s, keys::Tutorial, 1);
  if (MainMenuScript* menu = Handler.get()) {
    menu->showFlag(flagno);
    menus::setText(menu->NameText, name);
  }
}

// ---- rating ----

void RateUsScript::reflect(ClassBuilder<RateUsScript>& c) {
  using R = RateUsScript;
  c.field("RateUSDialoge", &R::RateUSDialoge)
      .field("Thanks", &R::Thanks)
      .field("Stars", &R::Stars)
      .op("StarsClick", &R::StarsClick)
      .op("HideAllStars", &R::HideAllStars)
      .op("dialogeDisable", &R::dialogeDisable);
}

void RateUsScript::HideAllStars() {
  for (auto& s : Stars) menus::setActive(s, false);
}

void RateUsScript::StarsClick(int no) {
  if (no < 1 || no > kStarCount) {
    log::warn(kTag, "a rating of {} stars is not one of 1..{}", no, kStarCount);
    return;
  }
  HideAllStars();
  // A rating of 4 lights entries 0 to 3; a shorter list lights what it has.
  for (size_t i = 0; i < Stars.size() && i < static_cast<size_t>(no); ++i) menus::setActive(Stars[i], true);
  EngineServices& e = engine();
  if (no > 3) {
    // A good rating goes to the store page, and the prompt is never shown again.
    e.links->open(storePageLink());
    keys::set(*e.store, keys::AlreadyRated, 1);
    return;
  }
  if (Object* t = Thanks.get())
    if (auto* text = t->get<Text>()) text->text = "Thanks For Yor Rating!!!";
  // The delayed call names its op as text, so the string has to match the one registered in
  // reflect.
  invoke("dialogeDisable", kThanksSeconds);
}

void RateUsScript::dialogeDisable() { menus::setActive(RateUSDialoge, false); }

}  // namespace hb
