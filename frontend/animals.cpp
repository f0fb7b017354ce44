// The eight wild animals as creatures: one skeleton layout for all (body, neck, head, a tail in
// two, ears, four legs in three), each with its own proportions and the parts that make it read
// at a glance, and one pose function that walks, runs, fights and falls, with a few traits per
// kind (a rabbit hops, a bear rears, small animals change gait at lower speeds).
#include "frontend/creature.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace hb::fe {
namespace {

using namespace animal;

constexpr float kTau = glm::two_pi<float>();

glm::u8vec4 rgb(float r, float g, float b) {
  auto c = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return {c(r), c(g), c(b), 255};
}

float fract(float x) { return x - std::floor(x); }
float smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}
float ramp(float x, float a, float b) { return smooth((x - a) / (b - a)); }
glm::quat pitch(float a) { return glm::angleAxis(a, glm::vec3(1, 0, 0)); }
glm::quat yaw(float a) { return glm::angleAxis(a, glm::vec3(0, 1, 0)); }
glm::quat roll(float a) { return glm::angleAxis(a, glm::vec3(0, 0, 1)); }

// How a kind moves, beside its shape.
struct Style {
  float gaitScale = 1.0f;  // small animals trot and gallop at lower speeds than big ones
  float hop = 0.0f;        // 1: bounds with both pairs of legs together, arcing through the air
  float rear = 0.0f;       // 1: fights standing on its hind legs and swiping; 0: butts and bites
  float halfWidth = 0.2f;  // half the body's width: a dead animal rolls over its flank
  float height = 0.5f;     // the back's height, for how far it lunges and hops
  float headUp = 0.2f;     // how far a fallen animal's head stays upright (antlers off the ground)
  float paws = 0.0f;       // 1: the feet are paws, whose toes curl up as the foot lifts; 0: hooves flick back
};

// Where the legs and the body's joints are. Legs stand straight under their hips in the rest pose.
struct Frame {
  float x;                    // half the track width
  float frontZ, hindZ;        // where the legs stand
  float frontHip, hindHip;    // heights of the tops of the legs
  float frontKnee, hindKnee;  // heights of the knee and the hock
  float ankle;                // height of the fetlock or ankle
  glm::vec3 body, neck, head, tail1, tail2;
  glm::vec3 ear;              // the right ear's root; the left one mirrors it
};

// Proportions of one leg: half sizes (across, front to back) at the top, above the knee, at the
// knee, at the ankle; the foot's length forward (a paw, a rabbit's long hind foot).
struct LegLook {
  glm::vec2 top, thigh, knee, ankle;
  float footLength = 0.0f;
};

class AnimalBuilder {
 public:
  explicit AnimalBuilder(const Frame& f) : f_(f) {
    auto& bones = c_.body.skeleton.bones;
    bones = {{"body", -1, f.body},
             {"neck", Body, f.neck},
             {"head", Neck, f.head},
             {"tail1", Body, f.tail1},
             {"tail2", Tail1, f.tail2},
             {"earL", Head, {-f.ear.x, f.ear.y, f.ear.z}},
             {"earR", Head, f.ear}};
    static const char* const names[4][3] = {{"upperFL", "lowerFL", "footFL"},
                                            {"upperFR", "lowerFR", "footFR"},
                                            {"upperHL", "lowerHL", "footHL"},
                                            {"upperHR", "lowerHR", "footHR"}};
    for (int leg = 0; leg < 4; ++leg) {
      const bool hind = leg >= 2;
      const float x = leg % 2 == 0 ? -f.x : f.x, z = hind ? f.hindZ : f.frontZ;
      bones.push_back({names[leg][0], Body, {x, hind ? f.hindHip : f.frontHip, z}});
      bones.push_back({names[leg][1], legBone(leg, 0), {x, hind ? f.hindKnee : f.frontKnee, z}});
      bones.push_back({names[leg][2], legBone(leg, 1), {x, f.ankle, z}});
    }
  }

  Loft& loft(std::vector<LoftRing> rings, int segments, int subdivide, glm::u8vec4 colour,
             SkinRegion region = SkinRegion::Fur) {
    Loft& l = c_.body.lofts.emplace_back();
    l.rings = std::move(rings);
    l.segments = segments;
    l.subdivide = subdivide;
    l.region = region;
    l.colour = colour;
    return l;
  }
  // The same loft on both sides: `rings` describe the right one (x > 0), the bone for each side
  // chosen by `bones(side)` where side is -1 (left) or 1 (right).
  template <typename BoneOf>
  void pair(std::vector<LoftRing> rings, BoneOf bones, int segments, int subdivide, glm::u8vec4 colour,
            SkinRegion region = SkinRegion::Fur) {
    for (float side : {-1.0f, 1.0f}) {
      std::vector<LoftRing> r = rings;
      for (LoftRing& ring : r) {
        ring.centre.x *= side;
        ring.bone = bones(side, ring.bone);
      }
      loft(std::move(r), segments, subdivide, colour, region);
    }
  }
  void blob(glm::vec3 centre, glm::vec3 radii, int bone, glm::u8vec4 colour, SkinRegion region = SkinRegion::Fur) {
    c_.body.blobs.push_back({centre, radii, bone, region, colour});
  }
  void eyes(glm::vec3 right, float size) {
    for (float side : {-1.0f, 1.0f})
      blob({side * right.x, right.y, right.z}, glm::vec3(size * 0.8f, size, size), Head, rgb(0.05f, 0.04f, 0.04f),
           SkinRegion::Fixed);
  }

