#pragma once
// The shipped gameplay scene, assets/scenes/horse_scene.json with its level files, opened on a
// stored level as the game opens it, with the real scene list around it so Restart, Next and
// Home really change scenes. Tests reach the scene through the controller's and the horse's
// fields, the way the components themselves do.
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
#include "platform/store/progress_store.h"
#include "platform/ui/widgets.h"
#include "platform/world/components.h"
#include "platform/world/locomotion.h"
#include "support/fake_ads.h"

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

class GameplayTest : public ::testing::Test {
 protected:
  GameplayTest() {
    registerGameClasses(Registry::global());
    engine.store = store.get();
    engine.ads = &ads;
    engine.analytics = &analytics;
    engine.setSceneList(scenes::buildList(HOOFBEAT_ASSETS_DIR));
  }

  // Opens the gameplay scene on a stored level and runs its first frame (set-up). `beforeSetUp`
  // may change the controller's scene data before set-up reads it.
  void open(int level, const std::function<void(GameplayHandlerScript&)>& beforeSetUp = {}) {
    keys::set(*store, keys::CurrentLevel, level);
    openStored(beforeSetUp);
  }
  void openStored(const std::function<void(GameplayHandlerScript&)>& beforeSetUp = {}) {
    ASSERT_EQ(engine.openScene(2), "");
    if (beforeSetUp) beforeSetUp(handler());
    zones_ = &engine.scene()->attach(std::make_unique<Object>("TestZones"));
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

  GameplayHandlerScript& handler() const { return *single<GameplayHandlerScript>(); }
  PlayerHandlerScript& horse() const { return *single<PlayerHandlerScript>(); }
  Object& player() const { return *handler().Player.get(); }
  AnimalController& controller() const { return *player().get<AnimalController>(); }
  Object& level(int n) const { return *handler().Levels.at(static_cast<size_t>(n - 1)).get(); }
  template <typename T>
  T* single() const {
    T* t = engine.scene() ? engine.scene()->single<T>() : nullptr;
    if (!t) throw std::runtime_error("the gameplay scene has no " + classNameOf<T>());
    return t;
  }

  // What the player sees, through the scene's own references.
  static Object& must(Object* o, const char* what = "object") {
    if (!o) throw std::runtime_error(fmt::format("the gameplay scene has no such {}", what));
    return *o;
  }
  static Object& child(const Ref<Object>& o, size_t index) { return must(must(o.get()).child(index), "child"); }
  static bool shown(const Object& o) { return o.activeInHierarchy(); }
  static bool shown(const Ref<Object>& o) { return shown(must(o.get())); }
  static std::string text(const Ref<Text>& t) {
    Text* widget = t.get();
    if (!widget) throw std::runtime_error("a text widget of the scene is gone");
    return widget->text;
  }
  static float fill(const Ref<Image>& i) {
    Image* image = i.get();
    if (!image) throw std::runtime_error("an image of the scene is gone");
    return image->fillAmount();
  }
  static AudioSource& sound(const Ref<AudioSource>& s) {
    AudioSource* source = s.get();
    if (!source) throw std::runtime_error("a sound source of the scene is gone");
    return *source;
  }
  Image& staminaBar() const { return *handler().StaminaBar.get(); }
  Object& tutorialText() const { return child(handler().Tutorial, 4); }
  std::string tutorialTextShown() const { return must(&tutorialText()).getInChildren<Text>()->text; }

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
  // A tagged object in the current scene, away from the level's own content.
  Object& zone(const std::string& tag, const std::string& name = "Zone") {
    Object& o = zones_->addChild(name);
    o.setTag(tag);
    return o;
  }

  double mark_ = 0.0;
  QuietLog quiet;
  std::unique_ptr<ProgressStore> store = ProgressStore::inMemory();
  ScriptedAdService ads;
  FakeAnalytics analytics;
  Engine engine;
  Object* zones_ = nullptr;
};

}  // namespace hb::test
