#pragma once
// The small trigger components that shape a race: the start ring that opens the course when a
// runner crosses it, the end zone that fails the level when a rival reaches it, the rival's
// finish watcher that takes the completion point away from the horse, and the race line that
// puts a runner on its level's course.
//
// Who finishes first decides: the level controller keeps the first decided outcome, so a rival
// that arrives while the horse's completion is on its way changes nothing, and a horse that
// arrives after a rival has won completes nothing.
#include "game/gameplay/gameplay_handler.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/time/sequence.h"

namespace hb {

// The start ring: a runner tagged "Animal" or "Enemy" crossing it shows the course's
// `Checkpoints` at once and opens its `endpoint` (the finish) 8 s later, when the ring itself
// goes away. Both stay hidden until then (scene data).
class CircleRaceScript : public Component {
 public:
  Ref<Object> Checkpoints;
  Ref<Object> endpoint;

  static constexpr float kFinishDelay = 8.0f;

  static void reflect(ClassBuilder<CircleRaceScript>& c);
  void onTriggerEnter(const TriggerInfo& info) override;
  // Started by every qualifying entry; the ring's deactivation ends the others, so the finish
  // opens 8 s after the first.
  Sequence Endpointactive();
};

// An end zone: the first rival ("Enemy") to reach it fails the level, and the zone goes away.
class EndScript : public Component {
 public:
  Ref<GameplayHandlerScript> Handler;

  static void reflect(ClassBuilder<EndScript>& c);
  void onTriggerEnter(const TriggerInfo& info) override;
};

// On a rival: reaching the completion point ("CMP") before the horse fails the level and takes
// the point away, so the horse can no longer complete it.
class EnemyEndingScript : public Component {
 public:
  Ref<GameplayHandlerScript> Handler;

  static void reflect(ClassBuilder<EnemyEndingScript>& c);
  void onTriggerEnter(const TriggerInfo& info) override;
};

// One runner's line on a race level: when the level object becomes active, the runner (a rival,
// or the ridden horse) is put at this object's pose and its AI driver (the runner's child 0)
// gets the line's points (the children of `points`, in order), gait and pace. Each race level
// thus places the shared rivals on a course of its own; the horse keeps the start pose the
// controller gives it (`placesRunner` false) and its AI driver follows the level's line when it
// takes the reins.
class RaceLine : public Component {
 public:
  Ref<Object> runner;
  Ref<Object> points;
  int speedSet = 3;
  float pace = 1.0f;          // the share of the gait's speed the runner keeps (0..1)
  bool placesRunner = true;   // the runner starts at this object's pose and is shown

  static void reflect(ClassBuilder<RaceLine>& c);
  void start() override;
};

}  // namespace hb
