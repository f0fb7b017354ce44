// The locomotion classes as the scene files use them: made by name, fields filled by name,
// references resolved by path.
#include "world_support.h"

#include "platform/core/scene_file.h"
#include "platform/ui/controller_joystick.h"

namespace hb {
namespace {

// The inherited set-up registers the platform classes and opens an empty scene; loading and
// calling by name below depend on that registration.
class LocomotionSceneData : public test::WorldTest {};

TEST_F(LocomotionSceneData, AHorseACameraAndADriverLoadFromAFile) {
  // Some references point to objects that come later in the text, such as /Main Camera and /Path,
  // so they cannot depend on the order of the objects. "#0" and "#1" pick children by position,
  // counted from zero.
  const char* text = R"({
    "objects": [
      {"name": "Player", "position": [1, 0, 2], "rotation": [0, 90, 0],
       "components": [{"class": "AnimalController", "speedSets": [2, 5, 8, 11], "turnSpeed": 120,
                       "jumpSpeed": 9, "cameraReference": {"ref": "/Main Camera"}}],
       "children": [
         {"name": "AI", "active": false,
          "components": [{"class": "AIDriver", "speedSet": 4, "arriveRadius": 3,
                          "path": [{"ref": "/Path/#0"}, {"ref": "/Path/#1"}]}]},
         {"name": "Model", "components": [{"class": "SkinnedMesh", "mesh": "horse"}]}
       ]},
      {"name": "Rider", "components": [{"class": "AnimalInput", "controller": {"ref": "/Player"}}]},
      {"name": "Main Camera",
       "components": [{"class": "Camera", "isMain": true},
                      {"class": "OrbitCameraRig", "horizontalAngle": 90, "Follow": {"ref": "/Player"},
                       "LookAt": {"ref": "/Player/Model"}, "distance": 6}]},
      {"name": "Canvas", "components": [{"class": "Canvas"}],
       "children": [{"name": "Pad", "components": [{"class": "RectTransform"}, {"class": "Image"},
                                                  {"class": "ControllerJoystick", "MovementRange": 80}]}]},
      {"name": "Path", "children": [{"name": "A", "position": [1, 0, 30]}, {"name": "B", "position": [20, 0, 30]}]}
    ]})";
  SceneLoadResult r = loadSceneText(text, "ride.json", Registry::global());
  ASSERT_TRUE(r.ok()) << r.error;
  // Ownership passes to the scene here, so the objects are looked up by path from now on and not
  // through r.
  for (auto& o : r.objects) scene->attach(std::move(o));

  auto* horse = scene->find("/Player");
  auto* c = horse->get<AnimalController>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->speedSets, (std::vector<float>{2, 5, 8, 11}));
  EXPECT_EQ(c->cameraReference.get(), scene->find("/Main Camera"));
  EXPECT_NEAR(heading::yawOf(horse->worldRotation()), 90.0f, 1e-3f) << "a scene's yaw of 90 faces +X";
  // The reference names the object /Player, but the field holds a controller, so it resolves to
  // that component on the object.
  EXPECT_EQ(scene->find("/Rider")->get<AnimalInput>()->controller.get(), c);
  auto* rig = scene->single<OrbitCameraRig>();
  ASSERT_NE(rig, nullptr);
  EXPECT_EQ(rig->LookAt.get(), scene->find("/Player/Model"));
  EXPECT_EQ(scene->single<ControllerJoystick>()->MovementRange, 80.0f);
  auto* ai = scene->single<AIDriver>();
  ASSERT_EQ(ai->path.size(), 2u);
  EXPECT_EQ(ai->path[1].get(), scene->find("/Path/B"));

  // Level 18's start: the driver's object is switched on and the horse gallops the path.
  scene->find("/Player/AI")->setActive(true);
  run(6.0f);
  EXPECT_EQ(c->speedSet(), 4);
  // One past the last index of a two-point path, so no point is left to ride to.
  EXPECT_EQ(ai->nextPoint(), 2u);
  EXPECT_TRUE(ai->finished());
}

TEST_F(LocomotionSceneData, OperationsAreCalledByName) {
  Horse h = makeHorse();
  // An empty string means the call went through. The argument is passed as a plain number, and
  // Jump below takes none.
  EXPECT_EQ(Registry::call(*h.controller, "SetSpeedSet", 3), "");
  EXPECT_EQ(h.controller->speedSet(), 3);
  EXPECT_EQ(Registry::call(*h.controller, "Jump"), "");
  // Short enough to catch the horse still in the air.
  run(0.2f);
  EXPECT_GT(h.position().y, 0.5f);
}

}  // namespace
}  // namespace hb
