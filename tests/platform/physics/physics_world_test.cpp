#include "platform/physics/physics_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace hb {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// A flat world with ground whose top is at y = 0, and helpers to place things on it.
class PhysicsFixture : public ::testing::Test {
 protected:
  PhysicsWorld world;
  std::vector<TriggerEntry> seen;  // every entry since the fixture started

  static constexpr uint64_t kGround = 1;
  static constexpr uint64_t kHorse = 100;
  static constexpr uint64_t kHorseVolume = 101;

  void SetUp() override { ground = staticBox({0, -0.5f, 0}, {50, 0.5f, 50}, kGround); }

  ColliderId staticBox(glm::vec3 center, glm::vec3 half, uint64_t user, bool trigger = false) {
    BodyId b = world.addBody({.type = BodyType::Static, .position = center});
    return world.addCollider(b, {.shape = BoxShape{half}, .trigger = trigger, .user = user});
  }

  // A horse-sized capsule standing with its feet at `feet`.
  BodyId character(glm::vec3 feet, uint64_t user = kHorse) {
    BodyId b = world.addBody({.type = BodyType::Character, .position = feet});
    horseCapsule = world.addCollider(b, {.shape = CapsuleShape{0.4f, 1.8f}, .center = {0, 0.9f, 0}, .user = user});
    return b;
  }

  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      world.step(kDt);
      seen.insert(seen.end(), world.entries().begin(), world.entries().end());
    }
  }

  int entriesOf(uint64_t a, uint64_t b) const {
    int n = 0;
    for (const TriggerEntry& e : seen)
      if ((e.userA == a && e.userB == b) || (e.userA == b && e.userB == a)) ++n;
    return n;
  }

  // Walks like the horse's driver does: horizontal speed from the caller, vertical speed
  // integrated here (gravity, a small push down while grounded).
  CharacterMove walk(BodyId b, glm::vec3 velocity, int frames) {
    CharacterMove last;
    for (int i = 0; i < frames; ++i) {
      vy = grounded ? -0.5f : vy - 9.81f * kDt;
      if (velocity.y > 0) {
        vy = velocity.y;
        velocity.y = 0;
      }
      last = world.moveCharacter(b, glm::vec3(velocity.x, vy, velocity.z) * kDt, kDt);
      grounded = last.grounded;
      if (last.hitCeiling) vy = 0;
      step();
    }
    return last;
  }

  ColliderId ground;
  ColliderId horseCapsule;
  float vy = 0;
  bool grounded = false;
};

// ---- bodies ------------------------------------------------------------------------------

TEST_F(PhysicsFixture, DynamicSphereFallsOntoBoxAndRestsThere) {
  BodyId ball = world.addBody({.type = BodyType::Rigid, .mass = 2, .position = {0, 5, 0}});
  world.addCollider(ball, {.shape = SphereShape{0.5f}, .user = 7});

  step(30);
  float after30 = world.transform(ball).position.y;
  EXPECT_LT(after30, 4.0f);  // half a second of free fall is about 1.2 m
  EXPECT_GT(after30, 3.5f);
  EXPECT_LT(world.linearVelocity(ball).y, -4.0f);

  step(150);
  EXPECT_NEAR(world.transform(ball).position.y, 0.5f, 0.03f);
  EXPECT_NEAR(glm::length(world.linearVelocity(ball)), 0.0f, 0.05f);
}

TEST_F(PhysicsFixture, KinematicBodyWaitsUntilItsFlagIsCleared) {
  BodyId bale = world.addBody({.type = BodyType::Rigid, .mass = 20, .kinematic = true, .position = {0, 3, 0}});
  world.addCollider(bale, {.shape = BoxShape{{0.5f, 0.5f, 0.5f}}, .user = 9});

  step(60);
  EXPECT_FLOAT_EQ(world.transform(bale).position.y, 3.0f);
  EXPECT_TRUE(world.isKinematic(bale));

  world.setKinematic(bale, false);
  EXPECT_FALSE(world.isKinematic(bale));
  step(20);
  EXPECT_LT(world.transform(bale).position.y, 2.8f);
  step(160);
  EXPECT_NEAR(world.transform(bale).position.y, 0.5f, 0.03f);

  // Set again, it stops where it is and only moves by hand, and its speed is measured.
  world.setKinematic(bale, true);
  world.setTransform(bale, {1, 4, 0}, glm::quat(1, 0, 0, 0));
  step(1);
  world.setTransform(bale, {1.5f, 4, 0}, glm::quat(1, 0, 0, 0));
  step(1);
  EXPECT_NEAR(world.linearVelocity(bale).x, 0.5f / kDt, 0.01f);
  step(30);
  EXPECT_FLOAT_EQ(world.transform(bale).position.y, 4.0f);
}

