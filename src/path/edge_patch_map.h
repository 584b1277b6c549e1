#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace wyndra {

struct MandrelState;

// The patches of the mesh that hold two given node numbers, in element table
// order: what a scan of the element table for "the first element whose node
// slots hold both nodes" walks through. The pairs are kept by their lower
// node, so that a query reads the few pairs of one node, next to those of
// the nodes numbered beside it. Built once per mesh (mesh_version) and kept
// by the path state.
class EdgePatchMap {
 public:
  // Rebuilds the map unless it was built for this mesh.
  void update(const MandrelState& mandrel);
  // Elements (1-based, ascending) whose four node slots hold both a and b;
  // the order of a and b does not matter.
  std::span<const int> patches(int a, int b) const;

 private:
  bool built_ = false;
  unsigned version_ = 0;
  int element_count_ = 0;
  std::vector<int> starts_;    // node a's pairs: others_[starts_[a] .. starts_[a + 1])
  std::vector<int> others_;    // the higher node of each pair, ascending within a node
  std::vector<int> elements_;  // the element of each pair, ascending within a pair
};

}  // namespace wyndra
