// Wild animals: the kinds, how near the horse must come before they wander, charge and fight,
// hits and kills, what a kill pays and counts, a dead animal's last two seconds and a herd that
// brings its animal back.
#include "game/effects/ambient.h"
#include "game/gameplay/enemy.h"
#include "game/menus/daily_quests.h"
#include "gameplay_fixture.h"
#include "platform/nav/nav_components.h"

namespace hb::test {
namespace {

// Builds small animals inside the real gameplay scene and drives them in two ways: by calling
// their trigger, movement and damage methods directly, or by letting the scene run to a time
// counted from the last mark(). Results are read back from the animator flags, the nav agent's
// destination, the player's handler and the stored counters. play() leaves the level started,
// while open() leaves it waiting, which decides whether animals move and whether their blows hurt.
class EnemyTest : public GameplayTest {
 protected:
  // An animal at the origin in a herd of its own: child 1 of the herd holds `points` patrol points
  // 20 m away; the bar sits where the kind looks for it unless `withBar` is false. A herd that
  // `showsAgain` carries a "show again", armed by nothing until its animal is taken away.
  EnemyScript& animal(AnimalType kind, int points = 2, bool withBar = true, bool showsAgain = false) {
    Object& herd = zones_->addChild("Herd");
    // The herd stays inactive while it is put together, so the animal sets itself up only once its
    // kind, parts and patrol points are all in place.
    herd.setActive(false);
    if (showsAgain) herd.add<AgainActiveScript>().setEnabled(false);
    Object& a = herd.addChild("Animal");
    a.add<Animator>();
    a.add<NavMeshAgent>();
    a.add<BoxCollider>().setTrigger(true);
    a.add<MinimapMarker>();
    // Four parts, so that both places a bar may hang from exist: child 1 for the ibex, child 3 for
    // the other kinds.
    for (int c = 0; c < 4; ++c) a.addChild(fmt::format("Part{}", c));
    if (withBar) {
      Object& holder = *a.child(kind == AnimalType::Ibex ? 1 : 3);
      holder.addChild("Frame").addChild("Fill").add<Image>();
    }
    // Must be added after the animal: the order of adding is what makes this child 1 of the herd.
    Object& group = herd.addChild("Points");
    for (int i = 0; i < points; ++i) {
      Object& p = group.addChild(fmt::format("P{}", i));
      p.add<MeshRenderer>();
      // Points lie along +X at 20, 25, 30 and so on. The tests put the horse on the Z axis, so
      // heading for a point cannot be mistaken for heading for the horse.
      p.transform().position = {20.0f + 5.0f * static_cast<float>(i), 0.0f, 0.0f};
    }
    auto& e = a.add<EnemyScript>();
    e.AnimalTyp = kind;
    // Runs the set-up: callers read the tag, the points and the bar straight afterwards, with no
    // frame between.
    herd.setActive(true);
    return e;
  }
  void horseAt(glm::vec3 p) { player().setWorldPosition(p); }
  // Delivers the touch by hand, without a physics step, so several touches can fall within one
  // frame.
  void hit(EnemyScript& e, const char* tag) {
    Object& other = zone(tag, tag);
    TriggerInfo info;
    info.other = &other;
    info.tag = other.tag();
    e.onTriggerEnter(info);
  }
  bool flag(EnemyScript& e, const char* name) { return e.object().get<Animator>()->GetBool(name); }
  std::optional<glm::vec3> destination(EnemyScript& e) { return e.object().get<NavMeshAgent>()->destination(); }
  // The daily quests of the ride: each evaluation reads the kill count of any kind afresh.
  DailyQuestScript& quests() {
    DailyQuestScript* q = engine.scene()->single<DailyQuestScript>();
    if (!q) throw std::runtime_error("the gameplay scene has no daily quests");
    return *q;
  }
};

TEST_F(EnemyTest, EachKindHasItsTagTouchesToKillCountersAndQuestPrompt) {
  struct Row {
    AnimalType kind;
    const char* tag;
    // Health lost per touch, in spite of the name. A bear loses 20 of its 100, so four touches
    // leave the bar at 0.2 and the fifth kills.
    float defense;
    int touches;
    const char* counter;  // "" for none
    bool prompts;
  };
  const Row rows[] = {
      {AnimalType::Rabbit, "Rabbits", 100, 1, "RabbitsKilled", true}, {AnimalType::Fox, "Fox", 50, 2, "FoxKilled", true},
      {AnimalType::Deer, "Deer", 50, 2, "DeerKilled", true},          {AnimalType::Ibex, "Ibex", 50, 2, "IbexKilled", true},
      {AnimalType::Sheep, "Sheep", 50, 2, "", false},                  {AnimalType::Bear, "Bear", 20, 5, "BearKilled", false},
      {AnimalType::Moose, "Moose", 50, 2, "", false},                  {AnimalType::Pig, "Pig", 50, 2, "PigKilled", true},
  };
  const char* counters[] = {"RabbitsKilled", "FoxKilled", "DeerKilled", "IbexKilled", "BearKilled", "PigKilled"};
  play(4);
  DailyQuestScript& quests = this->quests();
  engine.frame(1.0f / 60.0f);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.tag);
    EnemyScript& e = animal(r.kind);
    EXPECT_EQ(e.object().tag(), r.tag);
    EXPECT_EQ(e.health, 100.0f);
    EXPECT_EQ(e.Defense, r.defense);
    EXPECT_EQ(e.AttackPower, 5.0f);
    std::map<std::string, int> before;
    // All rows share one store and its counts add up, so each row compares with a snapshot taken
    // just before its own kill.
    for (const char* c : counters) before[c] = store->getInt(c);
    int hunted = stored(keys::HuntedAnimals);
    // No frame runs between here and the check, so a new value can only come from the hits
    // themselves.
    quests.CurrentTask4 = -1;  // what the quests counted last, until a kill makes them look again
    for (int t = 1; t < r.touches; ++t) hit(e, "Player");
    EXPECT_FALSE(e.dead()) << "one touch early";
    EXPECT_FLOAT_EQ(e.HealthBar.get()->fillAmount(), (100.0f - r.defense * float(r.touches - 1)) / 100.0f);
    hit(e, "Player");
    EXPECT_TRUE(e.dead());
    EXPECT_EQ(stored(keys::HuntedAnimals), hunted + 1);
    EXPECT_EQ(stored(keys::AnimalsKilled), hunted + 1);
    // Goes through all six counters, so a kill credited to the wrong kind fails as well as one not
    // counted.
    for (const char* c : counters)
      EXPECT_EQ(store->getInt(c), before[c] + (std::string_view(c) == r.counter ? 1 : 0)) << c;
    EXPECT_EQ(quests.CurrentTask4, r.prompts ? hunted + 1 : -1);
  }
}

