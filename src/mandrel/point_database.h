#pragma once

#include <cstddef>
#include <vector>

#include "mandrel/mandrel_state.h"

namespace wyndra {

struct Session;

// Coordinates and value of mandrel node n, whatever the kind of mandrel: the
// one way the rest of the system reads the mandrel surface. Out-of-range
// nodes are reported; mesh nodes then come back as zeros, generated nodes
// leave xyz and value as the caller had them.
void dNODPT(Session& session, int n, Vec3& xyz, double& value);

// Stores node n (at least 1), growing the node arrays by doubling: node n at
// index n - 1 while the numbers stay within a few times the nodes held, else
// in the order stored under node_slots. Nodes stored while payout viewing or
// post-processing are turned by the payout transform when the mesh asks for
// it. False, after a message, when the arrays cannot grow.
bool add_mesh_node(Session& session, int n, const Vec3& xyz, double value);
// The index in the node arrays of mesh node n, or -1 when it was not stored. Inline: the mesh
// reader asks it for every node and every element corner.
inline int mesh_node_index(const MandrelState& m, int n) {
  if (m.node_slots.empty()) {
    if (n < 1 || n > m.node_capacity || m.node_defined[static_cast<std::size_t>(n - 1)] == 0)
      return -1;
    return n - 1;
  }
  const auto found = m.node_slots.find(n);
  return found == m.node_slots.end() ? -1 : found->second;
}
// The numbers of the mesh nodes stored, in ascending order.
std::vector<int> stored_mesh_node_numbers(const MandrelState& mandrel);

// c = a x b; c may be a or b.
void cross_product(Vec3& c, const Vec3& a, const Vec3& b);

// Forgets the nodes of the previous mandrel before a new one is read, and
// raises mesh_version.
void reset_mesh_nodes(MandrelState& mandrel);

// Total nodes of the generated grid of an X,R profile of n rows with e nodes
// per ring; a negative end radius counts as 0.
int xr_node_total(int n, int e, float first_radius, float last_radius);

// Generated node n (1..xr_node_total) of the X,R profile: false when the
// numbering yields a station or ring index outside the tables.
bool xr_generated_node(const MandrelState& mandrel, double pi_value, int n, Vec3& xyz);

}  // namespace wyndra
