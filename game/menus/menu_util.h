#pragma once
// Small helpers the menus and the free ride share: switching optional objects and texts, stored
// numbers that index a table, horse ownership, the cash totals on screen and countdown texts.
#include "game/object_access.h"
#include "game/state/keys.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/ui/widgets.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace hb {
class Scene;
class ProgressStore;
}  // namespace hb

namespace hb::menus {

// Horse numbers run 1..kHorseCount; horse 1 is always owned.
inline constexpr int kHorseCount = 8;
inline constexpr int kLevelCount = 20;

using hb::childOf;
using hb::setActive;
// An unset reference is a scene that does without that object.
void setText(const Ref<Text>& t, std::string_view text);
bool isActive(const Ref<Object>& o);
void setInteractable(Object* o, bool interactable);

// A stored number that indexes a table: outside lo..hi it is logged and the key's default stands in.
int storedInRange(const ProgressStore& store, const keys::IntKey& key, int lo, int hi);

// The stored ownership state of horse n: horse 1 is always 1 (owned); others read their status key.
int ownership(const ProgressStore& store, int horse);
inline bool owned(const ProgressStore& store, int horse) { return ownership(store, horse) == 1; }

// Writes the stored cash into every cash text of the running scene: the main menu's, the shop's
// and the free ride's, so no total on screen is left behind after a change.
void showCashEverywhere(Scene* scene);

// A countdown of `seconds` left, rounded to whole seconds once and then split: "07:42" under an
// hour, "5:07:42" from an hour on. Negative times read as 0.
std::string countdownText(double seconds);
// The clock of a daily period: hours without leading zeros, then two-digit minutes and seconds,
// rounded once and then split ("22:59:30", "0:05:03"). Negative times read as 0:00:00.
std::string periodClockText(double seconds);

}  // namespace hb::menus
