// The AI driver: the horse rides its path point by point at the driver's gait, stops at the end,
// and stands once the driver is switched off.
#include "world_support.h"

#include <vector>

namespace hb {
namespace {

using test::flat;

class AIDriverTest : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The driver sits on child 0 of the horse, as in the gameplay scene; it finds the horse's
    // controller on its parent.
    horse.object = &make("Horse");
    Object& ai = horse.object->addChild("AI");
    horse.controller = &horse.object->add<AnimalController>();
    horse.mesh = &horse.object->addChild("Model").add<SkinnedMesh>();
    driver = &ai.add<AIDriver>();
    driver->setEnabled(false);
    const glm::vec3 points[] = {{0, 0, 20}, {15, 0, 30}, {30, 0, 10}};
    for (glm::vec3 p : points) driver->path.push_back(&make("Point", p));
  }
  glm::vec3 point(size_t i) const { return driver->path[i].get()->worldPosition(); }
  Horse horse;
  AIDriver* driver = nullptr;
};

TEST_F(AIDriverTest, ItRidesThePointsInOrderAtItsGaitAndStopsAtTheEnd) {
  ASSERT_EQ(horse.object->child(0), &driver->object());
  // A rider pushing the stick hard right does not fight the driver.
  Object& rider = make("Rider");
  rider.add<AnimalInput>().controller = horse.controller;
  engine.input.setDeviceAxis("Horizontal", 1.0f);

  driver->setEnabled(true);
  std::vector<size_t> reached;
  std::vector<float> closest(driver->path.size(), 1e9f);
  float fastest = 0.0f;
  run(20.0f, 60.0f, [&] {
    if (reached.empty() ? driver->nextPoint() > 0 : driver->nextPoint() != reached.back() + 1)
      reached.push_back(driver->nextPoint() - 1);
    for (size_t i = 0; i < closest.size(); ++i)
      closest[i] = std::min(closest[i], glm::length(flat(horse.position() - point(i))));
    fastest = std::max(fastest, horse.controller->currentSpeed());
  });
  EXPECT_EQ(reached, (std::vector<size_t>{0, 1, 2}));
  for (size_t i = 0; i < closest.size(); ++i) EXPECT_LE(closest[i], driver->arriveRadius) << "point " << i;
  EXPECT_TRUE(driver->finished());
  EXPECT_EQ(horse.controller->speedSet(), 3);
  EXPECT_NEAR(fastest, horse.controller->speedSets[2], 1e-3f) << "it rode at the driver's gait";
  EXPECT_EQ(horse.controller->currentSpeed(), 0.0f) << "it stands at the end";
  EXPECT_LT(glm::length(flat(horse.position() - point(2))), driver->arriveRadius + 0.5f) << "where the path ends";
}

TEST_F(AIDriverTest, SwitchingItOffStopsTheHorseAndGivesItBack) {
  driver->setEnabled(true);
  run(2.0f);
  ASSERT_GT(horse.controller->currentSpeed(), 5.0f);
  EXPECT_TRUE(horse.controller->drivenByAI());
  driver->setEnabled(false);
  EXPECT_FALSE(horse.controller->drivenByAI());
  EXPECT_EQ(horse.controller->moveInput(), glm::vec2(0.0f));
  run(1.5f);
  glm::vec3 at = horse.position();
  run(1.0f);
  EXPECT_EQ(horse.controller->currentSpeed(), 0.0f);
  EXPECT_EQ(horse.position(), at);
  // The rider steers again.
  horse.controller->setMoveInput({0.0f, 1.0f});
  run(1.0f);
  EXPECT_GT(glm::distance(horse.position(), at), 1.0f);
}

TEST_F(AIDriverTest, DeactivatingTheDriversObjectAlsoLetsGo) {
  driver->setEnabled(true);
  run(1.0f);
  driver->object().setActive(false);
  EXPECT_FALSE(horse.controller->drivenByAI());
  run(2.0f);
  EXPECT_EQ(horse.controller->currentSpeed(), 0.0f);
}

TEST_F(AIDriverTest, ALoopingPathStartsOverAndAMissingPointIsPassedBy) {
  driver->loop = true;
  driver->path.insert(driver->path.begin() + 1, Ref<Object>());  // a point the scene lost
  driver->setEnabled(true);
  bool wrapped = false;
  size_t last = 0;
  run(25.0f, 60.0f, [&] {
    if (driver->nextPoint() < last) wrapped = true;
    last = driver->nextPoint();
  });
  EXPECT_TRUE(wrapped);
  EXPECT_FALSE(driver->finished());
  EXPECT_GT(horse.controller->currentSpeed(), 1.0f) << "still riding round";
}

}  // namespace
}  // namespace hb