TEST_F(PhysicsFixture, ReleasedBaleOverALedgeTumblesOff) {
  // A platform whose edge is at x = 1; the bale's centre sits beyond it.
  staticBox({0, 1, 0}, {1, 1, 1}, 2);
  BodyId bale = world.addBody({.type = BodyType::Rigid, .mass = 20, .kinematic = true, .position = {1.3f, 2.5f, 0}});
  world.addCollider(bale, {.shape = BoxShape{{0.5f, 0.5f, 0.5f}}, .user = 9});
  step(10);
  world.setKinematic(bale, false);
  step(180);
  BodyPose p = world.transform(bale);
  EXPECT_GT(p.position.x, 1.5f);
  EXPECT_LT(p.position.y, 1.0f);  // down on the ground beside the platform
  float turned = glm::degrees(glm::angle(p.rotation));
  EXPECT_GT(turned, 20.0f);
}

TEST_F(PhysicsFixture, SleepingBodyFallsWhenWhatHoldsItGoes) {
  ColliderId shelf = staticBox({0, 2, 0}, {1, 0.1f, 1}, 2);
  BodyId box = world.addBody({.type = BodyType::Rigid, .mass = 1, .position = {0, 2.6f, 0}});
  world.addCollider(box, {.shape = BoxShape{{0.5f, 0.5f, 0.5f}}, .user = 9});
  step(240);  // long enough to fall asleep on the shelf
  EXPECT_NEAR(world.transform(box).position.y, 2.6f, 0.03f);
  world.setEnabled(shelf, false);
  step(120);
  EXPECT_NEAR(world.transform(box).position.y, 0.5f, 0.03f);
}

// ---- fixed step ----------------------------------------------------------------------------

