#pragma once
// Shared pieces of the core tests: a log capture, a journal of lifecycle calls and the test
// component classes, registered once in the global registry.
#include "platform/core/component.h"
#include "platform/core/log.h"
#include "support/log_capture.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace hb::test {


// What the recorders saw, in order: "a:awake", "a:enable", "a:start", ...
struct Journal {
  std::vector<std::string> entries;
  void clear() { entries.clear(); }
  int count(std::string_view e) const {
    return static_cast<int>(std::count(entries.begin(), entries.end(), e));
  }
  std::string joined() const {
    std::string s;
    for (auto& e : entries) s += (s.empty() ? "" : " ") + e;
    return s;
  }
};
inline Journal& journal() {
  static Journal j;
  return j;
}

// Writes every lifecycle callback into the journal under its label.
class Recorder : public Component {
 public:
  std::string label = "r";
  explicit Recorder(std::string l = "r") : label(std::move(l)) {}
  static void reflect(ClassBuilder<Recorder>& c) { c.field("label", &Recorder::label); }
  void awake() override { note("awake"); }
  void onEnable() override { note("enable"); }
  void start() override { note("start"); }
  void update() override { note("update"); }
  void lateUpdate() override { note("late"); }
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }

 private:
  void note(const char* what) { journal().entries.push_back(label + ":" + what); }
};

enum class Gait { Walk, Trot, Canter, Gallop };
}  // namespace hb::test

template <>
struct hb::EnumNames<hb::test::Gait> {
  static constexpr std::pair<const char*, hb::test::Gait> names[] = {
      {"Walk", hb::test::Gait::Walk}, {"Trot", hb::test::Gait::Trot},
      {"Canter", hb::test::Gait::Canter}, {"Gallop", hb::test::Gait::Gallop}};
};

namespace hb::test {

// Every kind of field a scene file can fill, and an operation of every argument kind.
class Everything : public Component {
 public:
  int count = 0;
  float speed = 0.0f;
  bool tame = false;
  std::string title;
  glm::vec2 size{0.0f};
  glm::vec3 offset{0.0f};
  Gait gait = Gait::Walk;
  Pose spawn;
  std::vector<int> prices;
  std::vector<Ref<Object>> levels;
  Ref<Object> target;
  Ref<Object> sibling;
  Ref<Recorder> recorder;

  // What the operations received, as text.
  std::vector<std::string> calls;

  static void reflect(ClassBuilder<Everything>& c) {
    c.field("count", &Everything::count)
        .field("speed", &Everything::speed)
        .field("tame", &Everything::tame)
        .field("title", &Everything::title)
        .field("size", &Everything::size)
        .field("offset", &Everything::offset)
        .field("gait", &Everything::gait)
        .field("spawn", &Everything::spawn)
        .field("prices", &Everything::prices)
        .field("levels", &Everything::levels)
        .field("target", &Everything::target)
        .field("sibling", &Everything::sibling)
        .field("recorder", &Everything::recorder)
        .op("Reset", &Everything::Reset)
        .op("AddCash", &Everything::AddCash)
        .op("SetVolume", &Everything::SetVolume)
        .op("SetSound", &Everything::SetSound)
        .op("SetName", &Everything::SetName)
        .op("Focus", &Everything::Focus);
  }
  void Reset() { calls.push_back("Reset()"); }
  void AddCash(int n) { calls.push_back(fmt::format("AddCash({})", n)); }
  void SetVolume(float v) { calls.push_back(fmt::format("SetVolume({})", v)); }
  void SetSound(bool on) { calls.push_back(fmt::format("SetSound({})", on)); }
  void SetName(const std::string& n) { calls.push_back(fmt::format("SetName({})", n)); }
  void Focus(Object* o) { calls.push_back(fmt::format("Focus({})", o ? o->name() : "null")); }
};

// A component that cannot work without its handler and its stops; its camera is optional.
class Dependent : public Component {
 public:
  Ref<Recorder> Handler;
  std::vector<Ref<Object>> stops;
  Ref<Object> camera;
  static void reflect(ClassBuilder<Dependent>& c) {
    c.field("Handler", &Dependent::Handler, Required)
        .field("stops", &Dependent::stops, Required)
        .field("camera", &Dependent::camera);
  }
};

inline void registerCoreTestClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  Registry::global().add<Recorder>("Recorder");
  Registry::global().add<Everything>("Everything");
  Registry::global().add<Dependent>("Dependent");
}

}  // namespace hb::test

