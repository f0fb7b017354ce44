#pragma once
// The physics world: bodies, colliders, triggers, ray casts and the ridden horse's mover.
// Bullet stays behind this folder; this header knows nothing of it, nor of game objects.
//
// A body has a pose and a motion (static, rigid or character) and carries colliders. A collider
// has a shape, a local offset, an enabled flag and a trigger flag, and an opaque `user` value
// (its owner's handle) that trigger entries and ray hits carry back.
//
// The world steps at a fixed 1/60 s inside the frame. Trigger overlaps are gathered during the
// substeps and handed out after the step as new entries only: a pair that stays overlapping is
// reported once; leaving and entering again reports again. Nothing calls back into the caller
// during a step, so every change made while handling entries (disable, make a trigger, remove)
// is safe and takes effect at once.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace hb {

// Handles into the world. Ids are never reused in the life of a world, so a stale handle
// simply finds nothing.
struct BodyId {
  uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
  friend bool operator==(BodyId, BodyId) = default;
  friend auto operator<=>(BodyId, BodyId) = default;
};
struct ColliderId {
  uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
  friend bool operator==(ColliderId, ColliderId) = default;
  friend auto operator<=>(ColliderId, ColliderId) = default;
};

// ---- shapes ------------------------------------------------------------------------------

struct BoxShape {
  glm::vec3 halfExtents{0.5f};
  friend bool operator==(const BoxShape&, const BoxShape&) = default;
};
struct SphereShape {
  float radius = 0.5f;
  friend bool operator==(const SphereShape&, const SphereShape&) = default;
};
// Y-up; `height` is the whole height, caps included (at least twice the radius).
struct CapsuleShape {
  float radius = 0.5f;
  float height = 2.0f;
  friend bool operator==(const CapsuleShape&, const CapsuleShape&) = default;
};
// A grid of heights, `columns` along X and `rows` along Z, `heights[row * columns + column]`,
// with `spacing` metres between samples. The grid starts at the collider's origin (plus its
// offset) and runs towards +X and +Z.
struct TerrainShape {
  int columns = 0;
  int rows = 0;
  float spacing = 1.0f;
  std::vector<float> heights{};
  friend bool operator==(const TerrainShape&, const TerrainShape&) = default;
};
using ColliderShape = std::variant<BoxShape, SphereShape, CapsuleShape, TerrainShape>;

// "" when the shape can be built, else what is wrong with it (for a load error message).
std::string validateShape(const ColliderShape& shape);
// A shape grown by an object's scale (a terrain is taken to be scaled alike along X and Z).
ColliderShape scaledShape(ColliderShape shape, const glm::vec3& scale);

struct ColliderDesc {
  ColliderShape shape = BoxShape{};
  glm::vec3 center{0.0f};  // offset in the body's frame
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // turn in the body's frame
  bool trigger = false;    // reports entries, never blocks
  bool enabled = true;     // a disabled collider neither collides nor triggers
  // Blocks sight only: no body collides with it and no trigger sees it, only the queries that ask
  // for sight blockers (a tree's crown the horse rides under and the camera keeps out of).
  bool sightOnly = false;
  uint64_t user = 0;
};

// ---- bodies ------------------------------------------------------------------------------

enum class BodyType {
  Static,     // never moves by itself; may be placed with setTransform
  Rigid,      // falls and collides when dynamic; moved only by setTransform while kinematic
  Character,  // moved by moveCharacter; the kinematic flag holds it where it stands
};

struct CharacterSettings {
  float stepHeight = 0.3f;        // ledges up to this height are walked over
  float maxSlopeDegrees = 50.0f;  // steeper ground is a wall
  float snapDistance = 0.3f;      // how far a grounded character follows the ground down
  float skin = 0.02f;             // gap kept to what blocks it
};

struct BodyDesc {
  BodyType type = BodyType::Static;
  float mass = 1.0f;       // Rigid only
  bool kinematic = false;  // Rigid and Character
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  CharacterSettings character{};
};

struct BodyPose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// ---- results -----------------------------------------------------------------------------

// One new overlap. `a` is a trigger; `b` is the other collider (also a trigger, or solid).
// When both are triggers `a` is the older one.
struct TriggerEntry {
  ColliderId a, b;
  uint64_t userA = 0, userB = 0;
};

struct RayHit {
  ColliderId collider;
  uint64_t user = 0;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
};

