#pragma once
// What the front end draws in one frame, as plain data. The world extractor fills these from the
// active objects; the renderer knows nothing else about the game.
//
// Conventions: metres, Y up, models face +Z. Window coordinates are drawable pixels with the origin
// at the top left and y going down.
#include "platform/world/visual_kinds.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace hb::fe {

// Built-in meshes (the kinds are hb::MeshKind). Primitives are unit sized and centred on the
// origin (box 1x1x1, sphere and cylinder 1 across, cone base at y -0.5 and tip at +0.5, plane 1x1
// on XZ facing up, ring a hoop of diameter 1 standing in the XY plane). Models stand on their
// origin: horse (about 1.6 m at the withers, facing +Z), tree, rider (origin at the seat), fence
// section and hurdle (2 m along X), ramp (2 m wide, 3 m long, rising 1 m towards +Z); the wild
// animals (rabbit to pig) stand on their origin facing +Z at about their real size. Terrain and
// Custom name a registered mesh by meshId. Textures (hb::TextureKind) are generated the first time
// one is drawn; 0 means none.

// Marks "put the blob under the mesh's lowest point".
inline constexpr float kBlobUnderMesh = -1.0e30f;

// How a skinned creature (horse, rider, wild animal) moves this frame; its pose follows from it.
struct CreatureMotion {
  float gaitPhase = 0.0f;      // cycles, 0..1
  float speed = 0.0f;          // metres per second
  float airTime = -1.0f;       // seconds since the hooves left the ground, below 0 on the ground
  float verticalSpeed = 0.0f;  // metres per second, up
  float sinceLanding = 10.0f;  // seconds since the hooves came down
  float turnRate = 0.0f;       // radians per second, positive turning left
  float time = 0.0f;           // seconds, for idle shifts
  uint32_t seed = 0;           // sets each creature's idle shifts apart
  // Wild animals: where a fighting animal is in its swing (0..1, the blow lands at 0.5), -1 when
  // it does not fight; how far a dead one has fallen onto its side (0 alive, 1 lying).
  float fightPhase = -1.0f;
  float deathProgress = 0.0f;
};

// A horse's coat beyond its colour (the draw item's colour): markings, mane and tail.
struct Coat {
  enum : uint8_t { Socks = 1, Blaze = 2, Dapples = 4, Paint = 8 };
  uint8_t marks = 0;
  glm::vec3 mane{0.18f, 0.14f, 0.12f};
  glm::vec3 markColour{0.96f, 0.95f, 0.92f};
};

// One mesh to draw. Items of the same mesh and texture share one instanced draw. Blended items
// (colour alpha < 1) are drawn after the opaque ones in list order, not sorted. A mirroring model
// matrix (negative scale) would turn the mesh inside out: back faces are culled.
struct DrawItem {
  MeshKind mesh = MeshKind::Box;
  uint32_t meshId = 0;  // for Terrain and Custom: the id Renderer::addMesh gave
  glm::mat4 model{1.0f};
  glm::vec4 colour{1.0f};  // multiplies the mesh's own colours; alpha < 1 draws blended
  uint16_t texture = 0;    // a TextureKind
  glm::vec2 uvOffset{0.0f};
  glm::vec2 uvScale{1.0f};  // tiling, e.g. 50 on a 200 m ground plane
  // Skinned creatures: how it moves (the gait follows motion.speed and motion.gaitPhase;
  // advanceGaitPhase keeps the stride rate right), and the coat.
  CreatureMotion motion;
  Coat coat;
  bool castsBlob = false;
  float blobGroundY = kBlobUnderMesh;  // world height of the ground under the object, if known
  float blobLift = 0.0f;               // else how far the mesh's base is above the ground (a jump)
};

// Strides per second at a speed, so hooves do not slide: walk ~1 Hz, gallop ~2 Hz.
inline float gaitStrideRate(float speed) {
  float s = speed < 0.0f ? -speed : speed;
  if (s < 0.05f) return 0.0f;
  return 0.8f + 0.14f * (s < 10.0f ? s : 10.0f);
}
inline float advanceGaitPhase(float phase, float speed, float dt) {
  float p = phase + gaitStrideRate(speed) * dt;
  return p - static_cast<float>(static_cast<int>(p));
}

struct CameraView {
  glm::vec3 position{0.0f, 5.0f, -10.0f};
  glm::vec3 target{0.0f};
  glm::vec3 up{0.0f, 1.0f, 0.0f};
  float fovYDegrees = 60.0f;
  float nearPlane = 0.3f;
  float farPlane = 400.0f;
  // When set, view and proj are used as given (proj for the drawable's aspect).
  bool useMatrices = false;
  glm::mat4 view{1.0f};
  glm::mat4 proj{1.0f};
};

