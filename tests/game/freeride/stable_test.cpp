// The stable inspector: what the viewpoint sees within reach, the panels and controls of the horse
// looked at, and buying it at its own price; on a small stable built here and on the free ride's.
#include "game/freeride/stable.h"
#include "game/game_classes.h"
#include "game/state/keys.h"
#include "game/state/scene_list.h"
#include "platform/world/locomotion.h"
#include "platform/core/scene_file.h"
#include "platform/physics/colliders.h"
#include "platform/scene/engine.h"
#include "platform/scene/install_physics.h"
#include "platform/store/progress_store.h"
#include "support/fake_ads.h"
#include "support/log_capture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace hb::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A viewpoint at the origin looking along +Z, a stable horse of each tag in a row beside it and a
// plain post, with the panels and controls the inspector switches.
class StableTest : public ::testing::Test {
 protected:
  StableTest() {
    registerGameClasses(Registry::global());
    installPhysics(engine);
    engine.store = store.get();
    engine.ads = &ads;
    engine.setSceneList({{"Stable", {}, [this](Scene& s) { build(s); }}});
  }

  void build(Scene& s) {
    auto ui = std::make_unique<Object>("UI");
    for (const char* n : {"Select", "Buy", "Price", "BuyDialog", "NotEnough", "I0", "I1", "I2", "I3", "I4"}) {
      Object& o = ui->addChild(n);
      o.setActive(false);
    }
    ui->find("Price")->add<Text>();
    Object& u = s.attach(std::move(ui));
    auto stable = std::make_unique<Object>("Stable");
    const char* tags[] = {"Grey", "DarkGrey", "Black", "Brown", "Haki", "Untagged"};
    for (int i = 0; i < 6; ++i) {
      Object& h = stable->addChild(tags[i]);
      h.setTag(tags[i]);
      h.add<BoxCollider>().setSize({1.0f, 1.0f, 1.0f});
      h.transform().position = {10.0f * static_cast<float>(i + 1), 0.0f, 50.0f};  // out of sight until placed
    }
    s.attach(std::move(stable));
    auto eyes = std::make_unique<Object>("Eyes");
    auto& r = eyes->add<RayCastScript>();
    r.HrosesInfo = {{"Pepper", 0, 6}, {"Thunder", 0, 8}, {"Midnight", 0, 3}, {"Hazel", 0, 1}, {"Dusty", 0, 5}};
    r.HorsePrices = {0, 450, 900, 1500, 2200, 3000, 4200, 6000};
    r.SelectBTN = u.find("Select");
    r.BuyButton = u.find("Buy");
    r.HorsePriceIMG = u.find("Price");
    r.VehiclePriceText = u.find("Price")->get<Text>();
    r.BuyDialog = u.find("BuyDialog");
    r.NotEnoughCashDialog = u.find("NotEnough");
    for (int i = 0; i < 5; ++i) r.Info.push_back(u.find(fmt::format("I{}", i)));
    s.attach(std::move(eyes));
  }

  void open() {
    ASSERT_EQ(engine.openScene(0), "");
    engine.frame(kFrame);
  }
  Object& obj(std::string_view path) const { return *engine.scene()->find(path); }
  bool up(std::string_view path) const { return obj(path).activeSelf(); }
  RayCastScript& eyes() const { return *engine.scene()->single<RayCastScript>(); }
  // Puts the horse of that tag straight ahead, its near face `distance` from the eyes, and lets
  // the eyes look (the physics takes a frame to see what moved). A fresh look starts with every
  // panel down.
  void lookAt(std::string_view tag, float distance, bool fresh = true) {
    for (auto& c : obj("/Stable").children()) c->transform().position.z = 50.0f;
    Object& h = obj(fmt::format("/Stable/{}", tag));
    h.transform().position = {0.0f, 0.0f, distance + 0.5f};
    engine.frame(kFrame);
    if (fresh) eyes().hideallindo();
    engine.frame(kFrame);
  }
  int panelsUp() const {
    int n = 0;
    for (int i = 0; i < 5; ++i) n += up(fmt::format("/UI/I{}", i));
    return n;
  }

  LogCapture log;
  std::unique_ptr<ProgressStore> store = ProgressStore::inMemory();
  ScriptedAdService ads;
  Engine engine;
};

TEST_F(StableTest, AHorseWithinReachShowsItsOwnPanelAndPrice) {
  struct Case {
    const char* tag;
    float distance;
    int panel;  // -1: none
    const char* price;
  } cases[] = {
      {"Grey", 2.0f, 0, "3000"},      {"Grey", 2.01f, -1, ""},     {"DarkGrey", 1.0f, 1, "6000"},
      {"Black", 0.5f, 2, "900"},      {"Haki", 1.5f, 4, "2200"},    {"Untagged", 1.0f, -1, ""},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} at {}", c.tag, c.distance));
    lookAt(c.tag, c.distance);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(up(fmt::format("/UI/I{}", i)), i == c.panel) << i;
    EXPECT_EQ(up("/UI/Buy"), c.panel >= 0);
    EXPECT_EQ(up("/UI/Price"), c.panel >= 0);
    if (c.panel >= 0) {
      EXPECT_EQ(obj("/UI/Price").get<Text>()->text, c.price);
    }
  }
}

