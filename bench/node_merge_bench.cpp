// The duplicate-node merge of an STL import: 1,000,000 facets of a closed
// surface, each vertex given three times (once by each facet that shares
// it), so 3,000,000 nodes that merge to about 500,000.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

#include "mandrel/node_merge.h"

namespace wyndra {
namespace {

// A cylinder of rings: every quad of the grid makes two facets, each facet
// its own three nodes, as an STL file hands them over.
void stl_like_mesh(int facets, std::vector<Vec3>& xyz, std::vector<std::array<int, 4>>& elements) {
  const int around = 1000;
  const int rings = facets / (2 * around) + 1;
  const auto at = [&](int ring, int k) {
    const double angle = 2 * 3.141592653589793 * (k % around) / around;
    return Vec3{ring * 0.5, 100 * std::cos(angle), 100 * std::sin(angle)};
  };
  xyz.clear();
  elements.clear();
  for (int ring = 0; ring + 1 < rings && static_cast<int>(elements.size()) < facets; ++ring)
    for (int k = 0; k < around && static_cast<int>(elements.size()) < facets; ++k) {
      const Vec3 a = at(ring, k), b = at(ring, k + 1), c = at(ring + 1, k + 1), d = at(ring + 1, k);
      for (const auto& facet : {std::array<Vec3, 3>{a, b, c}, std::array<Vec3, 3>{a, c, d}}) {
        const int first = static_cast<int>(xyz.size()) + 1;
        for (const Vec3& v : facet) xyz.push_back(v);
        elements.push_back({first, first + 1, first + 2, 0});
      }
    }
}

void BM_MergeStlNodes(benchmark::State& state) {
  std::vector<Vec3> source_xyz;
  std::vector<std::array<int, 4>> source_elements;
  stl_like_mesh(static_cast<int>(state.range(0)), source_xyz, source_elements);
  int nodes_after = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<Vec3> xyz = source_xyz;
    std::vector<double> value(xyz.size(), 0.0);
    std::vector<std::array<int, 4>> elements = source_elements;
    state.ResumeTiming();
    nodes_after =
        merge_coincident_nodes(xyz, value, static_cast<int>(xyz.size()), elements).nodes_after;
    benchmark::DoNotOptimize(elements.data());
  }
  state.counters["nodes"] = static_cast<double>(source_xyz.size());
  state.counters["merged_to"] = nodes_after;
}

BENCHMARK(BM_MergeStlNodes)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace wyndra
