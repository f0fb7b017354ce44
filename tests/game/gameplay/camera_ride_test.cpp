// A ride round the farm on the real gameplay scene, the player dragging the camera about on the
// way: every frame the camera must be clear of the world it shows (no wall, trunk, fence or the
// ground around the eye or its near plane, nothing between it and the horse).
#include "gameplay_fixture.h"

#include "platform/physics/physics_world.h"
#include "platform/scene/install_physics.h"

#include <glm/gtc/constants.hpp>

#include <cmath>

namespace hb::test {
namespace {

// Horses, riders and animals that wander between the camera and the horse do not count.
bool movesOnItsOwn(const Object& o) {
  for (const Object* p = &o; p; p = p->parent())
    if (const Rigidbody* rb = p->get<Rigidbody>(); rb && rb->isCharacter) return true;
  return false;
}

const Object* ownerOf(uint64_t colliderUser) {
  auto* c = dynamic_cast<Collider*>(detail::lookupLive(colliderUser));
  return c ? &c->object() : nullptr;
}

// How far the near plane's corners are from the eye on a wide phone held sideways.
float nearPlaneReach(const Camera& cam) {
  const float aspect = 19.5f / 9.0f;
  const float n = cam.nearClip;
  const float h = n * std::tan(glm::radians(cam.fieldOfView) * 0.5f);
  return std::sqrt(n * n + h * h + h * aspect * h * aspect);
}

class CameraRideTest : public GameplayTest {
 protected:
  CameraRideTest() { installPhysics(engine); }

  // What is wrong with the camera this frame ("" when nothing).
  std::string fault(const OrbitCameraRig& rig) const {
    PhysicsWorld& world = *engine.physics();
    const Object& eyeObject = rig.object();
    const glm::vec3 eye = eyeObject.worldPosition();
    const float reach = nearPlaneReach(*eyeObject.get<Camera>());
    for (const RayHit& h : world.overlapSphere(eye, reach, true)) {
      const Object* o = ownerOf(h.user);
      if (o && movesOnItsOwn(*o)) continue;
      return fmt::format("the near plane at {:.2f},{:.2f},{:.2f} cuts into {}", eye.x, eye.y, eye.z,
                         o ? o->path() : std::string("an unnamed collider"));
    }
    const glm::vec3 look = rig.lookPoint();
    auto skip = [](uint64_t user) {
      const Object* o = ownerOf(user);
      return o && movesOnItsOwn(*o);
    };
    if (std::optional<RayHit> hit = world.sphereCast(look, eye, 0.01f, skip, true)) {
      const Object* o = ownerOf(hit->user);
      return fmt::format("{} stands between the horse and the camera at {:.2f},{:.2f},{:.2f}",
                         o ? o->path() : std::string("an unnamed collider"), eye.x, eye.y, eye.z);
    }
    const float ground = world.groundHeightBelow(eye + glm::vec3(0, 50, 0)).value_or(-1e9f);
    if (eye.y < ground + reach)
      return fmt::format("the camera at {:.2f},{:.2f},{:.2f} is {:.2f} m over the ground", eye.x, eye.y, eye.z,
                         eye.y - ground);
    return "";
  }

  // Rides the horse's AI driver along the points, dragging the camera round now and then, and
  // gives the frames where the camera showed what it must not.
  std::vector<std::string> ride(const std::vector<glm::vec3>& route, int maxFrames) {
    Object& horse = player();
    AIDriver* driver = horse.getInChildren<AIDriver>();
    if (!driver) throw std::runtime_error("the horse has no AI driver");
    Object& points = zone("RoutePoints", "Route");
    driver->path.clear();
    for (size_t i = 0; i < route.size(); ++i) {
      Object& p = points.addChild(fmt::format("P{}", i));
      p.setWorldPosition(route[i]);
      driver->path.emplace_back(&p);
    }
    driver->loop = false;
    driver->speedSet = 2;
    driver->object().setActive(true);
    driver->setEnabled(true);
    OrbitCameraRig& rig = *single<OrbitCameraRig>();
    std::vector<std::string> faults;
    for (int f = 0; f < maxFrames && !driver->finished(); ++f) {
      // Three seconds of dragging one way or the other, then three of letting it swing back.
      const int phase = (f / 180) % 4;
      if (phase == 0 || phase == 2) {
        PointerEvent e;
        e.delta.x = (phase == 0 ? 14.0f : -9.0f);
        rig.onDrag(e);
      }
      engine.frame(kDt);
      if (std::string why = fault(rig); !why.empty()) {
        const glm::vec3 h = horse.worldPosition();
        faults.push_back(fmt::format("frame {} (horse at {:.1f},{:.1f}): {}", f, h.x, h.z, why));
      }
    }
    EXPECT_TRUE(driver->finished()) << "the ride stopped at point " << driver->nextPoint() << " of " << route.size()
                                    << ", the horse at " << horse.worldPosition().x << "," << horse.worldPosition().z;
    return faults;
  }
};

TEST_F(CameraRideTest, RoundTheFarmTheCameraNeverGoesIntoAnything) {
  play(1);
  const std::vector<glm::vec3> route{
      {-17, 0, 2},   {-17, 0, 18},  {-20, 0, 30},  {-20, 0, 46},   // down the barn's and the house's sides
      {-44, 0, 50},  {-47, 0, 59},  {-58, 0, 33},  {-56, 0, 3},    // among the copses
      {-37, 0, -6},  {-8, 0, -21},  {6, 0, 0},     {38, 0, 0},     // the silo, the stable, the paddock
      {43, 0, -1},   {43, 0, -27},  {20, 0, -60},                   // round the paddock's fence
      {0, 0, -121},  {-40, 0, -121}, {-20, 0, -90},                 // the world's edge fence
  };
  std::vector<std::string> faults = ride(route, 60 * 150);
  std::string shown;
  for (size_t i = 0; i < faults.size() && i < 12; ++i) shown += faults[i] + "\n";
  EXPECT_TRUE(faults.empty()) << faults.size() << " frames showed the inside of something, the first:\n" << shown;
}

}  // namespace
}  // namespace hb::test
