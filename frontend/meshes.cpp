#include "frontend/meshes.h"

#include "frontend/creature.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <tuple>

namespace hb::fe {

void MeshData::computeBounds() {
  if (vertices.empty()) {
    boundsMin = boundsMax = glm::vec3(0.0f);
    return;
  }
  boundsMin = boundsMax = vertices[0].position;
  for (const Vertex& v : vertices) {
    boundsMin = glm::min(boundsMin, v.position);
    boundsMax = glm::max(boundsMax, v.position);
  }
}

MeshData weldFlatFaces(const MeshData& mesh) {
  const auto& v = mesh.vertices;
  const auto& idx = mesh.indices;
  if (idx.empty() || idx.size() % 3 != 0) return {};
  auto sameFace = [](const Vertex& a, const Vertex& b) {
    return a.normal == b.normal && std::memcmp(a.colour, b.colour, sizeof a.colour) == 0 && a.bone[1] == b.bone[1];
  };
  for (size_t t = 0; t < idx.size(); t += 3)
    if (idx[t] >= v.size() || idx[t + 1] >= v.size() || idx[t + 2] >= v.size() || !sameFace(v[idx[t]], v[idx[t + 1]]) ||
        !sameFace(v[idx[t]], v[idx[t + 2]]))
      return {};

  using Key = std::array<float, 3>;
  using Face = std::tuple<float, float, float, uint32_t, uint8_t>;
  auto key = [](const glm::vec3& p) { return Key{p.x, p.y, p.z}; };
  auto faceOf = [](const Vertex& x) {
    uint32_t c = 0;
    std::memcpy(&c, x.colour, sizeof c);
    return Face{x.normal.x, x.normal.y, x.normal.z, c, x.bone[1]};
  };
  // A face is the triangles of one set of values. A corner all of its triangles meet at (a quad's
  // diagonal) can carry them alone; faces are matched to such corners so that no two want one.
  std::map<Face, std::vector<size_t>> faces;
  for (size_t t = 0; t < idx.size(); t += 3) faces[faceOf(v[idx[t]])].push_back(t);
  std::vector<std::pair<size_t, std::vector<Key>>> shared;  // a face's first triangle, its shared corners
  for (const auto& [face, tris] : faces) {
    std::vector<Key> common;
    for (int k = 0; k < 3; ++k) common.push_back(key(v[idx[tris[0] + k]].position));
    for (size_t t : tris) {
      std::erase_if(common, [&](const Key& c) {
        return c != key(v[idx[t]].position) && c != key(v[idx[t + 1]].position) && c != key(v[idx[t + 2]].position);
      });
    }
    if (!common.empty()) shared.emplace_back(tris[0], std::move(common));
  }
  std::map<Key, size_t> owner;  // corner -> index into shared
  std::function<bool(size_t, std::set<Key>&)> claim = [&](size_t f, std::set<Key>& seen) {
    for (const Key& c : shared[f].second) {
      if (!seen.insert(c).second) continue;
      auto it = owner.find(c);
      if (it == owner.end() || claim(it->second, seen)) {
        owner[c] = f;
        return true;
      }
    }
    return false;
  };
  for (size_t f = 0; f < shared.size(); ++f) {
    std::set<Key> seen;
    claim(f, seen);
  }

  MeshData out;
  std::map<Key, std::vector<uint32_t>> at;  // the welded vertices at each position
  auto add = [&](const Vertex& from) {
    out.vertices.push_back(from);
    const auto n = static_cast<uint32_t>(out.vertices.size() - 1);
    at[key(from.position)].push_back(n);
    return n;
  };
  out.indices.reserve(idx.size());
  for (const auto& [corner, f] : owner) {
    const size_t t = shared[f].first;
    for (int k = 0; k < 3; ++k)
      if (key(v[idx[t + k]].position) == corner) {
        add(v[idx[t + k]]);
        break;
      }
  }
  for (size_t t = 0; t < idx.size(); t += 3) {
    const Vertex& face = v[idx[t]];
    int last = -1;
    uint32_t lastVertex = 0;
    // A vertex that already carries the face's values, else a position no vertex took yet (the one
    // most of the face's triangles meet at), else a vertex of its own.
    for (int k = 0; k < 3 && last < 0; ++k)
      for (uint32_t w : at[key(v[idx[t + k]].position)])
        if (sameFace(out.vertices[w], face)) {
          last = k;
          lastVertex = w;
          break;
        }
    if (last < 0) {
      last = 0;
      for (int k = 0; k < 3; ++k)
        if (at[key(v[idx[t + k]].position)].empty()) {
          last = k;
          break;
        }
      lastVertex = add(v[idx[t + last]]);
    }
    for (int k = 1; k <= 3; ++k) {
      const int c = (last + k) % 3;
      if (c == last) {
        out.indices.push_back(lastVertex);
        continue;
      }
      const Vertex& corner = v[idx[t + c]];
      auto& there = at[key(corner.position)];
      out.indices.push_back(there.empty() ? add(corner) : there.front());
    }
  }
  out.boundsMin = mesh.boundsMin;
  out.boundsMax = mesh.boundsMax;
  return out;
}

namespace {

constexpr float kPi = glm::pi<float>();

glm::u8vec4 rgb(float r, float g, float b) {
  auto c = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return {c(r), c(g), c(b), 255};
}

// Adds parts to a mesh with the current colour and placement.
class Builder {
 public:
  glm::u8vec4 colour{255, 255, 255, 255};
  uint8_t tint = 255;  // how much the draw item's colour applies (hooves and skin stay as they are)
  glm::mat4 place{1.0f};

