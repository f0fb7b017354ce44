/*
 * Gives developers a flying camera and a screenshot key. Toggle picks the camera object and
 * takeOver copies the current view into it, switches off the other cameras and the animal inputs,
 * and lists them in rested_; handBack works through that list to undo it. While the object is
 * active, CameraMove rebuilds its rotation each update from two stored angles. The screenshot part
 * keeps its running number in the progress store, so numbering carries on between sessions.
 */
#include "game/effects/dev_tools.h"

#include "game/state/keys.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/scene/engine.h"
#include "platform/services/screenshots.h"
#include "platform/store/progress_store.h"
#include "platform/world/components.h"
#include "platform/world/locomotion.h"

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace hb {

void CameraMove::reflect(ClassBuilder<CameraMove>& c) {
  c.field("rSpeed", &CameraMove::rSpeed).field("mSpeed", &CameraMove::mSpeed).field("X", &CameraMove::X).field("Y", &CameraMove::Y);
}

void CameraMove::update() {
  EngineServices& e = engine();
  // X and Y are running angles in degrees. The pointer is added without dt, while the moves below
  // are scaled by it, so mSpeed is in units per second.
  X += e.input.axis("Mouse X") * rSpeed;
  Y += e.input.axis("Mouse Y") * rSpeed;
  // Yaw about up, then pitch about the camera's own side axis. Forward is +Z and the screen's
  // right is -X in the world's frame, so a pointer moved right turns right and one moved up
  // looks up.
  glm::quat yaw = glm::angleAxis(glm::radians(-X), glm::vec3(0, 1, 0));
  // With Y at 30 the turn is -30 degrees about +X, which lifts forward (0, 0, 1) to a height of
  // sin 30 = 0.5.
  glm::quat pitch = glm::angleAxis(glm::radians(-Y), glm::vec3(1, 0, 0));
  Transform& t = object().transform();
  t.rotation = yaw * pitch;
  // Read after the new rotation is set, so the move follows this frame's heading.
  glm::quat world = object().worldRotation();
  float dt = e.clock.deltaTime;
  glm::vec3 p = object().worldPosition();
  p += world * glm::vec3(0, 0, 1) * mSpeed * e.input.axis("Vertical") * dt;
  p += world * glm::vec3(-1, 0, 0) * mSpeed * e.input.axis("Horizontal") * dt;
  object().setWorldPosition(p);
}

void FlyCameraSwitch::reflect(ClassBuilder<FlyCameraSwitch>& c) {
  c.field("key", &FlyCameraSwitch::key)
      .field("flyCamera", &FlyCameraSwitch::flyCamera)
      .field("flying", &FlyCameraSwitch::flying)
      .op("Toggle", &FlyCameraSwitch::Toggle);
}

void FlyCameraSwitch::update() {
  if (engine().input.keyDown(key)) Toggle();
}

// Disabling the switch in mid-flight would otherwise leave the player's cameras and controls off.
void FlyCameraSwitch::onDisable() {
  if (flying) handBack();
}

void FlyCameraSwitch::Toggle() {
  if (flying) {
    handBack();
    return;
  }
  Object* fly = flyCamera.get();
  if (!fly) {
    Scene* scene = object().scene();
    const auto& moves = scene ? scene->each<CameraMove>() : std::vector<CameraMove*>{};
    if (!moves.empty()) fly = &moves.front()->object();
  }
  // Also catches a flyCamera that was set to an object without a CameraMove; takeOver dereferences
  // that component unchecked.
  if (!fly || !fly->get<CameraMove>()) {
    log::warn("FlyCameraSwitch", "{}: no fly camera (an object with a CameraMove) to switch on", object().path());
    return;
  }
  takeOver(*fly);
}

void FlyCameraSwitch::takeOver(Object& fly) {
  Scene& scene = *object().scene();
  // The flight starts from the view the player has.
  if (Camera* view = viewingCamera(scene); view && &view->object() != &fly) {
    const Object& from = view->object();
    glm::vec3 forward = from.worldRotation() * glm::vec3(0, 0, 1);
    // The angles are seeded rather than the rotation, because CameraMove::update overwrites the
    // rotation from them.
    CameraMove& move = *fly.get<CameraMove>();
    // Rounding can push forward.y slightly past 1, where asin gives NaN, hence the clamp.
    move.Y = glm::degrees(std::asin(std::clamp(forward.y, -1.0f, 1.0f)));
    // Inverts the yaw of -X: a view along (-1, 0, 0) gives atan2(1, 0), so X = 90.
    move.X = glm::degrees(std::atan2(-forward.x, forward.z));
    fly.setWorldPosition(from.worldPosition());
  }
  rested_.clear();
  for (Camera* c : scene.all<Camera>())
    if (&c->object() != &fly && c->enabled()) {
      // Only components that were enabled are listed, so handBack does not switch on one that was
      // already off.
      rested_.emplace_back(static_cast<Component*>(c));
      c->setEnabled(false);
    }
  for (AnimalInput* in : scene.all<AnimalInput>())
    if (in->enabled()) {
      rested_.emplace_back(static_cast<Component*>(in));
      in->setEnabled(false);
    }
  // Keeps a camera found by search, so handBack can reach it.
  flyCamera = &fly;
  fly.setActive(true);
  if (Camera* own = fly.get<Camera>()) own->setEnabled(true);
  flying = true;
  log::info("FlyCameraSwitch", "fly camera on ({} to switch off)", key);
}

void FlyCameraSwitch::handBack() {
  flying = false;
  if (Object* fly = flyCamera.get()) fly->setActive(false);
  // References that no longer resolve are skipped.
  for (const Ref<Component>& r : rested_)
    if (Component* c = r.get()) c->setEnabled(true);
  rested_.clear();
  log::info("FlyCameraSwitch", "fly camera off");
}

void ScreenShotScript::reflect(ClassBuilder<ScreenShotScript>& c) {
  c.field("imageName", &ScreenShotScript::imageName).field("resolutionX", &ScreenShotScript::resolutionX);
}

void ScreenShotScript::start() { imageName = keys::get(*engine().store, keys::ImageName); }

void ScreenShotScript::update() {
  EngineServices& e = engine();
  if (!e.input.keyDown("F")) return;
  // The count goes on from the last shot; a picture already in the folder under the next number
  // (the store was reset, or the folder copied in) is kept and the count moves past it.
  int number = imageName + 1;
  std::filesystem::path file;
  // With imageName 4 and Image5.png and Image6.png present, the loop stops at 7. After kMaxSkipped
  // steps it settles for a taken number, so it cannot run forever.
  for (int tries = 0;; ++tries, ++number) {
    file = e.dataDir / fmt::format("Image{}.png", number);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec) || tries == kMaxSkipped) break;
  }
  if (resolutionX < 1) log::warn("screenshot", "resolutionX {} is no size: taken at the screen's size", resolutionX);
  if (!e.screenshots || !e.screenshots->capture(file, std::max(resolutionX, 1))) {
    log::warn("screenshot", "{} could not be written", file.string());
    return;
  }
  // Stored only after a successful capture; a failed one leaves the count as it was.
  imageName = number;
  keys::set(*e.store, keys::ImageName, imageName);
  log::info("screenshot", "wrote {}", file.string());
}

}  // namespace hb
