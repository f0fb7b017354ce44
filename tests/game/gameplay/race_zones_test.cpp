// Race zones: the start ring that opens the course, the end zone that fails the level when a
// rival reaches it, the rival's finish watcher, and who wins when horse and rival both arrive.
#include "game/gameplay/race_zones.h"
#include "gameplay_fixture.h"

namespace hb::test {
namespace {

class RaceZonesTest : public GameplayTest {
 protected:
  // A runner's entry into a zone, as the physics step delivers it to the zone's components.
  static void enter(Component& zone, Object& runner) {
    TriggerInfo info;
    info.other = &runner;
    info.tag = runner.tag();
    info.name = runner.name();
    zone.onTriggerEnter(info);
  }
  // A start ring with its hidden course: checkpoints and a finish.
  CircleRaceScript& ring() {
    Object& checkpoints = zone("Untagged", "Checkpoints");
    Object& finish = zone("Untagged", "Finish");
    checkpoints.setActive(false);
    finish.setActive(false);
    auto& r = zone("Untagged", "StartRing").add<CircleRaceScript>();
    r.Checkpoints = &checkpoints;
    r.endpoint = &finish;
    return r;
  }
  EndScript& endZone() {
    auto& e = zone("Untagged", "EndZone").add<EndScript>();
    e.Handler = &handler();
    return e;
  }
  EnemyEndingScript& watcher(Object& rival) {
    auto& w = rival.add<EnemyEndingScript>();
    w.Handler = &handler();
    return w;
  }
  bool completed() const { return shown(handler().CompleteDialog); }
  bool failed() const { return shown(handler().FailDialog); }
};

TEST_F(RaceZonesTest, ARunnerCrossingTheStartRingShowsTheCheckpointsAndOpensTheFinishEightSecondsLater) {
  for (const char* tag : {"Animal", "Enemy"}) {
    SCOPED_TRACE(tag);
    play(6);  // each pass opens the scene afresh
    CircleRaceScript& r = ring();
    Object& runner = zone(tag, "Runner");
    engine.frame(kDt);
    mark();
    enter(r, runner);
    EXPECT_TRUE(shown(*r.Checkpoints.get())) << "the checkpoints appear at once";
    EXPECT_FALSE(shown(*r.endpoint.get()));
    runTo(4.0);
    enter(r, runner);  // a second runner during the count changes nothing
    runTo(7.98);
    EXPECT_FALSE(shown(*r.endpoint.get()));
    EXPECT_TRUE(shown(r.object()));
    runTo(8.02);
    EXPECT_TRUE(shown(*r.endpoint.get()));
    EXPECT_FALSE(shown(r.object())) << "the ring is gone when the finish opens";
    EXPECT_TRUE(shown(*r.Checkpoints.get()));
    runTo(12.5);
    EXPECT_TRUE(shown(*r.endpoint.get())) << "the second runner's count was ended with the ring";
  }
}

TEST_F(RaceZonesTest, OnlyRivalsAndAnimalsOpenTheCourse) {
  play(6);
  CircleRaceScript& r = ring();
  engine.frame(kDt);
  for (const char* tag : {"Player", "Checkpoint", "animal", "Untagged"}) enter(r, zone(tag, "Other"));
  runFor(9.0);
  EXPECT_FALSE(shown(*r.Checkpoints.get()));
  EXPECT_FALSE(shown(*r.endpoint.get()));
  EXPECT_TRUE(shown(r.object()));
}

TEST_F(RaceZonesTest, ARivalAtTheEndZoneFailsTheLevelOnce) {
  play(6);
  EndScript& end = endZone();
  engine.frame(kDt);
  enter(end, zone("Player", "Horse"));
  EXPECT_FALSE(failed()) << "the horse at the rival's end zone is no fail";
  EXPECT_TRUE(shown(end.object()));
  enter(end, zone("Enemy", "Rival"));
  EXPECT_TRUE(failed());
  EXPECT_FALSE(shown(end.object())) << "a second rival finds no end zone";
  EXPECT_EQ(analyticsCount("Level Fail 6"), 2) << "one progression event and one named event";
  EXPECT_TRUE(quiet.contains("Rival")) << "the log names who reached the zone";
}

// Horse and rival race for one finish; whoever arrives first decides, whichever of the two
// finishes the level uses (the rival's end zone or its watcher at the completion point).
TEST_F(RaceZonesTest, TheFirstToFinishDecidesTheRace) {
  struct Case {
    const char* name;
    bool rivalFirst;
    bool viaWatcher;  // the rival finishes at the completion point, else at an end zone
  };
  for (Case c : {Case{"rival first at the end zone", true, false}, Case{"rival first at the finish", true, true},
                 Case{"horse first, rival at the end zone in the delay", false, false},
                 Case{"horse first, rival at the finish in the delay", false, true}}) {
    SCOPED_TRACE(c.name);
    keys::set(*store, keys::totalLevels, 14);
    play(14);
    handler().OkBtnClicked();
    Object& finish = zone("CMP", "Finish");
    Object& rival = zone("Enemy", "Rival");
    EnemyEndingScript& w = watcher(rival);
    EndScript& end = endZone();
    engine.frame(kDt);
    mark();
    const int completesBefore = analyticsCount("Level Complete 14"), failsBefore = analyticsCount("Level Fail 14");
    auto rivalArrives = [&] {
      // A zone already gone is not entered any more.
      if (c.viaWatcher && finish.activeInHierarchy()) enter(w, finish);
      if (!c.viaWatcher && end.object().activeInHierarchy()) enter(end, rival);
    };
    if (c.rivalFirst) {
      rivalArrives();
      EXPECT_TRUE(failed());
      if (c.viaWatcher) {
        EXPECT_FALSE(shown(finish)) << "the rival took the completion point away";
      }
      touch(finish);  // the horse arriving after the rival has won
    } else {
      touch(finish);
      EXPECT_FALSE(shown(finish));
      runTo(0.5);
      rivalArrives();  // during the horse's completion delay
      EXPECT_FALSE(failed());
    }
    runTo(4.0);
    EXPECT_EQ(completed(), !c.rivalFirst);
    EXPECT_EQ(failed(), c.rivalFirst);
    EXPECT_EQ(stored(keys::CurrentLevel), c.rivalFirst ? 14 : 15);
    EXPECT_EQ(analyticsCount("Level Complete 14") - completesBefore, c.rivalFirst ? 0 : 2);
    EXPECT_EQ(analyticsCount("Level Fail 14") - failsBefore, c.rivalFirst ? 2 : 0);
  }
}

}  // namespace
}  // namespace hb::test
