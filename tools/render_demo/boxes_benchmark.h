#pragma once
// The "boxes" benchmark: a 200 x 200 m ground, a sun, 1500 still boxes on a grid and 20 moving
// ones, seen from a fixed camera. It measures what the software rasteriser gives the game.
#include "frontend/render_types.h"

namespace hb::fe {

class Window;
class Renderer;

struct BenchResult {
  int frames = 0;
  double seconds = 0;
  double fps = 0;
  double meanMs = 0, p50Ms = 0, p95Ms = 0, maxMs = 0;
  int drawCalls = 0;
  int instances = 0;
};

inline constexpr int kBenchStaticBoxes = 1500;
inline constexpr int kBenchMovingBoxes = 20;

FrameScene makeBoxesScene();
// Moves the moving boxes to where they are at time t (seconds).
void animateBoxesScene(FrameScene& scene, float t);
// Renders and swaps `frames` frames (after a few warm-up frames) and times them.
BenchResult runBoxesBenchmark(Window& window, Renderer& renderer, int frames);

}  // namespace hb::fe
