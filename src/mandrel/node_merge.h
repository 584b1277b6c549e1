#pragma once

#include <array>
#include <span>
#include <vector>

#include "base/vectors.h"

namespace wyndra {

struct Session;

// Two nodes closer than this (squared distance) are one node.
inline constexpr double kMergeTolerance2 = 2.5e-7;

// What a merge of coincident nodes did.
struct NodeMergeCounts {
  int nodes_before = 0;
  int collapsed = 0;  // nodes merged into an earlier one that an element used
  int nodes_after = 0;
};

// Merges the nodes 1..node_count (xyz and value at index n - 1) that lie
// within the tolerance of an earlier node into the earliest such node (or
// the node that one was merged into, so that near points forming a chain
// stay on a surviving node), fills the gaps from the top of the numbering,
// renumbers the elements and clears (all four numbers 0) those left with
// fewer than three distinct nodes; a quadrilateral with one collapsed edge
// becomes a triangle. Node numbers in elements outside 1..node_count are
// left as they are. Nodes are found through a spatial hash, so the cost
// grows with the node count, not its square.
NodeMergeCounts merge_coincident_nodes(std::vector<Vec3>& xyz, std::vector<double>& value,
                                       int node_count, std::span<std::array<int, 4>> elements);

// The merge on the current mesh (nodes 1..IPTOT, elements 1..element_count),
// with its report in the text window; IPTOT becomes the distinct nodes.
void mesh_merge_duplicate_nodes(Session& session);

}  // namespace wyndra