  uint32_t vertex(glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
    Vertex v;
    v.position = glm::vec3(place * glm::vec4(p, 1.0f));
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(place)));
    v.normal = glm::normalize(nm * n);
    v.uv = uv;
    v.colour[0] = colour.r;
    v.colour[1] = colour.g;
    v.colour[2] = colour.b;
    v.colour[3] = colour.a;
    v.bone[1] = tint;
    mesh.vertices.push_back(v);
    return static_cast<uint32_t>(mesh.vertices.size() - 1);
  }
  void tri(uint32_t a, uint32_t b, uint32_t c) {
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
  }

  // A flat quad a-b-c-d (any winding); `outward` says which side faces out.
  void flatQuad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 outward) {
    glm::vec3 n = glm::cross(c - a, d - b);
    if (glm::dot(n, outward) < 0.0f) {
      std::swap(b, d);
      n = -n;
    }
    float len = glm::length(n);
    if (len < 1e-9f) return;
    n /= len;
    uint32_t i0 = vertex(a, n, {0, 0}), i1 = vertex(b, n, {1, 0}), i2 = vertex(c, n, {1, 1}),
             i3 = vertex(d, n, {0, 1});
    tri(i0, i1, i2);
    tri(i0, i2, i3);
  }
  void flatTri(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 outward) {
    glm::vec3 n = glm::cross(b - a, c - a);
    if (glm::dot(n, outward) < 0.0f) {
      std::swap(b, c);
      n = -n;
    }
    float len = glm::length(n);
    if (len < 1e-9f) return;
    n /= len;
    tri(vertex(a, n, {0, 0}), vertex(b, n, {1, 0}), vertex(c, n, {0.5f, 1}));
  }

  // A six-sided block from eight corners: corner i has +x when bit 0 is set, +y for bit 1 and
  // +z for bit 2. Tapered and slanted blocks make most of the models.
  void block(const std::array<glm::vec3, 8>& c) {
    static constexpr int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                        {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    glm::vec3 centre(0.0f);
    for (const glm::vec3& p : c) centre += p * 0.125f;
    for (const auto& f : faces) {
      glm::vec3 fc = (c[f[0]] + c[f[1]] + c[f[2]] + c[f[3]]) * 0.25f;
      flatQuad(c[f[0]], c[f[1]], c[f[2]], c[f[3]], fc - centre);
    }
  }
  void box(glm::vec3 lo, glm::vec3 hi) {
    std::array<glm::vec3, 8> c;
    for (int i = 0; i < 8; ++i) c[i] = {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    block(c);
  }
  // A block whose bottom (y = y0) and top (y = y1) rectangles have their own centres and sizes.
  void taper(glm::vec3 bottomCentre, glm::vec2 bottomHalf, glm::vec3 topCentre, glm::vec2 topHalf) {
    std::array<glm::vec3, 8> c;
    for (int i = 0; i < 8; ++i) {
      bool top = (i & 2) != 0;
      glm::vec3 base = top ? topCentre : bottomCentre;
      glm::vec2 half = top ? topHalf : bottomHalf;
      c[i] = base + glm::vec3((i & 1) ? half.x : -half.x, 0.0f, (i & 4) ? half.y : -half.y);
    }
    block(c);
  }
  // A block between two end rectangles along z: rear (z0) and front (z1) each with centre and
  // half extents in x and y.
  void span(glm::vec3 rear, glm::vec2 rearHalf, glm::vec3 front, glm::vec2 frontHalf) {
    std::array<glm::vec3, 8> c;
    for (int i = 0; i < 8; ++i) {
      bool f = (i & 4) != 0;
      glm::vec3 base = f ? front : rear;
      glm::vec2 half = f ? frontHalf : rearHalf;
      c[i] = base + glm::vec3((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, 0.0f);
    }
    block(c);
  }

  // A square-sectioned block from point a to point b, half widths ra at a and rb at b: horns,
  // antlers, tails and snouts at any angle.
  void segment(glm::vec3 a, glm::vec3 b, glm::vec2 ra, glm::vec2 rb) {
    glm::vec3 dir = b - a;
    if (glm::dot(dir, dir) < 1e-10f) return;
    dir = glm::normalize(dir);
    glm::vec3 up = std::abs(dir.y) > 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    glm::vec3 side = glm::normalize(glm::cross(up, dir));
    glm::vec3 up2 = glm::cross(dir, side);
    std::array<glm::vec3, 8> c;
    for (int i = 0; i < 8; ++i) {
      bool end = (i & 4) != 0;
      glm::vec2 r = end ? rb : ra;
      c[i] = (end ? b : a) + side * ((i & 1) ? r.x : -r.x) + up2 * ((i & 2) ? r.y : -r.y);
    }
    block(c);
  }

  // A smooth-sided cylinder or cone (topRadius 0) along y from y0 to y1, closed at both ends
  // unless `closed` is false.
  void lathe(int segments, float r0, float r1, float y0, float y1, bool smooth = true, bool closed = true) {
    segments = std::max(segments, 3);
    float h = y1 - y0;
    // Side normal leans by the slope of the side.
    float slope = (r0 - r1) / h;
    uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
    if (r1 > 0.0f) {
      for (int i = 0; i <= segments; ++i) {
        float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        glm::vec3 dir(std::sin(a), 0.0f, std::cos(a));
        glm::vec3 n = glm::normalize(glm::vec3(dir.x, slope, dir.z));
        float u = static_cast<float>(i) / static_cast<float>(segments);
        vertex(dir * r0 + glm::vec3(0, y0, 0), n, {u, 0});
        vertex(dir * r1 + glm::vec3(0, y1, 0), n, {u, 1});
      }
      for (int i = 0; i < segments; ++i) {
        uint32_t b0 = first + 2 * i, t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
        tri(b0, b1, t1);
        tri(b0, t1, t0);
      }
    } else {
      // Cone: one tip vertex per segment so each carries its own side normal.
      for (int i = 0; i < segments; ++i) {
        float a0 = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        float a1 = 2.0f * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
        float am = 0.5f * (a0 + a1);
        glm::vec3 d0(std::sin(a0), 0, std::cos(a0)), d1(std::sin(a1), 0, std::cos(a1)),
            dm(std::sin(am), 0, std::cos(am));
        glm::vec3 n0 = glm::normalize(glm::vec3(d0.x, slope, d0.z));
        glm::vec3 n1 = glm::normalize(glm::vec3(d1.x, slope, d1.z));
        glm::vec3 nm = glm::normalize(glm::vec3(dm.x, slope, dm.z));
        if (!smooth) n0 = n1 = nm;
        uint32_t b0 = vertex(d0 * r0 + glm::vec3(0, y0, 0), n0, {0, 0});
        uint32_t b1 = vertex(d1 * r0 + glm::vec3(0, y0, 0), n1, {1, 0});
        uint32_t t = vertex(glm::vec3(0, y1, 0), nm, {0.5f, 1});
        tri(b0, b1, t);
      }
    }
    if (!closed) return;
    disc(segments, r0, y0, false);
    if (r1 > 0.0f) disc(segments, r1, y1, true);
  }
  void disc(int segments, float r, float y, bool up) {
    glm::vec3 n(0, up ? 1.0f : -1.0f, 0);
    uint32_t centre = vertex({0, y, 0}, n, {0.5f, 0.5f});
    uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
    for (int i = 0; i < segments; ++i) {
      float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
      vertex({std::sin(a) * r, y, std::cos(a) * r}, n, {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
    }
    for (int i = 0; i < segments; ++i) {
      uint32_t a = first + i, b = first + (i + 1) % segments;
      if (up)
        tri(centre, a, b);
      else
        tri(centre, b, a);
    }
  }
  void sphere(int segments, int rings, glm::vec3 centre, glm::vec3 radii) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
    for (int r = 0; r <= rings; ++r) {
      float v = static_cast<float>(r) / static_cast<float>(rings);
      float phi = v * kPi;  // 0 at the top
      for (int s = 0; s <= segments; ++s) {
        float u = static_cast<float>(s) / static_cast<float>(segments);
        float theta = u * 2.0f * kPi;
        glm::vec3 d(std::sin(phi) * std::sin(theta), std::cos(phi), std::sin(phi) * std::cos(theta));
        vertex(centre + d * radii, glm::normalize(d / radii), {u, 1.0f - v});
      }
    }
    uint32_t row = static_cast<uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r) {
      for (int s = 0; s < segments; ++s) {
        uint32_t a = first + r * row + s, b = a + 1, c = a + row, d = c + 1;
        if (r != 0) tri(a, c, b);
        if (r != rings - 1) tri(b, c, d);
      }
    }
  }

  MeshData take() {
    mesh.computeBounds();
    return std::move(mesh);
  }

 private:
  MeshData mesh;
};

}  // namespace

MeshData makeBox() {
  Builder b;
  b.box(glm::vec3(-0.5f), glm::vec3(0.5f));
  return b.take();
}

MeshData makeSphere(int segments, int rings) {
  Builder b;
  b.sphere(segments, rings, glm::vec3(0.0f), glm::vec3(0.5f));
  return b.take();
}

MeshData makeCylinder(int segments) {
  Builder b;
  b.lathe(segments, 0.5f, 0.5f, -0.5f, 0.5f);
  return b.take();
}

MeshData makeCone(int segments) {
  Builder b;
  b.lathe(segments, 0.5f, 0.0f, -0.5f, 0.5f);
  return b.take();
}

MeshData makePlane() {
  Builder b;
  glm::vec3 n(0, 1, 0);
  uint32_t a = b.vertex({-0.5f, 0, 0.5f}, n, {0, 0});
  uint32_t c = b.vertex({0.5f, 0, 0.5f}, n, {1, 0});
  uint32_t d = b.vertex({0.5f, 0, -0.5f}, n, {1, 1});
  uint32_t e = b.vertex({-0.5f, 0, -0.5f}, n, {0, 1});
  b.tri(a, c, d);
  b.tri(a, d, e);
  return b.take();
}

MeshData makeRing(int segments, int sides, float tube) {
  segments = std::max(segments, 3);
  sides = std::max(sides, 3);
  Builder b;
  const float major = 0.5f - tube;
  for (int i = 0; i <= segments; ++i) {
    float u = static_cast<float>(i) / static_cast<float>(segments);
    float a = u * 2.0f * kPi;
    glm::vec3 radial(std::cos(a), std::sin(a), 0.0f);
    for (int j = 0; j <= sides; ++j) {
      float v = static_cast<float>(j) / static_cast<float>(sides);
      float t = v * 2.0f * kPi;
      glm::vec3 n = radial * std::cos(t) + glm::vec3(0, 0, 1) * std::sin(t);
      b.vertex(radial * major + n * tube, n, {u * 8.0f, v});
    }
  }
  uint32_t row = static_cast<uint32_t>(sides + 1);
  for (int i = 0; i < segments; ++i) {
    for (int j = 0; j < sides; ++j) {
      uint32_t p = i * row + j, q = p + row;
      b.tri(p, q, q + 1);
      b.tri(p, q + 1, p + 1);
    }
  }
  return b.take();
}

MeshData makeTerrain(const std::vector<float>& heights, int cols, int rows, float cellSize, float uvTile) {
  MeshData m;
  if (cols < 2 || rows < 2 || heights.size() != static_cast<size_t>(cols) * static_cast<size_t>(rows) ||
      !(cellSize > 0.0f)) {
    return m;
  }
  if (!(uvTile > 0.0f)) uvTile = 1.0f;
  auto h = [&](int c, int r) {
    c = std::clamp(c, 0, cols - 1);
    r = std::clamp(r, 0, rows - 1);
    return heights[static_cast<size_t>(r) * cols + c];
  };
  float x0 = -0.5f * cellSize * static_cast<float>(cols - 1);
  float z0 = -0.5f * cellSize * static_cast<float>(rows - 1);
  m.vertices.reserve(static_cast<size_t>(cols) * rows);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      Vertex v;
      v.position = {x0 + cellSize * c, h(c, r), z0 + cellSize * r};
      float dx = (h(c + 1, r) - h(c - 1, r)) / (cellSize * static_cast<float>(std::min(c + 1, cols - 1) - std::max(c - 1, 0)));
      float dz = (h(c, r + 1) - h(c, r - 1)) / (cellSize * static_cast<float>(std::min(r + 1, rows - 1) - std::max(r - 1, 0)));
      v.normal = glm::normalize(glm::vec3(-dx, 1.0f, -dz));
      v.uv = {v.position.x / uvTile, v.position.z / uvTile};
      m.vertices.push_back(v);
    }
  }
  m.indices.reserve(static_cast<size_t>(cols - 1) * (rows - 1) * 6);
  for (int r = 0; r + 1 < rows; ++r) {
    for (int c = 0; c + 1 < cols; ++c) {
      uint32_t a = static_cast<uint32_t>(r * cols + c), b = a + 1, d = a + cols, e = d + 1;
      // +z rows: a-d-e-b is counter-clockwise seen from above.
      m.indices.insert(m.indices.end(), {a, d, e, a, e, b});
    }
  }
  m.computeBounds();
  return m;
}

