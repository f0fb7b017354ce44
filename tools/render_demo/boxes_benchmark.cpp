/*
 * Builds a fixed scene of boxes and times how fast the renderer draws it. The ground and still
 * boxes go into the item list first and the moving boxes last, because the animation finds its
 * boxes by counting back from the end of that list. The timing loop builds the scene once, then
 * animates, renders and swaps it frame by frame with a fixed time step.
 */
#include "tools/render_demo/boxes_benchmark.h"

#include "frontend/renderer.h"
#include "frontend/window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace hb::fe {

FrameScene makeBoxesScene() {
  FrameScene s;
  s.camera.position = {0.0f, 22.0f, -48.0f};
  s.camera.target = {0.0f, 0.0f, 12.0f};
  s.camera.fovYDegrees = 60.0f;
  s.camera.nearPlane = 0.5f;
  s.camera.farPlane = 300.0f;
  s.fogStart = 80.0f;
  s.fogEnd = 260.0f;
  s.items.reserve(1 + kBenchStaticBoxes + kBenchMovingBoxes);

  DrawItem ground;
  ground.mesh = MeshKind::Plane;
  ground.model = glm::scale(glm::mat4(1.0f), glm::vec3(200.0f, 1.0f, 200.0f));
  ground.colour = {0.36f, 0.6f, 0.3f, 1.0f};
  s.items.push_back(ground);

  // 1500 boxes make 30 rows of 50. Columns are centred on x, from -61.25 to 61.25, and rows run
  // from z = -10 to 62.5. The division drops any remainder, so the box count must stay a multiple
  // of 50.
  const int cols = 50, rows = kBenchStaticBoxes / cols;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      DrawItem box;
      box.mesh = MeshKind::Box;
      box.model = glm::translate(glm::mat4(1.0f), glm::vec3((static_cast<float>(c) - 24.5f) * 2.5f, 0.5f,
                                                            static_cast<float>(r) * 2.5f - 10.0f));
      // A repeatable colour variation in tenths from 0 to 0.9: column 3, row 1 gives 34 % 10, so k
      // = 0.4.
      float k = static_cast<float>((c * 7 + r * 13) % 10) / 10.0f;
      box.colour = {0.55f + 0.4f * k, 0.45f + 0.3f * (1.0f - k), 0.35f + 0.2f * k, 1.0f};
      s.items.push_back(box);
    }
  }
  for (int i = 0; i < kBenchMovingBoxes; ++i) {
    DrawItem box;
    box.mesh = MeshKind::Box;
    box.colour = {0.2f, 0.45f + 0.02f * static_cast<float>(i), 0.9f, 1.0f};
    s.items.push_back(box);
  }
  animateBoxesScene(s, 0.0f);
  return s;
}

void animateBoxesScene(FrameScene& s, float t) {
  // The moving boxes must be the last items. With fewer than kBenchMovingBoxes items this unsigned
  // subtraction would wrap round.
  size_t first = s.items.size() - kBenchMovingBoxes;
  for (int i = 0; i < kBenchMovingBoxes; ++i) {
    float a = t * 0.6f + static_cast<float>(i) * 0.314f;
    float radius = 8.0f + static_cast<float>(i % 5) * 4.0f;
    glm::vec3 p(std::cos(a) * radius, 2.5f + std::sin(t * 2.0f + static_cast<float>(i)), 20.0f + std::sin(a) * radius);
    glm::mat4 m = glm::translate(glm::mat4(1.0f), p);
    m = glm::rotate(m, t * 1.5f + static_cast<float>(i), glm::vec3(0.3f, 1.0f, 0.2f));
    s.items[first + static_cast<size_t>(i)].model = glm::scale(m, glm::vec3(1.5f));
  }
}

BenchResult runBoxesBenchmark(Window& window, Renderer& renderer, int frames) {
  BenchResult r;
  // Rejecting zero frames also keeps the statistics below from dividing by zero or reading an
  // empty list.
  if (!window.isOpen() || !renderer.ready() || frames <= 0) return r;
  FrameScene scene = makeBoxesScene();
  using Clock = std::chrono::steady_clock;
  const int warmup = 10;
  std::vector<double> ms;
  ms.reserve(static_cast<size_t>(frames));
  float t = 0.0f;
  const float dt = 1.0f / 60.0f;
  auto start = Clock::now();
  for (int f = 0; f < warmup + frames; ++f) {
    auto t0 = Clock::now();
    // The total time starts at the first measured frame, which leaves out the ten warm-up frames.
    if (f == warmup) start = t0;
    SDL_PumpEvents();
    animateBoxesScene(scene, t);
    t += dt;
    glm::ivec2 size = window.drawableSize();
    renderer.render(scene, nullptr, size, dt);
    window.swap();
    // An offscreen swap shows nothing and so waits for nothing: wait for the frame here.
    if (window.offscreen()) glFinish();
    if (f >= warmup) ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  r.frames = frames;
  r.fps = r.seconds > 0 ? frames / r.seconds : 0;
  double sum = 0;
  for (double v : ms) sum += v;
  r.meanMs = sum / static_cast<double>(ms.size());
  std::sort(ms.begin(), ms.end());
  r.p50Ms = ms[ms.size() / 2];
  // Sorted order is needed here: with 200 samples this takes index 190.
  r.p95Ms = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
  r.maxMs = ms.back();
  r.drawCalls = renderer.stats().drawCalls;
  r.instances = renderer.stats().instances;
  return r;
}

}  // namespace hb::fe
