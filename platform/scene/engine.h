#pragma once
// The engine services a running game offers its components, and the frame loop that drives them.
// One Engine lives for the whole run; scenes come and go inside it. Only the progress store, the
// ad service's state, the clock speed and class-wide fields cross a scene change.
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/time/clock.h"
#include "platform/time/delayed_calls.h"
#include "platform/time/local_clock.h"
#include "platform/time/random.h"
#include "platform/time/sequence.h"
#include "platform/ui/ui_system.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hb {

class ProgressStore;
class AdService;
class AnalyticsService;
class LinkOpener;
class ScreenshotService;
class PhysicsWorld;

struct SceneEntry {
  std::string name;
  std::filesystem::path file;  // empty: a scene built in code by `build`
  std::function<void(Scene&)> build;
};

class Engine {
 public:
  explicit Engine(Registry& registry = Registry::global());
  ~Engine();

  // ---- services (set by the app or the test before the first frame) ----
  Registry& registry;
  GameClock clock;
  DelayedCalls calls;
  Sequencer sequences;
  LocalClock localClock;
  Random random;
  Input input;
  UiSystem ui;
  // Never null: until the app or a test plugs in its own, a memory store, ads that are never
  // ready, analytics that record in memory, a link opener that records and no screenshots.
  ProgressStore* store = nullptr;
  AdService* ads = nullptr;
  AnalyticsService* analytics = nullptr;
  LinkOpener* links = nullptr;
  ScreenshotService* screenshots = nullptr;
  // Puts back the headless screenshot service (a window that goes away takes its own along).
  void useDefaultScreenshots();
  std::filesystem::path dataDir;
  int qualityLevel = 1;

  // ---- scenes ----
  // The scene list in build order; the app opens position 0.
  void setSceneList(std::vector<SceneEntry> list) { sceneList_ = std::move(list); }
  const std::vector<SceneEntry>& sceneList() const { return sceneList_; }
  // Requests take effect at the start of the next frame; the later request wins.
  void loadScene(std::string_view name);
  void loadScene(int buildIndex);
  void reloadScene();
  bool sceneChangePending() const { return pending_.has_value(); }
  Scene* scene() const { return scene_.get(); }
  const std::string& sceneName() const;
  int sceneIndex() const { return sceneIndex_; }
  // Replaces the scene at once (start-up and tests); returns "" or the load error.
  std::string openScene(int buildIndex);
  // Opens a scene built directly (tests).
  Scene& openEmptyScene(std::string name);

  // The physics world of the running scene (made anew with every scene).
  PhysicsWorld* physics() const { return physics_; }
  // The physics layer plugs in here: made with each scene, stepped every frame.
  struct PhysicsHooks {
    std::function<PhysicsWorld*(Engine&)> create;   // a fresh world for a new scene
    std::function<void(Engine&, PhysicsWorld*)> destroy;
    std::function<void(Engine&, PhysicsWorld*, float dt)> step;  // steps and delivers trigger entries
  };
  PhysicsHooks physicsHooks;

  // ---- the frame ----
  // One frame of `realDt` seconds: scene change, start, update, physics and triggers, delayed
  // calls, sequences, after-update, clean-up.
  void frame(float realDt);
  // Runs frames of `dt` until `seconds` of real time have passed.
  void run(double seconds, float dt = 1.0f / 60.0f);

  // ---- helpers for components ----
  uint64_t startSequence(Component& owner, Sequence s);
  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // Where a failed scene load leaves us: the error of the last load, if any.
  const std::string& lastLoadError() const { return lastLoadError_; }
  // Called after every scene change (the app logs it, the store flushes).
  std::function<void(const std::string& from, const std::string& to)> onSceneChanged;

 private:
  void applyPendingChange();
  // Ends the running scene with its calls, sequences and physics world.
  void endScene();
  std::string replaceScene(int index);

  struct Defaults;
  std::unique_ptr<Defaults> defaults_;
  std::vector<SceneEntry> sceneList_;
  std::unique_ptr<Scene> scene_;
  PhysicsWorld* physics_ = nullptr;
  int sceneIndex_ = -1;
  std::optional<int> pending_;
  bool quitRequested_ = false;
  std::string lastLoadError_;
};

}  // namespace hb
