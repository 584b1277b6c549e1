#include "mandrel/node_merge.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>

#include "base/session.h"
#include "base/text_output.h"
#include "mandrel/point_database.h"

namespace wyndra {
namespace {

// Cells of eight tolerances: a node's neighbours within the tolerance lie
// in its own cell or, near a face, the one beyond it.
constexpr double kTolerance = 0.0005;  // sqrt(kMergeTolerance2)
constexpr double kCell = 8 * kTolerance;
constexpr double kFarthestCell = 4.0e18;  // within int64, whatever the coordinate

std::int64_t cell_of(double v) {
  const double c = std::floor(v / kCell);
  if (!(c == c)) return 0;  // NaN: alone in any cell, it meets no node
  return static_cast<std::int64_t>(std::clamp(c, -kFarthestCell, kFarthestCell));
}

struct CellKey {
  std::int64_t x = 0, y = 0, z = 0;
  bool operator==(const CellKey&) const = default;
};

std::uint64_t hash_of(const CellKey& key) {
  std::uint64_t h = static_cast<std::uint64_t>(key.x) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<std::uint64_t>(key.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
  h ^= static_cast<std::uint64_t>(key.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
  return h ^ (h >> 29);
}

// Open addressing: each used slot holds a cell and the last node put in it;
// the nodes of a cell are chained through `next`.
class CellTable {
 public:
  explicit CellTable(std::size_t nodes) {
    std::size_t size = 16;
    while (size < 2 * nodes) size *= 2;
    keys_.resize(size);
    heads_.assign(size, -1);
    mask_ = size - 1;
  }
  int head(const CellKey& key) const {
    for (std::size_t s = hash_of(key) & mask_;; s = (s + 1) & mask_) {
      if (heads_[s] < 0) return -1;
      if (keys_[s] == key) return heads_[s];
    }
  }
  // Puts node n at the head of its cell; returns the node it displaced.
  int push(const CellKey& key, int n) {
    for (std::size_t s = hash_of(key) & mask_;; s = (s + 1) & mask_) {
      if (heads_[s] < 0) {
        keys_[s] = key;
        heads_[s] = n;
        return -1;
      }
      if (keys_[s] == key) return std::exchange(heads_[s], n);
    }
  }

 private:
  std::vector<CellKey> keys_;
  std::vector<int> heads_;
  std::size_t mask_ = 0;
};

double distance2(const Vec3& a, const Vec3& b) {
  const double dx = a[0] - b[0];
  const double dy = a[1] - b[1];
  const double dz = a[2] - b[2];
  return dx * dx + dy * dy + dz * dz;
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
  const int used =
      static_cast<int>(std::count_if(e.begin(), e.end(), [](int n) { return n != 0; }));
  if (used < 3) {
    e = {};
    return;
  }
  std::stable_partition(e.begin(), e.end(), [](int n) { return n != 0; });
}

NodeMergeCounts merge(std::vector<Vec3>& xyz, std::vector<double>& value, int node_count,
                      std::span<std::array<int, 4>> elements,
                      const std::function<void(int node)>& progress) {
  NodeMergeCounts counts;
  const int n = std::clamp(node_count, 0, static_cast<int>(std::min(xyz.size(), value.size())));
  counts.nodes_before = n;
  const auto index = [](int node) { return static_cast<std::size_t>(node - 1); };
  const auto in_range = [n](int node) { return node >= 1 && node <= n; };

  std::vector<std::uint8_t> used(static_cast<std::size_t>(n) + 1, 0);
  for (const auto& e : elements)
    for (const int node : e)
      if (in_range(node)) used[static_cast<std::size_t>(node)] = 1;

  // target[j]: the surviving node j merges into (j itself when it does not).
  std::vector<int> target(static_cast<std::size_t>(n) + 1, 0);
  std::vector<int> next(static_cast<std::size_t>(n) + 1, -1);
  CellTable cells(static_cast<std::size_t>(n));
  for (int j = 1; j <= n; ++j) {
    if (progress) progress(j);
    const Vec3& p = xyz[index(j)];
    std::array<std::int64_t, 3> low{}, high{};
    for (std::size_t a = 0; a < 3; ++a) {
      low[a] = cell_of(p[a] - kTolerance);
      high[a] = cell_of(p[a] + kTolerance);
    }
    int first = 0;  // the earliest node within the tolerance
    for (std::int64_t cx = low[0]; cx <= high[0]; ++cx)
      for (std::int64_t cy = low[1]; cy <= high[1]; ++cy)
        for (std::int64_t cz = low[2]; cz <= high[2]; ++cz)
          for (int i = cells.head({cx, cy, cz}); i > 0; i = next[static_cast<std::size_t>(i)])
            if ((first == 0 || i < first) && distance2(xyz[index(i)], p) < kMergeTolerance2)
              first = i;
    if (first == 0) {
      target[static_cast<std::size_t>(j)] = j;
    } else {
      target[static_cast<std::size_t>(j)] = target[static_cast<std::size_t>(first)];
      if (used[static_cast<std::size_t>(j)]) ++counts.collapsed;
    }
    next[static_cast<std::size_t>(j)] =
        cells.push({cell_of(p[0]), cell_of(p[1]), cell_of(p[2])}, j);
  }

  // Fill the numbers of merged nodes with the highest surviving ones.
  std::vector<int> renumbered(static_cast<std::size_t>(n) + 1, 0);
  std::vector<std::uint8_t> gone(static_cast<std::size_t>(n) + 1, 0);
  for (int j = 1; j <= n; ++j) {
    gone[static_cast<std::size_t>(j)] = target[static_cast<std::size_t>(j)] != j;
    renumbered[static_cast<std::size_t>(j)] = j;
  }
  int last = n;
  for (int i = 1; i <= last; ++i) {
    if (!gone[static_cast<std::size_t>(i)]) continue;
    int k = last;
    while (k > i && gone[static_cast<std::size_t>(k)]) --k;
    if (k == i) {
      last = i - 1;
      break;
    }
    xyz[index(i)] = xyz[index(k)];
    value[index(i)] = value[index(k)];
    renumbered[static_cast<std::size_t>(k)] = i;
    gone[static_cast<std::size_t>(i)] = 0;
    gone[static_cast<std::size_t>(k)] = 1;
    last = k - 1;
  }
  counts.nodes_after = last;

  for (auto& e : elements) {
    for (int& node : e)
      if (in_range(node))
        node = renumbered[static_cast<std::size_t>(target[static_cast<std::size_t>(node)])];
    clean_element(e);
  }
  return counts;
}

}  // namespace

NodeMergeCounts merge_coincident_nodes(std::vector<Vec3>& xyz, std::vector<double>& value,
                                       int node_count, std::span<std::array<int, 4>> elements) {
  return merge(xyz, value, node_count, elements, {});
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
  const NodeMergeCounts counts =
      merge(xyz, value, total,
            std::span(m.element_nodes.data(), static_cast<std::size_t>(elements)), progress);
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
