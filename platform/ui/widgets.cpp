/*
 * Turns anchors and offsets into rectangles and gives the widgets their behaviour. Layout runs
 * from the canvas down: each RectTransform computes its own rectangle, then hands it to its active
 * children, and one that is switched on re-enters the same path. Buttons, fields and triggers
 * receive pointer calls from UiSystem and answer by running their wired bindings. Those lists are
 * copied before they run, because a binding can change or remove the widget that holds them.
 */
#include "platform/ui/widgets.h"

#include "platform/core/engine_services.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <cmath>

namespace hb {

void RectTransform::reflect(ClassBuilder<RectTransform>& c) {
  c.field("anchorMin", &RectTransform::anchorMin)
      .field("anchorMax", &RectTransform::anchorMax)
      .field("pivot", &RectTransform::pivot)
      .field("anchoredPosition", &RectTransform::anchoredPosition)
      .field("sizeDelta", &RectTransform::sizeDelta);
}

// Example: in a 1920 x 1080 parent, the default anchors and pivot of 0.5 with `sizeDelta` 100 put
// the pivot at (960, 540) and `min` at (910, 490). With anchors 0 and 1 and `sizeDelta` -40 it
// stretches to 1880 x 1040, a margin of 20 on each side.
void RectTransform::layout(const UiRect& parent) {
  // Kept so that `setWorldPoint` can lay out again without asking the parent.
  parent_ = parent;
  glm::vec2 aMin = parent.min + anchorMin * parent.size;
  glm::vec2 aMax = parent.min + anchorMax * parent.size;
  glm::vec2 size = (aMax - aMin) + sizeDelta;
  glm::vec2 reference = aMin + (aMax - aMin) * pivot;
  glm::vec2 pivotPoint = reference + anchoredPosition;
  // A negative `sizeDelta` larger than the anchored span would turn the rectangle inside out; it
  // collapses to zero size at the pivot instead.
  rect_.size = glm::max(size, glm::vec2(0.0f));
  rect_.min = pivotPoint - rect_.size * pivot;
  for (RectTransform* rt : childRects())
    if (rt->object().activeSelf()) rt->layout(rect_);
}

// These are raw pointers, good only while the scene's version stands still. Outside a scene there
// is no version to compare, so the list is rebuilt on every call.
const std::vector<RectTransform*>& RectTransform::childRects() {
  const Scene* scene = hasObject() ? object().scene() : nullptr;
  if (!scene || scene != childRectsScene_ || scene->version() != childRectsVersion_) {
    childRects_.clear();
    if (hasObject())
      for (auto& ch : object().children())
        if (auto* rt = ch->get<RectTransform>()) childRects_.push_back(rt);
    childRectsScene_ = scene;
    childRectsVersion_ = scene ? scene->version() : 0;
  }
  return childRects_;
}

void RectTransform::onEnable() {
  // Switched on (or on again): take the place in the parent's rectangle as it is now, so the
  // branch is never drawn or hit where it was when it went off.
  const Object* up = object().parent();
  if (const RectTransform* parent = up ? up->get<RectTransform>() : nullptr) {
    layout(parent->rect());
  } else if (Canvas* canvas = object().get<Canvas>(); canvas && object().scene() && object().scene()->engine()) {
    engine().ui.layoutCanvas(*canvas);
  } else if (Canvas* holder = up ? up->get<Canvas>() : nullptr; holder && object().scene() && object().scene()->engine()) {
    engine().ui.layoutCanvas(*holder);  // a top rectangle of a canvas that has none of its own
  }
}

// Solves the placement in `layout` for `anchoredPosition`: centred anchors in a 1920 x 1080 parent
// and p = (1000, 600) give (40, 60). It uses the parent rectangle of the last layout, so one must
// have run before.
void RectTransform::setWorldPoint(glm::vec2 p) {
  glm::vec2 aMin = parent_.min + anchorMin * parent_.size;
  glm::vec2 aMax = parent_.min + anchorMax * parent_.size;
  glm::vec2 reference = aMin + (aMax - aMin) * pivot;
  anchoredPosition = p - reference;
  layout(parent_);
}

void Canvas::reflect(ClassBuilder<Canvas>& c) {
  c.field("referenceResolution", &Canvas::referenceResolution)
      .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .field("sortingOrder", &Canvas::sortingOrder);
}

// With the default match of 0.5 the result is the geometric mean of both ratios: a 3840 x 1080
// window has ratios 2 and 1, giving about 1.414. Match 0 follows the width alone, 1 the height
// alone. Sides below one pixel count as 1, which keeps the logarithm finite.
float Canvas::scaleFor(glm::vec2 window) const {
  // Matches width and height in log space, so any phone aspect keeps the layout's proportions.
  float lw = std::log2(std::max(window.x, 1.0f) / referenceResolution.x);
  float lh = std::log2(std::max(window.y, 1.0f) / referenceResolution.y);
  return std::exp2(lw + (lh - lw) * matchWidthOrHeight);
}

void Graphic::reflect(ClassBuilder<Graphic>& c) {
  c.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
}

// Hit testing does not ask this: a fully transparent graphic can still catch the pointer.
bool Graphic::visible() const {
  if (!isActiveAndEnabled() || color.a <= 0.0f) return false;
  auto* rt = object().get<RectTransform>();
  return rt && rt->rect().size.x > 0.0f && rt->rect().size.y > 0.0f;
}

void Image::reflect(ClassBuilder<Image>& c) {
  c.inherit<Graphic>()
      .field("shape", &Image::shape)
      .field("cornerRadius", &Image::cornerRadius)
      .field("sprite", &Image::sprite)
      .field("fillMethod", &Image::fillMethod)
      .field("fillFromEnd", &Image::fillFromEnd)
      .field("fillAmount", &Image::fillAmount_);
}

void Image::setFillAmount(float f) { fillAmount_ = std::clamp(f, 0.0f, 1.0f); }

void Text::reflect(ClassBuilder<Text>& c) {
  c.inherit<Graphic>()
      .field("text", &Text::text)
      .field("fontSize", &Text::fontSize)
      .field("alignment", &Text::alignment)
      .field("bold", &Text::bold);
}

void Button::reflect(ClassBuilder<Button>& c) {
  c.field("interactable", &Button::interactable)
      .field("onClick", &Button::onClick)
      .field("role", &Button::role)
      .field("normalColor", &Button::normalColor)
      .field("pressedColor", &Button::pressedColor)
      .field("disabledColor", &Button::disabledColor);
}

// A disabled button never looks pressed. The release comes here even when the pointer has left the
// button, so the pressed look does not stick.
void Button::onPointerDown(const PointerEvent&) { pressed_ = interactable; }
void Button::onPointerUp(const PointerEvent&) { pressed_ = false; }
void Button::onPointerClick(const PointerEvent&) {
  if (interactable) click();
}

// Does not look at `interactable`; `onPointerClick` does that, and a direct caller must decide for
// itself.
void Button::click() {
  // A binding may end the scene or switch this button off: copy the list first.
  std::vector<CallBinding> calls = onClick;
  for (auto& b : calls) {
    // A non-empty result is an error text. It is logged and the remaining bindings still run.
    std::string e = b.invoke();
    if (!e.empty()) log::warn("ui", "button {}: {}", hasObject() ? object().path() : "?", e);
  }
}

glm::vec4 Button::tint() const {
  if (!interactable) return disabledColor;
  return pressed_ ? pressedColor : normalColor;
}

void InputField::reflect(ClassBuilder<InputField>& c) {
  c.field("textComponent", &InputField::textComponent, Required)
      .field("placeholder", &InputField::placeholder)
      .field("characterLimit", &InputField::characterLimit)
      .field("interactable", &InputField::interactable)
      .field("onEndEdit", &InputField::onEndEdit)
      .field("text", &InputField::text_);
}

// Keeps the shown Text and the placeholder in step with `text_`; the placeholder is active only
// while the text is empty. `characterLimit` is not applied here, and `onEndEdit` does not run.
void InputField::setText(std::string t) {
  text_ = std::move(t);
  if (Text* shown = textComponent.get()) shown->text = text_;
  if (Text* ph = placeholder.get()) ph->object().setActive(text_.empty());
}

static size_t utf8Length(std::string_view s) {
  // Counts the bytes that start a character and skips continuation bytes (10xxxxxx): "é" is C3 A9
  // and counts as one.
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

void InputField::type(std::string_view utf8) {
  if (!interactable) return;
  std::string t = text_;
  for (size_t i = 0; i < utf8.size();) {
    // The lead byte tells how many bytes the character has, so a character is appended whole or
    // not at all when the limit is reached.
    size_t len = 1;
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0xF0) len = 4;
    else if (c >= 0xE0) len = 3;
    else if (c >= 0xC0) len = 2;
    if (c < 0x20 || c == 0x7F) {  // control characters are not text
      ++i;
      continue;
    }
    // Checked before each character: with a limit of 3, typing "abcd" into an empty field keeps
    // "abc" and drops the rest.
    if (characterLimit > 0 && utf8Length(t) >= static_cast<size_t>(characterLimit)) break;
    t.append(utf8.substr(i, len));
    i += len;
  }
  setText(std::move(t));
}

void InputField::backspace() {
  if (text_.empty()) return;
  std::string t = text_;
  // Steps back to the start of the last character, so no half of it remains: "aé" is 61 C3 A9, `i`
  // goes from 2 to 1, and "a" is left.
  size_t i = t.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80) --i;
  t.erase(i);
  setText(std::move(t));
}

