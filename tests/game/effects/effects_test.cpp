// The ambient behaviours and the developer tools, each on a small object of its own.
#include "game/effects/ambient.h"
#include "game/effects/dev_tools.h"
#include "game/game_classes.h"
#include "game/state/keys.h"
#include "platform/scene/engine.h"
#include "platform/services/screenshots.h"
#include "platform/store/progress_store.h"
#include "support/fake_ads.h"
#include "support/log_capture.h"

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include <unistd.h>

namespace hb::test {
namespace {

// Puts ambient and developer components on small scenes and checks what they change as frames are
// stepped. The fixture's open takes a function that builds the objects and then runs one frame, so
// components have already started and updated once when a test looks at them. The store lives in
// memory and screenshots are recorded or absent. The noise function behind the flicker is tested
// on its own.
constexpr float kFrame = 1.0f / 60.0f;

// Notes each request and writes no file, so the only pictures on disk are those a test puts there.
class RecordingScreenshots final : public ScreenshotService {
 public:
  std::vector<std::filesystem::path> files;
  std::vector<int> scales;
  bool capture(const std::filesystem::path& png, int scale) override {
    files.push_back(png);
    scales.push_back(scale);
    // Reports success, which lets the script move its stored count on.
    return true;
  }
};

class EffectsTest : public ::testing::Test {
 protected:
  EffectsTest() {
    // Runs for each test on the one global registry, so registering the same classes again must be
    // harmless.
    registerGameClasses(Registry::global());
    engine.store = store.get();
    engine.ads = &ads;
  }
  // Opens a scene of the objects `build` makes.
  void open(std::function<void(Object& root)> build) {
    // The builder is captured by value, so the scene list does not depend on the caller's argument
    // after open returns.
    engine.setSceneList({{"Effects", {}, [build](Scene& s) {
                            auto root = std::make_unique<Object>("Root");
                            build(*root);
                            s.attach(std::move(root));
                          }}});
    // openScene returns an error text, empty on success. A failed assertion here leaves only this
    // helper, not the test that called it.
    ASSERT_EQ(engine.openScene(0), "");
    engine.frame(kFrame);
  }
  // The path must exist, since the result is dereferenced. Tests that expect an object to be gone
  // call find themselves.
  Object& obj(std::string_view path) const { return *engine.scene()->find(path); }
  void runFor(double seconds) {
    // Rounds to the nearest frame, so 0.95 s gives 57 frames even if the division lands just below
    // 57.
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) engine.frame(kFrame);
  }