TEST(PhysicsStep, RunsFixedSubstepsWithACap) {
  struct Case {
    std::vector<float> frames;
    std::vector<int> substeps;
  };
  const Case cases[] = {
      {{kDt, kDt, kDt}, {1, 1, 1}},
      {{kDt / 2, kDt / 2, kDt / 2, kDt / 2}, {0, 1, 0, 1}},
      {{2.5f * kDt, 2.5f * kDt}, {2, 3}},
      {{0.5f, kDt}, {5, 1}},  // a long stall runs 5 substeps and drops the rest
      {{0.0f, -1.0f, std::nanf("")}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    PhysicsWorld w;
    for (size_t i = 0; i < c.frames.size(); ++i) {
      w.step(c.frames[i]);
      EXPECT_EQ(w.substepsLastFrame(), c.substeps[i]) << "frame " << i;
    }
  }
}

// ---- the character mover -------------------------------------------------------------------

TEST_F(PhysicsFixture, CharacterStopsAtAWallAndSlidesAlongIt) {
  staticBox({2, 1, 0}, {0.5f, 1, 5}, 2);  // wall face at x = 1.5
  BodyId horse = character({0, 0.02f, 0});

  CharacterMove m = walk(horse, {6, 0, 0}, 40);
  float x = world.transform(horse).position.x;
  EXPECT_NEAR(x, 1.5f - 0.4f, 0.04f);
  EXPECT_LE(x, 1.1f);
  EXPECT_TRUE(m.blocked);
  EXPECT_TRUE(m.grounded);
  ASSERT_FALSE(m.touched.empty());
  EXPECT_EQ(world.user(m.touched.front()), 2u);

  // Pushing diagonally into the wall slides along it.
  float z0 = world.transform(horse).position.z;
  walk(horse, {3, 0, 3}, 30);
  BodyPose p = world.transform(horse);
  EXPECT_LE(p.position.x, 1.1f);
  EXPECT_NEAR(p.position.z - z0, 3.0f * 30 * kDt, 0.1f);
  EXPECT_NEAR(p.position.y, 0.0f, 0.05f);
}

TEST_F(PhysicsFixture, CharacterJumpsAndLands) {
  BodyId horse = character({0, 0.02f, 0});
  walk(horse, {0, 0, 0}, 5);
  ASSERT_TRUE(grounded);
  float top = 0;
  walk(horse, {0, 5, 0}, 1);
  EXPECT_FALSE(grounded);
  for (int i = 0; i < 90; ++i) {
    walk(horse, {0, 0, 0}, 1);
    top = std::max(top, world.transform(horse).position.y);
  }
  EXPECT_NEAR(top, 25.0f / (2 * 9.81f), 0.15f);
  EXPECT_TRUE(grounded);
  EXPECT_NEAR(world.transform(horse).position.y, 0.0f, 0.05f);
}

TEST_F(PhysicsFixture, CharacterHeldStillWhileKinematic) {
  BodyId horse = character({0, 0.02f, 0});
  world.setKinematic(horse, true);
  walk(horse, {5, 0, 0}, 20);
  EXPECT_NEAR(world.transform(horse).position.x, 0.0f, 1e-4f);
  world.setKinematic(horse, false);
  walk(horse, {5, 0, 0}, 20);
  EXPECT_NEAR(world.transform(horse).position.x, 5.0f * 20 * kDt, 0.05f);
  EXPECT_NEAR(world.linearVelocity(horse).x, 5.0f, 0.05f);
}

TEST_F(PhysicsFixture, CharacterWalksOverALowLedgeButNotAHighOne) {
  staticBox({3, 0.1f, 0}, {0.5f, 0.1f, 3}, 2);   // 0.2 m: stepped over
  staticBox({3, 0.5f, 5}, {0.5f, 0.5f, 1}, 3);   // 1 m: a wall
  BodyId low = character({0, 0.02f, 0}, 200);
  walk(low, {4, 0, 0}, 60);
  EXPECT_GT(world.transform(low).position.x, 3.5f);

  grounded = false;
  BodyId high = character({0, 0.02f, 5}, 201);
  walk(high, {4, 0, 0}, 60);
  EXPECT_LT(world.transform(high).position.x, 2.5f - 0.39f);
}

// ---- triggers ------------------------------------------------------------------------------

TEST_F(PhysicsFixture, CharacterPassesThroughATriggerAndEntersOncePerVisit) {
  staticBox({3, 1, 0}, {0.5f, 1, 2}, 50, /*trigger=*/true);
  BodyId horse = character({0, 0.02f, 0});

  walk(horse, {6, 0, 0}, 50);  // through it and out the far side
  EXPECT_GT(world.transform(horse).position.x, 4.5f);
  EXPECT_EQ(entriesOf(50, kHorse), 1);
  for (const TriggerEntry& e : seen)
    if (e.userB == kHorse) {
      EXPECT_EQ(e.userA, 50u);  // the trigger comes first
      EXPECT_EQ(world.user(e.a), 50u);
      EXPECT_EQ(e.b, horseCapsule);
    }

  walk(horse, {0, 0, 0}, 10);  // standing outside adds nothing
  EXPECT_EQ(entriesOf(50, kHorse), 1);

  walk(horse, {-6, 0, 0}, 50);  // back through it
  EXPECT_LT(world.transform(horse).position.x, 1.5f);
  EXPECT_EQ(entriesOf(50, kHorse), 2);
}

TEST_F(PhysicsFixture, StayingInsideATriggerReportsOnce) {
  staticBox({0, 1, 0}, {2, 1, 2}, 50, true);
  BodyId horse = character({0, 0.02f, 0});
  walk(horse, {0.5f, 0, 0}, 60);  // moving about inside it
  walk(horse, {-0.5f, 0, 0}, 60);
  EXPECT_EQ(entriesOf(50, kHorse), 1);
}

TEST_F(PhysicsFixture, DisabledTriggerReportsNothingAndEnablingItInsideEnters) {
  ColliderId gate = staticBox({3, 1, 0}, {0.5f, 1, 2}, 50, true);
  world.setEnabled(gate, false);
  BodyId horse = character({0, 0.02f, 0});
  walk(horse, {6, 0, 0}, 30);
  EXPECT_EQ(entriesOf(50, kHorse), 0);

  world.setTransform(horse, {3, 0.02f, 0}, glm::quat(1, 0, 0, 0));
  step(5);
  EXPECT_EQ(entriesOf(50, kHorse), 0);
  world.setEnabled(gate, true);
  step(5);
  EXPECT_EQ(entriesOf(50, kHorse), 1);
  // Switched off and on again while inside: a new entry.
  world.setEnabled(gate, false);
  step(1);
  world.setEnabled(gate, true);
  step(1);
  EXPECT_EQ(entriesOf(50, kHorse), 2);
  // Also when both happen between two steps (an object switched off and on in one frame).
  world.setEnabled(gate, false);
  world.setEnabled(gate, true);
  step(1);
  EXPECT_EQ(entriesOf(50, kHorse), 3);
}

TEST_F(PhysicsFixture, FastMoveThroughAThinTriggerStillEnters) {
  staticBox({3, 1, 0}, {0.05f, 1, 2}, 50, true);
  BodyId horse = character({0, 0.02f, 0});
  walk(horse, {0, 0, 0}, 3);
  world.moveCharacter(horse, {6, 0, 0}, kDt);  // one frame from x = 0 to x = 6
  step();
  EXPECT_GT(world.transform(horse).position.x, 5.9f);
  EXPECT_EQ(entriesOf(50, kHorse), 1);
}

TEST_F(PhysicsFixture, HurdleStopsBlockingOnceTouched) {
  ColliderId hurdle = staticBox({3, 0.6f, 0}, {0.1f, 0.6f, 2}, 60);
  BodyId horse = character({0, 0.02f, 0});
  // The horse's trigger volume reaches a little ahead of its capsule.
  world.addCollider(horse, {.shape = BoxShape{{0.6f, 0.8f, 0.4f}}, .center = {0, 0.9f, 0}, .trigger = true,
                            .user = kHorseVolume});

  int hits = 0;
  for (int i = 0; i < 90; ++i) {
    walk(horse, {5, 0, 0}, 1);
    for (const TriggerEntry& e : world.entries())
      if ((e.userA == 60 && e.userB >= kHorse) || (e.userB == 60 && e.userA >= kHorse)) {
        ++hits;
        world.setTrigger(hurdle, true);  // what the horse's handler does with a hurdle
      }
  }
  EXPECT_GT(world.transform(horse).position.x, 4.0f);  // it went through
  EXPECT_EQ(entriesOf(kHorseVolume, 60), 1);          // the volume touched it once
  EXPECT_EQ(entriesOf(kHorse, 60), 1);                // then the capsule entered it as a trigger
  EXPECT_EQ(hits, 2);
  EXPECT_EQ(entriesOf(kGround, 60), 1);  // made a trigger, it also enters the ground it stands on
  EXPECT_TRUE(world.isTrigger(hurdle));
}

TEST_F(PhysicsFixture, SolidHurdleBlocksWithoutATriggerToTouchIt) {
  staticBox({3, 0.6f, 0}, {0.1f, 0.6f, 2}, 60);
  BodyId horse = character({0, 0.02f, 0});
  walk(horse, {5, 0, 0}, 60);
  EXPECT_LT(world.transform(horse).position.x, 2.9f - 0.39f);
  EXPECT_EQ(entriesOf(kHorse, 60), 0);  // two solids touching are no trigger entry
}

TEST_F(PhysicsFixture, FallingBodyEntersATriggerAndTheRightColliderIsNamed) {
  staticBox({0, 1, 0}, {1, 1, 1}, 50, true);
  // A body of two boxes; only the second one passes through the trigger.
  BodyId crate = world.addBody({.type = BodyType::Rigid, .mass = 1, .position = {0, 4, 0}});
  world.addCollider(crate, {.shape = BoxShape{{0.3f, 0.3f, 0.3f}}, .center = {-3, 0, 0}, .user = 70});
  world.addCollider(crate, {.shape = BoxShape{{0.3f, 0.3f, 0.3f}}, .center = {0, 0, 0}, .user = 71});
  step(120);
  EXPECT_EQ(entriesOf(50, 71), 1);
  EXPECT_EQ(entriesOf(50, 70), 0);
}

TEST_F(PhysicsFixture, TriggersOverlappingEachOtherAndStaticBodiesReport) {
  staticBox({10, 1, 0}, {1, 1, 1}, 50, true);
  staticBox({10.5f, 1, 0}, {1, 1, 1}, 51, true);
  staticBox({20, 1, 0}, {1, 1, 1}, 52, true);
  staticBox({20, 2.5f, 0}, {0.5f, 0.6f, 0.5f}, 53);
  step(3);
  EXPECT_EQ(entriesOf(50, 51), 1);
  EXPECT_EQ(entriesOf(52, 53), 1);
  EXPECT_EQ(entriesOf(52, kGround), 1);  // it sits in the ground by its lower face
  EXPECT_EQ(entriesOf(50, 52), 0);
}

TEST_F(PhysicsFixture, StaticThingsMovedByHandEnterAndLeave) {
  // Static overlaps are remembered between steps; moving either side must still be seen.
  ColliderId zone = staticBox({0, 5, 0}, {1, 1, 1}, 50, true);
  ColliderId post = staticBox({10, 5, 0}, {0.5f, 0.5f, 0.5f}, 53);
  BodyId zoneBody = world.bodyOf(zone), postBody = world.bodyOf(post);
  const glm::quat still(1, 0, 0, 0);
  step(2);
  EXPECT_EQ(entriesOf(50, 53), 0);
  world.setTransform(postBody, {0.5f, 5, 0}, still);  // the post moves into the zone
  step(2);
  EXPECT_EQ(entriesOf(50, 53), 1);
  step(10);  // both stand still: no more
  EXPECT_EQ(entriesOf(50, 53), 1);
  world.setTransform(zoneBody, {-10, 5, 0}, still);  // the zone moves off
  step(2);
  world.setTransform(zoneBody, {0, 5, 0}, still);  // and back
  step(2);
  EXPECT_EQ(entriesOf(50, 53), 2);
  world.setEnabled(post, false);
  step(1);
  world.setEnabled(post, true);
  step(1);
  EXPECT_EQ(entriesOf(50, 53), 3);
  world.setTrigger(zone, false);  // two solids: not overlapping as far as triggers go
  step(1);
  world.setTrigger(zone, true);
  step(1);
  EXPECT_EQ(entriesOf(50, 53), 4);
}

TEST_F(PhysicsFixture, RemovingThingsWhileHandlingEntriesIsSafe) {
  // Held above the ground, so they touch only each other and the horse.
  ColliderId a = staticBox({0, 1.2f, 0}, {1, 1, 1}, 50, true);
  ColliderId b = staticBox({0.5f, 1.2f, 0}, {1, 1, 1}, 51, true);
  BodyId horse = character({0, 0.02f, 0});
  step(1);
  ASSERT_EQ(world.entries().size(), 3u);  // a-b, a-horse, b-horse
  for (const TriggerEntry& e : world.entries()) {
    world.remove(horse);
    world.remove(e.a);
    EXPECT_EQ(world.user(e.b) == 0, !world.exists(e.b));
  }
  EXPECT_FALSE(world.exists(a));
  EXPECT_FALSE(world.exists(b));
  EXPECT_FALSE(world.exists(horse));
  EXPECT_EQ(world.moveCharacter(horse, {1, 0, 0}, kDt).displacement, glm::vec3(0.0f));
  step(5);
  EXPECT_TRUE(world.entries().empty());
}

// ---- terrain ---------------------------------------------------------------------------------

TEST(PhysicsTerrain, CharacterFollowsASlopedHeightField) {
  PhysicsWorld world;
  TerrainShape t{.columns = 41, .rows = 11, .spacing = 0.5f};
  for (int r = 0; r < t.rows; ++r)
    for (int c = 0; c < t.columns; ++c) t.heights.push_back(0.25f * c * t.spacing);  // rises 1 in 4 along +x
  BodyId land = world.addBody({.type = BodyType::Static, .position = {0, 0, -2.5f}});
  ASSERT_TRUE(world.addCollider(land, {.shape = t, .user = 1}));

  auto groundAt = [](float x) { return 0.25f * x; };
  ASSERT_TRUE(world.groundHeightBelow({7.3f, 50, 0}));
  EXPECT_NEAR(*world.groundHeightBelow({7.3f, 50, 0}), groundAt(7.3f), 1e-3f);
  EXPECT_FALSE(world.groundHeightBelow({30, 50, 0}));  // off the edge

  BodyId horse = world.addBody({.type = BodyType::Character, .position = {1, groundAt(1) + 0.05f, 0}});
  world.addCollider(horse, {.shape = CapsuleShape{0.4f, 1.8f}, .center = {0, 0.9f, 0}, .user = 2});

  auto ride = [&](float speed, int frames) {
    bool grounded = false;
    float vy = 0, worst = 0;
    for (int i = 0; i < frames; ++i) {
      vy = grounded ? -0.5f : vy - 9.81f * kDt;
      CharacterMove m = world.moveCharacter(horse, {speed * kDt, vy * kDt, 0}, kDt);
      grounded = m.grounded;
      world.step(kDt);
      if (i > 5) {
        EXPECT_TRUE(m.grounded) << "frame " << i;
        // The capsule's round bottom rests on the slope a little above the height under its axis.
        worst = std::max(worst, std::abs(m.position.y - groundAt(m.position.x)));
        EXPECT_GT(m.groundNormal.y, 0.9f);
        EXPECT_LT(m.groundNormal.x, -0.1f);  // the slope faces back down the hill
      }
    }
    return worst;
  };
  EXPECT_LT(ride(5, 100), 0.1f);  // uphill
  EXPECT_GT(world.transform(horse).position.x, 8.5f);
  EXPECT_LT(ride(-5, 100), 0.1f);  // and down again, staying on the ground
  EXPECT_LT(world.transform(horse).position.x, 2.0f);
}

// ---- ray casts -------------------------------------------------------------------------------

TEST_F(PhysicsFixture, RaycastFindsTheNearestSolidCollider) {
  staticBox({2, 1, 0}, {0.5f, 0.5f, 0.5f}, 50, true);
  ColliderId near = staticBox({5, 1, 0}, {0.5f, 0.5f, 0.5f}, 51);
  staticBox({8, 1, 0}, {0.5f, 0.5f, 0.5f}, 52);

  auto hit = world.raycast({0, 1, 0}, {20, 1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->user, 51u);
  EXPECT_EQ(hit->collider, near);
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit->point.x, 4.5f, 1e-3f);
  EXPECT_NEAR(hit->normal.x, -1.0f, 1e-3f);

  auto withTriggers = world.raycast({0, 1, 0}, {20, 1, 0}, true);
  ASSERT_TRUE(withTriggers);
  EXPECT_EQ(withTriggers->user, 50u);
  EXPECT_NEAR(withTriggers->distance, 1.5f, 1e-3f);

  EXPECT_FALSE(world.raycast({0, 1, 0}, {4, 1, 0}));  // stops short
  EXPECT_FALSE(world.raycast({0, 5, 0}, {20, 5, 0}));  // passes above

  world.setEnabled(near, false);
  hit = world.raycast({0, 1, 0}, {20, 1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->user, 52u);
  EXPECT_NEAR(hit->distance, 7.5f, 1e-3f);
}

TEST_F(PhysicsFixture, RaycastNamesTheColliderOfABodyThatWasHit) {
  BodyId horse = world.addBody({.type = BodyType::Rigid, .kinematic = true, .position = {5, 1, 0}});
  world.addCollider(horse, {.shape = BoxShape{{0.5f, 0.5f, 0.5f}}, .center = {0, 0, 3}, .user = 80});
  world.addCollider(horse, {.shape = SphereShape{0.5f}, .center = {0, 0, 0}, .user = 81});
  world.addCollider(horse, {.shape = BoxShape{{0.5f, 0.5f, 0.5f}}, .center = {0, 0, -3}, .user = 82});
  auto hit = world.raycast({0, 1, 0}, {10, 1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->user, 81u);
  hit = world.raycast({0, 1, -3}, {10, 1, -3});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->user, 82u);
  // Moved by hand, the body's colliders go with it.
  world.setTransform(horse, {5, 1, 10}, glm::quat(1, 0, 0, 0));
  hit = world.raycast({0, 1, 13}, {10, 1, 13});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->user, 80u);
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
}

TEST_F(PhysicsFixture, SphereCastCatchesAThinPostARayPassesBeside) {
  staticBox({5, 1, 0.3f}, {0.05f, 1, 0.05f}, 7);  // a post just off the line
  EXPECT_FALSE(world.raycast({0, 1, 0}, {10, 1, 0}));
  auto hit = world.sphereCast({0, 1, 0}, {10, 1, 0}, 0.4f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->user, 7u);
  // The ball's centre where it first touches: the post's near face less the reach sideways.
  EXPECT_NEAR(hit->point.x, 4.95f - std::sqrt(0.4f * 0.4f - 0.25f * 0.25f), 0.03f);
  // A skipped collider lets the ball pass; past the post nothing else is hit.
  EXPECT_FALSE(world.sphereCast({0, 1, 0}, {10, 1, 0}, 0.4f, [](uint64_t u) { return u == 7; }));
  EXPECT_EQ(world.overlapSphere({5, 1, 0}, 0.4f).size(), 1u);
  EXPECT_TRUE(world.overlapSphere({5, 3, 0}, 0.4f).empty());
}

TEST_F(PhysicsFixture, SightOnlyColliderStopsOnlyTheQueriesThatAskForIt) {
  BodyId crown = world.addBody({.type = BodyType::Static, .position = {5, 1, 0}});
  world.addCollider(crown, {.shape = BoxShape{{1, 1, 1}}, .sightOnly = true, .user = 9});
  staticBox({5, 1, 1.2f}, {0.5f, 0.5f, 0.5f}, 10, true);  // a trigger reaching into it
  // Rays, plain casts and overlaps do not see it, and the trigger never enters with it...
  EXPECT_FALSE(world.raycast({0, 1, 0}, {10, 1, 0}, true));
  EXPECT_FALSE(world.sphereCast({0, 1, 0}, {10, 1, 0}, 0.3f));
  EXPECT_TRUE(world.overlapSphere({5, 1, 0}, 0.2f).empty());
  step(3);
  EXPECT_EQ(entriesOf(10, 9), 0);
  // ...while the sight queries find it.
  auto hit = world.sphereCast({0, 1, 0}, {10, 1, 0}, 0.3f, {}, true);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->user, 9u);
  EXPECT_NEAR(hit->point.x, 3.7f, 0.03f);
  auto inside = world.overlapSphere({5, 1, 0}, 0.2f, true);
  ASSERT_EQ(inside.size(), 1u);
  EXPECT_EQ(inside[0].user, 9u);
  // A horse walks straight through it.
  CharacterMove m = walk(character({0, 0, 0}), {6, 0, 0}, 60);
  EXPECT_FALSE(m.blocked);
  EXPECT_GT(m.position.x, 5.5f);
}

