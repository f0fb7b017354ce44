/*
 * Describes a horse and its rider as tapered tubes and ellipsoids hung on bones, turns such a
 * description into a skinned mesh, and works out each bone's turn from how the creature is moving.
 * Meshing goes through one mesher that gathers vertices and triangles, then derives the normals
 * once the last triangle is in. Posing keeps no state between calls: speed selects a blend of
 * gaits, and the stride phase, jump and idle movement shape it into a Pose, which boneMatrices()
 * chains into one matrix per bone. The rider's pose recomputes the horse's from the same motion,
 * so both must be given the same values. Bone order in the skeletons has to match the index enums
 * used by the pose code.
 */
#include "frontend/creature.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace hb::fe {

// A linear search that gives the first match when names repeat, and -1 when there is none. The
// result is the same index that Bone::parent and Pose::turn use.
int Skeleton::find(std::string_view name) const {
  for (size_t i = 0; i < bones.size(); ++i)
    if (name == bones[i].name) return static_cast<int>(i);
  return -1;
}

namespace {

constexpr float kTau = glm::two_pi<float>();

glm::u8vec4 rgb(float r, float g, float b) {
  // Clamping comes first because a float outside a byte's range has no defined conversion. Adding
  // 0.5 rounds to nearest: 0.2 gives 51.5, stored as 51.
  auto c = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return {c(r), c(g), c(b), 255};
}

// Catmull-Rom through p0..p3, between p1 and p2.
template <typename T>
T spline(const T& p0, const T& p1, const T& p2, const T& p3, float t) {
  // At t = 0 this comes to p1 and at t = 1 to p2, so neighbouring spans meet exactly. In between
  // the curve can overshoot its points, which matters for sizes.
  float t2 = t * t, t3 = t2 * t;
  return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

// Gathers all parts of one body into a single mesh. Normals need every triangle, so take() comes
// last; it moves the mesh out and leaves nothing to add to.
class BodyMesher {
 public:
  // Detail can only reduce what the description asks for. The floor of 0.1 keeps zero or negative
  // values out of the ring and side counts.
  explicit BodyMesher(float detail) : detail_(std::clamp(detail, 0.1f, 1.0f)) {}

  void loft(const Loft& l) {
    const int n = static_cast<int>(l.rings.size());
    // One ring spans no length, so there is no tube to build and nothing is added.
    if (n < 2) return;
    // Thin parts keep up to six sides even from afar: fewer would flatten them into slivers.
    const int seg = std::max({static_cast<int>(std::lround(static_cast<float>(l.segments) * detail_)),
                              std::min(l.segments, 6), 3});
    // A cross-section after subdivision: w is the share of bone b, and bone a takes the rest.
    struct Ring {
      glm::vec3 c;
      glm::vec2 half;
      int a, b;
      float w;
    };
    std::vector<Ring> rings;
    // Each span is cut into this many steps. A subdivide of 2 gives 3 steps at full detail, so
    // four rings become 3 * 3 + 1 = 10; at detail 0.4 it is floor(0.8) + 1 = 1 and only the given
    // rings remain.
    const int steps = static_cast<int>(std::floor(static_cast<float>(std::max(l.subdivide, 0)) * detail_)) + 1;
    for (int i = 0; i + 1 < n; ++i) {
      // The spline needs a neighbour on both sides of the span; at either end of the tube the end
      // ring stands in for the missing one.
      const LoftRing& r0 = l.rings[std::max(i - 1, 0)];
      const LoftRing& r1 = l.rings[i];
      const LoftRing& r2 = l.rings[i + 1];
      const LoftRing& r3 = l.rings[std::min(i + 2, n - 1)];
      for (int s = 0; s < steps; ++s) {
        float t = static_cast<float>(s) / static_cast<float>(steps);
        Ring r;
        r.c = spline(r0.centre, r1.centre, r2.centre, r3.centre, t);
        // The floor stops an overshooting spline from giving a zero or negative size, which would
        // pinch the tube shut or turn it inside out.
        r.half = glm::max(spline(r0.half, r1.half, r2.half, r3.half, t), glm::vec2(0.004f));
        r.a = r1.bone;
        r.b = r2.bone;
        // Eases from the first ring's bone to the second's, so the skin bends across a joint
        // instead of creasing. Halfway, t = 0.5 gives an even 0.5. With a single step t is only 0,
        // and each ring follows its own bone alone.
        r.w = r1.bone == r2.bone ? 0.0f : t * t * (3.0f - 2.0f * t);
        rings.push_back(r);
      }
    }
    // Each span stops short of t = 1 because the next one begins there, so the last ring has to be
    // added by hand.
    rings.push_back({l.rings.back().centre, l.rings.back().half, l.rings.back().bone, l.rings.back().bone, 0.0f});

    const uint32_t first = static_cast<uint32_t>(mesh_.vertices.size());
    const int m = static_cast<int>(rings.size());
    std::vector<glm::vec3> dirs(m);
    for (int j = 0; j < m; ++j) {
      // The direction of the tube at a ring runs from the ring before to the ring after, or along
      // the one span there is at an end. Coinciding centres fall back to +z, as normalising a zero
      // vector gives no direction.
      glm::vec3 d = rings[std::min(j + 1, m - 1)].c - rings[std::max(j - 1, 0)].c;
      dirs[j] = glm::length(d) > 1e-6f ? glm::normalize(d) : glm::vec3(0, 0, 1);
      // The x axis with its part along the tube removed, so half.x measures sideways and half.y
      // the other way across: height on the barrel, front to back on a leg. A tube running along x
      // leaves nothing over and takes z instead.
      glm::vec3 side = glm::vec3(1, 0, 0) - dirs[j] * dirs[j].x;
      side = glm::length(side) > 1e-4f ? glm::normalize(side) : glm::vec3(0, 0, 1);
      glm::vec3 up = glm::cross(dirs[j], side);
      for (int k = 0; k < seg; ++k) {
        float a = kTau * static_cast<float>(k) / static_cast<float>(seg);
        glm::vec3 p = rings[j].c + side * (std::cos(a) * rings[j].half.x) + up * (std::sin(a) * rings[j].half.y);
        vertex(p, l, rings[j].a, rings[j].b, rings[j].w);
      }
    }
    // Vertices lie ring after ring, seg to a ring. The modulo joins the last side to the first
    // without a doubled seam: with 14 sides, at(2, 14) is first + 28, the same vertex as at(2, 0).
    auto at = [&](int j, int k) { return first + static_cast<uint32_t>(j * seg + (k % seg)); };
    for (int j = 0; j + 1 < m; ++j) {
      // A point on the axis between the two rings, which tells tri() which side is inside.
      glm::vec3 mid = 0.5f * (rings[j].c + rings[j + 1].c);
      for (int k = 0; k < seg; ++k) {
        tri(at(j, k), at(j, k + 1), at(j + 1, k + 1), mid);
        tri(at(j, k), at(j + 1, k + 1), at(j + 1, k), mid);
      }
    }
    // Closes an end with a fan round a pole, pushed out by roundEnds times the smaller half-size.
    // The inside point is set back at least 0.3 of that size: on a flat cap the pole lies in the
    // ring's own plane, and a point there could not tell outward from inward.
    auto cap = [&](int j, float sign) {
      float r = std::min(rings[j].half.x, rings[j].half.y);
      glm::vec3 pole = rings[j].c + dirs[j] * (sign * r * l.roundEnds);
      uint32_t c = vertex(pole, l, rings[j].a, rings[j].b, rings[j].w);
      glm::vec3 inside = rings[j].c - dirs[j] * (sign * r * std::max(l.roundEnds, 0.3f));
      for (int k = 0; k < seg; ++k) tri(c, at(j, k), at(j, k + 1), inside);
    };
    if (l.capStart) cap(0, -1.0f);
    if (l.capEnd) cap(m - 1, 1.0f);
  }

  void blob(const Blob& b) {
    // Reduced detail of any degree takes the coarse grid: 4 rows of 5 vertices make 20, against 7
    // rows of 8, or 56, at full detail.
    const int seg = detail_ < 1.0f ? 5 : 8, rows = detail_ < 1.0f ? 3 : 6;
    const uint32_t first = static_cast<uint32_t>(mesh_.vertices.size());
    // Only carries region and colour, so that vertex() can serve tubes and ellipsoids alike.
    Loft style;
    style.region = b.region;
    style.colour = b.colour;
    for (int r = 0; r <= rows; ++r) {
      float phi = glm::pi<float>() * static_cast<float>(r) / rows;
      for (int s = 0; s < seg; ++s) {
        float th = kTau * static_cast<float>(s) / seg;
        glm::vec3 d(std::sin(phi) * std::sin(th), std::cos(phi), std::sin(phi) * std::cos(th));
        vertex(b.centre + d * b.radii, style, b.bone, b.bone, 0.0f);
      }
    }
    for (int r = 0; r < rows; ++r)
      for (int s = 0; s < seg; ++s) {
        // The quad's corners, with the column after the last wrapping to the first. In the top and
        // bottom rows one side shrinks to the pole, so one of the two triangles has almost no area
        // and tri() drops it.
        uint32_t a = first + r * seg + s, c = first + r * seg + (s + 1) % seg, d = a + seg, e = c + seg;
        tri(a, d, e, b.centre);
        tri(a, e, c, b.centre);
      }
  }

  MeshData take() {
    // Smooth normals: each vertex takes the area-weighted normals of the faces round it.
    std::vector<glm::vec3> sum(mesh_.vertices.size(), glm::vec3(0.0f));
    for (size_t i = 0; i + 2 < mesh_.indices.size(); i += 3) {
      uint32_t a = mesh_.indices[i], b = mesh_.indices[i + 1], c = mesh_.indices[i + 2];
      // The cross product's length is twice the triangle's area, so adding it without normalising
      // gives large faces their greater weight.
      glm::vec3 n = glm::cross(mesh_.vertices[b].position - mesh_.vertices[a].position,
                               mesh_.vertices[c].position - mesh_.vertices[a].position);
      sum[a] += n;
      sum[b] += n;
      sum[c] += n;
    }
    // A vertex that no triangle uses, or whose faces cancel out, has no direction to normalise and
    // gets straight up.
    for (size_t i = 0; i < sum.size(); ++i)
      mesh_.vertices[i].normal = glm::length(sum[i]) > 1e-12f ? glm::normalize(sum[i]) : glm::vec3(0, 1, 0);
    mesh_.computeBounds();
    return std::move(mesh_);
  }

 private:
  // Packs the skinning data into bytes: first bone, a flag that is 0 for the Fixed region and 255
  // otherwise, second bone, and the second bone's share of 255. Bones 3 and 4 with w = 0.75 are
  // stored as 4, then 3 with 0.25 * 255, rounded to 64. The region number travels in uv.x.
  uint32_t vertex(glm::vec3 p, const Loft& l, int a, int b, float w) {
    Vertex v;
    v.position = p;
    v.uv = {static_cast<float>(l.region), 0.0f};
    std::memcpy(v.colour, &l.colour, 4);
    // Keep the heavier bone first.
    if (w > 0.5f) {
      std::swap(a, b);
      w = 1.0f - w;
    }
    v.bone[0] = static_cast<uint8_t>(a);
    v.bone[1] = l.region == SkinRegion::Fixed ? 0 : 255;
    v.bone[2] = static_cast<uint8_t>(b);
    v.bone[3] = static_cast<uint8_t>(std::lround(std::clamp(w, 0.0f, 1.0f) * 255.0f));
    mesh_.vertices.push_back(v);
    return static_cast<uint32_t>(mesh_.vertices.size() - 1);
  }
  // A triangle turned to face away from `inside`.
  void tri(uint32_t a, uint32_t b, uint32_t c, glm::vec3 inside) {
    // These references stay valid because only the index list grows here.
    const glm::vec3 &pa = mesh_.vertices[a].position, &pb = mesh_.vertices[b].position, &pc = mesh_.vertices[c].position;
    glm::vec3 n = glm::cross(pb - pa, pc - pa);
    // The length of n is twice the area, so this drops slivers too thin to give a dependable
    // facing or normal.
    if (glm::dot(n, n) < 1e-16f) return;
    // A normal pointing towards the inside point means the winding is backwards, and swapping two
    // corners reverses it. Callers may therefore pass corners in either order.
    if (glm::dot(n, (pa + pb + pc) / 3.0f - inside) < 0.0f) std::swap(b, c);
    mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
  }

  float detail_ = 1.0f;
  MeshData mesh_;
};

}  // namespace

MeshData meshBody(const BodyDescription& body, float detail) {
  BodyMesher m(detail);
  for (const Loft& l : body.lofts) m.loft(l);
  for (const Blob& b : body.blobs) m.blob(b);
  return m.take();
}

// Gives the matrices that carry rest-pose vertices to their posed place. With every turn at
// identity they hold only the root shift, and the mesh keeps its modelled shape.
void boneMatrices(const Skeleton& skeleton, const Pose& pose, std::array<glm::mat4, kMaxCreatureBones>& out) {
  // Slots past the skeleton's last bone stay identity. Bones beyond kMaxCreatureBones are left
  // out.
  out.fill(glm::mat4(1.0f));
  const size_t n = std::min(skeleton.bones.size(), static_cast<size_t>(kMaxCreatureBones));
  for (size_t i = 0; i < n; ++i) {
    const Bone& b = skeleton.bones[i];
    // Joints are given in model space, so each bone turns about its own: move the joint to the
    // origin, turn, move back. With a joint at (0, 1, 0) and a pitch of 90 degrees, a hoof at (0,
    // 0, 0) swings to (0, 1, -1), which is backwards.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), b.joint) * glm::mat4_cast(pose.turn[i]) *
                      glm::translate(glm::mat4(1.0f), -b.joint);
    // Bones come after their parents.
    glm::mat4 parent = b.parent >= 0 && static_cast<size_t>(b.parent) < i ? out[b.parent]
                                                                           : glm::translate(glm::mat4(1.0f), pose.rootShift);
    // The bone's own turn applies first and its parent's matrix after, so a turned neck takes the
    // head and ears along.
    out[i] = parent * local;
  }
}

// ---- gaits ----

GaitWeights gaitWeights(float speed) {
  // Going backwards takes the same gait as going forwards at that speed.
  float s = std::abs(speed);
  auto ramp = [](float x, float a, float b) { return std::clamp((x - a) / (b - a), 0.0f, 1.0f); };
  GaitWeights w;
  float moving = ramp(s, 0.05f, 0.6f);
  // The ramps must not overlap: each gait is full before the next sets in, which is what makes the
  // five weights add up to 1. At 3.75 the trot ramp is 0.5, giving walk 0.5 and trot 0.5; at 7.15
  // trot and canter share evenly.
  float trot = ramp(s, 3.0f, 4.5f), canter = ramp(s, 6.5f, 7.8f), gallop = ramp(s, 9.8f, 11.2f);
  w.stand = 1.0f - moving;
  w.gallop = moving * gallop;
  w.canter = moving * canter * (1.0f - gallop);
  w.trot = moving * trot * (1.0f - canter);
  w.walk = moving * (1.0f - trot);
  return w;
}

// The point in the stride, as a fraction, at which the leg's stance begins. legAt() measures the
// leg's own cycle from it.
float footfall(Gait gait, int leg) {
  // Legs FL, FR, HL, HR. The walk goes hind, fore on the same side; the trot in diagonal pairs;
  // the canter (right lead) in three beats with the left diagonal together; the gallop in four.
  static constexpr float table[4][4] = {{0.25f, 0.75f, 0.0f, 0.5f},
                                        {0.0f, 0.5f, 0.5f, 0.0f},
                                        {0.33f, 0.62f, 0.0f, 0.33f},
                                        {0.42f, 0.54f, 0.0f, 0.12f}};
  // The leg is clamped but the gait is not, so the order of the Gait values must match the rows.
  return table[static_cast<int>(gait)][std::clamp(leg, 0, 3)];
}

// The fraction of the stride a hoof spends on the ground. At the gallop the last hoof lands at
// 0.54 and leaves at 0.84, so all four are in the air for the remaining 0.16.
float stanceShare(Gait gait) {
  static constexpr float share[4] = {0.62f, 0.42f, 0.38f, 0.3f};
  return share[static_cast<int>(gait)];
}

namespace {

// Using floor wraps negative phases too: -0.25 becomes 0.75.
float fract(float x) { return x - std::floor(x); }
// Callers pass values far outside 0 to 1 and rely on the clamp to hold the ends.
float smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}
// Angles are in radians and +z is forward. A positive pitch tips what stands above the joint
// forward, swings what hangs below it back, and lowers the nose of the body.
glm::quat pitch(float a) { return glm::angleAxis(a, glm::vec3(1, 0, 0)); }
glm::quat yaw(float a) { return glm::angleAxis(a, glm::vec3(0, 1, 0)); }
glm::quat roll(float a) { return glm::angleAxis(a, glm::vec3(0, 0, 1)); }

// A leg's three angles (positive sends the hoof back) at one gait.
struct LegAngles {
  float upper = 0, lower = 0, pastern = 0;
  LegAngles& operator+=(const LegAngles& o) {
    upper += o.upper;
    lower += o.lower;
    pastern += o.pastern;
    return *this;
  }
  LegAngles operator*(float w) const { return {upper * w, lower * w, pastern * w}; }
  LegAngles operator+(const LegAngles& o) const { return {upper + o.upper, lower + o.lower, pastern + o.pastern}; }
};

// Finds where the leg is in its own cycle, then treats it as standing or swinging. At the trot, FR
// lands at 0.5; at phase 0.71 it is 0.21 in, half of its 0.42 stance, so the upper leg is upright.
LegAngles legAt(Gait gait, int leg, float phase) {
  // Per gait, how far the leg swings either way and how strongly it folds, in radians.
  static constexpr float reach[4] = {0.3f, 0.4f, 0.46f, 0.55f};
  static constexpr float fold[4] = {0.7f, 1.2f, 1.2f, 1.45f};
  const int g = static_cast<int>(gait);
  const bool hind = leg >= 2;
  const float share = stanceShare(gait);
  const float u = fract(phase - footfall(gait, leg));
  LegAngles a;
  if (u < share) {
    // On the ground: the hoof stays put while the body passes over it.
    float t = u / share;
    // Moves evenly from -reach, in front, to +reach, behind, as the ground passes at a steady
    // pace.
    a.upper = (-1.0f + 2.0f * t) * reach[g];
    a.pastern = -0.25f * std::sin(glm::pi<float>() * t) * (hind ? 0.8f : 1.0f);
  } else {
    float t = (u - share) / (1.0f - share);
    // Brings the leg forward again from +reach to -reach, exactly where the stance ends and
    // begins, so there is no jump. The folding follows a half sine that is zero at both ends for
    // the same reason.
    a.upper = (1.0f - 2.0f * smooth(t)) * reach[g];
    float lift = std::sin(glm::pi<float>() * t);
    // The knee folds the fore hoof back; the hock brings the hind hoof forward and up.
    a.lower = hind ? -0.85f * fold[g] * lift : fold[g] * lift;
    a.pastern = 0.6f * fold[g] * lift;
  }
  return a;
}

// A slow, seeded wander between 0 and 1 for idle shifts.
float wander(float time, uint32_t seed, float period) {
  // The modulo keeps the offset small enough for float precision. The two waves reach 0.3 and 0.2
  // at most, which keeps the sum within 0 to 1, and their uneven ratio hides the repeat.
  float s = static_cast<float>(seed % 997) * 0.37f;
  float x = time / period + s;
  return 0.5f + 0.3f * std::sin(x * kTau) + 0.2f * std::sin(x * kTau * 2.31f + s);
}

// How far into the jump the creature is: 0 take-off .. 0.5 the top .. 1 touching down; the
// share of the jump in the pose; how much the landing still shows.
struct JumpState {
  float weight = 0, progress = 0, gather = 0, land = 0;
};
JumpState jumpState(const CreatureMotion& m) {
  JumpState j;
  constexpr float kTakeOffSpeed = 8.0f;
  if (m.airTime >= 0.0f) {
    // A negative airTime means on the ground. The jump pose starts at half weight on take-off and
    // is complete after 0.04 seconds.
    j.weight = smooth(m.airTime / 0.08f + 0.5f);
    float v = std::clamp(m.verticalSpeed / kTakeOffSpeed, -1.0f, 1.0f);
    // Progress follows vertical speed, not time, so it suits jumps of different heights. A speed
    // of 8 gives 0, 4 gives 0.25, 0 gives the top at 0.5, and -8 or faster holds at 1.
    j.progress = v >= 0.0f ? 0.5f * (1.0f - v) : 0.5f + 0.5f * -v;
    j.gather = 1.0f - smooth(m.airTime / 0.18f);
  } else if (m.sinceLanding < 0.35f) {
    // Fades over 0.35 seconds after touchdown, with at most 0.6 of the pose so that the gait shows
    // through.
    j.land = 1.0f - smooth(m.sinceLanding / 0.35f);
    j.weight = j.land * 0.6f;
    j.progress = 1.0f;
  }
  return j;
}

}  // namespace