  // The four legs: upper (coat), lower and foot colours; hooves have a flat sole, paws a round one.
  void legs(const LegLook& front, const LegLook& hind, glm::u8vec4 upper, glm::u8vec4 lower, glm::u8vec4 foot,
            bool hooves, int segments = 10) {
    for (int leg = 0; leg < 4; ++leg) {
      const bool isHind = leg >= 2;
      const LegLook& k = isHind ? hind : front;
      const float x = leg % 2 == 0 ? -f_.x : f_.x, z = isHind ? f_.hindZ : f_.frontZ;
      const float hip = isHind ? f_.hindHip : f_.frontHip, knee = isHind ? f_.hindKnee : f_.frontKnee;
      const int up = legBone(leg, 0), low = legBone(leg, 1), ft = legBone(leg, 2);
      // The hind leg's thigh sits a little behind its hock; the foreleg's forearm a little ahead.
      const float lean = isHind ? -0.12f : 0.05f;
      loft({{{x, hip + 0.35f * k.top.y, z + lean * (hip - knee) * 0.4f}, k.top, up},
            {{x, 0.5f * (hip + knee), z + lean * (hip - knee) * 0.25f}, k.thigh, up},
            {{x, knee, z}, k.knee, up}},
           segments, 1, upper);
      loft({{{x, knee + 0.2f * k.knee.y, z}, k.knee * 0.95f, low},
            {{x, 0.5f * (knee + f_.ankle), z}, 0.5f * (k.knee + k.ankle), low},
            {{x, f_.ankle, z}, k.ankle, ft}},
           segments, 1, lower);
      if (k.footLength <= 0.0f) {
        // A hoof: a short block with a flat sole.
        Loft& hoof = loft({{{x, f_.ankle + 0.004f, z}, k.ankle * 0.98f, ft},
                           {{x, 0.45f * f_.ankle, z}, k.ankle * glm::vec2(1.1f, 1.08f), ft},
                           {{x, 0.0f, z}, k.ankle * glm::vec2(1.16f, 1.14f), ft}},
                          segments, 0, foot, hooves ? SkinRegion::Fixed : SkinRegion::Fur);
        hoof.roundEnds = 0.0f;
      } else {
        // A paw (a rabbit's long hind foot) lying along the ground from the heel to the toes.
        const float thick = std::max(f_.ankle, 0.5f * k.ankle.y);
        loft({{{x, f_.ankle + 0.5f * k.ankle.y, z}, k.ankle, ft},
              {{x, 0.5f * thick, z + 0.3f * k.ankle.y}, glm::vec2(k.ankle.x * 1.05f, 0.5f * thick), ft}},
             segments, 0, foot);
        loft({{{x, 0.5f * thick, z - 0.6f * k.ankle.y}, glm::vec2(k.ankle.x, 0.5f * thick), ft},
              {{x, 0.5f * thick, z + 0.5f * k.footLength}, glm::vec2(k.ankle.x * 1.15f, 0.5f * thick), ft},
              {{x, 0.45f * thick, z + k.footLength}, glm::vec2(k.ankle.x * 1.05f, 0.42f * thick), ft}},
             segments, 1, foot);
      }
    }
  }

  Creature take(Pose (*pose)(const CreatureMotion&)) {
    c_.pose = pose;
    return std::move(c_);
  }
 private:
  Frame f_;
  Creature c_;
};

int same(float, int bone) { return bone; }
int earOf(float side, int) { return side < 0 ? EarL : EarR; }

// ---- how they move ----

enum Kind { Rabbit, Fox, Deer, Ibex, Sheep, Bear, Moose, Pig, kKinds };
constexpr Style kStyles[kKinds] = {
    {2.4f, 1.0f, 0.0f, 0.1f, 0.2f, 0.2f, 1.0f},  {1.6f, 0.0f, 0.0f, 0.09f, 0.4f, 0.2f, 1.0f},
    {1.0f, 0.0f, 0.0f, 0.16f, 1.0f, 0.8f, 0.0f}, {1.2f, 0.0f, 0.0f, 0.18f, 0.8f, 0.7f, 0.0f},
    {1.5f, 0.0f, 0.0f, 0.28f, 0.7f, 0.2f, 0.0f}, {1.2f, 0.0f, 1.0f, 0.36f, 0.9f, 0.2f, 1.0f},
    {0.8f, 0.0f, 0.0f, 0.28f, 1.6f, 1.0f, 0.0f}, {1.6f, 0.0f, 0.0f, 0.26f, 0.52f, 0.2f, 0.0f},
};
const Creature& creatureOf(Kind kind);

// Turns the whole animal by q about a point in model space, after what the pose already does.
void turnAbout(Pose& p, const Skeleton& s, glm::vec3 pivot, glm::quat q) {
  const glm::vec3 joint = s.bones[Body].joint;
  p.rootShift = pivot + q * (p.rootShift + joint - pivot) - joint;
  p.turn[Body] = q * p.turn[Body];
}

struct LegTurn {
  float upper = 0, lower = 0, foot = 0;
};