// The horse and the rider are skinned creatures, meshed from their body descriptions.
MeshData makeHorse() { return horseCreature().mesh(); }

MeshData makeTree() {
  Builder b;
  b.colour = rgb(0.45f, 0.32f, 0.2f);
  b.lathe(6, 0.16f, 0.11f, 0.0f, 1.3f);
  b.colour = rgb(0.2f, 0.48f, 0.2f);
  b.lathe(8, 1.25f, 0.0f, 0.9f, 2.9f, false);
  b.colour = rgb(0.25f, 0.56f, 0.24f);
  b.lathe(8, 0.95f, 0.0f, 2.0f, 3.9f, false);
  return b.take();
}

// The tree as it is seen from afar: the same trunk and two tiers with fewer sides and without the
// ends nobody sees from there.
MeshData makeFarTree() {
  Builder b;
  b.colour = rgb(0.45f, 0.32f, 0.2f);
  b.lathe(3, 0.16f, 0.11f, 0.0f, 1.3f, true, false);
  b.colour = rgb(0.2f, 0.48f, 0.2f);
  b.lathe(6, 1.25f, 0.0f, 0.9f, 2.9f, false, false);
  b.colour = rgb(0.25f, 0.56f, 0.24f);
  b.lathe(6, 0.95f, 0.0f, 2.0f, 3.9f, false, false);
  return b.take();
}

