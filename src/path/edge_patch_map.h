#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace wyndra {

struct MandrelState;

// The patches of the mesh that hold two given node numbers, in element table
// order: what a scan of the element table for "the first element whose node
// slots hold both nodes" walks through, found by one binary search. Built
// once per mesh (mesh_version) and kept by the path state.
class EdgePatchMap {
 public:
  // Rebuilds the map unless it was built for this mesh.
  void update(const MandrelState& mandrel);
  // Elements (1-based, ascending) whose four node slots hold both a and b;
  // the order of a and b does not matter.
  std::span<const int> patches(int a, int b) const;

 private:
  static std::uint64_t key(int a, int b);

  bool built_ = false;
  unsigned version_ = 0;
  int element_count_ = 0;
  std::vector<std::uint64_t> keys_;  // sorted
  std::vector<int> elements_;        // element of each key, ascending within a key
};

}  // namespace wyndra
