// The free ride on its real scene file: the countdown, the ride's own shop and the ways out.
#include "game/effects/ambient.h"
#include "game/freeride/free_ride.h"
#include "game/gameplay/enemy.h"
#include "game/menus/daily_quests.h"
#include "game/gameplay/joystick.h"
#include "game/game_classes.h"
#include "game/state/keys.h"
#include "game/state/scene_list.h"
#include "platform/scene/engine.h"
#include "platform/services/analytics.h"
#include "support/fake_ads.h"
#include "platform/store/progress_store.h"
#include "platform/ui/widgets.h"
#include "platform/world/components.h"
#include "platform/nav/nav_components.h"
#include "platform/world/locomotion.h"
#include "support/log_capture.h"

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <stdexcept>

namespace hb::test {
namespace {

// Runs the free ride in a real engine, loaded from its own scene file, over an in-memory store,
// scripted ads and fake analytics. A test stores its keys, opens the ride with open(), calls the
// handlers behind the ride's buttons directly and steps the engine in frames of 1/60 s. It then
// reads the result from scene objects, the store and the engine's clock. The scenes the ride can
// leave for are stubs, so a way out is checked by the scene's name alone.
constexpr float kFrame = 1.0f / 60.0f;

class FreeRideTest : public ::testing::Test {
 protected:
  FreeRideTest() {
    // The scene file names its components by class, so the classes have to be registered before a
    // scene is opened.
    registerGameClasses(Registry::global());
    engine.store = store.get();
    engine.ads = &ads;
    engine.analytics = &analytics;
    auto stub = [](Scene& s) { s.attach(std::make_unique<Object>("Stub")); };
    // The order matters: open() asks for index 3, the fourth entry, which is the one built from a
    // file.
    engine.setSceneList({{scenes::kLoading, {}, stub},
                         {scenes::kMainMenu, {}, stub},
                         {scenes::kHorseScene, {}, stub},
                         {scenes::kFreeRide, std::filesystem::path(HOOFBEAT_ASSETS_DIR) / "scenes" / "free_ride.json", {}}});
  }
  // The horse number is stored before the scene opens because the ride picks its horse as it
  // starts. The single frame lets that start run. A failed ASSERT here returns from this helper,
  // not from the calling test.
  void open(int horse = 1) {
    keys::set(*store, keys::SelectedBus, horse);
    ASSERT_EQ(engine.openScene(3), "");
    engine.frame(kFrame);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(kFrame);
  }
  // Looked up afresh on each call, so it follows the scene when a test opens the ride again in a
  // loop.
  FreeRideMode& ride() const { return *engine.scene()->single<FreeRideMode>(); }
  // Throws instead of giving null, so a mistyped path fails the test with the path in the message.
  Object& obj(std::string_view path) const {
    Object* o = engine.scene() ? engine.scene()->find(path) : nullptr;
    if (!o) throw std::runtime_error(fmt::format("the free ride has no object {}", path));
    return *o;
  }
  // Counts hidden parents too: an object that is active itself but sits under a closed panel is
  // not shown.
  bool shown(std::string_view path) const { return obj(path).activeInHierarchy(); }
  std::string text(std::string_view path) const { return obj(path).get<Text>()->text; }
  int stored(const keys::IntKey& k) const { return keys::get(*store, k); }
  void set(const keys::IntKey& k, int v) { keys::set(*store, k, v); }