TEST_F(EnemyTest, AKillPaysHealthStaminaExperienceAndCashAndTheAnimalGoesTwoSecondsLater) {
  play(4);
  // Health and stamina start at half so that the reward has room to show: 50 becomes 70, and 50
  // becomes 55.
  handler().DamageCall(50.0f);
  handler().StaminaBar.get()->setFillAmount(0.5f);
  int cash = stored(keys::Cash);
  EnemyScript& e = animal(AnimalType::Fox);
  hit(e, "SkillCollider");  // a skill kills any kind at once
  EXPECT_TRUE(e.dead());
  EXPECT_EQ(text(handler().HealthText), "70 / 100");
  EXPECT_EQ(text(handler().StaminaText), "55 / 100");
  EXPECT_EQ(stored(keys::Experience), 50.0f);
  EXPECT_EQ(stored(keys::Cash), cash + 50);
  EXPECT_EQ(e.HealthBar.get()->fillAmount(), 0.0f);
  EXPECT_TRUE(flag(e, "Dead"));
  // The collider and the minimap marker go at the moment of death, while the body stays visible
  // for two seconds more.
  EXPECT_FALSE(e.object().get<BoxCollider>()->enabled());
  EXPECT_FALSE(e.object().get<MinimapMarker>()->enabled());

  mark();
  runTo(1.95);
  EXPECT_TRUE(e.object().activeSelf());
  runTo(2.05);
  EXPECT_FALSE(e.object().activeSelf());

  // Shown again it is whole, back on the minimap, and walks out from one of its patrol points.
  e.object().setActive(true);
  // Checked before another frame runs, so being activated must itself undo the death.
  EXPECT_FALSE(e.dead());
  EXPECT_EQ(e.health, 100.0f);
  EXPECT_FALSE(flag(e, "Dead"));
  EXPECT_TRUE(e.object().get<BoxCollider>()->enabled());
  EXPECT_EQ(e.HealthBar.get()->fillAmount(), 1.0f);
  EXPECT_TRUE(e.object().get<MinimapMarker>()->enabled());
  const glm::vec3 at = e.object().worldPosition(), point = e.Points[static_cast<size_t>(e.currentPoint)].get()->worldPosition();
  EXPECT_LT(glm::distance(glm::vec2(at.x, at.z), glm::vec2(point.x, point.z)), 0.3f);
}

