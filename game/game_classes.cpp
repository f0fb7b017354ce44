/*
 * Enters the game's component classes into a registry, each under a text name. The platform's
 * classes go in first, then a guard ends the call if the game's are already there, then the tag
 * set and the classes follow in groups. A component class added to the game needs its header
 * included here and its own line below.
 */
#include "game/game_classes.h"

#include "game/effects/ambient.h"
#include "game/effects/dev_tools.h"
#include "game/gameplay/course_gate.h"
#include "game/gameplay/enemy.h"
#include "game/care/horse_cuddling.h"
#include "game/care/horse_name.h"
#include "game/care/player_script.h"
#include "game/care/text_typer.h"
#include "game/care/trot_over.h"
#include "game/gameplay/gameplay_handler.h"
#include "game/gameplay/joystick.h"
#include "game/gameplay/level_definition.h"
#include "game/gameplay/player_handler.h"
#include "game/gameplay/race_zones.h"
#include "game/gameplay/race_standing.h"
#include "game/gameplay/ride_guide.h"
#include "game/gameplay/ride_rating.h"
#include "game/freeride/free_ride.h"
#include "game/freeride/stable.h"
#include "game/menus/car_selection.h"
#include "game/menus/daily_quests.h"
#include "game/menus/level_selection.h"
#include "game/menus/main_menu.h"
#include "game/menus/profile.h"
#include "game/menus/reward_calendar.h"
#include "game/state/boot.h"
#include "game/tags.h"
#include "platform/core/registry.h"
#include "platform/scene/platform_classes.h"

namespace hb {

// The registry belongs to the caller and is filled in place. The platform registration is called
// before the guard, so it is reached on every call, even when the game's classes are already in.
void registerGameClasses(Registry& r) {
  registerPlatformClasses(r);
  // One name stands for the whole list. FirstLoadingScript must therefore stay among the classes
  // added below; without it a second call would go on to add all the others again.
  if (r.find("FirstLoadingScript")) return;
  // Sets the game's own Tag type as the registry's tags, once per registry because it comes after
  // the guard.
  r.useTags<Tag>();
  r.add<FirstLoadingScript>("FirstLoadingScript");
  r.add<LoadingScript>("LoadingScript");
  r.add<AdManager>("AdManager");
  // Menus and meta-game
  r.add<MainMenuScript>("MainMenuScript");
  r.add<MenuScript>("MenuScript");
  r.add<CarSelectionScript>("CarSelectionScript");
  r.add<LevelSelectionScript>("LevelSelectionScript");
  r.add<EnterNameAndFlagScript>("EnterNameAndFlagScript");
  r.add<RateUsScript>("RateUsScript");
  r.add<DailyQuestScript>("DailyQuestScript");
  r.add<RealTimeScript>("RealTimeScript");
  // Free ride
  r.add<FreeRideMode>("FreeRideMode");
  r.add<RayCastScript>("RayCastScript");
  // Level gameplay
  r.add<GameplayHandlerScript>("GameplayHandlerScript");
  r.add<LevelDefinition>("LevelDefinition");
  r.add<PlayerHandlerScript>("PlayerHandlerScript");
  r.add<TutorialScript>("TutorialScript");
  r.add<SimpleJoystick>("SimpleJoystick");
  r.add<TutorialFalse>("TutorialFalse");
  r.add<EnemyScript>("EnemyScript");
  r.add<CircleRaceScript>("CircleRaceScript");
  r.add<EndScript>("EndScript");
  r.add<EnemyEndingScript>("EnemyEndingScript");
  r.add<RaceLine>("RaceLine");
  r.add<CourseGate>("CourseGate");
  r.add<RideGuide>("RideGuide");
  r.add<RideRating>("RideRating");
  r.add<RaceStanding>("RaceStanding");
  // Horse care
  r.add<PlayerScript>("PlayerScript");
  r.add<HorseCuddling>("HorseCuddling");
  r.add<HorseName>("HorseName");
  r.add<TextTyper>("TextTyper");
  r.add<CutSceneScript>("CutSceneScript");
  r.add<TrotOver>("TrotOver");
  // Ambient effects and developer tools
  r.add<LightFlicker>("LightFlicker");
  // The registered name is all lower case and differs from the class name, so a lookup has to use
  // this spelling.
  r.add<TextureOffset>("textureoffset");
  r.add<WaterHandlerScript>("WaterHandlerScript");
  r.add<WindTurbine>("WindTurbine");
  r.add<DestroyScript>("DestroyScript");
  r.add<DisabledParticals>("DisabledParticals");
  r.add<AgainActiveScript>("AgainActiveScript");
  r.add<TextureChangeScript>("TextureChangeScript");
  r.add<FollowScript>("FollowScript");
  // The developer tools are registered on the same terms as the rest, with no build switch around
  // them.
  r.add<CameraMove>("CameraMove");
  r.add<FlyCameraSwitch>("FlyCameraSwitch");
  r.add<ScreenShotScript>("ScreenShotScript");
}

}  // namespace hb