MeshData makeRider() { return riderCreature().mesh(); }

MeshData makeFence() {
  Builder b;
  b.colour = rgb(0.6f, 0.44f, 0.3f);
  for (float x : {-1.0f, 1.0f}) b.box({x - 0.07f, 0.0f, -0.07f}, {x + 0.07f, 1.25f, 0.07f});
  b.colour = rgb(0.68f, 0.5f, 0.34f);
  for (float y : {0.5f, 0.98f}) b.box({-1.0f, y - 0.07f, -0.04f}, {1.0f, y + 0.07f, 0.04f});
  return b.take();
}

MeshData makeHurdle() {
  Builder b;
  // Wings: a post with a foot at each end.
  for (float x : {-1.05f, 1.05f}) {
    b.colour = rgb(0.95f, 0.95f, 0.95f);
    b.box({x - 0.05f, 0.0f, -0.05f}, {x + 0.05f, 1.35f, 0.05f});
    b.colour = rgb(0.55f, 0.55f, 0.58f);
    b.box({x - 0.08f, 0.0f, -0.35f}, {x + 0.08f, 0.08f, 0.35f});
  }
  // Striped poles.
  for (float y : {0.55f, 1.05f}) {
    const int stripes = 6;
    for (int i = 0; i < stripes; ++i) {
      float x0 = -1.0f + 2.0f * static_cast<float>(i) / stripes, x1 = -1.0f + 2.0f * static_cast<float>(i + 1) / stripes;
      b.colour = (i % 2 == 0) ? rgb(0.85f, 0.15f, 0.12f) : rgb(0.97f, 0.97f, 0.97f);
      b.box({x0, y - 0.045f, -0.045f}, {x1, y + 0.045f, 0.045f});
    }
  }
  return b.take();
}

