// hoofbeat_render_demo: shows what the front end draws, on its own, without the game.
//   hoofbeat_render_demo [--size WxH] [--offscreen] [--gles] [--scene showcase|boxes|horses|animals]
//                        [--pose stand|walk|run|fight|dead] [--close rabbit|fox|...|moose]
//                        [--frames N] [--time T] [--screenshot FILE] [--bench N] [--vsync] [--audio]
// Interactive: Esc quits, F11 toggles full screen, M mutes, Space plays the coin sound.
#include "frontend/audio.h"
#include "frontend/meshes.h"
#include "frontend/renderer.h"
#include "frontend/screenshot.h"
#include "frontend/window.h"
#include "tools/render_demo/boxes_benchmark.h"

#include <CLI/CLI.hpp>
#include <SDL2/SDL.h>
#include <fmt/core.h>
#include <glm/gtc/matrix_transform.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>

using namespace hb::fe;
using hb::MeshKind;
using hb::ParticleKind;
using hb::TextureKind;

namespace {

using Clock = std::chrono::steady_clock;

// The scale acts first, then the yaw, then the move, so the scale follows the mesh's own axes. A
// fence scaled by 1.15 on x and turned by 90 degrees therefore grows along the world's z.
glm::mat4 at(glm::vec3 p, float yawDegrees = 0.0f, glm::vec3 scale = glm::vec3(1.0f)) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), p);
  m = glm::rotate(m, glm::radians(yawDegrees), glm::vec3(0, 1, 0));
  return glm::scale(m, scale);
}

DrawItem item(MeshKind mesh, glm::mat4 model, glm::vec4 colour = glm::vec4(1.0f), bool blob = false) {
  DrawItem d;
  d.mesh = mesh;
  d.model = model;
  d.colour = colour;
  d.castsBlob = blob;
  return d;
}

// Gives the ground height for both the terrain mesh and the trees, so the two agree. The height is
// zero up to 30 units from the origin and reaches full hills at 55; at 42.5 the factor is 0.5.
// Full hills lie between -1 and 7.
float hillHeight(float x, float z) {
  float d = std::sqrt(x * x + z * z);
  float flat = std::clamp((d - 30.0f) / 25.0f, 0.0f, 1.0f);  // a flat riding ground in the middle
  return flat * (3.0f + 2.5f * std::sin(x * 0.07f) * std::cos(z * 0.05f) + 1.5f * std::sin(z * 0.11f + 1.0f));
}

// The scene together with what animateShowcase must remember between frames. The gait phases add
// up step by step, so they can't be worked out again from the scene time alone.
struct Showcase {
  FrameScene scene;
  uint32_t terrain = 0;
  size_t horses = 0;  // index of the first moving horse
  float gallopPhase = 0, trotPhase = 0, walkPhase = 0;
};

