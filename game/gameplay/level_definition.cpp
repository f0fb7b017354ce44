/*
 * Registers the level rules as named fields and finds the rules of a given level by its number
 * within one scene.
 */
#include "game/gameplay/level_definition.h"

#include "platform/core/scene.h"

namespace hb {

void LevelDefinition::reflect(ClassBuilder<LevelDefinition>& c) {
  using D = LevelDefinition;
  // Each string is the name reflection knows the field by, so a member can be renamed freely while
  // its string stays the same. None is marked Required.
  c.field("level", &D::level)
      .field("hidesHorseAtSetUp", &D::hidesHorseAtSetUp)
      .field("setUpShows", &D::setUpShows)
      .field("riderPose", &D::riderPose)
      .field("mainCameraOff", &D::mainCameraOff)
      .field("showsContent", &D::showsContent)
      .field("showsSecondStage", &D::showsSecondStage)
      .field("hidesControls", &D::hidesControls)
      .field("hidesButtons", &D::hidesButtons)
      .field("hidesHorse", &D::hidesHorse)
      .field("acknowledgeShows", &D::acknowledgeShows)
      .field("acknowledgeHides", &D::acknowledgeHides)
      .field("freeze", &D::freeze)
      .field("crowd", &D::crowd)
      .field("relaxDrain", &D::relaxDrain)
      .field("relaxButtonDelay", &D::relaxButtonDelay)
      .field("startsAiDriver", &D::startsAiDriver)
      .field("aiDriverDelay", &D::aiDriverDelay)
      .field("secondDialog", &D::secondDialog)
      .field("runs", &D::runs)
      .field("raceStart", &D::raceStart)
      .field("runSpeedSet", &D::runSpeedSet)
      .field("goalCompletes", &D::goalCompletes)
      .field("checkpointsToComplete", &D::checkpointsToComplete)
      .field("tutorialMarkers", &D::tutorialMarkers)
      .field("horsePick", &D::horsePick)
      .field("rampHidesSecondStage", &D::rampHidesSecondStage)
      .field("steeringEndsHints", &D::steeringEndsHints)
      .field("laps", &D::laps)
      .field("parTime", &D::parTime);
}

// The result points at the scene's own component, not a copy, so it must not outlive that
// component. Callers must handle null: the joystick then keeps its event trigger.
LevelDefinition* LevelDefinition::find(const Scene& scene, int number) {
  // The first match wins: if two definitions both say level 7, the later one in this order is
  // never returned.
  for (LevelDefinition* d : scene.all<LevelDefinition>())
    if (d->level == number) return d;
  return nullptr;
}

}  // namespace hb
