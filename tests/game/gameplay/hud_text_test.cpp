// The HUD of the real Horse Scene with a player's long horse name: it stays inside its box.
#include "game/game_classes.h"
#include "game/state/keys.h"
#include "game/state/scene_list.h"
#include "platform/scene/engine.h"
#include "platform/services/analytics.h"
#include "support/fake_ads.h"
#include "platform/store/progress_store.h"
#include "platform/ui/widgets.h"

#include <gtest/gtest.h>

#include <string>

namespace hb {
namespace {

TEST(HudText, ALongHorseNameIsCutToItsBoxAndAShortOneShownWhole) {
  registerGameClasses(Registry::global());
  const std::string longName = "Sir Galloping Thunderhooves of the Northern Meadows";
  for (const std::string& name : {longName, std::string("Star")}) {
    Engine engine;
    ScriptedAdService ads;
    FakeAnalytics analytics;
    engine.ads = &ads;
    engine.analytics = &analytics;
    engine.setSceneList(scenes::buildList(HOOFBEAT_ASSETS_DIR));
    engine.store->setInt("CurrentLevel", 5);
    engine.store->setString("HorseName", name);
    int index = -1;
    for (size_t i = 0; i < engine.sceneList().size(); ++i)
      if (engine.sceneList()[i].name == scenes::kHorseScene) index = static_cast<int>(i);
    ASSERT_EQ(engine.openScene(index), "");
    engine.frame(1.0f / 60.0f);

    Object* nameObject = engine.scene()->find("/Canvas/HUD/Vitals/HorseName");
    Object* vitals = engine.scene()->find("/Canvas/HUD/Vitals");
    ASSERT_TRUE(nameObject && vitals);
    const Text& text = *nameObject->get<Text>();
    EXPECT_EQ(text.text, name) << "the whole name stays in the game's state";
    FittedText shown = engine.ui.fit(text);
    const UiRect box = nameObject->get<RectTransform>()->rect();
    EXPECT_LE(estimateTextWidth(shown.text, shown.fontSize, text.bold), box.size.x) << shown.text;
    EXPECT_GE(box.min.x, vitals->get<RectTransform>()->rect().min.x);
    EXPECT_LE(box.max().x, vitals->get<RectTransform>()->rect().max().x) << "the name's box is inside the panel";
    if (name == longName) {
      EXPECT_EQ(shown.text.rfind("Sir Galloping", 0), 0u) << shown.text;
      EXPECT_EQ(shown.text.substr(shown.text.size() - 3), "\u2026") << shown.text;
    } else {
      EXPECT_EQ(shown.text, "Star");
      EXPECT_EQ(shown.fontSize, text.fontSize);
    }
  }
}

}  // namespace
}  // namespace hb
