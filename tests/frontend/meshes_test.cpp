// The generated meshes: valid indices, unit normals, outward winding (back faces are culled, so a
// flipped face is a hole in the world), closed solids and low vertex counts.
#include "frontend/meshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace hb::fe {
namespace {

using Key = std::tuple<long, long, long>;
Key quantise(glm::vec3 p) {
  return {std::lround(p.x * 1000.0f), std::lround(p.y * 1000.0f), std::lround(p.z * 1000.0f)};
}

// Each directed edge of a closed, consistently wound surface meets its reverse exactly as often.
// Returns the number of edges without a partner.
int openEdges(const MeshData& m) {
  std::map<std::pair<Key, Key>, int> edges;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    Key k[3];
    for (int i = 0; i < 3; ++i) k[i] = quantise(m.vertices[m.indices[t + i]].position);
    if (k[0] == k[1] || k[1] == k[2] || k[0] == k[2]) continue;  // degenerate, adds nothing
    for (int i = 0; i < 3; ++i) edges[{k[i], k[(i + 1) % 3]}] += 1;
  }
  int open = 0;
  for (const auto& [e, n] : edges) {
    auto rev = edges.find({e.second, e.first});
    int back = rev == edges.end() ? 0 : rev->second;
    if (n != back) open += std::abs(n - back);
  }
  return open;
}

double signedVolume(const MeshData& m) {
  double v = 0.0;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    glm::dvec3 a = m.vertices[m.indices[t]].position, b = m.vertices[m.indices[t + 1]].position,
               c = m.vertices[m.indices[t + 2]].position;
    v += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  return v;
}

struct Case {
  const char* name;
  MeshData (*make)();
  bool closed;   // every part is a closed solid
  size_t maxVertices;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

MeshData sphere() { return makeSphere(); }
MeshData cylinder() { return makeCylinder(); }
MeshData cone() { return makeCone(); }
MeshData ring() { return makeRing(); }

const Case kCases[] = {
    {"box", makeBox, true, 24},           {"sphere", sphere, true, 200},   {"cylinder", cylinder, true, 120},
    {"cone", cone, true, 120},            {"plane", makePlane, false, 4},  {"ring", ring, true, 200},
    {"horse", makeHorse, true, 1600},      {"tree", makeTree, true, 200},   {"rider", makeRider, true, 700},
    {"fence", makeFence, true, 120},      {"hurdle", makeHurdle, true, 500}, {"ramp", makeRamp, true, 24},
    {"gable", makeGable, true, 18},  {"saddle", makeSaddle, false, 900}, {"saddlecloth", makeSaddleCloth, true, 900},
    {"bucket", makeBucket, true, 400},    {"heart", makeHeart, true, 300},   {"bubble", makeBubble, true, 200},
    {"grains", makeGrains, true, 300},
    // The wild animals are skinned creatures: their budgets are in the creature tests.
    {"rabbit", [] { return makeBuiltinMesh(MeshKind::Rabbit); }, true, 20000},
    {"fox", [] { return makeBuiltinMesh(MeshKind::Fox); }, true, 20000},
    {"deer", [] { return makeBuiltinMesh(MeshKind::Deer); }, true, 20000},
    {"ibex", [] { return makeBuiltinMesh(MeshKind::Ibex); }, true, 20000},
    {"sheep", [] { return makeBuiltinMesh(MeshKind::Sheep); }, true, 20000},
    {"bear", [] { return makeBuiltinMesh(MeshKind::Bear); }, true, 20000},
    {"moose", [] { return makeBuiltinMesh(MeshKind::Moose); }, true, 20000},
    {"pig", [] { return makeBuiltinMesh(MeshKind::Pig); }, true, 20000},
};

class BuiltinMesh : public ::testing::TestWithParam<Case> {};

TEST_P(BuiltinMesh, IsValidLowPolyAndFacesOutwards) {
  const Case& c = GetParam();
  MeshData m = c.make();
  ASSERT_FALSE(m.vertices.empty());
  ASSERT_FALSE(m.indices.empty());
  EXPECT_EQ(m.indices.size() % 3, 0u);
  EXPECT_LE(m.vertices.size(), c.maxVertices) << "low-poly budget";
  for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());
  for (const Vertex& v : m.vertices) {
    ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-3f);
    ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z));
  }
  // Each non-degenerate triangle's winding agrees with its vertex normals.
  int disagree = 0, triangles = 0;
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    const Vertex &a = m.vertices[m.indices[t]], &b = m.vertices[m.indices[t + 1]], &d = m.vertices[m.indices[t + 2]];
    glm::vec3 n = glm::cross(b.position - a.position, d.position - a.position);
    if (glm::length(n) < 1e-7f) continue;
    ++triangles;
    if (glm::dot(n, a.normal + b.normal + d.normal) <= 0.0f) ++disagree;
  }
  EXPECT_GT(triangles, 0);
  EXPECT_EQ(disagree, 0) << "triangles wound against their normals";
  if (c.closed) {
    EXPECT_EQ(openEdges(m), 0) << "the surface has holes or inconsistent winding";
    EXPECT_GT(signedVolume(m), 0.0) << "the solid is inside out";
  }
  // Bounds are filled in and hold every vertex.
  for (const Vertex& v : m.vertices) {
    ASSERT_TRUE(glm::all(glm::greaterThanEqual(v.position, m.boundsMin - 1e-5f)));
    ASSERT_TRUE(glm::all(glm::lessThanEqual(v.position, m.boundsMax + 1e-5f)));
  }
}

