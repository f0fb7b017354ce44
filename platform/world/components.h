#pragma once
// The world state the front end shows: cameras, lights, meshes and materials, particles,
// animator flags and sound sources. All of it is plain data, so the game runs the same headless.
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/world/visual_kinds.h"

#include <glm/glm.hpp>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace hb {

class Scene;

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  bool isMain = false;
  glm::vec4 background{0.53f, 0.74f, 0.92f, 1.0f};
  // Per-layer culling distances; 0 means the far plane applies.
  std::array<float, 32> layerCullDistances{};

  static void reflect(ClassBuilder<Camera>& c);
};

class Light : public Component {
 public:
  float intensity = 1.0f;
  glm::vec4 color{1.0f, 0.97f, 0.9f, 1.0f};
  glm::vec4 ambient{0.42f, 0.46f, 0.52f, 1.0f};
  static void reflect(ClassBuilder<Light>& c);
};

// Distance fog and sky colours of a scene.
class Environment : public Component {
 public:
  glm::vec4 skyTop{0.32f, 0.55f, 0.86f, 1.0f};
  glm::vec4 skyHorizon{0.78f, 0.87f, 0.95f, 1.0f};
  glm::vec4 fogColor{0.74f, 0.83f, 0.9f, 1.0f};
  float fogStart = 80.0f;
  float fogEnd = 320.0f;
  static void reflect(ClassBuilder<Environment>& c);
};

// A generated mesh with a material; scene files name the mesh ("box", "horse", ...) and the
// texture ("grass", "wood", ...).
class SkinnedMesh;

class MeshRenderer : public Component {
 public:
  MeshKind mesh = MeshKind::Box;
  glm::vec4 color{1.0f};
  TextureKind texture = TextureKind::None;
  glm::vec2 textureOffset{0.0f};  // the main texture offset
  glm::vec2 textureScale{1.0f};
  bool castShadow = false;
  static void reflect(ClassBuilder<MeshRenderer>& c);
  // The skinned mesh this is, or nullptr: known when it is made, so drawing needs no cast.
  const SkinnedMesh* skinned() const { return skinned_; }

 protected:
  const SkinnedMesh* skinned_ = nullptr;
};

class Animator;

// A skinned mesh whose gait follows its speed; the material can be swapped (coat
// colours). Locomotion writes how it moves; the front end poses it from that. The horse's coat
// beyond `color`: mane and tail colour, white socks, a blaze, dapples and paint patches. A wild
// animal's pose also follows the Animator on its object or the nearest parent that has one:
// "Fighting" swings it through a fight, one swing every `swingSeconds`, the blow in the middle;
// "Dead" lets it fall onto its side over `fallSeconds`.
class SkinnedMesh : public MeshRenderer {
 public:
  SkinnedMesh() { skinned_ = this; }
  float speed = 0.0f;  // metres per second, written by locomotion
  float strideScale = 1.0f;   // strides per metre against a horse's: small animals step quicker
  float swingSeconds = 1.0f;
  float fallSeconds = 0.6f;
  float gaitPhase = 0.0f;
  bool grounded = true;        // written by locomotion
  float verticalSpeed = 0.0f;  // metres per second, written by locomotion
  glm::vec4 maneColor{0.18f, 0.14f, 0.12f, 1.0f};
  glm::vec4 markColor{0.96f, 0.95f, 0.92f, 1.0f};
  bool socks = false;
  bool blaze = false;
  bool dapples = false;
  bool paint = false;
  float fightPhase = -1.0f;   // 0..1 through the current swing, -1 when not fighting
  float deathProgress = 0.0f; // 0 alive .. 1 lying on its side
  static void reflect(ClassBuilder<SkinnedMesh>& c);
  void start() override;
  void update() override;

  // How long it has been off the ground (below 0 on it) and since it landed, in seconds.
  float airTime() const { return airTime_; }
  float sinceLanding() const { return sinceLanding_; }
  // How far it has risen since it left the ground (0 on it): its shadow stays on the ground.
  float heightAboveGround() const { return heightAboveGround_; }
  // How fast it turns, radians per second, positive to the left.
  float turnRate() const { return turnRate_; }
  // Seconds it has been shown, for idle shifts.
  float age() const { return age_; }

