/*
 * Turns triangle soup into a tiled Detour mesh with Recast and answers point and path queries on
 * it. Shapes are first added to a NavGeometry as world-space triangles whose winding tells ground
 * from underside. A bake rasterises those triangles tile by tile, shrinks the walkable area by the
 * agent's radius, outlines it as polygons and hands each tile to Detour. The mesh and its query
 * are stored only once the whole bake has succeeded, so the queries test for null and give nothing
 * before that. Polygon flags set in the bake must match the filter that the queries use.
 */
#include "platform/nav/nav_mesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>
#include <fmt/format.h>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace hb {

// ---- geometry ----------------------------------------------------------------------------

void NavGeometry::addTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
  // Every triangle gets three vertices of its own; none are shared, so `base` is simply the first
  // of the new ones.
  int base = static_cast<int>(vertices.size());
  vertices.push_back(a);
  vertices.push_back(b);
  vertices.push_back(c);
  triangles.emplace_back(base, base + 1, base + 2);
}

namespace {

// Adds a triangle turned so that it faces away from `inside`.
void addFacingOut(NavGeometry& g, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& inside) {
  // The normal is compared with the direction from `inside` to the triangle's centroid; when they
  // oppose, swapping b and c flips the winding. Callers can thus list corners in any order, which
  // matters because the slope test in the bake reads the normal.
  glm::vec3 n = glm::cross(b - a, c - a);
  if (glm::dot(n, (a + b + c) / 3.0f - inside) < 0.0f) g.addTriangle(a, c, b);
  else g.addTriangle(a, b, c);
}

// Shared by the sphere and the capsule: 12 segments are 30 degrees each.
constexpr int kRingSegments = 12;

}  // namespace

