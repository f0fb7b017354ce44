// One ride on real physics: in the real gameplay scene, the horse's Bullet body rides into a
// checkpoint ring on level 5 and the level reacts (the checkpoint pays and disappears).
#include "game/game_classes.h"
#include "game/gameplay/gameplay_handler.h"
#include "game/gameplay/player_handler.h"
#include "game/state/keys.h"
#include "game/state/scene_list.h"
#include "platform/scene/engine.h"
#include "platform/scene/install_physics.h"
#include "platform/world/locomotion.h"

#include <gtest/gtest.h>

namespace hb {
namespace {

TEST(PhysicsRide, TheHorseRidesIntoACheckpointAndTheLevelPays) {
  registerGameClasses(Registry::global());
  Engine e;
  installPhysics(e);
  e.setSceneList(scenes::buildList(HOOFBEAT_ASSETS_DIR));
  keys::set(*e.store, keys::CurrentLevel, 5);
  keys::set(*e.store, keys::Cash, 0);
  ASSERT_EQ(e.openScene(2), "");
  e.frame(1.0f / 60.0f);
  auto* handler = e.scene()->single<GameplayHandlerScript>();
  auto* rider = e.scene()->single<PlayerHandlerScript>();
  ASSERT_TRUE(handler && rider);
  handler->ObjectiveOkBtnClicked();
  handler->OkBtnClicked();

  // The nearest checkpoint of the level, and the horse's own AI driver steering it there.
  Object* horse = handler->Player.get();
  ASSERT_TRUE(horse);
  Object* target = nullptr;
  float best = 1e9f;
  std::function<void(Object&)> look = [&](Object& o) {
    if (o.activeInHierarchy() && o.tag() == "Checkpoint") {
      float d = glm::length(o.worldPosition() - horse->worldPosition());
      if (d < best) best = d, target = &o;
    }
    for (auto& c : o.children()) look(*c);
  };
  look(*handler->levelObject.get());
  ASSERT_TRUE(target) << "level 5 has checkpoints";
  Object* driverObject = horse->child(0);
  auto* driver = driverObject->get<AIDriver>();
  ASSERT_TRUE(driver);
  driver->path = {Ref<Object>(target)};
  driver->loop = false;
  driverObject->setActive(true);

  for (int i = 0; i < 60 * 30 && target->activeSelf(); ++i) e.frame(1.0f / 60.0f);
  EXPECT_FALSE(target->activeSelf()) << "the ring was not reached (it was " << best << " m away)";
  EXPECT_EQ(rider->coinCount, 1);
  EXPECT_EQ(keys::get(*e.store, keys::Cash), 100);
  ASSERT_NE(handler->CompleteDialog.get(), nullptr);
  EXPECT_FALSE(handler->CompleteDialog.get()->activeSelf());
}

}  // namespace
}  // namespace hb
