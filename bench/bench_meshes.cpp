// What the first frame that shows a kind pays for it: its meshes (the full one and the distant
// stand-in, where it has one) and a texture, made on the CPU before the upload.
#include "frontend/meshes.h"
#include "frontend/textures.h"

#include <benchmark/benchmark.h>

namespace hb {
namespace {

void BM_MakeBuiltinMeshes(benchmark::State& state) {
  const auto kind = static_cast<MeshKind>(state.range(0));
  size_t vertices = 0;
  for (auto _ : state) {
    fe::MeshData full = fe::makeBuiltinMesh(kind);
    fe::MeshData far = fe::makeFarMesh(kind);
    vertices = full.vertices.size() + far.vertices.size();
    benchmark::DoNotOptimize(full.vertices.data());
    benchmark::DoNotOptimize(far.vertices.data());
  }
  state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_MakeBuiltinMeshes)
    ->Arg(static_cast<int>(MeshKind::Horse))
    ->Arg(static_cast<int>(MeshKind::Rider))
    ->Arg(static_cast<int>(MeshKind::Bear))
    ->Arg(static_cast<int>(MeshKind::Rabbit))
    ->Arg(static_cast<int>(MeshKind::Tree))
    ->Arg(static_cast<int>(MeshKind::Fence))
    ->Unit(benchmark::kMicrosecond);

void BM_MakeTexture(benchmark::State& state) {
  for (auto _ : state) {
    fe::Image img = fe::makeTexture(TextureKind::Grass, 64);
    benchmark::DoNotOptimize(img.rgba.data());
  }
}
BENCHMARK(BM_MakeTexture)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hb
