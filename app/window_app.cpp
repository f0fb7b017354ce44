#include "app/window_app.h"

#include "frontend/audio.h"
#include "frontend/renderer.h"
#include "frontend/ui_renderer.h"
#include "frontend/screenshot.h"
#include "frontend/sound_view.h"
#include "frontend/window.h"
#include "frontend/world_view.h"
#include "platform/core/log.h"
#include "platform/services/ads.h"
#include "platform/store/progress_store.h"
#include "platform/ui/controls.h"
#include "platform/ui/widgets.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace hb {

using SteadyClock = std::chrono::steady_clock;

struct WindowApp::Impl {
  GameApp& game;
  fe::Window window;
  fe::Renderer renderer;
  fe::Audio audio;
  fe::SoundView sound{audio};
  // The screenshot key's larger pictures draw the frame once more at their own size.
  fe::GlScreenshotService screenshots{window, [this](glm::ivec2 size) { drawForCapture(size); }};
  fe::FrameScene frameScene;
  fe::UiDrawList ui;
  SDL_GameController* pad = nullptr;
  bool background = false;  // the window lost focus: the game waits, as a phone app does
  bool quit = false;
  SteadyClock::time_point last = SteadyClock::now();
  double logicMs = 0, renderMs = 0;
  std::string lastScene;
  glm::vec2 keyAxes{0.0f};

  explicit Impl(GameApp& g) : game(g) {}
  Engine& engine() { return game.engine(); }

  glm::vec2 drawable() const {
    glm::ivec2 d = window.drawableSize();
    return {static_cast<float>(std::max(d.x, 1)), static_cast<float>(std::max(d.y, 1))};
  }
  // Mouse coordinates are window points; the UI and the ad layer are laid out on drawable pixels.
  glm::vec2 toDrawable(int x, int y) const {
    glm::ivec2 w = window.windowSize();
    glm::vec2 d = drawable();
    return {x * d.x / std::max(w.x, 1), y * d.y / std::max(w.y, 1)};
  }
  glm::vec2 toCanvas(int x, int y) const { return game.engine().ui.toCanvas(toDrawable(x, y)); }

  // A key or pad button that stands for a control presses it, as the scenario runner's `key` does.
  void pressShortcut(std::string_view key) {
    if (Scene* s = engine().scene()) hb::pressShortcut(*s, engine().ui, key);
  }

  void updateKeyAxes() {
    const Uint8* k = SDL_GetKeyboardState(nullptr);
    float h = (k[SDL_SCANCODE_RIGHT] || k[SDL_SCANCODE_D] ? 1.0f : 0.0f) - (k[SDL_SCANCODE_LEFT] || k[SDL_SCANCODE_A] ? 1.0f : 0.0f);
    float v = (k[SDL_SCANCODE_UP] || k[SDL_SCANCODE_W] ? 1.0f : 0.0f) - (k[SDL_SCANCODE_DOWN] || k[SDL_SCANCODE_S] ? 1.0f : 0.0f);
    if (pad) {
      float px = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX) / 32767.0f;
      float py = -SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY) / 32767.0f;
      if (std::fabs(px) > 0.2f) h = std::clamp(px, -1.0f, 1.0f);
      if (std::fabs(py) > 0.2f) v = std::clamp(py, -1.0f, 1.0f);
    }
    engine().input.setDeviceAxis("Horizontal", h);
    engine().input.setDeviceAxis("Vertical", v);
  }

  void setBackground(bool b) {
    if (background == b) return;
    background = b;
    if (b) {
      game.engine().store->flush();
      log::info("app", "in the background: the game waits");
    }
  }

  void handle(const SDL_Event& e) {
    Engine& en = engine();
    AdService& ads = *en.ads;
    switch (e.type) {
      case SDL_QUIT: quit = true; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED) setBackground(true);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_RESTORED) setBackground(false);
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button != SDL_BUTTON_LEFT) break;
        if (ads.blocksGame()) {
          fe::UiRect c = fe::adCloseButton(drawable());
          glm::vec2 p = toDrawable(e.button.x, e.button.y);
          if (p.x >= c.x && p.x <= c.x + c.w && p.y >= c.y && p.y <= c.y + c.h) {
            if (ads.view().fullScreen == FullScreenAd::Rewarded) ads.closeFullScreen();
            else ads.finishFullScreen();
          }
          break;
        }
        if (en.scene()) en.ui.pointerDown(*en.scene(), toCanvas(e.button.x, e.button.y));
        break;
      case SDL_MOUSEMOTION:
        en.input.setDeviceAxis("Mouse X", static_cast<float>(e.motion.xrel) * 0.1f);
        en.input.setDeviceAxis("Mouse Y", static_cast<float>(-e.motion.yrel) * 0.1f);
        if (en.scene() && en.ui.pointerIsDown()) en.ui.pointerMove(*en.scene(), toCanvas(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && en.scene()) en.ui.pointerUp(*en.scene(), toCanvas(e.button.x, e.button.y));
        break;
      case SDL_TEXTINPUT: en.ui.typeText(e.text.text); break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        bool down = e.type == SDL_KEYDOWN;
        SDL_Keycode key = e.key.keysym.sym;
        en.input.setKey(SDL_GetKeyName(key), down);
        if (!down || e.key.repeat) break;
        if (key == SDLK_F11) window.toggleFullscreen();
        else if (key == SDLK_BACKSPACE) en.ui.backspace();
        else if (key == SDLK_ESCAPE && ads.blocksGame()) ads.closeFullScreen();
        else if (!ads.blocksGame()) pressShortcut(SDL_GetKeyName(key));
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
        if (!pad) pad = SDL_GameControllerOpen(e.cdevice.which);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
        switch (e.cbutton.button) {
          case SDL_CONTROLLER_BUTTON_A: en.input.setKey("Space", true); break;
          case SDL_CONTROLLER_BUTTON_X: pressShortcut("Gamepad X"); break;
          case SDL_CONTROLLER_BUTTON_B: pressShortcut("Gamepad B"); break;
          case SDL_CONTROLLER_BUTTON_START: pressShortcut("Gamepad Start"); break;
          default: break;
        }
        break;
      case SDL_CONTROLLERBUTTONUP:
        if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) en.input.setKey("Space", false);
        break;
      default: break;
    }
  }

  // The frame at `size` pixels, the UI laid out for that size, into the bound framebuffer.
  void drawAt(glm::ivec2 size, float dt) {
    Engine& en = engine();
    glm::vec2 d{static_cast<float>(std::max(size.x, 1)), static_cast<float>(std::max(size.y, 1))};
    // The frame laid the UI out already; only a size that changed since needs it again.
    bool resized = en.ui.windowSize() != d;
    en.ui.setWindowSize(d);
    if (Scene* s = en.scene()) {
      if (resized) en.ui.layout(*s);
      fe::buildFrameScene(*s, frameScene);
    }
    fe::buildUi(en, d, ui);
    renderer.render(frameScene, &ui, size, dt);
  }

  // A screenshot bigger than the screen: the same moment drawn again (particles do not move on),
  // then the UI laid out for the window once more, as the game goes on with it.
  void drawForCapture(glm::ivec2 size) {
    drawAt(size, 0.0f);
    Engine& en = engine();
    en.ui.setWindowSize(drawable());
    if (Scene* s = en.scene()) en.ui.layout(*s);
  }

  void draw(float dt) {
    auto t0 = SteadyClock::now();
    Engine& en = engine();
    drawAt(window.drawableSize(), dt);
    if (Scene* s = en.scene()) sound.sync(*s, en.ads->blocksGame() || background);
    window.swap();
    renderMs = std::chrono::duration<double, std::milli>(SteadyClock::now() - t0).count();
  }
};