  LogCapture log;
  std::unique_ptr<ProgressStore> store = ProgressStore::inMemory();
  ScriptedAdService ads;
  // Declared last, so it is destroyed first, while the store and the ads it points to still exist.
  Engine engine;
};

TEST(Noise, IsSmoothRepeatableAndWithinAboutZeroToOne) {
  float lo = 1.0f, hi = 0.0f;
  for (int i = 0; i < 2000; ++i) {
    float x = static_cast<float>(i) * 0.037f, n = effects::noise(x, 42.5f);
    lo = std::min(lo, n);
    hi = std::max(hi, n);
    EXPECT_EQ(n, effects::noise(x, 42.5f));
    // Bounds the slope: a step of 0.001 may change the value by less than 0.01.
    EXPECT_LT(std::fabs(effects::noise(x + 0.001f, 42.5f) - n), 0.01f) << x;
  }
  // The noise may overshoot its range slightly, so 0.05 is allowed on each side.
  EXPECT_GE(lo, -0.05f);
  EXPECT_LE(hi, 1.05f);
  EXPECT_GT(hi - lo, 0.4f) << "it moves";
}

TEST_F(EffectsTest, LanternsFlickerOnRowsOfTheirOwnAndMoveAndPulseWhenAsked) {
  open([](Object& root) {
    for (const char* name : {"A", "B"}) {
      Object& l = root.addChild(name);
      l.add<Light>().intensity = 2.0f;
      auto& f = l.add<LightFlicker>();
      f.amount = 0.5f;
    }
    Object& reed = root.addChild("Reed");  // no light of its own
    reed.transform().position = {3.0f, 1.0f, 0.0f};
    reed.transform().scale = {0.2f, 2.0f, 0.2f};
    auto& f = reed.add<LightFlicker>();
    f.adjustLocation = true;
    f.adjustScale = true;
  });
  auto& a = *obj("/Root/A").get<LightFlicker>();
  auto& b = *obj("/Root/B").get<LightFlicker>();
  // The start time picks the row of noise, so two lanterns with equal settings do not flicker
  // together.
  EXPECT_NE(a.initialTime, b.initialTime);
  EXPECT_EQ(a.initialValue, 2.0f);
  bool differ = false;
  for (int i = 0; i < 120; ++i) {
    engine.frame(kFrame);
    float ia = obj("/Root/A").get<Light>()->intensity, ib = obj("/Root/B").get<Light>()->intensity;
    // The light runs from its own 2.0 up to 2.0 plus the amount of 0.5. The noise may overshoot by
    // 0.05, which is 0.025 of light and fits in the 0.03 margin.
    EXPECT_GE(ia, 2.0f - 0.03f);
    EXPECT_LE(ia, 2.5f + 0.03f);
    differ = differ || std::fabs(ia - ib) > 1e-3f;
    // The reed rewrites its place from its start every frame, whatever moved it.
    Object& reed = obj("/Root/Reed");
    reed.transform().position.x += 10.0f;
  }
  EXPECT_TRUE(differ);
  Object& reed = obj("/Root/Reed");
  engine.frame(kFrame);
  glm::vec3 p = reed.worldPosition();
  // If the pushes of 10 units had added up over 120 frames, the reed would be some 1200 units
  // away.
  EXPECT_LE(std::fabs(p.x - 3.0f), 1.05f);
  EXPECT_LE(std::fabs(p.y - 1.0f), 1.05f);
  // Dividing by the starting height gives the pulse factor: a height of 3 would mean 1.5, and the
  // width would then have to be 0.3.
  float s = reed.transform().scale.y / 2.0f;
  EXPECT_GE(s, 0.45f);
  EXPECT_LE(s, 1.55f);
  EXPECT_FLOAT_EQ(reed.transform().scale.x / 0.2f, s) << "every axis by one factor";
}

TEST_F(EffectsTest, TheRotorTurnsByFrameAndTheWaterDriftsWithinOneWidth) {
  open([](Object& root) {
    root.addChild("Rotor").add<WindTurbine>().y = 2.0f;
    Object& w = root.addChild("Water");
    w.add<MeshRenderer>();
    w.add<TextureOffset>().scrollSpeed = 0.5f;
  });
  // 2 degrees a frame: 60 frames turn it 120 degrees, however long they take.
  Object& rotor = obj("/Root/Rotor");
  rotor.transform().rotation = glm::quat(1, 0, 0, 0);
  // These frames last twice as long as usual, yet 45 of them still turn the rotor 45×2=90 degrees.
  for (int i = 0; i < 45; ++i) engine.frame(1.0f / 30.0f);
  EXPECT_NEAR(glm::degrees(glm::angle(rotor.transform().rotation)), 90.0f, 0.01f);

  MeshRenderer& water = *obj("/Root/Water").get<MeshRenderer>();
  // The offset runs backwards: 1000000.25×0.5 leaves a fraction of 0.125, which shows as
  // 1-0.125=0.875. Half a second later the fraction is 0.375 and the offset 0.625.
  engine.clock.time = 1.0e6 + 0.25;  // a long session: the offset stays a fraction of a width
  engine.frame(0.0f);
  EXPECT_NEAR(water.textureOffset.x, 0.875f, 1e-3f);
  engine.frame(0.5f);
  EXPECT_NEAR(water.textureOffset.x, 0.625f, 1e-3f);
}

TEST_F(EffectsTest, EffectsGoAfterTheirTimesAndAFishJumpsOnceFifteenToNineteenSecondsIn) {
  open([](Object& root) {
    root.addChild("Puff").add<DestroyScript>();
    Object& splash = root.addChild("Splash");
    splash.add<DisabledParticals>();
    Object& fish = root.addChild("Fish");
    // Hidden for now, so its timer does not run during the checks on the other effects.
    fish.setActive(false);
    fish.add<AgainActiveScript>();
    fish.addChild("Jump").setActive(false);
  });
  runFor(0.95);
  EXPECT_NE(engine.scene()->find("/Root/Puff"), nullptr);
  EXPECT_TRUE(obj("/Root/Splash").activeSelf());
  runFor(0.1);
  EXPECT_EQ(engine.scene()->find("/Root/Puff"), nullptr) << "gone a second after it started";
  // Brings the total to 2.05 s, just past the splash's 2 s.
  runFor(1.0);
  EXPECT_FALSE(obj("/Root/Splash").activeSelf()) << "hidden 2 s after it showed";
  obj("/Root/Splash").setActive(true);
  runFor(1.9);
  EXPECT_TRUE(obj("/Root/Splash").activeSelf());
  runFor(0.2);
  EXPECT_FALSE(obj("/Root/Splash").activeSelf()) << "and again after each showing";

  // The jump comes after a whole number of seconds from 15 to 19, once.
  std::set<int> seen;
  for (int run = 0; run < 40; ++run) {
    Object& fish = obj("/Root/Fish");
    fish.child(0)->setActive(false);
    // The script turns itself off after a jump, so each run has to enable it again.
    fish.get<AgainActiveScript>()->setEnabled(true);
    fish.setActive(true);
    int frames = 0;
    // The cap of 21 s makes a jump that never comes fail the range check below instead of looping
    // for ever.
    while (!fish.child(0)->activeSelf() && frames < 21 * 60) {
      engine.frame(kFrame);
      ++frames;
    }
    double seconds = frames * static_cast<double>(kFrame);
    int whole = static_cast<int>(std::lround(seconds));
    // One frame is about 0.017 s, so this allows the jump to be a single frame late.
    EXPECT_NEAR(seconds, whole, 0.02);
    EXPECT_GE(whole, 15);
    EXPECT_LE(whole, 19);
    seen.insert(whole);
    EXPECT_FALSE(fish.get<AgainActiveScript>()->enabled()) << "it fires once per enabling";
    fish.setActive(false);
  }
  // With five possible delays, 40 runs that show fewer than three would mean the delay hardly
  // varies.
  EXPECT_GE(seen.size(), 3u);
}

TEST_F(EffectsTest, TheCoatFollowsTheSelectedHorse) {
  struct Case {
    std::optional<int> selected;
    float red;  // of the coat shown
  } cases[] = {{std::nullopt, 0.1f}, {3, 0.3f}, {8, 0.8f}, {9, 0.1f}, {0, 0.1f}};
  // The selection counts from 1, so 3 picks the third coat, with red 0.3. Nothing stored, 0 and 9
  // all fall back to the first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected.value_or(-1));
    store = ProgressStore::inMemory();
    // The engine must be given the new store before open, because the coat is chosen as the scene
    // starts.
    engine.store = store.get();
    if (c.selected) keys::set(*store, keys::SelectedBus, *c.selected);
    open([](Object& root) {
      Object& body = root.addChild("Body");
      body.add<SkinnedMesh>();
      auto& t = body.add<TextureChangeScript>();
      // The red value is a tenth of the coat's number, so the colour shown tells which coat was
      // picked.
      for (int i = 1; i <= 8; ++i) t.mat.push_back({0.1f * static_cast<float>(i), 0.5f, 0.5f, 1.0f});
    });
    EXPECT_FLOAT_EQ(obj("/Root/Body").get<SkinnedMesh>()->color.r, c.red);
  }
  EXPECT_TRUE(log.contains("\"SelectedBus\" is 9"));
}

