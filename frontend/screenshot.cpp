#include "frontend/screenshot.h"

#include "frontend/window.h"
#include "platform/core/log.h"

#include <epoxy/gl.h>
#include <fmt/core.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace hb::fe {

Image readFramebuffer(glm::ivec2 size) {
  Image img;
  if (size.x <= 0 || size.y <= 0) return img;
  img.width = size.x;
  img.height = size.y;
  std::vector<uint8_t> raw(static_cast<size_t>(size.x) * size.y * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  img.rgba.resize(raw.size());
  const size_t row = static_cast<size_t>(size.x) * 4;
  // GL's rows run bottom to top.
  for (int y = 0; y < size.y; ++y)
    std::copy_n(&raw[static_cast<size_t>(size.y - 1 - y) * row], row, &img.rgba[static_cast<size_t>(y) * row]);
  for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

bool writePng(const Image& image, const std::filesystem::path& path, std::string& error) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
    error = fmt::format("{}: nothing to write (empty image)", path.string());
    return false;
  }
  if (path.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
  }
  errno = 0;
  if (!stbi_write_png(path.string().c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
    error = fmt::format("{}: cannot write the PNG ({})", path.string(), errno ? std::strerror(errno) : "write failed");
    return false;
  }
  return true;
}

bool writeScreenshot(const std::filesystem::path& path, glm::ivec2 size, std::string& error) {
  return writePng(readFramebuffer(size), path, error);
}

bool GlScreenshotService::capture(const std::filesystem::path& png) {
  error_.clear();
  if (!window_.isOpen()) {
    error_ = fmt::format("{}: no window to capture", png.string());
  } else if (writeScreenshot(png, window_.drawableSize(), error_)) {
    log::info("screenshots", "wrote {}", png.string());
    return true;
  }
  log::warn("screenshots", "{}", error_);
  return false;
}

}  // namespace hb::fe
