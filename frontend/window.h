#pragma once
// The game window and its OpenGL context. Offscreen mode draws into an invisible EGL surface
// (no display needed), which is how screenshots and GL tests run on CI.
#include <glm/glm.hpp>

#include <optional>
#include <string>
#include <string_view>

struct SDL_Window;

namespace hb::fe {

struct WindowOptions {
  std::string title = "Hoofbeat";
  int width = 1280;
  int height = 720;
  bool offscreen = false;  // SDL's offscreen driver: no display, nothing shown
  bool vsync = true;       // off for benchmarks
  bool resizable = true;
  bool gles = false;  // an OpenGL ES 3.0 context in place of desktop GL 3.3 core
};

// "1280x720" -> {1280, 720}; nothing for anything else (sizes 16..16384).
std::optional<glm::ivec2> parseWindowSize(std::string_view text);

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens the window and makes its GL context current. On failure returns false and `error`
  // says why in words a player can act on.
  bool open(const WindowOptions& options, std::string& error);
  void close();
  bool isOpen() const { return window_ != nullptr; }

  void swap();
  void toggleFullscreen();
  bool isFullscreen() const { return fullscreen_; }
  void setVsync(bool on);

  glm::ivec2 drawableSize() const;
  glm::ivec2 windowSize() const;
  bool offscreen() const { return offscreen_; }
  bool gles() const { return gles_; }
  const std::string& rendererName() const { return rendererName_; }
  SDL_Window* sdlWindow() const { return window_; }

 private:
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool fullscreen_ = false;
  bool offscreen_ = false;
  bool gles_ = false;
  bool videoInit_ = false;
  void* inFlight_ = nullptr;  // offscreen: the fence of the frame the driver may still be drawing
  void dropFence();
  std::string rendererName_;
};

}  // namespace hb::fe
