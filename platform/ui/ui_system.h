#pragma once
// Lays out every canvas of a scene for the window, and routes the pointer: a press goes to the
// topmost active raycast target; drags and the release go to whatever took the press; a click is
// a release over the control that was pressed. Presses that hit no UI go to world listeners
// (the camera drag, stroking a horse).
#include "platform/core/events.h"
#include "platform/core/ref.h"
#include "platform/ui/text_fit.h"
#include "platform/ui/widgets.h"

#include <glm/glm.hpp>

#include <functional>
#include <optional>
#include <vector>

namespace hb {

class Scene;

class UiSystem {
 public:
  void setWindowSize(glm::vec2 pixels) { window_ = pixels; }
  glm::vec2 windowSize() const { return window_; }
  // The canvas size in canvas units for the current window (1920 x 1080 at 16:9).
  glm::vec2 canvasSize() const;
  float scale() const;  // window pixels per canvas unit
  // Window pixels (origin top left, y down) to canvas units (origin bottom left, y up), and back.
  glm::vec2 toCanvas(glm::vec2 windowPixels) const;
  glm::vec2 toWindow(glm::vec2 canvasPoint) const;

  // Lays out the active canvases; a canvas switched on is laid out as it comes on.
  void layout(Scene& scene);
  void layoutCanvas(Canvas& canvas) const;

  // What a Text shows in its box as last laid out: shrunk or cut with "…" when it does not fit.
  // `keepEnd` for the text of a field being typed in.
  const FittedText& fit(const Text& text, bool keepEnd = false) const;
  // How text is measured (canvas units); the front end sets its font's measure, and an empty
  // function goes back to the estimate.
  void setTextWidth(TextWidth width) {
    textWidth_ = width ? std::move(width) : TextWidth(estimateTextWidth);
    measure_ = nextMeasure();
  }
  // Canvases in draw order (back to front).
  std::vector<Canvas*> canvases(Scene& scene) const;
  // The object of the topmost visible raycast target under a canvas point, or nullptr.
  Object* hitTest(Scene& scene, glm::vec2 canvasPoint) const;
  // The object that would take a press at this point (the hit or its nearest pointer-handling parent).
  Object* pressTarget(Scene& scene, glm::vec2 canvasPoint) const;

  void pointerDown(Scene& scene, glm::vec2 canvasPoint, int pointerId = 0);
  void pointerMove(Scene& scene, glm::vec2 canvasPoint, int pointerId = 0);
  void pointerUp(Scene& scene, glm::vec2 canvasPoint, int pointerId = 0);
  bool pointerIsDown() const { return down_; }

  // The world object under a canvas point, for presses that hit no UI (the engine picks with
  // the scene's camera and physics; unset, world listeners get no object).
  std::function<std::optional<WorldHit>(glm::vec2 canvasPoint)> worldPicker;

  // Components that take presses on no UI (registered while enabled).
  void addWorldListener(Component* c);
  void removeWorldListener(Component* c);

  InputField* focusedField() const { return focused_.get(); }
  void focus(InputField* f);
  void typeText(std::string_view utf8);
  void backspace();
  void submit();

  // Forgets every per-scene reference (a scene change).
  void reset();

 private:
  glm::vec2 window_{1280.0f, 720.0f};
  TextWidth textWidth_ = estimateTextWidth;
  // Tells the fits of one measuring function from another's (kept on each Text); unique across
  // every UiSystem, so a Text fitted by another never reads a stale fit.
  static uint64_t nextMeasure() {
    static uint64_t last = 0;
    return ++last;
  }
  uint64_t measure_ = nextMeasure();
  bool down_ = false;
  Ref<Object> pressed_;
  bool pressedIsWorld_ = false;
  PointerEvent event_;
  std::vector<Ref<Component>> world_;
  void pickWorld();
  Ref<InputField> focused_;
  // The scene's canvases, found again only when the scene's objects change.
  mutable std::vector<Ref<Canvas>> canvasCache_;
  mutable const Scene* cachedScene_ = nullptr;
  mutable uint64_t cachedVersion_ = 0;
};

}  // namespace hb