  LogCapture log;
  std::unique_ptr<ProgressStore> store = ProgressStore::inMemory();
  ScriptedAdService ads;
  FakeAnalytics analytics;
  // Declared last so that it is destroyed first, while the store, ads and analytics it points to
  // are still alive.
  Engine engine;
};

TEST_F(FreeRideTest, StartWaitsForTheObjectiveOnTheChosenHorse) {
  open(3);
  EXPECT_EQ(ride().currentBus, 3);
  EXPECT_TRUE(shown("/Canvas/ObjectiveDialog"));
  EXPECT_FALSE(shown("/Canvas/GameplayButtons"));
  EXPECT_FALSE(ride().timerIsRunning);
  // Exactly one of the eight bodies may be visible, the one with the chosen number.
  for (int h = 1; h <= 8; ++h) EXPECT_EQ(shown(fmt::format("/Horse/Bodies/Body{}", h)), h == 3) << h;
  EXPECT_EQ(obj("/Horse").get<AnimalController>()->speedSet(), 4);
  EXPECT_EQ(ride().RunBtnVal, 1);
  // Asks for the object's own flag, since its parent GameplayButtons is still hidden until the
  // objective is accepted and shown() would give false.
  EXPECT_TRUE(obj("/Canvas/GameplayButtons/SpeedHighlight").activeSelf());
  EXPECT_TRUE(obj("/Horse/Rider").get<AnimalInput>()->enabled());
  auto& culling = obj("/Main Camera").get<Camera>()->layerCullDistances;
  EXPECT_EQ(culling[6], 50.0f);
  EXPECT_EQ(culling[8], 300.0f);
  EXPECT_EQ(culling[0], 0.0f);
  // The ride starts at speed set 4 with RunBtnVal 1, so the first press takes the horse down to 1.
  ride().Run();
  EXPECT_EQ(obj("/Horse").get<AnimalController>()->speedSet(), 1);
}

TEST_F(FreeRideTest, AHorseNumberPastTheShopRidesHorseOne) {
  // The shop's horses are 1 to 8. A stored 11 must fall back to horse 1 and leave a log line with
  // the key and its value.
  open(11);
  EXPECT_EQ(ride().currentBus, 1);
  EXPECT_TRUE(shown("/Horse/Bodies/Body1"));
  EXPECT_TRUE(log.contains("\"SelectedBus\" is 11"));
}

TEST_F(FreeRideTest, ClockTextCountsWholeSecondsDown) {
  open();
  // The cases fit adding one second, dropping the fraction and stopping at zero: 29.99 becomes
  // 30.99 and shows 00:30, 59.5 becomes 60.5 and rolls over to 01:00, and -5 becomes -4 and shows
  // 00:00.
  struct Case {
    float left;
    const char* shown;
  } cases[] = {{30.0f, "00:31"}, {29.99f, "00:30"}, {0.5f, "00:01"}, {-0.01f, "00:00"}, {59.5f, "01:00"}, {-5.0f, "00:00"}};
  for (const Case& c : cases) {
    ride().DisplayTime(c.left);
    EXPECT_EQ(text("/Canvas/HUD/Clock/Time"), c.shown) << c.left;
  }
}

TEST_F(FreeRideTest, TheRideEndsThirtyRunningSecondsAfterOkNotCountingPauses) {
  open(3);
  ride().ObjectiveOkBtnClicked();
  EXPECT_TRUE(shown("/Canvas/GameplayButtons"));
  EXPECT_FALSE(shown("/Canvas/ObjectiveDialog"));
  frames(600);  // 10 s
  ride().PauseBtnClicked();
  // If these frames counted, the 30 seconds would run out 10 s after resuming, well before the
  // check that the end dialog is still down.
  frames(600);  // 10 s paused
  EXPECT_TRUE(shown("/Canvas/PauseDialog"));
  ride().ResumeBtnClicked();
  frames(1196);  // 29.93 s of riding in all
  EXPECT_FALSE(shown("/Canvas/EndDialog"));
  // Brings the running frames to 600 + 1196 + 6 = 1802, or 30.03 s, so the end is pinned to within
  // a tenth of a second.
  frames(6);
  EXPECT_TRUE(shown("/Canvas/EndDialog"));
  // HorseNames counts from 0, so horse 3 is at index 2; WolfPrices is indexed the same way.
  EXPECT_EQ(text("/Canvas/EndDialog/Panel/EndText"), ride().HorseNames[2] + " Horse free ride completed.");
  // Exactly zero: the last frame's overshoot must not be left as a negative time.
  EXPECT_EQ(ride().timeRemaining, 0.0f);
  EXPECT_FALSE(ride().timerIsRunning);
}

TEST_F(FreeRideTest, TheRideShopSellsTheRiddenHorse) {
  set(keys::Cash, 100);
  open(3);
  int price = ride().WolfPrices[2];
  EXPECT_TRUE(shown("/Canvas/HUD/Shop/BuyBtn"));
  EXPECT_FALSE(shown("/Canvas/HUD/Shop/SelectBtn"));
  EXPECT_EQ(text("/Canvas/HUD/Shop/PriceTag/Price"), fmt::format("{}", price));

  ride().SelectButtonClicked();  // select on a horse for sale is buy
  EXPECT_TRUE(shown("/Canvas/NotEnoughCashDialog"));
  ride().OkButtonNotEnoughCash();
  EXPECT_FALSE(shown("/Canvas/NotEnoughCashDialog"));
  EXPECT_EQ(engine.sceneName(), "Free Ride");

  set(keys::Cash, price);
  // The cash now equals the price, so this also shows that an exact amount is enough. The first
  // round answers No to prove that nothing is bought before Yes.
  ride().BuyButtonClicked();
  ride().NoButtonClickedBuyDialog();
  EXPECT_FALSE(shown("/Canvas/BuyDialog"));
  EXPECT_EQ(keys::get(*store, keys::busStatusKey(3)), 0);
  ride().BuyButtonClicked();
  ride().YesButtonClickedBuyDialog();
  EXPECT_EQ(keys::get(*store, keys::busStatusKey(3)), 1);
  EXPECT_EQ(stored(keys::Cash), 0);
  // No frame is stepped since Yes, so the purchase itself has to refresh the cash text and the
  // shop buttons.
  EXPECT_EQ(text("/Canvas/HUD/CashBox/Cash"), "0");
  EXPECT_TRUE(shown("/Canvas/HUD/Shop/SelectBtn"));
  EXPECT_EQ(stored(keys::SelectedBus), 3);
}

TEST_F(FreeRideTest, LeavingGoesBackToWhereTheRideStarted) {
  // The gameplay flag wins when both are set, and no flag means the menu. Level 21 overrides the
  // flag and leads to the menu.
  struct Case {
    const char* name;
    int fromMenu, fromGameplay, level;
    const char* scene;
  } cases[] = {
      {"from the menu", 1, 0, 5, "MainMenu"},
      {"from the gameplay shop", 0, 1, 5, "Horse Scene"},
      {"both flags (an old store)", 1, 1, 5, "Horse Scene"},
      {"no origin stored", 0, 0, 5, "MainMenu"},
      {"every level done", 0, 1, 21, "MainMenu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set(keys::FreeRideFromMainMenu, c.fromMenu);
    set(keys::FreeRideFromGamePlay, c.fromGameplay);
    set(keys::CurrentLevel, c.level);
    open(2);
    // Pausing first gives the later clock check its meaning: leaving has to bring the speed back
    // to 1.
    ride().PauseBtnClicked();
    ride().LoadLevel();
    // The loading panel is up at once, while the scene itself changes in the next frame.
    EXPECT_TRUE(shown("/Canvas/Loading"));
    engine.frame(kFrame);
    EXPECT_EQ(engine.sceneName(), c.scene);
    EXPECT_EQ(engine.clock.speed, 1.0f);
    // The ride was on horse 2, which was never bought, so leaving puts the stored choice back to
    // 1.
    EXPECT_EQ(stored(keys::SelectedBus), 1);
    EXPECT_EQ(stored(keys::FreeModeBackup), 1);
    EXPECT_EQ(stored(keys::CurrentLevel), c.level);
  }
}

TEST_F(FreeRideTest, SelectingAnOwnedHorseRidesItInTheLevels) {
  for (int level : {7, 21}) {
    SCOPED_TRACE(level);
    set(keys::CurrentLevel, level);
    keys::set(*store, keys::busStatusKey(4), 1);
    open(4);
    // On an owned horse Select leaves the ride and keeps the choice, where on one for sale it acts
    // as Buy.
    ride().SelectButtonClicked();
    engine.frame(kFrame);
    EXPECT_EQ(engine.sceneName(), level == 7 ? "Horse Scene" : "MainMenu");
    EXPECT_EQ(stored(keys::SelectedBus), 4);
  }
}

TEST_F(FreeRideTest, HomeRunsTheClockAndOpensTheMenuOnItsShop) {
  open(5);
  ride().PauseBtnClicked();
  ride().HomeBtnClicked();
  engine.frame(kFrame);
  EXPECT_EQ(engine.sceneName(), "MainMenu");
  EXPECT_EQ(engine.clock.speed, 1.0f);
  EXPECT_EQ(stored(keys::SelectedBus), 1);
  EXPECT_EQ(stored(keys::FreeModeBackup), 1);
}

TEST_F(FreeRideTest, LeavingWithAFingerOnTheStickStopsCountingDistance) {
  open();
  ride().ObjectiveOkBtnClicked();
  engine.frame(kFrame);
  // IsDis is static and outlives the scene, so leaving has to clear it or the next scene would
  // start with it set.
  SimpleJoystick::IsDis = true;  // a finger steers as the ride ends
  ride().HomeBtnClicked();
  engine.frame(kFrame);
  EXPECT_FALSE(SimpleJoystick::IsDis);
}

// The developer's fly camera: F2 takes over from the ride camera where it is looking, the move
// keys fly it and not the horse, and F2 again hands the view and the horse back.
TEST_F(FreeRideTest, TheFlyCameraKeyTakesOverTheViewAndHandsItBack) {
  open();
  ride().ObjectiveOkBtnClicked();
  frames(3);
  Scene& scene = *engine.scene();
  Object& rideCamera = obj("/Main Camera");
  Object& fly = obj("/DevCamera");
  ASSERT_EQ(&viewingCamera(scene)->object(), &rideCamera);
  // One frame down and one frame up make a full key press, so the next call is seen as a new one.
  auto press = [&] {
    engine.input.setKey("F2", true);
    engine.frame(kFrame);
    engine.input.setKey("F2", false);
    engine.frame(kFrame);
  };
  auto forward = [](const Object& o) { return o.worldRotation() * glm::vec3(0, 0, 1); };

  press();
  ASSERT_EQ(&viewingCamera(scene)->object(), &fly);
  EXPECT_LT(glm::distance(fly.worldPosition(), rideCamera.worldPosition()), 0.5f) << "it starts at the rider's view";
  EXPECT_GT(glm::dot(forward(fly), forward(rideCamera)), 0.99f) << "looking the same way";
  glm::vec3 horseAt = obj("/Horse").worldPosition();
  glm::vec3 flyAt = fly.worldPosition();
  glm::vec3 flyForward = forward(fly);
  // Stays held through the second F2 press, so the same input first flies the camera and then
  // moves the horse.
  engine.input.setDeviceAxis("Vertical", 1.0f);
  frames(60);
  // 60 frames are one second; projecting the movement on the starting direction also catches a
  // camera that flies the wrong way.
  EXPECT_NEAR(glm::dot(fly.worldPosition() - flyAt, flyForward), 20.0f, 1.0f) << "20 units a second forward";
  EXPECT_LT(glm::distance(obj("/Horse").worldPosition(), horseAt), 0.2f) << "the horse stands while the camera flies";

  press();
  EXPECT_EQ(&viewingCamera(scene)->object(), &rideCamera);
  EXPECT_FALSE(fly.activeSelf());
  frames(60);
  // Still measured from where the horse stood before the flight, which is fair because it moved
  // less than 0.2 in that time.
  EXPECT_GT(glm::distance(obj("/Horse").worldPosition(), horseAt), 1.0f) << "the move keys ride the horse again";
  engine.input.setDeviceAxis("Vertical", 0.0f);
}

}  // namespace
}  // namespace hb::test

namespace hb::test {
namespace {

// The open country's herds: where they graze, what a hunt there pays and counts, and the animal
// its herd brings back for the next hunt.
TEST_F(FreeRideTest, HerdsGrazeAwayFromTheStartAndEachAnimalIsBroughtBackByItsHerd) {
  open();
  ride().ObjectiveOkBtnClicked();
  frames(2);
  std::set<AnimalType> kinds;
  for (EnemyScript* e : engine.scene()->all<EnemyScript>()) {
    Object& a = e->object();
    SCOPED_TRACE(a.path());
    kinds.insert(e->AnimalTyp);
    EXPECT_EQ(e->Handler.get(), &ride());
    EXPECT_EQ(e->Player.get(), &obj("/Horse"));
    Object& herd = *a.parent();
    EXPECT_EQ(herd.child(0), &a) << "its herd shows its child 0 again";
    ASSERT_NE(herd.get<AgainActiveScript>(), nullptr);
    EXPECT_FALSE(herd.get<AgainActiveScript>()->enabled()) << "armed by the animal's removal, not at the start";
    EXPECT_FALSE(e->Points.empty());
    // Out in the country: clear of the start and the stable yard beside it.
    EXPECT_GT(glm::length(a.worldPosition()), 25.0f);
    // An animal placed off the navigation mesh would have no ground to path over.
    EXPECT_TRUE(a.get<NavMeshAgent>()->onMesh());
  }
  EXPECT_EQ(kinds, (std::set<AnimalType>{AnimalType::Deer, AnimalType::Ibex, AnimalType::Sheep, AnimalType::Moose}));

  // The minimap finds them: every herd within its range shows as dots in its kind's colour.
  ASSERT_TRUE(shown("/Canvas/HUD/Map"));
  // Sets of colours, so several animals of one kind count once and kinds are compared, not numbers
  // of dots.
  std::set<std::tuple<float, float, float>> dots, kindsShown;
  for (auto& d : obj("/Canvas/HUD/Map/Markers").children())
    if (d->activeSelf()) dots.insert({d->get<Image>()->color.r, d->get<Image>()->color.g, d->get<Image>()->color.b});
  for (EnemyScript* e : engine.scene()->all<EnemyScript>()) {
    const glm::vec4 c = e->object().get<MinimapMarker>()->color;
    // Distance is taken on the ground plane; height is left out.
    glm::vec3 d = e->object().worldPosition() - obj("/Horse").worldPosition();
    if (glm::length(glm::vec2(d.x, d.z)) < 110.0f) kindsShown.insert({c.r, c.g, c.b});  // the map's range
  }
  // Keeps the comparison below from passing on two empty sets.
  EXPECT_GE(kindsShown.size(), 3u);
  EXPECT_EQ(dots, kindsShown);
}

TEST_F(FreeRideTest, AHuntPaysCountsForTheDailyQuestsAndTheAnimalComesBackToBeHuntedAgain) {
  set(keys::Cash, 100);
  open();
  ride().ObjectiveOkBtnClicked();
  EnemyScript* deer = nullptr;
  for (EnemyScript* e : engine.scene()->all<EnemyScript>())
    if (e->AnimalTyp == AnimalType::Deer) deer = deer ? deer : e;
  ASSERT_NE(deer, nullptr);
  DailyQuestScript& quests = *engine.scene()->single<DailyQuestScript>();
  // A value the kill has to overwrite, so the check for 1 proves that the quests were updated.
  quests.CurrentTask4 = -1;
  Object& sensor = obj("/Horse/Sensor");
  // Stands in for the physics contact by handing the deer the horse's sensor and its tag directly.
  auto touch = [&] {
    TriggerInfo info;
    info.other = &sensor;
    info.tag = sensor.tag();
    deer->onTriggerEnter(info);
  };
  touch();
  touch();
  ASSERT_TRUE(deer->dead());
  EXPECT_EQ(stored(keys::DeerKilled), 1);
  EXPECT_EQ(stored(keys::HuntedAnimals), 1);
  // 100 at the start plus 50 for the deer.
  EXPECT_EQ(stored(keys::Cash), 150);
  EXPECT_EQ(text("/Canvas/HUD/CashBox/Cash"), "150");
  EXPECT_EQ(keys::get(*store, keys::Experience), 50.0f);
  EXPECT_EQ(quests.CurrentTask4, 1) << "the daily hunts looked at the kill";

  frames(130);  // 2.17 s
  EXPECT_FALSE(deer->object().activeSelf());
  frames(60 * 19);
  // The herd reactivates the same object, so the deer pointer stays good for the second hunt.
  ASSERT_TRUE(deer->object().activeSelf()) << "back within 19 s of its removal";
  EXPECT_FALSE(deer->dead());
  EXPECT_EQ(deer->health, 100.0f);
  touch();
  touch();
  // The second kill counts and pays like the first, 150 to 200, so coming back must reset both the
  // health and the dead state.
  EXPECT_EQ(stored(keys::DeerKilled), 2);
  EXPECT_EQ(stored(keys::Cash), 200);
}

}  // namespace
}  // namespace hb::test
