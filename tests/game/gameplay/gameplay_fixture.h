#pragma once
// A gameplay scene built in code: the level controller wired to its dialogs, widgets, sounds,
// the horse (with its trigger handler), the rider and twenty level objects with the child layout
// the controller expects. The scene list has stub scenes around it, so Restart, Next and Home
// really change scenes.
#include "game/game_classes.h"
#include "game/gameplay/gameplay_handler.h"
#include "game/gameplay/joystick.h"
#include "game/gameplay/player_handler.h"
#include "game/state/keys.h"
#include "game/state/scene_list.h"
#include "platform/core/log.h"
#include "platform/physics/colliders.h"
#include "platform/scene/engine.h"
#include "platform/services/analytics.h"
#include "platform/services/fake_ads.h"
#include "platform/store/progress_store.h"
#include "platform/ui/widgets.h"
#include "platform/world/components.h"
#include "platform/world/locomotion.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace hb::test {

inline constexpr float kDt = 1.0f / 60.0f;

// Keeps log lines off the test output while it lives and remembers them.
class QuietLog {
 public:
  QuietLog() {
    auto& s = log::sink();
    std::lock_guard lock(s.mutex);
    saved_ = s.toStderr;
    s.toStderr = false;
    s.capture = [this](log::Level, std::string_view line) { lines.emplace_back(line); };
  }
  ~QuietLog() {
    auto& s = log::sink();
    std::lock_guard lock(s.mutex);
    s.capture = nullptr;
    s.toStderr = saved_;
  }
  bool contains(std::string_view text) const {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
  std::vector<std::string> lines;

 private:
  bool saved_ = true;
};

// Where the fixture puts things, so tests can find them again after a reload.
namespace at {
inline constexpr const char* Handler = "/Handler";
inline constexpr const char* Player = "/Player";
inline constexpr const char* Rider = "/Rider";
inline constexpr const char* Levels = "/Levels";
inline constexpr const char* CM = "/CM";
inline constexpr const char* MainCamera = "/Main Camera";
inline constexpr const char* Canvas = "/Canvas";
}  // namespace at

// What a scene build may change (a test that needs shorter scene data, a different flag).
struct SceneTweaks {
  size_t levelObjects = 20;
  size_t objectives = 20;
  size_t playerPoses = 20;
  bool testing = false;
  int testLevel = 0;
};

inline Object& add(Object& parent, const std::string& name, bool active = true) {
  Object& o = parent.addChild(name);
  o.setActive(active);
  return o;
}

template <typename T>
T& widget(Object& parent, const std::string& name, bool active = true) {
  Object& o = add(parent, name, active);
  o.add<RectTransform>();
  return o.add<T>();
}

inline void buildGameplayScene(Scene& s, const SceneTweaks& tweak) {
  std::vector<std::unique_ptr<Object>> tops;
  auto top = [&](const std::string& name, bool active = true) -> Object& {
    tops.push_back(std::make_unique<Object>(name));
    tops.back()->setActive(active);
    return *tops.back();
  };

  Object& handlerObject = top("Handler");
  auto& h = handlerObject.add<GameplayHandlerScript>();

  Object& mainCamera = top("Main Camera");
  h.MainCamera = &mainCamera.add<Camera>();
  h.cam = &top("Cam", false);
  Object& cm = top("CM");
  cm.add<OrbitCameraRig>();
  h.CMCamera = &cm;
  Object& internalCameras = top("HorseInternalCameras");
  add(internalCameras, "Cam0", false);
  h.HorseInternalCameras = &internalCameras;

  // Twenty level objects: 0 intro, 1 content, 2 second stage, 3 spare, 4 ramp finale.
  Object& levels = top("Levels");
  h.LevelsObject = &levels;
  for (size_t i = 1; i <= tweak.levelObjects; ++i) {
    Object& level = add(levels, fmt::format("Level{}", i), false);
    add(level, "Intro");
    Object& content = add(level, "Content", false);
    add(level, "Stage2", false);
    add(level, "Spare");
    add(level, "Finale", false);
    for (int c = 0; c < 4; ++c) add(content, fmt::format("Part{}", c), c == 0);
    if (i == 1) {
      Object& pieces = add(*content.child(3), "Pieces");
      for (int p = 0; p < 3; ++p) add(pieces, fmt::format("Piece{}", p)).add<Rigidbody>().isKinematic = true;
    }
    if (i == 16) {
      content.add<AudioSource>().volume = 1.0f;
      content.add<Animator>();
    }
  }

  // The horse: child 0 the AI driver, 1 and 2 the riding and jumping models, 6 the camera target.
  Object& player = top("Player");
  player.add<AnimalController>();
  player.add<Rigidbody>().isCharacter = true;
  auto& horse = player.add<PlayerHandlerScript>();
  horse.Handler = &h;
  add(player, "AI", false);
  add(player, "Body");
  add(player, "JumpBody", false);
  for (int c = 3; c < 6; ++c) add(player, fmt::format("Part{}", c));
  add(player, "CameraTarget");
  h.Player = &player;
  for (size_t i = 1; i <= tweak.playerPoses; ++i)
    h.PlayerPos.push_back(Pose{{static_cast<float>(i), 0.0f, 0.0f}, {0.0f, -10.0f * static_cast<float>(i), 0.0f}});

  Object& rider = top("Rider", false);
  rider.add<AnimalInput>().setEnabled(false);
  h.Rider = &rider;
  Object& riderPoses = top("RiderPoses");
  for (int i = 0; i < 10; ++i) {
    Object& pose = add(riderPoses, fmt::format("Pose{}", i));
    pose.transform().position = {100.0f + static_cast<float>(i), 0.0f, 5.0f};
    pose.transform().rotation = heading::fromYaw(30.0f + static_cast<float>(i));
    h.RiderPos.emplace_back(&pose);
  }
  for (int i = 0; i < 2; ++i) h.HorseItems.emplace_back(&top(fmt::format("HorseItem{}", i), false));

  Object& opponent = top("Opponent");
  add(opponent, "Racer", false);
  h.Opponent = &opponent;
  for (int i = 0; i < 2; ++i) {
    Object& o = top(fmt::format("Opponent{}", i));
    add(o, "Racer", false);
    h.Opponents.emplace_back(&o);
  }
  h.WhistleHorse = &top("WhistleHorse", false);
  h.HorseSelectionHandler = &top("HorseSelectionHandler", false);
  h.HorseSelection = &top("HorseSelection", false);
  h.Horsefeeding = &top("Horsefeeding", false);
  h.RaceStartAnimation = &top("RaceStartAnimation", false);
  top("Zones");  // tagged objects that tests make the horse touch

  Object& sounds = top("Sounds");
  auto sound = [&](const char* name) { return Ref<AudioSource>(&add(sounds, name).add<AudioSource>()); };
  h.CompleteSound = sound("Complete");
  h.FailSound = sound("Fail");
  h.CoinSound = sound("Coin");
  h.GPSound = sound("GP");
  h.ScaredHorse = sound("Scared");
  h.CrowdCheering = sound("Crowd");

  Object& canvas = top("Canvas");
  canvas.add<Canvas>();
  canvas.add<RectTransform>();
  Object& objective = add(canvas, "ObjectiveDialog");
  objective.add<RectTransform>();
  h.ObjectiveDialog = &objective;
  h.ObjectiveText = &widget<Text>(objective, "ObjectiveText");
  auto dialog = [&](const char* name) { return Ref<Object>(&widget<Image>(canvas, name, false).object()); };
  h.PauseDialog = dialog("PauseDialog");
  h.CompleteDialog = dialog("CompleteDialog");
  h.FailDialog = dialog("FailDialog");
  h.RaceDialoge = dialog("RaceDialoge");
  h.CheckpointDialoge = dialog("CheckpointDialoge");
  h.EmergencyDialog = dialog("EmergencyDialog");
  h.HorseSelectionCanvas = dialog("HorseSelectionCanvas");
  h.GameplayButtons = &widget<Image>(canvas, "GameplayButtons").object();
  Object& btns = widget<Image>(canvas, "btns").object();
  widget<Image>(btns, "Btn0");
  widget<Image>(btns, "Btn1");
  h.btns = &btns;
  h.cashText = {&widget<Text>(canvas, "Cash0"), &widget<Text>(canvas, "Cash1")};
  horse.cashText = {&widget<Text>(canvas, "HorseCash")};
  h.HealthText = &widget<Text>(canvas, "HealthText");
  h.StaminaText = &widget<Text>(canvas, "StaminaText");
  h.ExpereienceText = &widget<Text>(canvas, "ExperienceText");
  h.HorseName = &widget<Text>(canvas, "HorseName");
  h.HealthBar = &widget<Image>(canvas, "HealthBar");
  h.StaminaBar = &widget<Image>(canvas, "StaminaBar");
  h.ExpereinceBar = &widget<Image>(canvas, "ExperienceBar");
  h.SpeedHighlight = &widget<Image>(canvas, "SpeedHighlight", false).object();
  h.WhistleBtn = &widget<Image>(canvas, "WhistleBtn", false).object();
  h.DoubleRewardBtn = &widget<Image>(canvas, "DoubleRewardBtn").object();
  h.DamageEffect = &widget<Image>(canvas, "DamageEffect", false).object();
  h.HandAnimImage = &widget<Image>(canvas, "HandAnimImage", false).object();
  Object& relax = widget<Image>(canvas, "HorseRelaxButton").object();
  widget<Image>(relax, "RelaxButton", false);
  h.HorseRelaxButton = &relax;
  horse.BlackImg = &widget<Image>(canvas, "BlackImg", false).object();
  Object& tutorial = widget<Image>(canvas, "Tutorial", false).object();
  for (int c = 0; c < 4; ++c) widget<Image>(tutorial, fmt::format("Step{}", c), c < 2);
  widget<Text>(tutorial, "TutorialText");
  h.Tutorial = &tutorial;
  Object& pad = add(canvas, "Joystick");
  pad.add<RectTransform>();
  auto& joystick = pad.add<SimpleJoystick>();
  joystick.JoystickBase = &widget<Image>(pad, "Base");
  joystick.Stick = &widget<Image>(pad, "Stick");

  for (size_t i = 1; i <= tweak.objectives; ++i) h.Objectives.push_back(fmt::format("Objective {}", i));
  h.Testing = tweak.testing;
  h.testLevel = tweak.testLevel;

  for (auto& o : tops) s.attach(std::move(o));
}

class GameplayTest : public ::testing::Test {
 protected:
  GameplayTest() {
    registerGameClasses(Registry::global());
    engine.store = store.get();
    engine.ads = &ads;
    engine.analytics = &analytics;
    auto stub = [](Scene& s) { s.attach(std::make_unique<Object>("Stub")); };
    engine.setSceneList({{scenes::kLoading, {}, stub},
                         {scenes::kMainMenu, {}, stub},
                         {scenes::kHorseScene, {}, [this](Scene& s) { buildGameplayScene(s, tweaks); }},
                         {scenes::kFreeRide, {}, stub}});
  }

