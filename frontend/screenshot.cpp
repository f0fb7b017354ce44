/*
 * Turns what GL has drawn into PNG files. A capture either reads the framebuffer bound at that
 * moment or, for a scale above one, calls the draw callback again into a temporary larger
 * framebuffer and reads that. Both ways give a top-down, opaque RGBA image that goes to the PNG
 * writer. If the larger picture cannot be made, the capture falls back to the screen's size
 * instead of failing. All the reading and drawing needs the GL context current.
 */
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
  // Blending can leave any alpha in the framebuffer, which would make parts of the PNG
  // see-through.
  for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

bool writePng(const Image& image, const std::filesystem::path& path, std::string& error) {
  // The encoder reads width * 4 bytes for each row without knowing the buffer's length, so the
  // size must match exactly: a 3x2 image needs 24 bytes.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
    error = fmt::format("{}: nothing to write (empty image)", path.string());
    return false;
  }
  if (path.has_parent_path()) {
    std::error_code ec;
    // With an error code this does not throw; a folder that could not be made shows up as a failed
    // write below.
    std::filesystem::create_directories(path.parent_path(), ec);
  }
  // Cleared so that the message cannot report a stale error from an earlier call.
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

// Steps down from the wanted scale until both sides fit: 1920x1080 at 8 with a limit of 8192 gives
// 4, since 1920 * 5 is 9600 and 1920 * 4 is 7680. The result is at least 1, even when the screen
// alone exceeds the limit.
int fitShotScale(glm::ivec2 screen, int wanted, int maxSide) {
  int scale = std::max(wanted, 1);
  while (scale > 1 && (screen.x * scale > maxSide || screen.y * scale > maxSide)) --scale;
  return scale;
}

// Returns an empty image and sets the error on failure. The callback must leave this framebuffer
// bound, as the pixels are read from the current binding, and must set its own viewport, since
// none is set here for the new size.
Image drawOffscreen(glm::ivec2 size, const DrawFrame& draw, std::string& error) {
  Image img;
  if (size.x <= 0 || size.y <= 0 || !draw) {
    error = "nothing to draw";
    return img;
  }
  GLint previous = 0;
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glGetIntegerv(GL_VIEWPORT, viewport);
  // Empties GL's queued errors, so the check after the setup sees only those from making the
  // buffers.
  while (glGetError() != GL_NO_ERROR) {
  }
  GLuint fb = 0;
  GLuint buffers[2] = {0, 0};  // colour, depth
  glGenFramebuffers(1, &fb);
  glGenRenderbuffers(2, buffers);
  glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
  glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, fb);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
  GLenum glError = glGetError();
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (glError != GL_NO_ERROR) {
    error = fmt::format("GL error 0x{:x} making the buffers", glError);
  } else if (status != GL_FRAMEBUFFER_COMPLETE) {
    error = fmt::format("framebuffer incomplete (0x{:x})", status);
  } else {
    draw(size);
    img = readFramebuffer(size);
  }
  // Runs on failure too, so the caller gets its framebuffer and viewport back either way.
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  glDeleteRenderbuffers(2, buffers);
  glDeleteFramebuffers(1, &fb);
  return img;
}

namespace {

// The biggest side a framebuffer may have here: the driver's limits and ours.
int maxShotSide() {
  GLint renderbuffer = 0;
  GLint viewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  int side = kMaxShotSide;
  // A limit still at zero was not reported and is ignored; otherwise it would force the side to
  // zero.
  for (GLint limit : {renderbuffer, viewport[0], viewport[1]})
    if (limit > 0) side = std::min(side, static_cast<int>(limit));
  return side;
}

}  // namespace

bool GlScreenshotService::capture(const std::filesystem::path& png, int scale) {
  error_.clear();
  if (!window_.isOpen()) {
    error_ = fmt::format("{}: no window to capture", png.string());
    log::warn("screenshots", "{}", error_);
    return false;
  }
  const glm::ivec2 screen = window_.drawableSize();
  Image img;
  if (scale > 1 && draw_) {
    int fitted = fitShotScale(screen, scale, maxShotSide());
    if (fitted < scale)
      log::info("screenshots", "{}x{} at {} times is too big a picture: taken at {} times", screen.x, screen.y, scale, fitted);
    if (fitted > 1) {
      std::string why;
      img = drawOffscreen(screen * fitted, draw_, why);
      if (img.rgba.empty())
        log::warn("screenshots", "no {}x{} framebuffer ({}): taken at the screen's size", screen.x * fitted, screen.y * fitted, why);
    }
  }
  // Reached with no image when no enlargement was asked for, when the scale was fitted down to 1,
  // or when the offscreen drawing failed.
  if (img.rgba.empty()) img = readFramebuffer(screen);
  if (writePng(img, png, error_)) {
    log::info("screenshots", "wrote {} ({}x{})", png.string(), img.width, img.height);
    return true;
  }
  log::warn("screenshots", "{}", error_);
  return false;
}

}  // namespace hb::fe