MeshData makeRamp() {
  Builder b;
  b.colour = rgb(0.62f, 0.48f, 0.34f);
  const float w = 1.0f, l = 1.5f, h = 1.0f;
  glm::vec3 bl(-w, 0, -l), br(w, 0, -l), fl(-w, 0, l), fr(w, 0, l), tl(-w, h, l), tr(w, h, l);
  b.flatQuad(bl, br, fr, fl, {0, -1, 0});
  b.flatQuad(bl, br, tr, tl, {0, 1, -1});
  b.flatQuad(fl, fr, tr, tl, {0, 0, 1});
  b.flatTri(bl, fl, tl, {-1, 0, 0});
  b.flatTri(br, fr, tr, {1, 0, 0});
  return b.take();
}

MeshData makeGable() {
  Builder b;
  // A triangular prism filling the unit box: the base spans the bottom, the ridge runs along z at
  // the top, so scaling it to a roof's width, rise and depth closes the roof's ends.
  glm::vec3 bl(-0.5f, -0.5f, -0.5f), br(0.5f, -0.5f, -0.5f), fl(-0.5f, -0.5f, 0.5f), fr(0.5f, -0.5f, 0.5f);
  glm::vec3 rb(0.0f, 0.5f, -0.5f), rf(0.0f, 0.5f, 0.5f);
  b.flatQuad(bl, br, fr, fl, {0, -1, 0});
  b.flatQuad(bl, fl, rf, rb, {-1, 1, 0});
  b.flatQuad(br, fr, rf, rb, {1, 1, 0});
  b.flatTri(bl, br, rb, {0, 0, -1});
  b.flatTri(fl, fr, rf, {0, 0, 1});
  return b.take();
}

