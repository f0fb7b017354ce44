// Progress store costs: gets and sets run on the frame loop many times a frame, a save at most
// every half second. Goals: a get or a set under 100 ns; the frame's share of saving 100 keys
// (the snapshot handed to the writer thread) under 0.05 ms. The commit itself runs on the
// writer thread and is measured apart: it is what a scene change or quit waits for.
//
//   cmake --build build/release --target bench_store && build/release/bench/bench_store
#include "platform/store/progress_store.h"

#include <benchmark/benchmark.h>
#include <fmt/core.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A store with a realistic number of keys in a scratch folder, removed afterwards.
struct BenchStore {
  fs::path dir;
  std::unique_ptr<hb::ProgressStore> store;
  std::vector<std::string> names;

  explicit BenchStore(bool powerSafe = true) {
    std::string templ = (fs::temp_directory_path() / "hb-bench-store-XXXXXX").string();
    if (!mkdtemp(templ.data())) abort();
    dir = templ;
    hb::StoreOptions options;
    options.powerSafe = powerSafe;
    auto result = hb::ProgressStore::open(dir, options);
    if (!result.store) abort();
    store = std::move(result.store);
    for (int i = 0; i < 100; ++i) {
      names.push_back(fmt::format("Bus{}Status", i));
      store->setInt(names.back(), i);
    }
    store->setFloat("HealthGameplay", 100.f);
    store->setString("HorseName", "Storm");
    store->flush();
  }
  ~BenchStore() {
    store.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

void BM_GetInt(benchmark::State& state) {
  BenchStore b;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(b.store->getInt(b.names[i], 0));
    i = (i + 1) % b.names.size();
  }
}
BENCHMARK(BM_GetInt);

void BM_GetFloat(benchmark::State& state) {
  BenchStore b;
  for (auto _ : state) benchmark::DoNotOptimize(b.store->getFloat("HealthGameplay", 100.f));
}
BENCHMARK(BM_GetFloat);

void BM_GetStringShort(benchmark::State& state) {
  BenchStore b;
  for (auto _ : state) benchmark::DoNotOptimize(b.store->getString("HorseName", "abc"));
}
BENCHMARK(BM_GetStringShort);

void BM_SetInt(benchmark::State& state) {
  BenchStore b;
  int v = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    b.store->setInt(b.names[i], ++v);  // a changed value each time, so every set marks dirty
    i = (i + 1) % b.names.size();
  }
  b.store->flush();  // after the timed loop
}
BENCHMARK(BM_SetInt);

void BM_SetFloat(benchmark::State& state) {
  BenchStore b;
  float d = 0.f;
  for (auto _ : state) b.store->setFloat("Distance2", d += 5.f);
}
BENCHMARK(BM_SetFloat);

// The frame thread's cost of saving 100 changed keys: the due tick that snapshots them and hands
// them to the writer. Only the tick is timed; the commit is awaited outside the timing, so each
// tick finds the writer idle as it does in the game (one save every half second).
void BM_FrameCostOf100KeySave(benchmark::State& state) {
  BenchStore b;
  int v = 0;
  for (auto _ : state) {
    ++v;
    for (const std::string& name : b.names) b.store->setInt(name, v);
    auto start = std::chrono::steady_clock::now();
    b.store->tick(1.0);  // more than the interval: due
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    if (!b.store->waitForWrites()) state.SkipWithError("commit failed");
  }
}
BENCHMARK(BM_FrameCostOf100KeySave)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The commit of 100 changed keys in one transaction, as a scene change waits for it (flush:
// snapshot, hand over, wait). Arg 1 = power-safe sync (the default), 0 = synchronous=NORMAL.
void BM_Commit100Keys(benchmark::State& state) {
  BenchStore b(state.range(0) != 0);
  int v = 0;
  for (auto _ : state) {
    ++v;
    for (const std::string& name : b.names) b.store->setInt(name, v);
    if (!b.store->flush()) state.SkipWithError("flush failed");
  }
}
BENCHMARK(BM_Commit100Keys)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
