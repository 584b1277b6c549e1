#include "mandrel/node_merge.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "base/rounding.h"
#include "base/session.h"
#include "base/text_output.h"
#include "mandrel/point_database.h"

namespace wyndra {
namespace {

// Cells of eight tolerances: a node's neighbours within the tolerance lie
// in its own cell or, near a face, the one beyond it.
constexpr double kTolerance = 0.0005;  // sqrt(kMergeTolerance2)
constexpr double kCell = 8 * kTolerance;
// Cell numbers are held to 32 bits: the cells beyond (past 4,000,000 units)
// are wider, which the search does not mind.
constexpr double kFarthestCell = 1.0e9;

// Past the nearest cells: clamped, so that the cut stays monotonic and a
// box's loop over cells ends; a NaN gets 0, alone in any cell, meeting no node.
[[gnu::cold, gnu::noinline]] std::int32_t far_cell(double c) {
  constexpr auto kFarthest = static_cast<std::int32_t>(kFarthestCell);
  if (c > 0) return kFarthest;
  if (c < 0) return -kFarthest;
  return 0;
}

// Any monotonic cut into cells will do, as long as every caller uses this
// one: a multiplication, not a division, a point, and the floor taken by
// truncation and a step down below zero. Inline and straight on the near
// cells: it runs three times a node.
[[gnu::always_inline]] inline std::int32_t cell_of(double v) {
  constexpr double kCellsPerUnit = 1.0 / kCell;
  const double c = v * kCellsPerUnit;
  if (std::fabs(c) < kFarthestCell) [[likely]] {
    const auto t = static_cast<std::int32_t>(c);
    return t - static_cast<std::int32_t>(c < t);
  }
  return far_cell(c);
}

struct CellKey {
  std::int32_t x = 0, y = 0, z = 0;
  bool operator==(const CellKey&) const = default;
};

[[gnu::always_inline]] inline CellKey cell_key(const Vec3& p) {
  return {cell_of(p[0]), cell_of(p[1]), cell_of(p[2])};
}

// The table takes the low bits: each index spreads over all of them.
std::uint64_t hash_of(const CellKey& key) {
  const std::uint64_t h =
      static_cast<std::uint64_t>(static_cast<std::uint32_t>(key.x)) * 0x9E3779B97F4A7C15ull ^
      static_cast<std::uint64_t>(static_cast<std::uint32_t>(key.y)) * 0xC2B2AE3D27D4EB4Full ^
      static_cast<std::uint64_t>(static_cast<std::uint32_t>(key.z)) * 0x165667B19E3779F9ull;
  return h ^ (h >> 31);
}

// The cells in use, by open addressing: a slot keeps its cell's key, so a
// probe compares keys and cuts no coordinate again, and the head of the
// cell's chain of nodes (-1: the slot is free). A slot is 16 bytes and the
// table grows with the cells in use, far fewer than the nodes of a mesh of
// shared corners: fresh memory costs a page fault a page.
class CellGrid {
 public:
  struct Slot {
    CellKey key;
    int head = -1;
  };

  // The cell's slot, or the free one it would take.
  Slot& slot(CellKey key) {
    for (std::size_t s = hash_of(key) & mask_;; s = (s + 1) & mask_) {
      Slot& found = slots_[s];
      if (found.head < 0 || found.key == key) return found;
    }
  }
  // Puts node n at the head of the cell's chain, s being the slot found for
  // it; a new cell may double the table first (out of line: the key stays in
  // registers on the way that does not).
  void push(Slot* s, CellKey key, int n, std::vector<int>& next) {
    if (s->head < 0) {
      if (2 * (used_ + 1) > slots_.size()) [[unlikely]]
        s = grow_for(key);
      s->key = key;
      ++used_;
    }
    next[static_cast<std::size_t>(n)] = s->head;
    s->head = n;
  }

 private:
  [[gnu::noinline]] Slot* grow_for(CellKey key) {
    grow();
    return &slot(key);
  }
  void grow() {
    std::vector<Slot> old(2 * slots_.size());
    old.swap(slots_);
    mask_ = slots_.size() - 1;
    for (const Slot& s : old)
      if (s.head >= 0) slot(s.key) = s;
  }