TEST_F(EffectsTest, AFollowerClosesInUntilUnderOnePointSixAndSetsOffAgain) {
  struct Case {
    float gap;
    bool moves;
  } cases[] = {{1.6f, true}, {1.59f, false}, {5.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap);
    open([&](Object& root) {
      root.addChild("Mother").transform().position = {c.gap, 0.0f, 0.0f};
      auto& f = root.addChild("Duckling").add<FollowScript>();
      f.Target = root.find("Mother");
    });
    // The first frame steps before it looks: one step of 1/60 unit in any case.
    obj("/Root/Duckling").setWorldPosition({0.0f, 0.0f, 0.0f});
    // Opening the scene has already run a frame, so the place is reset and the flag set to match
    // the gap. The step obeys this flag, and the distance is measured only afterwards.
    obj("/Root/Duckling").get<FollowScript>()->isDis = c.gap >= 1.6f;
    engine.frame(kFrame);
    EXPECT_EQ(obj("/Root/Duckling").worldPosition().x > 0.0f, c.moves);
  }
  // At 1 unit a second it closes from 5 to under 1.6 and stops there.
  runFor(4.0);
  // The scene of the last case is still open. Closing from 5 to 1.6 takes 3.4 s, so after 4 s the
  // duckling has stopped, at most a few steps of 1/60 past the limit.
  float gap = 5.0f - obj("/Root/Duckling").worldPosition().x;
  EXPECT_LT(gap, 1.6f);
  EXPECT_GT(gap, 1.55f);
  obj("/Root/Mother").transform().position.x += 3.0f;
  // Two frames are needed: the first notices that the gap has grown, the second takes the step.
  engine.frame(kFrame);
  engine.frame(kFrame);
  EXPECT_GT(obj("/Root/Duckling").worldPosition().x, 5.0f - gap + 0.01f) << "off again";
  // Close to the target it lands exactly on it rather than overshooting.
  obj("/Root/Duckling").setWorldPosition(obj("/Root/Mother").worldPosition() - glm::vec3(0.001f, 0, 0));
  // At this distance the flag would be off, so it is set by hand to force a step. The gap of 0.001
  // is far smaller than the step of 1/60.
  obj("/Root/Duckling").get<FollowScript>()->isDis = true;
  engine.frame(kFrame);
  EXPECT_EQ(obj("/Root/Duckling").worldPosition(), obj("/Root/Mother").worldPosition());
}

