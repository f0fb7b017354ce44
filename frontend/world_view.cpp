/*
 * Flattens the live scene into plain draw lists, so that drawing needs no further look at scene
 * objects. The world pass reads the camera first, because culling and bar placement depend on it,
 * then light, fog, meshes and emitters. The UI pass walks the object tree under each active
 * canvas, converting layout units with y up into window pixels with y down, and lays the ads on
 * top. Two static caches keep component lookups as raw pointers, and both are rebuilt once the
 * scene's root id or version differs from the one they were filled for.
 */
#include "frontend/world_view.h"

#include "platform/core/component.h"
#include "platform/core/scene.h"
#include "platform/scene/engine.h"
#include "platform/services/ads.h"
#include "platform/ui/widgets.h"
#include "platform/world/components.h"

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

namespace hb::fe {
namespace {

glm::vec3 rgb(const glm::vec4& c) { return glm::vec3(c); }

// How a skinned mesh moves, for its pose.
CreatureMotion motionOf(const SkinnedMesh& sk) {
  CreatureMotion m;
  // Keeps the fraction only, also for negative phases: 3.25 gives 0.25 and -0.25 gives 0.75.
  m.gaitPhase = sk.gaitPhase - std::floor(sk.gaitPhase);
  m.speed = sk.speed;
  m.airTime = sk.airTime();
  m.verticalSpeed = sk.verticalSpeed;
  m.sinceLanding = sk.sinceLanding();
  m.turnRate = sk.turnRate();
  m.time = sk.age();
  m.fightPhase = sk.fightPhase;
  m.deathProgress = sk.deathProgress;
  // Each creature shifts at its own moments.
  uint32_t seed = 2166136261u;
  // An FNV-1a hash of the object's name, so a creature keeps its seed from frame to frame and from
  // run to run. Two creatures with the same name share a seed and shift together. The unsigned
  // multiplication is meant to wrap.
  for (char ch : sk.object().name()) seed = (seed ^ static_cast<uint8_t>(ch)) * 16777619u;
  m.seed = seed;
  return m;
}

// The horse a rider sits on: the shown skinned mesh beside the rider on the same horse.
const SkinnedMesh* mountOf(const Object& rider) {
  // Looks at the parent itself first and then at its direct children, not deeper. The first
  // enabled skinned mesh wins, and a rider without a parent has no mount.
  const Object* horse = rider.parent();
  if (!horse) return nullptr;
  if (auto* sk = horse->get<SkinnedMesh>(); sk && sk->isActiveAndEnabled()) return sk;
  for (const auto& child : horse->children())
    if (auto* sk = child->get<SkinnedMesh>(); sk && sk->isActiveAndEnabled()) return sk;
  return nullptr;
}

// A bar floating in the world (an animal's health): its mesh lies flat in the view's plane, the
// camera's right and up, so it reads as a flat bar from any height and never tilts, and shows the
// image's fill from the left. An image inside another (the fill in its frame) sits a touch nearer
// the camera. Returns false when nothing of it shows.
bool worldBar(const Object& o, const Image& bar, const glm::quat& view, glm::mat4& model) {
  // An empty bar is dropped here, before a matrix of zero width could be built from it.
  const float fill = bar.fillAmount();
  if (fill <= 0.0f) return false;
  const glm::mat4 m = o.worldMatrix();
  const glm::vec3 p(m[3]);
  // Column lengths give the world scale alone. The object's own rotation is left out on purpose,
  // since the view's axes replace it below.
  const glm::vec3 size(glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2])));
  const glm::vec3 forward = view * glm::vec3(0, 0, 1), up = view * glm::vec3(0, 1, 0);
  // For an unturned view, forward is +z and up is +y, so the cross product gives -x, which is
  // screen right when looking along +z.
  const glm::vec3 right = glm::cross(forward, up), toEye = -forward;
  const bool inner = o.parent() && o.parent()->get<Image>();
  // Shrinking about the centre would pull in both ends, so the centre moves left by half the
  // missing width. With width 2 and fill 0.25 the bar is 0.5 wide and moves 0.75, which leaves its
  // left edge at -1, where the full bar's is. The 0.02 keeps a fill from sharing its frame's
  // depth.
  const glm::vec3 centre = p - right * (0.5f * (1.0f - fill) * size.x) + toEye * (inner ? 0.02f : 0.0f);
  model = glm::mat4(glm::vec4(right * size.x * fill, 0), glm::vec4(up * size.y, 0), glm::vec4(toEye * size.z, 0),
                    glm::vec4(centre, 1));
  return true;
}

