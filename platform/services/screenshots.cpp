/*
 * Declines each capture: it logs the path that was not written and returns false.
 */
#include "platform/services/screenshots.h"

#include "platform/core/log.h"

namespace hb {

bool NullScreenshotService::capture(const std::filesystem::path& png, int /*scale*/) {
  log::info("screenshots", "no window to capture, {} not written", png.string());
  return false;
}

}  // namespace hb
