#pragma once
// What a component may ask of the engine that runs its scene: the clock, delayed calls and
// sequences, input and the UI's pointer routing, the progress store and the outside services,
// scene changes and quitting. The engine (platform/scene) implements it; the modules below the
// engine see only this, so none of them needs to know the engine.
//
// The types are only named here: a component includes the header of what it uses (the clock's,
// the store's...) and its library links that module.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace hb {

class Component;
struct GameClock;
class DelayedCalls;
class Sequencer;
class Sequence;
class LocalClock;
class Random;
class Input;
class UiSystem;
class ProgressStore;
class AdService;
class AnalyticsService;
class LinkOpener;
class ScreenshotService;
class PhysicsWorld;

class EngineServices {
 public:
  EngineServices(const EngineServices&) = delete;
  EngineServices& operator=(const EngineServices&) = delete;

  GameClock& clock;
  DelayedCalls& calls;
  Sequencer& sequences;
  LocalClock& localClock;
  Random& random;
  Input& input;
  UiSystem& ui;
  // Never null while a game runs: the engine starts with stand-ins until the app or a test
  // plugs in its own.
  ProgressStore* store = nullptr;
  AdService* ads = nullptr;
  AnalyticsService* analytics = nullptr;
  LinkOpener* links = nullptr;
  ScreenshotService* screenshots = nullptr;
  std::filesystem::path dataDir;
  int qualityLevel = 1;

  // Scene changes take effect at the start of the next frame; the later request wins.
  virtual void loadScene(std::string_view name) = 0;
  virtual void loadScene(int buildIndex) = 0;
  virtual void reloadScene() = 0;
  // The running scene's name ("" before the first).
  virtual const std::string& sceneName() const = 0;
  virtual void quit() = 0;
  // The physics world of the running scene, or nullptr when it has none.
  virtual PhysicsWorld* physics() const = 0;
  // Starts a timed sequence owned by the component's object; 0 when it could not start.
  virtual uint64_t startSequence(Component& owner, Sequence s) = 0;
  // Runs operation `op` of `target` once `seconds` of game time have passed.
  virtual void invokeLater(Component& target, std::string op, float seconds) = 0;

 protected:
  struct Parts {
    GameClock& clock;
    DelayedCalls& calls;
    Sequencer& sequences;
    LocalClock& localClock;
    Random& random;
    Input& input;
    UiSystem& ui;
  };
  explicit EngineServices(const Parts& p)
      : clock(p.clock), calls(p.calls), sequences(p.sequences), localClock(p.localClock), random(p.random),
        input(p.input), ui(p.ui) {}
  virtual ~EngineServices() = default;
};

}  // namespace hb