namespace {
// The horse's back under the saddle, from the barrel's rings: the section's centre height and
// half width and height at a point along the body (z forward).
struct BackSection {
  float y, halfX, halfY;
};
BackSection backAt(float z) {
  static constexpr float kRings[][4] = {{-0.7f, 1.3f, 0.28f, 0.29f}, {-0.36f, 1.24f, 0.28f, 0.3f},
                                        {0.0f, 1.2f, 0.3f, 0.34f},   {0.34f, 1.23f, 0.29f, 0.35f},
                                        {0.6f, 1.28f, 0.25f, 0.31f}};
  size_t i = 0;
  while (i + 2 < std::size(kRings) && z > kRings[i + 1][0]) ++i;
  const float* a = kRings[i];
  const float* b = kRings[i + 1];
  const float t = std::clamp((z - a[0]) / (b[0] - a[0]), 0.0f, 1.0f);
  return {a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t, a[3] + (b[3] - a[3]) * t};
}

// A shell lying on the horse's back: from angle a0 to a1 round the barrel (0 is the spine, + the
// right flank), from `inner` to `outer` off the coat, between z0 and z1 (from the seat).
void backShell(Builder& b, float a0, float a1, int arcSteps, float inner, float outer, float z0, float z1, int zSteps) {
  auto at = [](float angle, float off, float z) {
    BackSection s = backAt(z + kHorseSaddleZ);
    return glm::vec3(std::sin(angle) * (s.halfX + off), s.y + std::cos(angle) * (s.halfY + off), z + kHorseSaddleZ);
  };
  for (int k = 0; k < zSteps; ++k) {
    const float za = z0 + (z1 - z0) * static_cast<float>(k) / zSteps;
    const float zb = z0 + (z1 - z0) * static_cast<float>(k + 1) / zSteps;
    for (int i = 0; i < arcSteps; ++i) {
      const float aa = a0 + (a1 - a0) * static_cast<float>(i) / arcSteps;
      const float ab = a0 + (a1 - a0) * static_cast<float>(i + 1) / arcSteps;
      std::array<glm::vec3, 8> c;
      for (int n = 0; n < 8; ++n) c[n] = at((n & 1) ? ab : aa, (n & 2) ? outer : inner, (n & 4) ? zb : za);
      b.block(c);
    }
  }
}
}  // namespace

