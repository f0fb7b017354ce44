// Offscreen rendering (SDL's offscreen driver: EGL on Mesa's software rasteriser, no display).
// The pictures are checked the way a player would see them: something is drawn, text is where
// its rect says, a bar is filled as far as it says.
#include "frontend/gl_program.h"
#include "frontend/renderer.h"
#include "frontend/screenshot.h"
#include "frontend/ui_renderer.h"
#include "frontend/window.h"
#include "platform/core/log.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>

#include <unistd.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace hb::fe {
namespace {

constexpr glm::ivec2 kSize{320, 180};

struct Gl {
  Window window;
  Renderer renderer;
  std::string why;
};

// Opens an offscreen context of the given flavour; on failure `why` says what went wrong.
std::unique_ptr<Gl> openGl(bool gles) {
  auto gl = std::make_unique<Gl>();
  WindowOptions o;
  o.width = kSize.x;
  o.height = kSize.y;
  o.offscreen = true;
  o.vsync = false;
  o.resizable = false;
  o.gles = gles;
  std::string error;
  if (!gl->window.open(o, error)) {
    gl->why = "no GL context: " + error;
    return gl;
  }
  if (!gl->renderer.init(gl->window.gles(), error)) gl->why = "renderer: " + error;
  return gl;
}

glm::mat4 at(glm::vec3 p, glm::vec3 s = glm::vec3(1.0f)) { return glm::scale(glm::translate(glm::mat4(1.0f), p), s); }

size_t distinctColours(const Image& img) {
  std::set<uint32_t> c;
  for (size_t i = 0; i < img.rgba.size(); i += 4) c.insert(img.rgba[i] | img.rgba[i + 1] << 8 | img.rgba[i + 2] << 16);
  return c.size();
}

glm::ivec3 px(const Image& img, int x, int y) {
  const uint8_t* p = img.pixel(x, y);
  return {p[0], p[1], p[2]};
}

// A small scene: ground, boxes, a horse, a tree, a ring; camera looking at them.
FrameScene smallScene() {
  FrameScene s;
  s.camera.position = {0, 4, -9};
  s.camera.target = {0, 1, 0};
  DrawItem ground;
  ground.mesh = MeshKind::Plane;
  ground.model = at({0, 0, 0}, {40, 1, 40});
  ground.colour = {0.4f, 0.65f, 0.3f, 1};
  ground.texture = static_cast<uint16_t>(TextureKind::Grass);
  ground.uvScale = {8, 8};
  s.items.push_back(ground);
  DrawItem box;
  box.mesh = MeshKind::Box;
  box.model = at({-2.5f, 0.5f, 0});
  box.colour = {0.9f, 0.2f, 0.2f, 1};
  s.items.push_back(box);
  DrawItem horse;
  horse.mesh = MeshKind::Horse;
  horse.model = at({0.5f, 0, 1});
  horse.colour = {0.55f, 0.35f, 0.2f, 1};
  horse.motion.speed = 7.0f;
  horse.motion.gaitPhase = 0.3f;
  horse.castsBlob = true;
  s.items.push_back(horse);
  DrawItem tree;
  tree.mesh = MeshKind::Tree;
  tree.model = at({3.5f, 0, 3});
  s.items.push_back(tree);
  DrawItem ring;
  ring.mesh = MeshKind::Ring;
  ring.model = at({-1, 2.5f, 2}, glm::vec3(1.5f));
  ring.colour = {1, 0.6f, 0.1f, 1};
  s.items.push_back(ring);
  return s;
}

class Render : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gl_ = openGl(false).release(); }
  static void TearDownTestSuite() {
    delete gl_;
    gl_ = nullptr;
  }
  void SetUp() override {
    if (!gl_->why.empty()) GTEST_SKIP() << gl_->why;
  }
  Image draw(const FrameScene& scene, const UiDrawList* ui = nullptr, float dt = 0.0f) {
    gl_->renderer.render(scene, ui, kSize, dt);
    Image img = gl_->renderer.readPixels(kSize);
    gl_->window.swap();
    return img;
  }
  Renderer& renderer() { return gl_->renderer; }
  static Gl* gl_;
};
Gl* Render::gl_ = nullptr;

