// The duplicate-node merge of an STL import: 1,000,000 facets of a closed
// surface, each vertex given three times (once by each facet that shares
// it), so 3,000,000 nodes that merge to about 500,000.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "first_run.h"
#include "mandrel/node_merge.h"
#include "thread_time.h"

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

// ---- the floor of the merge ----
//
// A tight hash grid: cells of the merge's own edge (eight tolerances) in one
// open-addressing table that doubles when half full, each 16-byte slot
// holding its cell's key (its three indices) and the head of the cell's chain
// of nodes, so that a probe compares keys and cuts no cell again. A node's
// cell and its tolerance box are cut once each. Its own cell's chain is
// walked once, both for a node at its very place (whose way it takes
// without a search) and for the nodes within the tolerance; the box's other
// cells only when it reaches past its own. A node goes to the earliest node
// within the tolerance (or where that one went) and joins its cell's chain.
// Then the numbering is closed from the top (in the chains' room, done
// with), and the elements renumbered and cleaned, the merged nodes they use
// counted, as the merge must. Returns the nodes left.
int floor_merge(std::vector<Vec3>& xyz, std::vector<double>& value,
                std::vector<std::array<int, 4>>& elements, int& collapsed) {
  constexpr double kTolerance = 0.0005;
  constexpr double kPerCell = 1 / (8 * kTolerance);
  const int n = static_cast<int>(xyz.size());
  struct Key {
    std::int32_t x, y, z;
    bool operator==(const Key&) const = default;
  };
  // Cells cut by truncation, one step down below zero: the floor, for the
  // magnitudes of the mesh.
  const auto down = [](double v) {
    const auto t = static_cast<std::int32_t>(v);
    return t - static_cast<std::int32_t>(v < t);
  };
  const auto cell = [&](const Vec3& p) {
    return Key{down(p[0] * kPerCell), down(p[1] * kPerCell), down(p[2] * kPerCell)};
  };
  struct Slot {
    Key key;
    int head = -1;  // -1: an empty slot
  };
  std::vector<Slot> table(1024);
  std::size_t mask = table.size() - 1;
  std::size_t cells = 0;  // slots in use
  std::vector<int> next(xyz.size(), -1);
  std::vector<int> target(xyz.size());
  const auto hash = [](const Key& k) {
    std::uint64_t h =
        static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.x)) * 0x9E3779B97F4A7C15ull ^
        static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.y)) * 0xC2B2AE3D27D4EB4Full ^
        static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.z)) * 0x165667B19E3779F9ull;
    return h ^ (h >> 31);
  };
  // The slot of the cell, or the empty one where it would go.
  const auto slot = [&](const Key& key) -> Slot& {
    for (std::size_t s = hash(key) & mask;; s = (s + 1) & mask) {
      Slot& k = table[s];
      if (k.head < 0 || k.key == key) return k;
    }
  };
  const auto near = [&](int i, const Vec3& p) {
    const Vec3& q = xyz[static_cast<std::size_t>(i)];
    const double dx = q[0] - p[0], dy = q[1] - p[1], dz = q[2] - p[2];
    return dx * dx + dy * dy + dz * dz < 2.5e-7;
  };
  for (int j = 0; j < n; ++j) {
    const Vec3& p = xyz[static_cast<std::size_t>(j)];
    const Key own = cell(p);
    Slot* home = &slot(own);
    int same = -1;
    int first = -1;
    for (int i = home->head; i >= 0; i = next[static_cast<std::size_t>(i)]) {
      if (xyz[static_cast<std::size_t>(i)] == p) {
        same = i;
        break;
      }
      if ((first < 0 || i < first) && near(i, p)) first = i;
    }
    if (same >= 0) {
      target[static_cast<std::size_t>(j)] = target[static_cast<std::size_t>(same)];
      continue;
    }
    const Key low = cell({p[0] - kTolerance, p[1] - kTolerance, p[2] - kTolerance});
    const Key high = cell({p[0] + kTolerance, p[1] + kTolerance, p[2] + kTolerance});
    if (!(low == own && high == own))
      for (std::int32_t x = low.x; x <= high.x; ++x)
        for (std::int32_t y = low.y; y <= high.y; ++y)
          for (std::int32_t z = low.z; z <= high.z; ++z) {
            const Key key{x, y, z};
            if (key == own) continue;
            for (int i = slot(key).head; i >= 0; i = next[static_cast<std::size_t>(i)])
              if ((first < 0 || i < first) && near(i, p)) first = i;
          }
    target[static_cast<std::size_t>(j)] = first < 0 ? j : target[static_cast<std::size_t>(first)];
    if (home->head < 0) {
      if (2 * (cells + 1) > table.size()) {
        // Doubled, each cell put back from its key.
        std::vector<Slot> old(2 * table.size());
        old.swap(table);
        mask = table.size() - 1;
        for (const Slot& k : old)
          if (k.head >= 0) slot(k.key) = k;
        home = &slot(own);
      }
      home->key = own;
      ++cells;
    }
    next[static_cast<std::size_t>(j)] = home->head;
    home->head = j;
  }
  // Gaps filled by the highest survivors; number[i] is node i's new number,
  // and a merged node's entry marks it counted (a chain link is never -2).
  constexpr int kCounted = -2;
  std::vector<int>& number = next;
  const auto survives = [&](int i) { return target[static_cast<std::size_t>(i)] == i; };
  int low = 0;
  int high = n - 1;
  for (;;) {
    for (; low <= high && survives(low); ++low) number[static_cast<std::size_t>(low)] = low + 1;
    while (high >= low && !survives(high)) --high;
    if (low >= high) break;
    xyz[static_cast<std::size_t>(low)] = xyz[static_cast<std::size_t>(high)];
    value[static_cast<std::size_t>(low)] = value[static_cast<std::size_t>(high)];
    number[static_cast<std::size_t>(high)] = low + 1;
    ++low;
    --high;
  }
  collapsed = 0;
  for (auto& e : elements) {
    for (int& node : e)
      if (node >= 1 && node <= n) {
        const auto i = static_cast<std::size_t>(node - 1);
        const auto t = static_cast<std::size_t>(target[i]);
        if (t != i && number[i] != kCounted) {
          number[i] = kCounted;
          ++collapsed;
        }
        node = number[t];
      }
    for (std::size_t a = 0; a < 4; ++a)
      for (std::size_t b = a + 1; b < 4; ++b)
        if (e[a] != 0 && e[b] == e[a]) e[b] = 0;
    std::array<int, 4> kept{};
    std::size_t used = 0;
    for (const int node : e)
      if (node != 0) kept[used++] = node;
    e = used < 3 ? std::array<int, 4>{} : kept;
  }
  return low;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The merge and, untimed between its runs, the floor on the same nodes:
// floor_ratio is the merge's time over the floor's, measured in the same run
// under the same load, and floor_ratio_cpu the same ratio of the thread's
// processor time, which leaves out the waits of a busy machine.
void BM_MergeStlNodes(benchmark::State& state) {
  std::vector<Vec3> source_xyz;
  std::vector<std::array<int, 4>> source_elements;
  stl_like_mesh(static_cast<int>(state.range(0)), source_xyz, source_elements);
  int nodes_after = 0;
  int collapsed = 0;
  double merge_seconds = 0;
  double floor_seconds = 0;
  double merge_cpu = 0;
  double floor_cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<Vec3> xyz = source_xyz;
    std::vector<double> value(xyz.size(), 0.0);
    std::vector<std::array<int, 4>> elements = source_elements;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const double start_cpu = bench::thread_seconds();
    const NodeMergeCounts counts =
        merge_coincident_nodes(xyz, value, static_cast<int>(xyz.size()), elements);
    nodes_after = counts.nodes_after;
    collapsed = counts.collapsed;
    benchmark::DoNotOptimize(elements.data());
    merge_seconds += seconds_since(start);
    merge_cpu += bench::thread_seconds() - start_cpu;
    state.PauseTiming();
    std::vector<Vec3> floor_xyz = source_xyz;
    std::vector<double> floor_value(floor_xyz.size(), 0.0);
    std::vector<std::array<int, 4>> floor_elements = source_elements;
    const auto floor_start = std::chrono::steady_clock::now();
    const double floor_start_cpu = bench::thread_seconds();
    int floor_collapsed = 0;
    const int floor_after = floor_merge(floor_xyz, floor_value, floor_elements, floor_collapsed);
    floor_seconds += seconds_since(floor_start);
    floor_cpu += bench::thread_seconds() - floor_start_cpu;
    if (floor_after != nodes_after || floor_collapsed != collapsed ||
        std::memcmp(xyz.data(), floor_xyz.data(),
                    static_cast<std::size_t>(nodes_after) * sizeof(Vec3)) != 0 ||
        elements != floor_elements) {
      state.SkipWithError("the floor merged to other nodes");
      break;
    }
    state.ResumeTiming();
  }
  state.counters["nodes"] = static_cast<double>(source_xyz.size());
  state.counters["merged_to"] = nodes_after;
  state.counters["collapsed"] = collapsed;
  if (floor_seconds > 0) state.counters["floor_ratio"] = merge_seconds / floor_seconds;
  if (floor_cpu > 0) state.counters["floor_ratio_cpu"] = merge_cpu / floor_cpu;
}

BENCHMARK(BM_MergeStlNodes)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The merge's first run in a fresh process, the mesh built, and the floor's.
const bool first_runs_registered = bench::register_first_run(
    {.name = "BM_MergeStlNodes/1000000",
     .variants = {"command", "floor"},
     .prepare = {},
     .run = [](bench::FirstRun& run) {
       std::vector<Vec3> xyz;
       std::vector<std::array<int, 4>> elements;
       stl_like_mesh(1000000, xyz, elements);
       std::vector<double> value(xyz.size(), 0.0);
       if (run.variant() == "floor") {
         int collapsed = 0;
         return run.time([&] { return floor_merge(xyz, value, elements, collapsed) > 0; });
       }
       run.time([&] {
         return merge_coincident_nodes(xyz, value, static_cast<int>(xyz.size()), elements)
                    .nodes_after > 0;
       });
     }});

}  // namespace
}  // namespace wyndra