// The meshes that are world bars (an Image on the same object), sorted by the mesh: found again
// only when the scene's objects or components change, not looked for among every mesh's
// components every frame.
struct MeshBars {
  // Must stay sorted by mesh pointer, because the lookup is a binary search. The pointers are
  // borrowed and hold only for the scene version they were collected from.
  std::vector<std::pair<const MeshRenderer*, const Image*>> bars;
  const Image* of(const MeshRenderer* mr) const {
    // The search stops at the first entry not below the mesh, which may belong to another mesh,
    // hence the equality test after it.
    auto it = std::lower_bound(bars.begin(), bars.end(), mr, [](const auto& b, const MeshRenderer* m) { return b.first < m; });
    return it != bars.end() && it->first == mr ? it->second : nullptr;
  }
};
const MeshBars& meshBars(Scene& scene) {
  static MeshBars cache;
  static uint64_t root = 0, version = 0;
  // Both values are compared because two scenes can have the same version number.
  if (root != scene.root().id() || version != scene.version()) {
    cache.bars.clear();
    // Only the image that the object's own lookup returns is taken, so a mesh gets one entry even
    // if its object carries several images.
    for (const Image* img : scene.each<Image>())
      if (const auto* mr = img->object().get<MeshRenderer>(); mr && img->object().get<Image>() == img)
        cache.bars.emplace_back(mr, img);
    std::sort(cache.bars.begin(), cache.bars.end());
    root = scene.root().id();
    version = scene.version();
  }
  return cache;
}

}  // namespace

