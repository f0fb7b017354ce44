// The HUD of the real Horse Scene with a player's long horse name: it stays inside its box.
#include "game/state/scene_list.h"
#include "platform/store/progress_store.h"
#include "platform/ui/widgets.h"
#include "support/shipped_game.h"

#include <gtest/gtest.h>

#include <string>

namespace hb {
namespace {

// Opens the real scene once with a long stored name and once with a short one, then compares the
// text the UI would draw with the box it has, while the widget keeps the full name.
TEST(HudText, ALongHorseNameIsCutToItsBoxAndAShortOneShownWhole) {
  const std::string longName = "Sir Galloping Thunderhooves of the Northern Meadows";
  for (const std::string& name : {longName, std::string("Star")}) {
    test::ShippedGame game;
    Engine& engine = game.engine;
    // Level and name go into the store before the scene opens, so its set-up finds them there.
    engine.store->setInt("CurrentLevel", 5);
    engine.store->setString("HorseName", name);
    ASSERT_EQ(game.open(scenes::kHorseScene), "");

    Object* nameObject = engine.scene()->find("/Canvas/HUD/Vitals/HorseName");
    Object* vitals = engine.scene()->find("/Canvas/HUD/Vitals");
    ASSERT_TRUE(nameObject && vitals);
    const Text& text = *nameObject->get<Text>();
    EXPECT_EQ(text.text, name) << "the whole name stays in the game's state";
    FittedText shown = engine.ui.fit(text);
    const UiRect box = nameObject->get<RectTransform>()->rect();
    // Measured at the fitted font size, which may differ from the widget's own.
    EXPECT_LE(estimateTextWidth(shown.text, shown.fontSize, text.bold), box.size.x) << shown.text;
    EXPECT_GE(box.min.x, vitals->get<RectTransform>()->rect().min.x);
    EXPECT_LE(box.max().x, vitals->get<RectTransform>()->rect().max().x) << "the name's box is inside the panel";
    if (name == longName) {
      EXPECT_EQ(shown.text.rfind("Sir Galloping", 0), 0u) << shown.text;
      // The ellipsis is one character but three bytes in UTF-8, hence the last three bytes.
      EXPECT_EQ(shown.text.substr(shown.text.size() - 3), "\u2026") << shown.text;
    } else {
      EXPECT_EQ(shown.text, "Star");
      EXPECT_EQ(shown.fontSize, text.fontSize);
    }
  }
}

}  // namespace
}  // namespace hb
