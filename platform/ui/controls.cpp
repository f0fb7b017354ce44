/*
 * Resolves a key name to an ordered list of roles, each role to the first button usable now, and
 * clicks that button. The usability test reads laid-out rectangles and asks the UI system what
 * lies on top, so it is only as current as the last layout; pressShortcut refreshes that first,
 * and other callers of controlForRole must see to it themselves.
 */
#include "platform/ui/controls.h"

#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/ui/ui_system.h"

#include <array>
#include <utility>

namespace hb {

namespace {

// Activity is checked for descendants only; the caller answers for the object itself, as
// controlForRole does with isActiveAndEnabled.
bool anyVisibleGraphic(const Object& o) {
  for (auto& c : o.components())
    if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->visible()) return true;
  for (auto& ch : o.children())
    if (ch->activeSelf() && anyVisibleGraphic(*ch)) return true;
  return false;
}

using R = ControlRole;
constexpr std::array<R, 2> kConfirm{R::Confirm, R::Resume};
// Escape closes the pause dialog, pauses a ride, and leaves a dialog that offers a way back.
constexpr std::array<R, 3> kEscape{R::Resume, R::Pause, R::Back};
constexpr std::array<R, 2> kPadBack{R::Resume, R::Back};
// Start works as a toggle: it presses Pause where one is usable, otherwise Resume.
constexpr std::array<R, 2> kPadStart{R::Pause, R::Resume};
constexpr std::array<R, 1> kRun{R::Run};

constexpr std::array<std::pair<std::string_view, std::span<const R>>, 7> kShortcuts{{
    {"Return", kConfirm},
    {"Keypad Enter", kConfirm},
    {"Escape", kEscape},
    {"Left Shift", kRun},
    {"Gamepad X", kRun},
    {"Gamepad B", kPadBack},
    {"Gamepad Start", kPadStart},
}};

}  // namespace

bool showsOnScreen(const Object& o) {
  auto* rt = o.get<RectTransform>();
  return rt && rt->rect().size.x > 0.0f && rt->rect().size.y > 0.0f && anyVisibleGraphic(o);
}

Button* controlForRole(Scene& scene, const UiSystem& ui, ControlRole role) {
  if (role == ControlRole::None) return nullptr;
  for (Button* b : scene.all<Button>()) {
    if (b->role != role || !b->interactable || !b->isActiveAndEnabled()) continue;
    Object& o = b->object();
    if (!showsOnScreen(o)) continue;
    // The transform is not null here, since showsOnScreen fails without one.
    if (ui.pressTarget(scene, o.get<RectTransform>()->rect().center()) == &o) return b;
  }
  return nullptr;
}

std::span<const ControlRole> shortcutRoles(std::string_view key) {
  for (auto& [name, roles] : kShortcuts)
    if (name == key) return roles;
  return {};
}

bool pressShortcut(Scene& scene, UiSystem& ui, std::string_view key) {
  std::span<const ControlRole> roles = shortcutRoles(key);
  if (roles.empty()) return false;
  // Only the two Enter keys have Confirm as their first role, so other shortcuts still reach the
  // buttons while a field has focus.
  if (InputField* f = ui.focusedField(); roles.front() == ControlRole::Confirm && f && f->focused()) {
    ui.submit();
    return true;
  }
  // The layout of the last frame may be stale (a dialog opened by the previous key).
  ui.layout(scene);
  for (ControlRole r : roles)
    if (Button* b = controlForRole(scene, ui, r)) {
      // Stops at the first hit: Escape with both Resume and Back usable presses Resume alone.
      b->click();
      return true;
    }
  return false;
}

}  // namespace hb
