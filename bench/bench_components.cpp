// The per-frame component walk: 2000 components with a trivial update, enabled or disabled,
// side by side on one level (flat) or each on a child of the one before (a 2000-deep chain).
// One iteration is one frame of the scene's phases: start pending, update, after-update, end.
#include "platform/core/component.h"
#include "platform/core/scene.h"
#include "platform/scene/engine.h"

#include <benchmark/benchmark.h>

namespace hb {
namespace {

class Ticker : public Component {
 public:
  void update() override { ++ticks; }
  void lateUpdate() override { benchmark::DoNotOptimize(ticks); }
  long ticks = 0;
};

enum Shape { Flat, Nested };

void BM_ComponentFrame(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const bool enabled = state.range(1) != 0;
  const Shape shape = static_cast<Shape>(state.range(2));
  Engine engine;
  Scene& scene = engine.openEmptyScene("Bench");
  Object* at = &scene.attach(std::make_unique<Object>("Top"));
  std::vector<Ticker*> tickers;
  for (int i = 0; i < count; ++i) {
    Object& o = shape == Flat ? scene.attach(std::make_unique<Object>("Item")) : at->addChild("Link");
    if (shape == Nested) at = &o;
    tickers.push_back(&o.add<Ticker>());
  }
  scene.startPending();  // every one starts once, as in the first frame
  for (Ticker* t : tickers) t->setEnabled(enabled);
  for (auto _ : state) {
    scene.startPending();
    scene.update();
    scene.lateUpdate();
    scene.endFrame();
  }
  long ticks = 0;
  for (Ticker* t : tickers) ticks += t->ticks;
  state.counters["updates/frame"] = static_cast<double>(ticks) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ComponentFrame)
    ->ArgNames({"n", "enabled", "nested"})
    ->Args({2000, 1, Flat})
    ->Args({2000, 0, Flat})
    ->Args({2000, 1, Nested})
    ->Args({2000, 0, Nested})
    ->Unit(benchmark::kMicrosecond);

// A frame in which one component is switched off and on again: the walk list is rebuilt.
void BM_ComponentFrameWithToggle(benchmark::State& state) {
  Engine engine;
  Scene& scene = engine.openEmptyScene("Bench");
  std::vector<Ticker*> tickers;
  for (int i = 0; i < 2000; ++i) tickers.push_back(&scene.attach(std::make_unique<Object>("Item")).add<Ticker>());
  scene.startPending();
  for (auto _ : state) {
    tickers[1000]->setEnabled(false);
    tickers[1000]->setEnabled(true);
    scene.startPending();
    scene.update();
    scene.lateUpdate();
    scene.endFrame();
  }
}
BENCHMARK(BM_ComponentFrameWithToggle)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hb