TEST_F(EffectsTest, TheWaterEventCallsEverySubscriberOnceAFramePerRaiser) {
  std::vector<int> calls;
  // The subscriber list belongs to the class, not to a scene. These callbacks refer to a local
  // vector, so they must be removed before the test ends.
  int first = WaterHandlerScript::subscribe([&] { calls.push_back(1); });
  int second = WaterHandlerScript::subscribe([&] { calls.push_back(2); });
  open([](Object& root) {
    root.addChild("PondA").add<WaterHandlerScript>();
    root.addChild("PondB").add<WaterHandlerScript>();
  });
  // The single frame run by open lets each pond raise the event once, and each time the
  // subscribers are called in the order they joined.
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 1, 2}));
  WaterHandlerScript::unsubscribe(first);
  WaterHandlerScript::unsubscribe(second);
  calls.clear();
  // Both ponds are still there and raise the event, but no one is listening.
  engine.frame(kFrame);
  EXPECT_TRUE(calls.empty());
}

TEST_F(EffectsTest, TheScreenshotKeyWritesNumberedFilesAtItsSizeAndKeepsEarlierPictures) {
  RecordingScreenshots shots;
  engine.screenshots = &shots;
  // The process id keeps test runs at the same time out of each other's folder.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / fmt::format("hb_shots_{}", ::getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "Image6.png") << "a picture from before the store was reset";
  engine.dataDir = dir;
  // The count holds the last number used, so the next picture is number 5.
  keys::set(*store, keys::ImageName, 4);
  open([](Object& root) { root.addChild("Dev").add<ScreenShotScript>().resolutionX = 3; });
  // The frame after letting go is needed for the next call to count as a new press.
  auto press = [&] {
    engine.input.setKey("F", true);
    engine.frame(kFrame);
    engine.frame(kFrame);  // held: one shot per press
    engine.input.setKey("F", false);
    engine.frame(kFrame);
  };
  press();
  press();
  ASSERT_EQ(shots.files.size(), 2u);
  EXPECT_EQ(shots.files[0], dir / "Image5.png");
  EXPECT_EQ(shots.files[1], dir / "Image7.png") << "Image6.png is there already";
  EXPECT_EQ(shots.scales, (std::vector<int>{3, 3}));
  // The count takes the number really used, including the one skipped, so the next search starts
  // at 8.
  EXPECT_EQ(keys::get(*store, keys::ImageName), 7);

  obj("/Root/Dev").get<ScreenShotScript>()->resolutionX = 0;
  press();
  EXPECT_EQ(shots.scales.back(), 1) << "no size at all is the screen's size";
  std::filesystem::remove_all(dir);
}

TEST_F(EffectsTest, WithoutAWindowTheScreenshotKeyWritesNothingAndKeepsTheCount) {
  keys::set(*store, keys::ImageName, 2);
  engine.dataDir = std::filesystem::temp_directory_path() / fmt::format("hb_noshots_{}", ::getpid());
  open([](Object& root) { root.addChild("Dev").add<ScreenShotScript>(); });
  engine.input.setKey("F", true);
  engine.frame(kFrame);
  engine.input.setKey("F", false);
  // A failed shot does not use up its number, so the next try is Image3.png again.
  EXPECT_EQ(keys::get(*store, keys::ImageName), 2);
  EXPECT_FALSE(std::filesystem::exists(engine.dataDir / "Image3.png"));
  EXPECT_TRUE(log.contains("Image3.png could not be written"));
}

TEST_F(EffectsTest, TheFlyCameraTurnsWithThePointerAndFliesWithTheMoveKeys) {
  open([](Object& root) { root.addChild("DevCam").add<CameraMove>(); });
  Object& cam = obj("/Root/DevCam");
  engine.input.setDeviceAxis("Mouse X", 30.0f);  // 30 x 3 = 90 degrees
  engine.input.setDeviceAxis("Vertical", 1.0f);
  // The turn is not scaled by time: half a second still gives the full 90 degrees. The flight is
  // scaled, and it follows the direction after the turn.
  engine.frame(0.5f);
  engine.input.setDeviceAxis("Vertical", 0.0f);
  EXPECT_NEAR(cam.get<CameraMove>()->X, 90.0f, 1e-4f);
  glm::vec3 forward = cam.worldRotation() * glm::vec3(0, 0, 1);
  glm::vec3 p = cam.worldPosition();
  EXPECT_NEAR(glm::length(p), 10.0f, 1e-3f) << "20 units a second for half a second";
  EXPECT_NEAR(glm::dot(glm::normalize(p), forward), 1.0f, 1e-4f) << "along its new forward";
}

}  // namespace
}  // namespace hb::test
