// The race HUD: the horse's place among the riders, counted from the gates of the course each
// rider has passed and the distance to its next one, and the lap on a race of more laps.
#include "game/gameplay/level_definition.h"
#include "game/gameplay/race_standing.h"
#include "gameplay_fixture.h"

namespace hb::test {
namespace {

class RaceStandingTest : public GameplayTest {
 protected:
  // Level 6: a start ring, six checkpoints round the oval, the finish beside the start; one rival.
  void race(int laps = 1) {
    open(6, [&](GameplayHandlerScript&) { must(engine.scene()->find("/Levels/Level6")).get<LevelDefinition>()->laps = laps; });
    handler().ObjectiveOkBtnClicked();
    engine.frame(kDt);
    Object& content = child(handler().levelObject, 1);
    gates.push_back(must(content.find("StartRing")).worldPosition());
    for (auto& cp : must(content.find("RaceCheckpoints")).children()) gates.push_back(cp->worldPosition());
    gates.push_back(must(content.find("Finish/Goal")).worldPosition());
    ASSERT_EQ(gates.size(), 8u);
    rival = &must(engine.scene()->find("/Rivals/Rival"));
  }
  // Just past gate `i` (of one lap), `beyond` metres on along the course.
  glm::vec3 past(size_t i, float beyond = 2.0f) const {
    const glm::vec3 from = i == 0 ? gates[0] - (gates[1] - gates[0]) : gates[i - 1];
    return gates[i] + glm::normalize(gates[i] - from) * beyond;
  }
  // `metres` to the side of the course line leaving gate `i`.
  glm::vec3 side(size_t i, float metres) const {
    const glm::vec3 along = glm::normalize(gates[i + 1] - gates[i]);
    return glm::vec3(-along.z, 0.0f, along.x) * metres;
  }
  // Riders are put where a test wants them and the HUD looks once.
  void at(Object& rider, glm::vec3 p) { rider.setWorldPosition(p); }
  std::string shownPosition() {
    engine.frame(kDt);
    return text(standing().PositionText);
  }
  RaceStanding& standing() const { return *single<RaceStanding>(); }

  std::vector<glm::vec3> gates;
  Object* rival = nullptr;
};

TEST_F(RaceStandingTest, TheHorsesPlaceFollowsGatesPassedThenTheDistanceToTheNext) {
  race();
  auto& s = standing();
  EXPECT_TRUE(shown(s.Box));
  EXPECT_FALSE(shown(s.LapBox)) << "a race of one lap shows no lap";

  // Both behind the start ring: the nearer one leads.
  at(player(), gates[0] - glm::vec3(0, 0, 4));
  at(*rival, gates[0] - glm::vec3(0, 0, 9));
  EXPECT_EQ(shownPosition(), "1st / 2");
  at(*rival, gates[0] - glm::vec3(0, 0, 2));
  EXPECT_EQ(shownPosition(), "2nd / 2");

  // Both through the start ring; the rival rides round the first checkpoint far off the course:
  // it has not passed it, so the horse nearer the checkpoint leads.
  at(player(), past(0));
  at(*rival, past(0));
  engine.frame(kDt);
  at(player(), past(0, 10.0f));
  at(*rival, past(1, 5.0f) + side(0, 40.0f));
  EXPECT_EQ(shownPosition(), "1st / 2");

  // A checkpoint passed counts before distance: the horse through the first checkpoint leads a
  // rival that stands nearer its next gate than the horse does.
  at(player(), past(1, 1.0f));
  at(*rival, past(0, 30.0f));
  EXPECT_EQ(shownPosition(), "1st / 2");

  // The rival takes the first and second checkpoints: it leads.
  at(*rival, past(1));
  engine.frame(kDt);
  at(*rival, past(2));
  EXPECT_EQ(shownPosition(), "2nd / 2");
  EXPECT_EQ(s.position(), 2);
  EXPECT_EQ(s.riders(), 2);
}

TEST_F(RaceStandingTest, ARivalDeadLevelWithTheHorseCountsBehindIt) {
  race();
  // Either side of the course line, the same way from the first checkpoint.
  at(player(), past(0));
  at(*rival, past(0));
  engine.frame(kDt);
  at(player(), past(0, 5.0f) + side(0, 3.0f));
  at(*rival, past(0, 5.0f) - side(0, 3.0f));
  EXPECT_EQ(shownPosition(), "1st / 2");
}

TEST_F(RaceStandingTest, NearTheFinishIsNotOverIt) {
  race();
  for (size_t i = 0; i + 1 < gates.size(); ++i) {
    at(player(), past(i));
    at(*rival, past(i));
    engine.frame(kDt);
  }
  const size_t finish = gates.size() - 1;
  at(player(), past(finish, -20.0f));
  at(*rival, past(finish, -3.0f));
  EXPECT_EQ(shownPosition(), "2nd / 2") << "the rival is nearer the line";
  at(player(), past(finish));
  EXPECT_EQ(shownPosition(), "1st / 2") << "the horse is over it";
}

TEST_F(RaceStandingTest, TheLapTurnsAtTheFinishLine) {
  race(2);
  auto& s = standing();
  engine.frame(kDt);
  EXPECT_TRUE(shown(s.LapBox));
  EXPECT_EQ(text(s.LapText), "LAP 1 / 2");
  for (size_t i = 0; i + 1 < gates.size(); ++i) {
    at(player(), past(i));
    engine.frame(kDt);
  }
  EXPECT_EQ(text(s.LapText), "LAP 1 / 2") << "every checkpoint of the lap, but not the finish";
  at(player(), past(gates.size() - 1));
  engine.frame(kDt);
  EXPECT_EQ(text(s.LapText), "LAP 2 / 2");
  EXPECT_EQ(s.lap(), 2);
  // The rival still on its first lap is behind, though it stands nearer the horse's next gate.
  at(*rival, past(1, 1.0f));
  EXPECT_EQ(shownPosition(), "1st / 2");
}

TEST_F(GameplayTest, ALevelWithoutRivalsShowsNoRaceStanding) {
  for (int level : {11, 8}) {
    SCOPED_TRACE(level);
    play(level);
    runFor(0.1);
    auto* s = single<RaceStanding>();
    EXPECT_EQ(s->riders(), 0);
    EXPECT_FALSE(shown(s->Box));
  }
}

TEST(RaceStandingOrdinalTest, PlacesReadAsEnglish) {
  const std::pair<int, const char*> cases[] = {{1, "1st"}, {2, "2nd"}, {3, "3rd"}, {4, "4th"}, {11, "11th"},
                                               {12, "12th"}, {13, "13th"}, {21, "21st"}, {22, "22nd"}, {111, "111th"}};
  for (auto [n, text] : cases) EXPECT_EQ(RaceStanding::ordinal(n), text) << n;
}

}  // namespace
}  // namespace hb::test
