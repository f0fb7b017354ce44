// The ridden horse's locomotion: gaits, standing still, steering, turning, the jump, and the
// rider's input that feeds it.
#include "world_support.h"

#include <glm/gtx/norm.hpp>

#include <tuple>

namespace hb {
namespace {

using test::flat;

// These tests drive a ridden horse through simulated time and compare where it ends up, how fast
// it goes and which animator flags it shows with figures worked out from acceleration, turn speed
// and gravity. Input goes into the controller, directly or through the rider's input component.
// The controller then moves the object and writes speed, gait and air state to the mesh and
// animator, where the tests read them back. Tests that loop over cases open an empty scene for
// each one, so no horse inherits another's position or momentum.
class AnimalControllerTest : public test::WorldTest {};

TEST_F(AnimalControllerTest, FasterSpeedSetsCoverMoreGroundWithTheSameRules) {
  // From a stand, 2 s of full forward input: accelerate at 10 m/s^2 to the set's speed, then hold.
  struct Case {
    int set;
    // Speeding up from a stand at 10 m/s^2 costs v*v/20 metres against riding at v throughout. The
    // gallop takes 1.2 s and 7.2 m to reach 12 m/s, then covers 9.6 m in the remaining 0.8 s, 16.8
    // m together.
    float expected;  // metres in 2 s
  };
  const Case cases[] = {
      {1, 2.4f * 2.0f - 2.4f * 2.4f / 20.0f},    // 4.51 m: a walk
      {4, 12.0f * 2.0f - 12.0f * 12.0f / 20.0f},  // 16.8 m: a gallop
  };
  float walked = 0.0f, galloped = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    scene = &engine.openEmptyScene("World");
    Horse h = makeHorse();
    h.controller->SetSpeedSet(c.set);
    h.controller->setMoveInput({0.0f, 1.0f});
    run(2.0f);
    // The horse starts at the origin, so its flat distance from there is the distance ridden.
    float d = glm::length(flat(h.position()));
    EXPECT_NEAR(d, c.expected, 0.15f);
    EXPECT_NEAR(h.position().z, d, 1e-3f) << "straight ahead along +Z";
    // Speed sets count from 1 and the table from 0, hence the minus one.
    EXPECT_NEAR(h.mesh->speed, h.controller->speedSets[static_cast<size_t>(c.set - 1)], 1e-3f) << "the gait follows";
    (c.set == 1 ? walked : galloped) = d;
  }
  EXPECT_GT(galloped, 3.0f * walked);
}

TEST_F(AnimalControllerTest, SpeedSetsOutsideTheTableAreClamped) {
  Horse h = makeHorse();
  const std::pair<int, int> cases[] = {{0, 1}, {-3, 1}, {2, 2}, {4, 4}, {9, 4}};
  for (auto [asked, got] : cases) {
    h.controller->SetSpeedSet(asked);
    EXPECT_EQ(h.controller->speedSet(), got) << "asked " << asked;
  }
  // The scene may give fewer gaits.
  h.controller->speedSets = {3.0f, 7.0f};
  // The upper bound follows the table's present size: 4 was valid with the four default gaits, but
  // now gives 2, whose speed is 7.
  h.controller->SetSpeedSet(4);
  EXPECT_EQ(h.controller->speedSet(), 2);
  EXPECT_FLOAT_EQ(h.controller->setSpeed(), 7.0f);
}

TEST_F(AnimalControllerTest, TheAnimalStandsWhenItShould) {
  struct Case {
    const char* what;
    std::function<void(Horse&)> hold;
  };
  const Case cases[] = {
      {"controller disabled", [](Horse& h) { h.controller->setEnabled(false); }},
      {"game clock stopped", [this](Horse&) { engine.clock.speed = 0.0f; }},
      {"no input", [](Horse& h) { h.controller->setMoveInput({0.0f, 0.0f}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scene = &engine.openEmptyScene("World");
    // The stopped-clock case leaves the speed at 0, and the next horse could not gallop off
    // without this.
    engine.clock.speed = 1.0f;
    Horse h = makeHorse({3.0f, 0.0f, 4.0f}, 30.0f);
    h.controller->SetSpeedSet(4);
    h.controller->setMoveInput({0.0f, 1.0f});
    run(1.0f);  // galloping off
    ASSERT_GT(h.mesh->speed, 5.0f);
    c.hold(h);
    // Standing still is judged over the second after this one, so slowing down is allowed but
    // creeping or turning afterwards is not.
    run(1.0f);  // whatever momentum it had is spent by now
    glm::vec3 at = h.position();
    float yaw = h.yaw();
    run(1.0f);
    EXPECT_LT(glm::distance(h.position(), at), 1e-4f);
    EXPECT_NEAR(h.yaw(), yaw, 1e-3f);
    // With the clock stopped only position and heading are checked; the gait is expected to be
    // cleared only where time still runs.
    if (engine.clock.speed > 0.0f) {
      EXPECT_EQ(h.mesh->speed, 0.0f);
      EXPECT_FALSE(h.animator->GetBool("Walk"));
      EXPECT_FALSE(h.animator->GetBool("Run"));
    }
  }
  engine.clock.speed = 1.0f;
}

TEST_F(AnimalControllerTest, DisablingStopsTheGaitAtOnceAndEnablingStartsFromAStand) {
  Horse h = makeHorse();
  h.controller->SetSpeedSet(4);
  h.controller->setMoveInput({0.0f, 1.0f});
  run(2.0f);
  EXPECT_TRUE(h.animator->GetBool("Run"));
  h.controller->setEnabled(false);
  // No frame runs between the disabling and these checks, so the call itself has to clear the
  // speed and the flags, not the next update.
  EXPECT_EQ(h.mesh->speed, 0.0f);
  EXPECT_FALSE(h.animator->GetBool("Run"));
  EXPECT_EQ(h.controller->currentSpeed(), 0.0f);
  h.controller->setEnabled(true);
  float z = h.position().z;
  // No new input is given, so the forward input from before the disabling must still be held. At
  // 10 m/s^2, 0.1 s gives 1 m/s and about 0.05 m, where an instant gallop would cover 1.2 m.
  run(0.1f);  // six frames of acceleration, not an instant gallop
  EXPECT_NEAR(h.controller->currentSpeed(), 1.0f, 0.05f);
  EXPECT_LT(h.position().z - z, 0.1f);
}

TEST_F(AnimalControllerTest, TheGaitFlagsFollowTheSpeed) {
  Horse h = makeHorse();
  h.controller->setMoveInput({0.0f, 1.0f});
  run(1.0f);
  EXPECT_TRUE(h.animator->GetBool("Walk"));
  EXPECT_FALSE(h.animator->GetBool("Run"));
  // The set changes while the horse is moving, so one flag must drop as the other rises, without a
  // stop between.
  h.controller->SetSpeedSet(3);
  run(1.0f);
  EXPECT_FALSE(h.animator->GetBool("Walk"));
  EXPECT_TRUE(h.animator->GetBool("Run"));
  EXPECT_GT(h.mesh->gaitPhase, 0.0f) << "the legs move with the speed written";
}

TEST_F(AnimalControllerTest, SteeringIsRelativeToTheCameraHeading) {
  // The input is what the player sees: up along the camera's forward, right towards the screen's
  // right. The camera looks with a right-handed look-at, so looking along +Z the screen's right is -X.
  struct Case {
    float cameraYaw;
    glm::vec2 input;
    glm::vec3 expected;
  };
  const Case cases[] = {
      {90.0f, {0.0f, 1.0f}, {1, 0, 0}},    // the camera turned a quarter: forward is +X
      {0.0f, {0.0f, 1.0f}, {0, 0, 1}},
      {180.0f, {0.0f, 1.0f}, {0, 0, -1}},  // towards the camera: the horse turns round
      {0.0f, {1.0f, 0.0f}, {-1, 0, 0}},    // the screen's right
      {90.0f, {1.0f, 0.0f}, {0, 0, 1}},
      {90.0f, {0.0f, -1.0f}, {-1, 0, 0}},
      {0.0f, {0.7071f, 0.7071f}, {-0.7071f, 0, 0.7071f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "camera " << c.cameraYaw << ", input " << c.input.x << " " << c.input.y);
    scene = &engine.openEmptyScene("World");
    Object& cam = make("Camera", {0, 3, -7}, c.cameraYaw);
    Horse h = makeHorse();
    // With a camera reference the stick names a direction to head for; without one it turns and
    // drives the horse, as the next test shows.
    h.controller->cameraReference = &cam;
    h.controller->SetSpeedSet(2);
    h.controller->setMoveInput(c.input);
    // The longest turn, 180 degrees at 150 degrees a second, takes 1.2 s, so all cases are on
    // their final heading before the measuring starts.
    run(2.0f);  // time to turn round and get going
    glm::vec3 from = h.position();
    run(1.0f);
    glm::vec3 moved = flat(h.position() - from);
    // This also guards the normalize below, which has no direction to give for a horse that did
    // not move.
    ASSERT_GT(glm::length(moved), 4.0f);
    // A dot product of 0.999 allows about 2.5 degrees off the expected direction.
    EXPECT_GT(glm::dot(glm::normalize(moved), c.expected), 0.999f)
        << "moved " << moved.x << " " << moved.z;
  }
}

TEST_F(AnimalControllerTest, WithoutACameraTheStickTurnsAndDrivesTheAnimal) {
  Horse h = makeHorse({0, 0, 0}, 90.0f);
  h.controller->setMoveInput({0.0f, 1.0f});
  run(1.0f);
  EXPECT_NEAR(h.yaw(), 90.0f, 1e-3f) << "forward input keeps the heading";
  EXPECT_GT(h.position().x, 1.5f) << "and moves along it";
  // Right on the stick turns towards the screen's right, at the turn speed.
  h.controller->setMoveInput({1.0f, 0.0f});
  run(0.4f);
  // Turning right lowers the yaw: 60 degrees in 0.4 s takes it from 90 to 30.
  EXPECT_NEAR(h.yaw(), 90.0f - 150.0f * 0.4f, 0.5f);
  // Back on the stick backs up, slowly.
  h.controller->setMoveInput({0.0f, -1.0f});
  run(2.0f);
  // The current speed is signed, negative when backing up, while backwardSpeed is stored as a
  // positive number.
  EXPECT_NEAR(h.controller->currentSpeed(), -h.controller->backwardSpeed, 1e-3f);
}

TEST_F(AnimalControllerTest, TurningAndSpeedAreTheSameAtAnyFrameRate) {
  // Per-second rules: the same ride at 20, 30, 60 and 144 frames a second ends in the same place.
  struct Result {
    float yawAfterTurn;
    glm::vec3 end;
  };
  auto ride = [this](float fps) {
    scene = &engine.openEmptyScene("World");
    Object& cam = make("Camera", {0, 3, -7}, 90.0f);
    Horse h = makeHorse();
    h.controller->cameraReference = &cam;
    h.controller->SetSpeedSet(3);
    h.controller->setMoveInput({0.0f, 1.0f});
    Result r;
    // The quarter turn needs 0.6 s, so stopping at 0.3 s catches the horse halfway round, where a
    // turn counted per frame would show.
    run(0.3f, fps);
    r.yawAfterTurn = h.yaw();
    run(1.7f, fps);
    r.end = h.position();
    return r;
  };
  Result base = ride(60.0f);
  EXPECT_NEAR(base.yawAfterTurn, 45.0f, 0.5f) << "150 degrees a second for 0.3 s";
  for (float fps : {20.0f, 30.0f, 144.0f}) {
    SCOPED_TRACE(fps);
    Result r = ride(fps);
    // A frame at 20 fps turns 7.5 degrees, so this tolerance does not let a whole frame's turn go
    // missing.
    EXPECT_NEAR(r.yawAfterTurn, 45.0f, 1.5f);
    EXPECT_LT(glm::distance(r.end, base.end), 0.35f) << r.end.x << " " << r.end.z;
  }
}

TEST_F(AnimalControllerTest, TheJumpClearsAHurdleAtAnyFrameRate) {
  for (float fps : {30.0f, 60.0f, 144.0f}) {
    SCOPED_TRACE(fps);
    scene = &engine.openEmptyScene("World");
    Horse h = makeHorse();
    h.controller->SetSpeedSet(4);
    h.controller->setMoveInput({0.0f, 1.0f});
    // Full gallop is reached after 1.2 s, so the jump starts at 12 m/s.
    run(1.5f, fps);
    h.controller->Jump();
    float top = 0.0f, airborne = 0.0f;
    bool flagged = false;
    run(1.5f, fps, [&] {
      top = std::max(top, h.position().y);
      if (!h.controller->grounded()) {
        // Each frame seen off the ground adds its own length, which gives a flight time comparable
        // across frame rates.
        airborne += 1.0f / fps;
        flagged = flagged || h.animator->GetBool("Jump");
      }
    });
    EXPECT_GT(top, 1.2f) << "a 1.2 m hurdle";
    EXPECT_GT(top, 1.45f) << "a checkpoint hung 1.5 m up is reached by the body";
    EXPECT_LT(top, 1.6f);
    // Gravity takes jumpSpeed / gravity seconds to stop the rise and as long again to bring the
    // horse down.
    EXPECT_NEAR(airborne, 2.0f * h.controller->jumpSpeed / h.controller->gravity, 0.05f);
    EXPECT_TRUE(flagged);
    EXPECT_TRUE(h.controller->grounded());
    EXPECT_FALSE(h.animator->GetBool("Jump"));
    // The comparison is exact: landing has to put the height at 0, not merely close to it.
    EXPECT_EQ(h.position().y, 0.0f) << "back on the ground";
    EXPECT_NEAR(h.controller->currentSpeed(), 12.0f, 1e-3f) << "it keeps its gallop through the jump";
  }
}

TEST_F(AnimalControllerTest, TheMeshKnowsHowTheAnimalMovesForItsPose) {
  Horse h = makeHorse({0, 0, 0}, 90.0f);
  // Strides lengthen with speed: about one a second at the walk, two at the gallop.
  for (auto [set, low, high] : {std::tuple{1, 0.8f, 1.3f}, std::tuple{4, 1.5f, 2.3f}}) {
    h.controller->SetSpeedSet(set);
    h.controller->setMoveInput({0.0f, 1.0f});
    run(2.0f);
    // The phase counts strides and does not wrap at 1, so its growth over one second is the stride
    // rate.
    float before = h.mesh->gaitPhase;
    run(1.0f);
    EXPECT_GT(h.mesh->gaitPhase - before, low) << "set " << set;
    EXPECT_LT(h.mesh->gaitPhase - before, high) << "set " << set;
  }
  // A negative air time means the animal is not in the air.
  EXPECT_LT(h.mesh->airTime(), 0.0f) << "on the ground";
  h.controller->Jump();
  run(0.3f);
  EXPECT_NEAR(h.mesh->airTime(), 0.3f, 0.05f);
  EXPECT_GT(h.mesh->verticalSpeed, 0.0f) << "still rising";
  EXPECT_GT(h.mesh->heightAboveGround(), 0.3f);
  EXPECT_NEAR(h.mesh->heightAboveGround(), h.position().y, 0.05f) << "what its shadow is kept down by";
  // This is 0.9 s after take-off, so the landing limit below also means the flight lasted more
  // than 0.6 s.
  run(0.6f);
  EXPECT_LT(h.mesh->airTime(), 0.0f);
  EXPECT_EQ(h.mesh->heightAboveGround(), 0.0f);
  EXPECT_LT(h.mesh->sinceLanding(), 0.3f) << "it has just landed";
  // Right on the stick turns it right, at the turn speed (radians per second, left positive).
  h.controller->setMoveInput({1.0f, 0.0f});
  run(0.5f);
  EXPECT_NEAR(h.mesh->turnRate(), -glm::radians(150.0f), 0.2f);
  h.controller->setMoveInput({0.0f, 1.0f});
  run(1.0f);
  EXPECT_NEAR(h.mesh->turnRate(), 0.0f, 0.05f);
}

TEST_F(AnimalControllerTest, NoJumpFromTheAir) {
  Horse h = makeHorse();
  h.controller->Jump();
  float top = 0.0f;
  // The highest point is kept across both runs, so a second push from up here would lift it past
  // the limit.
  run(0.3f, 60.0f, [&] { top = std::max(top, h.position().y); });
  h.controller->Jump();  // near the top: ignored
  run(1.0f, 60.0f, [&] { top = std::max(top, h.position().y); });
  EXPECT_LT(top, 1.6f);
  EXPECT_TRUE(h.controller->grounded());
  run(0.5f);
  EXPECT_EQ(h.position().y, 0.0f) << "the jump asked for in the air is not kept for later";
}

TEST_F(AnimalControllerTest, ADroppedAnimalFallsToTheGround) {
  Horse h = makeHorse({0, 5, 0});
  // Nothing asks for a jump; being above the ground is enough to make the animal airborne.
  run(0.1f);
  EXPECT_FALSE(h.controller->grounded());
  run(1.5f);
  EXPECT_TRUE(h.controller->grounded());
  EXPECT_EQ(h.position().y, 0.0f);
}

// ---- the rider's input ---------------------------------------------------------------------

class AnimalInputTest : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    horse = makeHorse();
    Object& rider = make("Rider");
    input = &rider.add<AnimalInput>();
    // The input sits on a separate rider object and reaches the horse through this pointer.
    input->controller = horse.controller;
  }
  Horse horse;
  AnimalInput* input = nullptr;
};

TEST_F(AnimalInputTest, TheAxesAndTheJumpKeyDriveTheController) {
  engine.input.setDeviceAxis("Horizontal", -0.5f);
  engine.input.setDeviceAxis("Vertical", 1.0f);
  run(0.5f);
  EXPECT_EQ(horse.controller->moveInput(), glm::vec2(-0.5f, 1.0f));
  EXPECT_GT(horse.position().z, 0.2f);
  engine.input.setKey("Space", true);
  run(0.1f);
  EXPECT_GT(horse.position().y, 0.3f);
  // Holding the key is one jump, not one a landing.
  run(1.0f);
  // The key is still down and the first jump is over. The next 0.3 s would show the horse in the
  // air if landing started another.
  EXPECT_EQ(horse.position().y, 0.0f);
  run(0.3f);
  EXPECT_EQ(horse.position().y, 0.0f);
}

TEST_F(AnimalInputTest, ATouchAxisWinsOverTheKeyboard) {
  VirtualAxis touch("Vertical");
  engine.input.registerAxis(&touch);
  engine.input.setDeviceAxis("Vertical", 1.0f);
  touch.Update(-0.25f);
  run(0.1f);
  EXPECT_EQ(horse.controller->moveInput().y, -0.25f);
  // The engine's input was given a pointer to this local axis, so it has to be taken out before
  // the axis goes out of scope.
  engine.input.unregisterAxis(&touch);
}

TEST_F(AnimalInputTest, ADisabledInputLetsGoAndFeedsNothing) {
  engine.input.setDeviceAxis("Vertical", 1.0f);
  run(0.5f);
  input->setEnabled(false);
  // Checked before any frame runs: disabling itself must zero the controller's input, although the
  // device axis still reads 1.
  EXPECT_EQ(horse.controller->moveInput(), glm::vec2(0.0f)) << "the last stick position does not keep it running";
  engine.input.setKey("Space", true);
  // Two seconds are enough for the horse to lose its speed and for a jump to show, had the key
  // press got through.
  run(2.0f);
  EXPECT_EQ(horse.controller->moveInput(), glm::vec2(0.0f));
  EXPECT_EQ(horse.controller->currentSpeed(), 0.0f);
  EXPECT_EQ(horse.position().y, 0.0f);
}

}  // namespace
}  // namespace hb