// Corner i takes its signs from the bits of i: 5 is binary 101, so x and z are +0.5 and y is -0.5.
// The cube is centred on its origin, so the translation column of `m` is the box's centre. A
// mirroring transform would reverse the winding, but addFacingOut turns each triangle afterwards.
void NavGeometry::addBox(const glm::mat4& m) {
  glm::vec3 corner[8];
  for (int i = 0; i < 8; ++i)
    corner[i] = glm::vec3(m * glm::vec4((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f, 1.0f));
  glm::vec3 centre = glm::vec3(m[3]);
  // The six faces as corner quads (bit 0 x, bit 1 y, bit 2 z).
  static constexpr int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  for (auto& f : faces) {
    addFacingOut(*this, corner[f[0]], corner[f[1]], corner[f[2]], centre);
    addFacingOut(*this, corner[f[0]], corner[f[2]], corner[f[3]], centre);
  }
}

// Rings run from the top pole (stack 0) to the bottom pole (stack 8).
void NavGeometry::addSphere(const glm::vec3& centre, float radius) {
  constexpr int stacks = 8;
  auto point = [&](int stack, int seg) {
    float phi = glm::pi<float>() * static_cast<float>(stack) / stacks;
    float theta = glm::two_pi<float>() * static_cast<float>(seg) / kRingSegments;
    return centre + radius * glm::vec3(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
  };
  for (int st = 0; st < stacks; ++st)
    for (int s = 0; s < kRingSegments; ++s) {
      glm::vec3 a = point(st, s), b = point(st, s + 1), c = point(st + 1, s), d = point(st + 1, s + 1);
      // At the top pole a and b coincide, and at the bottom pole c and d do, so the triangle that
      // would have no area is left out there. That gives 12 * (8 * 2 - 2) = 168 triangles.
      if (st > 0) addFacingOut(*this, a, b, d, centre);
      if (st < stacks - 1) addFacingOut(*this, a, d, c, centre);
    }
}

// `height` is the full height, caps included, and is never taken as less than the diameter: height
// 1 with radius 0.8 gives a half height of 0.8, not 0.5.
void NavGeometry::addCapsule(const glm::vec3& centre, float radius, float height) {
  // An upright prism with flat caps is close enough for what an agent walks round.
  float half = std::max(height * 0.5f, radius);
  auto rim = [&](int seg, float y) {
    float theta = glm::two_pi<float>() * static_cast<float>(seg) / kRingSegments;
    return centre + glm::vec3(radius * std::cos(theta), y, radius * std::sin(theta));
  };
  glm::vec3 top = centre + glm::vec3(0, half, 0), bottom = centre - glm::vec3(0, half, 0);
  // Each segment adds two side triangles and one wedge in each cap, 48 triangles in all.
  for (int s = 0; s < kRingSegments; ++s) {
    glm::vec3 a = rim(s, -half), b = rim(s + 1, -half), c = rim(s, half), d = rim(s + 1, half);
    addFacingOut(*this, a, b, d, centre);
    addFacingOut(*this, a, d, c, centre);
    addFacingOut(*this, top, c, d, centre);
    addFacingOut(*this, bottom, a, b, centre);
  }
}

void NavGeometry::addHeightGrid(const glm::vec3& origin, int columns, int rows, float spacing,
                                const std::vector<float>& heights) {
  // A single row or column spans no cell, so it adds nothing.
  if (columns < 2 || rows < 2) return;
  auto at = [&](int c, int r) {
    size_t i = static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c);
    // Samples missing from a short `heights` count as 0, level with the origin.
    float h = i < heights.size() ? heights[i] : 0.0f;
    return origin + glm::vec3(static_cast<float>(c) * spacing, h, static_cast<float>(r) * spacing);
  };
  for (int r = 0; r + 1 < rows; ++r)
    for (int c = 0; c + 1 < columns; ++c) {
      glm::vec3 a = at(c, r), b = at(c + 1, r), d = at(c, r + 1), e = at(c + 1, r + 1);
      // Ground faces up: (d - a) x (b - a) is +Y for a grid running towards +X and +Z.
      addTriangle(a, d, b);
      // The other half of the cell, across the diagonal b-d; this order also faces +Y. A grid of 3
      // by 3 samples has 4 cells and so 8 triangles.
      addTriangle(b, d, e);
    }
}

// ---- the mesh ----------------------------------------------------------------------------

struct NavMesh::Impl {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  // The query refers to the mesh, so it goes first. Both free functions accept null, which covers
  // a mesh that was never baked.
  ~Impl() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }
};

// There is an Impl from the start, so the accessors read through `impl_` without testing it.
NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
// Defaulted here rather than in the header because unique_ptr needs the complete Impl to delete
// it.
NavMesh::~NavMesh() = default;

bool NavMesh::baked() const { return impl_->mesh != nullptr; }
void* NavMesh::detourMesh() const { return impl_->mesh; }
void* NavMesh::detourQuery() const { return impl_->query; }

int NavMesh::tileCount() const {
  if (!impl_->mesh) return 0;
  int n = 0;
  const dtNavMesh* m = impl_->mesh;
  // Slots are rounded up to a power of two and tiles without polygons are never added, so a slot
  // counts only if it has a header.
  for (int i = 0; i < m->getMaxTiles(); ++i)
    if (const dtMeshTile* t = m->getTile(i); t && t->header) ++n;
  return n;
}

int NavMesh::polygonCount() const {
  if (!impl_->mesh) return 0;
  int n = 0;
  const dtNavMesh* m = impl_->mesh;
  for (int i = 0; i < m->getMaxTiles(); ++i)
    if (const dtMeshTile* t = m->getTile(i); t && t->header) n += t->header->polyCount;
  return n;
}