Pose poseAnimal(Kind kind, const CreatureMotion& m) {
  const Style& st = kStyles[kind];
  const Skeleton& skel = creatureOf(kind).body.skeleton;
  Pose p;
  const float dead = std::clamp(m.deathProgress, 0.0f, 1.0f), fall = smooth(dead);
  const float speed = std::abs(m.speed) * st.gaitScale;
  const float moving = ramp(speed, 0.05f, 0.6f) * (1.0f - dead);
  const float trot = ramp(speed, 1.8f, 3.0f);
  const float gallop = std::max(ramp(speed, 4.5f, 6.0f), st.hop);
  const float phase = fract(m.gaitPhase), stride = kTau * phase;

  // Legs: each gait's swing, blended. Positive angles send a foot back; a leg lifted while it
  // swings forward folds at the knee (fore) or the hock (hind).
  static constexpr float walkAt[4] = {0.25f, 0.75f, 0.0f, 0.5f};
  static constexpr float trotAt[4] = {0.0f, 0.5f, 0.5f, 0.0f};
  static constexpr float gallopAt[4] = {0.62f, 0.52f, 0.12f, 0.0f};
  static constexpr float hopAt[4] = {0.5f, 0.5f, 0.0f, 0.0f};
  const float weights[3] = {(1.0f - trot) * (1.0f - gallop), trot * (1.0f - gallop), gallop};
  const float reach[3] = {0.3f, 0.42f, st.hop > 0.0f ? 0.75f : 0.62f};
  LegTurn legs[4];
  for (int leg = 0; leg < 4; ++leg) {
    const bool hind = leg >= 2;
    const float at[3] = {walkAt[leg], trotAt[leg], st.hop > 0.0f ? hopAt[leg] : gallopAt[leg]};
    for (int g = 0; g < 3; ++g) {
      if (weights[g] <= 0.0f) continue;
      const float x = kTau * (phase - at[g]);
      const float amp = reach[g] * moving * weights[g];
      const float lift = std::max(0.0f, -std::cos(x));
      legs[leg].upper += amp * std::sin(x);
      legs[leg].lower += amp * 2.0f * lift * (hind ? -0.85f : 1.0f);
      legs[leg].foot += amp * (st.paws > 0.0f ? -1.4f : 0.9f) * lift;
    }
  }

  // The body rocks in the gallop and bobs in the trot; a hopping animal arcs through the air.
  float bodyPitch = (1.0f - st.hop) * gallop * moving * 0.07f * std::sin(stride);
  float lift = moving * (1.0f - st.hop) * (0.015f + 0.04f * trot * (1.0f - gallop)) * st.height * std::sin(2.0f * stride);
  if (st.hop > 0.0f) {
    lift += moving * 0.45f * st.height * std::max(0.0f, std::sin(stride));
    bodyPitch += moving * -0.18f * std::cos(stride);
  }
  float neckPitch = moving * (0.05f + 0.08f * gallop) * std::sin(2.0f * stride) - 0.12f * gallop * moving * (1.0f - st.hop);
  float headPitch = 0.0f;
  float tailLift = moving * (0.15f + 0.45f * gallop) + 0.08f * moving * std::sin(stride);
  float tailSway = 0.12f * std::sin(m.time * 2.3f + static_cast<float>(m.seed % 17)) * (1.0f - moving) * (1.0f - dead) +
                   0.1f * moving * std::sin(stride);
  float bodyShift = 0.0f;

  // Standing: it looks about and now and then lowers its head to graze or sniff.
  const float still = (1.0f - moving) * (1.0f - dead);
  const float s = static_cast<float>(m.seed % 997) * 0.37f;
  const float look = still * 0.35f * std::sin(m.time * 0.45f + s);
  const float graze = still * smooth((std::sin(m.time * 0.31f + s * 1.7f) - 0.4f) * 3.0f);
  neckPitch += 0.75f * graze;
  headPitch += 0.3f * graze;

  // A fight: the swing winds up and strikes at its middle.
  const float fighting = m.fightPhase >= 0.0f ? 1.0f - dead : 0.0f;
  const float swing = fract(std::max(m.fightPhase, 0.0f));
  const float windUp = ramp(swing, 0.0f, 0.38f) * (1.0f - ramp(swing, 0.42f, 0.5f));
  const float strike = std::exp(-std::pow((swing - 0.52f) * 7.0f, 2.0f));
  const float rear = st.rear * fighting, butt = (1.0f - st.rear) * fighting;
  float rearing = 0.0f;
  if (rear > 0.0f) {
    // Up on the hind legs with the forepaws raised, then down in a swipe.
    rearing = rear * (0.95f * windUp + 0.45f * strike);
    for (int leg = 0; leg < 2; ++leg) {
      legs[leg].upper += rear * (-1.2f * windUp + 0.6f * strike);
      legs[leg].lower += rear * (0.9f * windUp + 0.3f * strike);
    }
    for (int leg = 2; leg < 4; ++leg) legs[leg].upper += rearing;  // stay under it
    neckPitch += rearing * 0.55f - rear * 0.3f * strike;
    headPitch += rearing * 0.25f;
  }
  if (butt > 0.0f) {
    // Head up while winding up, then low and forward into the blow; a foreleg paws the ground.
    neckPitch += butt * (0.8f * strike - 0.3f * windUp);
    headPitch += butt * 0.25f * strike;
    bodyShift += butt * strike * st.height * 0.3f;
    // The feet stay planted, flat on the ground, while the body lunges and sinks over them.
    for (int leg = 0; leg < 4; ++leg) {
      const float reach = skel.bones[legBone(leg, 0)].joint.y - skel.bones[legBone(leg, 2)].joint.y;
      const float lean = std::atan2(bodyShift, reach);
      legs[leg].upper += lean;
      legs[leg].foot -= lean;
      if (leg == 0) lift -= reach * (1.0f - std::cos(lean));
    }
    legs[0].upper += butt * (-0.5f * windUp + 0.3f * strike);
    legs[0].lower += butt * 0.7f * windUp;
    tailLift += butt * 0.3f * windUp;
  }

  // Dead: the legs go slack, the head sinks, and it lies on its flank.
  for (LegTurn& l : legs) {
    l.upper = l.upper * (1.0f - fall) + 0.15f * fall;
    l.lower = l.lower * (1.0f - fall) + 0.1f * fall;
  }
  neckPitch = neckPitch * (1.0f - fall) + 0.35f * fall;
  tailLift *= 1.0f - fall;

  for (int leg = 0; leg < 4; ++leg) {
    p.turn[legBone(leg, 0)] = pitch(legs[leg].upper);
    p.turn[legBone(leg, 1)] = pitch(legs[leg].lower);
    p.turn[legBone(leg, 2)] = pitch(legs[leg].foot);
  }
  const float turn = std::clamp(m.turnRate * 0.2f, -0.4f, 0.4f) * moving;
  p.turn[Body] = pitch(bodyPitch);
  p.turn[Neck] = roll(-1.5f * fall * st.headUp) * yaw(0.5f * (look + turn)) * pitch(neckPitch);
  p.turn[Head] = yaw(0.5f * (look + turn)) * pitch(headPitch);
  p.turn[Tail1] = yaw(tailSway - turn * 0.5f) * pitch(-tailLift);
  p.turn[Tail2] = yaw(tailSway * 0.8f) * pitch(-0.5f * tailLift);
  const float flick = fract(m.time / 3.1f + static_cast<float>(m.seed % 13) * 0.21f);
  const float twitch = flick < 0.08f ? std::sin(flick / 0.08f * glm::pi<float>()) * still : 0.0f;
  const float earsBack = 0.4f * gallop * moving + 0.5f * fighting + 0.6f * fall;
  p.turn[EarL] = pitch(earsBack) * roll(0.25f * twitch);
  p.turn[EarR] = pitch(earsBack + 0.4f * twitch);
  p.rootShift = {0.0f, lift, bodyShift};

  // Rearing tips the whole animal back over its hind legs.
  if (rearing > 0.0f) {
    const glm::vec3 hips(0.0f, skel.bones[legBone(2, 0)].joint.y, skel.bones[legBone(2, 0)].joint.z);
    turnAbout(p, skel, hips, pitch(-rearing));
  }
  // Falling onto its left flank, rolling over the edge of its body on the ground.
  if (fall > 0.0f) turnAbout(p, skel, {-st.halfWidth, 0.0f, 0.0f}, roll(1.5f * fall));
  return p;
}

template <int K>
Pose poseKind(const CreatureMotion& m) {
  return poseAnimal(static_cast<Kind>(K), m);
}

// ---- the bodies ----