TEST_F(EnemyTest, AHerdBringsAKilledAnimalBackWholeAfterItsWaitAndItCountsAgain) {
  play(4);
  EnemyScript& fox = animal(AnimalType::Fox, 2, true, true);
  horseAt({0, 0, 1});  // close enough to fight
  hit(fox, "Player");
  hit(fox, "Player");
  ASSERT_TRUE(fox.dead());
  EXPECT_EQ(stored(keys::FoxKilled), 1);
  // Read after the kill, whose health reward is already in it; a later drop could only be a blow
  // from the dead fox.
  const float health = handler().currenthealth;
  mark();
  runTo(2.05);
  EXPECT_FALSE(fox.object().activeSelf());
  EXPECT_EQ(handler().currenthealth, health) << "a dead animal deals no blows";
  // Far beyond the 15 m at which a fox starts to walk, so the returned animal stays by its patrol
  // point.
  horseAt({0, 0, -60});

  for (int round = 2; round <= 3; ++round) {
    SCOPED_TRACE(fmt::format("round {}", round));
    // Times count from the kill: 2 s until the body goes, then a wait of 15 to 19 s. It is still
    // away at 16.9 s and must be back by 21.05 s.
    runTo(2.0 + 14.9);
    EXPECT_FALSE(fox.object().activeSelf()) << "the herd waits 15 s at least";
    runTo(2.0 + 19.05);
    ASSERT_TRUE(fox.object().activeSelf()) << "and 19 s at most";
    EXPECT_FALSE(fox.dead());
    EXPECT_EQ(fox.health, 100.0f);
    EXPECT_EQ(fox.HealthBar.get()->fillAmount(), 1.0f);
    EXPECT_TRUE(fox.object().get<BoxCollider>()->enabled());
    EXPECT_TRUE(fox.object().get<MinimapMarker>()->enabled());
    EXPECT_GE(fox.object().worldPosition().x, 19.0f) << "back at its patrol, not where it fell";
    EXPECT_FALSE(fox.object().parent()->get<AgainActiveScript>()->enabled()) << "one return per removal";

    hit(fox, "Player");
    hit(fox, "Player");
    EXPECT_TRUE(fox.dead());
    EXPECT_EQ(stored(keys::FoxKilled), round);
    EXPECT_EQ(stored(keys::HuntedAnimals), round);
    // Restarts the clock at this kill, so the next round can use the same times.
    mark();
  }
}

TEST_F(EnemyTest, TouchesInOneStepAndKillsBeforeTheStartCountOnce) {
  open(4);  // the objective is still up: the level has not started
  ASSERT_FALSE(handler().isGameStart);
  int cash = stored(keys::Cash);
  EnemyScript& rabbit = animal(AnimalType::Rabbit);
  hit(rabbit, "SkillCollider");
  // The rabbit is already dead, so this touch must not pay or count again: two kills at 50 each
  // give the 100 checked below.
  hit(rabbit, "Player");
  EnemyScript& fox = animal(AnimalType::Fox, 2, false);  // no health bar: only the display is lost
  // A touch takes 50, more than the 30 left, so health that would pass zero must still make
  // exactly one kill.
  fox.health = 30.0f;
  hit(fox, "Player");
  hit(fox, "Player");
  EXPECT_TRUE(rabbit.dead());
  EXPECT_TRUE(fox.dead());
  EXPECT_EQ(stored(keys::HuntedAnimals), 2);
  EXPECT_EQ(stored(keys::Cash), cash + 100);
  EXPECT_EQ(stored(keys::RabbitsKilled), 1);
  EXPECT_EQ(stored(keys::FoxKilled), 1);
}

TEST_F(EnemyTest, HowNearTheHorseIsDecidesWanderingChargingStandingAndFighting) {
  struct Row {
    AnimalType kind;
    float distance;
    bool moving, fighting;
    enum { Stop, Point, Horse } heading;
  };
  // Pairs of rows sit on either side of each limit, which itself counts as outside: 15 m to
  // wander, 2 m to fight and, for a bear, 6 m to charge. A rabbit never fights, so at 1.9 m it
  // keeps walking.
  const Row rows[] = {
      {AnimalType::Fox, 15.0f, false, false, Row::Stop},    {AnimalType::Fox, 14.9f, true, false, Row::Point},
      {AnimalType::Fox, 2.0f, true, false, Row::Point},     {AnimalType::Fox, 1.9f, false, true, Row::Stop},
      {AnimalType::Rabbit, 1.9f, true, false, Row::Point},  {AnimalType::Bear, 15.0f, false, false, Row::Stop},
      {AnimalType::Bear, 14.9f, false, false, Row::Stop},   {AnimalType::Bear, 6.0f, false, false, Row::Stop},
      {AnimalType::Bear, 5.9f, true, false, Row::Horse},    {AnimalType::Bear, 2.0f, true, false, Row::Horse},
      {AnimalType::Bear, 1.9f, false, true, Row::Stop},
  };
  play(4);
  for (const Row& r : rows) {
    SCOPED_TRACE(fmt::format("kind {} at {}", static_cast<int>(r.kind), r.distance));
    EnemyScript& e = animal(r.kind);
    horseAt({0.0f, 0.0f, r.distance});
    e.UpdateMovement();
    EXPECT_EQ(flag(e, "Moving"), r.moving);
    EXPECT_EQ(flag(e, "Fighting"), r.fighting);
    glm::vec3 here = e.object().worldPosition();
    std::optional<glm::vec3> to = destination(e);
    // A standing animal in a started level still has a destination, its own spot, unlike one in a
    // waiting level, which has none.
    ASSERT_TRUE(to);
    glm::vec3 want = here;
    if (r.heading == Row::Horse) want = glm::vec3(0, 0, r.distance);
    if (r.heading == Row::Point) want = e.Points[static_cast<size_t>(e.currentPoint)].get()->worldPosition();
    // A bear holding its ground aims a metre above where it stands: the same spot on the ground.
    EXPECT_LT(glm::distance(glm::vec2(to->x, to->z), glm::vec2(want.x, want.z)), 1e-4f);
    e.object().parent()->setActive(false);
  }
}

