#pragma once
// Scene operations for controls: load a scene by name, reload, quit.
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace hb {

class SceneLink : public Component {
 public:
  static void reflect(ClassBuilder<SceneLink>& c);
  void Load(std::string name);
  void Reload();
  void Quit();
};

}  // namespace hb
