#pragma once
// The time tests' components and a log capture.
#include "platform/core/log.h"
#include "support/log_capture.h"
#include "platform/core/registry.h"
#include "platform/scene/engine.h"

#include <algorithm>
#include <string>
#include <vector>

namespace hb::test {


// What ran, in order, across every component of a test.
inline std::vector<std::string>& ran() {
  static std::vector<std::string> r;
  return r;
}
inline std::string ranText() {
  std::string s;
  for (auto& e : ran()) s += (s.empty() ? "" : " ") + e;
  return s;
}

// The target of delayed calls: each operation writes its name (and argument) into ran().
class Target : public Component {
 public:
  std::string label = "t";
  static void reflect(ClassBuilder<Target>& c) {
    c.op("Ping", &Target::Ping).op("Count", &Target::Count).op("Again", &Target::Again).op("Later", &Target::Later);
  }
  void Ping() { ran().push_back(label + ".Ping"); }
  void Count(int n) { ran().push_back(fmt::format("{}.Count({})", label, n)); }
  // Schedules itself again at once: must wait for the next frame.
  void Again() {
    ran().push_back(label + ".Again");
    invoke("Again", 0.0f);
  }
  // Posts another call for now while the queue runs.
  void Later() {
    ran().push_back(label + ".Later");
    invoke("Ping", 0.0f);
  }
};

inline void registerTimeTestClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  Registry::global().add<Target>("Target");
}

}  // namespace hb::test