// Items and emitters are emptied on each call, but the other fields are written only when their
// source exists. Without an active light or environment, or without a camera, `out` keeps whatever
// values it held before. Light and sky are copied ahead of the camera check so that a scene with
// no camera still gets them.
void buildFrameScene(Scene& scene, FrameScene& out) {
  out.items.clear();
  out.emitters.clear();
  Camera* cam = viewingCamera(scene);
  glm::vec3 eye{0.0f, 5.0f, -10.0f};
  glm::quat view{1.0f, 0.0f, 0.0f, 0.0f};
  const std::array<float, 32>* cull = nullptr;
  if (cam) {
    const Object& o = cam->object();
    eye = o.worldPosition();
    glm::quat q = o.worldRotation();
    view = q;
    out.camera.position = eye;
    out.camera.target = eye + q * glm::vec3(0, 0, 1);
    out.camera.up = q * glm::vec3(0, 1, 0);
    out.camera.fovYDegrees = cam->fieldOfView;
    out.camera.nearPlane = cam->nearClip;
    out.camera.farPlane = cam->farClip;
    cull = &cam->layerCullDistances;
  }
  if (Light* sun = scene.single<Light>(); sun && sun->isActiveAndEnabled()) {
    out.sunDirection = sun->object().worldRotation() * glm::vec3(0, 0, 1);
    // Intensity scales the direct light only; the ambient colour is passed on as it is.
    out.sunColour = rgb(sun->color) * sun->intensity;
    out.ambient = rgb(sun->ambient);
  }
  if (Environment* env = scene.single<Environment>(); env && env->isActiveAndEnabled()) {
    out.skyZenith = rgb(env->skyTop);
    out.skyHorizon = rgb(env->skyHorizon);
    out.fogColour = rgb(env->fogColor);
    out.fogStart = env->fogStart;
    out.fogEnd = env->fogEnd;
  }
  if (!cam) return;  // no camera: only the sky and the UI

  const MeshBars& bars = meshBars(scene);
  for (MeshRenderer* mr : scene.eachActive<MeshRenderer>()) {
    const Object& o = mr->object();
    glm::mat4 m = o.worldMatrix();
    glm::vec3 p(m[3]);
    float d = glm::length(p - eye);
    // The mask keeps the index inside the 32 entries, so layer 33 would read entry 1. A limit of
    // zero means the layer has no cull distance of its own.
    float limit = (*cull)[static_cast<size_t>(o.layer() & 31)];
    if (limit > 0.0f && d > limit) continue;
    // Distance is measured to the object's origin, so the extra 50 units keep a large mesh whose
    // origin is past the far plane but whose near side is not. With a far plane of 300, an origin
    // at 340 stays and one at 360 goes.
    if (d > cam->farClip + 50.0f) continue;
    // Runs after the distance tests, which use the object's real position, and before an item is
    // added, so a hidden bar leaves no half-filled entry. For a bar that shows, the matrix is
    // replaced by the camera-facing one.
    if (const Image* bar = bars.bars.empty() ? nullptr : bars.of(mr))
      if (!worldBar(o, *bar, view, m)) continue;
    DrawItem& item = out.items.emplace_back();
    item.mesh = mr->mesh;
    item.model = m;
    item.colour = mr->color;
    item.texture = static_cast<uint16_t>(mr->texture);
    item.uvOffset = mr->textureOffset;
    item.uvScale = mr->textureScale;
    item.castsBlob = mr->castShadow;
    const SkinnedMesh* sk = mr->skinned();
    if (sk) {
      // Packs the four coat switches into one byte of flags.
      item.coat.marks = static_cast<uint8_t>((sk->socks ? Coat::Socks : 0) | (sk->blaze ? Coat::Blaze : 0) |
                                             (sk->dapples ? Coat::Dapples : 0) | (sk->paint ? Coat::Paint : 0));
      item.coat.mane = rgb(sk->maneColor);
      item.coat.markColour = rgb(sk->markColor);
      item.blobLift = sk->heightAboveGround();
    } else if (mr->mesh == MeshKind::Rider) {
      // A rider without a skinned mesh borrows the horse's motion, so both are posed from the same
      // gait and air time. If no horse is found, the item keeps its default motion.
      sk = mountOf(o);
    }
    if (sk) item.motion = motionOf(*sk);
  }
  for (ParticleEffect* pe : scene.eachActive<ParticleEffect>()) {
    if (!pe->playing) continue;
    ParticleEmitter& e = out.emitters.emplace_back();
    // The cast keeps the low 32 bits of the component's id.
    e.id = static_cast<uint32_t>(pe->id());
    e.kind = pe->kind;
    e.position = pe->object().worldPosition();
    e.rate = pe->rate;
    e.scale = pe->size;
  }
}

namespace {

// What the UI walk draws of one object, found once and kept until the scene's objects or
// components change, so drawing needs no casts per object per frame.
struct UiParts {
  const RectTransform* rect = nullptr;
  const Button* button = nullptr;
  const Animation* animation = nullptr;
  const InputField* field = nullptr;
  std::vector<const Graphic*> graphics;  // images and texts, in component order
  // Runs parallel to `graphics`: entry i tells the walk which static cast is right for graphic i,
  // so both must grow together.
  std::vector<bool> isText;
};
class UiPartsCache {
 public:
  // Finds the parts on an object's first visit and returns the stored entry afterwards. Keys are
  // addresses, and a new object could reuse the address of a destroyed one, so any scene change
  // empties the whole map. Adding entries does not move existing ones, so a returned reference
  // survives visits to other objects.
  const UiParts& of(const Object& o) {
    // Drawing changes nothing in the scene, so a walk never sees the cache cleared under it.
    if (Scene* scene = o.scene(); scene && (scene->root().id() != root_ || scene->version() != version_)) {
      parts_.clear();
      root_ = scene->root().id();
      version_ = scene->version();
    }
    // An object with no UI parts gets an entry too, which spares it the search next time.
    auto [it, made] = parts_.try_emplace(&o);
    if (made) {
      UiParts& p = it->second;
      p.rect = o.get<RectTransform>();
      p.button = o.get<Button>();
      p.animation = o.get<Animation>();
      p.field = o.get<InputField>();
      for (auto& c : o.components()) {
        if (auto* img = dynamic_cast<const Image*>(c.get())) p.graphics.push_back(img), p.isText.push_back(false);
        else if (auto* t = dynamic_cast<const Text*>(c.get())) p.graphics.push_back(t), p.isText.push_back(true);
      }
    }
    return it->second;
  }

