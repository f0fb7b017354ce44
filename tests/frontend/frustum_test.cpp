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

// Where the sky can still show once an opaque ground plane is drawn: a rectangle holding every
// pixel the plane leaves uncovered, on a 160 x 90 screen.
TEST(Frustum, TheSkyIsLeftOnlyWhereTheGroundDoesNotReach) {
  const glm::ivec2 size(160, 90);
  auto rectFor = [&](glm::vec3 eye, glm::vec3 target, float far, glm::vec3 centre, float across) {
    CameraView cam;
    cam.position = eye;
    cam.target = target;
    cam.nearPlane = 0.5f;
    cam.farPlane = far;
    const glm::mat4 toClip = Renderer::projMatrix(cam, 160.0f / 90.0f) * Renderer::viewMatrix(cam) *
                             glm::scale(glm::translate(glm::mat4(1.0f), centre), glm::vec3(across, 1, across));
    // Counter-clockwise seen from above, as the plane mesh's triangles wind.
    return uncoveredRect({toClip * glm::vec4(-0.5f, 0, 0.5f, 1), toClip * glm::vec4(0.5f, 0, 0.5f, 1),
                          toClip * glm::vec4(0.5f, 0, -0.5f, 1), toClip * glm::vec4(-0.5f, 0, -0.5f, 1)},
                         size);
  };
  // Looking straight down at a wide field: nothing of the sky shows.
  const glm::ivec4 down = rectFor({0, 10, 0}, {0, 0, 0.01f}, 300, {0, 0, 0}, 200);
  EXPECT_LE(down.z, down.x);
  // Level with the horizon (row 45), 2 m up: the field's far edge 100 m out is 1.6 rows below it,
  // and the sky is left from two rows under that up. A far plane nearer than the field's edge cuts
  // it there and leaves more beneath the horizon to the sky.
  const glm::ivec4 level = rectFor({0, 2, 0}, {0, 2, 10}, 300, {0, 0, 0}, 200);
  EXPECT_EQ(level, glm::ivec4(0, 41, 160, 90));
  const glm::ivec4 cut = rectFor({0, 2, 0}, {0, 2, 10}, 20, {0, 0, 0}, 200);
  EXPECT_EQ(glm::ivec2(cut.x, cut.z), glm::ivec2(0, 160));
  EXPECT_LT(cut.y, level.y - 2) << "the field beyond 20 m is not drawn";
  // The boxes scene's view: the far corners of the field are on the screen, so the sky reaches down
  // beside them, but the lower part of the screen is all field.
  const glm::ivec4 boxes = rectFor({0, 22, -48}, {0, 0, 12}, 300, {0, 0, 0}, 200);
  EXPECT_EQ(glm::ivec3(boxes.x, boxes.z, boxes.w), glm::ivec3(0, 160, 90));
  EXPECT_GT(boxes.y, 45);
  // A field seen from below is culled; one behind the camera, or seen edge on, covers nothing.
  EXPECT_EQ(rectFor({0, -10, 0}, {0, 0, 0.01f}, 300, {0, 0, 0}, 200), glm::ivec4(0, 0, 160, 90));
  EXPECT_EQ(rectFor({0, 2, 0}, {0, 2, 10}, 300, {0, 0, -150}, 200), glm::ivec4(0, 0, 160, 90));
  EXPECT_EQ(rectFor({0, 0, 0}, {0, 0, 10}, 300, {0, 0, 50}, 200), glm::ivec4(0, 0, 160, 90));
}

}  // namespace
}  // namespace hb::fe
