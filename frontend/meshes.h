#pragma once
// Low-poly meshes made in code. Every mesh is indexed triangles, counter-clockwise seen from the
// outside, with unit normals and a colour per vertex (multiplied by the draw item's colour).
#include "frontend/render_types.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace hb::fe {

struct Vertex {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  glm::vec2 uv{0.0f};
  uint8_t colour[4] = {255, 255, 255, 255};
  uint8_t bone[4] = {0, 0, 0, 0};  // bone[0]: which part of the horse the vertex moves with
};
static_assert(sizeof(Vertex) == 40, "the GL vertex layout expects 40 bytes");

struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  glm::vec3 boundsMin{0.0f};
  glm::vec3 boundsMax{0.0f};

  void computeBounds();
};

// Horse parts. Legs swing about their hip (upper bones) and bend at the knee (lower bones).
enum HorseBone : uint8_t {
  kBoneBody = 0,
  kBoneUpperFL = 1,
  kBoneUpperFR = 2,
  kBoneUpperHL = 3,
  kBoneUpperHR = 4,
  kBoneLowerFL = 5,
  kBoneLowerFR = 6,
  kBoneLowerHL = 7,
  kBoneLowerHR = 8,
  kBoneNeck = 9,
  kBoneTail = 10,
};

// Pivots of a four-legged mesh's moving parts in model space (y, z) and how it moves; the
// renderer hands them to the gait shader so mesh and animation agree. The wild animals share
// the bones above.
struct QuadrupedRig {
  glm::vec2 hip[4];   // FL, FR, HL, HR
  glm::vec2 knee[4];
  glm::vec2 neck;
  glm::vec2 tail;
  glm::vec2 bodyCentre;
  float halfWidth = 0.3f;  // half the body's width: a dead animal rolls over its flank
  float gaitScale = 1.0f;  // small animals trot and gallop at lower speeds than a horse
  float hop = 0.0f;        // 1: bounds with both pairs of legs together (a rabbit)
  float rear = 0.0f;       // 1: fights standing on its hind legs (a bear); 0: butts and bites
};
// The rig of a jointed mesh kind (the wild animals), nullptr for every other kind.
const QuadrupedRig* rigFor(MeshKind kind);
// Where a rider's seat sits on the horse, in the horse's model space.
inline constexpr float kHorseSaddleHeight = 1.52f;
inline constexpr float kHorseSaddleZ = 0.05f;

MeshData makeBox();
MeshData makeSphere(int segments = 12, int rings = 8);
MeshData makeCylinder(int segments = 12);
MeshData makeCone(int segments = 12);
MeshData makePlane();
MeshData makeRing(int segments = 20, int sides = 6, float tube = 0.06f);
// A height field of cols x rows samples (row-major, heights[row * cols + col]) spaced cellSize
// apart on X and Z, centred on the origin; uv is world position / uvTile. Returns an empty mesh
// when the grid is smaller than 2x2 or heights has the wrong size.
MeshData makeTerrain(const std::vector<float>& heights, int cols, int rows, float cellSize, float uvTile = 4.0f);
MeshData makeHorse();
MeshData makeTree();
MeshData makeRider();
MeshData makeFence();
MeshData makeHurdle();
MeshData makeRamp();
MeshData makeBucket();
MeshData makeHeart();
MeshData makeBubble();
MeshData makeGrains();
// The wild animals, standing on their origin and facing +Z, jointed at the bones above.
MeshData makeRabbit();
MeshData makeFox();
MeshData makeDeer();
MeshData makeIbex();
MeshData makeSheep();
MeshData makeBear();
MeshData makeMoose();
MeshData makePig();

// The built-in mesh for a kind (Terrain and Custom give an empty mesh).
MeshData makeBuiltinMesh(MeshKind kind);

}  // namespace hb::fe
