// What the HUD tells the rider: the stamina label follows its bar, the complete dialog's stars
// are earned, and the ride guide counts checkpoints and points at the next one.
#include "gameplay_fixture.h"

#include "game/gameplay/enemy.h"
#include "game/gameplay/ride_guide.h"
#include "game/gameplay/ride_rating.h"

namespace hb::test {
namespace {

TEST_F(GameplayTest, TheStaminaLabelShowsWhatItsBarShows) {
  play(8);
  touch(hurdle());
  // The label is refreshed by a frame, not by the touch itself, so it is read after one has run.
  engine.frame(kDt);
  EXPECT_FLOAT_EQ(fill(handler().StaminaBar), 0.96f);
  EXPECT_EQ(text(handler().StaminaText), "96 / 100");
  // Fire burns per second: the label keeps up in tenths, without float noise.
  Object& fire = zone("Fire");
  // Twenty frames of fire at half a bar per second take about 16.7 points: 96 - 16.7 gives the
  // 79.3 expected below.
  for (int i = 0; i < 20; ++i) {
    touch(fire);
    engine.frame(kDt);
  }
  const float bar = fill(handler().StaminaBar) * 100.0f;
  // Worked out from the bar first, so a mismatch between label and bar is told apart from a wrong
  // burn rate, which the fixed text on the next check catches.
  EXPECT_EQ(text(handler().StaminaText), fmt::format("{} / 100", std::round(bar * 10.0f) / 10.0f));
  EXPECT_EQ(text(handler().StaminaText), "79.3 / 100");
}

// Finishing earns one star and a ride without faults another. The remaining one is for beating the
// par, or, where no par is set, for keeping the horse unhurt. The caption names one missed star,
// the faults before the others.
TEST(RideStarsTest, EachStarIsForSomething) {
  struct Case {
    const char* ride;
    // In order: number of faults, whether the horse was hurt, seconds ridden, and par in seconds,
    // where 0 means no par and leaves the time out of the caption. Three faults cost the same
    // single star as one.
    RideRecord record;
    int stars;
    const char* caption;
  };
  // The par is compared with the unrounded time, while the caption shows whole seconds: 59.5 s is
  // within 60 and reads 1:00, 60.5 s is over it and reads 1:01.
  const Case cases[] = {
      {"clean, unhurt, no par", {0, false, 200.0f, 0.0f}, 3, "A perfect ride!"},
      {"a hurdle hit", {1, false, 20.0f, 0.0f}, 2, "Next time jump every hurdle and keep out of the fire."},
      {"hurt by an animal", {0, true, 20.0f, 0.0f}, 2, "Next time keep your horse from getting hurt."},
      {"hit and hurt", {3, true, 20.0f, 0.0f}, 1, "Next time jump every hurdle and keep out of the fire."},
      {"clean within par", {0, false, 59.5f, 60.0f}, 3, "Time 1:00   A perfect ride!"},
      {"clean over par", {0, false, 60.5f, 60.0f}, 2, "Time 1:01   Next time finish within 1:00."},
      {"hit within par", {2, false, 45.0f, 60.0f}, 2, "Time 0:45   Next time jump every hurdle and keep out of the fire."},
      {"hit over par", {2, false, 95.0f, 60.0f}, 1, "Time 1:35   Next time jump every hurdle and keep out of the fire."},
  };
  for (const Case& c : cases) {
    RideStars r = rateRide(c.record);
    EXPECT_EQ(r.stars, c.stars) << c.ride;
    EXPECT_EQ(r.caption, c.caption) << c.ride;
  }
}

TEST_F(GameplayTest, TheCompleteDialogShinesTheStarsTheRideEarned) {
  play(8);
  touch(hurdle());
  runFor(1.0);
  // Called directly, so the dialog opens without the delays of a finish zone and the ride time
  // stays at about one second.
  handler().GameComplete();
  engine.frame(kDt);
  auto* rating = single<RideRating>();
  ASSERT_EQ(rating->Stars.size(), 3u);
  EXPECT_EQ(rating->Stars[0].get()->color, rating->earnedColor);
  EXPECT_EQ(rating->Stars[1].get()->color, rating->earnedColor) << "well inside the trail's par";
  EXPECT_EQ(rating->Stars[2].get()->color, rating->missedColor) << "a hurdle was hit";
  EXPECT_EQ(text(rating->Caption), "Time 0:01   Next time jump every hurdle and keep out of the fire.");
  // The dialog stops the clock: the rating is made once and stays.
  runFor(1.0);
  EXPECT_EQ(rating->Stars[2].get()->color, rating->missedColor);
  EXPECT_EQ(text(rating->Caption), "Time 0:01   Next time jump every hurdle and keep out of the fire.");
}

// Five seconds with the dialog open and two of riding must be recorded as two, not seven;
// otherwise slow readers would lose the par star.
TEST_F(GameplayTest, ReadingTheSecondDialogIsNotRidingTime) {
  play(6);
  ASSERT_TRUE(shown(handler().raceDialog));
  runFor(5.0);
  // The dialog's OK button: the dialog goes, the race starts.
  handler().raceDialog.get()->setActive(false);
  handler().OkBtnClicked();
  runFor(2.0);
  // The margin of 0.05 s allows for a few frames around the start of the race.
  EXPECT_NEAR(single<RideRating>()->record().seconds, 2.0f, 0.05f);
}

TEST_F(GameplayTest, TheGuideCountsRingsAndPointsAtTheNextThenAtTheFinish) {
  play(11);
  handler().OkBtnClicked();
  engine.frame(kDt);
  auto* guide = single<RideGuide>();
  EXPECT_EQ(guide->checkpointsTotal(), 8);
  EXPECT_EQ(text(guide->ProgressText), "0 / 8");
  EXPECT_TRUE(shown(guide->ProgressBox));
  EXPECT_TRUE(shown(guide->Pointer));
  EXPECT_TRUE(shown(guide->Map));
  Object& rings = child(Ref<Object>(&child(handler().levelObject, 1)), 2);
  // The rings are found by child index, so the name check stops the test if the level's layout
  // changes, before distances to the wrong objects are measured.
  ASSERT_EQ(rings.name(), "Rings");
  Object& first = *rings.child(0);
  ASSERT_TRUE(guide->target());
  EXPECT_LT(glm::distance(*guide->target(), first.worldPosition()), 1e-3f) << "the course starts at its first ring, not the nearest";
  EXPECT_LT(glm::distance(guide->Beacon.get()->worldPosition(), first.worldPosition()), 0.5f);

  // Taken in course order, so after rings 0 to 2 the guide has to point at index 3, the fourth
  // ring.
  for (int i = 0; i < 3; ++i) touch(*rings.child(static_cast<size_t>(i)));
  engine.frame(kDt);
  EXPECT_EQ(text(guide->ProgressText), "3 / 8");
  EXPECT_LT(glm::distance(*guide->target(), rings.child(3)->worldPosition()), 1e-3f);

  for (int i = 3; i < 8; ++i) touch(*rings.child(static_cast<size_t>(i)));
  runFor(0.1);  // the course gate opens the finish
  EXPECT_EQ(text(guide->ProgressText), "8 / 8");
  // The finish is the first child of the content's child 4; its tag is checked for the same reason
  // as the name of the rings.
  Object& finish = *child(handler().levelObject, 1).child(4)->child(0);
  ASSERT_EQ(finish.tag(), "CMP");
  ASSERT_TRUE(guide->target());
  EXPECT_LT(glm::distance(*guide->target(), finish.worldPosition()), 1e-3f) << "then the finish";
  EXPECT_TRUE(shown(guide->GoalDot.get()->object()));
  EXPECT_FALSE(shown(guide->NextDot.get()->object())) << "one marker for the goal, not two";
}

TEST_F(GameplayTest, TheGuideStaysAwayWhereALevelHasNothingToRideTo) {
  play(4);
  runFor(0.1);
  auto* guide = single<RideGuide>();
  // With a total of zero the progress box has to be hidden, not left reading 0 / 0.
  EXPECT_EQ(guide->checkpointsTotal(), 0);
  EXPECT_FALSE(shown(guide->ProgressBox));
  EXPECT_FALSE(shown(guide->Pointer));
  EXPECT_FALSE(shown(guide->Beacon));
  EXPECT_TRUE(shown(guide->Map)) << "the map still shows the animals";
}

TEST_F(GameplayTest, TheMapShowsEachKindOfAnimalInItsOwnColourAndTheDangerousOnesStandOut) {
  open(19);
  // Every animal of every level, by kind: one colour a kind, no two kinds alike.
  std::map<AnimalType, glm::vec4> colours;
  for (EnemyScript* e : engine.scene()->all<EnemyScript>()) {
    const glm::vec4 c = e->object().get<MinimapMarker>()->color;
    // emplace inserts just the first colour met for a kind; for later animals it returns the
    // stored entry, which is then compared with their own.
    auto [at, fresh] = colours.emplace(e->AnimalTyp, c);
    EXPECT_EQ(at->second, c) << e->object().path() << " differs from the rest of its kind";
  }
  ASSERT_TRUE(colours.count(AnimalType::Bear) && colours.count(AnimalType::Moose));
  ASSERT_GE(colours.size(), 6u) << "the levels hold most kinds";
  // The condition a < b takes each pair of kinds once and skips comparing a kind with itself.
  // Converting to vec3 drops alpha, so two colours that differ in transparency alone count as
  // alike.
  for (auto& [a, ca] : colours)
    for (auto& [b, cb] : colours)
      if (a < b) {
        EXPECT_GT(glm::distance(glm::vec3(ca), glm::vec3(cb)), 0.2f) << int(a) << " and " << int(b) << " look alike";
      }
  // Bear and moose in strong, deep colours; every other kind paler or softer.
  auto strength = [](glm::vec4 c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); };
  for (auto& [kind, c] : colours) {
    const bool dangerous = kind == AnimalType::Bear || kind == AnimalType::Moose;
    if (dangerous) EXPECT_GT(strength(c), 0.75f) << int(kind);
    else EXPECT_LT(strength(c), 0.75f) << int(kind);
  }
}

TEST(RideGuideMapTest, TheMapTurnsWithTheCameraAndPinsFarPointsToItsRim) {
  struct Case {
    float cameraYaw;
    glm::vec3 point;
    // Map units from the centre, x to the rider's right and y straight ahead, so the map turns
    // while the rider's heading stays up.
    glm::vec2 onMap;
    bool inside;
    // The sprites go clockwise in steps of 45 degrees from arrow0, straight ahead: 2 is right, 4
    // behind and 6 left.
    const char* arrow;
  };
  // Range 100 m on a rim of 100 units: a metre is a unit. The screen's right of a camera looking
  // along +Z is -X.
  const Case cases[] = {
      {0.0f, {0, 0, 50}, {0, 50}, true, "arrow0"},
      {0.0f, {-50, 0, 0}, {50, 0}, true, "arrow2"},
      {0.0f, {0, 0, -30}, {0, -30}, true, "arrow4"},
      {90.0f, {40, 0, 0}, {0, 40}, true, "arrow0"},
      {90.0f, {0, 0, 40}, {40, 0}, true, "arrow2"},
      {90.0f, {0, 0, -40}, {-40, 0}, true, "arrow6"},
      {0.0f, {-300, 0, 400}, {60, 80}, false, "arrow1"},
  };
  // The last case lies 500 m away, 300 to the right and 400 ahead. Scaled by 100 / 500 it lands on
  // the rim at (60, 80), outside the range but with its direction kept. That is about 37 degrees
  // to the right, nearest to the 45 of arrow1.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.cameraYaw << " " << c.point.x << "," << c.point.z);
    bool inside = false;
    glm::vec2 m = RideGuide::mapPoint({0, 0, 0}, c.cameraYaw, c.point, 100.0f, 100.0f, &inside);
    EXPECT_NEAR(m.x, c.onMap.x, 1e-3f);
    EXPECT_NEAR(m.y, c.onMap.y, 1e-3f);
    EXPECT_EQ(inside, c.inside);
    EXPECT_STREQ(RideGuide::arrowSprite({0, 0, 0}, c.cameraYaw, c.point), c.arrow);
  }
}

}  // namespace
}  // namespace hb::test