namespace {

// Bake writes this flag on walkable polygons and walkableFilter asks for it; a polygon with flags
// 0 is passed over by the queries.
constexpr unsigned short kWalkableFlag = 1;

// Owns the intermediate Recast results of one tile, so each `continue` or early return in the tile
// loop releases them.
struct TileBuild {
  rcHeightfield* solid = nullptr;
  rcCompactHeightfield* compact = nullptr;
  rcContourSet* contours = nullptr;
  rcPolyMesh* poly = nullptr;
  rcPolyMeshDetail* detail = nullptr;
  ~TileBuild() {
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(compact);
    rcFreeContourSet(contours);
    rcFreePolyMesh(poly);
    rcFreePolyMeshDetail(detail);
  }
};

// Rounds down: 20 gives 4. Zero gives 0.
int ilog2(unsigned v) {
  int r = 0;
  while ((1u << (r + 1)) <= v) ++r;
  return r;
}
// Rounds up: 12 gives 16, and 0 gives 1.
unsigned nextPow2(unsigned v) {
  unsigned p = 1;
  while (p < v) p <<= 1;
  return p;
}

}  // namespace

std::string NavMesh::bake(const NavGeometry& geometry, const glm::vec3& boundsMin, const glm::vec3& boundsMax,
                          const NavBakeSettings& s) {
  // The old mesh is dropped before anything is checked, so a failed bake leaves the object
  // unbaked, and pointers taken earlier from detourMesh or detourQuery are dead after any call.
  impl_ = std::make_unique<Impl>();
  min_ = boundsMin;
  max_ = boundsMax;
  settings_ = s;
  // Written as !(x > 0) so that NaN is refused too.
  if (!(s.cellSize > 0.0f) || !(s.cellHeight > 0.0f) || s.tileCells < 8)
    return fmt::format("cell size {} and height {} must be above 0 and a tile at least 8 cells (found {})", s.cellSize,
                       s.cellHeight, s.tileCells);
  if (!(boundsMax.x > boundsMin.x && boundsMax.y > boundsMin.y && boundsMax.z > boundsMin.z))
    return "the area has no size";

  // With 64 cells of 0.4 a tile is 25.6 across; an area 100 wide needs ceil(3.9) = 4 tiles a side,
  // 16 in all, so 4 tile bits and 18 polygon bits.
  const float tileWorld = static_cast<float>(s.tileCells) * s.cellSize;
  const int tilesX = static_cast<int>(std::ceil((boundsMax.x - boundsMin.x) / tileWorld));
  const int tilesZ = static_cast<int>(std::ceil((boundsMax.z - boundsMin.z) / tileWorld));
  const unsigned tileSlots = nextPow2(static_cast<unsigned>(tilesX * tilesZ));
  const int tileBits = std::max(1, ilog2(tileSlots));
  if (tileBits > 14) return fmt::format("the area needs {} tiles; make the cells or the area smaller", tilesX * tilesZ);
  // Detour's 32-bit polygon references hold tile, polygon and salt, and it wants at least 10 bits
  // of salt, so tile and polygon share 22. At the limit of 14 tile bits, 8 remain: 256 polygons a
  // tile.
  const int polyBits = 22 - tileBits;

  dtNavMeshParams params{};
  params.orig[0] = boundsMin.x;
  params.orig[1] = boundsMin.y;
  params.orig[2] = boundsMin.z;
  params.tileWidth = tileWorld;
  params.tileHeight = tileWorld;
  params.maxTiles = 1 << tileBits;
  params.maxPolys = 1 << polyBits;
  dtNavMesh* mesh = dtAllocNavMesh();
  if (!mesh || dtStatusFailed(mesh->init(&params))) {
    dtFreeNavMesh(mesh);
    return "Detour could not make the navigation mesh";
  }

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.maxSlope;
  // Recast counts in cells. Height and radius round up and climb rounds down, so rounding never
  // promises the agent more than it can do: a radius of 0.6 over cells of 0.4 becomes 2 cells.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Region areas are in cells, not square metres, so changing the cell size changes which small
  // islands are dropped.
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  // Six is the most vertices a Detour polygon can have.
  cfg.maxVertsPerPoly = 6;
  cfg.tileSize = s.tileCells;
  // Each tile is rasterised with a margin wider than the erosion radius, so that its edges see the
  // neighbours' geometry and adjoining tiles match. With a radius of 2 cells the border is 5 and
  // the grid 64 + 10 = 74 cells wide.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.tileSize + cfg.borderSize * 2;
  cfg.detailSampleDist = cfg.cs * 6.0f;
  cfg.detailSampleMaxError = cfg.ch;

  // Triangles as Recast wants them, with each one's walkable mark and its extent on the ground.
  const int nv = static_cast<int>(geometry.vertices.size());
  const int nt = static_cast<int>(geometry.triangles.size());
  std::vector<float> verts(static_cast<size_t>(nv) * 3);
  for (int i = 0; i < nv; ++i) {
    verts[i * 3 + 0] = geometry.vertices[i].x;
    verts[i * 3 + 1] = geometry.vertices[i].y;
    verts[i * 3 + 2] = geometry.vertices[i].z;
  }
  std::vector<int> tris(static_cast<size_t>(nt) * 3);
  std::vector<glm::vec4> extent(static_cast<size_t>(nt));  // min x, min z, max x, max z
  for (int i = 0; i < nt; ++i) {
    const glm::ivec3& t = geometry.triangles[i];
    tris[i * 3 + 0] = t.x;
    tris[i * 3 + 1] = t.y;
    tris[i * 3 + 2] = t.z;
    const glm::vec3 &a = geometry.vertices[t.x], &b = geometry.vertices[t.y], &c = geometry.vertices[t.z];
    extent[i] = {std::min({a.x, b.x, c.x}), std::min({a.z, b.z, c.z}), std::max({a.x, b.x, c.x}), std::max({a.z, b.z, c.z})};
  }
  rcContext ctx(false);
  std::vector<unsigned char> allAreas(static_cast<size_t>(nt), 0);
  // Sets the walkable area on triangles whose normal points up within the slope limit. The rest
  // keep 0 but are still rasterised, so they block as obstacles.
  if (nt > 0) rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, tris.data(), nt, allAreas.data());

  std::vector<int> tileTris;
  std::vector<unsigned char> tileAreas;
  for (int tz = 0; tz < tilesZ; ++tz)
    for (int tx = 0; tx < tilesX; ++tx) {
      rcConfig tc = cfg;
      tc.bmin[0] = boundsMin.x + static_cast<float>(tx) * tileWorld - static_cast<float>(cfg.borderSize) * cfg.cs;
      tc.bmin[1] = boundsMin.y;
      tc.bmin[2] = boundsMin.z + static_cast<float>(tz) * tileWorld - static_cast<float>(cfg.borderSize) * cfg.cs;
      tc.bmax[0] = boundsMin.x + static_cast<float>(tx + 1) * tileWorld + static_cast<float>(cfg.borderSize) * cfg.cs;
      tc.bmax[1] = boundsMax.y;
      tc.bmax[2] = boundsMin.z + static_cast<float>(tz + 1) * tileWorld + static_cast<float>(cfg.borderSize) * cfg.cs;

      tileTris.clear();
      tileAreas.clear();
      for (int i = 0; i < nt; ++i) {
        const glm::vec4& e = extent[i];
        // Here z and w are the triangle's maximum x and z, and x and y its minimum x and z. The
        // test uses the bounds with the border, so a triangle near a seam goes to several tiles.
        if (e.z < tc.bmin[0] || e.x > tc.bmax[0] || e.w < tc.bmin[2] || e.y > tc.bmax[2]) continue;
        tileTris.insert(tileTris.end(), {tris[i * 3], tris[i * 3 + 1], tris[i * 3 + 2]});
        tileAreas.push_back(allAreas[i]);
      }
      if (tileAreas.empty()) continue;

      TileBuild b;
      b.solid = rcAllocHeightfield();
      if (!b.solid || !rcCreateHeightfield(&ctx, *b.solid, tc.width, tc.height, tc.bmin, tc.bmax, tc.cs, tc.ch)) {
        dtFreeNavMesh(mesh);
        return "Recast ran out of memory for a heightfield";
      }
      if (!rcRasterizeTriangles(&ctx, verts.data(), nv, tileTris.data(), tileAreas.data(),
                                static_cast<int>(tileAreas.size()), *b.solid, tc.walkableClimb)) {
        dtFreeNavMesh(mesh);
        return "Recast could not rasterise the area";
      }
      // The first filter can make spans walkable, while the next two only take that away; in
      // another order a ledge or a low gap could become walkable again.
      rcFilterLowHangingWalkableObstacles(&ctx, tc.walkableClimb, *b.solid);
      rcFilterLedgeSpans(&ctx, tc.walkableHeight, tc.walkableClimb, *b.solid);
      rcFilterWalkableLowHeightSpans(&ctx, tc.walkableHeight, *b.solid);

      b.compact = rcAllocCompactHeightfield();
      if (!b.compact || !rcBuildCompactHeightfield(&ctx, tc.walkableHeight, tc.walkableClimb, *b.solid, *b.compact)) {
        dtFreeNavMesh(mesh);
        return "Recast could not compact the heightfield";
      }
      if (b.compact->spanCount == 0) continue;
      // Erosion comes first so that regions are made from ground the agent's centre can reach, and
      // the distance field must exist before the regions are built.
      if (!rcErodeWalkableArea(&ctx, tc.walkableRadius, *b.compact) || !rcBuildDistanceField(&ctx, *b.compact) ||
          !rcBuildRegions(&ctx, *b.compact, tc.borderSize, tc.minRegionArea, tc.mergeRegionArea)) {
        dtFreeNavMesh(mesh);
        return "Recast could not find the walkable regions";
      }
      b.contours = rcAllocContourSet();
      if (!b.contours || !rcBuildContours(&ctx, *b.compact, tc.maxSimplificationError, tc.maxEdgeLen, *b.contours)) {
        dtFreeNavMesh(mesh);
        return "Recast could not trace the contours";
      }
      if (b.contours->nconts == 0) continue;
      b.poly = rcAllocPolyMesh();
      b.detail = rcAllocPolyMeshDetail();
      if (!b.poly || !rcBuildPolyMesh(&ctx, *b.contours, tc.maxVertsPerPoly, *b.poly) || !b.detail ||
          !rcBuildPolyMeshDetail(&ctx, *b.poly, *b.compact, tc.detailSampleDist, tc.detailSampleMaxError, *b.detail)) {
        dtFreeNavMesh(mesh);
        return "Recast could not build the polygons";
      }
      if (b.poly->npolys == 0) continue;
      // Recast leaves the flags at 0, which would hide every polygon from the queries.
      for (int i = 0; i < b.poly->npolys; ++i)
        b.poly->flags[i] = b.poly->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;

      dtNavMeshCreateParams p{};
      p.verts = b.poly->verts;
      p.vertCount = b.poly->nverts;
      p.polys = b.poly->polys;
      p.polyAreas = b.poly->areas;
      p.polyFlags = b.poly->flags;
      p.polyCount = b.poly->npolys;
      p.nvp = b.poly->nvp;
      p.detailMeshes = b.detail->meshes;
      p.detailVerts = b.detail->verts;
      p.detailVertsCount = b.detail->nverts;
      p.detailTris = b.detail->tris;
      p.detailTriCount = b.detail->ntris;
      // These three are in world units, unlike the cell counts in `tc`.
      p.walkableHeight = s.agentHeight;
      p.walkableRadius = s.agentRadius;
      p.walkableClimb = s.maxClimb;
      // Detour's tile y is the index along world z.
      p.tileX = tx;
      p.tileY = tz;
      p.tileLayer = 0;
      // Taken from the polygon mesh because its bounds leave out the border, whereas those in `tc`
      // include it.
      std::copy(b.poly->bmin, b.poly->bmin + 3, p.bmin);
      std::copy(b.poly->bmax, b.poly->bmax + 3, p.bmax);
      p.cs = tc.cs;
      p.ch = tc.ch;
      p.buildBvTree = true;
      unsigned char* data = nullptr;
      int size = 0;
      if (!dtCreateNavMeshData(&p, &data, &size)) continue;  // a tile too small to hold anything
      // With DT_TILE_FREE_DATA the mesh owns `data` once the tile is added; if adding fails it is
      // still ours to free.
      if (dtStatusFailed(mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
        dtFree(data);
        dtFreeNavMesh(mesh);
        return "Detour could not add a tile";
      }
    }

  dtNavMeshQuery* query = dtAllocNavMeshQuery();
  // 4096 is the size of the search's node pool; a search that runs out of nodes ends with a
  // partial path, which findPath turns down.
  if (!query || dtStatusFailed(query->init(mesh, 4096))) {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    return "Detour could not make the path query";
  }
  // Ownership passes to Impl only here; until this point each error return frees the mesh itself.
  impl_->mesh = mesh;
  impl_->query = query;
  return {};
}

