/*
 * Turns the element table into a sorted index from a pair of node numbers to the elements holding
 * both, so that a query need not scan the table. The rebuild collects and sorts the pairs into
 * three flat arrays, and a query reads one stretch of them. The span it returns points into
 * elements_, so it holds good only until the next rebuild.
 */
#include "path/edge_patch_map.h"

#include <algorithm>
#include <array>
#include <utility>

#include "mandrel/mandrel_state.h"

namespace wyndra {

void EdgePatchMap::update(const MandrelState& mandrel) {
  const int count = std::clamp(mandrel.element_count, 0, kMaxElements);
  if (built_ && version_ == mandrel.mesh_version && element_count_ == count) return;
  built_ = true;
  version_ = mandrel.mesh_version;
  element_count_ = count;

  // Every pair of distinct slot values, and each value with itself, so that
  // a query answers exactly what the scan of the four slots answers. A
  // negative node number, which no mesh reader lets through, holds nothing.
  struct Entry {
    int low;
    int high;
    int element;
    bool operator<(const Entry& o) const {
      return low != o.low ? low < o.low : high != o.high ? high < o.high : element < o.element;
    }
  };
  std::vector<Entry> entries;
  entries.reserve(static_cast<std::size_t>(count) * 10);
  int highest = 0;
  for (int e = 1; e <= count; ++e) {
    const std::array<int, 4>& slots = mandrel.element_nodes[static_cast<std::size_t>(e - 1)];
    // Repeated slots count once: 5, 7, 9, 9 leaves three values and six pairs, so the element is
    // listed once under (9, 9). Four distinct nodes give the ten pairs reserved above.
    std::array<int, 4> values{};
    int distinct = 0;
    for (int v : slots)
      if (v >= 0 &&
          std::find(values.begin(), values.begin() + distinct, v) == values.begin() + distinct)
        values[static_cast<std::size_t>(distinct++)] = v;
    for (int i = 0; i < distinct; ++i)
      for (int j = i; j < distinct; ++j) {
        const int a = values[static_cast<std::size_t>(i)];
        const int b = values[static_cast<std::size_t>(j)];
        entries.push_back({std::min(a, b), std::max(a, b), e});
        highest = std::max(highest, std::min(a, b));
      }
  }
  std::sort(entries.begin(), entries.end());
  starts_.assign(static_cast<std::size_t>(highest) + 2, 0);
  others_.resize(entries.size());
  elements_.resize(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Counted one place up, so that the running sum below yields starts: two pairs under node 0
    // and one under node 1 give 0, 2, 1, then 0, 2, 3.
    ++starts_[static_cast<std::size_t>(entries[i].low) + 1];
    others_[i] = entries[i].high;
    elements_[i] = entries[i].element;
  }
  for (std::size_t a = 1; a < starts_.size(); ++a) starts_[a] += starts_[a - 1];
}

std::span<const int> EdgePatchMap::patches(int a, int b) const {
  if (a > b) std::swap(a, b);
  // Also answers for a map not yet built, whose starts_ is empty.
  if (a < 0 || static_cast<std::size_t>(a) + 1 >= starts_.size()) return {};
  const auto begin = others_.begin() + starts_[static_cast<std::size_t>(a)];
  const auto end = others_.begin() + starts_[static_cast<std::size_t>(a) + 1];
  // With b absent, first and last both equal end and the span is empty.
  const auto first = std::find(begin, end, b);
  const auto last = std::find_if(first, end, [b](int other) { return other != b; });
  return {elements_.data() + (first - others_.begin()), static_cast<std::size_t>(last - first)};
}

}  // namespace wyndra
