// The wild animals as skinned creatures: the mesh is skinned here on the CPU exactly as the
// vertex shader does, and the posed body is checked the way a player sees it.
#include "frontend/creature.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace hb::fe {
namespace {

using namespace animal;

// Turns a creature's pose for a given motion into bone matrices, skins the mesh with them and
// measures the result against the ground, the rest pose and the animal's own height. Posed does
// that work: its constructor fixes the matrices for one motion, and its queries skin vertices on
// demand. The tests walk kKinds, or pick single kinds for their marks, and compare Posed objects
// built from different motions. Up is +y, forward is +z, legs 0 and 1 are the forelegs, 2 and 3
// the hind legs.
struct Kind {
  const char* name;
  MeshKind mesh;
};
const Kind kKinds[] = {{"rabbit", MeshKind::Rabbit}, {"fox", MeshKind::Fox},   {"deer", MeshKind::Deer},
                       {"ibex", MeshKind::Ibex},     {"sheep", MeshKind::Sheep}, {"bear", MeshKind::Bear},
                       {"moose", MeshKind::Moose},   {"pig", MeshKind::Pig}};

// Keeps its own copy of the mesh but a reference to the creature, so the creature must outlive it.
// The matrices are computed once, in the constructor; changing the motion afterwards has no
// effect.
struct Posed {
  const Creature& c;
  MeshData mesh;
  std::array<glm::mat4, kMaxCreatureBones> bones;
  Posed(const Creature& creature, const CreatureMotion& m) : c(creature), mesh(creature.mesh()) {
    boneMatrices(c.body.skeleton, c.pose(m), bones);
  }
  // Blends two bone matrices by the byte weight of the second one: with bone[3] at 51, w is 0.2,
  // so bone[0] counts for 0.8 and bone[2] for 0.2. It reads nothing from the mesh member, so
  // vertices of another mesh on the same skeleton work too.
  glm::vec3 skin(const Vertex& v) const {
    const float w = static_cast<float>(v.bone[3]) / 255.0f;
    glm::mat4 m = bones[v.bone[0]] * (1.0f - w) + bones[v.bone[2]] * w;
    return glm::vec3(m * glm::vec4(v.position, 1.0f));
  }
  // The posed vertices of the parts on one bone (the heavier bone of the vertex).
  std::vector<glm::vec3> part(int bone) const {
    std::vector<glm::vec3> out;
    for (const Vertex& v : mesh.vertices)
      if (v.bone[0] == bone) out.push_back(skin(v));
    return out;
  }
  // Takes the minimum per axis, so the result is the low corner of the posed bounding box and need
  // not be a vertex.
  glm::vec3 lowest() const {
    glm::vec3 lo(1e9f);
    for (const Vertex& v : mesh.vertices) lo = glm::min(lo, skin(v));
    return lo;
  }
  // Also per axis: y is the topmost and z the furthest forward point on the bone, possibly from
  // different vertices. A bone with no vertices gives -1e9.
  glm::vec3 highest(int bone) const {
    glm::vec3 hi(-1e9f);
    for (const glm::vec3& p : part(bone)) hi = glm::max(hi, p);
    return hi;
  }
  // The bottom of a foot.
  glm::vec3 foot(int leg) const {
    // Starts far above so the first vertex replaces it. Unlike lowest(), this keeps one whole
    // vertex, so x and z belong to the same point as y.
    glm::vec3 best(0.0f, 1e9f, 0.0f);
    for (const glm::vec3& p : part(legBone(leg, 2)))
      if (p.y < best.y) best = p;
    return best;
  }
  glm::vec3 joint(int bone) const {
    return glm::vec3(bones[bone] * glm::vec4(c.body.skeleton.bones[bone].joint, 1.0f));
  }
};

CreatureMotion motion(float speed, float phase, float time = 0.0f) {
  CreatureMotion m;
  m.speed = speed;
  m.gaitPhase = phase;
  m.time = time;
  return m;
}

float height(const Creature& c) {
  const MeshData m = c.mesh();
  return m.boundsMax.y - m.boundsMin.y;
}

TEST(Animals, EachStandsOnFourFeetFacingForwardWithEveryBoneInUse) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    const Creature* c = creatureFor(k.mesh);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->body.skeleton.bones.size(), static_cast<size_t>(kBones));
    EXPECT_NEAR(c->mesh().boundsMin.y, 0.0f, 0.005f) << "stands on its origin";
    Posed standing(*c, motion(0.0f, 0.0f));
    for (int leg = 0; leg < 4; ++leg) EXPECT_NEAR(standing.foot(leg).y, 0.0f, 0.01f) << "foot " << leg;
    EXPECT_LT(standing.foot(0).x, 0.0f) << "the left foreleg is on the left";
    EXPECT_GT(standing.foot(1).x, 0.0f);
    EXPECT_GT(standing.foot(0).z, standing.foot(2).z) << "forelegs ahead of the hind legs";
    EXPECT_GT(standing.highest(Head).z, standing.foot(0).z) << "the head is forward";
    // part() goes by the heavier bone, so a bone that is merely the lighter partner in a blend
    // counts as carrying nothing.
    for (int b = 0; b < kBones; ++b) EXPECT_FALSE(standing.part(b).empty()) << "bone " << b << " carries nothing";
  }
}

