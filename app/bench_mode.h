#pragma once
#include "app/options.h"

namespace hb {
// `hoofbeat --bench`: rides a level (or draws the boxes scene) for a number of frames and prints
// frame, logic and render times (median, p99, max), the first drawn frame and the peak RSS.
int runBench(const AppOptions& options);
}  // namespace hb