 private:
  std::unordered_map<const Object*, UiParts> parts_;
  uint64_t root_ = 0, version_ = 0;
};
UiPartsCache& uiParts() {
  static UiPartsCache cache;
  return cache;
}

struct UiBuilder {
  Engine& engine;
  glm::vec2 drawable;
  UiDrawList& out;
  float scale;
  const Text* editing = nullptr;  // the text of the field being typed in

  // Layout measures from the bottom edge and the window from the top, so the rectangle's top edge
  // becomes its window y. With scale 2 and a height of 1080, a box at y 100 that is 50 high lands
  // at 1080 - 300 = 780.
  UiRect toWindow(const hb::UiRect& r) const {
    return {r.min.x * scale, drawable.y - (r.min.y + r.size.y) * scale, r.size.x * scale, r.size.y * scale};
  }

  static TextAlignH alignH(Align a) {
    switch (a) {
      case Align::TopLeft: case Align::Left: case Align::BottomLeft: return TextAlignH::Left;
      case Align::TopRight: case Align::Right: case Align::BottomRight: return TextAlignH::Right;
      default: return TextAlignH::Center;
    }
  }
  static TextAlignV alignV(Align a) {
    switch (a) {
      case Align::TopLeft: case Align::Top: case Align::TopRight: return TextAlignV::Top;
      case Align::BottomLeft: case Align::Bottom: case Align::BottomRight: return TextAlignV::Bottom;
      default: return TextAlignV::Middle;
    }
  }

  // Named icons are drawn as glyphs of the system font.
  static const char* iconGlyph(std::string_view sprite) {
    if (sprite == "horse") return "\u265E";
    if (sprite == "heart") return "\u2665";
    if (sprite == "star") return "\u2605";
    if (sprite == "coin") return "\u25CF";
    if (sprite == "diamond") return "\u25C6";
    if (sprite == "pause") return "\u2016";
    if (sprite == "camera") return "\u25A3";
    if (sprite == "jump") return "\u21E7";
    if (sprite == "run") return "\u00BB";
    if (sprite == "home") return "\u2302";
    if (sprite == "restart") return "\u21BB";
    if (sprite == "video") return "\u25B6";
    if (sprite == "left") return "\u276E";
    if (sprite == "right") return "\u276F";
    if (sprite == "back") return "\u2190";
    if (sprite == "close") return "\u2715";
    if (sprite == "music") return "\u266A";
    if (sprite == "gear") return "\u2699";
    if (sprite == "info") return "\u2139";
    if (sprite == "apps") return "\u2630";
    if (sprite == "flag") return "\u2691";
    if (sprite == "trophy") return "\u265B";
    if (sprite == "check") return "\u2714";
    // A direction among eight, clockwise from straight up (the ride guide's arrow).
    if (sprite.size() == 6 && sprite.substr(0, 5) == "arrow" && sprite[5] >= '0' && sprite[5] <= '7') {
      // The check above limits the digit to 0..7, so the index stays inside the table: "arrow2"
      // points right and "arrow4" straight down.
      static const char* const arrows[8] = {"\u2191", "\u2197", "\u2192", "\u2198", "\u2193", "\u2199", "\u2190", "\u2196"};
      return arrows[sprite[5] - '0'];
    }
    // An unknown name shows as a filled square instead of vanishing.
    return "\u25A0";
  }

