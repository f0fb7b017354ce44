#pragma once
// Finding the control a player can use now, and the keys that press one without a touch.
//
// A control is usable when a finger could press it: its object is active, its button enabled and
// interactable, it shows on screen (a rectangle with an area and something drawn in it), and it
// is on top at its centre (a control under a dialog's shade is not). The window's key shortcuts
// and the scenario runner's `key` both press through pressShortcut, so they agree on what a key
// does on every screen.
#include "platform/ui/widgets.h"

#include <span>
#include <string_view>

namespace hb {

class Object;
class Scene;
class UiSystem;

// A rectangle with an area and something drawn in it (on the object or an active child below it).
bool showsOnScreen(const Object& o);

// The usable button with this role, the first in tree order; nullptr when there is none.
Button* controlForRole(Scene& scene, const UiSystem& ui, ControlRole role);

// The roles a shortcut key presses, in order of preference: "Return" and "Keypad Enter",
// "Escape", "Left Shift", and the gamepad's "Gamepad X", "Gamepad B", "Gamepad Start".
// Empty for any other key.
std::span<const ControlRole> shortcutRoles(std::string_view key);

// What a shortcut key does on the screen as it is: Enter submits a focused text field; otherwise
// the key clicks the usable control of the first of its roles that has one. True when something
// was pressed.
bool pressShortcut(Scene& scene, UiSystem& ui, std::string_view key);

}  // namespace hb