  // Opens the gameplay scene on a stored level and runs its first frame (set-up).
  void open(int level) {
    keys::set(*store, keys::CurrentLevel, level);
    openStored();
  }
  void openStored() {
    ASSERT_EQ(engine.openScene(2), "");
    engine.frame(kDt);
    mark();
  }
  // Opens a level and acknowledges its objective.
  void play(int level) {
    open(level);
    handler().ObjectiveOkBtnClicked();
  }

  // Runs frames for at least `seconds` of real time (game time stands while the clock is stopped).
  void runFor(double seconds) {
    double end = engine.clock.realTime + seconds;
    while (engine.clock.realTime + 1e-9 < end) engine.frame(kDt);
  }
  // Timings are checked against a mark (set when a level opens, or by the test): runTo(t) runs
  // the frames up to t seconds after the mark and never past it, so checks at t - 0.01 and
  // t + 0.02 see both sides of an event due at t.
  void mark() { mark_ = engine.clock.realTime; }
  void runTo(double seconds) {
    double end = mark_ + seconds;
    while (engine.clock.realTime + kDt <= end + 1e-9) engine.frame(kDt);
  }

  Object& obj(std::string_view path) const {
    Object* o = engine.scene() ? engine.scene()->find(path) : nullptr;
    if (!o) throw std::runtime_error(fmt::format("the fixture has no object {}", path));
    return *o;
  }
  bool shown(std::string_view path) const { return obj(path).activeInHierarchy(); }
  std::string text(std::string_view path) const { return obj(path).get<Text>()->text; }
  float fill(std::string_view path) const { return obj(path).get<Image>()->fillAmount(); }

