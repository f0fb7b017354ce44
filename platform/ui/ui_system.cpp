/*
 * Keeps the window size, finds a scene's canvases and lays them out, and turns pointer and key
 * input into calls on components. A press is hit-tested once; `pressed_` or `pressedIsWorld_` then
 * says who gets the drags and the release, and the release clears both. One `event_` lives through
 * the whole gesture, each step updating it. Hit tests read the rectangles the last layout left, so
 * lay out first. Handlers can change the scene, so targets are held as `Ref` and looked up again
 * before use.
 */
#include "platform/ui/ui_system.h"

#include "platform/core/scene.h"

#include <algorithm>

namespace hb {

glm::vec2 UiSystem::canvasSize() const { return window_ / scale(); }

// Measured against a default Canvas. A 1280 x 720 window gives 1280/1920 = 720/1080 = 2/3, so
// `canvasSize` is 1920 x 1080.
float UiSystem::scale() const {
  static const Canvas reference;
  return reference.scaleFor(window_);
}

// The flip is in pixels, so it comes before the division: in a 1280 x 720 window (640, 180)
// becomes (640, 540), then (960, 810). `toWindow` undoes the steps in reverse order.
glm::vec2 UiSystem::toCanvas(glm::vec2 px) const {
  return glm::vec2(px.x, window_.y - px.y) / scale();
}

glm::vec2 UiSystem::toWindow(glm::vec2 p) const {
  glm::vec2 w = p * scale();
  return {w.x, window_.y - w.y};
}

// The search is cached per scene and version, but the sort runs on every call, so a changed
// `sortingOrder` counts at once. An empty cache is searched again each time.
std::vector<Canvas*> UiSystem::canvases(Scene& scene) const {
  if (cachedScene_ != &scene || cachedVersion_ != scene.version() || canvasCache_.empty()) {
    canvasCache_.clear();
    for (Canvas* c : scene.all<Canvas>()) canvasCache_.emplace_back(c);
    cachedScene_ = &scene;
    cachedVersion_ = scene.version();
  }
  std::vector<Canvas*> out;
  out.reserve(canvasCache_.size());
  for (auto& r : canvasCache_)
    if (Canvas* c = r.get()) out.push_back(c);
  // Stable, so canvases of equal order keep the order the scene gave them and do not swap between
  // frames.
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

// The reference points into the Text's own `lastFit_`; the next fit of that Text with other inputs
// overwrites it. Without a RectTransform the box is 0, which `fitText` takes as no limit.
const FittedText& UiSystem::fit(const Text& text, bool keepEnd) const {
  const auto* rt = text.hasObject() ? text.object().get<RectTransform>() : nullptr;
  const float box = rt ? rt->rect().size.x : 0.0f;
  const float s = scale();  // the front end's measure is in window pixels
  Text::Fit& f = text.lastFit_;
  // Every input of the fit is compared. Measure numbers start at 1 and a new Text holds 0, so its
  // first fit is always computed.
  if (f.measure != measure_ || f.text != text.text || f.fontSize != text.fontSize || f.bold != text.bold ||
      f.box != box || f.scale != s || f.keepEnd != keepEnd) {
    f.result = fitText(text.text, text.fontSize, text.bold, box, textWidth_, keepEnd);
    f.text = text.text;
    f.fontSize = text.fontSize;
    f.bold = text.bold;
    f.box = box;
    f.scale = s;
    f.keepEnd = keepEnd;
    f.measure = measure_;
  }
  return f.result;
}

void UiSystem::layout(Scene& scene) {
  for (Canvas* c : canvases(scene))
    if (c->object().activeInHierarchy()) layoutCanvas(*c);
}

void UiSystem::layoutCanvas(Canvas& c) const {
  UiRect full{{0.0f, 0.0f}, c.sizeFor(window_)};
  // The canvas's own rectangle is forced to cover the window, whatever values it had. With zero
  // anchors in a parent of no size, its size is just `sizeDelta`, placed at the origin.
  if (auto* rt = c.object().get<RectTransform>()) {
    rt->anchorMin = {0, 0};
    rt->anchorMax = {0, 0};
    rt->pivot = {0, 0};
    rt->anchoredPosition = {0, 0};
    rt->sizeDelta = full.size;
    rt->layout({{0, 0}, {0, 0}});
  } else {
    for (auto& ch : c.object().children())
      if (auto* r = ch->get<RectTransform>(); r && ch->activeSelf()) r->layout(full);
  }
}

// Depth first, parents before children: the last hit is drawn on top.
static void hitWalk(const Object& o, glm::vec2 p, Object*& hit) {
  // An inactive object hides its whole branch from the pointer.
  if (!o.activeSelf()) return;
  if (auto* rt = o.get<RectTransform>(); rt && rt->rect().contains(p)) {
    for (auto& c : o.components()) {
      auto* g = dynamic_cast<Graphic*>(c.get());
      if (g && g->raycastTarget && g->isActiveAndEnabled()) {
        hit = const_cast<Object*>(&o);
        break;
      }
    }
  }
  // Children are tried even when the point is outside this rectangle, so a child that sticks out
  // can still be hit.
  for (auto& ch : o.children()) hitWalk(*ch, p, hit);
}

Object* UiSystem::hitTest(Scene& scene, glm::vec2 p) const {
  Object* hit = nullptr;
  for (Canvas* c : canvases(scene))
    if (c->isActiveAndEnabled()) hitWalk(c->object(), p, hit);
  return hit;
}

// `interactable` plays no part here: a disabled button still takes the press, and it does not pass
// to a parent.
static bool hasPointerHandler(const Object& o) {
  for (auto& c : o.components())
    if (c->handlesPointer() && c->isActiveAndEnabled()) return true;
  return false;
}

Object* UiSystem::pressTarget(Scene& scene, glm::vec2 p) const {
  for (Object* o = hitTest(scene, p); o; o = o->parent())
    if (hasPointerHandler(*o)) return o;
  return nullptr;
}

template <typename F>
static void eachHandler(Object& o, F f) {
  // Collected before the first call, because a handler may add or remove components. Each is
  // checked again at its turn, so one switched off by an earlier handler is skipped.
  std::vector<Ref<Component>> refs;
  for (auto& c : o.components())
    if (c->handlesPointer()) refs.emplace_back(c.get());
  for (auto& r : refs)
    if (Component* c = r.get(); c && c->isActiveAndEnabled()) f(*c);
}

void UiSystem::pickWorld() {
  // Cleared first, so a pick that finds nothing does not leave the previous object in the event.
  event_.worldObject = nullptr;
  event_.worldPoint = glm::vec3(0.0f);
  if (!worldPicker) return;
  if (std::optional<WorldHit> hit = worldPicker(event_.position)) {
    event_.worldObject = hit->object;
    event_.worldPoint = hit->point;
  }
}

void UiSystem::pointerDown(Scene& scene, glm::vec2 p, int id) {
  event_ = PointerEvent{id, p, {0, 0}, p, nullptr};
  down_ = true;
  Object* hit = hitTest(scene, p);
  Object* target = nullptr;
  for (Object* o = hit; o; o = o->parent())
    if (hasPointerHandler(*o)) {
      target = o;
      break;
    }
  // A press anywhere else ends typing in a field.
  if (InputField* f = focused_.get(); f && (!target || target->get<InputField>() != f)) f->setFocused(false);
  if (target) {
    pressed_ = target;
    pressedIsWorld_ = false;
    eachHandler(*target, [&](Component& c) { c.onPointerDown(event_); });
  } else if (!hit) {
    // No UI under the point: the world listeners own this gesture until the release.
    pressed_ = nullptr;
    pressedIsWorld_ = true;
    pickWorld();
    // Iterates a copy, since a listener may register or unregister during the call.
    auto listeners = world_;
    for (auto& r : listeners)
      if (Component* c = r.get(); c && c->isActiveAndEnabled()) c->onPointerDown(event_);
  } else {
    // UI was hit but nothing there handles pointers. The press is swallowed, so dragging on a
    // plain panel does not reach the world.
    pressed_ = nullptr;
    pressedIsWorld_ = false;
  }
}

void UiSystem::pointerMove(Scene&, glm::vec2 p, int id) {
  if (!down_) return;
  event_.pointerId = id;
  // Taken before `position` is overwritten: from x 100 to 130 the delta is 30, counted from the
  // last event and not from the press.
  event_.delta = p - event_.position;
  event_.position = p;
  if (Object* o = pressed_.get()) {
    eachHandler(*o, [&](Component& c) { c.onDrag(event_); });
  } else if (pressedIsWorld_) {
    pickWorld();
    auto listeners = world_;
    for (auto& r : listeners)
      if (Component* c = r.get(); c && c->isActiveAndEnabled()) c->onDrag(event_);
  }
}

void UiSystem::pointerUp(Scene& scene, glm::vec2 p, int id) {
  if (!down_) return;
  down_ = false;
  event_.pointerId = id;
  event_.delta = p - event_.position;
  event_.position = p;
  if (Object* o = pressed_.get()) {
    // The release handlers may destroy the object or clear `pressed_`, so it is looked up again
    // through this before the click.
    Ref<Object> keep = o;
    eachHandler(*o, [&](Component& c) { c.onPointerUp(event_); });
    // A click is a release over the control that took the press.
    Object* now = keep.get();
    // Tested after the release handlers ran: a control they switched off gets no click. Using
    // `pressTarget` lets a release over a child of the control count.
    if (now && pressTarget(scene, p) == now) {
      if (auto* f = now->get<InputField>()) focus(f);
      eachHandler(*now, [&](Component& c) { c.onPointerClick(event_); });
    }
  } else if (pressedIsWorld_) {
    pickWorld();
    auto listeners = world_;
    for (auto& r : listeners)
      if (Component* c = r.get(); c && c->isActiveAndEnabled()) c->onPointerUp(event_);
  }
  pressed_ = nullptr;
  pressedIsWorld_ = false;
}

void UiSystem::addWorldListener(Component* c) {
  // Registering twice keeps one entry, moved to the end.
  removeWorldListener(c);
  world_.emplace_back(c);
}

void UiSystem::removeWorldListener(Component* c) {
  std::erase_if(world_, [c](const Ref<Component>& r) { return r.id() == c->id() || !r.get(); });
}

void UiSystem::focus(InputField* f) {
  if (InputField* old = focused_.get(); old && old != f) old->setFocused(false);
  focused_ = f;
  if (f) f->setFocused(true);
}

// A press elsewhere clears only the field's own flag and leaves `focused_` pointing at it, so both
// are checked.
void UiSystem::typeText(std::string_view utf8) {
  if (InputField* f = focused_.get(); f && f->focused()) f->type(utf8);
}

void UiSystem::backspace() {
  if (InputField* f = focused_.get(); f && f->focused()) f->backspace();
}

void UiSystem::submit() {
  if (InputField* f = focused_.get(); f && f->focused()) {
    // Focus goes before the bindings run, so one that focuses the field again is not undone.
    f->setFocused(false);
    f->submit();
  }
}

void UiSystem::reset() {
  canvasCache_.clear();
  // Without this, a new scene at the same address and version would match the old cache.
  cachedScene_ = nullptr;
  down_ = false;
  pressed_ = nullptr;
  pressedIsWorld_ = false;
  world_.clear();
  focused_ = nullptr;
}

}  // namespace hb