Creature makeRabbit() {
  const glm::u8vec4 coat = rgb(0.6f, 0.5f, 0.4f), light = rgb(0.93f, 0.9f, 0.86f), pink = rgb(0.95f, 0.66f, 0.66f);
  AnimalBuilder a({0.06f, 0.1f, -0.1f, 0.14f, 0.16f, 0.07f, 0.08f, 0.025f,
                   {0, 0.19f, -0.04f}, {0, 0.22f, 0.1f}, {0, 0.28f, 0.13f}, {0, 0.2f, -0.2f}, {0, 0.22f, -0.23f},
                   {0.03f, 0.33f, 0.12f}});
  // A round back rising to high haunches, a smaller chest.
  a.loft({{{0, 0.19f, -0.22f}, {0.04f, 0.04f}, Body},
          {{0, 0.2f, -0.16f}, {0.1f, 0.1f}, Body},
          {{0, 0.21f, -0.06f}, {0.105f, 0.11f}, Body},
          {{0, 0.2f, 0.04f}, {0.085f, 0.09f}, Body},
          {{0, 0.21f, 0.1f}, {0.06f, 0.065f}, Neck},
          {{0, 0.24f, 0.13f}, {0.04f, 0.04f}, Neck}},
         14, 1, coat);
  a.loft({{{0, 0.13f, -0.08f}, {0.06f, 0.05f}, Body}, {{0, 0.15f, 0.06f}, {0.055f, 0.05f}, Body}}, 10, 0, light);
  for (float side : {-1.0f, 1.0f})
    a.blob({side * 0.075f, 0.16f, -0.1f}, {0.045f, 0.075f, 0.085f}, legBone(side < 0 ? 2 : 3, 0), coat);
  // The head: round, with a pink nose.
  a.loft({{{0, 0.3f, 0.08f}, {0.045f, 0.05f}, Head},
          {{0, 0.3f, 0.13f}, {0.06f, 0.062f}, Head},
          {{0, 0.28f, 0.19f}, {0.045f, 0.045f}, Head},
          {{0, 0.27f, 0.22f}, {0.02f, 0.022f}, Head}},
         12, 1, coat);
  a.blob({0, 0.275f, 0.222f}, {0.012f, 0.01f, 0.01f}, Head, pink, SkinRegion::Fixed);
  a.eyes({0.045f, 0.305f, 0.165f}, 0.013f);
  // Long ears standing up and leaning back, pink inside.
  a.pair({{{0.03f, 0.32f, 0.12f}, {0.022f, 0.012f}, EarR},
          {{0.04f, 0.4f, 0.1f}, {0.026f, 0.01f}, EarR},
          {{0.05f, 0.49f, 0.065f}, {0.016f, 0.007f}, EarR},
          {{0.052f, 0.52f, 0.055f}, {0.004f, 0.003f}, EarR}},
         earOf, 8, 1, coat);
  a.pair({{{0.03f, 0.34f, 0.127f}, {0.013f, 0.004f}, EarR}, {{0.045f, 0.47f, 0.078f}, {0.008f, 0.003f}, EarR}},
         earOf, 6, 0, pink, SkinRegion::Fixed);
  // A white puff of a tail.
  a.loft({{{0, 0.215f, -0.2f}, {0.03f, 0.03f}, Tail1}, {{0, 0.225f, -0.225f}, {0.042f, 0.042f}, Tail1},
          {{0, 0.235f, -0.25f}, {0.02f, 0.02f}, Tail2}},
         10, 1, light);
  a.legs({{0.02f, 0.022f}, {0.018f, 0.02f}, {0.015f, 0.016f}, {0.013f, 0.014f}, 0.03f},
         {{0.03f, 0.05f}, {0.026f, 0.035f}, {0.02f, 0.025f}, {0.016f, 0.018f}, 0.1f}, coat, coat, light, false, 8);
  return a.take(poseKind<Rabbit>);
}

Creature makeFox() {
  const glm::u8vec4 coat = rgb(0.86f, 0.42f, 0.12f), white = rgb(0.96f, 0.94f, 0.9f), dark = rgb(0.14f, 0.1f, 0.08f);
  AnimalBuilder a({0.07f, 0.22f, -0.22f, 0.34f, 0.34f, 0.17f, 0.18f, 0.05f,
                   {0, 0.38f, 0}, {0, 0.42f, 0.26f}, {0, 0.5f, 0.35f}, {0, 0.4f, -0.3f}, {0, 0.32f, -0.55f},
                   {0.04f, 0.56f, 0.34f}});
  a.loft({{{0, 0.39f, -0.33f}, {0.05f, 0.05f}, Body},
          {{0, 0.39f, -0.24f}, {0.08f, 0.09f}, Body},
          {{0, 0.38f, 0.0f}, {0.08f, 0.095f}, Body},
          {{0, 0.4f, 0.2f}, {0.09f, 0.105f}, Body},
          {{0, 0.44f, 0.3f}, {0.065f, 0.075f}, Neck}},
         14, 1, coat);
  a.loft({{{0, 0.33f, 0.08f}, {0.055f, 0.045f}, Body}, {{0, 0.37f, 0.28f}, {0.065f, 0.065f}, Neck}}, 10, 1, white);
  a.loft({{{0, 0.42f, 0.26f}, {0.065f, 0.075f}, Neck},
          {{0, 0.48f, 0.32f}, {0.058f, 0.062f}, Neck},
          {{0, 0.51f, 0.35f}, {0.058f, 0.058f}, Head}},
         12, 1, coat);
  // A broad head narrowing to a long pointed muzzle with a black nose.
  a.loft({{{0, 0.53f, 0.31f}, {0.05f, 0.045f}, Head},
          {{0, 0.52f, 0.37f}, {0.07f, 0.06f}, Head},
          {{0, 0.5f, 0.43f}, {0.05f, 0.045f}, Head},
          {{0, 0.475f, 0.5f}, {0.025f, 0.025f}, Head},
          {{0, 0.465f, 0.56f}, {0.01f, 0.01f}, Head}},
         12, 1, coat);
  a.loft({{{0, 0.475f, 0.4f}, {0.05f, 0.03f}, Head}, {{0, 0.455f, 0.53f}, {0.015f, 0.012f}, Head}}, 10, 1, white);
  a.blob({0, 0.468f, 0.56f}, {0.012f, 0.01f, 0.012f}, Head, dark, SkinRegion::Fixed);
  a.eyes({0.042f, 0.53f, 0.41f}, 0.011f);
  // Tall pointed ears with dark backs.
  a.pair({{{0.04f, 0.55f, 0.35f}, {0.03f, 0.012f}, EarR},
          {{0.05f, 0.61f, 0.345f}, {0.02f, 0.008f}, EarR},
          {{0.056f, 0.67f, 0.34f}, {0.003f, 0.002f}, EarR}},
         earOf, 6, 1, dark, SkinRegion::Fixed);
  // A long bushy brush with a white tip.
  a.loft({{{0, 0.4f, -0.3f}, {0.035f, 0.035f}, Tail1},
          {{0, 0.35f, -0.44f}, {0.075f, 0.08f}, Tail1},
          {{0, 0.3f, -0.6f}, {0.085f, 0.085f}, Tail2},
          {{0, 0.25f, -0.74f}, {0.06f, 0.06f}, Tail2}},
         12, 1, coat);
  a.loft({{{0, 0.255f, -0.73f}, {0.06f, 0.06f}, Tail2}, {{0, 0.23f, -0.85f}, {0.012f, 0.012f}, Tail2}}, 12, 1, white);
  a.legs({{0.035f, 0.045f}, {0.028f, 0.032f}, {0.02f, 0.022f}, {0.016f, 0.018f}, 0.04f},
         {{0.045f, 0.07f}, {0.035f, 0.045f}, {0.022f, 0.025f}, {0.017f, 0.019f}, 0.045f}, coat, dark, dark, false, 8);
  return a.take(poseKind<Fox>);
}