struct CharacterMove {
  glm::vec3 position{0.0f};      // the body's position after the move
  glm::vec3 displacement{0.0f};  // what it really moved
  bool grounded = false;         // standing on walkable ground after the move
  glm::vec3 groundNormal{0.0f, 1.0f, 0.0f};
  bool blocked = false;          // a solid collider stopped part of the move
  bool hitCeiling = false;       // an upward move was stopped
  std::vector<ColliderId> touched;  // solid colliders that stopped it, in order, once each
};

class PhysicsWorld {
 public:
  static constexpr float kFixedStep = 1.0f / 60.0f;
  static constexpr int kMaxSubsteps = 5;

  PhysicsWorld();
  virtual ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void setGravity(const glm::vec3& g);

  // Bodies and colliders. A collider with bad shape data is refused: the result is an empty id
  // and a log line says why (validateShape gives the text beforehand).
  BodyId addBody(const BodyDesc& desc);
  ColliderId addCollider(BodyId body, const ColliderDesc& desc);
  // Removing a body removes its colliders.
  void remove(BodyId body);
  void remove(ColliderId collider);
  bool exists(BodyId body) const;
  bool exists(ColliderId collider) const;

  void setEnabled(ColliderId c, bool enabled);
  bool isEnabled(ColliderId c) const;
  void setTrigger(ColliderId c, bool trigger);
  bool isTrigger(ColliderId c) const;
  // Where the collider sits in its body's frame.
  void setPlacement(ColliderId c, const glm::vec3& center, const glm::quat& rotation);
  void setShape(ColliderId c, const ColliderShape& shape);
  uint64_t user(ColliderId c) const;
  BodyId bodyOf(ColliderId c) const;

  // Clearing the flag of a rigid body makes it dynamic: it falls and collides from the next
  // step. Setting it stops the body where it is. On a character it holds the character still.
  void setKinematic(BodyId b, bool kinematic);
  bool isKinematic(BodyId b) const;
  void setMass(BodyId b, float mass);
  BodyType type(BodyId b) const;
  // Places a body at once (also a dynamic one, which keeps its velocity). A character that is
  // only turned stays grounded.
  void setTransform(BodyId b, const glm::vec3& position, const glm::quat& rotation);
  BodyPose transform(BodyId b) const;
  glm::vec3 linearVelocity(BodyId b) const;
  void setLinearVelocity(BodyId b, const glm::vec3& v);

  // Runs the fixed substeps that `frameDt` makes up (at most kMaxSubsteps; time beyond that is
  // dropped, so a long stall does not make the world race to catch up) and gathers the entries.
  void step(float frameDt);
  // The entries of the last step, in a stable order. Valid until the next step.
  const std::vector<TriggerEntry>& entries() const { return entries_; }
  int substepsLastFrame() const { return substepsLastFrame_; }
  // Every pair overlapping at the end of the last substep (a trigger on at least one side).
  std::vector<std::pair<ColliderId, ColliderId>> overlaps() const;

  // Moves a character body (a body of another type is refused with a log line) by a wanted
  // displacement: blocked by solid enabled colliders, slides
  // along walls, walks up small ledges and slopes, follows the ground down while grounded.
  // Triggers never block it (they report entries in the next step, also ones it passed through
  // within the move). The caller integrates vertical speed (jumps, gravity) into `desired.y`.
  CharacterMove moveCharacter(BodyId b, const glm::vec3& desired, float dt);

  // The nearest solid collider hit by the segment, if any.
  std::optional<RayHit> raycast(const glm::vec3& from, const glm::vec3& to, bool includeTriggers = false) const;
  // The nearest solid hit of a ball of `radius` swept along the segment, skipping colliders whose
  // user value `skip` refuses (when given). A ball that starts touching a collider hits it at
  // distance 0. Unlike a ray it does not slip past a thin post or the edge of a wall.
  // `sight` also counts the colliders that block sight only.
  std::optional<RayHit> sphereCast(const glm::vec3& from, const glm::vec3& to, float radius,
                                   const std::function<bool(uint64_t user)>& skip = {}, bool sight = false) const;
  // The solid enabled colliders a ball overlaps, each once (with `sight`, the sight blockers too).
  std::vector<RayHit> overlapSphere(const glm::vec3& center, float radius, bool sight = false) const;
  // Height of the solid ground under a point (searched down to `maxDrop` below it).
  std::optional<float> groundHeightBelow(const glm::vec3& pos, float maxDrop = 1000.0f) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  std::vector<TriggerEntry> entries_;
  int substepsLastFrame_ = 0;
};

}  // namespace hb
