/*
 * Turns optional scene references, stored numbers and remaining seconds into forms the menus can
 * use without checking first. Reads of the store are either range-checked or, for horse 1, skipped
 * altogether, and nothing here writes to it. Both clock texts share one rounding helper, so they
 * agree on the second shown.
 */
#include "game/menus/menu_util.h"

#include "game/freeride/free_ride.h"
#include "game/menus/car_selection.h"
#include "game/menus/main_menu.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/store/progress_store.h"

#include <fmt/format.h>

#include <cmath>

namespace hb::menus {

namespace {
constexpr const char* kTag = "menu";
}

void setText(const Ref<Text>& t, std::string_view text) {
  if (Text* w = t.get()) w->text = std::string(text);
}

bool isActive(const Ref<Object>& o) {
  Object* obj = o.get();
  return obj && obj->activeInHierarchy();
}

void setInteractable(Object* o, bool interactable) {
  if (!o) return;
  if (auto* b = o->get<Button>()) b->interactable = interactable;
}

int storedInRange(const ProgressStore& store, const keys::IntKey& key, int lo, int hi) {
  int v = keys::get(store, key);
  if (v >= lo && v <= hi) return v;
  // The store keeps the bad number, so the warning repeats on each read until something writes the
  // key.
  log::warn(kTag, "stored \"{}\" is {}, outside {}..{}; using {}", key.name, v, lo, hi, key.def);
  return key.def;
}

int ownership(const ProgressStore& store, int horse) {
  if (horse == 1) return 1;
  return keys::get(store, keys::busStatusKey(horse));
}

// The scene is searched on each call, so no list of totals has to be kept up to date.
void showCashEverywhere(Scene* scene) {
  if (!scene) return;
  for (MainMenuScript* m : scene->all<MainMenuScript>()) m->showTotals();
  for (CarSelectionScript* c : scene->all<CarSelectionScript>()) c->showCash();
  for (FreeRideMode* f : scene->all<FreeRideMode>()) f->showCash();
}

namespace {
// One rounding, then the split: 59.6 s left reads 01:00, never 00:60.
long long wholeSeconds(double seconds) { return seconds > 0.0 ? static_cast<long long>(std::floor(seconds + 0.5)) : 0; }
}  // namespace

std::string periodClockText(double seconds) {
  long long total = wholeSeconds(seconds);
  return fmt::format("{}:{:02}:{:02}", total / 3600, total % 3600 / 60, total % 60);
}

std::string countdownText(double seconds) {
  // 3599.6 rounds to 3600 before the split, so it takes the hours form and reads 1:00:00.
  long long total = wholeSeconds(seconds);
  long long hours = total / 3600, minutes = total % 3600 / 60, secs = total % 60;
  if (hours > 0) return fmt::format("{}:{:02}:{:02}", hours, minutes, secs);
  return fmt::format("{:02}:{:02}", minutes, secs);
}

}  // namespace hb::menus
