#pragma once
// Screenshots: the drawn frame read back and written as PNG.
#include "frontend/textures.h"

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

}  // namespace hb::fe
