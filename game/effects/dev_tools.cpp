#include "game/effects/dev_tools.h"

#include "game/state/keys.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/scene/engine.h"
#include "platform/services/screenshots.h"
#include "platform/store/progress_store.h"

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

namespace hb {

void CameraMove::reflect(ClassBuilder<CameraMove>& c) {
  c.field("rSpeed", &CameraMove::rSpeed).field("mSpeed", &CameraMove::mSpeed).field("X", &CameraMove::X).field("Y", &CameraMove::Y);
}

void CameraMove::update() {
  EngineServices& e = engine();
  X += e.input.axis("Mouse X") * rSpeed;
  Y += e.input.axis("Mouse Y") * rSpeed;
  // Yaw about up, then pitch about the camera's own side axis. Forward is +Z and the screen's
  // right is -X in the world's frame, so a pointer moved right turns right and one moved up
  // looks up.
  glm::quat yaw = glm::angleAxis(glm::radians(-X), glm::vec3(0, 1, 0));
  glm::quat pitch = glm::angleAxis(glm::radians(-Y), glm::vec3(1, 0, 0));
  Transform& t = object().transform();
  t.rotation = yaw * pitch;
  glm::quat world = object().worldRotation();
  float dt = e.clock.deltaTime;
  glm::vec3 p = object().worldPosition();
  p += world * glm::vec3(0, 0, 1) * mSpeed * e.input.axis("Vertical") * dt;
  p += world * glm::vec3(-1, 0, 0) * mSpeed * e.input.axis("Horizontal") * dt;
  object().setWorldPosition(p);
}

void ScreenShotScript::reflect(ClassBuilder<ScreenShotScript>& c) {
  c.field("imageName", &ScreenShotScript::imageName).field("resolutionX", &ScreenShotScript::resolutionX);
}

void ScreenShotScript::start() { imageName = keys::get(*engine().store, keys::ImageName); }

void ScreenShotScript::update() {
  EngineServices& e = engine();
  if (!e.input.keyDown("F")) return;
  // The count goes on from the last shot, so no earlier picture is written over.
  std::filesystem::path file = e.dataDir / fmt::format("Image{}.png", imageName + 1);
  if (!e.screenshots || !e.screenshots->capture(file)) {
    log::warn("screenshot", "{} could not be written", file.string());
    return;
  }
  imageName += 1;
  keys::set(*e.store, keys::ImageName, imageName);
  log::info("screenshot", "wrote {}", file.string());
}

}  // namespace hb