Pose poseHorse(const CreatureMotion& m) {
  using namespace horse;
  Pose p;
  const GaitWeights w = gaitWeights(m.speed);
  const float phase = fract(m.gaitPhase);
  // One full turn per stride. Terms on 2 * stride therefore come twice a stride, as the two-beat
  // trot needs.
  const float stride = kTau * phase;
  const float moving = 1.0f - w.stand;

  // Legs: each gait's angles, blended by speed.
  LegAngles legs[4];
  // The stand weight adds nothing here, so a standing horse starts from straight legs.
  for (int leg = 0; leg < 4; ++leg) {
    legs[leg] += legAt(Gait::Walk, leg, phase) * w.walk;
    legs[leg] += legAt(Gait::Trot, leg, phase) * w.trot;
    legs[leg] += legAt(Gait::Canter, leg, phase) * w.canter;
    legs[leg] += legAt(Gait::Gallop, leg, phase) * w.gallop;
  }

  // Standing: the weight shifts off one hind leg now and then, the head drops to graze, the ears
  // and tail flick.
  const float still = w.stand;
  // Stays at zero while the wander is below 0.55 and is full from 0.75, which turns a continuous
  // wave into occasional rests. Grazing works alike from 0.62, with another seed and period so the
  // two do not go together.
  float rest = smooth((wander(m.time, m.seed, 11.0f) - 0.55f) * 5.0f) * still;
  // The resting hind leg changes every 11 seconds. With a seed of 7 it is leg 2 for the first 11
  // seconds, then leg 3.
  int restLeg = (static_cast<int>(m.time / 11.0f + static_cast<float>(m.seed % 7)) % 2) ? 3 : 2;
  legs[restLeg].lower -= 0.45f * rest;
  legs[restLeg].pastern += 0.7f * rest;
  legs[restLeg].upper -= 0.06f * rest;
  float graze = smooth((wander(m.time, m.seed + 3, 17.0f) - 0.62f) * 6.0f) * still;

  // Jumping: gather with the hind legs under, fly with the forelegs folded, reach for the ground.
  const JumpState j = jumpState(m);
  if (j.weight > 0.0f) {
    float up = 1.0f - smooth((j.progress - 0.35f) / 0.4f);  // forelegs tucked early, reaching late
    LegAngles fore{-0.55f * up - 0.3f * (1.0f - up), 1.7f * up + 0.1f, 0.7f * up};
    // At take-off the hind legs are straight and swept back by 0.7; as the gather fades they come
    // forward and fold.
    LegAngles hind{0.7f * j.gather + (-0.15f) * (1.0f - j.gather), -0.9f * (1.0f - j.gather) * (1.0f - j.land),
                   0.5f * (1.0f - j.gather)};
    // On landing, fixed angles replace the flight pose, and the fading weight hands the legs back
    // to the gait.
    if (j.land > 0.0f) {
      fore = {-0.2f, 0.0f, -0.2f};
      hind = {-0.35f, -0.3f, 0.2f};
    }
    for (int leg = 0; leg < 4; ++leg) legs[leg] = legs[leg] * (1.0f - j.weight) + (leg < 2 ? fore : hind) * j.weight;
  }
  // Written only now, once gait, rest and jump have all had their say. Each angle is relative to
  // the bone above it.
  for (int leg = 0; leg < 4; ++leg) {
    p.turn[legBone(leg, 0)] = pitch(legs[leg].upper);
    p.turn[legBone(leg, 1)] = pitch(legs[leg].lower);
    p.turn[legBone(leg, 2)] = pitch(legs[leg].pastern);
  }

  // The body: a nod in the walk, a bob in the trot, a rock in the canter and gallop.
  float bodyPitch = (w.canter * 0.07f + w.gallop * 0.06f) * std::sin(stride + 0.6f);
  float bob = -0.02f * w.walk * std::cos(2.0f * stride) - 0.045f * w.trot * std::cos(2.0f * stride) -
              0.05f * (w.canter + w.gallop) * std::cos(stride);
  float bodyRoll = 0.03f * w.walk * std::sin(stride) - 0.03f * rest + std::clamp(m.turnRate, -2.0f, 2.0f) * -0.04f * moving;
  if (j.weight > 0.0f) {
    // Negative raises the front: -0.25 at full gather, level at the top, then nose down to 0.22 at
    // touchdown.
    float nose = j.progress < 0.5f ? -0.3f * (1.0f - 2.0f * j.progress) * (1.0f - j.gather) - 0.25f * j.gather
                                   : 0.22f * (j.progress - 0.5f) * 2.0f;
    if (j.land > 0.0f) nose = 0.1f;
    bodyPitch = bodyPitch * (1.0f - j.weight) + nose * j.weight;
    bob = bob * (1.0f - j.weight) - 0.08f * j.land;
  }
  p.turn[Body] = yaw(0.0f) * pitch(bodyPitch) * roll(bodyRoll);
  // The body is the root bone, so this shift carries the whole horse, legs included.
  p.rootShift = {0.0f, bob - 0.025f * rest, 0.0f};

  // Head and neck: nods with the stride, stretch out at speed and over a jump, look into a turn.
  float nod = 0.07f * w.walk * std::sin(2.0f * stride) + 0.04f * w.trot * std::sin(2.0f * stride) +
              0.12f * (w.canter + w.gallop) * std::sin(stride + 2.2f);
  // The jump's share follows a half sine over its progress, so the neck reaches furthest at the
  // top.
  float stretch = 0.12f * w.canter + 0.3f * w.gallop + 0.35f * j.weight * std::sin(glm::pi<float>() * j.progress);
  float look = std::clamp(m.turnRate * 0.22f, -0.4f, 0.4f);
  float idleLook = still * 0.25f * (wander(m.time, m.seed + 11, 7.0f) - 0.5f);
  // Each neck bone takes half the sideways look. Since the second turns on top of the first, the
  // head ends up with all of it, at most 0.4 from a turn.
  p.turn[Neck1] = yaw(0.5f * (look + idleLook)) * pitch(nod + stretch + 0.95f * graze);
  p.turn[Neck2] = yaw(0.5f * (look + idleLook)) * pitch(0.5f * nod + 0.1f * stretch + 0.35f * graze);
  p.turn[Head] = pitch(-0.1f * stretch + 0.2f * graze - 0.12f * j.weight);
  auto flick = [&](uint32_t s) {
    // The first tenth of each 3.7-second cycle, 0.37 seconds, holds one flick. The right ear
    // passes a seed 5 higher, which moves its flick to another moment.
    float f = fract(m.time / 3.7f + static_cast<float>(s % 13) * 0.17f);
    return f < 0.1f ? std::sin(f / 0.1f * glm::pi<float>()) : 0.0f;
  };
  float earsBack = 0.45f * w.gallop + 0.3f * j.weight;
  p.turn[EarL] = pitch(earsBack + 0.5f * flick(m.seed) * still) * yaw(0.2f * flick(m.seed) * still);
  p.turn[EarR] = pitch(earsBack + 0.5f * flick(m.seed + 5) * still) * yaw(-0.2f * flick(m.seed + 5) * still);

  // Tail: carried higher the faster it goes, swaying with the stride, streaming over a jump,
  // following the body's bend through a turn and swishing while the horse stands.
  float lift = 0.18f * w.walk + 0.3f * w.trot + 0.5f * w.canter + 0.75f * w.gallop + 0.5f * j.weight;
  float sway = moving * 0.12f * std::sin(stride) - std::clamp(m.turnRate * 0.15f, -0.35f, 0.35f) * moving +
               still * 0.3f * std::sin(m.time * 2.6f) * smooth((wander(m.time, m.seed + 7, 9.0f) - 0.55f) * 5.0f);
  p.turn[Tail1] = yaw(sway) * pitch(lift);
  // Each tail bone lags the stride by another radian, so the bounce runs down the tail as a wave.
  p.turn[Tail2] = yaw(sway * 0.8f) * pitch(lift * 0.5f + 0.05f * moving * std::sin(stride - 1.0f));
  p.turn[Tail3] = yaw(sway * 0.6f) * pitch(lift * 0.35f + 0.08f * moving * std::sin(stride - 2.0f));
  return p;
}