// Fills the scene in an order that animateShowcase relies on: the four moving items start at
// s.horses, and the dust emitter comes last. The renderer must already be initialised, since the
// terrain mesh is added to it here.
void buildShowcase(Showcase& s, Renderer& renderer) {
  // 65 samples 4 units apart span 256 units, with sample 32 at the origin, so the edges lie at
  // -128 and 128. Heights are stored row by row.
  const int n = 65;
  const float cell = 4.0f;
  std::vector<float> heights(static_cast<size_t>(n) * n);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c)
      heights[static_cast<size_t>(r) * n + c] =
          hillHeight((static_cast<float>(c) - 32.0f) * cell, (static_cast<float>(r) - 32.0f) * cell);
  s.terrain = renderer.addMesh(makeTerrain(heights, n, n, cell, 6.0f));

  FrameScene& f = s.scene;
  f.camera.position = {-9.0f, 5.5f, -13.0f};
  f.camera.target = {0.0f, 1.2f, 2.0f};
  f.camera.fovYDegrees = 55.0f;

  DrawItem ground;
  ground.mesh = MeshKind::Terrain;
  ground.meshId = s.terrain;
  ground.texture = static_cast<uint16_t>(TextureKind::Grass);
  f.items.push_back(ground);

  // A sand arena with a fence round it.
  DrawItem arena = item(MeshKind::Plane, at({0, 0.02f, 6}, 0, {26, 1, 30}));
  // The arena lies 0.02 above the flat middle of the terrain, which keeps the two surfaces from
  // flickering through each other.
  arena.texture = static_cast<uint16_t>(TextureKind::Dirt);
  arena.uvScale = {6, 7};
  f.items.push_back(arena);
  // Fences close the far end at z = 21 and both long sides, and leave the end nearest the camera
  // open. The side pieces stand 2.3 apart instead of 2.0, so they are stretched by 1.15 to match.
  for (int i = -6; i <= 6; ++i) {
    f.items.push_back(item(MeshKind::Fence, at({static_cast<float>(i) * 2.0f, 0, 21}, 0)));
    f.items.push_back(item(MeshKind::Fence, at({13, 0, 6.0f + static_cast<float>(i) * 2.3f}, 90, {1.15f, 1, 1})));
    f.items.push_back(item(MeshKind::Fence, at({-13, 0, 6.0f + static_cast<float>(i) * 2.3f}, 90, {1.15f, 1, 1})));
  }
  f.items.push_back(item(MeshKind::Hurdle, at({2, 0, 8}, 0)));
  f.items.push_back(item(MeshKind::Hurdle, at({-4, 0, 14}, 20)));
  f.items.push_back(item(MeshKind::Ramp, at({7, 0, 12}, 180), glm::vec4(1.0f), true));
  DrawItem ring = item(MeshKind::Ring, at({-6, 2.2f, 6}, 90, {2.4f, 2.4f, 2.4f}), {1.0f, 0.55f, 0.1f, 1.0f});
  f.items.push_back(ring);
  f.items.push_back(item(MeshKind::Ring, at({5, 2.0f, 18}, 0, {2.2f, 2.2f, 2.2f}), {0.2f, 0.8f, 1.0f, 1.0f}));

  // Primitives on display by the gate.
  f.items.push_back(item(MeshKind::Box, at({4, 0.5f, -4}, 25), {0.85f, 0.3f, 0.25f, 1}, true));
  f.items.push_back(item(MeshKind::Sphere, at({6, 0.6f, -3}, 0, glm::vec3(1.2f)), {0.95f, 0.85f, 0.3f, 1}, true));
  f.items.push_back(item(MeshKind::Cylinder, at({8, 0.75f, -2}, 0, {0.8f, 1.5f, 0.8f}), {0.4f, 0.5f, 0.9f, 1}, true));
  f.items.push_back(item(MeshKind::Cone, at({10, 0.75f, -1}, 0, {1.0f, 1.5f, 1.0f}), {0.9f, 0.5f, 0.8f, 1}, true));
  DrawItem crate = item(MeshKind::Box, at({-4, 0.6f, -3}, -15, glm::vec3(1.2f)), glm::vec4(1.0f), true);
  crate.texture = static_cast<uint16_t>(TextureKind::Wood);
  f.items.push_back(crate);
  DrawItem checker = item(MeshKind::Box, at({-6, 0.4f, -1}, 10, glm::vec3(0.8f)), glm::vec4(1.0f), true);
  checker.texture = static_cast<uint16_t>(TextureKind::Checker);
  f.items.push_back(checker);

  // A pond.
  DrawItem pond = item(MeshKind::Cylinder, at({-20, 0.05f, -8}, 0, {12, 0.1f, 9}), {0.6f, 0.8f, 1.0f, 0.75f});
  pond.texture = static_cast<uint16_t>(TextureKind::Water);
  pond.uvScale = {3, 3};
  f.items.push_back(pond);

  for (int i = 0; i < 40; ++i) {
    // Steps by the golden angle in radians, about 137.5 degrees, which spreads the trees round the
    // circle without visible spokes.
    float a = static_cast<float>(i) * 2.39996f;
    // Seven distances from 30 to 84 units, measured from z = 10. Even the farthest tree stays
    // inside the terrain's 128 units.
    float d = 30.0f + static_cast<float>(i % 7) * 9.0f;
    float x = std::cos(a) * d, z = std::sin(a) * d + 10.0f;
    float scale = 0.8f + 0.08f * static_cast<float>(i % 6);
    // Sinking the trunk by 0.1 hides small gaps where the flat terrain triangles differ from the
    // exact hill height.
    f.items.push_back(item(MeshKind::Tree, at({x, hillHeight(x, z) - 0.1f, z}, a * 40.0f, glm::vec3(scale)),
                           glm::vec4(1.0f), true));
  }

  // Horses: one galloping with a rider, one trotting, one walking, one standing.
  s.horses = f.items.size();
  // The order is galloping horse, its rider, trotting horse, walking horse, standing horse. The
  // first four get identity matrices because animateShowcase places them before they are drawn;
  // the standing horse keeps the position given here.
  f.items.push_back(item(MeshKind::Horse, glm::mat4(1.0f), {0.55f, 0.36f, 0.22f, 1}, true));
  f.items.push_back(item(MeshKind::Rider, glm::mat4(1.0f), {0.85f, 0.2f, 0.3f, 1}));
  f.items.push_back(item(MeshKind::Horse, glm::mat4(1.0f), {0.95f, 0.93f, 0.9f, 1}, true));
  f.items.push_back(item(MeshKind::Horse, glm::mat4(1.0f), {0.25f, 0.22f, 0.2f, 1}, true));
  f.items.push_back(item(MeshKind::Horse, at({3.5f, 0, 1}, -120), {0.75f, 0.55f, 0.3f, 1}, true));

  ParticleEmitter fire;
  fire.id = 1;
  fire.kind = ParticleKind::Fire;
  fire.position = {-6, 0.9f, 6};
  fire.rate = 60;
  f.emitters.push_back(fire);
  ParticleEmitter hearts{2, ParticleKind::Hearts, {3.5f, 2.2f, 1.6f}, 4, 1.0f};
  ParticleEmitter bubbles{3, ParticleKind::Bubbles, {-17, 0.2f, -7}, 6, 1.0f};
  ParticleEmitter grain{4, ParticleKind::Grain, {2.2f, 1.0f, 0.3f}, 25, 1.0f};
  ParticleEmitter dust{5, ParticleKind::Dust, {0, 0.1f, 0}, 18, 1.0f};
  // Dust must stay the last emitter, because animateShowcase moves emitters.back() along with the
  // galloping horse.
  f.emitters.insert(f.emitters.end(), {hearts, bubbles, grain, dust});
}