// What makes each one read at a glance, measured against its own size.
TEST(Animals, SilhouettesCarryTheirMarks) {
  auto posed = [](MeshKind kind) { return Posed(*creatureFor(kind), motion(0.0f, 0.0f)); };
  // Half-width: the largest distance from the centre plane x = 0, not the span from side to side.
  auto widest = [](const std::vector<glm::vec3>& pts) {
    float w = 0.0f;
    for (const glm::vec3& p : pts) w = std::max(w, std::abs(p.x));
    return w;
  };
  {
    Posed rabbit = posed(MeshKind::Rabbit);
    EXPECT_GT(rabbit.highest(EarR).y - rabbit.joint(Head).y, 0.18f) << "a rabbit's ears are long";
  }
  {
    Posed fox = posed(MeshKind::Fox);
    float tailEnd = 1e9f;
    for (const glm::vec3& p : fox.part(Tail2)) tailEnd = std::min(tailEnd, p.z);
    EXPECT_LT(tailEnd, fox.foot(2).z - 0.45f) << "a fox's brush trails far behind";
    float muzzle = fox.highest(Head).z;
    EXPECT_GT(muzzle - fox.joint(Head).z, 0.18f) << "and its muzzle is long";
  }
  for (MeshKind antlered : {MeshKind::Deer, MeshKind::Moose}) {
    Posed p = posed(antlered);
    EXPECT_GT(p.highest(Head).y - p.highest(EarR).y, 0.25f) << "antlers rise above the ears";
  }
  {
    Posed moose = posed(MeshKind::Moose), deer = posed(MeshKind::Deer);
    EXPECT_GT(widest(moose.part(Head)), 0.8f) << "a moose's palms spread wide";
    EXPECT_GT(widest(moose.part(Head)), 2.5f * widest(deer.part(Head)));
    EXPECT_GT(moose.joint(legBone(0, 0)).y, 1.2f) << "on long legs";
    EXPECT_GT(moose.highest(Body).y, 1.9f) << "under humped shoulders";
  }
  {
    Posed ibex = posed(MeshKind::Ibex);
    // Vertices up to 0.2 above the head joint are skipped, so lower parts of the head cannot
    // satisfy the check. If none qualify, back stays 1e9 and the check fails.
    float back = 1e9f;
    for (const glm::vec3& p : ibex.part(Head))
      if (p.y > ibex.joint(Head).y + 0.2f) back = std::min(back, p.z);
    EXPECT_LT(back, ibex.joint(Head).z - 0.3f) << "an ibex's horns sweep back over its neck";
  }
  {
    const MeshData& sheep = creatureFor(MeshKind::Sheep)->mesh();
    const MeshData& deer = creatureFor(MeshKind::Deer)->mesh();
    float sheepWide = sheep.boundsMax.x / height(*creatureFor(MeshKind::Sheep));
    float deerWide = deer.boundsMax.x / height(*creatureFor(MeshKind::Deer));
    EXPECT_GT(sheepWide, 2.0f * deerWide) << "a sheep is a round woolly body";
  }
  {
    Posed pig = posed(MeshKind::Pig);
    float lowest = 1e9f, highest = -1e9f;
    for (const glm::vec3& p : pig.part(Tail2)) {
      lowest = std::min(lowest, p.y);
      highest = std::max(highest, p.y);
    }
    EXPECT_GT(highest - lowest, 0.05f) << "a pig's tail curls";
  }
  {
    const MeshData& bear = creatureFor(MeshKind::Bear)->mesh();
    EXPECT_GT(bear.boundsMax.x, 0.3f) << "a bear is heavy";
    EXPECT_GT(bear.boundsMax.z - bear.boundsMin.z, 1.8f);
  }
}

