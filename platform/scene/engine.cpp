/*
 * Runs the game frame by frame and owns what outlives a scene: the clock, queues, input, UI and
 * default services. Scene requests only record a build position in pending_; the next frame that
 * no full-screen ad blocks turns it into a swap before it steps the scene. Every swap goes through
 * openEmptyScene, which calls endScene first, so the old Scene is destroyed before the new one is
 * made.
 */
#include "platform/scene/engine.h"

#include "platform/physics/physics_world.h"
#include "platform/world/components.h"

#include "platform/core/log.h"
#include "platform/core/scene_file.h"
#include "platform/services/analytics.h"
#include "platform/services/links.h"
#include "platform/services/local_ads.h"
#include "platform/services/screenshots.h"
#include "platform/store/progress_store.h"

#include <chrono>

namespace hb {

// Lives on the heap, so the service pointers the constructor takes into it stay valid for as long
// as the engine holds it.
struct Engine::Owned {
  GameClock clock;
  DelayedCalls calls;
  Sequencer sequences;
  LocalClock localClock;
  Random random;
  Input input;
  UiSystem ui;
  std::unique_ptr<ProgressStore> store = ProgressStore::inMemory();
  LocalAdService ads{AdMode::Off};
  FakeAnalytics analytics;
  RecordingLinkOpener links;
  NullScreenshotService screenshots;
};

// What a scene leaves in the engine: its delayed calls, its sequences, the UI's hold on it.
static void clearSceneWork(Engine& e) {
  e.calls.clear();
  e.sequences.clear();
  e.ui.reset();
}

Engine::Engine(Registry& reg) : Engine(reg, std::make_unique<Owned>()) {}

// The base class is initialised before any member, so Owned has to exist already when Parts is
// filled. That is why it comes in as an argument and is moved into owned_ only afterwards.
Engine::Engine(Registry& reg, std::unique_ptr<Owned> o)
    : EngineServices(Parts{o->clock, o->calls, o->sequences, o->localClock, o->random, o->input, o->ui}),
      registry(reg),
      owned_(std::move(o)) {
  store = owned_->store.get();
  ads = &owned_->ads;
  analytics = &owned_->analytics;
  links = &owned_->links;
  screenshots = &owned_->screenshots;
  ui.worldPicker = [this](glm::vec2 p) { return pickWorld(p); };
}

// Maps the canvas point to a window point and casts a ray from the viewing camera as far as its
// far clip, but at least one unit. A missing scene, physics world, camera or hit gives nullopt.
std::optional<WorldHit> Engine::pickWorld(glm::vec2 canvasPoint) const {
  if (!scene_ || !physics_) return std::nullopt;
  Camera* camera = viewingCamera(*scene_);
  if (!camera) return std::nullopt;
  Ray ray = rayThrough(*camera, ui.toWindow(canvasPoint), ui.windowSize());
  float reach = std::max(camera->farClip, 1.0f);
  std::optional<RayHit> hit = physics_->raycast(ray.origin, ray.origin + ray.direction * reach, true);
  if (!hit) return std::nullopt;
  // The hit's user value goes through a lookup and a kind check before it is used as a component.
  // If nothing live is found, or the component has no object, the press counts as a miss.
  Identified* live = detail::lookupLive(hit->user);
  Component* collider = live && live->kind() == Identified::Kind::Component ? componentOf(live) : nullptr;
  if (!collider || !collider->hasObject()) return std::nullopt;
  return WorldHit{&collider->object(), hit->point};
}

// Runs pickWorld's conversion backwards: world point to window pixels through the same choice of
// camera, then to canvas units.
std::optional<glm::vec2> Engine::canvasPointOf(const glm::vec3& world) const {
  if (!scene_) return std::nullopt;
  Camera* camera = viewingCamera(*scene_);
  if (!camera) return std::nullopt;
  std::optional<glm::vec2> px = windowPointOf(*camera, world, ui.windowSize());
  if (!px) return std::nullopt;
  return ui.toCanvas(*px);
}

void Engine::useDefaultScreenshots() { screenshots = &owned_->screenshots; }

// The due time is absolute game time: with clock.time at 12, a delay of 3 seconds is posted for
// 15. frame() runs the queue against the same clock.
void Engine::invokeLater(Component& target, std::string op, float seconds) {
  calls.post(target, std::move(op), clock.time + seconds);
}

Engine::~Engine() { endScene(); }

void Engine::endScene() {
  clearSceneWork(*this);
  scene_.reset();
  // The ending scene's disable and destroy callbacks may still post calls or start sequences:
  // they end with it too.
  clearSceneWork(*this);
  // The physics world goes last, so physics() still returns it while scene_.reset() tears the
  // components down.
  if (physics_ && physicsHooks.destroy) physicsHooks.destroy(*this, physics_);
  physics_ = nullptr;
}

// The result is a reference, so the case without a scene needs a string that outlives the call.
const std::string& Engine::sceneName() const {
  static const std::string none;
  return scene_ ? scene_->name() : none;
}

// When two entries share a name, the first in build order is found.
int Engine::sceneIndexOf(std::string_view name) const {
  for (size_t i = 0; i < sceneList_.size(); ++i)
    if (sceneList_[i].name == name) return static_cast<int>(i);
  return -1;
}

// A refused name leaves an earlier pending request in place.
void Engine::loadScene(std::string_view name) {
  if (int index = sceneIndexOf(name); index >= 0) {
    pending_ = index;
    return;
  }
  log::error("scene", "there is no scene named \"{}\"; staying in \"{}\"", name, sceneName());
}

void Engine::loadScene(int index) {
  if (index < 0 || index >= static_cast<int>(sceneList_.size())) {
    log::error("scene", "there is no scene at build position {}; staying in \"{}\"", index, sceneName());
    return;
  }
  pending_ = index;
}

// A scene from openEmptyScene has index -1, and reloading it does nothing.
void Engine::reloadScene() {
  if (sceneIndex_ >= 0) pending_ = sceneIndex_;
}

// Drops the pending request before anything else, even if the index is then refused, so the next
// frame does not replace the scene opened here.
std::string Engine::openScene(int index) {
  pending_.reset();
  if (index < 0 || index >= static_cast<int>(sceneList_.size())) {
    std::string e = fmt::format("there is no scene at build position {}", index);
    log::error("scene", "{}; staying in \"{}\"", e, sceneName());
    return e;
  }
  return replaceScene(index);
}

Scene& Engine::openEmptyScene(std::string name) {
  endScene();
  // Made before the Scene, so physics() already returns the new world when build functions and
  // attached objects ask for it.
  physics_ = physicsHooks.create ? physicsHooks.create(*this) : nullptr;
  scene_ = std::make_unique<Scene>(std::move(name), this);
  // Deactivation stops sequences by object id, the same id startSequence hands over as the owner.
  scene_->onDeactivated = [this](Object& o) { sequences.stopOwnedBy(o.id()); };
  sceneIndex_ = -1;
  return *scene_;
}

std::string Engine::replaceScene(int index) {
  const SceneEntry& entry = sceneList_.at(static_cast<size_t>(index));
  // Must be a copy: sceneName() refers to a string of the scene that openEmptyScene is about to
  // destroy.
  std::string from = sceneName();
  // Load the new tree first: a damaged file leaves the running scene as it is.
  SceneLoadResult loaded;
  if (!entry.file.empty()) {
    loaded = loadSceneFile(entry.file, registry);
    if (!loaded.ok()) {
      lastLoadError_ = loaded.error;
      log::error("scene", "cannot load scene \"{}\": {}", entry.name, loaded.error);
      return loaded.error;
    }
  }
  if (store) store->flush();
  // The old scene ends with its sequences and delayed calls.
  Scene& s = openEmptyScene(entry.name);
  // openEmptyScene has just set the index to -1. The real position goes in before build and
  // attach, so code they run sees the right one.
  sceneIndex_ = index;
  // Code-built content comes before the file's objects. An entry with neither a file nor a build
  // function opens as an empty scene.
  if (entry.build) entry.build(s);
  for (auto& o : loaded.objects) s.attach(std::move(o));
  lastLoadError_.clear();
  log::info("scene", "scene \"{}\" -> \"{}\"", from.empty() ? "(start)" : from, entry.name);
  if (onSceneChanged) onSceneChanged(from, entry.name);
  return {};
}

void Engine::applyPendingChange() {
  if (!pending_) return;
  int index = *pending_;
  // Cleared before the swap, so a loadScene call made during it, for example by a build function,
  // stays pending for the next frame.
  pending_.reset();
  replaceScene(index);
}

// Returns the started sequence's id, or 0 when it was refused.
uint64_t Engine::startSequence(Component& owner, Sequence s) {
  // A sequence ends when its object is deactivated, so one on an inactive object would never
  // be ended by anything but the scene, and could outlive the component it runs.
  if (!owner.hasObject() || !owner.object().activeInHierarchy() || owner.destroyRequested()) {
    log::warn("scene", "a sequence of {} on {} was not started: its object is inactive or it is being destroyed",
              owner.className(), owner.hasObject() ? owner.object().path() : "no object");
    return 0;
  }
  return sequences.start(std::move(s), owner.object().id(), clock.time, clock.realTime, owner.id());
}

const char* Engine::phaseName(int phase) {
  // Indexed by Phase, so a phase added to the enum needs its name at the same position here.
  static const char* const names[PhaseCount] = {"layout", "start", "update", "physics", "calls",
                                                "sequences", "late", "end", "store"};
  return phase >= 0 && phase < PhaseCount ? names[phase] : "?";
}

namespace {
// Times the phases of one frame when asked to; otherwise costs a branch per phase.
struct PhaseTimer {
  using Clock = std::chrono::steady_clock;
  // Null when timing is off, which turns done() into a single test.
  std::array<double, Engine::PhaseCount>* out;
  Clock::time_point last;
  explicit PhaseTimer(Engine& e) : out(e.timePhases ? &e.phaseMs : nullptr) {
    if (out) {
      out->fill(0.0);
      last = Clock::now();
    }
  }
  // Books the time since the previous mark to p and starts again from now, so calls must follow
  // the order of the work. Marks at 0, 2 and 5 ms give the first phase 2 and the second 3.
  void done(Engine::Phase p) {
    if (!out) return;
    Clock::time_point now = Clock::now();
    (*out)[p] += std::chrono::duration<double, std::milli>(now - last).count();
    last = now;
  }
};
}  // namespace

void Engine::frame(float realDt) {
  PhaseTimer timer(*this);
  // A full-screen ad stops the game, as it does on a phone; only the ad and the store go on.
  if (ads->blocksGame()) {
    ads->update(realDt);
    store->tick(realDt);
    timer.done(Store);
    return;
  }
  // A requested change waits while an ad blocks the game, because the return above comes first.
  applyPendingChange();
  clock.advance(realDt);
  if (!scene_) return;
  // This reference holds for the whole frame because loadScene and reloadScene only set pending_.
  // Calling openScene from a component would destroy the scene under it.
  Scene& s = *scene_;
  ui.layout(s);
  // This slot also includes the scene change and its file loading, since the timer started before
  // them.
  timer.done(Layout);
  s.startPending();
  timer.done(Start);
  s.update();
  timer.done(Update);
  // When the game delta is zero physics gets no step at all, while update, the queues and late
  // update still run.
  if (physics_ && physicsHooks.step && clock.deltaTime > 0.0f) physicsHooks.step(*this, physics_, clock.deltaTime);
  timer.done(Physics);
  calls.run(clock.time);
  timer.done(Calls);
  sequences.run(clock.time, clock.realTime);
  timer.done(Sequences);
  s.lateUpdate();
  timer.done(LateUpdate);
  s.endFrame();
  input.endFrame();
  timer.done(EndFrame);
  ads->update(clock.realDeltaTime);
  store->tick(clock.realDeltaTime);
  timer.done(Store);
}

void Engine::run(double seconds, float dt) {
  // Rounds to the nearest whole frame: 1 second at a dt of 0.3 is 3.33, plus 0.5, cut to 3 frames.
  // A quit request stops the loop before the next one.
  long frames = static_cast<long>(seconds / dt + 0.5);
  for (long i = 0; i < frames && !quitRequested_; ++i) frame(dt);
}

}  // namespace hb