// Branching antlers of a deer: a beam curving up and out, tines forward.
void deerAntlers(AnimalBuilder& a, glm::u8vec4 antler) {
  a.pair({{{0.045f, 1.6f, 0.64f}, {0.018f, 0.018f}, Head},
          {{0.12f, 1.76f, 0.6f}, {0.015f, 0.015f}, Head},
          {{0.17f, 1.92f, 0.62f}, {0.012f, 0.012f}, Head},
          {{0.16f, 2.04f, 0.7f}, {0.004f, 0.004f}, Head}},
         same, 6, 1, antler, SkinRegion::Fixed);
  a.pair({{{0.08f, 1.68f, 0.62f}, {0.01f, 0.01f}, Head}, {{0.1f, 1.78f, 0.76f}, {0.003f, 0.003f}, Head}}, same, 5, 0,
         antler, SkinRegion::Fixed);
  a.pair({{{0.14f, 1.82f, 0.6f}, {0.009f, 0.009f}, Head}, {{0.23f, 1.93f, 0.52f}, {0.003f, 0.003f}, Head}}, same, 5, 0,
         antler, SkinRegion::Fixed);
  a.pair({{{0.165f, 1.9f, 0.62f}, {0.008f, 0.008f}, Head}, {{0.12f, 2.0f, 0.72f}, {0.003f, 0.003f}, Head}}, same, 5, 0,
         antler, SkinRegion::Fixed);
}

Creature makeDeer() {
  const glm::u8vec4 coat = rgb(0.62f, 0.42f, 0.25f), belly = rgb(0.86f, 0.76f, 0.62f), white = rgb(0.96f, 0.95f, 0.92f),
                    antler = rgb(0.86f, 0.79f, 0.64f), dark = rgb(0.12f, 0.1f, 0.09f);
  AnimalBuilder a({0.1f, 0.42f, -0.42f, 0.86f, 0.88f, 0.45f, 0.47f, 0.1f,
                   {0, 0.98f, 0}, {0, 1.08f, 0.45f}, {0, 1.5f, 0.64f}, {0, 1.04f, -0.58f}, {0, 0.98f, -0.64f},
                   {0.06f, 1.57f, 0.62f}});
  a.loft({{{0, 1.0f, -0.63f}, {0.07f, 0.07f}, Body},
          {{0, 1.0f, -0.52f}, {0.15f, 0.17f}, Body},
          {{0, 0.97f, -0.1f}, {0.155f, 0.19f}, Body},
          {{0, 1.0f, 0.32f}, {0.15f, 0.2f}, Body},
          {{0, 1.06f, 0.5f}, {0.1f, 0.13f}, Neck}},
         14, 1, coat);
  a.loft({{{0, 0.86f, -0.32f}, {0.11f, 0.05f}, Body}, {{0, 0.87f, 0.28f}, {0.11f, 0.06f}, Body}}, 10, 0, belly);
  a.blob({0, 1.0f, -0.6f}, {0.11f, 0.11f, 0.05f}, Body, white);  // the white rump
  a.loft({{{0, 1.04f, 0.45f}, {0.08f, 0.12f}, Neck},
          {{0, 1.28f, 0.56f}, {0.06f, 0.08f}, Neck},
          {{0, 1.48f, 0.64f}, {0.055f, 0.07f}, Head}},
         12, 1, coat);
  a.loft({{{0, 1.55f, 0.6f}, {0.06f, 0.06f}, Head},
          {{0, 1.53f, 0.69f}, {0.07f, 0.075f}, Head},
          {{0, 1.46f, 0.83f}, {0.045f, 0.05f}, Head},
          {{0, 1.43f, 0.9f}, {0.03f, 0.033f}, Head}},
         12, 1, coat);
  a.blob({0, 1.435f, 0.905f}, {0.025f, 0.02f, 0.015f}, Head, dark, SkinRegion::Fixed);
  a.eyes({0.06f, 1.53f, 0.72f}, 0.016f);
  a.pair({{{0.06f, 1.57f, 0.62f}, {0.02f, 0.035f}, EarR},
          {{0.12f, 1.61f, 0.6f}, {0.022f, 0.04f}, EarR},
          {{0.17f, 1.64f, 0.6f}, {0.006f, 0.012f}, EarR}},
         earOf, 8, 1, coat);
  deerAntlers(a, antler);
  a.loft({{{0, 1.05f, -0.58f}, {0.04f, 0.025f}, Tail1}, {{0, 0.96f, -0.66f}, {0.03f, 0.02f}, Tail2}}, 8, 1, white);
  a.legs({{0.05f, 0.08f}, {0.04f, 0.05f}, {0.03f, 0.034f}, {0.02f, 0.024f}, 0.0f},
         {{0.06f, 0.12f}, {0.045f, 0.075f}, {0.032f, 0.04f}, {0.021f, 0.025f}, 0.0f}, coat, coat, dark, true);
  return a.take(poseKind<Deer>);
}