// A flat-shaded draw reads a triangle's values at its last corner only: welded, every triangle
// keeps its corners and winding, and its last corner carries the face's normal, colour and tint.
TEST_P(BuiltinMesh, WeldedFlatFacesKeepEachTriangleAndItsValues) {
  const MeshData m = GetParam().make();
  const MeshData w = weldFlatFaces(m);
  if (w.vertices.empty()) return;  // not flat-faced
  ASSERT_EQ(w.indices.size(), m.indices.size());
  EXPECT_LE(w.vertices.size(), m.vertices.size());
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    const Vertex& face = m.vertices[m.indices[t]];
    const Vertex& last = w.vertices[w.indices[t + 2]];
    ASSERT_EQ(last.normal, face.normal) << "triangle " << t / 3;
    ASSERT_EQ(std::vector<uint8_t>(last.colour, last.colour + 4), std::vector<uint8_t>(face.colour, face.colour + 4));
    ASSERT_EQ(last.bone[1], face.bone[1]);
    bool turned = false;
    for (int r = 0; r < 3 && !turned; ++r) {
      turned = true;
      for (int k = 0; k < 3; ++k)
        turned = turned && w.vertices[w.indices[t + k]].position == m.vertices[m.indices[t + (k + r) % 3]].position;
    }
    ASSERT_TRUE(turned) << "triangle " << t / 3 << " lost a corner or its winding";
  }
}

INSTANTIATE_TEST_SUITE_P(All, BuiltinMesh, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Meshes, FlatFacesWeldToSharedCornersAndSmoothOnesDoNot) {
  // Six faces each give one of the eight corners their values.
  EXPECT_EQ(weldFlatFaces(makeBox()).vertices.size(), 8u);
  EXPECT_TRUE(weldFlatFaces(makeSphere()).vertices.empty());
  MeshData bent = makePlane();
  bent.vertices[1].colour[0] = 10;  // one corner of a triangle coloured apart: not flat
  EXPECT_TRUE(weldFlatFaces(bent).vertices.empty());
}

TEST(Meshes, TheTackFitsTheHorsesBack) {
  const MeshData horse = makeHorse(), saddle = makeSaddle(), cloth = makeSaddleCloth();
  for (const MeshData* m : {&saddle, &cloth}) {
    // no wider than the horse (a stirrup may hang a hand off its side)
    EXPECT_LE(m->boundsMax.x, horse.boundsMax.x + 0.06f);
    EXPECT_GE(m->boundsMin.x, horse.boundsMin.x - 0.06f);
    EXPECT_GT(m->boundsMin.z, -0.6f);
    EXPECT_LT(m->boundsMax.z, 0.6f) << "on the back, behind the withers";
  }
  // The seat carries the rider: its cantle stands a little above the rider's seat.
  EXPECT_GT(saddle.boundsMax.y, kHorseSaddleHeight + 0.05f);
  EXPECT_LT(saddle.boundsMax.y, kHorseSaddleHeight + 0.25f);
  // The cloth covers the back and hangs a little down the flanks, not to the belly.
  EXPECT_LT(cloth.boundsMin.y, kHorseSaddleHeight - 0.15f);
  EXPECT_GT(cloth.boundsMin.y, 1.1f);
  EXPECT_GT(cloth.boundsMax.y, kHorseSaddleHeight);
}

