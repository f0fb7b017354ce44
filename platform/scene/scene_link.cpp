/*
 * Exposes scene loading, reloading and quitting as named operations that pass straight to the
 * engine.
 */
#include "platform/scene/scene_link.h"

#include "platform/core/engine_services.h"
#include "platform/time/clock.h"

namespace hb {

void SceneLink::reflect(ClassBuilder<SceneLink>& c) {
  c.op("Load", &SceneLink::Load).op("Reload", &SceneLink::Reload).op("Quit", &SceneLink::Quit);
}

void SceneLink::Load(std::string name) {
  // Clock speed survives a scene change, so a paused or slowed game would otherwise carry it into
  // the next scene.
  engine().clock.speed = 1.0f;
  engine().loadScene(name);
}
void SceneLink::Reload() { engine().reloadScene(); }
void SceneLink::Quit() { engine().quit(); }

}  // namespace hb