Creature makeIbex() {
  const glm::u8vec4 coat = rgb(0.66f, 0.56f, 0.42f), dark = rgb(0.34f, 0.28f, 0.22f), horn = rgb(0.52f, 0.45f, 0.35f),
                    hoof = rgb(0.12f, 0.11f, 0.1f), belly = rgb(0.8f, 0.74f, 0.64f);
  AnimalBuilder a({0.11f, 0.34f, -0.34f, 0.64f, 0.66f, 0.33f, 0.34f, 0.08f,
                   {0, 0.8f, 0}, {0, 0.9f, 0.4f}, {0, 1.14f, 0.54f}, {0, 0.92f, -0.5f}, {0, 0.94f, -0.56f},
                   {0.06f, 1.2f, 0.52f}});
  a.loft({{{0, 0.82f, -0.52f}, {0.08f, 0.08f}, Body},
          {{0, 0.8f, -0.42f}, {0.17f, 0.19f}, Body},
          {{0, 0.8f, 0.0f}, {0.18f, 0.22f}, Body},
          {{0, 0.85f, 0.32f}, {0.18f, 0.24f}, Body},
          {{0, 0.92f, 0.46f}, {0.11f, 0.13f}, Neck}},
         14, 1, coat);
  a.loft({{{0, 0.62f, -0.3f}, {0.13f, 0.05f}, Body}, {{0, 0.64f, 0.28f}, {0.14f, 0.06f}, Body}}, 10, 0, belly);
  a.loft({{{0, 0.99f, -0.4f}, {0.035f, 0.02f}, Body},
          {{0, 1.015f, 0.0f}, {0.04f, 0.02f}, Body},
          {{0, 1.08f, 0.32f}, {0.045f, 0.025f}, Body}},
         8, 1, dark);  // a dark stripe along the back
  a.loft({{{0, 0.88f, 0.38f}, {0.1f, 0.13f}, Neck},
          {{0, 1.02f, 0.48f}, {0.085f, 0.1f}, Neck},
          {{0, 1.12f, 0.54f}, {0.075f, 0.09f}, Head}},
         12, 1, coat);
  a.loft({{{0, 1.18f, 0.5f}, {0.065f, 0.07f}, Head},
          {{0, 1.15f, 0.6f}, {0.07f, 0.075f}, Head},
          {{0, 1.08f, 0.74f}, {0.045f, 0.05f}, Head},
          {{0, 1.05f, 0.8f}, {0.03f, 0.03f}, Head}},
         12, 1, coat);
  a.blob({0, 1.055f, 0.805f}, {0.022f, 0.018f, 0.012f}, Head, hoof, SkinRegion::Fixed);
  a.loft({{{0, 1.03f, 0.72f}, {0.02f, 0.018f}, Head}, {{0, 0.95f, 0.72f}, {0.024f, 0.014f}, Head},
          {{0, 0.92f, 0.71f}, {0.006f, 0.004f}, Head}},
         6, 0, dark);  // the beard
  a.eyes({0.065f, 1.17f, 0.62f}, 0.015f);
  a.pair({{{0.06f, 1.2f, 0.52f}, {0.015f, 0.03f}, EarR}, {{0.15f, 1.21f, 0.47f}, {0.005f, 0.01f}, EarR}}, earOf, 6, 1,
         coat);
  // Great horns sweeping up and back in an arc over the neck, ridged along their length.
  a.pair({{{0.05f, 1.21f, 0.56f}, {0.042f, 0.034f}, Head},
          {{0.07f, 1.34f, 0.54f}, {0.036f, 0.03f}, Head},
          {{0.09f, 1.45f, 0.47f}, {0.032f, 0.026f}, Head},
          {{0.11f, 1.52f, 0.36f}, {0.027f, 0.022f}, Head},
          {{0.125f, 1.52f, 0.24f}, {0.022f, 0.018f}, Head},
          {{0.13f, 1.45f, 0.13f}, {0.016f, 0.013f}, Head},
          {{0.13f, 1.36f, 0.09f}, {0.006f, 0.005f}, Head}},
         same, 8, 2, horn, SkinRegion::Fixed);
  a.loft({{{0, 0.9f, -0.5f}, {0.03f, 0.02f}, Tail1}, {{0, 0.95f, -0.58f}, {0.02f, 0.015f}, Tail2}}, 6, 0, dark);
  a.legs({{0.055f, 0.08f}, {0.045f, 0.055f}, {0.034f, 0.038f}, {0.026f, 0.028f}, 0.0f},
         {{0.065f, 0.11f}, {0.05f, 0.07f}, {0.036f, 0.04f}, {0.026f, 0.028f}, 0.0f}, coat, dark, hoof, true);
  return a.take(poseKind<Ibex>);
}

Creature makeSheep() {
  const glm::u8vec4 wool = rgb(0.95f, 0.93f, 0.86f), face = rgb(0.16f, 0.14f, 0.13f), hoof = rgb(0.08f, 0.07f, 0.07f);
  AnimalBuilder a({0.12f, 0.26f, -0.26f, 0.46f, 0.46f, 0.23f, 0.23f, 0.06f,
                   {0, 0.66f, 0}, {0, 0.74f, 0.36f}, {0, 0.78f, 0.42f}, {0, 0.7f, -0.44f}, {0, 0.64f, -0.5f},
                   {0.06f, 0.78f, 0.45f}});
  // A round fleece over the whole body, lumpy with curls.
  a.loft({{{0, 0.66f, -0.5f}, {0.1f, 0.09f}, Body},
          {{0, 0.67f, -0.4f}, {0.26f, 0.24f}, Body},
          {{0, 0.68f, -0.05f}, {0.3f, 0.27f}, Body},
          {{0, 0.7f, 0.26f}, {0.26f, 0.24f}, Body},
          {{0, 0.73f, 0.38f}, {0.12f, 0.12f}, Neck}},
         14, 1, wool);
  for (float side : {-1.0f, 1.0f})
    for (int i = 0; i < 3; ++i) {
      float z = -0.3f + 0.26f * static_cast<float>(i);
      a.blob({side * 0.2f, 0.8f, z}, {0.12f, 0.11f, 0.13f}, Body, wool);
      a.blob({side * 0.25f, 0.6f, z + 0.12f}, {0.09f, 0.1f, 0.11f}, Body, wool);
    }
  a.blob({0, 0.9f, -0.12f}, {0.14f, 0.08f, 0.18f}, Body, wool);
  a.blob({0, 0.62f, -0.45f}, {0.12f, 0.1f, 0.08f}, Body, wool);
  // A dark face under a woolly cap, ears out to the sides.
  a.loft({{{0, 0.8f, 0.36f}, {0.07f, 0.08f}, Head},
          {{0, 0.77f, 0.47f}, {0.075f, 0.08f}, Head},
          {{0, 0.69f, 0.59f}, {0.05f, 0.055f}, Head},
          {{0, 0.67f, 0.62f}, {0.03f, 0.03f}, Head}},
         12, 1, face, SkinRegion::Fixed);
  a.blob({0, 0.85f, 0.42f}, {0.09f, 0.06f, 0.08f}, Head, wool);
  a.pair({{{0.06f, 0.78f, 0.45f}, {0.015f, 0.03f}, EarR},
          {{0.12f, 0.76f, 0.44f}, {0.016f, 0.032f}, EarR},
          {{0.17f, 0.74f, 0.43f}, {0.006f, 0.015f}, EarR}},
         earOf, 6, 1, face, SkinRegion::Fixed);
  for (float side : {-1.0f, 1.0f})
    a.blob({side * 0.062f, 0.77f, 0.5f}, {0.01f, 0.014f, 0.014f}, Head, rgb(0.9f, 0.82f, 0.35f), SkinRegion::Fixed);
  a.loft({{{0, 0.7f, -0.46f}, {0.05f, 0.04f}, Tail1}, {{0, 0.6f, -0.52f}, {0.035f, 0.03f}, Tail2}}, 8, 1, wool);
  a.legs({{0.04f, 0.045f}, {0.032f, 0.034f}, {0.024f, 0.026f}, {0.02f, 0.022f}, 0.0f},
         {{0.045f, 0.055f}, {0.034f, 0.038f}, {0.024f, 0.026f}, {0.02f, 0.022f}, 0.0f}, face, face, hoof, true, 8);
  return a.take(poseKind<Sheep>);
}