TEST(Meshes, PrimitivesHaveTheirDocumentedSizes) {
  auto extent = [](const MeshData& m) { return m.boundsMax - m.boundsMin; };
  EXPECT_NEAR(extent(makeBox()).x, 1.0f, 1e-5f);
  // A gable fills the unit box as a box does, so a roof's width and rise scale it onto the body.
  EXPECT_NEAR(extent(makeGable()).x, 1.0f, 1e-5f);
  EXPECT_NEAR(makeGable().boundsMax.y, 0.5f, 1e-5f);
  EXPECT_NEAR(makeGable().boundsMin.y, -0.5f, 1e-5f);
  EXPECT_NEAR(extent(makeSphere()).y, 1.0f, 1e-5f);
  EXPECT_NEAR(makeCone().boundsMax.y, 0.5f, 1e-5f);
  EXPECT_NEAR(makeCone().boundsMin.y, -0.5f, 1e-5f);
  EXPECT_NEAR(extent(makeRing()).x, 1.0f, 1e-3f);
  EXPECT_GT(extent(makeRing()).z, 0.09f) << "a hoop standing in the XY plane";
  EXPECT_LT(extent(makeRing()).z, 0.125f);
  // Models stand on their origin.
  for (MeshData m : {makeHorse(), makeTree(), makeFence(), makeHurdle(), makeRamp()})
    EXPECT_NEAR(m.boundsMin.y, 0.0f, 1e-4f);
  MeshData horse = makeHorse();
  EXPECT_GT(horse.boundsMax.z, 1.2f) << "the horse faces +z: its head is forward";
  EXPECT_LT(horse.boundsMin.z, -0.8f);
}

TEST(Meshes, TerrainFollowsTheHeightsWithSlopedNormals) {
  // A ramp rising along x: height = x.
  const int cols = 5, rows = 4;
  const float cell = 2.0f;
  std::vector<float> h(cols * rows);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) h[r * cols + c] = static_cast<float>(c) * cell;
  MeshData m = makeTerrain(h, cols, rows, cell, 4.0f);
  ASSERT_EQ(m.vertices.size(), static_cast<size_t>(cols * rows));
  EXPECT_EQ(m.indices.size(), static_cast<size_t>((cols - 1) * (rows - 1) * 6));
  EXPECT_NEAR(m.boundsMin.x, -4.0f, 1e-5f) << "centred on the origin";
  EXPECT_NEAR(m.boundsMax.z, 3.0f, 1e-5f);
  for (const Vertex& v : m.vertices) {
    EXPECT_NEAR(v.normal.x, -std::sqrt(0.5f), 1e-4f) << "a 45 degree slope up towards +x";
    EXPECT_NEAR(v.normal.y, std::sqrt(0.5f), 1e-4f);
  }
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    glm::vec3 a = m.vertices[m.indices[t]].position, b = m.vertices[m.indices[t + 1]].position,
              c = m.vertices[m.indices[t + 2]].position;
    EXPECT_GT(glm::cross(b - a, c - a).y, 0.0f) << "terrain triangles face up";
  }
}

TEST(Meshes, TerrainRefusesBadGrids) {
  EXPECT_TRUE(makeTerrain({1, 2, 3}, 2, 2, 1.0f).vertices.empty()) << "too few heights";
  EXPECT_TRUE(makeTerrain({1, 2}, 2, 1, 1.0f).vertices.empty()) << "one row";
  EXPECT_TRUE(makeTerrain({1, 2, 3, 4}, 2, 2, 0.0f).vertices.empty()) << "zero cell size";
  EXPECT_FALSE(makeTerrain({1, 2, 3, 4}, 2, 2, 1.0f).vertices.empty());
}

TEST(Gait, StrideRateFollowsSpeedAndPhaseWraps) {
  EXPECT_EQ(gaitStrideRate(0.0f), 0.0f) << "a standing horse does not step";
  EXPECT_GT(gaitStrideRate(7.0f), gaitStrideRate(1.3f));
  EXPECT_EQ(gaitStrideRate(-3.0f), gaitStrideRate(3.0f)) << "backing up steps too";
  float p = 0.0f;
  for (int i = 0; i < 600; ++i) p = advanceGaitPhase(p, 7.0f, 1.0f / 60.0f);
  EXPECT_GE(p, 0.0f);
  EXPECT_LT(p, 1.0f);
  EXPECT_EQ(advanceGaitPhase(0.3f, 0.0f, 1.0f), 0.3f);
}

}  // namespace
}  // namespace hb::fe
