// Presses that hit no UI reach the world listeners with the object under the finger, picked
// with a ray from the camera the player sees through; object templates are copied at run time.
#include "platform/physics/colliders.h"
#include "platform/physics/physics_scene.h"
#include "platform/scene/engine.h"
#include "platform/scene/install_physics.h"
#include "platform/scene/platform_classes.h"
#include "platform/ui/widgets.h"
#include "platform/world/components.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hb {
namespace {

// Drives the engine's pointer entry points directly and checks what reaches a listener registered
// with the UI system. The fixture builds a scene with a camera, a box-collider horse and a
// listener, then runs one frame. The press tests turn a world position into a canvas point, press
// there and read the object recorded for each event. The last test uses the same scene to check
// copying and timed removal.
constexpr float kDt = 1.0f / 60.0f;

// Records the object carried by each pointer event, one list per event kind. A null entry means
// the event arrived with nothing under the finger, while an empty list means no event came at all;
// the tests rely on that difference. Registration follows enable and disable, and the recorded
// pointers are not owned.
class PressLog : public Component {
 public:
  std::vector<Object*> downs, drags, ups;
  void onEnable() override { engine().ui.addWorldListener(this); }
  void onDisable() override { engine().ui.removeWorldListener(this); }
  void onPointerDown(const PointerEvent& e) override { downs.push_back(e.worldObject); }
  void onDrag(const PointerEvent& e) override { drags.push_back(e.worldObject); }
  void onPointerUp(const PointerEvent& e) override { ups.push_back(e.worldObject); }
};

class WorldPointer : public ::testing::Test {
 protected:
  // Classes and physics are set up before the scene is opened and components are added. The
  // closing frame lets the scene take in the new objects before a test casts a ray.
  void SetUp() override {
    registerPlatformClasses(Registry::global());
    installPhysics(engine);
    scene = &engine.openEmptyScene("World");
    Object& cam = scene->root().addChild("Camera");
    cam.transform().position = {0, 1, -10};  // looking along +Z
    camera = &cam.add<Camera>();
    camera->isMain = true;
    Object& horse = scene->root().addChild("Horse");
    horse.transform().position = {3, 0, 0};
    horse.add<BoxCollider>().setSize({2, 2, 2});
    body = &horse.addChild("Body");
    log = &scene->root().addChild("Listener").add<PressLog>();
    engine.frame(kDt);
  }
  // Owns the scene and everything in it; the raw pointers below only point into it. GoogleTest
  // builds a new fixture for each test, so the log starts empty.
  Engine engine;
  Scene* scene = nullptr;
  Camera* camera = nullptr;
  Object* body = nullptr;
  PressLog* log = nullptr;
};

TEST_F(WorldPointer, APressOnTheObjectCarriesItAndThePointOnIt) {
  Object& horse = *scene->find("/Horse");
  std::optional<glm::vec2> at = engine.canvasPointOf(horse.worldPosition());
  ASSERT_TRUE(at);
  // 1 m below the eye at 10 m, seen through a 60 degree field of view: 0.173 of half the height.
  EXPECT_NEAR(at->y, engine.ui.canvasSize().y * 0.5f * (1.0f - 0.1f / std::tan(glm::radians(30.0f))), 1.0f);
  // The ray runs from (0, 1, -10) towards (3, 0, 0) and meets the plane z = -1 nine tenths of the
  // way, at (2.7, 0.1, -1), which lies inside the face spanning x 2 to 4 and y -1 to 1.
  std::optional<WorldHit> hit = engine.pickWorld(*at);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &horse);
  EXPECT_NEAR(hit->point.z, -1.0f, 0.05f);  // the near face of the box
  engine.ui.pointerDown(*scene, *at);
  engine.ui.pointerMove(*scene, *at + glm::vec2(5, 0));
  engine.ui.pointerUp(*scene, *at + glm::vec2(5, 0));
  ASSERT_EQ(log->downs.size(), 1u);
  EXPECT_EQ(log->downs[0], &horse);
  ASSERT_EQ(log->drags.size(), 1u);
  EXPECT_EQ(log->drags[0], &horse);
}

TEST_F(WorldPointer, APressBesideItOrBehindTheCameraMeetsNothing) {
  glm::vec2 left{engine.ui.canvasSize().x * 0.1f, engine.ui.canvasSize().y * 0.5f};
  engine.ui.pointerDown(*scene, left);
  engine.ui.pointerUp(*scene, left);
  ASSERT_EQ(log->downs.size(), 1u);
  // The press is still delivered, only with a null object.
  EXPECT_EQ(log->downs[0], nullptr);
  // Ten metres behind the camera at z = -10, so there is no canvas point to return.
  EXPECT_FALSE(engine.canvasPointOf({0, 1, -20}));
}

TEST_F(WorldPointer, UiOnTopTakesThePressInstead) {
  Object& canvas = scene->root().addChild("Canvas");
  canvas.add<Canvas>();
  Object& panel = canvas.addChild("Panel");
  auto& rt = panel.add<RectTransform>();
  // Anchors at opposite corners with no extra size stretch the panel over its whole parent, so it
  // covers the horse wherever it appears.
  rt.anchorMin = {0, 0};
  rt.anchorMax = {1, 1};
  rt.sizeDelta = {0, 0};
  panel.add<Image>();
  engine.frame(kDt);
  std::optional<glm::vec2> at = engine.canvasPointOf(scene->find("/Horse")->worldPosition());
  ASSERT_TRUE(at);
  engine.ui.pointerDown(*scene, *at);
  engine.ui.pointerUp(*scene, *at);
  EXPECT_TRUE(log->downs.empty());
}

TEST_F(WorldPointer, CopiesOfATemplateKeepItsFieldsAndGoAfterTheirLifetime) {
  Object& templ = scene->root().addChild("Heart");
  templ.setActive(false);
  templ.setTag("Fx");
  auto& mesh = templ.add<MeshRenderer>();
  mesh.mesh = MeshKind::Heart;
  mesh.color = {1, 0, 0, 1};
  templ.addChild("Glow").add<ParticleEffect>().kind = ParticleKind::Hearts;
  // The quaternion takes w first, so this is no rotation.
  Object& copy = scene->instantiate(templ, {1, 2, 3}, glm::quat(1, 0, 0, 0));
  copy.setActive(true);
  copy.add<Lifetime>().seconds = 0.5f;
  EXPECT_EQ(copy.tag(), "Fx");
  EXPECT_EQ(copy.get<MeshRenderer>()->mesh, MeshKind::Heart);
  EXPECT_EQ(copy.get<MeshRenderer>()->color, glm::vec4(1, 0, 0, 1));
  ASSERT_EQ(copy.childCount(), 1u);
  EXPECT_EQ(copy.child(0)->get<ParticleEffect>()->kind, ParticleKind::Hearts);
  EXPECT_EQ(copy.worldPosition(), glm::vec3(1, 2, 3));
  EXPECT_FALSE(templ.activeSelf());  // the template itself is untouched
  // Tells whether the copy still exists; the plain reference must not be used once the copy is
  // destroyed.
  Ref<Object> handle(copy);
  // 0.45 s falls short of the 0.5 s lifetime, and the next 0.1 s brings the total to 0.55 s, past
  // it.
  engine.run(0.45, kDt);
  EXPECT_TRUE(handle.get());
  engine.run(0.1, kDt);
  EXPECT_FALSE(handle.get());
  EXPECT_TRUE(scene->find("/Heart"));
}

}  // namespace
}  // namespace hb