  // The button's tint multiplies into images only; texts are drawn in their own colour.
  void image(const Image& img, const UiRect& r, glm::vec4 tint) {
    glm::vec4 col = img.color * tint;
    if (img.shape == ImageShape::Icon) {
      out.text(r, iconGlyph(img.sprite), r.h * 0.9f, col, TextAlignH::Center, TextAlignV::Middle);
      return;
    }
    // Corner radii are capped at half the shorter side, so opposite corners cannot overlap. An 80
    // by 40 circle image gets radius 20 and comes out as a pill.
    float radius = img.shape == ImageShape::Circle ? std::min(r.w, r.h) * 0.5f
                   : img.shape == ImageShape::Rounded ? std::min(img.cornerRadius * scale, std::min(r.w, r.h) * 0.5f)
                                                 : 0.0f;
    if (img.fillMethod == FillMethod::None) {
      out.rect(r, col, radius);
    } else {
      FillDirection dir = img.fillMethod == FillMethod::Vertical ? FillDirection::Vertical : FillDirection::Horizontal;
      out.image(r, col, img.fillAmount(), dir, radius);
    }
  }

  // Draws a parent before its children, so children land on top. An inactive object hides its
  // whole subtree, while one without a RectTransform draws nothing but still passes the walk on.
  void walk(const Object& o) {
    if (!o.activeSelf()) return;
    const UiParts& parts = uiParts().of(o);
    if (auto* rt = parts.rect) {
      UiRect r = toWindow(rt->rect());
      glm::vec4 tint(1.0f);
      if (auto* b = parts.button; b && b->isActiveAndEnabled()) tint = b->tint();
      // A switched-on "pulse" animation draws a breathing glow behind the control (the level
      // map's newest level).
      if (auto* a = parts.animation; a && a->isActiveAndEnabled() && a->clip == "pulse") {
        // Swings between 0 and 1 about once every 1.26 seconds (2 pi / 5).
        float beat = 0.5f + 0.5f * std::sin(static_cast<float>(engine.clock.realTime) * 5.0f);
        // The glow reaches 12 to 22 percent of the shorter side beyond the control, so 12 to 22
        // pixels for one 100 pixels high.
        float grow = (0.12f + 0.1f * beat) * std::min(r.w, r.h);
        UiRect glow{r.x - grow, r.y - grow, r.w + 2 * grow, r.h + 2 * grow};
        out.rect(glow, {1.0f, 0.92f, 0.45f, 0.35f + 0.4f * beat}, std::min(glow.w, glow.h) * 0.5f);
      }
      for (size_t i = 0; i < parts.graphics.size(); ++i) {
        const Graphic* g = parts.graphics[i];
        if (!g->isActiveAndEnabled()) continue;
        if (!parts.isText[i]) image(*static_cast<const Image*>(g), r, tint);
        else if (auto* t = static_cast<const Text*>(g); !t->text.empty()) {
          const FittedText& shown = engine.ui.fit(*t, t == editing);
          out.text(r, shown.text, shown.fontSize * scale, t->color, alignH(t->alignment),
                   alignV(t->alignment), t->bold);
        }
      }
      if (auto* f = parts.field; f && f->focused()) {
        // The text may sit on another object, so its own rectangle places the caret. It is fitted
        // with the same flag the walk uses for the edited text, which keeps caret and letters
        // aligned. An empty field gets a caret too, although its text is skipped above.
        Text* shown = f->textComponent.get();
        if (shown && shown->object().activeInHierarchy()) {
          auto* srt = shown->object().get<RectTransform>();
          // After the last character shown: the field shows the end of what was typed.
          const FittedText& typed = engine.ui.fit(*shown, true);
          int end = static_cast<int>(typed.text.size());
          out.caret(toWindow(srt->rect()), typed.text, end, typed.fontSize * scale, shown->color,
                    alignH(shown->alignment), alignV(shown->alignment), shown->bold);
        }
      }
    }
    for (auto& ch : o.children()) walk(*ch);
  }