MeshData makeSaddle() {
  Builder b;
  // The seat over the spine, dipping between a raised cantle behind and a lower pommel in front,
  // and a flap on each side where the rider's leg lies; it sits on the horse's back in the horse's
  // model space.
  backShell(b, -0.72f, 0.72f, 8, 0.018f, 0.05f, -0.12f, 0.2f, 2);
  backShell(b, -0.55f, 0.55f, 6, 0.018f, 0.15f, -0.22f, -0.12f, 1);  // cantle
  backShell(b, -0.42f, 0.42f, 4, 0.018f, 0.11f, 0.2f, 0.28f, 1);     // pommel
  for (float side : {-1.0f, 1.0f}) backShell(b, side * 0.72f, side * 1.12f, 3, 0.018f, 0.036f, -0.06f, 0.2f, 1);
  // Stirrups: a leather hanging from each flap, a metal tread at its foot.
  for (float side : {-1.0f, 1.0f}) {
    const BackSection s = backAt(0.1f + kHorseSaddleZ);
    const float x = side * (s.halfX + 0.04f), top = s.y + std::cos(1.12f) * s.halfY;
    b.colour = rgb(0.55f, 0.55f, 0.56f);
    b.tint = 0;
    b.box(glm::vec3(x - 0.012f, top - 0.43f, 0.08f + kHorseSaddleZ), glm::vec3(x + 0.012f, top - 0.4f, 0.2f + kHorseSaddleZ));
    b.colour = rgb(1, 1, 1);
    b.tint = 255;
    b.box(glm::vec3(x - 0.01f, top - 0.4f, 0.13f + kHorseSaddleZ), glm::vec3(x + 0.01f, top, 0.16f + kHorseSaddleZ));
  }
  return b.take();
}

MeshData makeSaddleCloth() {
  Builder b;
  // A pad under the saddle, longer than it and hanging a hand down each flank.
  backShell(b, -1.3f, 1.3f, 12, 0.004f, 0.016f, -0.3f, 0.36f, 3);
  return b.take();
}

MeshData makeBucket() {
  Builder b;
  // A pail 0.8 m tall with a rim, an opening that reads dark and a wire handle.
  b.colour = rgb(0.36f, 0.52f, 0.74f);
  b.lathe(14, 0.38f, 0.5f, 0.0f, 0.8f);
  b.colour = rgb(0.78f, 0.8f, 0.84f);
  b.lathe(14, 0.53f, 0.53f, 0.74f, 0.82f);
  b.colour = rgb(0.12f, 0.13f, 0.16f);
  b.tint = 0;
  b.lathe(14, 0.49f, 0.49f, 0.8f, 0.826f);
  b.colour = rgb(0.7f, 0.72f, 0.76f);
  const int steps = 8;
  for (int i = 0; i < steps; ++i) {
    float a0 = kPi * static_cast<float>(i) / steps, a1 = kPi * static_cast<float>(i + 1) / steps;
    glm::vec3 p0(std::cos(a0) * 0.52f, 0.8f + std::sin(a0) * 0.45f, 0.0f);
    glm::vec3 p1(std::cos(a1) * 0.52f, 0.8f + std::sin(a1) * 0.45f, 0.0f);
    b.span(p0, {0.02f, 0.02f}, p1, {0.02f, 0.02f});
  }
  return b.take();
}