TEST_F(Render, ASceneWithTextIsDrawnAndTheTextIsWhereItsRectSays) {
  FrameScene scene = smallScene();
  UiDrawList ui;
  UiRect panel{10, 10, 200, 50};
  UiRect textRect{20, 15, 180, 40};
  ui.rect(panel, {0.05f, 0.05f, 0.1f, 1.0f}, 8);
  ui.text(textRect, "HOOF", 28, {1, 1, 1, 1}, TextAlignH::Left, TextAlignV::Middle, true);
  Image img = draw(scene, &ui);
  ASSERT_EQ(img.width, kSize.x);
  EXPECT_GT(distinctColours(img), 200u) << "sky, lit faces, fog, texture: many colours";

  // Bright pixels inside the panel: exactly the text's box.
  UiCommand probe;
  probe.kind = UiCommandKind::Text;
  probe.text = "HOOF";
  probe.rect = textRect;
  probe.pixelSize = 28;
  probe.bold = true;
  TextLayout layout = layoutText(renderer().ui().glyphs(), probe);
  ASSERT_EQ(layout.lines.size(), 1u);
  int x0 = 1 << 20, x1 = -1, y0 = 1 << 20, y1 = -1, bright = 0;
  // Inside the panel but clear of its rounded corners, where the sky shows.
  for (int y = static_cast<int>(panel.y) + 8; y < static_cast<int>(panel.y + panel.h) - 8; ++y)
    for (int x = static_cast<int>(panel.x) + 8; x < static_cast<int>(panel.x + panel.w) - 8; ++x)
      if (px(img, x, y).r > 180 && px(img, x, y).g > 180) {
        ++bright;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  EXPECT_GT(bright, 150) << "the text is drawn";
  EXPECT_NEAR(x0, textRect.x, 4) << "starts at the rect's left";
  EXPECT_NEAR(x1, textRect.x + layout.lines[0].width, 4) << "ends where its width says";
  float capTop = textRect.y + (textRect.h - (layout.ascent - layout.descent)) / 2;
  EXPECT_GT(y0, capTop - 1) << "centred vertically";
  EXPECT_LT(y1, capTop + layout.ascent + 1) << "capitals sit on the baseline";
  // The panel's corner is rounded: its very corner pixel is the scene, not the panel.
  EXPECT_NE(px(img, 10, 10), px(img, 30, 12)) << "rounded corner";
}

TEST_F(Render, BoxesShareOneInstancedDraw) {
  FrameScene scene;
  for (int i = 0; i < 300; ++i) {
    DrawItem b;
    b.mesh = MeshKind::Box;
    b.model = at({static_cast<float>(i % 20) - 10.0f, 0.5f, static_cast<float>(i / 20) * 1.5f});
    scene.items.push_back(b);
  }
  DrawItem sphere;
  sphere.mesh = MeshKind::Sphere;
  scene.items.push_back(sphere);
  DrawItem textured = scene.items[0];
  textured.texture = static_cast<uint16_t>(TextureKind::Wood);
  scene.items.push_back(textured);
  draw(scene);
  const FrameStats& st = renderer().stats();
  EXPECT_EQ(st.instances, 302);
  EXPECT_EQ(st.drawCalls, 4) << "plain boxes, the sphere, wood boxes, and the sky";
  EXPECT_EQ(st.triangles, 301L * 12 + static_cast<long>(makeSphere().indices.size() / 3));
}

// Where a world point shows on the test image.
glm::ivec2 onScreen(const CameraView& camera, glm::vec3 p) {
  glm::mat4 vp = Renderer::projMatrix(camera, static_cast<float>(kSize.x) / kSize.y) * Renderer::viewMatrix(camera);
  glm::vec4 c = vp * glm::vec4(p, 1.0f);
  return {static_cast<int>((c.x / c.w * 0.5f + 0.5f) * kSize.x), static_cast<int>((0.5f - 0.5f * c.y / c.w) * kSize.y)};
}

// A surface's light follows its true normal however an item is stretched or turned (a stretched
// sphere is lit where its surface faces the sun as a round one is), and a part that keeps its own
// colour (the pail's dark opening) takes none of the item's.
TEST_F(Render, LightAndColourHoldHoweverAnItemIsPlaced) {
  FrameScene scene;
  scene.camera.position = {0, 10, -10};
  scene.camera.target = {0, 0, 0};
  scene.sunDirection = {0, -1, 0};
  scene.fogStart = 100;
  scene.fogEnd = 200;
  DrawItem round, stretched, pail;
  round.mesh = stretched.mesh = MeshKind::Sphere;
  round.colour = stretched.colour = {0.8f, 0.8f, 0.8f, 1};
  round.model = at({-4, 1, 0}, glm::vec3(2.0f));
  const float turn = 0.5f;
  const glm::vec3 radii(1, 1, 3);
  stretched.model = glm::scale(glm::rotate(at({4, 1, 0}), turn, glm::vec3(0, 1, 0)), 2.0f * radii);
  pail.mesh = MeshKind::Bucket;
  pail.model = at({0, 0, 3}, glm::vec3(2.0f));
  pail.colour = {1, 0, 0, 1};
  scene.items = {round, stretched, pail};
  Image img = draw(scene);
  auto seen = [&](glm::vec3 p) {
    glm::ivec2 s = onScreen(scene.camera, p);
    return px(img, s.x, s.y);
  };
  // A vertex of the stretched sphere (22.5 degrees up its front), and the point of the round one
  // that faces the same way.
  const glm::vec3 u(0, std::sin(glm::radians(22.5f)), -std::cos(glm::radians(22.5f)));
  const glm::vec3 normal = glm::normalize(u / radii);
  const glm::vec3 onRound = glm::vec3(-4, 1, 0) + normal;
  const glm::vec3 onStretched =
      glm::vec3(4, 1, 0) + glm::vec3(glm::rotate(glm::mat4(1.0f), turn, glm::vec3(0, 1, 0)) * glm::vec4(2.0f * 0.5f * radii * u, 0.0f));
  glm::ivec3 a = seen(onRound), b = seen(onStretched);
  EXPECT_GT(a.r, 120) << "a surface half turned to the sun is lit";
  // Within what lighting per vertex of a low-poly sphere allows.
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(b[c], a[c], 16) << "channel " << c;
  glm::ivec3 opening = seen({0, 1.652f, 3}), wall = seen({0, 0.8f, 3 - 0.88f});
  EXPECT_GT(opening.g, 15) << "the opening keeps its own dark grey";
  EXPECT_NEAR(opening.g, opening.r, 8);
  EXPECT_GT(wall.r, wall.g + 20) << "the pail itself takes the item's red";
  EXPECT_LT(wall.g, 10);
}

// A box is drawn flat, each triangle from one corner: every face shows its own light all over,
// never a neighbour's. Three faces turned to the sun by different amounts tell them apart.
TEST_F(Render, EachFaceOfABoxShowsItsOwnLightAllOver) {
  FrameScene scene;
  scene.camera.position = {4, 5, -6};
  scene.camera.target = {0, 0, 0};
  scene.sunDirection = {-0.3f, -1.0f, 0.5f};
  scene.fogStart = 100;
  scene.fogEnd = 200;
  DrawItem box;
  box.mesh = MeshKind::Box;
  box.model = at({0, 0, 0}, glm::vec3(2.0f));
  box.colour = {0.5f, 0.5f, 0.5f, 1};
  scene.items = {box};
  Image img = draw(scene);
  const glm::vec3 toSun = -glm::normalize(scene.sunDirection);
  struct Face {
    glm::vec3 normal, u, w;
  };
  for (const Face& f : {Face{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, Face{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
                        Face{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}) {
    const glm::vec3 light = scene.ambient + scene.sunColour * std::max(glm::dot(f.normal, toSun), 0.0f);
    const glm::ivec3 want = glm::ivec3(glm::round(glm::min(0.5f * light, 1.0f) * 255.0f));
    // A point in each quarter of the face, so both of its triangles are seen.
    for (glm::vec2 q : {glm::vec2(0.5f, 0.5f), glm::vec2(-0.5f, 0.5f), glm::vec2(0.5f, -0.5f), glm::vec2(-0.5f, -0.5f)}) {
      glm::ivec2 s = onScreen(scene.camera, f.normal + q.x * f.u + q.y * f.w);
      glm::ivec3 got = px(img, s.x, s.y);
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c], want[c], 3) << "face " << f.normal.x << "," << f.normal.y << "," << f.normal.z << " at "
                                        << q.x << "," << q.y << " channel " << c;
    }
  }
}

// The sky, drawn only inside what a ground plane leaves of the screen uncovered, still reaches every
// pixel above the field and beside its far corners; a red frame before it shows any pixel kept.
TEST_F(Render, TheSkyFillsAllTheGroundLeavesUncoveredFrameAfterFrame) {
  FrameScene red;
  red.camera.position = {0, 0, -3};
  red.camera.target = {0, 0, 0};
  DrawItem wall;
  wall.mesh = MeshKind::Box;
  wall.model = at({0, 0, 0}, glm::vec3(40, 40, 1));
  wall.colour = {1, 0, 0, 1};
  red.items = {wall};
  draw(red);

  FrameScene field;  // the boxes scene's view: the field's far corners are on the screen
  field.camera.position = {0, 22, -48};
  field.camera.target = {0, 0, 12};
  DrawItem ground;
  ground.mesh = MeshKind::Plane;
  ground.model = at({0, 0, 0}, {200, 1, 200});
  ground.colour = {0.36f, 0.6f, 0.3f, 1};
  field.items = {ground};
  Image img = draw(field);
  int leftRed = 0, groundPixels = 0;
  for (int y = 0; y < kSize.y; ++y)
    for (int x = 0; x < kSize.x; ++x) {
      const glm::ivec3 p = px(img, x, y);
      if (p.r > p.g + 40 && p.r > p.b + 40) ++leftRed;
      if (p.g > p.r + 30 && p.g > p.b + 30) ++groundPixels;
    }
  EXPECT_EQ(leftRed, 0) << "pixels kept from the frame before";
  EXPECT_GT(groundPixels, kSize.x * kSize.y / 2);
  const glm::ivec3 corner = px(img, 0, 0), beside = px(img, 2, kSize.y / 2 - 30);
  EXPECT_GT(corner.b, corner.g) << "the sky at the top";
  EXPECT_GT(beside.b, beside.r + 40) << "the sky beside the field's far corner";
}

// A tree far off is drawn as its cheaper stand-in, and still seen; a larger tree keeps its full
// mesh further out.
TEST_F(Render, FarTreesAreDrawnWithFewerTriangles) {
  FrameScene scene;
  scene.camera.position = {0, 2, 0};
  scene.camera.target = {0, 2, 10};
  scene.fogStart = 300;
  scene.fogEnd = 400;
  DrawItem near, far, big;
  near.mesh = far.mesh = big.mesh = MeshKind::Tree;
  near.model = at({-3, 0, 12});
  far.model = at({0, 0, 60});
  big.model = at({8, 0, 60}, glm::vec3(2.0f));
  const long full = static_cast<long>(makeTree().indices.size() / 3);
  const long cheap = static_cast<long>(makeFarTree().indices.size() / 3);
  ASSERT_LT(2 * cheap, full);
  scene.items = {near, far, big};
  Image img = draw(scene);
  EXPECT_EQ(renderer().stats().triangles, 2 * full + cheap) << "the near tree and the large one are drawn in full";
  glm::ivec2 c = onScreen(scene.camera, {0, 2.4f, 60});
  glm::ivec3 crown = px(img, c.x, c.y);
  EXPECT_GT(crown.g, crown.r + 30) << "the far tree's crown shows green";
}

TEST_F(Render, BarsFillAsFarAsTheySay) {
  FrameScene scene;
  scene.fogColour = scene.skyZenith = scene.skyHorizon = {0, 0, 0};
  UiDrawList ui;
  ui.image({40, 40, 200, 20}, {1, 0, 0, 1}, 0.25f, FillDirection::Horizontal);
  ui.image({40, 80, 20, 80}, {0, 1, 0, 1}, 0.5f, FillDirection::Vertical);
  Image img = draw(scene, &ui);
  EXPECT_GT(px(img, 45, 50).r, 200);
  EXPECT_GT(px(img, 85, 50).r, 200) << "inside the first quarter";
  EXPECT_LT(px(img, 95, 50).r, 30) << "past the first quarter";
  EXPECT_LT(px(img, 50, 110).g, 30) << "a vertical bar fills from the bottom";
  EXPECT_GT(px(img, 50, 130).g, 200);
  EXPECT_GT(px(img, 50, 158).g, 200);
}

// Rounded shapes keep their soft edge to the pixel however they are cut into triangles: every
// pixel around each shape is what the rounded-rect distance at its centre says, its partial bars
// included, and nothing shows outside.
TEST_F(Render, RoundedPanelsBarsAndCirclesShowExactlyTheirShape) {
  FrameScene scene;
  scene.fogColour = scene.skyZenith = scene.skyHorizon = {0, 0, 0};
  struct Shape {
    UiRect rect;
    float radius, fill;
    FillDirection dir;
  };
  const Shape shapes[] = {
      {{10, 10, 120, 50}, 12, 1, FillDirection::Horizontal},       // a panel's rounded corners
      {{10, 80, 140, 24}, 12, 0.6f, FillDirection::Horizontal},    // a bar filled past its rounded start
      {{10, 120, 140, 24}, 12, 0.05f, FillDirection::Horizontal},  // a bar filled only inside its rounded end
      {{170, 10, 81.5f, 81.5f}, 40.75f, 1, FillDirection::Horizontal},  // a round button off the pixel grid
      {{270, 20, 30, 140}, 15, 0.4f, FillDirection::Vertical},     // a vertical pill, filled from the bottom
      {{170, 110, 60, 60}, 100, 1, FillDirection::Horizontal},     // a radius larger than the shape
  };
  UiDrawList ui;
  for (const Shape& sh : shapes) ui.image(sh.rect, {1, 1, 1, 1}, sh.fill, sh.dir, sh.radius);
  Image img = draw(scene, &ui);

  auto expected = [&](float x, float y) {
    float alpha = 0.0f;
    for (const Shape& sh : shapes) {
      const UiRect& r = sh.rect;
      // A pixel whose centre lies on a left or bottom edge is drawn, on a right or top one not (the
      // rasteriser's rule, with its y up).
      if (x < r.x || y <= r.y || x >= r.x + r.w || y > r.y + r.h) continue;
      if (sh.dir == FillDirection::Horizontal ? x >= r.x + r.w * sh.fill : y <= r.y + r.h * (1 - sh.fill)) continue;
      const float half = 0.5f * std::min(r.w, r.h), radius = std::min(sh.radius, half);
      const glm::vec2 q = glm::abs(glm::vec2(x - r.x - 0.5f * r.w, y - r.y - 0.5f * r.h)) -
                          glm::vec2(0.5f * r.w, 0.5f * r.h) + radius;
      const float d = glm::length(glm::max(q, 0.0f)) + std::min(std::max(q.x, q.y), 0.0f) - radius;
      alpha = std::max(alpha, std::clamp(0.5f - d, 0.0f, 1.0f));
    }
    return 255.0f * alpha;
  };
  int wrong = 0;
  for (int y = 0; y < kSize.y; ++y) {
    for (int x = 0; x < kSize.x; ++x) {
      const float want = expected(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      const int got = px(img, x, y).r;
      if (std::abs(static_cast<float>(got) - want) > 3.0f && ++wrong <= 5)
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << got << " where the shape gives " << want;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// UI commands are drawn in as few draws as their kinds allow, and still as their order says: a
// panel laid over an earlier label hides it, while a panel and a label that overlap nothing drawn
// since join the earlier draws of their kind.
TEST_F(Render, UiKeepsItsOrderWhereCommandsOverlapAndSharesDrawsWhereTheyDoNot) {
  FrameScene scene;
  scene.fogColour = scene.skyZenith = scene.skyHorizon = {0, 0, 0};
  const glm::vec4 red{1, 0, 0, 1}, blue{0, 0, 1, 1}, white{1, 1, 1, 1}, green{0, 1, 0, 1};
  UiDrawList ui;
  ui.rect({10, 10, 160, 60}, red, 8);
  ui.text({10, 10, 160, 60}, "MMMM", 40, white, TextAlignH::Center, TextAlignV::Middle, true);
  ui.rect({90, 10, 160, 60}, blue, 8);  // over the right half of the red panel and its label
  ui.text({170, 10, 80, 60}, "M", 40, green, TextAlignH::Center, TextAlignV::Middle, true);
  ui.rect({10, 120, 160, 60}, red, 8);  // apart from all the rest
  ui.text({10, 120, 160, 60}, "MMMM", 40, white, TextAlignH::Center, TextAlignV::Middle, true);
  Image img = draw(scene, &ui);

  auto count = [&](int x0, int y0, int x1, int y1, auto&& is) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += is(px(img, x, y)) ? 1 : 0;
    return n;
  };
  auto isWhite = [](auto p) { return p.r > 200 && p.g > 200 && p.b > 200; };
  auto isBlue = [](auto p) { return p.r < 10 && p.g < 10 && p.b > 245; };
  auto isGreen = [](auto p) { return p.g > 200 && p.r < 60; };
  EXPECT_GT(count(12, 12, 88, 68, isWhite), 100) << "the first label shows on the red panel";
  EXPECT_EQ(count(100, 20, 168, 60, isBlue), 68 * 40) << "the blue panel hides the first label's right half";
  EXPECT_GT(count(172, 12, 248, 68, isGreen), 50) << "the label on the blue panel shows";
  EXPECT_GT(count(12, 122, 168, 178, isWhite), 200) << "the panel apart shows its label";
  EXPECT_EQ(renderer().ui().drawCalls(), 4) << "the panel apart and its label join the draws of their kind";
}

// A shade over the whole screen (a dialog's dimming, the fade from black) looks as if it were
// blended over the frame, however it is drawn: over the world, the HUD beneath it and another shade.
TEST_F(Render, AScreenShadeDimsAllBeneathItAndNothingAbove) {
  FrameScene scene = smallScene();
  // Hearts blend over what is behind them (glows add, and where they add up past white a shade
  // keeps a little more of them than a blend over the clipped frame would).
  scene.emitters.push_back({1, ParticleKind::Hearts, {-1, 0.5f, 0}, 200, 1});
  scene.items[1].colour.a = 0.5f;  // a see-through box
  const UiRect whole{0, 0, static_cast<float>(kSize.x), static_cast<float>(kSize.y)};
  UiDrawList hud;
  hud.rect({10, 10, 120, 40}, {0.2f, 0.3f, 0.9f, 0.8f}, 8);
  hud.text({10, 10, 120, 40}, "Hoof", 24, {1, 1, 0.5f, 1});
  for (int i = 0; i < 10; ++i) draw(scene, nullptr, 1.0f / 30.0f);  // the hearts rise
  const Image clear = draw(scene, &hud);

  struct Case {
    std::vector<glm::vec4> shades;
  };
  const Case cases[] = {
      {{{0, 0, 0, 0.5f}}},                            // a dialog's dimming
      {{{0.2f, 0.4f, 0.8f, 0.7f}}},                   // a tinted one
      {{{0, 0, 0, 0.4f}, {0.9f, 0.9f, 0.9f, 0.25f}}},  // one over another
  };
  for (const Case& c : cases) {
    UiDrawList ui = hud;
    for (const glm::vec4& shade : c.shades) ui.rect(whole, shade);
    ui.rect({kSize.x - 20.0f, kSize.y - 20.0f, 20, 20}, {1, 1, 1, 1});  // above the shades: untouched
    const Image img = draw(scene, &ui);
    int wrong = 0;
    for (int y = 0; y < kSize.y; ++y)
      for (int x = 0; x < kSize.x; ++x) {
        const bool above = x >= kSize.x - 20 && y >= kSize.y - 20;
        for (int ch = 0; ch < 3; ++ch) {
          float want = above ? 255.0f : static_cast<float>(clear.pixel(x, y)[ch]);
          if (!above)
            for (const glm::vec4& shade : c.shades) want = want * (1.0f - shade.a) + 255.0f * shade[ch] * shade.a;
          const int got = img.pixel(x, y)[ch];
          if (std::abs(static_cast<float>(got) - want) > 2.5f && ++wrong <= 3)
            ADD_FAILURE() << "pixel " << x << "," << y << " channel " << ch << ": " << got << " where blending gives " << want;
        }
      }
    EXPECT_EQ(wrong, 0) << c.shades.size() << " shade(s)";
  }

  // An opaque shade hides all beneath it: the frame is its colour, every pixel of it.
  UiDrawList black = hud;
  black.rect(whole, {0.2f, 0.4f, 0.6f, 1});
  for (int frame = 0; frame < 2; ++frame) {  // the first frame under it and the next
    const Image img = draw(scene, &black);
    int off = 0;
    for (int y = 0; y < kSize.y; ++y)
      for (int x = 0; x < kSize.x; ++x) {
        const glm::ivec3 d = glm::abs(px(img, x, y) - glm::ivec3(51, 102, 153));
        off += std::max({d.x, d.y, d.z}) > 1 ? 1 : 0;
      }
    EXPECT_EQ(off, 0) << "pixels not the shade's colour, frame " << frame;
  }
  black.text({0, 0, 100, 40}, "Ready", 24, {1, 1, 1, 1});
  const Image img = draw(scene, &black);
  EXPECT_GT(distinctColours(img), 2u) << "the text above it shows";
  renderer().particles().clear();
}

TEST_F(Render, BlobShadowsDarkenTheGroundUnderTheirObject) {
  FrameScene scene;
  scene.camera.position = {0, 6, -8};
  scene.camera.target = {0, 0, 0};
  DrawItem ground;
  ground.mesh = MeshKind::Plane;
  ground.model = at({0, 0, 0}, {30, 1, 30});
  scene.items.push_back(ground);
  DrawItem box;
  box.mesh = MeshKind::Box;
  box.model = at({0, 2.0f, 0}, glm::vec3(0.5f));  // floating, so the ground below it is in view
  box.castsBlob = true;
  box.blobGroundY = 0.0f;
  scene.items.push_back(box);
  Image with = draw(scene);
  EXPECT_EQ(renderer().stats().blobs, 1);
  scene.items[1].castsBlob = false;
  Image without = draw(scene);
  EXPECT_EQ(renderer().stats().blobs, 0);
  glm::mat4 vp = Renderer::projMatrix(scene.camera, 16.0f / 9.0f) * Renderer::viewMatrix(scene.camera);
  glm::vec4 c = vp * glm::vec4(0, 0, 0, 1);
  int x = static_cast<int>((c.x / c.w * 0.5f + 0.5f) * kSize.x), y = static_cast<int>((0.5f - 0.5f * c.y / c.w) * kSize.y);
  EXPECT_LT(px(with, x, y).g + 10, px(without, x, y).g) << "darker on the ground under the box";
  EXPECT_EQ(px(with, 5, kSize.y - 5), px(without, 5, kSize.y - 5)) << "the rest of the ground is untouched";
  // A jumping creature's ground is where it left it: its base (1.75 m up) less its rise.
  scene.items[1].castsBlob = true;
  scene.items[1].blobGroundY = kBlobUnderMesh;
  scene.items[1].blobLift = 1.75f;
  Image lifted = draw(scene);
  EXPECT_LT(px(lifted, x, y).g + 10, px(without, x, y).g) << "the shadow stays on the ground";
}

TEST_F(Render, FarThingsFadeIntoTheFog) {
  FrameScene scene;
  scene.camera.position = {0, 1, -5};
  scene.camera.target = {0, 1, 0};
  scene.fogColour = {0.2f, 0.4f, 1.0f};
  scene.fogStart = 10;
  scene.fogEnd = 30;
  DrawItem near, far;
  near.mesh = far.mesh = MeshKind::Box;
  near.colour = far.colour = {1, 1, 1, 1};
  near.model = at({-1.5f, 1, 0});
  far.model = at({25, 1, 80}, glm::vec3(8.0f));
  scene.items = {near, far};
  Image img = draw(scene);
  // Find the far box's centre on screen.
  glm::mat4 vp = Renderer::projMatrix(scene.camera, 16.0f / 9.0f) * Renderer::viewMatrix(scene.camera);
  glm::vec4 c = vp * glm::vec4(25, 1, 80, 1);
  int fx = static_cast<int>((c.x / c.w * 0.5f + 0.5f) * kSize.x), fy = static_cast<int>((0.5f - 0.5f * c.y / c.w) * kSize.y);
  glm::ivec3 farPx = px(img, fx, fy);
  EXPECT_NEAR(farPx.r, 51, 3);
  EXPECT_NEAR(farPx.b, 255, 3) << "past the fog's end only fog is left";
  glm::vec4 n = vp * glm::vec4(-1.5f, 1, -0.5f, 1);
  glm::ivec3 nearPx = px(img, static_cast<int>((n.x / n.w * 0.5f + 0.5f) * kSize.x),
                         static_cast<int>((0.5f - 0.5f * n.y / n.w) * kSize.y));
  EXPECT_GT(nearPx.r, 120) << "a near white box keeps its colour";
}

// With nothing in the way, the sky runs from the zenith through the horizon into the fog colour
// below it, without a seam, however far up or down the camera looks.
TEST_F(Render, TheSkyRunsSmoothlyFromAboveTheHorizonIntoTheFogBelow) {
  FrameScene scene;
  scene.skyZenith = {0.1f, 0.3f, 0.9f};
  scene.skyHorizon = {1.0f, 0.9f, 0.6f};
  scene.fogColour = {0.2f, 0.3f, 0.2f};
  const glm::ivec3 fog(51, 76, 51);  // to within a step of rounding
  const float pitches[] = {-50, -25, -12, 0, 20};  // degrees, looking down to looking up
  for (float pitch : pitches) {
    scene.camera.position = {0, 2, 0};
    scene.camera.target = scene.camera.position + glm::vec3(0, std::tan(glm::radians(pitch)), 1);
    const Image img = draw(scene);
    for (int x : {0, kSize.x / 2, kSize.x - 1}) {
      int seam = 0;
      for (int y = 1; y < kSize.y; ++y) {
        const glm::ivec3 d = glm::abs(px(img, x, y) - px(img, x, y - 1));
        seam = std::max({seam, d.x, d.y, d.z});
      }
      EXPECT_LE(seam, 10) << "a step between rows, column " << x << ", pitch " << pitch;
    }
    // Well below the horizon it is the fog colour; near the horizon it is not yet.
    glm::mat4 vp = Renderer::projMatrix(scene.camera, 16.0f / 9.0f) * Renderer::viewMatrix(scene.camera);
    auto rowAt = [&](float elevation) {
      glm::vec4 c = vp * glm::vec4(scene.camera.position + glm::vec3(0, std::tan(glm::radians(elevation)), 1), 1);
      return static_cast<int>((0.5f - 0.5f * c.y / c.w) * kSize.y);
    };
    if (int y = rowAt(-25); y >= 0 && y < kSize.y) {
      const glm::ivec3 d = glm::abs(px(img, kSize.x / 2, y) - fog);
      EXPECT_LE(std::max({d.x, d.y, d.z}), 1) << "pitch " << pitch;
    }
    if (int y = rowAt(-4); y >= 0 && y < kSize.y) {
      EXPECT_GT(px(img, kSize.x / 2, y).r, fog.r + 60) << "pitch " << pitch;
    }
  }
}

// Level ground looks the same as ground tilted by a hair (which the texture's levels are chosen for
// pixel by pixel): sharp near the camera, smooth without glitter far off, no seam between.
TEST_F(Render, LevelTexturedGroundLooksAsTheTextureLevelsChosenPixelByPixel) {
  struct Case {
    glm::vec3 eye;
    glm::vec3 target;
    glm::vec2 uvScale;
    const char* what;
  };
  const Case cases[] = {
      {{0, 1.6f, -12}, {0, 0.4f, 8}, {8, 8}, "low, looking along the ground"},
      {{3, 6, -14}, {0, 0, 4}, {8, 8}, "higher, looking down"},
      {{0, 0.8f, -15}, {2, 0.6f, 10}, {24, 4}, "stretched texture, turned"},
  };
  for (const Case& c : cases) {
    FrameScene scene;
    scene.camera.position = c.eye;
    scene.camera.target = c.target;
    DrawItem ground;
    ground.mesh = MeshKind::Plane;
    ground.colour = {0.7f, 0.8f, 0.6f, 1};
    ground.texture = static_cast<uint16_t>(TextureKind::Grass);
    ground.uvScale = c.uvScale;
    ground.model = glm::rotate(at({0, 0, 0}, {60, 1, 60}), glm::radians(20.0f), glm::vec3(0, 1, 0));
    scene.items = {ground};
    const Image level = draw(scene);
    scene.items[0].model = glm::rotate(ground.model, glm::radians(0.02f), glm::vec3(1, 0, 0));
    const Image tilted = draw(scene);
    int off = 0;
    for (size_t i = 0; i < level.rgba.size(); i += 4) {
      int d = 0;
      for (int ch = 0; ch < 3; ++ch) d = std::max(d, std::abs(level.rgba[i + ch] - tilted.rgba[i + ch]));
      off += d > 6 ? 1 : 0;
    }
    EXPECT_LT(off, kSize.x * kSize.y / 1000) << c.what << ": pixels unlike the tilted ground's";
  }
}

TEST_F(Render, TheHorseMovesItsLegsOnlyWhenMoving) {
  FrameScene scene;
  scene.camera.position = {6, 1.2f, 0.2f};
  scene.camera.target = {0, 1, 0.2f};
  DrawItem horse;
  horse.mesh = MeshKind::Horse;
  scene.items.push_back(horse);
  auto pose = [&](float speed, float phase) {
    scene.items[0].motion.speed = speed;
    scene.items[0].motion.gaitPhase = phase;
    return draw(scene).rgba;
  };
  EXPECT_EQ(pose(0.0f, 0.1f), pose(0.0f, 0.6f)) << "standing still, the phase changes nothing";
  EXPECT_NE(pose(7.0f, 0.1f), pose(7.0f, 0.6f)) << "galloping, the legs swing";
  EXPECT_NE(pose(1.3f, 0.25f), pose(7.0f, 0.25f)) << "walk and gallop differ";
}

TEST_F(Render, DistantCreaturesTakeTheirLighterMeshAndStillShow) {
  FrameScene scene;
  scene.camera.position = {0, 1.5f, -8};
  scene.camera.target = {0, 1, 0};
  scene.camera.farPlane = 600.0f;
  scene.fogStart = scene.fogEnd = 1000.0f;
  const Image empty = draw(scene);
  struct Case {
    MeshKind kind;
    float scale, nearZ, farZ;  // the camera is at z -8
  };
  for (Case c : {Case{MeshKind::Horse, 1.0f, 0.0f, 60.0f}, Case{MeshKind::Bear, 1.0f, 0.0f, 45.0f},
                 Case{MeshKind::Rabbit, 1.6f, -5.5f, 6.0f}}) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    scene.items.clear();
    DrawItem animal;
    animal.mesh = c.kind;
    animal.model = at({0, 0, c.nearZ}, glm::vec3(c.scale));
    scene.items.push_back(animal);
    draw(scene);
    const long close = renderer().stats().triangles;
    EXPECT_EQ(renderer().stats().farCreatures, 0);
    scene.items[0].model = at({0, 0, c.farZ}, glm::vec3(c.scale));
    const Image far = draw(scene);
    EXPECT_EQ(renderer().stats().farCreatures, 1);
    EXPECT_LT(renderer().stats().triangles * 2, close) << "far away it costs under half";
    EXPECT_NE(far.rgba, empty.rgba) << "and is still drawn";
  }
}

TEST_F(Render, ParticlesAreDrawnAsOneBatch) {
  FrameScene scene;
  scene.fogColour = scene.skyZenith = scene.skyHorizon = {0, 0, 0};
  scene.camera.position = {0, 1, -4};
  scene.camera.target = {0, 1, 0};
  scene.emitters.push_back({1, ParticleKind::Fire, {0, 0.5f, 0}, 200, 1});
  scene.emitters.push_back({2, ParticleKind::Hearts, {1, 0.5f, 0}, 100, 1});
  Image img;
  for (int i = 0; i < 20; ++i) img = draw(scene, nullptr, 1.0f / 30.0f);
  EXPECT_GT(renderer().stats().particles, 50);
  EXPECT_EQ(renderer().stats().drawCalls, 2) << "the sky and one draw for all particles";
  int lit = 0;
  for (size_t i = 0; i < img.rgba.size(); i += 4) lit += img.rgba[i] > 60 ? 1 : 0;
  EXPECT_GT(lit, 200) << "fire glows on the dark";
  renderer().particles().clear();
}

TEST_F(Render, CustomMeshesDrawUntilRemoved) {
  std::vector<float> heights(9 * 9, 0.0f);
  heights[40] = 3.0f;  // a hill in the middle
  uint32_t id = renderer().addMesh(makeTerrain(heights, 9, 9, 1.0f));
  ASSERT_NE(id, 0u);
  EXPECT_EQ(renderer().addMesh(MeshData{}), 0u) << "an empty mesh gets no id";
  FrameScene scene;
  scene.camera.position = {0, 6, -8};
  scene.camera.target = {0, 0, 0};
  DrawItem terrain;
  terrain.mesh = MeshKind::Terrain;
  terrain.meshId = id;
  terrain.colour = {0.3f, 0.8f, 0.3f, 1};
  scene.items.push_back(terrain);
  Image shown = draw(scene);
  EXPECT_EQ(renderer().stats().instances, 1);
  renderer().removeMesh(id);
  Image gone = draw(scene);
  EXPECT_EQ(renderer().stats().instances, 0) << "a removed mesh draws nothing and does not crash";
  EXPECT_NE(shown.rgba, gone.rgba);
}

TEST_F(Render, TextKeepsDrawingWhenTheGlyphAtlasFills) {
  FrameScene scene;
  UiDrawList ui;
  // Many sizes of many glyphs: more than one atlas holds.
  std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  int resetsBefore = renderer().ui().glyphs().atlasResets();
  for (int size = 60; size <= 200; size += 10) {
    ui.clear();
    ui.text({0, 0, 10000, 300}, alphabet, static_cast<float>(size), {1, 1, 1, 1});
    draw(scene, &ui);
  }
  EXPECT_GT(renderer().ui().glyphs().atlasResets(), resetsBefore);
  ui.clear();
  scene.fogColour = scene.skyZenith = scene.skyHorizon = {0, 0, 0};
  ui.text({20, 20, 300, 100}, "Oats", 60, {1, 1, 1, 1});
  Image img = draw(scene, &ui);
  int bright = 0;
  for (int y = 20; y < 120; ++y)
    for (int x = 20; x < 200; ++x) bright += px(img, x, y).r > 200 ? 1 : 0;
  EXPECT_GT(bright, 300) << "text after a full atlas is still drawn";
}

TEST_F(Render, ScreenshotsAreThePictureAsPng) {
  FrameScene scene = smallScene();
  renderer().render(scene, nullptr, kSize, 0.0f);
  Image frame = renderer().readPixels(kSize);
  auto dir = std::filesystem::temp_directory_path() / ("hb_frontend_shot_" + std::to_string(::getpid()));
  auto file = dir / "sub" / "Image1.png";
  std::string error;
  ASSERT_TRUE(writeScreenshot(file, kSize, error)) << error;
  gl_->window.swap();
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(w, kSize.x);
  EXPECT_EQ(h, kSize.y);
  std::vector<uint8_t> png(data, data + static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  EXPECT_EQ(png, frame.rgba) << "same rows, same order: the sky on top";
  EXPECT_FALSE(writePng(Image{}, dir / "empty.png", error));
  EXPECT_NE(error.find("empty.png"), std::string::npos);
  EXPECT_FALSE(writePng(frame, "/proc/no/such/dir/x.png", error));
  EXPECT_NE(error.find("x.png"), std::string::npos);

  // The service the game's screenshot key uses writes the same picture.
  renderer().render(scene, nullptr, kSize, 0.0f);
  GlScreenshotService service(gl_->window);
  ScreenshotService& shots = service;
  ASSERT_TRUE(shots.capture(dir / "Image2.png", 1)) << service.lastError();
  gl_->window.swap();
  data = stbi_load((dir / "Image2.png").string().c_str(), &w, &h, &n, 4);
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(std::equal(frame.rgba.begin(), frame.rgba.end(), data));
  stbi_image_free(data);
  Window closed;
  GlScreenshotService none(closed);
  EXPECT_FALSE(none.capture(dir / "Image3.png", 2));
  EXPECT_NE(none.lastError().find("no window"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "Image3.png"));
  std::filesystem::remove_all(dir);
}

// A bigger screenshot is the frame drawn again into a framebuffer of its own: twice the size,
// the same picture, and the window's framebuffer in use again afterwards.
TEST_F(Render, ABiggerScreenshotIsTheFrameDrawnAgainAtItsSize) {
  FrameScene scene = smallScene();
  Image frame = draw(scene);
  auto dir = std::filesystem::temp_directory_path() / ("hb_frontend_big_" + std::to_string(::getpid()));
  GlScreenshotService service(gl_->window, [&](glm::ivec2 size) { renderer().render(scene, nullptr, size, 0.0f); });
  renderer().render(scene, nullptr, kSize, 0.0f);
  ASSERT_TRUE(service.capture(dir / "Image1.png", 2)) << service.lastError();
  EXPECT_EQ(renderer().readPixels(kSize).rgba, frame.rgba) << "the window's frame is untouched";
  gl_->window.swap();
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load((dir / "Image1.png").string().c_str(), &w, &h, &n, 3);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(w, 2 * kSize.x);
  EXPECT_EQ(h, 2 * kSize.y);
  if (w == 2 * kSize.x && h == 2 * kSize.y) {
    double diff = 0.0;
    for (int y = 0; y < kSize.y; ++y)
      for (int x = 0; x < kSize.x; ++x)
        for (int c = 0; c < 3; ++c) {
          int sum = 0;
          for (int d = 0; d < 4; ++d) sum += data[((static_cast<size_t>(2 * y + d / 2)) * w + 2 * x + d % 2) * 3 + c];
          diff += std::abs(sum / 4.0 - frame.pixel(x, y)[c]);
        }
    EXPECT_LT(diff / (static_cast<double>(kSize.x) * kSize.y * 3), 6.0) << "shrunk back it is the window's picture";
  }
  stbi_image_free(data);
  std::filesystem::remove_all(dir);
}

// A framebuffer the driver cannot make: nothing is drawn, the error says why, and the window's
// framebuffer is still the one in use.
TEST_F(Render, AFramebufferTooBigForTheDriverDrawsNothing) {
  FrameScene scene = smallScene();
  Image frame = draw(scene);
  GLint most = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &most);
  bool drawn = false;
  std::string error;
  Image big = drawOffscreen({most + 1, 16}, [&](glm::ivec2) { drawn = true; }, error);
  EXPECT_TRUE(big.rgba.empty());
  EXPECT_FALSE(drawn);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(draw(scene).rgba, frame.rgba);
}

TEST(ShotScale, TheLargestWholeMultipleWithinTheLimit) {
  struct Case {
    glm::ivec2 screen;
    int wanted, maxSide, scale;
  };
  for (const Case& c : {Case{{1200, 540}, 2, 8192, 2}, Case{{2400, 1080}, 4, 8192, 3}, Case{{4096, 100}, 2, 8192, 2},
                        Case{{4097, 100}, 2, 8192, 1}, Case{{100, 100}, 0, 8192, 1}, Case{{100, 100}, -3, 8192, 1}})
    EXPECT_EQ(fitShotScale(c.screen, c.wanted, c.maxSide), c.scale) << c.screen.x << "x" << c.screen.y << " at " << c.wanted;
}

// The same shaders on an OpenGL ES 3.0 context: what a phone runs.
TEST(RenderGles, TheShadersRunOnOpenGlEs3) {
  std::unique_ptr<Gl> gl = openGl(true);
  if (!gl->window.isOpen()) GTEST_SKIP() << gl->why;
  ASSERT_TRUE(gl->why.empty()) << gl->why;
  FrameScene scene = smallScene();
  UiDrawList ui;
  ui.rect({10, 10, 100, 30}, {0, 0, 0, 0.8f}, 6);
  ui.text({14, 10, 100, 30}, "ES", 20, {1, 1, 1, 1});
  gl->renderer.render(scene, &ui, kSize, 0.0f);
  Image img = gl->renderer.readPixels(kSize);
  EXPECT_GT(distinctColours(img), 200u);
}

}  // namespace
}  // namespace hb::fe

namespace hb::fe {
namespace {

TEST(RenderLifetime, ClosingTheWindowFirstIsSafe) {
  std::unique_ptr<Gl> gl = openGl(false);
  if (!gl->why.empty()) GTEST_SKIP() << gl->why;
  uint32_t id = gl->renderer.addMesh(makeBox());
  EXPECT_NE(id, 0u);
  gl->window.close();  // takes the context and its GL objects
  gl->renderer.removeMesh(id);
  gl->renderer.shutdown();
  EXPECT_FALSE(gl->renderer.ready());
  EXPECT_EQ(gl->renderer.addMesh(makeBox()), 0u) << "no renderer, no meshes";
}

// A program is built the first time it is used, its set-up run once with it current; a broken one
// says so in the log once and is never drawn with.
TEST(RenderLifetime, AProgramIsBuiltWhenFirstUsedAndABrokenOneSaysSoOnce) {
  std::unique_ptr<Gl> gl = openGl(false);
  if (!gl->why.empty()) GTEST_SKIP() << gl->why;
  const bool gles = gl->window.gles();
  const char* vertex = "void main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }\n";
  const char* fragment = "uniform vec4 uColour;\nout vec4 colour;\nvoid main() { colour = uColour; }\n";
  std::vector<std::string> errors;
  log::sink().capture = [&](log::Level level, std::string_view line) {
    if (level == log::Level::Error) errors.emplace_back(line);
  };

  GlProgram fill;
  int setUps = 0;
  fill.define(gles, "fill", "", vertex, fragment, [&](const GlProgram& p) {
    ++setUps;
    glUniform4f(p.uniform("uColour"), 0.25f, 0.5f, 0.75f, 1.0f);
  });
  EXPECT_FALSE(fill.built()) << "nothing is built before it is used";
  ASSERT_TRUE(fill.use());
  ASSERT_TRUE(fill.use());
  EXPECT_EQ(setUps, 1);
  GLfloat colour[4] = {};
  glGetUniformfv(fill.id(), fill.uniform("uColour"), colour);
  EXPECT_EQ(colour[1], 0.5f) << "the set-up ran on its own program";

  GlProgram broken;
  broken.define(gles, "broken", "", vertex, "void main() { colour = nothing; }\n");
  EXPECT_FALSE(broken.use());
  EXPECT_FALSE(broken.use());
  log::sink().capture = nullptr;
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("broken"), std::string::npos) << errors[0];
}

// Meshes and textures are made the first frame that draws them: that frame already shows them
// as every later one does, and a renderer started again makes them again.
TEST(RenderLifetime, TheFirstFrameShowsEverythingAsLaterFramesDo) {
  std::unique_ptr<Gl> gl = openGl(false);
  if (!gl->why.empty()) GTEST_SKIP() << gl->why;
  FrameScene scene = smallScene();
  scene.camera.position = {0, 7, -14};
  int n = 0;
  for (int k = 0; k < static_cast<int>(MeshKind::Count); ++k) {
    const auto kind = static_cast<MeshKind>(k);
    if (kind == MeshKind::Terrain || kind == MeshKind::Custom) continue;
    DrawItem item;
    item.mesh = kind;
    item.model = at({-7.0f + 1.6f * static_cast<float>(n % 10), 0.2f, 4.0f + 2.5f * static_cast<float>(n / 10)},
                    glm::vec3(0.7f));
    item.texture = static_cast<uint16_t>(1 + n % (static_cast<int>(TextureKind::Count) - 1));
    if (n % 3 == 0) item.colour.a = 0.6f;
    item.castsBlob = n % 2 == 0;
    scene.items.push_back(item);
    ++n;
  }
  UiDrawList ui;
  ui.image({10, 10, 60, 40}, glm::vec4(1.0f)).texture = static_cast<uint16_t>(TextureKind::Checker);
  ui.image({80, 10, 60, 40}, glm::vec4(1.0f)).texture = static_cast<uint16_t>(TextureKind::Wood);
  auto draw = [&] {
    gl->renderer.render(scene, &ui, kSize, 0.0f);
    Image img = gl->renderer.readPixels(kSize);
    gl->window.swap();
    return img;
  };
  const Image first = draw();
  const long triangles = gl->renderer.stats().triangles;
  EXPECT_EQ(first.rgba, draw().rgba);
  EXPECT_EQ(gl->renderer.stats().triangles, triangles);
  std::string error;
  gl->renderer.shutdown();
  ASSERT_TRUE(gl->renderer.init(gl->window.gles(), error)) << error;
  EXPECT_EQ(draw().rgba, first.rgba) << "started again, it draws the same";
}

}  // namespace
}  // namespace hb::fe
