#include "path/edge_patch_map.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "mandrel/mandrel_state.h"

namespace wyndra {

std::uint64_t EdgePatchMap::key(int a, int b) {
  if (a > b) std::swap(a, b);
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) |
         static_cast<std::uint32_t>(b);
}

void EdgePatchMap::update(const MandrelState& mandrel) {
  const int count = std::clamp(mandrel.element_count, 0, kMaxElements);
  if (built_ && version_ == mandrel.mesh_version && element_count_ == count) return;
  built_ = true;
  version_ = mandrel.mesh_version;
  element_count_ = count;

  // Every pair of distinct slot values, and each value with itself, so that
  // a query answers exactly what the scan of the four slots answers.
  std::vector<std::pair<std::uint64_t, int>> entries;
  entries.reserve(static_cast<std::size_t>(count) * 10);
  for (int e = 1; e <= count; ++e) {
    const std::array<int, 4>& slots = mandrel.element_nodes[static_cast<std::size_t>(e - 1)];
    std::array<int, 4> values{};
    int distinct = 0;
    for (int v : slots)
      if (std::find(values.begin(), values.begin() + distinct, v) == values.begin() + distinct)
        values[static_cast<std::size_t>(distinct++)] = v;
    for (int i = 0; i < distinct; ++i)
      for (int j = i; j < distinct; ++j)
        entries.emplace_back(
            key(values[static_cast<std::size_t>(i)], values[static_cast<std::size_t>(j)]), e);
  }
  std::sort(entries.begin(), entries.end());
  keys_.resize(entries.size());
  elements_.resize(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    keys_[i] = entries[i].first;
    elements_[i] = entries[i].second;
  }
}

std::span<const int> EdgePatchMap::patches(int a, int b) const {
  const std::uint64_t k = key(a, b);
  const auto range = std::equal_range(keys_.begin(), keys_.end(), k);
  const auto first = static_cast<std::size_t>(range.first - keys_.begin());
  const auto last = static_cast<std::size_t>(range.second - keys_.begin());
  return {elements_.data() + first, last - first};
}

}  // namespace wyndra
