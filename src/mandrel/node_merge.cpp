#include "mandrel/node_merge.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>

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
constexpr double kFarthestCell = 4.0e18;  // within int64, whatever the coordinate

// Any monotonic cut into cells will do, as long as every caller uses this
// one: a multiplication, not a division, a point.
std::int64_t cell_of(double v) {
  constexpr double kCellsPerUnit = 1.0 / kCell;
  const double c = std::floor(v * kCellsPerUnit);
  if (!(c == c)) return 0;  // NaN: alone in any cell, it meets no node
  return static_cast<std::int64_t>(std::clamp(c, -kFarthestCell, kFarthestCell));
}

struct CellKey {
  std::int64_t x = 0, y = 0, z = 0;
  bool operator==(const CellKey&) const = default;
};

// A point by the bits of its coordinates: equal keys, identical points.
struct PointKey {
  std::uint64_t x = 0, y = 0, z = 0;
  bool operator==(const PointKey&) const = default;
};

std::uint64_t hash_of(std::uint64_t x, std::uint64_t y, std::uint64_t z) {
  std::uint64_t h = x * 0x9E3779B97F4A7C15ull;
  h ^= y * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
  h ^= z * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
  // The table takes the low bits: mix the high ones down (coordinates whose
  // low mantissa bits are all zero would otherwise share a few slots).
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 33);
}

std::uint64_t hash_of(const CellKey& key) {
  return hash_of(static_cast<std::uint64_t>(key.x), static_cast<std::uint64_t>(key.y),
                 static_cast<std::uint64_t>(key.z));
}

std::uint64_t hash_of(const PointKey& key) {
  return hash_of(key.x, key.y, key.z);
}

// Open addressing from a key to a node number. A slot holds the node and a
// tag of the key's hash; the key itself is the node's, worked out again on a
// matching tag, so a slot is 8 bytes. The table grows with the keys in use,
// which in a mesh of shared corners are far fewer than the nodes: fresh
// memory costs a page fault a page, and a small table stays in the cache.
template <class Key, class KeyOfNode>
class NodeTable {
 public:
  explicit NodeTable(KeyOfNode key_of) : key_of_(key_of) {}

  int find(const Key& key) const {
    if (slots_.empty()) return -1;
    const std::uint64_t h = hash_of(key);
    const auto tag = static_cast<std::uint32_t>(h >> 32);
    for (std::size_t s = h & mask_;; s = (s + 1) & mask_) {
      const Slot& slot = slots_[s];
      if (slot.node < 0) return -1;
      if (slot.tag == tag && key_of_(slot.node) == key) return slot.node;
    }
  }
  // Keys the key to node n; returns the node it was keyed to before (-1).
  int exchange(const Key& key, int n) { return std::exchange(slot(key).node, n); }
  // Keys the key to node n unless it is keyed already; returns that node (-1).
  int keep_first(const Key& key, int n) {
    Slot& found = slot(key);
    if (found.node >= 0) return found.node;
    found.node = n;
    return -1;
  }

 private:
  struct Slot {
    std::uint32_t tag = 0;
    int node = -1;
  };
  // The slot of the key; an empty one (node -1) takes the key's tag.
  Slot& slot(const Key& key) {
    if (2 * (used_ + 1) > slots_.size()) grow();
    const std::uint64_t h = hash_of(key);
    const auto tag = static_cast<std::uint32_t>(h >> 32);
    for (std::size_t s = h & mask_;; s = (s + 1) & mask_) {
      Slot& slot = slots_[s];
      if (slot.node < 0) {
        slot.tag = tag;
        ++used_;
        return slot;
      }
      if (slot.tag == tag && key_of_(slot.node) == key) return slot;
    }
  }
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(1024, 2 * old.size()), Slot{});
    mask_ = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.node < 0) continue;
      std::size_t s = hash_of(key_of_(slot.node)) & mask_;
      while (slots_[s].node >= 0) s = (s + 1) & mask_;
      slots_[s] = slot;
    }
  }

  KeyOfNode key_of_;
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
  std::size_t mask_ = 0;
};

CellKey cell_key(const Vec3& p) {
  return {cell_of(p[0]), cell_of(p[1]), cell_of(p[2])};
}

PointKey point_key(const Vec3& p) {
  return {std::bit_cast<std::uint64_t>(p[0]), std::bit_cast<std::uint64_t>(p[1]),
          std::bit_cast<std::uint64_t>(p[2])};
}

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
  const auto in_range = [n](int node) { return node >= 1 && node <= n; };

  std::vector<std::uint8_t> used(static_cast<std::size_t>(n) + 1, 0);
  for (const auto& e : elements)
    for (const int node : e)
      if (in_range(node)) used[static_cast<std::size_t>(node)] = 1;

  // target[j]: the surviving node j merges into (j itself when it does not).
  std::vector<int> target(static_cast<std::size_t>(n) + 1, 0);
  std::vector<int> next(static_cast<std::size_t>(n) + 1, -1);
  // Each cell keys the last node put in it; the nodes of a cell are
  // chained through `next`. Each point keys the first node at it.
  const auto cell_of_node = [&](int node) { return cell_key(xyz[index(node)]); };
  const auto point_of_node = [&](int node) { return point_key(xyz[index(node)]); };
  NodeTable<CellKey, decltype(cell_of_node)> cells(cell_of_node);
  NodeTable<PointKey, decltype(point_of_node)> points(point_of_node);
  for (int j = 1; j <= n; ++j) {
    if (progress) progress(j);
    const Vec3& p = xyz[index(j)];
    // A copy of an earlier point: every node near it is near that point,
    // and the nodes before that point come first, so it merges as that
    // point did. It need not be searched, nor searched for later.
    if (std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2])) {
      const int same = points.keep_first(point_key(p), j);
      if (same > 0) {
        target[static_cast<std::size_t>(j)] = target[static_cast<std::size_t>(same)];
        if (used[static_cast<std::size_t>(j)]) ++counts.collapsed;
        continue;
      }
    }
    std::array<std::int64_t, 3> low{}, high{};
    for (std::size_t a = 0; a < 3; ++a) {
      low[a] = cell_of(p[a] - kTolerance);
      high[a] = cell_of(p[a] + kTolerance);
    }
    int first = 0;  // the earliest node within the tolerance
    for (std::int64_t cx = low[0]; cx <= high[0]; ++cx)
      for (std::int64_t cy = low[1]; cy <= high[1]; ++cy)
        for (std::int64_t cz = low[2]; cz <= high[2]; ++cz)
          for (int i = cells.find({cx, cy, cz}); i > 0; i = next[static_cast<std::size_t>(i)])
            if ((first == 0 || i < first) && distance2(xyz[index(i)], p) < kMergeTolerance2)
              first = i;
    if (first == 0) {
      target[static_cast<std::size_t>(j)] = j;
    } else {
      target[static_cast<std::size_t>(j)] = target[static_cast<std::size_t>(first)];
      if (used[static_cast<std::size_t>(j)]) ++counts.collapsed;
    }
    next[static_cast<std::size_t>(j)] = cells.exchange(cell_key(p), j);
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
  // The beams of a section mandrel join its section centres: they follow
  // their nodes, but two ends on one node are still a beam.
  for (int& node : beam_nodes)
    if (in_range(node))
      node = renumbered[static_cast<std::size_t>(target[static_cast<std::size_t>(node)])];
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