// ---- bad data --------------------------------------------------------------------------------

TEST(PhysicsShapes, BadShapesAreRefusedWithAReason) {
  struct Case {
    ColliderShape shape;
    const char* says;  // part of the message, "" when the shape is fine
  };
  const Case cases[] = {
      {BoxShape{{0.5f, 0.5f, 0.5f}}, ""},
      {BoxShape{{0.5f, 0.0f, 0.5f}}, "a box needs a size above 0"},
      {SphereShape{-1}, "a sphere needs a radius above 0"},
      {CapsuleShape{0.5f, 0.2f}, ""},  // shorter than its caps: a ball
      {CapsuleShape{0.0f, 2.0f}, "a capsule needs a radius above 0"},
      {TerrainShape{2, 2, 1.0f, {0, 0, 0, 0}}, ""},
      {TerrainShape{3, 2, 1.0f, {0, 0, 0, 0}}, "needs 6 heights, found 4"},
      {TerrainShape{1, 2, 1.0f, {0, 0}}, "2 to 4097 samples a side"},
      {TerrainShape{2, 2, 0.0f, {0, 0, 0, 0}}, "spacing above 0"},
      {TerrainShape{2, 2, 1.0f, {0, 0, std::nanf(""), 0}}, "terrain height 2 is not a finite number"},
  };
  PhysicsWorld world;
  BodyId b = world.addBody({});
  for (const Case& c : cases) {
    std::string err = validateShape(c.shape);
    if (*c.says == 0) {
      EXPECT_EQ(err, "");
      EXPECT_TRUE(world.addCollider(b, {.shape = c.shape}));
    } else {
      EXPECT_NE(err.find(c.says), std::string::npos) << err;
      EXPECT_FALSE(world.addCollider(b, {.shape = c.shape}));
    }
  }
}

}  // namespace
}  // namespace hb
