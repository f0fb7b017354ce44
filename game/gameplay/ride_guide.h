#pragma once
// Wayfinding on a ride: how many checkpoints or rings of the level are taken ("3 / 10"), an
// arrow on the HUD and a marker in the world at the next one (or, once they are all taken, at
// the level's goal zone), and a minimap in a corner that turns with the camera: the horse in
// the middle, the checkpoints still to ride, the goal, and every enabled MinimapMarker (the
// animals).
//
// It reads the course of the ride it guides (the level the controller plays): checkpoints are the
// objects tagged "Checkpoint" under it, goals those tagged "Complete", "END", "CMP" or "Ramp". A
// checkpoint counts as taken once it was out in the world and has gone. A course without either,
// or a ride without one (the free ride), shows no pointer, only the map.
#include "game/gameplay/ride_host.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/ui/widgets.h"
#include "platform/world/components.h"

#include <glm/glm.hpp>

#include <optional>
#include <vector>

namespace hb {

class RideGuide : public Component {
 public:
  Ref<RideHost> Handler;
  Ref<Object> ProgressBox;   // shown on levels with checkpoints
  Ref<Text> ProgressText;    // "3 / 10"
  Ref<Object> Pointer;       // the HUD arrow with its distance, shown while there is a target
  Ref<Image> PointerArrow;   // its sprite turns to one of eight directions
  Ref<Text> PointerDistance; // "42 m"
  Ref<Object> Beacon;        // a marker in the world, moved over the target
  Ref<Object> Map;           // the minimap, shown during the ride
  Ref<Object> RouteDots;     // children: dots for the checkpoints still to ride
  Ref<Object> MarkerDots;    // children: dots for the minimap markers
  Ref<RectTransform> GoalDot;
  Ref<RectTransform> NextDot;
  float mapRange = 110.0f;   // metres from the horse to the map's rim
  float mapRadius = 150.0f;  // canvas units from the map's centre to its rim

  static void reflect(ClassBuilder<RideGuide>& c);
  void lateUpdate() override;

  // Counted on the level being played.
  int checkpointsTaken() const { return taken_; }
  int checkpointsTotal() const { return static_cast<int>(checkpoints_.size()); }
  // The next checkpoint (the first still out after the last one taken, in course order), else the
  // nearest goal; nullopt when there is nothing to ride to.
  std::optional<glm::vec3> target() const { return target_; }

  // Where a world point shows on a map that turns with the camera: x to the right, y up, in
  // canvas units from the centre; points beyond the rim are brought onto it (`inside` false).
  static glm::vec2 mapPoint(glm::vec3 horse, float cameraYaw, glm::vec3 p, float range, float radius,
                            bool* inside = nullptr);
  // The arrow sprite ("arrow0".."arrow7", 0 straight ahead, clockwise by 45 degrees) for a point
  // seen from the horse with the camera at `cameraYaw`.
  static const char* arrowSprite(glm::vec3 horse, float cameraYaw, glm::vec3 p);

 private:
  struct Tracked {
    Ref<Object> object;
    bool seen = false;   // has been out in the world
    bool taken = false;
  };
  // The dots of a pool on the map, found again only when the scene's objects or components change.
  struct DotPool {
    const Object* pool = nullptr;
    uint64_t version = 0;
    std::vector<std::pair<Image*, RectTransform*>> dots;
  };
  void collect(Object& level);
  void placeDots(Object* pool, DotPool& cache, const std::vector<glm::vec3>& points,
                 const std::vector<glm::vec4>& colors, glm::vec3 horse, float yaw);

  Ref<Object> level_;
  std::vector<Tracked> checkpoints_;
  std::vector<Ref<Object>> goals_;
  std::vector<Ref<MinimapMarker>> markerCache_;
  bool markersCollected_ = false;
  std::optional<glm::vec3> target_;
  int taken_ = 0;
  size_t lastTaken_ = static_cast<size_t>(-1);  // none yet: the course starts at its first
  int shownTaken_ = -1, shownCount_ = -1;  // the progress text as last written
  int shownMetres_ = -1;                   // the distance text as last written
  // Kept from frame to frame so the map's points need no allocation.
  std::vector<glm::vec3> route_, markers_;
  std::vector<glm::vec4> routeColors_, markerColors_;
  DotPool routePool_, markerPool_;
};

}  // namespace hb