MeshData makeHeart() {
  Builder b;
  // Two round lobes over a point, about 1 m across, facing +z and -z alike.
  b.colour = rgb(0.93f, 0.2f, 0.36f);
  b.sphere(10, 7, {-0.24f, 0.12f, 0.0f}, {0.3f, 0.3f, 0.18f});
  b.sphere(10, 7, {0.24f, 0.12f, 0.0f}, {0.3f, 0.3f, 0.18f});
  b.place = glm::scale(glm::rotate(glm::mat4(1.0f), kPi, glm::vec3(0, 0, 1)), glm::vec3(1.0f, 1.0f, 0.36f));
  b.lathe(12, 0.52f, 0.0f, -0.08f, 0.55f);
  return b.take();
}

MeshData makeBubble() {
  Builder b;
  // A pale sphere with a bright highlight where the sun catches it.
  b.colour = rgb(0.82f, 0.92f, 1.0f);
  b.sphere(12, 8, {0, 0, 0}, {0.5f, 0.5f, 0.5f});
  b.colour = rgb(1, 1, 1);
  b.tint = 0;
  b.sphere(6, 4, {-0.18f, 0.24f, -0.3f}, {0.11f, 0.08f, 0.06f});
  return b.take();
}

MeshData makeGrains() {
  Builder b;
  // A low mound of feed that fills the bucket's width: a flat cake with lumps on top.
  b.colour = rgb(0.9f, 0.76f, 0.4f);
  b.lathe(12, 0.5f, 0.42f, 0.0f, 0.12f);
  for (int i = 0; i < 9; ++i) {
    float a = 2.0f * kPi * static_cast<float>(i) / 9.0f, r = (i % 3 == 0) ? 0.12f : 0.3f;
    b.sphere(5, 3, {std::sin(a) * r, 0.12f, std::cos(a) * r}, {0.12f, 0.06f, 0.12f});
  }
  return b.take();
}

MeshData makeFarMesh(MeshKind kind) {
  if (kind == MeshKind::Tree) return makeFarTree();
  if (const Creature* c = creatureFor(kind)) return c->farMesh();
  return {};
}

float farMeshShare(MeshKind kind) {
  if (kind == MeshKind::Tree) return 0.085f;
  return creatureFor(kind) ? 0.06f : 0.0f;
}

MeshData makeBuiltinMesh(MeshKind kind) {
  switch (kind) {
    case MeshKind::Box: return makeBox();
    case MeshKind::Sphere: return makeSphere();
    case MeshKind::Cylinder: return makeCylinder();
    case MeshKind::Cone: return makeCone();
    case MeshKind::Plane: return makePlane();
    case MeshKind::Ring: return makeRing();
    case MeshKind::Horse: return makeHorse();
    case MeshKind::Tree: return makeTree();
    case MeshKind::Rider: return makeRider();
    case MeshKind::Fence: return makeFence();
    case MeshKind::Hurdle: return makeHurdle();
    case MeshKind::Ramp: return makeRamp();
    case MeshKind::Gable: return makeGable();
    case MeshKind::Saddle: return makeSaddle();
    case MeshKind::SaddleCloth: return makeSaddleCloth();
    case MeshKind::Bucket: return makeBucket();
    case MeshKind::Heart: return makeHeart();
    case MeshKind::Bubble: return makeBubble();
    case MeshKind::Grains: return makeGrains();
    case MeshKind::Rabbit:
    case MeshKind::Fox:
    case MeshKind::Deer:
    case MeshKind::Ibex:
    case MeshKind::Sheep:
    case MeshKind::Bear:
    case MeshKind::Moose:
    case MeshKind::Pig: return animalCreature(kind)->mesh();
    case MeshKind::Terrain:
    case MeshKind::Custom:
    case MeshKind::Count: break;
  }
  return {};
}

}  // namespace hb::fe
