#pragma once
#include <string>

namespace hb {
class Scene;
// The scene's object tree with components, one object a line, for --dump-scene and scripts.
std::string dumpScene(Scene& scene);
}  // namespace hb