WindowApp::WindowApp(GameApp& game) : impl_(std::make_unique<Impl>(game)) {}
WindowApp::~WindowApp() {
  if (impl_->engine().screenshots == &impl_->screenshots) impl_->engine().useDefaultScreenshots();
  impl_->engine().ui.setTextWidth({});  // the font goes with the renderer
  if (impl_->pad) SDL_GameControllerClose(impl_->pad);
  impl_->audio.close();
  impl_->renderer.shutdown();
  impl_->window.close();
}

std::string WindowApp::open() {
  Impl& m = *impl_;
  fe::WindowOptions wo;
  wo.offscreen = m.game.options().offscreen;
  wo.vsync = !m.game.options().fast && !m.game.options().bench;
  if (auto size = fe::parseWindowSize(m.game.options().size)) {
    wo.width = size->x;
    wo.height = size->y;
  } else {
    return "--size expects WxH, for example 1280x720";
  }
  std::string err;
  if (!m.window.open(wo, err)) return err;
  if (!m.renderer.init(m.window.gles(), err)) return err;
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  // The sound system takes tens of milliseconds to come up: the first frames do not wait for it.
  // It starts after every other SDL subsystem, so no two threads initialise SDL at once.
  if (!wo.offscreen) m.audio.openInBackground();
  SDL_StartTextInput();
  m.engine().ui.setWindowSize(m.drawable());
  // Text is fitted to its box by the font it is drawn with.
  fe::GlyphCache& glyphs = m.renderer.ui().glyphs();
  UiSystem& ui = m.engine().ui;
  ui.setTextWidth([&glyphs, &ui](std::string_view text, float size, bool bold) {
    float scale = ui.scale();
    return fe::measureText(glyphs, text, size * scale, bold) / scale;
  });
  m.engine().screenshots = &m.screenshots;  // what the player sees, for the game's screenshot key
  m.last = SteadyClock::now();
  return {};
}

bool WindowApp::frame() {
  Impl& m = *impl_;
  SDL_Event e;
  while (SDL_PollEvent(&e)) m.handle(e);
  if (m.quit) return false;
  m.updateKeyAxes();
  auto now = SteadyClock::now();
  float real = std::chrono::duration<float>(now - m.last).count();
  m.last = now;
  float dt = m.game.options().fast ? 1.0f / 60.0f : std::clamp(real, 0.0f, 0.1f);
  bool go = true;
  auto t0 = SteadyClock::now();
  if (!m.background) go = m.game.step(dt);
  m.logicMs = std::chrono::duration<double, std::milli>(SteadyClock::now() - t0).count();
  m.draw(dt);
  return go;
}

int WindowApp::run() {
  while (frame()) {
  }
  return 0;
}

void WindowApp::present(float dt) {
  Impl& m = *impl_;
  SDL_Event e;
  while (SDL_PollEvent(&e))
    if (e.type == SDL_QUIT) m.quit = true;
  m.draw(dt);
}

bool WindowApp::screenshot(const std::filesystem::path& png, std::string& error) {
  return fe::writeScreenshot(png, impl_->window.drawableSize(), error);
}

double WindowApp::lastLogicMs() const { return impl_->logicMs; }
double WindowApp::lastRenderMs() const { return impl_->renderMs; }
const fe::FrameStats& WindowApp::lastStats() const { return impl_->renderer.stats(); }

}  // namespace hb