void InputField::submit() {
  std::vector<CallBinding> calls = onEndEdit;
  for (auto& b : calls) {
    // The typed text goes into this copy, so the wired binding stays without an argument for the
    // next submit.
    CallBinding withText = b;
    // An operation that takes a text is given what was typed.
    Component* c = withText.target.get();
    const OperationInfo* op = c && c->classInfo() ? c->classInfo()->op(withText.op) : nullptr;
    // An argument set in the wiring wins; only an empty one is filled. `text_` is read for each
    // binding, so a later one sees a change made by an earlier one.
    if (op && op->arg == ArgKind::String && std::holds_alternative<std::monostate>(withText.arg)) withText.arg = text_;
    std::string e = withText.invoke();
    if (!e.empty()) log::warn("ui", "input field {}: {}", object().path(), e);
  }
}

// A field that is not interactable cannot gain focus, but it can always lose it.
void InputField::setFocused(bool f) { focused_ = f && interactable; }

// Sets this field's flag only. `UiSystem::focus` runs before this on a click, and it also takes
// the focus from the previous field.
void InputField::onPointerClick(const PointerEvent&) {
  if (interactable) setFocused(true);
}

void EventTrigger::reflect(ClassBuilder<EventTrigger>& c) {
  c.field("pointerDown", &EventTrigger::pointerDown)
      .field("drag", &EventTrigger::drag)
      .field("pointerUp", &EventTrigger::pointerUp)
      .field("pointerClick", &EventTrigger::pointerClick);
}

void EventTrigger::run(const std::vector<CallBinding>& v) {
  // The same guard as in `Button::click`: the trigger may be gone before the last binding runs.
  std::vector<CallBinding> calls = v;
  for (auto& b : calls) {
    std::string e = b.invoke();
    if (!e.empty()) log::warn("ui", "event trigger: {}", e);
  }
}

}  // namespace hb
