/*
 * Answers questions about the mandrel's mesh: a patch's nodes, edges and normal, and which patches
 * share an edge. Element numbers count from 1, the tables behind them from 0. The two edge
 * searches share one map in session.path and bring it up to date with the mandrel before each
 * lookup.
 */
#include "path/patch_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/session.h"
#include "base/vector_math.h"
#include "mandrel/point_database.h"

namespace wyndra {

bool is_patch(const Session& session, int e) {
  return e >= 1 && e <= std::min(session.mandrel.element_count, kMaxElements);
}

const std::array<int, 4>& patch_nodes(const Session& session, int e) {
  return session.mandrel.element_nodes[static_cast<std::size_t>(e - 1)];
}

int corner_count(const std::array<int, 4>& nodes) {
  return nodes[3] == 0 ? 3 : 4;
}

// One fixed order makes an edge compare equal from both patches that share it.
Edge ordered_edge(int a, int b) {
  return a <= b ? Edge{a, b} : Edge{b, a};
}

Edge patch_edge(const std::array<int, 4>& nodes, int k) {
  const int corners = corner_count(nodes);
  // The modulus closes the ring: on a triangle k = 2 joins the third corner to the first and
  // passes over the empty fourth slot.
  return ordered_edge(nodes[static_cast<std::size_t>(k)],
                      nodes[static_cast<std::size_t>((k + 1) % corners)]);
}

Vec3 node_point(Session& session, int n) {
  Vec3 xyz{};
  double value = 0;
  dNODPT(session, n, xyz, value);
  return xyz;
}

int patch_number(int element) {
  const int e = std::abs(element);
  return e > kMaxPatchNumber ? 1 : e;
}

Vec3 patch_normal(Session& session, int e) {
  if (!is_patch(session, e)) return {};
  const std::array<int, 4>& nodes = patch_nodes(session, e);
  const Vec3 p1 = node_point(session, nodes[0]);
  const Vec3 p2 = node_point(session, nodes[1]);
  const Vec3 p3 = node_point(session, nodes[3] != 0 ? nodes[3] : nodes[2]);
  Vec3 n = vec::unit(vec::cross(vec::sub(p2, p1), vec::sub(p3, p1)));
  if (session.mandrel.mesh_mandrel == 0 && std::abs(n[1]) + std::abs(n[2]) < 0.01)
    n = {n[0] < 0.0 ? -1.0 : 1.0, 0.0, 0.0};
  return n;
}

int patch_across_edge(Session& session, const Edge& edge, int other_than) {
  EdgePatchMap& map = session.path.edge_patches;
  map.update(session.mandrel);
  for (int e : map.patches(edge[0], edge[1]))
    if (e != other_than) return e;
  return 0;
}

int included_patch_on_edge(Session& session, const Edge& edge) {
  EdgePatchMap& map = session.path.edge_patches;
  map.update(session.mandrel);
  for (int e : map.patches(edge[0], edge[1]))
    if (session.mandrel.element_property[static_cast<std::size_t>(e - 1)] > 0) return e;
  return 0;
}

int section_count(Session& session) {
  const MandrelState& m = session.mandrel;
  // The clamp keeps a count beyond the table from running past its end.
  const auto end = m.element_property.begin() + std::clamp(m.element_count, 0, kMaxElements);
  // max_element on an empty range returns its end, which must not be read.
  if (m.element_property.begin() == end) return 0;
  return *std::max_element(m.element_property.begin(), end);
}

}  // namespace wyndra
