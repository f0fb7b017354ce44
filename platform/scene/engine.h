#pragma once
// The engine services a running game offers its components, and the frame loop that drives them.
// One Engine lives for the whole run; scenes come and go inside it. Only the progress store, the
// ad service's state, the clock speed and class-wide fields cross a scene change.
#include "platform/core/engine_services.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/time/clock.h"
#include "platform/time/delayed_calls.h"
#include "platform/time/local_clock.h"
#include "platform/time/random.h"
#include "platform/time/sequence.h"
#include "platform/ui/ui_system.h"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hb {

struct SceneEntry {
  std::string name;
  std::filesystem::path file;  // empty: a scene built in code by `build`
  std::function<void(Scene&)> build;
};

class Engine final : public EngineServices {
 public:
  explicit Engine(Registry& registry = Registry::global());
  ~Engine() override;

  // ---- services (set by the app or the test before the first frame) ----
  // The clock, calls, sequences, local clock, random numbers, input, UI, store, ads, analytics,
  // links, screenshots, data folder and quality level are EngineServices' (what components see).
  Registry& registry;
  // Puts back the headless screenshot service (a window that goes away takes its own along).
  void useDefaultScreenshots();

  // ---- scenes ----
  // The scene list in build order; the app opens position 0.
  void setSceneList(std::vector<SceneEntry> list) { sceneList_ = std::move(list); }
  const std::vector<SceneEntry>& sceneList() const { return sceneList_; }
  // The build position of the scene of that name, or -1.
  int sceneIndexOf(std::string_view name) const;
  // Requests take effect at the start of the next frame; the later request wins.
  void loadScene(std::string_view name) override;
  void loadScene(int buildIndex) override;
  void reloadScene() override;
  bool sceneChangePending() const { return pending_.has_value(); }
  Scene* scene() const { return scene_.get(); }
  const std::string& sceneName() const override;
  int sceneIndex() const { return sceneIndex_; }
  // Replaces the scene at once (start-up and tests); returns "" or the load error.
  std::string openScene(int buildIndex);
  // Opens a scene built directly (tests).
  Scene& openEmptyScene(std::string name);

  // The physics world of the running scene (made anew with every scene).
  PhysicsWorld* physics() const override { return physics_; }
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
  // Where the last frame's time went, phase by phase (milliseconds of the steady clock), kept
  // only while `timePhases` is set (the bench's breakdown).
  enum Phase { Layout, Start, Update, Physics, Calls, Sequences, LateUpdate, EndFrame, Store, PhaseCount };
  static const char* phaseName(int phase);
  bool timePhases = false;
  std::array<double, PhaseCount> phaseMs{};

  // ---- the world under the pointer ----
  // What a press at a canvas point meets in the world: a ray from the camera the player sees
  // through, against the running scene's colliders (triggers too). The UI's world listeners get
  // it with every press that hits no UI.
  std::optional<WorldHit> pickWorld(glm::vec2 canvasPoint) const;
  // Where a world point shows on the canvas through that camera; nullopt when no camera shows it.
  std::optional<glm::vec2> canvasPointOf(const glm::vec3& world) const;

  // ---- helpers for components ----
  uint64_t startSequence(Component& owner, Sequence s) override;
  void invokeLater(Component& target, std::string op, float seconds) override;
  void quit() override { quitRequested_ = true; }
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

  // What the engine owns: the clock, queues, input and UI, and the stand-in services.
  struct Owned;
  Engine(Registry& registry, std::unique_ptr<Owned> owned);
  std::unique_ptr<Owned> owned_;
  std::vector<SceneEntry> sceneList_;
  std::unique_ptr<Scene> scene_;
  PhysicsWorld* physics_ = nullptr;
  int sceneIndex_ = -1;
  std::optional<int> pending_;
  bool quitRequested_ = false;
  std::string lastLoadError_;
};

}  // namespace hb
