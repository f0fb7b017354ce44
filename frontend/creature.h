#pragma once
// Creatures built from a skeleton with shaped volumes. A body is described compactly (bones with
// their joints, and lofted volumes whose rings each follow a bone), meshed once into a smooth
// skinned mesh, and posed every frame on the CPU from how it moves; the GPU skins the vertices
// with two bones each. The horse, the rider and the eight wild animals are made this way; any
// creature with a skeleton, a body and a pose function can join them.
#include "frontend/meshes.h"
#include "frontend/render_types.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <string_view>
#include <vector>

namespace hb::fe {

inline constexpr int kMaxCreatureBones = 24;

struct Bone {
  const char* name = "";
  int parent = -1;           // -1 for the root
  glm::vec3 joint{0.0f};     // where the bone turns, in the mesh's rest pose (model space)
};

struct Skeleton {
  std::vector<Bone> bones;
  int find(std::string_view name) const;  // -1 when there is none
};

// Where a vertex's colour comes from (the mesh's uv.x carries it).
enum class SkinRegion : uint8_t {
  Coat = 0,   // the instance's colour, and its dapples and paint patches
  Hair = 1,   // mane and tail colour
  Fixed = 2,  // the vertex's own colour (hooves, eyes, boots)
  Muzzle = 3, // the vertex's own colour softened by the coat
  Leg = 4,    // coat, white below the sock line when the coat has socks
  Face = 5,   // coat, with a blaze down the front when the coat has one
  Fur = 6,    // the vertex's own colour times the instance's colour (a wild animal's coat)
};

// One ring of a lofted volume: its centre, its half size across (x, the creature's side) and in
// the other direction, the bone it follows and how it is coloured.
struct LoftRing {
  glm::vec3 centre{0.0f};
  glm::vec2 half{0.1f};
  int bone = 0;
};
struct Loft {
  std::vector<LoftRing> rings;
  int segments = 10;   // vertices round each ring
  int subdivide = 1;   // extra smooth rings between two given ones
  SkinRegion region = SkinRegion::Coat;
  glm::u8vec4 colour{255, 255, 255, 255};
  bool capStart = true, capEnd = true;
  float roundEnds = 0.7f;  // how far a cap bulges past its ring, in ring radii (0: flat, a hoof's sole)
};
struct Blob {  // a small ellipsoid on one bone (eyes)
  glm::vec3 centre{0.0f};
  glm::vec3 radii{0.05f};
  int bone = 0;
  SkinRegion region = SkinRegion::Fixed;
  glm::u8vec4 colour{255, 255, 255, 255};
};
struct BodyDescription {
  Skeleton skeleton;
  std::vector<Loft> lofts;
  std::vector<Blob> blobs;
};

// Meshes a body: smooth normals, counter-clockwise outside, bone[0]/bone[2] the two bones and
// bone[3] the second bone's weight (0..255), bone[1] 255 (the item colour applies), uv.x the
// SkinRegion. `detail` below 1 thins every loft's rings and in-between rings for a mesh seen
// from afar; the skeleton and so the pose stay the same.
MeshData meshBody(const BodyDescription& body, float detail = 1.0f);
// How much of the creature's own detail its distant mesh keeps.
inline constexpr float kFarDetail = 0.5f;

// A pose: each bone's turn about its joint (relative to its parent) and the root's shift.
struct Pose {
  std::array<glm::quat, kMaxCreatureBones> turn;
  glm::vec3 rootShift{0.0f};
  Pose() { turn.fill(glm::quat(1, 0, 0, 0)); }
};
// Bone matrices for a pose: each takes a rest-pose point to where it is now.
void boneMatrices(const Skeleton& skeleton, const Pose& pose, std::array<glm::mat4, kMaxCreatureBones>& out);

// A creature's body and how it poses. Its meshes are made from the body when asked for (the
// renderer does once, the first time the creature is drawn, and keeps only what it uploaded): the
// full one and a lighter one for a distance, on the same skeleton.
struct Creature {
  BodyDescription body;
  Pose (*pose)(const CreatureMotion&) = nullptr;

  MeshData mesh() const { return meshBody(body); }
  MeshData farMesh() const { return meshBody(body, kFarDetail); }
};
// The creature behind a mesh kind, nullptr for kinds without a skeleton.
const Creature* creatureFor(MeshKind kind);
// Whether a mesh `height` tall (in the world) at `distance` from the eye fills less than `share`
// of the screen's height, small enough for its lighter stand-in (a creature's distant mesh, a far
// tree); `focal` is the projection's y scale (1 over the tangent of half the field of view).
bool farEnoughForLowDetail(float height, float distance, float focal, float share);

// The horse's bones.
namespace horse {
enum : int { Body = 0, Neck1, Neck2, Head, Tail1, Tail2, Tail3, EarL, EarR, FirstLeg };
// Legs FL, FR, HL, HR, three bones each: upper, lower, pastern.
inline constexpr int legBone(int leg, int part) { return FirstLeg + leg * 3 + part; }
inline constexpr int kBones = FirstLeg + 12;
}  // namespace horse
const Creature& horseCreature();
const Creature& riderCreature();
Pose poseHorse(const CreatureMotion& m);
Pose poseRider(const CreatureMotion& m);

// The wild animals' bones: body, neck, head, a tail in two, ears and four legs in three.
namespace animal {
enum : int { Body = 0, Neck, Head, Tail1, Tail2, EarL, EarR, FirstLeg };
// Legs FL, FR, HL, HR, three bones each: upper, lower, foot.
inline constexpr int legBone(int leg, int part) { return FirstLeg + leg * 3 + part; }
inline constexpr int kBones = FirstLeg + 12;
}  // namespace animal
// A wild animal's creature (rabbit, fox, deer, ibex, sheep, bear, moose, pig), nullptr for other kinds.
const Creature* animalCreature(MeshKind kind);

// Gaits by speed, and where each hoof is in its stride.
enum class Gait : uint8_t { Walk, Trot, Canter, Gallop };
struct GaitWeights {
  float stand = 0, walk = 0, trot = 0, canter = 0, gallop = 0;
};
GaitWeights gaitWeights(float speed);
// The phase (0..1 of a stride) at which a leg's hoof comes down, legs FL, FR, HL, HR.
float footfall(Gait gait, int leg);
// The share of the stride each hoof stays on the ground.
float stanceShare(Gait gait);

}  // namespace hb::fe