// Places the moving horses from the scene time t, but advances their gait phases by dt. Starting
// at a later t therefore moves the horses along their paths while the phases still begin at zero.
void animateShowcase(Showcase& s, float t, float dt) {
  auto& items = s.scene.items;
  // Galloping round the arena.
  float a = t * 0.55f;
  // An ellipse centred on z = 8, reaching 8 units along x and 10 along z.
  glm::vec3 p(std::cos(a) * 8.0f, 0.0f, 8.0f + std::sin(a) * 10.0f);
  // The arguments are the x and z parts of the path's direction, so a horse with no yaw faces +z.
  // At a = 0 the direction is (0, 10) and the heading is 0; a quarter of the way round it is -90
  // degrees, facing -x.
  float heading = std::atan2(-std::sin(a) * 8.0f, std::cos(a) * 10.0f);
  // The length of that direction times the 0.55 radians per second at which the angle grows.
  float speed = 0.55f * std::sqrt(64.0f * std::sin(a) * std::sin(a) + 100.0f * std::cos(a) * std::cos(a));
  s.gallopPhase = advanceGaitPhase(s.gallopPhase, 7.0f, dt);
  glm::mat4 m = glm::rotate(glm::translate(glm::mat4(1.0f), p), heading, glm::vec3(0, 1, 0));
  DrawItem& horse = items[s.horses];
  horse.model = m;
  // The ellipse gives 4.4 to 5.5 units per second, so the floor of 7 is what reaches the horse:
  // the same speed its gait phase advances with.
  horse.motion.speed = std::max(speed, 7.0f);
  horse.motion.gaitPhase = s.gallopPhase;
  horse.motion.turnRate = 0.55f;
  horse.motion.time = t;
  // Copied once the horse's motion is complete, so that the rider moves in step with it.
  items[s.horses + 1].motion = horse.motion;
  // The saddle offset is multiplied on the right of the horse's matrix, so it turns with the
  // horse.
  items[s.horses + 1].model = glm::translate(m, glm::vec3(0, kHorseSaddleHeight, kHorseSaddleZ));
  s.scene.emitters.back().position = p + glm::vec3(0, 0.1f, 0);

  s.trotPhase = advanceGaitPhase(s.trotPhase, 3.0f, dt);
  DrawItem& trot = items[s.horses + 2];
  // The horse trots from z = -2 to 18 and then jumps back, about every 6.7 seconds. The 3.0 here,
  // in the phase and in the motion must stay equal, or the legs won't match the ground covered.
  float tz = -2.0f + std::fmod(t * 3.0f, 20.0f);
  trot.model = at({-8.5f, 0, tz}, 0);
  trot.motion.speed = 3.0f;
  trot.motion.gaitPhase = s.trotPhase;

  s.walkPhase = advanceGaitPhase(s.walkPhase, 1.3f, dt);
  DrawItem& walk = items[s.horses + 3];
  // Walks from x = -2 to 6 and starts again; the yaw of 90 degrees turns it to face +x.
  walk.model = at({-2.0f + std::fmod(t * 1.3f, 8.0f), 0, -5.5f}, 90);
  walk.motion.speed = 1.3f;
  walk.motion.gaitPhase = s.walkPhase;
}

