#pragma once
// Shared pieces of the world tests: an engine with an empty scene, a horse made the way the
// gameplay scene makes it, and frames driven by hand at a chosen rate.
#include "platform/core/registry.h"
#include "platform/scene/engine.h"
#include "platform/scene/platform_classes.h"
#include "platform/world/components.h"
#include "platform/world/locomotion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace hb::test {

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerPlatformClasses(Registry::global());
    scene = &engine.openEmptyScene("World");
  }

  Object& make(std::string name, glm::vec3 position = glm::vec3(0.0f), float yaw = 0.0f) {
    auto o = std::make_unique<Object>(std::move(name));
    o->transform().position = position;
    o->transform().rotation = heading::fromYaw(yaw);
    return scene->attach(std::move(o));
  }

  // A horse as the scenes have it: the controller and an animator on the horse, the skinned
  // mesh on a child.
  struct Horse {
    Object* object = nullptr;
    AnimalController* controller = nullptr;
    SkinnedMesh* mesh = nullptr;
    Animator* animator = nullptr;
    glm::vec3 position() const { return object->worldPosition(); }
    float yaw() const { return heading::yawOf(object->worldRotation()); }
  };
  Horse makeHorse(glm::vec3 position = glm::vec3(0.0f), float yaw = 0.0f) {
    Horse h;
    h.object = &make("Horse", position, yaw);
    h.controller = &h.object->add<AnimalController>();
    h.animator = &h.object->add<Animator>();
    h.mesh = &h.object->addChild("Model").add<SkinnedMesh>();
    return h;
  }

  // Runs frames at `fps` for `seconds` of game time; `each` runs after every frame.
  void run(float seconds, float fps = 60.0f, const std::function<void()>& each = {}) {
    int frames = static_cast<int>(std::lround(seconds * fps));
    for (int i = 0; i < frames; ++i) {
      engine.frame(1.0f / fps);
      if (each) each();
    }
  }

  Engine engine;
  Scene* scene = nullptr;
};

inline glm::vec3 flat(glm::vec3 v) { return {v.x, 0.0f, v.z}; }

}  // namespace hb::test