// ---- the rider ----

namespace rider {
// These index the bones in the order makeRiderCreature() lists them. Each left bone is directly
// followed by its right one, so adding a side of 0 or 1 picks between them.
enum : int { Pelvis = 0, Spine, Head, UpperArmL, UpperArmR, ForearmL, ForearmR, ThighL, ThighR, ShinL, ShinR, kBones };
}

Pose poseRider(const CreatureMotion& m) {
  using namespace rider;
  Pose p;
  // The seat goes where the horse's back takes it.
  static const glm::vec3 seat(0.0f, kHorseSaddleHeight, kHorseSaddleZ);
  std::array<glm::mat4, kMaxCreatureBones> horseBones;
  boneMatrices(horseCreature().body.skeleton, poseHorse(m), horseBones);
  glm::mat4 back = horseBones[horse::Body];
  // Holds how far the saddle point has moved from its resting place, not the saddle's height
  // itself, because the rider is modelled with the seat at the origin.
  p.rootShift = glm::vec3(back * glm::vec4(seat, 1.0f)) - seat;
  glm::vec3 fwd = glm::mat3(back) * glm::vec3(0, 0, 1);
  // Recovers the angle from the turned forward direction with pitch()'s sign: nose down is
  // positive.
  float horsePitch = std::atan2(-fwd.y, fwd.z);

  const GaitWeights w = gaitWeights(m.speed);
  const float stride = kTau * fract(m.gaitPhase);
  const JumpState j = jumpState(m);
  // Rising to the trot, out of the saddle at the gallop and over a jump, leaning into turns.
  float post = w.trot * 0.07f * std::max(0.0f, std::sin(2.0f * stride));
  float twoPoint = w.gallop + 0.6f * w.canter;
  float jumpLean = j.weight * (j.progress < 0.7f ? 1.0f : 0.6f);
  // A full gallop lifts the seat by 0.07 and moves it back by 0.04, which offsets the forward
  // lean.
  p.rootShift += glm::vec3(0.0f, post + 0.07f * twoPoint + 0.06f * jumpLean, -0.04f * twoPoint);
  float lean = 0.06f + 0.08f * w.trot + 0.42f * twoPoint + 0.5f * jumpLean;
  float turnLean = std::clamp(m.turnRate * 0.08f, -0.2f, 0.2f);
  // The pelvis takes most of the horse's pitch but not all, and the spine and legs inherit it.
  p.turn[Pelvis] = pitch(horsePitch * 0.7f);
  p.turn[Spine] = yaw(turnLean) * pitch(lean) * roll(-turnLean * 0.5f);
  // The head stays up to look ahead, and into the turn.
  p.turn[Head] = yaw(turnLean * 1.5f) * pitch(-lean * 0.8f + 0.02f * std::sin(m.time * 0.7f));
  // Hands follow the horse's mouth: forward and lower as it stretches.
  float give = 0.12f * (w.canter + w.gallop) * std::sin(stride + 2.2f) + 0.25f * j.weight;
  for (int side = 0; side < 2; ++side) {
    // A negative pitch brings a hanging arm forward. The give uses the same size and phase as the
    // horse's canter and gallop nod, so hands and head move together.
    p.turn[UpperArmL + side] = pitch(-0.15f - give - 0.2f * twoPoint);
    p.turn[ForearmL + side] = pitch(0.1f * twoPoint);
    // Knees grip and heels sink when the seat rises.
    p.turn[ThighL + side] = pitch(-0.1f * twoPoint - 0.1f * jumpLean);
    // Opposes the thigh's turn, which the shin inherits; over a jump the two cancel, leaving the
    // lower leg at its angle to the pelvis.
    p.turn[ShinL + side] = pitch(0.15f * twoPoint + 0.1f * jumpLean);
  }
  return p;
}