// Four horses side by side, standing, walking, trotting and galloping on the spot.
void buildHorses(FrameScene& f) {
  f.camera.position = {9.0f, 2.6f, 4.0f};
  f.camera.target = {0.0f, 1.0f, 0.0f};
  f.camera.fovYDegrees = 50.0f;
  DrawItem ground = item(MeshKind::Plane, at({0, 0, 0}, 0, {400, 1, 400}));
  ground.texture = static_cast<uint16_t>(TextureKind::Grass);
  ground.uvScale = {80, 80};
  f.items.push_back(ground);
  const glm::vec4 coats[4] = {{0.55f, 0.36f, 0.22f, 1}, {0.95f, 0.93f, 0.9f, 1}, {0.25f, 0.22f, 0.2f, 1},
                              {0.75f, 0.55f, 0.3f, 1}};
  const uint8_t marks[4] = {Coat::Socks | Coat::Blaze, Coat::Dapples, Coat::Paint, Coat::Blaze};
  // The horses take items 1 to 4, after the ground, and the rider becomes item 5. animateHorses
  // uses these fixed indices.
  for (int i = 0; i < 4; ++i) {
    // The reference is only good until the next item is added, since growing the list may move its
    // contents, so the marks are set straight away.
    DrawItem& h = f.items.emplace_back(item(MeshKind::Horse, at({0, 0, -4.5f + 3.0f * static_cast<float>(i)}, 0), coats[i], true));
    h.coat.marks = marks[i];
  }
  f.items.push_back(item(MeshKind::Rider, glm::mat4(1.0f), {0.85f, 0.2f, 0.3f, 1}));
}

// Works everything out from t alone, with no state kept between calls, so a given time always
// gives the same pose.
void animateHorses(FrameScene& f, float t) {
  const float speeds[4] = {0.0f, 2.2f, 5.5f, 12.0f};
  for (int i = 0; i < 4; ++i) {
    DrawItem& h = f.items[1 + static_cast<size_t>(i)];
    // Cycles per second rise with speed but level off: 0 when standing, about 1.46 at 5.5 and 1.96
    // at 12. The next line keeps only the fraction, so the phase stays within 0 to 1.
    float p = speeds[i] / (1.8f + 0.36f * speeds[i]) * t;
    h.motion.gaitPhase = p - std::floor(p);
    h.motion.speed = speeds[i];
    h.motion.time = t;
    h.motion.seed = static_cast<uint32_t>(i * 7919);
  }
  // Puts the rider on item 4, the galloping horse. This must follow the loop, which fills in the
  // motion copied below.
  f.items[5].model = glm::translate(f.items[4].model, glm::vec3(0, kHorseSaddleHeight, kHorseSaddleZ));
  f.items[5].motion = f.items[4].motion;
}

