#pragma once
// Screenshots: the drawn frame read back and written as PNG.
#include "frontend/textures.h"
#include "platform/services/screenshots.h"

#include <glm/glm.hpp>

#include <filesystem>
#include <functional>
#include <string>

namespace hb::fe {

// Writes an image (rows top to bottom) as PNG; false with `error` naming the file otherwise.
bool writePng(const Image& image, const std::filesystem::path& path, std::string& error);

// Reads back the current GL context's drawn frame of `size` pixels and writes it as PNG.
bool writeScreenshot(const std::filesystem::path& path, glm::ivec2 size, std::string& error);

// Reads the current GL context's frame, rows top to bottom, opaque.
Image readFramebuffer(glm::ivec2 size);

// Draws the current frame at `size` pixels into the bound framebuffer (no swap).
using DrawFrame = std::function<void(glm::ivec2 size)>;

// Draws a frame of `size` into a framebuffer of its own and reads it back; an empty image with
// `error` set when the driver cannot make one that big. The window's framebuffer and viewport
// are as before afterwards.
Image drawOffscreen(glm::ivec2 size, const DrawFrame& draw, std::string& error);

// Pictures are at most this many pixels on a side, whatever the driver allows.
constexpr int kMaxShotSide = 8192;
// The largest whole multiple of `screen`, up to `wanted`, that keeps both sides within `maxSide`;
// never below 1.
int fitShotScale(glm::ivec2 screen, int wanted, int maxSide);

class Window;

// The screenshot service of a windowed or offscreen run. At scale 1 it writes the frame last
// drawn into the window: take it after drawing and before the swap (on Mesa, the software
// renderer here, the frame also survives the swap; other drivers may not keep it). A larger
// scale draws the frame once more into a framebuffer of that size, the UI laid out for it, so
// the picture is the screen's, only sharper; when the driver cannot make one that big the shot
// is taken at the screen's size and the log says so.
class GlScreenshotService final : public ScreenshotService {
 public:
  explicit GlScreenshotService(const Window& window, DrawFrame draw = {}) : window_(window), draw_(std::move(draw)) {}
  bool capture(const std::filesystem::path& png, int scale) override;
  const std::string& lastError() const { return error_; }

 private:
  const Window& window_;
  DrawFrame draw_;
  std::string error_;
};

}  // namespace hb::fe