TEST_F(StableTest, AnOwnedHorseOffersSelectAndEmptySkyChangesNothing) {
  open();
  lookAt("Brown", 1.0f);  // horse 1 is always owned
  EXPECT_TRUE(up("/UI/I3"));
  EXPECT_TRUE(up("/UI/Select"));
  EXPECT_FALSE(up("/UI/Buy"));
  for (auto& c : obj("/Stable").children()) c->transform().position.z = -50.0f;  // behind: nothing ahead
  engine.frame(kFrame);
  engine.frame(kFrame);
  EXPECT_TRUE(up("/UI/I3")) << "a frame that hits nothing leaves the panels";
  // Looking from one horse straight to another within reach leaves both panels up.
  lookAt("Grey", 1.0f, false);
  EXPECT_EQ(panelsUp(), 2);
}

TEST_F(StableTest, BuyingPaysThePriceOfTheHorseLookedAtOnce) {
  keys::set(*store, keys::SelectedBus, 1);
  keys::set(*store, keys::Cash, 1000);
  open();
  lookAt("Black", 1.0f);  // horse 3, 900
  eyes().BuyButtonClicked();
  EXPECT_TRUE(up("/UI/BuyDialog"));
  EXPECT_FALSE(up("/UI/NotEnough"));
  eyes().YesButtonClickedBuyDialog();
  eyes().YesButtonClickedBuyDialog();  // a second confirm buys nothing more
  EXPECT_EQ(keys::get(*store, keys::Cash), 100);
  EXPECT_EQ(keys::get(*store, keys::busStatusKey(3)), 1);
  EXPECT_TRUE(up("/UI/Select")) << "the horse bought can be ridden";
  EXPECT_EQ(keys::get(*store, keys::SelectedBus), 1) << "buying keeps the ridden horse";

  // Not enough for the grey (3000): the warning, and nothing changes.
  lookAt("Grey", 1.0f);
  eyes().BuyButtonClicked();
  EXPECT_TRUE(up("/UI/NotEnough"));
  EXPECT_EQ(keys::get(*store, keys::Cash), 100);
  EXPECT_EQ(keys::get(*store, keys::busStatusKey(6)), 0);
}

// The free ride's stable yard: riding up to a stall shows that horse.
TEST(StableYard, RidingUpToAStallShowsThatHorsesPanel) {
  registerGameClasses(Registry::global());
  LogCapture log;
  auto store = ProgressStore::inMemory();
  ScriptedAdService ads;
  Engine engine;
  installPhysics(engine);
  engine.store = store.get();
  engine.ads = &ads;
  engine.setSceneList(scenes::buildList(HOOFBEAT_ASSETS_DIR));
  ASSERT_EQ(engine.openScene(3), "");
  engine.frame(kFrame);
  Scene& s = *engine.scene();
  struct Stall {
    const char* horse;
    const char* panel;
    const char* name;
    bool owned;
  } stalls[] = {{"GreyHorse", "Info0", "PEPPER", false}, {"BrownHorse", "Info3", "HAZEL", true}};
  for (const Stall& st : stalls) {
    SCOPED_TRACE(st.horse);
    Object& horse = *s.find("/Horse");
    glm::vec3 stall = s.find(fmt::format("/World/StableYard/{}", st.horse))->worldPosition();
    // Facing the stall's horse (along -X), a step in front of its head.
    horse.setWorldPosition(stall + glm::vec3(2.7f, 0.0f, 0.0f));
    horse.setWorldRotation(heading::fromYaw(270.0f));
    for (int i = 0; i < 3; ++i) engine.frame(kFrame);
    Object& panel = *s.find(fmt::format("/Canvas/StablePanel/{}", st.panel));
    EXPECT_TRUE(panel.activeInHierarchy());
    EXPECT_EQ(panel.find("Name")->get<Text>()->text, st.name);
    EXPECT_EQ(s.find("/Canvas/StablePanel/SelectBtn")->activeSelf(), st.owned);
    EXPECT_EQ(s.find("/Canvas/StablePanel/BuyBtn")->activeSelf(), !st.owned);
    s.single<RayCastScript>()->hideallindo();
  }
}

TEST(StableData, ARecordNamesAShopHorse) {
  registerGameClasses(Registry::global());
  auto scene = [](const char* record) {
    return fmt::format(R"({{"objects": [{{"name": "Eyes", "components": [{{"class": "RayCastScript", "HrosesInfo": [{}]}}]}}]}})", record);
  };
  struct Case {
    const char* record;
    const char* expected;
  } cases[] = {
      {R"({"Name": "Pepper", "status": 0, "horse": 9})", "expected a horse of the shop, 1 to 8, found 9"},
      {R"({"Name": "Pepper", "colour": "grey"})", "unknown key \"colour\" in a stable horse"},
      {R"("Pepper")", "expected {\"Name\": text"},
  };
  for (const Case& c : cases) {
    SceneLoadResult r = loadSceneText(scene(c.record), "stable.json", Registry::global());
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find("stable.json"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find(c.expected), std::string::npos) << r.error;
  }
  EXPECT_TRUE(loadSceneText(scene(R"({"Name": "Pepper", "status": 0, "horse": 6})"), "stable.json", Registry::global()).ok());
}

}  // namespace
}  // namespace hb::test