struct ParticleEmitter {
  uint32_t id = 0;  // stable across frames, so live particles carry on
  ParticleKind kind = ParticleKind::Dust;
  glm::vec3 position{0.0f};
  float rate = 10.0f;  // particles per second
  float scale = 1.0f;
};

struct FrameScene {
  CameraView camera;
  glm::vec3 sunDirection{-0.4f, -1.0f, 0.3f};  // the way the light travels
  glm::vec3 sunColour{0.9f, 0.85f, 0.75f};
  glm::vec3 ambient{0.35f, 0.38f, 0.45f};
  glm::vec3 fogColour{0.72f, 0.82f, 0.92f};
  float fogStart = 60.0f;
  float fogEnd = 250.0f;
  glm::vec3 skyZenith{0.32f, 0.55f, 0.88f};
  glm::vec3 skyHorizon{0.72f, 0.82f, 0.92f};
  std::vector<DrawItem> items;
  std::vector<ParticleEmitter> emitters;
};

// ---- UI ----

struct UiRect {
  float x = 0, y = 0, w = 0, h = 0;
};

enum class UiCommandKind : uint8_t { Rect, Image, Text, Caret };
enum class FillDirection : uint8_t { Horizontal, Vertical };  // left to right, bottom to top
enum class TextAlignH : uint8_t { Left, Center, Right };
enum class TextAlignV : uint8_t { Top, Middle, Bottom };

// One drawing command; the list is drawn in order (later on top).
struct UiCommand {
  UiCommandKind kind = UiCommandKind::Rect;
  UiRect rect;
  glm::vec4 colour{1.0f};
  float radius = 0.0f;  // rounded corners (Rect, Image)
  // Image
  uint16_t texture = 0;  // a TextureKind; 0 is a plain colour
  float fill = 1.0f;     // 0..1 of the image shown
  FillDirection fillDirection = FillDirection::Horizontal;
  // Text and Caret
  std::string text;
  float pixelSize = 24.0f;
  bool bold = false;
  TextAlignH alignH = TextAlignH::Left;
  TextAlignV alignV = TextAlignV::Middle;
  bool wrap = false;
  int caretIndex = 0;  // Caret: byte offset into text where the caret stands
  // Scissor in window pixels; w <= 0 means none.
  UiRect clip;
};

struct UiDrawList {
  std::vector<UiCommand> commands;

  void clear() { commands.clear(); }
  UiCommand& rect(UiRect r, glm::vec4 colour, float radius = 0.0f) {
    UiCommand& c = commands.emplace_back();
    c.kind = UiCommandKind::Rect;
    c.rect = r;
    c.colour = colour;
    c.radius = radius;
    return c;
  }
  UiCommand& image(UiRect r, glm::vec4 colour, float fill = 1.0f,
                   FillDirection dir = FillDirection::Horizontal, float radius = 0.0f, uint16_t texture = 0) {
    UiCommand& c = commands.emplace_back();
    c.kind = UiCommandKind::Image;
    c.rect = r;
    c.colour = colour;
    c.fill = fill;
    c.fillDirection = dir;
    c.radius = radius;
    c.texture = texture;
    return c;
  }
  UiCommand& text(UiRect r, std::string utf8, float pixelSize, glm::vec4 colour,
                  TextAlignH h = TextAlignH::Left, TextAlignV v = TextAlignV::Middle, bool bold = false) {
    UiCommand& c = commands.emplace_back();
    c.kind = UiCommandKind::Text;
    c.rect = r;
    c.text = std::move(utf8);
    c.pixelSize = pixelSize;
    c.colour = colour;
    c.alignH = h;
    c.alignV = v;
    c.bold = bold;
    return c;
  }
  // A caret in a text field laid out like text(r, utf8, ...), standing before byte caretIndex.
  UiCommand& caret(UiRect r, std::string utf8, int caretIndex, float pixelSize, glm::vec4 colour,
                   TextAlignH h = TextAlignH::Left, TextAlignV v = TextAlignV::Middle, bool bold = false) {
    UiCommand& c = text(r, std::move(utf8), pixelSize, colour, h, v, bold);
    c.kind = UiCommandKind::Caret;
    c.caretIndex = caretIndex;
    return c;
  }
};

}  // namespace hb::fe