Creature makeBear() {
  const glm::u8vec4 fur = rgb(0.38f, 0.25f, 0.15f), muzzle = rgb(0.58f, 0.44f, 0.3f), dark = rgb(0.1f, 0.08f, 0.07f);
  AnimalBuilder a({0.2f, 0.5f, -0.52f, 0.66f, 0.66f, 0.32f, 0.32f, 0.09f,
                   {0, 0.88f, 0}, {0, 0.96f, 0.58f}, {0, 0.98f, 0.76f}, {0, 0.92f, -0.78f}, {0, 0.88f, -0.84f},
                   {0.13f, 1.15f, 0.74f}});
  // A heavy body with a hump over the shoulders.
  a.loft({{{0, 0.9f, -0.86f}, {0.14f, 0.14f}, Body},
          {{0, 0.88f, -0.72f}, {0.32f, 0.32f}, Body},
          {{0, 0.86f, -0.3f}, {0.37f, 0.37f}, Body},
          {{0, 0.92f, 0.12f}, {0.37f, 0.4f}, Body},
          {{0, 1.0f, 0.38f}, {0.33f, 0.38f}, Body},
          {{0, 0.97f, 0.58f}, {0.23f, 0.25f}, Neck}},
         16, 1, fur);
  a.loft({{{0, 0.97f, 0.56f}, {0.22f, 0.24f}, Neck},
          {{0, 0.98f, 0.7f}, {0.2f, 0.2f}, Head},
          {{0, 1.0f, 0.8f}, {0.2f, 0.19f}, Head},
          {{0, 0.98f, 0.9f}, {0.15f, 0.14f}, Head},
          {{0, 0.96f, 0.95f}, {0.08f, 0.08f}, Head}},
         14, 1, fur);
  a.loft({{{0, 0.95f, 0.9f}, {0.1f, 0.09f}, Head},
          {{0, 0.93f, 1.02f}, {0.085f, 0.075f}, Head},
          {{0, 0.91f, 1.1f}, {0.065f, 0.06f}, Head}},
         12, 1, muzzle);
  a.blob({0, 0.93f, 1.12f}, {0.035f, 0.025f, 0.02f}, Head, dark, SkinRegion::Fixed);
  a.eyes({0.09f, 1.04f, 0.94f}, 0.017f);
  for (float side : {-1.0f, 1.0f}) a.blob({side * 0.13f, 1.16f, 0.74f}, {0.06f, 0.06f, 0.035f}, earOf(side, 0), fur);
  a.loft({{{0, 0.92f, -0.78f}, {0.05f, 0.05f}, Tail1}, {{0, 0.86f, -0.86f}, {0.03f, 0.03f}, Tail2}}, 8, 0, fur);
  a.legs({{0.12f, 0.15f}, {0.11f, 0.13f}, {0.09f, 0.1f}, {0.08f, 0.09f}, 0.14f},
         {{0.14f, 0.2f}, {0.12f, 0.15f}, {0.09f, 0.1f}, {0.08f, 0.09f}, 0.16f}, fur, fur, fur, false, 12);
  // Claws on the paws.
  for (int leg = 0; leg < 4; ++leg) {
    // At the toes, the paw's length ahead of the leg.
    const float length = leg >= 2 ? 0.16f : 0.14f;
    const float x = leg % 2 == 0 ? -0.2f : 0.2f, z = (leg >= 2 ? -0.52f : 0.5f) + length + 0.015f;
    for (int c = -1; c <= 1; ++c) {
      const float cx = x + 0.035f * static_cast<float>(c);
      a.loft({{{cx, 0.025f, z - 0.03f}, {0.012f, 0.012f}, legBone(leg, 2)},
              {{cx, 0.012f, z + 0.025f}, {0.004f, 0.004f}, legBone(leg, 2)}},
             5, 0, dark, SkinRegion::Fixed);
    }
  }
  return a.take(poseKind<Bear>);
}

Creature makeMoose() {
  const glm::u8vec4 coat = rgb(0.36f, 0.26f, 0.18f), legs = rgb(0.62f, 0.54f, 0.44f), antler = rgb(0.8f, 0.72f, 0.56f),
                    hoof = rgb(0.12f, 0.1f, 0.09f);
  AnimalBuilder a({0.16f, 0.68f, -0.64f, 1.3f, 1.32f, 0.68f, 0.7f, 0.14f,
                   {0, 1.56f, 0}, {0, 1.78f, 0.76f}, {0, 1.98f, 1.0f}, {0, 1.62f, -0.86f}, {0, 1.52f, -0.92f},
                   {0.1f, 2.08f, 0.98f}});
  // A short deep body with high humped shoulders.
  a.loft({{{0, 1.6f, -0.92f}, {0.12f, 0.12f}, Body},
          {{0, 1.58f, -0.78f}, {0.27f, 0.3f}, Body},
          {{0, 1.56f, -0.3f}, {0.28f, 0.33f}, Body},
          {{0, 1.64f, 0.28f}, {0.3f, 0.4f}, Body},
          {{0, 1.78f, 0.55f}, {0.27f, 0.4f}, Body},
          {{0, 1.78f, 0.76f}, {0.18f, 0.24f}, Neck}},
         16, 1, coat);
  a.loft({{{0, 1.74f, 0.72f}, {0.16f, 0.22f}, Neck},
          {{0, 1.88f, 0.9f}, {0.14f, 0.17f}, Neck},
          {{0, 1.98f, 1.0f}, {0.13f, 0.15f}, Head}},
         12, 1, coat);
  // A long heavy head with an overhanging nose, and the bell under the throat.
  a.loft({{{0, 2.04f, 0.94f}, {0.11f, 0.12f}, Head},
          {{0, 1.98f, 1.12f}, {0.12f, 0.14f}, Head},
          {{0, 1.86f, 1.36f}, {0.1f, 0.13f}, Head},
          {{0, 1.79f, 1.52f}, {0.09f, 0.11f}, Head},
          {{0, 1.76f, 1.58f}, {0.05f, 0.06f}, Head}},
         12, 1, coat);
  a.loft({{{0, 1.8f, 1.08f}, {0.035f, 0.06f}, Head},
          {{0, 1.62f, 1.1f}, {0.03f, 0.05f}, Head},
          {{0, 1.5f, 1.1f}, {0.01f, 0.02f}, Head}},
         6, 1, coat);
  for (float side : {-1.0f, 1.0f})
    a.blob({side * 0.04f, 1.77f, 1.585f}, {0.018f, 0.014f, 0.01f}, Head, hoof, SkinRegion::Fixed);
  a.eyes({0.105f, 1.97f, 1.14f}, 0.02f);
  a.pair({{{0.1f, 2.08f, 0.98f}, {0.03f, 0.05f}, EarR}, {{0.2f, 2.13f, 0.95f}, {0.03f, 0.05f}, EarR},
          {{0.27f, 2.16f, 0.92f}, {0.01f, 0.02f}, EarR}},
         earOf, 8, 1, coat);
  // Broad flat palms reaching out to the sides, with points along their rims.
  a.pair({{{0.07f, 2.12f, 1.02f}, {0.035f, 0.035f}, Head},
          {{0.28f, 2.2f, 1.0f}, {0.04f, 0.03f}, Head},
          {{0.5f, 2.3f, 0.98f}, {0.17f, 0.028f}, Head},
          {{0.72f, 2.42f, 0.96f}, {0.2f, 0.025f}, Head},
          {{0.84f, 2.52f, 0.96f}, {0.1f, 0.02f}, Head}},
         same, 10, 1, antler, SkinRegion::Fixed);
  for (int t = 0; t < 5; ++t) {
    const float z = 0.8f + 0.085f * static_cast<float>(t), x = 0.5f + 0.08f * static_cast<float>(t);
    const float y = 2.34f + 0.04f * static_cast<float>(t);
    a.pair({{{x, y, z}, {0.025f, 0.02f}, Head}, {{x + 0.05f, y + 0.16f, z + 0.01f * static_cast<float>(t - 2)}, {0.004f, 0.004f}, Head}},
           same, 5, 0, antler, SkinRegion::Fixed);
  }
  a.loft({{{0, 1.62f, -0.88f}, {0.05f, 0.04f}, Tail1}, {{0, 1.5f, -0.94f}, {0.03f, 0.03f}, Tail2}}, 6, 0, coat);
  a.legs({{0.08f, 0.13f}, {0.065f, 0.09f}, {0.05f, 0.055f}, {0.035f, 0.04f}, 0.0f},
         {{0.09f, 0.17f}, {0.07f, 0.11f}, {0.05f, 0.055f}, {0.035f, 0.04f}, 0.0f}, coat, legs, hoof, true);
  return a.take(poseKind<Moose>);
}