  std::vector<Slot> slots_ = std::vector<Slot>(1024);
  std::size_t used_ = 0;
  std::size_t mask_ = slots_.size() - 1;
};

double distance2(const Vec3& a, const Vec3& b) {
  const double dx = a[0] - b[0];
  const double dy = a[1] - b[1];
  const double dz = a[2] - b[2];
  return dx * dx + dy * dy + dz * dz;
}

// x - x is 0 for a finite x and NaN for an infinite or NaN one: one test
// for the three, which cannot overflow.
bool all_finite(const Vec3& p) {
  return (p[0] - p[0]) + (p[1] - p[1]) + (p[2] - p[2]) == 0;
}

// The earliest node within the tolerance of p, of `first` and the nodes of
// the other cells of p's tolerance box (node i at points[i - 1]). Out of
// line: most nodes are copies and never come here, and the loop they take
// keeps its values in registers.
[[gnu::noinline]] int search_box(CellGrid& cells, const std::vector<int>& next, const Vec3* points,
                                 const Vec3& p, CellKey own, int first) {
  const CellKey low = cell_key({p[0] - kTolerance, p[1] - kTolerance, p[2] - kTolerance});
  const CellKey high = cell_key({p[0] + kTolerance, p[1] + kTolerance, p[2] + kTolerance});
  if (low == own && high == own) return first;
  for (std::int32_t cx = low.x; cx <= high.x; ++cx)
    for (std::int32_t cy = low.y; cy <= high.y; ++cy)
      for (std::int32_t cz = low.z; cz <= high.z; ++cz) {
        const CellKey key{cx, cy, cz};
        if (key == own) continue;  // searched already
        for (int i = cells.slot(key).head; i > 0; i = next[static_cast<std::size_t>(i)])
          if ((first == 0 || i < first) &&
              distance2(points[static_cast<std::size_t>(i) - 1], p) < kMergeTolerance2)
            first = i;
      }
  return first;
}

// The slots of an element after its nodes merged: repeats cleared in the
// order the format's cleaner takes them, then all zero below three nodes,
// else the numbers moved to the front.
void clean_element(std::array<int, 4>& e) {
  if (e[1] == e[0]) e[1] = 0;
  if (e[2] == e[0]) e[2] = 0;
  if (e[3] == e[0]) e[3] = 0;
  if (e[2] == e[1]) e[2] = 0;
  if (e[3] == e[1]) e[3] = 0;
  if (e[3] == e[2]) e[3] = 0;
  // In place, keeping the order: std::stable_partition would take a buffer
  // from the heap for every element.
  std::array<int, 4> kept{};
  std::size_t used = 0;
  for (const int n : e)
    if (n != 0) kept[used++] = n;
  e = used < 3 ? std::array<int, 4>{} : kept;
}

NodeMergeCounts merge(std::vector<Vec3>& xyz, std::vector<double>& value, int node_count,
                      std::span<std::array<int, 4>> elements, std::span<int> beam_nodes,
                      const std::function<void(int node)>& progress) {
  NodeMergeCounts counts;
  const int n = std::clamp(node_count, 0, static_cast<int>(std::min(xyz.size(), value.size())));
  counts.nodes_before = n;
  const auto index = [](int node) { return static_cast<std::size_t>(node - 1); };
  const auto at = [](int node) { return static_cast<std::size_t>(node); };
  const auto in_range = [n](int node) { return node >= 1 && node <= n; };

  // target[j]: the surviving node j merges into (j itself when it does not).
  std::vector<int> target(static_cast<std::size_t>(n) + 1, 0);
  // The nodes of a cell are chained through `next`, the latest first.
  std::vector<int> next(static_cast<std::size_t>(n) + 1, -1);
  CellGrid cells;
  const Vec3* const points = xyz.data();
  // Node i's point, i counted from 1: the step down is taken in 64 bits, so it
  // folds into the load.
  const auto point = [points, at](int i) -> const Vec3& { return points[at(i) - 1]; };
  // One node's search, inline in both loops below: the loop without the
  // progress call keeps its values in registers.
  const auto search = [&](int j) __attribute__((always_inline)) {
    const Vec3& p = point(j);
    const CellKey own = cell_key(p);
    CellGrid::Slot* home = &cells.slot(own);
    // A copy of an earlier point (in its cell): every node near it is near
    // that point, and the nodes before that point come first, so it merges
    // as that point did. It need not be searched, nor searched for later.
    // Infinite points are never one: their distance is no number.
    int first = 0;  // the earliest node within the tolerance
    int same = 0;
    for (int i = home->head; i > 0; i = next[at(i)]) {
      const Vec3& q = point(i);
      if (q[0] == p[0] && q[1] == p[1] && q[2] == p[2] && all_finite(p)) {
        same = i;
        break;
      }
      if ((first == 0 || i < first) && distance2(q, p) < kMergeTolerance2) first = i;
    }
    if (same > 0) {
      target[at(j)] = target[at(same)];
      return;
    }
    first = search_box(cells, next, points, p, own, first);
    target[at(j)] = first == 0 ? j : target[at(first)];
    cells.push(home, own, j, next);
  };
  if (progress) {
    for (int j = 1; j <= n; ++j) {
      progress(j);
      search(j);
    }
  } else {
    for (int j = 1; j <= n; ++j) search(j);
  }

  // Fill the numbers of merged nodes with the highest surviving ones:
  // number[k] is survivor k's new number (the chains are done with, so
  // their room takes it).
  std::vector<int>& number = next;
  const auto survives = [&](int k) { return target[at(k)] == k; };
  int low = 1;
  int high = n;
  for (;;) {
    for (; low <= high && survives(low); ++low) number[at(low)] = low;
    while (high >= low && !survives(high)) --high;
    if (low >= high) break;
    xyz[index(low)] = xyz[index(high)];
    value[index(low)] = value[index(high)];
    number[at(high)] = low;
    ++low;
    --high;
  }
  counts.nodes_after = low - 1;

  // A merged node's own number is no one's: it marks the node counted once
  // an element is found to use it (a chain link it held is -1 or a node,
  // never 0).
  constexpr int kCounted = 0;
  for (auto& e : elements) {
    for (int& node : e) {
      if (!in_range(node)) continue;
      const int t = target[at(node)];
      if (t != node && number[at(node)] != kCounted) {
        number[at(node)] = kCounted;
        ++counts.collapsed;
      }
      node = number[at(t)];
    }
    clean_element(e);
  }
  // The beams of a section mandrel join its section centres: they follow
  // their nodes, but two ends on one node are still a beam.
  for (int& node : beam_nodes)
    if (in_range(node)) node = number[at(target[at(node)])];
  return counts;
}

}  // namespace

NodeMergeCounts merge_coincident_nodes(std::vector<Vec3>& xyz, std::vector<double>& value,
                                       int node_count, std::span<std::array<int, 4>> elements) {
  return merge(xyz, value, node_count, elements, {}, {});
}

void mesh_merge_duplicate_nodes(Session& session) {
  MandrelState& m = session.mandrel;
  text_window_write(session, "eliminating duplicate nodes - can be slow!");
  const int total = std::max(m.IPTOT, 0);
  std::vector<Vec3> xyz(static_cast<std::size_t>(total));
  std::vector<double> value(static_cast<std::size_t>(total));
  for (int n = 1; n <= total; ++n)
    dNODPT(session, n, xyz[static_cast<std::size_t>(n - 1)],
           value[static_cast<std::size_t>(n - 1)]);
  const int elements = std::clamp(m.element_count, 0, static_cast<int>(m.element_nodes.size()));

  // A line at every twenty-fifth of the search; none below 25 nodes.
  const int step = std::max(total / 25, 1);
  const auto progress = [&](int node) {
    if (node < total && node % step == 1)
      text_window_write(
          session, fill_xxx_int("% complete =xxx", "(i3)", static_cast<int>(100LL * node / total)));
  };
  const int beams = std::clamp(m.beam_count, 0, kProfileCapacity);
  std::vector<int> beam_nodes;
  for (int b = 0; b < beams; ++b)
    for (const float end :
         {m.MAN[static_cast<std::size_t>(b)].x, m.MAN[static_cast<std::size_t>(b)].r})
      beam_nodes.push_back(nint(end));
  const NodeMergeCounts counts = merge(
      xyz, value, total, std::span(m.element_nodes.data(), static_cast<std::size_t>(elements)),
      beam_nodes, progress);
  for (int b = 0; b < beams; ++b) {
    m.MAN[static_cast<std::size_t>(b)].x =
        static_cast<float>(beam_nodes[2 * static_cast<std::size_t>(b)]);
    m.MAN[static_cast<std::size_t>(b)].r =
        static_cast<float>(beam_nodes[2 * static_cast<std::size_t>(b) + 1]);
  }
  text_window_write(session, fill_xxx_int("No. of nodes=xxxxxx", "(i6)", counts.nodes_before));
  text_window_write(session,
                    fill_xxx_int("No. of collapsed nodes=xxxxxx", "(i6)", counts.collapsed));

  // The nodes beyond the new count are gone, not gaps in the numbering.
  reset_mesh_nodes(m);
  for (int n = 1; n <= counts.nodes_after; ++n)
    add_mesh_node(session, n, xyz[static_cast<std::size_t>(n - 1)],
                  value[static_cast<std::size_t>(n - 1)]);
  m.IPTOT = counts.nodes_after;
  text_window_write(session, fill_xxx_int("Highest Used node =xxxxxx", "(i6)", m.IPTOT));
}

}  // namespace wyndra
