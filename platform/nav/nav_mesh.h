#pragma once
// Navigation meshes: Recast bakes the walkable surface of a piece of world geometry (ground to
// walk on and obstacles to go round) into a tiled Detour mesh; Detour answers where a point lies
// on it and finds paths over it. Recast and Detour stay behind this folder; this header knows
// nothing of them, nor of game objects.
#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hb {

// A soup of world-space triangles. Triangles face outwards: (b - a) x (c - a) points away from
// the solid, so an upward-facing one is ground.
struct NavGeometry {
  std::vector<glm::vec3> vertices;
  std::vector<glm::ivec3> triangles;

  void addTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);
  // A box given by its world transform (a unit cube -0.5..0.5 mapped through `m`).
  void addBox(const glm::mat4& m);
  // A sphere or an upright capsule, given in world units around a centre.
  void addSphere(const glm::vec3& centre, float radius);
  void addCapsule(const glm::vec3& centre, float radius, float height);
  // A height grid: `heights[row * columns + column]`, samples `spacing` apart from `origin`
  // towards +X and +Z.
  void addHeightGrid(const glm::vec3& origin, int columns, int rows, float spacing, const std::vector<float>& heights);
};

struct NavBakeSettings {
  float cellSize = 0.4f;       // metres across one cell of the rasterised world
  float cellHeight = 0.2f;     // metres of height per cell
  float agentHeight = 1.8f;    // the clearance an agent needs
  float agentRadius = 0.6f;    // how far the walkable surface keeps from obstacles
  float maxClimb = 0.4f;       // ledges an agent steps over
  float maxSlope = 45.0f;      // degrees; steeper ground is a wall
  int tileCells = 64;          // cells along one side of a tile
};

// A baked navigation mesh over the box `boundsMin`..`boundsMax`.
class NavMesh {
 public:
  NavMesh();
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // Bakes the geometry; returns "" or what went wrong (the mesh stays empty then).
  std::string bake(const NavGeometry& geometry, const glm::vec3& boundsMin, const glm::vec3& boundsMax,
                   const NavBakeSettings& settings);
  bool baked() const;
  int tileCount() const;
  int polygonCount() const;
  glm::vec3 boundsMin() const { return min_; }
  glm::vec3 boundsMax() const { return max_; }
  const NavBakeSettings& settings() const { return settings_; }

  // The nearest point of the mesh within `reach` metres sideways (and a few up and down).
  std::optional<glm::vec3> nearestPoint(const glm::vec3& p, float reach = 2.0f) const;
  // The corners of the shortest path over the mesh from one point to another (both snapped to
  // the mesh), or nothing when either point is off the mesh or no path joins them.
  std::optional<std::vector<glm::vec3>> findPath(const glm::vec3& from, const glm::vec3& to) const;

  // Detour's own objects, for the crowd.
  void* detourMesh() const;
  void* detourQuery() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  glm::vec3 min_{0.0f}, max_{0.0f};
  NavBakeSettings settings_;
};

}  // namespace hb
