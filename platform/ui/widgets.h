#pragma once
// The UI model: a canvas on a 1920 x 1080 reference, anchored rectangles, and the widgets the game
// uses. Positions are canvas units with the origin at the bottom left and y up. Layout lives here,
// so a headless run knows where every button is; the front end only draws.
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/ui/call_binding.h"
#include "platform/ui/text_fit.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace hb {

struct UiRect {
  glm::vec2 min{0.0f};
  glm::vec2 size{0.0f};
  glm::vec2 max() const { return min + size; }
  glm::vec2 center() const { return min + size * 0.5f; }
  bool contains(glm::vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y; }
};

class RectTransform : public Component {
 public:
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 anchoredPosition{0.0f};
  glm::vec2 sizeDelta{100.0f};

  static void reflect(ClassBuilder<RectTransform>& c);

  // The rectangle in canvas units, as of the last layout.
  const UiRect& rect() const { return rect_; }
  // The pivot's point in canvas units.
  glm::vec2 worldPoint() const { return rect_.min + rect_.size * pivot; }
  // Moves the pivot to a canvas point (updates anchoredPosition).
  void setWorldPoint(glm::vec2 p);
  // Lays this rectangle out inside its parent's rectangle; active children follow. A branch that
  // is switched off keeps its last rectangles and is laid out again the moment it is switched on.
  void layout(const UiRect& parent);
  void onEnable() override;

 private:
  UiRect rect_;
  UiRect parent_;
  // The children's rectangles, found again only when the scene's objects or components change.
  std::vector<RectTransform*> childRects_;
  const Scene* childRectsScene_ = nullptr;
  uint64_t childRectsVersion_ = 0;
  const std::vector<RectTransform*>& childRects();
};

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public Component {
 public:
  glm::vec2 referenceResolution{1920.0f, 1080.0f};
  float matchWidthOrHeight = 0.5f;
  int sortingOrder = 0;

  static void reflect(ClassBuilder<Canvas>& c);

  // Window pixels per canvas unit, and the canvas size in its own units, for a window.
  float scaleFor(glm::vec2 window) const;
  glm::vec2 sizeFor(glm::vec2 window) const { return window / scaleFor(window); }
};

enum class Align { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
enum class FillMethod { None, Horizontal, Vertical, Radial };
enum class ImageShape { Rect, Rounded, Circle, Icon };

// Anything drawn: a colour and whether it catches the pointer.
class Graphic : public Component {
 public:
  glm::vec4 color{1.0f};
  bool raycastTarget = true;
  static void reflect(ClassBuilder<Graphic>& c);
  // Active, not transparent, with an area.
  bool visible() const;
};

class Image : public Graphic {
 public:
  ImageShape shape = ImageShape::Rounded;
  float cornerRadius = 16.0f;
  std::string sprite;  // a named icon the front end draws ("coin", "heart", "horse", ...)
  FillMethod fillMethod = FillMethod::None;
  bool fillFromEnd = false;

  static void reflect(ClassBuilder<Image>& c);
  // Read through the clamp too: a scene file fills the field directly, past the ends or not.
  float fillAmount() const { return std::clamp(fillAmount_, 0.0f, 1.0f); }
  // The fill stays within 0..1: code adds past the ends and compares with 0 and 1.
  void setFillAmount(float f);
  float& fillAmountRef() { return fillAmount_; }

 private:
  float fillAmount_ = 1.0f;
};

class Text : public Graphic {
 public:
  std::string text;
  float fontSize = 40.0f;
  Align alignment = Align::Center;
  bool bold = false;
  Text() { raycastTarget = false; }
  static void reflect(ClassBuilder<Text>& c);

