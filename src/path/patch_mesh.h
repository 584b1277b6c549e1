#pragma once

#include <array>

#include "base/vectors.h"

namespace wyndra {

struct Session;

// A mesh edge as two node numbers, the lower first.
using Edge = std::array<int, 2>;

// The highest patch number a path point may carry.
inline constexpr int kMaxPatchNumber = 32000;

// Whether e names an element of the current mesh (1..element_count).
bool is_patch(const Session& session, int e);
// The four node slots of element e (a fourth 0 makes a triangle); e must be
// a patch.
const std::array<int, 4>& patch_nodes(const Session& session, int e);
// 3 for a triangle, else 4.
int corner_count(const std::array<int, 4>& nodes);
// Edge k (0-based) of a patch: corner k to corner k + 1, back to the first
// after the last; lower node first.
Edge patch_edge(const std::array<int, 4>& nodes, int k);
Edge ordered_edge(int a, int b);

// The coordinates of mandrel node n, through the point database.
Vec3 node_point(Session& session, int n);

// The patch number a stored element stands for: its magnitude, and 1 for a
// magnitude above kMaxPatchNumber.
int patch_number(int element);

// Unit normal of patch e: (P2 - P1) x (P4 - P1) from nodes 1, 2 and 4 (node
// 3 on a triangle), oriented by the node order. On the generated mesh of an
// X,R mandrel a normal within 0.01 of the axis becomes exactly (+-1, 0, 0).
// (0, 0, 0) for a number that is not a patch.
Vec3 patch_normal(Session& session, int e);

// The first patch in table order, other than other_than, whose node slots
// hold both nodes of the edge; 0 when there is none.
int patch_across_edge(Session& session, const Edge& edge, int other_than);
// The first patch in table order that holds both nodes of the edge and whose
// property is above 0; 0 when there is none.
int included_patch_on_edge(Session& session, const Edge& edge);
// The highest element property of the current mesh: its section count.
int section_count(Session& session);

}  // namespace wyndra
