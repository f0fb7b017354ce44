// The game's scene data is checked when it loads: names of meshes, textures, sounds, particles
// and tags the game does not know, and references the game cannot do without, refuse the scene
// with the file, the place in it and the field.
#include "game/game_classes.h"
#include "platform/core/registry.h"
#include "platform/core/scene_file.h"
#include "platform/world/components.h"

#include <gtest/gtest.h>

#include <string>

namespace hb {
namespace {

class GameSceneData : public ::testing::Test {
 protected:
  void SetUp() override { registerGameClasses(Registry::global()); }
  SceneLoadResult load(const std::string& text) { return loadSceneText(text, "level.json", Registry::global()); }
};

// One object under a small tree, with the given keys (tag, components).
std::string scene(const std::string& keys) {
  return R"({"objects": [
    {"name": "Track", "children": [{"name": "Gate", )" + keys + R"(}]}
  ]})";
}

TEST_F(GameSceneData, UnknownNamesAreRefusedWithTheFileAndThePlace) {
  struct Case {
    std::string keys;
    std::string expected;  // the start of the message
  };
  const std::string at = "level.json: at /objects/0/children/0/";
  const Case cases[] = {
      {R"("components": [{"class": "MeshRenderer", "mesh": "hors"}])",
       at + "components/0/mesh: MeshRenderer.mesh: expected one of \"box\", \"sphere\""},
      {R"("components": [{"class": "MeshRenderer", "mesh": "terrain"}])", at + "components/0/mesh: MeshRenderer.mesh"},
      {R"("components": [{"class": "MeshRenderer", "texture": "gras"}])",
       at + "components/0/texture: MeshRenderer.texture: expected one of \"none\", \"grass\""},
      {R"("components": [{"class": "SkinnedMesh", "mesh": "pony"}])", at + "components/0/mesh: SkinnedMesh.mesh"},
      {R"("components": [{"class": "AudioSource", "clip": "fanfare"}])",
       at + "components/0/clip: AudioSource.clip: expected one of \"none\", \"coin\", \"complete\""},
      {R"("components": [{"class": "ParticleEffect", "kind": "Smoke"}])",
       at + "components/0/kind: ParticleEffect.kind: expected one of \"Fire\", \"Dust\""},
      {R"("tag": "Coin")", at + "tag: expected one of \"Untagged\", \"Player\""},
      {R"("tag": "checkpoint")", at + "tag: expected one of"},
      {R"("tag": 5)", at + "tag: expected a text, found an integer"},
  };
  for (const Case& c : cases) {
    SceneLoadResult r = load(scene(c.keys));
    EXPECT_FALSE(r.ok()) << c.keys;
    EXPECT_EQ(r.error.rfind(c.expected, 0), 0u) << "expected\n  " << c.expected << "\nfound\n  " << r.error;
  }
}

TEST_F(GameSceneData, TheNamesTheScenesUseReadAsTheirKinds) {
  SceneLoadResult r = load(R"({"objects": [
    {"name": "Fence", "tag": "Hurdle", "components": [
      {"class": "MeshRenderer", "mesh": "fence", "texture": "wood"},
      {"class": "AudioSource", "clip": "menu_music"},
      {"class": "ParticleEffect", "kind": "Sparkle"}]},
    {"name": "Zone", "tag": "END"}, {"name": "Plain"}
  ]})");
  ASSERT_TRUE(r.ok()) << r.error;
  Object& fence = *r.objects[0];
  EXPECT_EQ(fence.tag(), "Hurdle");
  EXPECT_EQ(fence.get<MeshRenderer>()->mesh, MeshKind::Fence);
  EXPECT_EQ(fence.get<MeshRenderer>()->texture, TextureKind::Wood);
  EXPECT_EQ(fence.get<AudioSource>()->clip, SoundClip::MenuMusic);
  EXPECT_EQ(fence.get<ParticleEffect>()->kind, ParticleKind::Sparkle);
  EXPECT_EQ(r.objects[1]->tag(), "END");
  EXPECT_EQ(r.objects[2]->tag(), "Untagged");
  EXPECT_EQ(r.objects[2]->get<MeshRenderer>(), nullptr);
}

TEST_F(GameSceneData, TheHorseWithoutItsLevelControllerIsRefused) {
  SceneLoadResult r = load(scene(R"("tag": "Player", "components": [{"class": "PlayerHandlerScript", "cashText": []}])"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error,
            "level.json: at /objects/0/children/0/components/0/Handler: PlayerHandlerScript on /Track/Gate: the required "
            "field \"Handler\" (reference to a GameplayHandlerScript) is not set");
}

// The care scenes refuse to load without their level controller, their text widgets or the
// controls they run on, instead of doing nothing when the player reaches them.
TEST_F(GameSceneData, CareScenesWithoutWhatTheyNeedAreRefused) {
  struct Case {
    std::string keys;
    std::string expected;  // the end of the message
  };
  const Case cases[] = {
      {R"("components": [{"class": "HorseCuddling"}])",
       "HorseCuddling on /Track/Gate: the required field \"Handler\" (reference to a GameplayHandlerScript) is not set"},
      {R"("components": [{"class": "HorseName"}])", "the required field \"InputField\" (reference to a InputField) is not set"},
      {R"("components": [{"class": "PlayerScript"}])",
       "the required field \"Handler\" (reference to a GameplayHandlerScript) is not set"},
      {R"("components": [{"class": "TextTyper", "letterPause": 0.03}])",
       "TextTyper on /Track/Gate: needs a Text on the same object"},
  };
  for (const Case& c : cases) {
    SceneLoadResult r = load(scene(c.keys));
    ASSERT_FALSE(r.ok()) << c.keys;
    EXPECT_EQ(r.error.rfind("level.json: at /objects/0/children/0/components/0", 0), 0u) << r.error;
    EXPECT_NE(r.error.find(c.expected), std::string::npos) << "expected\n  " << c.expected << "\nfound\n  " << r.error;
  }
  SceneLoadResult typed = load(scene(R"("components": [{"class": "Text", "text": "Once"}, {"class": "TextTyper"}])"));
  EXPECT_TRUE(typed.ok()) << typed.error;
}

}  // namespace
}  // namespace hb
