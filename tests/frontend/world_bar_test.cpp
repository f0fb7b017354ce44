// An animal's health bar floats over it as a flat bar in the view's plane, seen from any height.
#include "frontend/world_view.h"
#include "platform/core/registry.h"
#include "platform/scene/engine.h"
#include "platform/scene/platform_classes.h"
#include "platform/ui/widgets.h"
#include "platform/world/components.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace hb::fe {
namespace {

TEST(WorldBar, FacesTheCameraFlatAndFillsFromTheScreensLeft) {
  registerPlatformClasses(Registry::global());
  struct Case {
    const char* name;
    float pitchDegrees, yawDegrees;
  } cases[] = {{"level", 0, 0}, {"from above, looking down", 40, 0}, {"steeply down and turned", 70, 130}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    Scene& scene = engine.openEmptyScene("Field");
    auto cam = std::make_unique<Object>("Camera");
    const glm::quat view = glm::angleAxis(glm::radians(c.yawDegrees), glm::vec3(0, 1, 0)) *
                           glm::angleAxis(glm::radians(c.pitchDegrees), glm::vec3(1, 0, 0));
    cam->transform().rotation = view;
    cam->transform().position = glm::vec3(3, 1.5f, 2) - view * glm::vec3(0, 0, 6);
    cam->add<Camera>().isMain = true;
    scene.attach(std::move(cam));
    Object& frame = scene.attach(std::make_unique<Object>("Frame"));
    frame.transform().position = {3, 1.5f, 2};
    frame.transform().scale = {0.9f, 0.13f, 0.03f};
    frame.add<MeshRenderer>().mesh = MeshKind::Box;
    Image& bar = frame.add<Image>();
    bar.fillMethod = FillMethod::Horizontal;
    bar.setFillAmount(0.5f);
    engine.frame(1.0f / 60.0f);

    FrameScene out;
    buildFrameScene(scene, out);
    ASSERT_EQ(out.items.size(), 1u);
    const glm::mat4& m = out.items[0].model;
    const glm::vec3 right = glm::cross(view * glm::vec3(0, 0, 1), view * glm::vec3(0, 1, 0));
    const glm::vec3 up = view * glm::vec3(0, 1, 0);
    // Width along the screen's right, height along its up: no tilt at any camera pitch.
    EXPECT_NEAR(glm::dot(glm::vec3(m[0]), right), 0.45f, 1e-4f);
    EXPECT_NEAR(glm::length(glm::vec3(m[0])), 0.45f, 1e-4f);
    EXPECT_NEAR(glm::dot(glm::vec3(m[1]), up), 0.13f, 1e-4f);
    EXPECT_NEAR(glm::length(glm::vec3(m[1])), 0.13f, 1e-4f);
    // Half full: the shown half is the left one, as the player sees it.
    EXPECT_NEAR(glm::dot(glm::vec3(m[3]) - glm::vec3(3, 1.5f, 2), right), -0.225f, 1e-4f);
  }
}

}  // namespace
}  // namespace hb::fe