// The eight wild animals side by side, seen from their left, all in one pose; or one of them
// (`close` names it) seen up close from the front quarter.
void buildAnimals(FrameScene& f, const std::string& close) {
  f.camera.position = {-1.0f, 2.6f, 14.0f};
  f.camera.target = {-1.0f, 0.8f, 0.0f};
  f.camera.fovYDegrees = 50.0f;
  DrawItem ground = item(MeshKind::Plane, at({0, 0, 0}, 0, {400, 1, 400}));
  ground.texture = static_cast<uint16_t>(TextureKind::Grass);
  ground.uvScale = {80, 80};
  f.items.push_back(ground);
  const MeshKind kinds[8] = {MeshKind::Rabbit, MeshKind::Fox,  MeshKind::Pig,   MeshKind::Sheep,
                             MeshKind::Ibex,   MeshKind::Deer, MeshKind::Bear, MeshKind::Moose};
  const float xs[8] = {-9.6f, -8.0f, -6.0f, -3.8f, -1.4f, 1.2f, 4.0f, 7.4f};
  const float scales[8] = {1.6f, 1.2f, 1, 1, 1, 1, 1, 1};  // as the level files scale them
  const char* names[8] = {"rabbit", "fox", "pig", "sheep", "ibex", "deer", "bear", "moose"};
  const float sizes[8] = {0.8f, 0.9f, 0.9f, 1.0f, 1.5f, 2.0f, 1.4f, 2.8f};  // about how tall each stands
  // The five arrays are matched by index, so a new animal needs an entry in each of them. If close
  // is empty, the wide view set above remains.
  for (int i = 0; i < 8; ++i) {
    f.items.push_back(item(kinds[i], at({xs[i], 0, 0}, 90, glm::vec3(scales[i])), glm::vec4(1.0f), true));
    if (close == names[i]) {
      // From its front quarter, a little above the back, filling most of the picture.
      const float size = sizes[i];
      // Distances are multiplied by the animal's size so that small and large ones fill the
      // picture alike. The fox, at x = -8 with size 0.9, gives a target of (-7.865, 0.405, 0) and
      // a camera 0.99 to its side, 0.315 above and 1.35 in front.
      f.camera.target = {xs[i] + 0.15f * size, 0.45f * size, 0.0f};
      f.camera.position = f.camera.target + glm::vec3(1.1f, 0.35f, 1.5f) * size;
      // The rabbit's camera is only about 1.5 units from its target, so the near plane is pulled
      // in to avoid cutting off what is closest.
      f.camera.nearPlane = 0.05f;
    }
  }
}

void animateAnimals(FrameScene& f, float t, const std::string& pose) {
  const float speed = pose == "walk" ? 1.2f : pose == "run" ? 5.0f : 0.0f;
  // Starts at 1 because item 0 is the ground.
  for (size_t i = 1; i < f.items.size(); ++i) {
    DrawItem& a = f.items[i];
    a.motion.speed = speed;
    float p = gaitStrideRate(speed) * 1.6f * t;
    a.motion.gaitPhase = p - std::floor(p);
    // A fight repeats every second; -1 stands for not fighting, since 0 is already the start of
    // the cycle.
    a.motion.fightPhase = pose == "fight" ? t - std::floor(t) : -1.0f;
    // The fall takes 0.6 seconds and then holds at 1. The default start time of 2 seconds shows it
    // finished; --time 0 shows it happening.
    a.motion.deathProgress = pose == "dead" ? std::min(1.0f, t / 0.6f) : 0.0f;
  }
}

