#pragma once
// Input as the game sees it: named float axes, keys by name, and the axis registry that touch
// controls write into. A touch control's axis wins while a finger steers it; otherwise the
// keyboard and the gamepad drive the same names.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace hb {

// A registry axis: a name and a float value, held in the registry while registered.
class VirtualAxis {
 public:
  explicit VirtualAxis(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  float value() const { return value_; }
  void Update(float v) { value_ = v; }

 private:
  std::string name_;
  float value_ = 0.0f;
};

class Input {
 public:
  // Several touch controls may write the same name; each stays registered until it leaves.
  void registerAxis(VirtualAxis* a) {
    if (!a) return;
    auto& list = axes_[a->name()];
    std::erase(list, a);
    list.push_back(a);
  }
  void unregisterAxis(VirtualAxis* a) {
    if (!a) return;
    auto it = axes_.find(a->name());
    if (it == axes_.end()) return;
    std::erase(it->second, a);
    if (it->second.empty()) axes_.erase(it);
  }
  // The most recently registered axis of that name.
  VirtualAxis* findAxis(std::string_view name) const {
    auto it = axes_.find(name);
    return it == axes_.end() || it->second.empty() ? nullptr : it->second.back();
  }
  bool isRegistered(std::string_view name) const { return findAxis(name) != nullptr; }

  // The value of a named axis ("Horizontal", "Vertical", "Mouse X", "Mouse Y"): a touch control
  // that is being steered wins, else the keyboard or gamepad.
  float axis(std::string_view name) const {
    if (auto it = axes_.find(name); it != axes_.end())
      for (auto a = it->second.rbegin(); a != it->second.rend(); ++a)
        if ((*a)->value() != 0.0f) return (*a)->value();
    auto it = device_.find(name);
    return it == device_.end() ? 0.0f : it->second;
  }
  // Set by the front end from keys, sticks and mouse motion.
  void setDeviceAxis(std::string_view name, float v) { device_[std::string(name)] = v; }

  // Keys by SDL key name ("Space", "Left Shift", "Escape", "Return", "F").
  void setKey(std::string_view name, bool down) {
    std::string n(name);
    if (down) {
      if (!held_.count(n)) pressed_.insert(n);
      held_.insert(n);
    } else {
      held_.erase(n);
    }
  }
  bool key(std::string_view name) const { return held_.count(std::string(name)) > 0; }
  bool keyDown(std::string_view name) const { return pressed_.count(std::string(name)) > 0; }
  void endFrame() {
    pressed_.clear();
    device_["Mouse X"] = 0.0f;
    device_["Mouse Y"] = 0.0f;
  }

 private:
  std::map<std::string, std::vector<VirtualAxis*>, std::less<>> axes_;
  std::map<std::string, float, std::less<>> device_;
  std::set<std::string> held_;
  std::set<std::string> pressed_;
};

}  // namespace hb