TEST_F(EnemyTest, WhileTheLevelWaitsAnimalsStandAndBlowsHurtNothing) {
  open(4);
  EnemyScript& fox = animal(AnimalType::Fox);
  horseAt({0, 0, 1});
  fox.UpdateMovement();
  EXPECT_FALSE(flag(fox, "Fighting"));
  EXPECT_FALSE(destination(fox));
  // Raised by hand to show that the blow clears the flag even when it takes no health.
  fox.object().get<Animator>()->SetBool("Attack", true);
  fox.Damage();
  EXPECT_FALSE(flag(fox, "Attack"));
  EXPECT_EQ(handler().currenthealth, handler().health);
}

TEST_F(EnemyTest, AFightingAnimalLandsABlowEverySwingUntilItDies) {
  play(4);
  EnemyScript& fox = animal(AnimalType::Fox);
  horseAt({0, 0, 1});
  const float full = handler().currenthealth;
  mark();
  // The first blow falls at about 0.5 s and the next a second later, each taking the attack power
  // of 5. The checks sit 0.05 s on either side of each.
  runTo(0.45);
  EXPECT_TRUE(flag(fox, "Fighting"));
  EXPECT_EQ(handler().currenthealth, full);
  runTo(0.55);
  EXPECT_EQ(handler().currenthealth, full - 5.0f);
  runTo(1.45);
  EXPECT_EQ(handler().currenthealth, full - 5.0f);
  runTo(1.55);
  EXPECT_EQ(handler().currenthealth, full - 10.0f);

  hit(fox, "SkillCollider");
  // Taken after the kill, because the kill gives health back and would hide or distort a
  // comparison with the earlier value.
  const float after = handler().currenthealth;
  runTo(1.9);
  EXPECT_FALSE(flag(fox, "Fighting"));
  EXPECT_FALSE(flag(fox, "Moving"));
  fox.Damage();
  EXPECT_EQ(handler().currenthealth, after) << "a dead animal deals no blows";
}

TEST_F(EnemyTest, AnAnimalWithoutPatrolPointsStandsAndAHorseOnTopKeepsItsHeading) {
  play(4);
  EnemyScript& lost = animal(AnimalType::Deer, 0);
  // At 8 m a deer with patrol points would be walking, so only their absence keeps this one still.
  horseAt({0, 0, 8});
  lost.UpdateMovement();
  EXPECT_FALSE(flag(lost, "Moving"));

  EnemyScript& bear = animal(AnimalType::Bear);
  bear.object().setWorldRotation(heading::fromYaw(90.0f));
  // With the horse on the very same spot there is no direction to turn to, so the bear must keep
  // its yaw of 90 degrees while it fights.
  horseAt(bear.object().worldPosition());
  bear.UpdateMovement();
  EXPECT_TRUE(flag(bear, "Fighting"));
  EXPECT_NEAR(heading::yawOf(bear.object().worldRotation()), 90.0f, 1e-3f);
}

TEST_F(EnemyTest, SetUpHidesThePatrolPoints) {
  play(4);
  EnemyScript& e = animal(AnimalType::Sheep, 3);
  ASSERT_EQ(e.Points.size(), 3u);
  for (auto& p : e.Points) EXPECT_FALSE(p.get()->get<MeshRenderer>()->enabled());
  // The current point is an index into Points, so with three points it must be 0, 1 or 2 as soon
  // as the set-up is done.
  EXPECT_GE(e.currentPoint, 0);
  EXPECT_LT(e.currentPoint, 3);
}

}  // namespace
}  // namespace hb::test
