#include "frontend/window.h"

#include "platform/core/log.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <fmt/core.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__linux__)
#include <dlfcn.h>
#include <link.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace hb::fe {

std::optional<glm::ivec2> parseWindowSize(std::string_view text) {
  size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return std::nullopt;
  auto number = [](std::string_view s) -> std::optional<int> {
    int v = 0;
    if (s.empty()) return std::nullopt;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < 16 || v > 16384) return std::nullopt;
    return v;
  };
  auto w = number(text.substr(0, x)), h = number(text.substr(x + 1));
  if (!w || !h) return std::nullopt;
  return glm::ivec2(*w, *h);
}

namespace {
bool envSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}


// Keeps the GL driver loaded until the program ends. Mesa's drivers (and the LLVM inside the
// software one) do not take well to being unloaded and loaded again when a window is closed and
// another opened, and memory they keep would look leaked once they are gone.
void pinGlDriver() {
#if defined(__linux__)
  std::vector<std::string> drivers;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        const char* name = info->dlpi_name;
        if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium")))
          static_cast<std::vector<std::string>*>(out)->emplace_back(name);
        return 0;
      },
      &drivers);
  for (const std::string& d : drivers) dlopen(d.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

// Keeps freed memory in the process rather than handing it back at once. The software GL driver
// takes its bin memory in 64 KiB blocks while a frame is drawn and frees all but one when it is
// shown; with the C library's default thresholds the top of the heap went back to the system and
// every page was faulted in again the next frame (about a third of the game thread's time in the
// boxes scene, on some runs and not others, as the heap happened to lie).
void keepHeapBetweenFrames() {
#if defined(__GLIBC__)
  static const bool once = [] {
    mallopt(M_MMAP_THRESHOLD, 16 << 20);  // what the library's own adaptive threshold would reach
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
    return true;
  }();
  (void)once;
#endif
}

}  // namespace

Window::~Window() { close(); }

bool Window::open(const WindowOptions& options, std::string& error) {
  close();
  keepHeapBetweenFrames();
  offscreen_ = options.offscreen;
  gles_ = options.gles;
  if (offscreen_) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  } else if (!envSet("SDL_VIDEODRIVER") && !envSet("DISPLAY") && !envSet("WAYLAND_DISPLAY")) {
    // SDL would quietly fall back to its offscreen driver and the player would see nothing.
    error = "no display: DISPLAY is not set; run under xvfb-run, or use --offscreen or --headless";
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = fmt::format("cannot start video: {}", SDL_GetError());
    if (offscreen_) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    return false;
  }
  videoInit_ = true;
  if (offscreen_) SDL_ResetHint(SDL_HINT_VIDEODRIVER);

  SDL_GL_ResetAttributes();
  if (gles_) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  int w = options.width > 0 ? options.width : 1280, h = options.height > 0 ? options.height : 720;
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!window_) {
    error = fmt::format("cannot open a {}x{} window: {}", w, h, SDL_GetError());
    close();
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    error = fmt::format("cannot create an OpenGL {} context: {}", gles_ ? "ES 3.0" : "3.3 core", SDL_GetError());
    close();
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
  pinGlDriver();
  int version = epoxy_gl_version();
  if (version < (gles_ ? 30 : 33)) {
    error = fmt::format("OpenGL {}.{} is too old: the game needs {}", version / 10, version % 10,
                        gles_ ? "OpenGL ES 3.0" : "OpenGL 3.3");
    close();
    return false;
  }
  setVsync(options.vsync);
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  rendererName_ = renderer ? renderer : "?";
  log::info("window", "{}x{} {} on {} ({})", w, h, SDL_GetCurrentVideoDriver(),
            reinterpret_cast<const char*>(glGetString(GL_VERSION)), rendererName_);
  return true;
}

void Window::close() {
  dropFence();
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  context_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoInit_ = false;
  fullscreen_ = false;
}

void Window::swap() {
  if (!window_) return;
  SDL_GL_SwapWindow(window_);
  // Nothing shows an offscreen frame, so nothing holds the game back: without a limit the driver
  // queues frame after frame, each with its own copy of the instance data (hundreds of MiB).
  // One frame may be drawn while the next is built, as a window's swap allows.
  if (offscreen_) {
    if (inFlight_) {
      glClientWaitSync(static_cast<GLsync>(inFlight_), GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000);
      glDeleteSync(static_cast<GLsync>(inFlight_));
    }
    inFlight_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  }
}

void Window::dropFence() {
  if (inFlight_ && context_) glDeleteSync(static_cast<GLsync>(inFlight_));
  inFlight_ = nullptr;
}

void Window::toggleFullscreen() {
  if (!window_) return;
  bool want = !fullscreen_;
  if (SDL_SetWindowFullscreen(window_, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
    fullscreen_ = want;
  } else {
    log::warn("window", "cannot {} full screen: {}", want ? "enter" : "leave", SDL_GetError());
  }
}

void Window::setVsync(bool on) {
  if (!window_) return;
  // Adaptive vsync first where the driver has it.
  if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
  SDL_GL_SetSwapInterval(on ? 1 : 0);
}

glm::ivec2 Window::drawableSize() const {
  glm::ivec2 s(0);
  if (window_) SDL_GL_GetDrawableSize(window_, &s.x, &s.y);
  return s;
}

glm::ivec2 Window::windowSize() const {
  glm::ivec2 s(0);
  if (window_) SDL_GetWindowSize(window_, &s.x, &s.y);
  return s;
}

}  // namespace hb::fe