TEST(Animals, WalkingLiftsOneFootAtATimeAndRunningMovesThemAll) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    const Creature& c = *creatureFor(k.mesh);
    // Lift is kept per leg, so one leg that stays down fails; reach is shared, so one leg striding
    // far enough satisfies it.
    float lift[4] = {0, 0, 0, 0};
    float reach = 0.0f;
    for (int i = 0; i < 40; ++i) {
      Posed p(c, motion(k.mesh == MeshKind::Rabbit ? 3.0f : 1.0f, static_cast<float>(i) / 40.0f));
      Posed rest(c, motion(0.0f, 0.0f));
      for (int leg = 0; leg < 4; ++leg) {
        lift[leg] = std::max(lift[leg], p.foot(leg).y);
        reach = std::max(reach, std::abs(p.foot(leg).z - rest.foot(leg).z));
      }
    }
    // For an animal 2 high this asks for 0.03 of lift, and the next check for 0.1 of stride.
    for (int leg = 0; leg < 4; ++leg) EXPECT_GT(lift[leg], 0.015f * height(c)) << "foot " << leg << " lifts";
    EXPECT_GT(reach, 0.05f * height(c)) << "and strides";
  }
}

TEST(Animals, ARabbitHopsWithItsHindFeetTogether) {
  const Creature& rabbit = *creatureFor(MeshKind::Rabbit);
  float rise = 0.0f;
  for (int i = 0; i < 20; ++i) {
    Posed p(rabbit, motion(3.0f, static_cast<float>(i) / 20.0f));
    EXPECT_NEAR(p.foot(2).z, p.foot(3).z, 0.01f) << "hind feet push off together";
    // The lowest point of the whole body rises above 0 only when no foot is left on the ground.
    rise = std::max(rise, p.lowest().y);
  }
  EXPECT_GT(rise, 0.03f) << "and it leaves the ground";
}

TEST(Animals, ABearRearsToFightAndTheOthersButt) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    const Creature& c = *creatureFor(k.mesh);
    Posed stand(c, motion(0.0f, 0.0f));
    CreatureMotion m = motion(0.0f, 0.0f);
    m.fightPhase = 0.4f;  // wound up
    Posed windUp(c, m);
    m.fightPhase = 0.52f;  // the blow
    Posed blow(c, m);
    if (k.mesh == MeshKind::Bear) {
      EXPECT_GT(windUp.joint(Head).y - stand.joint(Head).y, 0.5f) << "up on its hind legs";
      EXPECT_GT(windUp.foot(0).y, 0.3f) << "forepaws raised";
      for (int leg = 2; leg < 4; ++leg) {
        EXPECT_NEAR(windUp.foot(leg).y, 0.0f, 0.06f) << "standing on its hind feet";
        EXPECT_NEAR(windUp.foot(leg).z, stand.foot(leg).z, 0.12f);
      }
    } else {
      EXPECT_LT(blow.highest(Head).y, stand.highest(Head).y - 0.03f * height(c)) << "head down into the blow";
      EXPECT_GT(blow.highest(Head).z, stand.highest(Head).z) << "and forward";
      // Starts at 1, so foreleg 0 is not held to the ground here.
      for (int leg = 1; leg < 4; ++leg) EXPECT_NEAR(blow.foot(leg).y, 0.0f, 0.02f) << "feet stay down";
    }
  }
}