namespace {

dtQueryFilter walkableFilter() {
  dtQueryFilter f;
  f.setIncludeFlags(kWalkableFlag);
  f.setExcludeFlags(0);
  return f;
}

}  // namespace

// `reach` is a half extent, and the vertical one is at least 4: a reach of 2 searches 4 up and
// down, a reach of 10 searches 10.
std::optional<glm::vec3> NavMesh::nearestPoint(const glm::vec3& p, float reach) const {
  if (!impl_->query) return std::nullopt;
  dtQueryFilter filter = walkableFilter();
  const float ext[3] = {reach, std::max(reach, 4.0f), reach};
  dtPolyRef ref = 0;
  float nearest[3];
  // Detour reports success even when no polygon is in the box, so the zero reference has to be
  // tested as well.
  if (dtStatusFailed(impl_->query->findNearestPoly(&p.x, ext, &filter, &ref, nearest)) || ref == 0) return std::nullopt;
  return glm::vec3(nearest[0], nearest[1], nearest[2]);
}

// Works in two stages: a corridor of polygons from start to end, then the corners of the line
// pulled tight through it. Both ends are snapped with the same extents as nearestPoint's default
// reach.
std::optional<std::vector<glm::vec3>> NavMesh::findPath(const glm::vec3& from, const glm::vec3& to) const {
  if (!impl_->query) return std::nullopt;
  dtNavMeshQuery& q = *impl_->query;
  dtQueryFilter filter = walkableFilter();
  const float ext[3] = {2.0f, 4.0f, 2.0f};
  dtPolyRef startRef = 0, endRef = 0;
  float start[3], end[3];
  if (dtStatusFailed(q.findNearestPoly(&from.x, ext, &filter, &startRef, start)) || !startRef) return std::nullopt;
  if (dtStatusFailed(q.findNearestPoly(&to.x, ext, &filter, &endRef, end)) || !endRef) return std::nullopt;
  // Also a limit on length: a corridor of more than 512 polygons is cut short, does not end at
  // `endRef` and so gives no path.
  constexpr int kMaxPolys = 512;
  dtPolyRef polys[kMaxPolys];
  int npolys = 0;
  if (dtStatusFailed(q.findPath(startRef, endRef, start, end, &filter, polys, &npolys, kMaxPolys)) || npolys == 0)
    return std::nullopt;
  // A partial path ends short of the goal: there is no way there.
  if (polys[npolys - 1] != endRef) return std::nullopt;
  float straight[kMaxPolys * 3];
  int nstraight = 0;
  // The corners include the snapped start and end, so two separate points within one polygon give
  // a path of just those two.
  q.findStraightPath(start, end, polys, npolys, straight, nullptr, nullptr, &nstraight, kMaxPolys);
  std::vector<glm::vec3> out;
  for (int i = 0; i < nstraight; ++i) out.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
  return out;
}

}  // namespace hb