// ---- bodies ----

namespace {

// Models the horse at rest in model space: hooves at y = 0, +z forward and the left side at
// negative x.
Creature makeHorseCreature() {
  using namespace horse;
  Creature c;
  BodyDescription& b = c.body;
  const float legX = 0.17f;
  b.skeleton.bones = {{"body", -1, {0, 1.22f, 0}},          {"neck1", Body, {0, 1.45f, 0.6f}},
                      {"neck2", Neck1, {0, 1.78f, 0.86f}},  {"head", Neck2, {0, 2.0f, 0.98f}},
                      {"tail1", Body, {0, 1.42f, -0.9f}},   {"tail2", Tail1, {0, 1.22f, -1.02f}},
                      {"tail3", Tail2, {0, 0.95f, -1.08f}}, {"earL", Head, {-0.055f, 2.07f, 0.98f}},
                      {"earR", Head, {0.055f, 2.07f, 0.98f}}};
  static const char* const legNames[4][3] = {{"upperFL", "lowerFL", "pasternFL"},
                                             {"upperFR", "lowerFR", "pasternFR"},
                                             {"upperHL", "lowerHL", "pasternHL"},
                                             {"upperHR", "lowerHR", "pasternHR"}};
  // The leg bones follow the nine listed above, three to a leg, and legBone() must give the same
  // positions: the last pastern is 9 + 3 * 3 + 2 = 20. Upper, lower, pastern order also keeps
  // parents before children.
  for (int leg = 0; leg < 4; ++leg) {
    float x = (leg % 2 == 0) ? -legX : legX;
    bool hind = leg >= 2;
    glm::vec3 top = hind ? glm::vec3(x, 1.2f, -0.58f) : glm::vec3(x, 1.12f, 0.52f);
    glm::vec3 knee = hind ? glm::vec3(x, 0.6f, -0.68f) : glm::vec3(x, 0.55f, 0.54f);
    glm::vec3 fetlock = hind ? glm::vec3(x, 0.21f, -0.62f) : glm::vec3(x, 0.21f, 0.55f);
    b.skeleton.bones.push_back({legNames[leg][0], Body, top});
    b.skeleton.bones.push_back({legNames[leg][1], legBone(leg, 0), knee});
    b.skeleton.bones.push_back({legNames[leg][2], legBone(leg, 1), fetlock});
  }

  const glm::u8vec4 white = rgb(1, 1, 1), hoof = rgb(0.2f, 0.18f, 0.16f), eye = rgb(0.05f, 0.04f, 0.04f),
                    muzzle = rgb(0.3f, 0.27f, 0.26f);
  auto loft = [&](std::vector<LoftRing> rings, int segments, int subdivide, SkinRegion region,
                  glm::u8vec4 colour = {255, 255, 255, 255}) {
    Loft l;
    l.rings = std::move(rings);
    l.segments = segments;
    l.subdivide = subdivide;
    l.region = region;
    l.colour = colour;
    b.lofts.push_back(std::move(l));
  };
  // Barrel from the croup to the breast: rounder at the hindquarters, deep at the girth.
  loft({{{0, 1.36f, -0.98f}, {0.1f, 0.1f}, Body},
        {{0, 1.33f, -0.9f}, {0.22f, 0.24f}, Body},
        {{0, 1.3f, -0.7f}, {0.28f, 0.29f}, Body},
        {{0, 1.24f, -0.36f}, {0.28f, 0.3f}, Body},
        {{0, 1.2f, 0.0f}, {0.3f, 0.34f}, Body},
        {{0, 1.23f, 0.34f}, {0.29f, 0.35f}, Body},
        {{0, 1.28f, 0.6f}, {0.25f, 0.31f}, Body},
        {{0, 1.3f, 0.76f}, {0.16f, 0.2f}, Body}},
       14, 1, SkinRegion::Coat);
  // An arched neck rising from the withers to the poll.
  loft({{{0, 1.3f, 0.5f}, {0.2f, 0.27f}, Neck1},
        {{0, 1.55f, 0.72f}, {0.15f, 0.22f}, Neck1},
        {{0, 1.8f, 0.87f}, {0.11f, 0.16f}, Neck2},
        {{0, 1.99f, 0.98f}, {0.095f, 0.12f}, Head}},
       12, 2, SkinRegion::Coat);
  // The head tapers from a broad forehead to the muzzle.
  loft({{{0, 2.06f, 0.92f}, {0.085f, 0.08f}, Head},
        {{0, 2.0f, 1.04f}, {0.11f, 0.13f}, Head},
        {{0, 1.88f, 1.22f}, {0.095f, 0.11f}, Head},
        {{0, 1.76f, 1.38f}, {0.078f, 0.088f}, Head}},
       12, 1, SkinRegion::Face);
  // Starts slightly inside the end of the head, at z 1.36 against 1.38, so no gap shows between
  // them.
  loft({{{0, 1.77f, 1.36f}, {0.08f, 0.09f}, Head},
        {{0, 1.7f, 1.47f}, {0.085f, 0.08f}, Head},
        {{0, 1.67f, 1.53f}, {0.062f, 0.055f}, Head}},
       12, 1, SkinRegion::Muzzle, muzzle);
  for (float side : {-1.0f, 1.0f}) {
    int ear = side < 0 ? EarL : EarR;
    loft({{{side * 0.055f, 2.05f, 0.98f}, {0.032f, 0.026f}, ear},
          {{side * 0.065f, 2.14f, 0.975f}, {0.028f, 0.02f}, ear},
          {{side * 0.072f, 2.22f, 0.965f}, {0.008f, 0.006f}, ear}},
         6, 0, SkinRegion::Coat);
    b.blobs.push_back({{side * 0.098f, 1.985f, 1.1f}, {0.022f, 0.026f, 0.03f}, Head, SkinRegion::Fixed, eye});
  }
  // Mane along the crest, and a forelock.
  loft({{{0, 1.58f, 0.5f}, {0.03f, 0.05f}, Neck1},
        {{0, 1.76f, 0.64f}, {0.04f, 0.075f}, Neck1},
        {{0, 1.95f, 0.8f}, {0.038f, 0.07f}, Neck2},
        {{0, 2.1f, 0.92f}, {0.03f, 0.05f}, Head}},
       6, 2, SkinRegion::Hair);
  loft({{{0, 2.1f, 0.96f}, {0.04f, 0.02f}, Head}, {{0, 2.05f, 1.08f}, {0.035f, 0.015f}, Head}}, 6, 0,
       SkinRegion::Hair);
  // A full tail that flows from the dock.
  loft({{{0, 1.42f, -0.92f}, {0.05f, 0.05f}, Tail1},
        {{0, 1.33f, -1.02f}, {0.075f, 0.07f}, Tail1},
        {{0, 1.1f, -1.08f}, {0.1f, 0.07f}, Tail2},
        {{0, 0.82f, -1.1f}, {0.11f, 0.065f}, Tail3},
        {{0, 0.58f, -1.08f}, {0.06f, 0.035f}, Tail3}},
       10, 1, SkinRegion::Hair);
  // Legs: forearm or gaskin, cannon, pastern and hoof.
  for (int leg = 0; leg < 4; ++leg) {
    float x = (leg % 2 == 0) ? -legX : legX;
    bool hind = leg >= 2;
    int up = legBone(leg, 0), low = legBone(leg, 1), pas = legBone(leg, 2);
    // The bone changes between neighbouring rings on either side of a joint, and the subdivided
    // ring between them shares both, which makes the knee and fetlock bend smoothly.
    std::vector<LoftRing> rings =
        hind ? std::vector<LoftRing>{{{x, 1.3f, -0.6f}, {0.118f, 0.196f}, up},
                                     {{x, 0.98f, -0.62f}, {0.100f, 0.149f}, up},
                                     {{x, 0.72f, -0.68f}, {0.059f, 0.086f}, up},
                                     {{x, 0.58f, -0.68f}, {0.054f, 0.069f}, low},
                                     {{x, 0.36f, -0.64f}, {0.042f, 0.051f}, low},
                                     {{x, 0.21f, -0.62f}, {0.052f, 0.057f}, pas},
                                     {{x, 0.1f, -0.6f}, {0.047f, 0.051f}, pas}}
             : std::vector<LoftRing>{{{x, 1.2f, 0.5f}, {0.106f, 0.149f}, up},
                                     {{x, 0.98f, 0.52f}, {0.088f, 0.109f}, up},
                                     {{x, 0.7f, 0.53f}, {0.059f, 0.069f}, up},
                                     {{x, 0.55f, 0.54f}, {0.059f, 0.064f}, low},
                                     {{x, 0.36f, 0.545f}, {0.044f, 0.051f}, low},
                                     {{x, 0.21f, 0.55f}, {0.052f, 0.057f}, pas},
                                     {{x, 0.1f, 0.565f}, {0.047f, 0.051f}, pas}};
    loft(rings, 12, 1, SkinRegion::Leg);
    float z = hind ? -0.595f : 0.57f;
    // The top ring sits a little above the leg's end to hide the seam, and the lowest is at ground
    // level.
    loft({{{x, 0.11f, z}, {0.05f, 0.055f}, pas},
          {{x, 0.05f, z}, {0.06f, 0.066f}, pas},
          {{x, 0.0f, z}, {0.065f, 0.072f}, pas}},
         12, 0, SkinRegion::Fixed, hoof);
    // Applies to the loft just added, so it must follow that call directly. A rounded end would
    // push the sole's pole below the ground.
    b.lofts.back().roundEnds = 0.0f;
  }
  (void)white;
  c.pose = poseHorse;
  return c;
}

Creature makeRiderCreature() {
  using namespace rider;
  Creature c;
  BodyDescription& b = c.body;
  // Seat at the origin, facing +z.
  b.skeleton.bones = {{"pelvis", -1, {0, 0.0f, 0}},           {"spine", Pelvis, {0, 0.14f, -0.02f}},
                      {"head", Spine, {0, 0.62f, 0.03f}},       {"upperArmL", Spine, {-0.22f, 0.54f, 0.0f}},
                      {"upperArmR", Spine, {0.22f, 0.54f, 0.0f}}, {"forearmL", UpperArmL, {-0.235f, 0.36f, 0.1f}},
                      {"forearmR", UpperArmR, {0.235f, 0.36f, 0.1f}}, {"thighL", Pelvis, {-0.15f, 0.05f, 0.0f}},
                      {"thighR", Pelvis, {0.15f, 0.05f, 0.0f}},  {"shinL", ThighL, {-0.3f, -0.08f, 0.3f}},
                      {"shinR", ThighR, {0.3f, -0.08f, 0.3f}}};
  const glm::u8vec4 trousers = rgb(0.86f, 0.8f, 0.68f), boots = rgb(0.14f, 0.12f, 0.1f),
                    skin = rgb(0.95f, 0.78f, 0.64f), helmet = rgb(0.15f, 0.15f, 0.2f);
  auto loft = [&](std::vector<LoftRing> rings, int segments, SkinRegion region, glm::u8vec4 colour = {255, 255, 255, 255}) {
    Loft l;
    l.rings = std::move(rings);
    l.segments = segments;
    l.subdivide = 1;
    l.region = region;
    l.colour = colour;
    b.lofts.push_back(std::move(l));
  };
  loft({{{0, -0.03f, -0.03f}, {0.15f, 0.1f}, Pelvis}, {{0, 0.08f, -0.03f}, {0.17f, 0.11f}, Pelvis},
        {{0, 0.18f, -0.02f}, {0.16f, 0.1f}, Spine}},
       10, SkinRegion::Fixed, trousers);
  loft({{{0, 0.12f, -0.02f}, {0.165f, 0.1f}, Spine},
        {{0, 0.36f, 0.0f}, {0.155f, 0.095f}, Spine},
        {{0, 0.55f, 0.02f}, {0.2f, 0.11f}, Spine},
        {{0, 0.64f, 0.03f}, {0.09f, 0.07f}, Spine}},
       10, SkinRegion::Coat);
  loft({{{0, 0.6f, 0.03f}, {0.045f, 0.045f}, Head}, {{0, 0.71f, 0.035f}, {0.05f, 0.05f}, Head}}, 8, SkinRegion::Fixed,
       skin);
  b.blobs.push_back({{0, 0.81f, 0.04f}, {0.11f, 0.13f, 0.12f}, Head, SkinRegion::Fixed, skin});
  // Larger than the head and set higher, it spans y 0.77 to 0.97 where the head spans 0.68 to
  // 0.94, so it covers the crown and leaves the lower face bare.
  b.blobs.push_back({{0, 0.87f, 0.025f}, {0.128f, 0.1f, 0.14f}, Head, SkinRegion::Fixed, helmet});
  for (int s = 0; s < 2; ++s) {
    float x = s == 0 ? -1.0f : 1.0f;
    int arm = UpperArmL + s, fore = ForearmL + s, thigh = ThighL + s, shin = ShinL + s;
    // The second ring lies at the elbow joint and already belongs to the forearm, so the bend is
    // blended along the upper arm.
    loft({{{x * 0.21f, 0.56f, 0.0f}, {0.055f, 0.055f}, arm},
          {{x * 0.235f, 0.36f, 0.1f}, {0.045f, 0.045f}, fore},
          {{x * 0.2f, 0.3f, 0.3f}, {0.038f, 0.038f}, fore}},
         10, SkinRegion::Coat);
    loft({{{x * 0.2f, 0.3f, 0.29f}, {0.035f, 0.04f}, fore}, {{x * 0.2f, 0.3f, 0.38f}, {0.035f, 0.04f}, fore}}, 6,
         SkinRegion::Fixed, skin);
    loft({{{x * 0.15f, 0.05f, -0.03f}, {0.08f, 0.085f}, thigh},
          {{x * 0.27f, -0.04f, 0.2f}, {0.07f, 0.07f}, thigh},
          {{x * 0.3f, -0.09f, 0.3f}, {0.06f, 0.06f}, shin}},
         10, SkinRegion::Fixed, trousers);
    // The last ring moves forward by 0.11 while dropping only 0.04, which turns the end of the
    // tube into a foot.
    loft({{{x * 0.3f, -0.06f, 0.3f}, {0.058f, 0.06f}, shin},
          {{x * 0.31f, -0.34f, 0.28f}, {0.055f, 0.055f}, shin},
          {{x * 0.31f, -0.56f, 0.25f}, {0.05f, 0.05f}, shin},
          {{x * 0.31f, -0.6f, 0.36f}, {0.045f, 0.035f}, shin}},
         10, SkinRegion::Fixed, boots);
  }
  c.pose = poseRider;
  return c;
}

}  // namespace

// Built on the first call and kept for the rest of the program, so references and pointers to it
// stay valid. The language makes that first call build it once even when threads race.
const Creature& horseCreature() {
  static const Creature c = makeHorseCreature();
  return c;
}
const Creature& riderCreature() {
  static const Creature c = makeRiderCreature();
  return c;
}

// Kinds other than horse and rider get whatever animalCreature() returns.
const Creature* creatureFor(MeshKind kind) {
  switch (kind) {
    case MeshKind::Horse: return &horseCreature();
    case MeshKind::Rider: return &riderCreature();
    default: return animalCreature(kind);
  }
}

// Apparent size shrinks in proportion to distance: height 2, focal 1.5 and distance 30 give 3 / 60
// = 0.05, below a share of 0.06. A distance of zero or less keeps full detail and avoids the
// division.
bool farEnoughForLowDetail(float height, float distance, float focal, float share) {
  return distance > 0.0f && height * focal / (2.0f * distance) < share;
}

}  // namespace hb::fe
