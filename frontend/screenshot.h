#pragma once
// Screenshots: the drawn frame read back and written as PNG.
#include "frontend/textures.h"
#include "platform/services/screenshots.h"

#include <glm/glm.hpp>

#include <filesystem>
#include <string>

namespace hb::fe {

// Writes an image (rows top to bottom) as PNG; false with `error` naming the file otherwise.
bool writePng(const Image& image, const std::filesystem::path& path, std::string& error);

// Reads back the current GL context's drawn frame of `size` pixels and writes it as PNG.
bool writeScreenshot(const std::filesystem::path& path, glm::ivec2 size, std::string& error);

// Reads the current GL context's frame, rows top to bottom, opaque.
Image readFramebuffer(glm::ivec2 size);

class Window;

// The screenshot service of a windowed or offscreen run: the frame last drawn into the window.
// Take it after drawing and before the swap; on Mesa (the software renderer here, offscreen or
// under X) the frame also survives the swap, other drivers may not keep it.
class GlScreenshotService final : public ScreenshotService {
 public:
  explicit GlScreenshotService(const Window& window) : window_(window) {}
  bool capture(const std::filesystem::path& png) override;
  const std::string& lastError() const { return error_; }

 private:
  const Window& window_;
  std::string error_;
};

}  // namespace hb::fe