// Rebuilds the whole interface for each frame from the current window size. Positions are
// multiplied by k, which depends on height alone: 1.5 at 1920 x 1080. Right-hand panels are
// measured back from w and bottom ones from h, so extra width only widens the gap between them.
// Items added later are meant to cover earlier ones, as with the bars over their tracks.
void buildUi(UiDrawList& ui, glm::ivec2 size, float t, int coins, float fps) {
  ui.clear();
  float w = static_cast<float>(size.x), h = static_cast<float>(size.y);
  float k = h / 720.0f;  // the reference layout is 1280 x 720
  ui.rect({16 * k, 16 * k, 330 * k, 118 * k}, {0.08f, 0.1f, 0.16f, 0.72f}, 14 * k);
  ui.text({32 * k, 22 * k, 300 * k, 40 * k}, "Hoofbeat", 30 * k, {1, 1, 1, 1}, TextAlignH::Left,
          TextAlignV::Middle, true);
  ui.text({32 * k, 60 * k, 300 * k, 24 * k}, "Energy", 16 * k, {0.85f, 0.9f, 1, 1});
  ui.image({32 * k, 88 * k, 290 * k, 22 * k}, {0.2f, 0.22f, 0.28f, 1}, 1.0f, FillDirection::Horizontal, 11 * k);
  // Swings smoothly between 0.35 and 0.65 to show the bar at different fill levels.
  float energy = 0.35f + 0.3f * (0.5f + 0.5f * std::sin(t * 0.8f));
  ui.image({32 * k, 88 * k, 290 * k, 22 * k}, {0.35f, 0.85f, 0.4f, 1}, energy, FillDirection::Horizontal, 11 * k);

  ui.rect({w - 190 * k, 16 * k, 174 * k, 54 * k}, {0.08f, 0.1f, 0.16f, 0.72f}, 27 * k);
  ui.rect({w - 180 * k, 24 * k, 38 * k, 38 * k}, {1.0f, 0.8f, 0.2f, 1}, 19 * k);
  ui.text({w - 134 * k, 16 * k, 110 * k, 54 * k}, fmt::format("{}", coins), 28 * k, {1, 0.92f, 0.5f, 1},
          TextAlignH::Right, TextAlignV::Middle, true);

  // A name field with its caret, and two buttons (the second one disabled).
  ui.rect({16 * k, h - 150 * k, 330 * k, 54 * k}, {1, 1, 1, 0.92f}, 8 * k);
  std::string name = "Stormy Ünïcode";
  ui.text({30 * k, h - 150 * k, 300 * k, 54 * k}, name, 24 * k, {0.1f, 0.1f, 0.15f, 1});
  // The caret blinks, showing for the first 0.6 of each second. Its position is the text's length
  // in bytes, which is more than the number of letters here because the accented ones take two
  // bytes each in UTF-8.
  if (std::fmod(t, 1.0f) < 0.6f)
    ui.caret({30 * k, h - 150 * k, 300 * k, 54 * k}, name, static_cast<int>(name.size()), 24 * k, {0.1f, 0.3f, 0.9f, 1});
  ui.rect({16 * k, h - 84 * k, 160 * k, 64 * k}, {0.95f, 0.55f, 0.15f, 1}, 18 * k);
  ui.text({16 * k, h - 84 * k, 160 * k, 64 * k}, "Ride!", 28 * k, {1, 1, 1, 1}, TextAlignH::Center,
          TextAlignV::Middle, true);
  ui.rect({188 * k, h - 84 * k, 160 * k, 64 * k}, {0.55f, 0.55f, 0.58f, 0.8f}, 18 * k);
  ui.text({188 * k, h - 84 * k, 160 * k, 64 * k}, "Shop", 28 * k, {0.85f, 0.85f, 0.88f, 1}, TextAlignH::Center,
          TextAlignV::Middle, true);

  // A story box with wrapped text and a vertical bar.
  ui.rect({w - 380 * k, h - 190 * k, 364 * k, 174 * k}, {0.98f, 0.95f, 0.88f, 0.95f}, 16 * k);
  // Wrapping is switched on through what ui.text returns, so it applies to this text only.
  ui.text({w - 364 * k, h - 180 * k, 300 * k, 154 * k},
          "Your foal is hungry! Give her some oats and a carrot, then take her out for a gentle ride.", 19 * k,
          {0.25f, 0.18f, 0.1f, 1}, TextAlignH::Left, TextAlignV::Top)
      .wrap = true;
  ui.image({w - 50 * k, h - 176 * k, 20 * k, 146 * k}, {0.85f, 0.8f, 0.7f, 1}, 1.0f, FillDirection::Vertical, 10 * k);
  ui.image({w - 50 * k, h - 176 * k, 20 * k, 146 * k}, {0.9f, 0.3f, 0.4f, 1}, 0.6f, FillDirection::Vertical, 10 * k);
  // No rate has been measured before the first frame ends, so that frame shows no number.
  if (fps > 0)
    ui.text({w - 200 * k, 76 * k, 184 * k, 20 * k}, fmt::format("{:.0f} fps", fps), 14 * k, {1, 1, 1, 0.8f},
            TextAlignH::Right);
}

}  // namespace

