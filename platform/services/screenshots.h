#pragma once
// Screenshots for the developer's screenshot key. The front end captures the rendered frame;
// headless runs have nothing to capture.
#include <filesystem>

namespace hb {

class ScreenshotService {
 public:
  virtual ~ScreenshotService() = default;
  // Writes the current frame as a PNG of `scale` times the screen's size on each side (1 for the
  // screen's own size); false when nothing could be written.
  virtual bool capture(const std::filesystem::path& png, int scale) = 0;
};

// Headless: logs that no screenshot was taken and writes nothing.
class NullScreenshotService final : public ScreenshotService {
 public:
  bool capture(const std::filesystem::path& png, int scale) override;
};

}  // namespace hb
