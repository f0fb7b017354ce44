// Culling against the view: what is wholly outside is left out, anything touching the view stays.
#include "frontend/frustum.h"
#include "frontend/renderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace hb::fe {
namespace {

TEST(Frustum, KeepsWhatTouchesTheViewAndDropsWhatIsWhollyOutside) {
  // A camera at the origin looking down +Z, 60 degrees tall, square, from 0.5 to 100 m.
  CameraView cam;
  cam.position = {0, 0, 0};
  cam.target = {0, 0, 1};
  cam.nearPlane = 0.5f;
  cam.farPlane = 100.0f;
  const Frustum f(Renderer::projMatrix(cam, 1.0f) * Renderer::viewMatrix(cam));
  const glm::vec3 lo(-0.5f), hi(0.5f);  // a unit box
  auto at = [](glm::vec3 p, glm::vec3 scale = glm::vec3(1.0f), float yawDegrees = 0.0f) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), p);
    m = glm::rotate(m, glm::radians(yawDegrees), glm::vec3(0, 1, 0));
    return glm::scale(m, scale);
  };
  struct Case {
    const char* what;
    glm::mat4 model;
    bool seen;
  };
  const Case cases[] = {
      {"straight ahead", at({0, 0, 10}), true},
      {"behind the camera", at({0, 0, -10}), false},
      {"beyond the far plane", at({0, 0, 101}), false},
      {"straddling the far plane", at({0, 0, 100.3f}), true},
      {"just past the side edge (tan 30 * 10.5 = 6.06)", at({6.7f, 0, 10}), false},
      {"its corner over the side edge", at({6.1f, 0, 10}), true},
      {"far off to the side but scaled wide enough to reach in", at({30, 0, 10}, {70, 1, 1}), true},
      {"a long plank turned to reach in from the side", at({8, 0, 10}, {1, 1, 8}, 90.0f), true},
      {"above the view", at({0, 8, 10}), false},
      {"a ground plane under the camera, 200 m across", at({0, -2, 0}, {200, 0.01f, 200}), true},
  };
  for (const Case& c : cases) EXPECT_EQ(f.sees(c.model, lo, hi), c.seen) << c.what;
}

}  // namespace
}  // namespace hb::fe