Creature makePig() {
  const glm::u8vec4 skin = rgb(0.96f, 0.7f, 0.68f), snout = rgb(0.9f, 0.55f, 0.56f), hoof = rgb(0.3f, 0.22f, 0.2f);
  AnimalBuilder a({0.12f, 0.3f, -0.3f, 0.33f, 0.33f, 0.17f, 0.17f, 0.05f,
                   {0, 0.52f, 0}, {0, 0.55f, 0.38f}, {0, 0.56f, 0.46f}, {0, 0.6f, -0.54f}, {0, 0.64f, -0.58f},
                   {0.08f, 0.68f, 0.44f}});
  a.loft({{{0, 0.52f, -0.58f}, {0.1f, 0.1f}, Body},
          {{0, 0.53f, -0.46f}, {0.24f, 0.24f}, Body},
          {{0, 0.52f, -0.02f}, {0.27f, 0.26f}, Body},
          {{0, 0.54f, 0.3f}, {0.24f, 0.24f}, Body},
          {{0, 0.55f, 0.42f}, {0.17f, 0.17f}, Neck}},
         16, 1, skin);
  a.loft({{{0, 0.56f, 0.38f}, {0.16f, 0.16f}, Head},
          {{0, 0.55f, 0.5f}, {0.14f, 0.14f}, Head},
          {{0, 0.51f, 0.61f}, {0.085f, 0.08f}, Head}},
         14, 1, skin);
  // A flat-ended snout with two nostrils.
  Loft& nose = a.loft({{{0, 0.5f, 0.6f}, {0.075f, 0.062f}, Head}, {{0, 0.5f, 0.68f}, {0.07f, 0.058f}, Head}}, 12, 0,
                      snout, SkinRegion::Fixed);
  nose.roundEnds = 0.12f;
  for (float side : {-1.0f, 1.0f})
    a.blob({side * 0.026f, 0.5f, 0.686f}, {0.012f, 0.016f, 0.006f}, Head, rgb(0.45f, 0.25f, 0.25f), SkinRegion::Fixed);
  a.eyes({0.085f, 0.6f, 0.56f}, 0.013f);
  // Ears flopping forward over the eyes.
  a.pair({{{0.08f, 0.68f, 0.44f}, {0.05f, 0.012f}, EarR},
          {{0.12f, 0.67f, 0.52f}, {0.055f, 0.01f}, EarR},
          {{0.14f, 0.63f, 0.58f}, {0.02f, 0.006f}, EarR}},
         earOf, 8, 1, skin);
  // A curly tail.
  std::vector<LoftRing> curl;
  for (int i = 0; i <= 6; ++i) {
    float t = static_cast<float>(i) / 6.0f, a0 = kTau * 0.9f * t;
    curl.push_back({{0.045f * std::sin(a0), 0.6f + 0.045f * (1.0f - std::cos(a0)), -0.56f - 0.07f * t},
                    glm::vec2(0.013f - 0.004f * t), i < 2 ? Tail1 : Tail2});
  }
  a.loft(std::move(curl), 8, 1, skin);
  a.legs({{0.055f, 0.065f}, {0.045f, 0.05f}, {0.036f, 0.04f}, {0.03f, 0.034f}, 0.0f},
         {{0.065f, 0.085f}, {0.05f, 0.06f}, {0.036f, 0.04f}, {0.03f, 0.034f}, 0.0f}, skin, skin, hoof, true);
  return a.take(poseKind<Pig>);
}

const Creature& creatureOf(Kind kind) {
  static const Creature all[kKinds] = {makeRabbit(), makeFox(),   makeDeer(),  makeIbex(),
                                       makeSheep(),  makeBear(),  makeMoose(), makePig()};
  return all[kind];
}

}  // namespace

const Creature* animalCreature(MeshKind kind) {
  switch (kind) {
    case MeshKind::Rabbit: return &creatureOf(Rabbit);
    case MeshKind::Fox: return &creatureOf(Fox);
    case MeshKind::Deer: return &creatureOf(Deer);
    case MeshKind::Ibex: return &creatureOf(Ibex);
    case MeshKind::Sheep: return &creatureOf(Sheep);
    case MeshKind::Bear: return &creatureOf(Bear);
    case MeshKind::Moose: return &creatureOf(Moose);
    case MeshKind::Pig: return &creatureOf(Pig);
    default: return nullptr;
  }
}

}  // namespace hb::fe