// Reads the options, opens the window, sets up the renderer, then either runs the benchmark or
// builds one scene and loops over it. The renderer needs the window's OpenGL context, so it is
// initialised second and, being declared later, destroyed first. A bad --size returns 2, and a
// window or renderer that can't start returns 1.
int main(int argc, char** argv) {
  const auto started = Clock::now();
  CLI::App app{"Hoofbeat render demo"};
  std::string sizeText = "1280x720", sceneName = "showcase", screenshot, pose = "walk", close;
  bool offscreen = false, gles = false, vsync = false, audioOn = false;
  int frames = 0, bench = 0;
  float startTime = 2.0f;
  app.add_option("--size", sizeText, "window size WxH");
  app.add_flag("--offscreen", offscreen, "render without a visible window");
  app.add_flag("--gles", gles, "use an OpenGL ES 3.0 context");
  app.add_flag("--vsync", vsync, "wait for the display's refresh");
  app.add_flag("--audio", audioOn, "play the music");
  app.add_option("--scene", sceneName, "showcase, boxes, horses or animals")
      ->check(CLI::IsMember({"showcase", "boxes", "horses", "animals"}));
  app.add_option("--pose", pose, "the animals' pose")->check(CLI::IsMember({"stand", "walk", "run", "fight", "dead"}));
  app.add_option("--close", close, "the animal to see up close")
      ->check(CLI::IsMember({"rabbit", "fox", "pig", "sheep", "ibex", "deer", "bear", "moose"}));
  app.add_option("--frames", frames, "frames to draw, then quit (0: until closed)");
  app.add_option("--time", startTime, "scene time of the first frame, seconds");
  app.add_option("--screenshot", screenshot, "write the last frame to this PNG");
  app.add_option("--bench", bench, "run the boxes benchmark for N frames and print the timing");
  // This macro returns from main by itself on a bad option or after printing --help.
  CLI11_PARSE(app, argc, argv);

  auto size = parseWindowSize(sizeText);
  if (!size) {
    std::fprintf(stderr, "--size: expected WxH such as 1280x720, got \"%s\"\n", sizeText.c_str());
    return 2;
  }
  WindowOptions wo;
  wo.title = "Hoofbeat render demo";
  wo.width = size->x;
  wo.height = size->y;
  wo.offscreen = offscreen;
  wo.gles = gles;
  wo.vsync = vsync;
  Window window;
  std::string error;
  if (!window.open(wo, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  Renderer renderer;
  // Passes on what the window reports after opening, not the --gles flag itself.
  if (!renderer.init(window.gles(), error)) {
    std::fprintf(stderr, "renderer: %s\n", error.c_str());
    return 1;
  }

  // The benchmark takes over the whole run: --scene, --frames and --audio have no effect with it.
  // A failed screenshot is reported but the exit code stays 0.
  if (bench > 0) {
    BenchResult r = runBoxesBenchmark(window, renderer, bench);
    glm::ivec2 d = window.drawableSize();
    std::printf("boxes %dx%d %s: %d frames in %.2f s = %.1f fps (mean %.2f ms, p50 %.2f, p95 %.2f, max %.2f) "
                "draws %d instances %d\n",
                d.x, d.y, window.rendererName().c_str(), r.frames, r.seconds, r.fps, r.meanMs, r.p50Ms, r.p95Ms,
                r.maxMs, r.drawCalls, r.instances);
    if (!screenshot.empty() && !writeScreenshot(screenshot, d, error)) std::fprintf(stderr, "%s\n", error.c_str());
    return 0;
  }

  // Created even without --audio, because the key handling below calls it.
  Audio audio;
  if (audioOn && audio.open()) audio.play(ClipId::MenuMusic, 0.6f, true);

  Showcase show;
  // Holds the boxes, horses or animals, whichever was chosen; the showcase lives in show because
  // it needs extra state.
  FrameScene boxes;
  bool isBoxes = sceneName == "boxes", isHorses = sceneName == "horses", isAnimals = sceneName == "animals";
  if (isBoxes)
    boxes = makeBoxesScene();
  else if (isHorses)
    buildHorses(boxes);
  else if (isAnimals)
    buildAnimals(boxes, close);
  else
    buildShowcase(show, renderer);
  // Let the particles get going before the first frame a screenshot would catch.
  float t = startTime;
  // Scene time moves by this fixed step however long a frame really takes, so a given frame number
  // always shows the same moment. From the default start, frame 1 is drawn at 2 seconds and frame
  // 61 at about 3.
  const float dt = 1.0f / 60.0f;
  // Runs the emitters for as long as the start time, but at most 3 seconds, in steps of 0.1. The
  // default 2 seconds takes about 20 steps, and --time 0 skips this.
  if (!isBoxes && !isHorses && !isAnimals)
    for (float warm = 0.0f; warm < std::min(startTime, 3.0f); warm += 0.1f) renderer.particles().update(show.scene.emitters, 0.1f);

  UiDrawList ui;
  const auto loopStart = Clock::now();
  bool running = true;
  int frame = 0, coins = 120;
  float fps = 0.0f;
  auto last = Clock::now();
  while (running) {
    SDL_Event e;
    // Empties the queue before drawing. A request to quit only clears the flag, so the current
    // frame is still drawn and swapped.
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) running = false;
      if (e.type == SDL_KEYDOWN) {
        if (e.key.keysym.sym == SDLK_ESCAPE) running = false;
        if (e.key.keysym.sym == SDLK_F11) window.toggleFullscreen();
        if (e.key.keysym.sym == SDLK_m) audio.muteAll(!audio.muted());
        if (e.key.keysym.sym == SDLK_SPACE) audio.play(ClipId::Coin), ++coins;
      }
    }
    // Asked for again each frame, because F11 can change the size.
    glm::ivec2 d = window.drawableSize();
    const FrameScene* scene = &boxes;
    if (isBoxes) {
      animateBoxesScene(boxes, t);
    } else if (isHorses) {
      animateHorses(boxes, t);
    } else if (isAnimals) {
      animateAnimals(boxes, t, pose);
    } else {
      animateShowcase(show, t, dt);
      scene = &show.scene;
    }
    // The interface belongs to the showcase and boxes scenes; the others pass an empty list so
    // that nothing covers the animals.
    if (isHorses || isAnimals)
      ui.clear();
    else
      buildUi(ui, d, t, coins, fps);
    renderer.render(*scene, &ui, d, dt);
    ++frame;
    // With frames at 0 no frame counts as the last, so a screenshot needs --frames and is skipped
    // if the user quits before that count.
    bool lastFrame = frames > 0 && frame >= frames;
    if (lastFrame && !screenshot.empty()) {
      if (writeScreenshot(screenshot, d, error))
        std::printf("wrote %s\n", screenshot.c_str());
      else
        std::fprintf(stderr, "%s\n", error.c_str());
    }
    window.swap();
    // Measured from the start of main, so it includes opening the window, setting up the renderer
    // and building the scene. Flushing makes the line appear at once even when the output goes to
    // a pipe.
    if (frame == 1) {
      std::printf("first frame after %.0f ms (%d scene draws, %d UI draws, %ld triangles)\n",
                  std::chrono::duration<double, std::milli>(Clock::now() - started).count(),
                  renderer.stats().drawCalls, renderer.stats().uiDrawCalls, renderer.stats().triangles);
      std::fflush(stdout);
    }
    auto now = Clock::now();
    float frameSeconds = std::chrono::duration<float>(now - last).count();
    last = now;
    // A running average that keeps the display steady: the first frame sets it, and later ones
    // count for 5 percent. At 60 fps, one frame of 0.02 seconds gives 57 + 2.5 = 59.5. The lower
    // limit on the frame time avoids dividing by zero.
    fps = fps <= 0.0f ? 1.0f / std::max(frameSeconds, 1e-4f) : fps * 0.95f + 0.05f / std::max(frameSeconds, 1e-4f);
    t += dt;
    if (lastFrame) running = false;
  }
  double seconds = std::chrono::duration<double>(Clock::now() - loopStart).count();
  // This average covers the loop alone, without the start-up time.
  std::printf("%d frames in %.2f s = %.1f fps\n", frame, seconds, frame / std::max(seconds, 1e-6));
  return 0;
}
