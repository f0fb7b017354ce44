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
  uint8_t bone[4] = {0, 0, 0, 0};  // skinned creatures: the two bones and the second's weight
};
static_assert(sizeof(Vertex) == 40, "the GL vertex layout expects 40 bytes");

struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  glm::vec3 boundsMin{0.0f};
  glm::vec3 boundsMax{0.0f};

  void computeBounds();
};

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
MeshData makeGable();
// Tack in the horse's model space, fitted to its back at the rider's seat.
MeshData makeSaddle();
MeshData makeSaddleCloth();
MeshData makeRamp();
MeshData makeBucket();
MeshData makeHeart();
MeshData makeBubble();
MeshData makeGrains();
MeshData makeFarTree();

// A cheaper stand-in for a built-in kind that is small on the screen (an empty mesh for the
// kinds that keep their one mesh): a creature's lighter mesh on the same skeleton, a far tree.
MeshData makeFarMesh(MeshKind kind);
// Below what share of the screen's height a kind's stand-in looks the same as its full mesh: a
// creature's about a sixteenth, a tree's (a cone on a post either way) about a twelfth.
float farMeshShare(MeshKind kind);

// A flat-faced mesh (each triangle's three corners share normal, colour and tint) over as few
// vertices as it can: corners at one position share a vertex, and each triangle is turned, winding
// kept, so that its last corner carries the face's values, which is all a flat-shaded draw reads.
// A corner's uv and bones are then those of whichever triangle the vertex came from. Returns an
// empty mesh when a triangle is not flat.
MeshData weldFlatFaces(const MeshData& mesh);

// The built-in mesh for a kind (Terrain and Custom give an empty mesh).
MeshData makeBuiltinMesh(MeshKind kind);

}  // namespace hb::fe