 private:
  friend class UiSystem;
  // The last fit (UiSystem::fit) and what it was made from: a text that did not change in its
  // box is not measured again every frame.
  struct Fit {
    std::string text;
    float fontSize = 0.0f, box = 0.0f, scale = 0.0f;
    bool bold = false, keepEnd = false;
    uint64_t measure = 0;  // which measuring function made it; 0 before the first fit
    FittedText result;
  };
  mutable Fit lastFit_;
};

// What a button means on its screen, for the keys and pad buttons that press it without a touch
// (platform/ui/controls.h): Enter confirms, Escape resumes, pauses or goes back, Shift runs.
enum class ControlRole { None, Confirm, Back, Pause, Resume, Run };

class Button : public Component {
 public:
  bool interactable = true;
  std::vector<CallBinding> onClick;
  ControlRole role = ControlRole::None;
  glm::vec4 normalColor{1.0f};
  glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  glm::vec4 disabledColor{0.6f, 0.6f, 0.6f, 0.55f};

  static void reflect(ClassBuilder<Button>& c);
  bool handlesPointer() const override { return true; }
  void onPointerDown(const PointerEvent&) override;
  void onPointerUp(const PointerEvent&) override;
  void onPointerClick(const PointerEvent&) override;
  bool pressed() const { return pressed_; }
  // The colour the button's image shows now.
  glm::vec4 tint() const;
  // Runs every binding, in order (a click).
  void click();

 private:
  bool pressed_ = false;
};

class InputField : public Component {
 public:
  Ref<Text> textComponent;
  Ref<Text> placeholder;
  int characterLimit = 0;  // 0: no limit
  bool interactable = true;
  std::vector<CallBinding> onEndEdit;

  static void reflect(ClassBuilder<InputField>& c);
  bool handlesPointer() const override { return true; }
  void onPointerClick(const PointerEvent&) override;
  const std::string& text() const { return text_; }
  void setText(std::string t);
  // Typed text from the keyboard while focused.
  void type(std::string_view utf8);
  void backspace();
  void submit();
  bool focused() const { return focused_; }
  void setFocused(bool f);
  void start() override { setText(text_); }

 private:
  std::string text_;
  bool focused_ = false;
};

// A scene-wired list of actions run on pointer events of its object.
class EventTrigger : public Component {
 public:
  std::vector<CallBinding> pointerDown, drag, pointerUp, pointerClick;
  static void reflect(ClassBuilder<EventTrigger>& c);
  bool handlesPointer() const override { return true; }
  void onPointerDown(const PointerEvent&) override { run(pointerDown); }
  void onDrag(const PointerEvent&) override { run(drag); }
  void onPointerUp(const PointerEvent&) override { run(pointerUp); }
  void onPointerClick(const PointerEvent&) override { run(pointerClick); }

 private:
  static void run(const std::vector<CallBinding>& v);
};

template <> struct EnumNames<Align> {
  static constexpr std::pair<const char*, Align> names[] = {
      {"TopLeft", Align::TopLeft}, {"Top", Align::Top}, {"TopRight", Align::TopRight},
      {"Left", Align::Left}, {"Center", Align::Center}, {"Right", Align::Right},
      {"BottomLeft", Align::BottomLeft}, {"Bottom", Align::Bottom}, {"BottomRight", Align::BottomRight}};
};
template <> struct EnumNames<FillMethod> {
  static constexpr std::pair<const char*, FillMethod> names[] = {
      {"None", FillMethod::None}, {"Horizontal", FillMethod::Horizontal}, {"Vertical", FillMethod::Vertical},
      {"Radial", FillMethod::Radial}};
};
template <> struct EnumNames<ControlRole> {
  static constexpr std::pair<const char*, ControlRole> names[] = {
      {"None", ControlRole::None}, {"Confirm", ControlRole::Confirm}, {"Back", ControlRole::Back},
      {"Pause", ControlRole::Pause}, {"Resume", ControlRole::Resume}, {"Run", ControlRole::Run}};
};
template <> struct EnumNames<ImageShape> {
  static constexpr std::pair<const char*, ImageShape> names[] = {
      {"Rect", ImageShape::Rect}, {"Rounded", ImageShape::Rounded}, {"Circle", ImageShape::Circle}, {"Icon", ImageShape::Icon}};
};

}  // namespace hb