 private:
  Ref<Animator> animator_;
  float swingClock_ = 0.0f;
  float airTime_ = -1.0f;
  float sinceLanding_ = 10.0f;
  float groundedY_ = 0.0f;          // its height when it was last on the ground
  float heightAboveGround_ = 0.0f;
  float turnRate_ = 0.0f;
  float lastYaw_ = 0.0f;
  bool yawKnown_ = false;
  float age_ = 0.0f;
};

class ParticleEffect : public Component {
 public:
  ParticleKind kind = ParticleKind::Dust;
  bool playing = true;
  float rate = 20.0f;
  float size = 1.0f;
  static void reflect(ClassBuilder<ParticleEffect>& c);
  void Play() { playing = true; }
  void Stop() { playing = false; }
};

// Named boolean flags and a current state; the front end poses meshes from them.
class Animator : public Component {
 public:
  std::string state = "Idle";
  static void reflect(ClassBuilder<Animator>& c);
  // Set every frame by the animals' gaits: a flag already there is written in place, so only
  // its first set makes a key.
  void SetBool(std::string_view name, bool v) {
    if (auto it = flags_.find(name); it != flags_.end()) it->second = v;
    else flags_.emplace(name, v);
  }
  bool GetBool(std::string_view name) const {
    auto it = flags_.find(name);
    return it != flags_.end() && it->second;
  }
  void Play(const std::string& s) { state = s; }
  const std::map<std::string, bool, std::less<>>& flags() const { return flags_; }

 private:
  std::map<std::string, bool, std::less<>> flags_;
};

// A legacy animation player that is only switched on and off.
class Animation : public Component {
 public:
  std::string clip;
  static void reflect(ClassBuilder<Animation>& c);
};

// A sound source: the front end plays `clip` while `playing` and the source is enabled.
class AudioSource : public Component {
 public:
  SoundClip clip = SoundClip::None;
  float volume = 1.0f;
  bool loop = false;
  bool playOnAwake = false;
  static void reflect(ClassBuilder<AudioSource>& c);
  void onEnable() override {
    if (playOnAwake) Play();
  }
  void onDisable() override { playing_ = false; }
  void Play() {
    playing_ = true;
    ++playCount_;
  }
  void Stop() { playing_ = false; }
  bool isPlaying() const { return playing_ && isActiveAndEnabled(); }
  // Every Play() counts, so a one-shot that is replayed while still sounding is heard again.
  long playCount() const { return playCount_; }
  // The front end marks a one-shot finished.
  void finished() {
    if (!loop) playing_ = false;
  }

 private:
  bool playing_ = false;
  long playCount_ = 0;
};

// An object's marker on the minimap: shown while the component is enabled and its object active.
class MinimapMarker : public Component {
 public:
  glm::vec4 color{1.0f, 0.3f, 0.25f, 1.0f};
  float size = 1.0f;
  static void reflect(ClassBuilder<MinimapMarker>& c);
};

// Destroys its object once `seconds` of game time have passed (copies made at run time, such as
// the hearts that pop up while stroking a horse). Game time: a stopped clock keeps it.
class Lifetime : public Component {
 public:
  float seconds = 1.0f;
  static void reflect(ClassBuilder<Lifetime>& c);
  void update() override;
};

// The camera the player sees through: the enabled main camera, else any enabled camera.
Camera* viewingCamera(Scene& scene);

// Where a camera looks, in the one form the renderer and pointer picking share.
struct CameraProjection {
  glm::mat4 view{1.0f};
  glm::mat4 proj{1.0f};
};
CameraProjection projectionOf(const Camera& camera, float aspect);
// The view from a position along a rotation's +Z with its +Y up (a camera object's pose).
glm::mat4 viewFrom(const glm::vec3& position, const glm::vec3& target, const glm::vec3& up);
glm::mat4 perspectiveFor(float fovYDegrees, float nearPlane, float farPlane, float aspect);

// The ray under a point of the window (pixels, origin top left) seen through `camera`.
struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
};
Ray rayThrough(const Camera& camera, glm::vec2 windowPixel, glm::vec2 windowSize);
// The window pixel a world point shows at; nullopt when it is behind the camera.
std::optional<glm::vec2> windowPointOf(const Camera& camera, const glm::vec3& world, glm::vec2 windowSize);

}  // namespace hb
