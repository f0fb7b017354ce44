/*
 * Runs a race's zones from trigger entries and sets up its runners. The ring reveals the
 * checkpoints and leaves the finish to a timed sequence, the two rival handlers turn an arrival
 * into the controller's GameFail, and the race line loads an AI driver with its route. The trigger
 * handlers check the tag first, so other touches change nothing.
 */
#include "game/gameplay/race_zones.h"

#include "game/object_access.h"

#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/world/locomotion.h"

#include <algorithm>

namespace hb {

namespace {

constexpr const char* kTag = "race";

}  // namespace

// ---- the start ring -------------------------------------------------------------------------

void CircleRaceScript::reflect(ClassBuilder<CircleRaceScript>& c) {
  c.field("Checkpoints", &CircleRaceScript::Checkpoints).field("endpoint", &CircleRaceScript::endpoint);
}

void CircleRaceScript::onTriggerEnter(const TriggerInfo& info) {
  if (info.tag != "Animal" && info.tag != "Enemy") return;
  setActive(Checkpoints, true);
  engine().startSequence(*this, Endpointactive());
}

Sequence CircleRaceScript::Endpointactive() {
  co_await wait(kFinishDelay);
  // The finish is opened before the ring goes, because deactivating the ring ends the sequences
  // running on it.
  setActive(endpoint, true);
  object().setActive(false);
}

// ---- the end zone ---------------------------------------------------------------------------

void EndScript::reflect(ClassBuilder<EndScript>& c) { c.field("Handler", &EndScript::Handler); }

void EndScript::onTriggerEnter(const TriggerInfo& info) {
  if (info.tag != "Enemy") return;
  log::info(kTag, "{} reached by {} ({})", object().path(), info.name, info.tag);
  if (GameplayHandlerScript* h = Handler.get()) h->GameFail();
  else log::error(kTag, "{}: Handler is not set; the rival's finish fails nothing", object().path());
  // The zone goes away even when no handler was there to fail the level.
  object().setActive(false);
}

// ---- the rival's finish watcher ---------------------------------------------------------------

void EnemyEndingScript::reflect(ClassBuilder<EnemyEndingScript>& c) { c.field("Handler", &EnemyEndingScript::Handler); }

void EnemyEndingScript::onTriggerEnter(const TriggerInfo& info) {
  // This component sits on the rival, so the entry describes the finish point, the reverse of
  // EndScript, where it describes the rival.
  if (info.tag != "CMP" || !info.other) return;
  if (GameplayHandlerScript* h = Handler.get()) h->GameFail();
  else log::error(kTag, "{}: Handler is not set; reaching the finish fails nothing", object().path());
  info.other->setActive(false);
}

// ---- a runner's line --------------------------------------------------------------------------

void RaceLine::reflect(ClassBuilder<RaceLine>& c) {
  c.field("runner", &RaceLine::runner)
      .field("points", &RaceLine::points)
      .field("speedSet", &RaceLine::speedSet)
      .field("pace", &RaceLine::pace)
      .field("placesRunner", &RaceLine::placesRunner);
}

// Both checks come before any change, so a line without a runner or driver leaves everything as it
// was.
void RaceLine::start() {
  Object* who = runner.get();
  if (!who) {
    log::error(kTag, "{}: the race line has no runner", object().path());
    return;
  }
  Object* driverObject = who->child(0);
  auto* driver = driverObject ? driverObject->get<AIDriver>() : nullptr;
  if (!driver) {
    log::error(kTag, "{}: {} has no AI driver at child 0", object().path(), who->path());
    return;
  }
  if (placesRunner) {
    // The pose is set before the runner is shown, so it does not appear at its old place first.
    who->setWorldPosition(object().worldPosition());
    who->setWorldRotation(object().worldRotation());
    who->setActive(true);
  }
  // Rivals are shared between levels, so points from an earlier line must go before this line's
  // are added.
  driver->path.clear();
  if (Object* line = points.get())
    for (auto& p : line->children()) driver->path.emplace_back(p.get());
  if (driver->path.empty()) log::warn(kTag, "{}: the race line has no points; {} will stand", object().path(), who->path());
  driver->speedSet = speedSet;
  // Keeps the pace a share of the gait's speed: 1.4 becomes 1.0 and a negative value 0.
  driver->pace = std::clamp(pace, 0.0f, 1.0f);
  driver->loop = false;
}

}  // namespace hb