  // Works directly in window pixels with y down, so nothing here goes through toWindow. The
  // full-screen ad comes last and covers the other two.
  void ads() {
    AdView v = engine.ads->view();
    const glm::vec4 adBack{0.97f, 0.97f, 0.95f, 1.0f}, adInk{0.2f, 0.2f, 0.25f, 1.0f}, accent{0.1f, 0.55f, 0.95f, 1.0f};
    float s = scale;
    if (v.banner) {
      UiRect r{drawable.x * 0.5f - 364 * s, 0, 728 * s, 90 * s};
      out.rect(r, adBack, 6 * s);
      out.text({r.x + 16 * s, r.y, r.w - 32 * s, r.h}, "AD  \u00B7  Saddle up at Willow Creek Stables!", 34 * s, adInk,
               TextAlignH::Center, TextAlignV::Middle);
    }
    if (v.mediumRect) {
      UiRect r = *v.mediumRect == AdPosition::Top ? UiRect{drawable.x * 0.5f - 300 * s, 30 * s, 600 * s, 500 * s}
                                                  : UiRect{60 * s, drawable.y * 0.5f - 250 * s, 600 * s, 500 * s};
      out.rect(r, adBack, 10 * s);
      out.rect({r.x, r.y, r.w, 60 * s}, accent, 10 * s);
      out.text({r.x, r.y, r.w, 60 * s}, "Sponsored", 32 * s, {1, 1, 1, 1}, TextAlignH::Center);
      // The body starts 80 units down, clear of the 60-unit header strip, and ends 20 above the
      // lower edge.
      out.text({r.x, r.y + 80 * s, r.w, r.h - 100 * s}, "Golden Oats\n\u2605\u2605\u2605\u2605\u2605\nYour horse will love it", 40 * s,
               adInk, TextAlignH::Center, TextAlignV::Middle).wrap = true;
    }
    if (v.fullScreen != FullScreenAd::None) {
      out.rect({0, 0, drawable.x, drawable.y}, {0.05f, 0.06f, 0.1f, 0.96f});
      std::string title = v.fullScreen == FullScreenAd::Rewarded ? "Watch to earn your reward"
                          : v.fullScreen == FullScreenAd::AppOpen ? "Welcome back, rider!"
                                                                  : "Try Pony Pals Puzzle!";
      out.text({0, drawable.y * 0.3f, drawable.x, 120 * s}, title, 80 * s, {1, 1, 1, 1}, TextAlignH::Center);
      out.text({0, drawable.y * 0.5f, drawable.x, 80 * s}, "An ad from the local ad simulator", 40 * s, {0.8f, 0.8f, 0.85f, 1},
               TextAlignH::Center);
      if (v.fullScreen == FullScreenAd::Rewarded)
        out.text({0, drawable.y * 0.62f, drawable.x, 100 * s}, fmt::format("Reward in {} s", v.rewardedCountdown), 60 * s,
                 {1.0f, 0.8f, 0.3f, 1}, TextAlignH::Center);
      UiRect c = adCloseButton(drawable);
      out.rect(c, {1, 1, 1, 0.9f}, c.w * 0.5f);
      out.text(c, "\u2715", c.h * 0.6f, {0.1f, 0.1f, 0.1f, 1}, TextAlignH::Center, TextAlignV::Middle);
    }
  }
};

}  // namespace

UiRect adCloseButton(glm::vec2 drawable) {
  // Follows the window height alone, not the UI scale. At 1080 the button is 100 pixels wide and
  // ends 50 from the right edge; below 324 pixels the floor of 0.3 stops it shrinking further.
  float s = std::max(drawable.y / 1080.0f, 0.3f);
  return {drawable.x - 150 * s, 40 * s, 100 * s, 100 * s};
}

void buildUi(Engine& engine, glm::vec2 drawable, UiDrawList& out) {
  out.clear();
  UiBuilder b{engine, drawable, out, engine.ui.scale()};
  // Has to be set before the walk, which compares each text with it.
  if (InputField* f = engine.ui.focusedField()) b.editing = f->textComponent.get();
  if (Scene* scene = engine.scene())
    for (Canvas* c : engine.ui.canvases(*scene))
      if (c->isActiveAndEnabled()) b.walk(c->object());
  b.ads();
}

}  // namespace hb::fe