  GameplayHandlerScript& handler() const { return *obj(at::Handler).get<GameplayHandlerScript>(); }
  PlayerHandlerScript& horse() const { return *obj(at::Player).get<PlayerHandlerScript>(); }
  AnimalController& controller() const { return *obj(at::Player).get<AnimalController>(); }
  Object& level(int n) const { return *obj(at::Levels).child(static_cast<size_t>(n - 1)); }

  int stored(const keys::IntKey& k) const { return keys::get(*store, k); }
  float stored(const keys::FloatKey& k) const { return keys::get(*store, k); }

  // The texts analytics received, in order, as "kind:status:text".
  std::vector<std::string> analyticsTexts() const {
    std::vector<std::string> out;
    for (auto& e : analytics.events())
      out.push_back(e.kind + ":" + (e.status ? progressionStatusName(*e.status) : "") + ":" + e.text);
    return out;
  }
  int analyticsCount(std::string_view text) const {
    return static_cast<int>(std::count_if(analytics.events().begin(), analytics.events().end(),
                                          [&](auto& e) { return e.text == text; }));
  }

  // Delivers a trigger entry of a tagged object to the horse, as the physics step would.
  void touch(Object& other) {
    TriggerInfo info;
    info.other = &other;
    info.tag = other.tag();
    info.name = other.name();
    horse().onTriggerEnter(info);
  }
  // A hurdle with its solid box collider.
  Object& hurdle() {
    Object& o = zone("Hurdle", "Hurdle");
    o.add<BoxCollider>();
    return o;
  }
  // A tagged object in the current scene.
  Object& zone(const std::string& tag, const std::string& name = "Zone") {
    Object& o = obj("/Zones").addChild(name);
    o.setTag(tag);
    return o;
  }

  double mark_ = 0.0;
  QuietLog quiet;
  std::unique_ptr<ProgressStore> store = ProgressStore::inMemory();
  ScriptedAdService ads;
  FakeAnalytics analytics;
  SceneTweaks tweaks;
  Engine engine;
};

}  // namespace hb::test