TEST(Animals, ADeadAnimalLiesOnItsFlankAndStaysThere) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    const Creature& c = *creatureFor(k.mesh);
    CreatureMotion m = motion(0.0f, 0.3f, 1.0f);
    m.deathProgress = 1.0f;
    Posed dead(c, m);
    // The mat3 drops the translation, leaving where the body's up axis points. Above 0.95 along x
    // it is within about 18 degrees of level; abs accepts either flank.
    glm::vec3 up = glm::mat3(dead.bones[Body]) * glm::vec3(0, 1, 0);
    EXPECT_GT(std::abs(up.x), 0.95f) << "on its side";
    EXPECT_GT(dead.lowest().y, -0.04f * height(c)) << "on the ground, not in it";
    EXPECT_LT(dead.joint(Body).y, 0.75f * c.body.skeleton.bones[Body].joint.y) << "down, not floating";
    // Later, or told to fight, or with a speed left over: the body does not stir.
    CreatureMotion later = m;
    later.time = 23.7f;
    later.fightPhase = 0.5f;
    later.speed = 2.0f;
    later.gaitPhase = 0.8f;
    Posed still(c, later);
    // Every seventh vertex is a sample. Both poses skin the same vertices, so a difference can
    // come from the matrices alone.
    for (size_t i = 0; i < dead.mesh.vertices.size(); i += 7) {
      glm::vec3 a = dead.skin(dead.mesh.vertices[i]), b = still.skin(dead.mesh.vertices[i]);
      ASSERT_LT(glm::length(a - b), 1e-4f) << "vertex " << i;
    }
    // Half way down it is still falling.
    m.deathProgress = 0.5f;
    // The bounds put the up axis between about 18 and 78 degrees from vertical: tipped, but not
    // yet flat.
    glm::vec3 half = glm::mat3(Posed(c, m).bones[Body]) * glm::vec3(0, 1, 0);
    EXPECT_GT(half.y, 0.2f);
    EXPECT_LT(half.y, 0.95f);
  }
}

TEST(Animals, TheDistantMeshTakesTheSamePose) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    const Creature& c = *creatureFor(k.mesh);
    CreatureMotion m = motion(2.0f, 0.3f);
    m.deathProgress = 0.4f;
    Posed p(c, m);
    glm::vec3 nearLo(1e9f), farLo(1e9f), nearHi(-1e9f), farHi(-1e9f);
    for (const Vertex& v : p.mesh.vertices) {
      nearLo = glm::min(nearLo, p.skin(v));
      nearHi = glm::max(nearHi, p.skin(v));
    }
    const MeshData far = c.farMesh();
    for (const Vertex& v : far.vertices) {
      // The far vertices go through the matrices built for p, so their bone indices must refer to
      // the same skeleton.
      farLo = glm::min(farLo, p.skin(v));
      farHi = glm::max(farHi, p.skin(v));
    }
    // Compares corners of the two posed boxes, not their surfaces; the error over all three axes
    // together must stay under 8 percent of the height.
    EXPECT_LT(glm::length(nearLo - farLo), 0.08f * height(c));
    EXPECT_LT(glm::length(nearHi - farHi), 0.08f * height(c));
  }
}

}  // namespace
}  // namespace hb::fe
