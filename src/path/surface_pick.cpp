/*
 * Projects points onto the patch mesh and marks nodes in the main window's view. A snap drops the
 * point onto the planes of the patches around its nearest node, takes the first patch that
 * contains the foot, and searches the whole element table if none does. The marker is independent
 * of this and shares only the node coordinates.
 */
#include "path/surface_pick.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/higher_layers.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/vector_math.h"
#include "base/warnings.h"
#include "path/patch_mesh.h"

namespace wyndra {
namespace {

constexpr int kMsgNodeNotInView = 106;  // "Node not in current view area"
constexpr double kCloseDistance = 5.0;
constexpr double kTolerance = 1e-6;

// The patch plane of snap_to_patch_surface's test: through corners 1, 2 and
// 4 (3 on a triangle); on an X,R mandrel's generated mesh a plane nearly
// through the origin goes through it, and a normal nearly along the axis is
// the axis.
struct SnapPlane {
  Vec3 n;
  double d;
};

SnapPlane snap_plane(Session& session, const std::array<int, 4>& nodes) {
  const Vec3 p1 = node_point(session, nodes[0]);
  const Vec3 p2 = node_point(session, nodes[1]);
  // A zero in the fourth slot marks a triangle.
  const Vec3 p4 = node_point(session, nodes[3] != 0 ? nodes[3] : nodes[2]);
  SnapPlane plane{vec::unit(vec::cross(vec::sub(p2, p1), vec::sub(p4, p1))), 0.0};
  // The plane is n·x + d = 0 with unit n, so -d - n·x is the signed distance from a point to it.
  plane.d = -vec::dot(plane.n, p1);
  if (session.mandrel.mesh_mandrel != 1) {
    if (std::abs(plane.d) < 0.01) plane.d = 0.0;
    // For example (0.99998, 0.005, 0.004) sums to 0.009 and becomes (1, 0, 0); d is not
    // recomputed.
    if (std::abs(plane.n[1]) + std::abs(plane.n[2]) < 0.01)
      plane.n = {plane.n[0] < 0.0 ? -1.0 : 1.0, 0.0, 0.0};
  }
  return plane;
}

// Whether the projection q lies in the patch: a triangle, or a quadrilateral
// split along its diagonal from node 2 to node 4.
bool patch_holds(Session& session, const std::array<int, 4>& nodes, const Vec3& q) {
  // Patches with fewer than three used slots hold no point.
  const int used =
      static_cast<int>(std::count_if(nodes.begin(), nodes.end(), [](int n) { return n != 0; }));
  auto p = [&](int slot) { return node_point(session, nodes[static_cast<std::size_t>(slot)]); };
  if (used == 3) return point_in_triangle(q, p(0), p(1), p(2)) == 1;
  if (used == 4)
    return point_in_triangle(q, p(3), p(2), p(1)) == 1 ||
           point_in_triangle(q, p(3), p(1), p(0)) == 1;
  return false;
}

int nearest_node(Session& session, const Vec3& point) {
  int best = 0;
  double best_distance = 1e16;
  for (int n = 1; n <= session.mandrel.IPTOT; ++n) {
    const Vec3 d = vec::sub(node_point(session, n), point);
    const double squared = vec::dot(d, d);
    // Squared distances order the nodes just as well without a root. On a tie the lower node
    // number stays.
    if (squared < best_distance) {
      best_distance = squared;
      best = n;
    }
  }
  return best;
}

}  // namespace

// Inside the triangle the three cross products point the same way, so no component pair has
// opposite signs. For corners (0, 0, 0), (4, 0, 0), (0, 4, 0), the point (1, 1, 0) gives z values
// 4, 8, 4 and returns 1; (5, 1, 0) gives 4 and -8 and returns 0. The tolerance admits points on an
// edge. p must already lie in the triangle's plane.
int point_in_triangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
  const Vec3 pa = vec::sub(a, p);
  const Vec3 pb = vec::sub(b, p);
  const Vec3 pc = vec::sub(c, p);
  const Vec3 u = vec::cross(pa, pb);
  const Vec3 v = vec::cross(pb, pc);
  const Vec3 w = vec::cross(pc, pa);
  for (std::size_t i = 0; i < 3; ++i)
    if (u[i] * v[i] < -kTolerance) return 0;
  for (std::size_t i = 0; i < 3; ++i)
    if (v[i] * w[i] < -kTolerance) return 0;
  for (std::size_t i = 0; i < 3; ++i)
    if (u[i] * w[i] < -kTolerance) return 0;
  return 1;
}

void snap_to_patch_surface(Session& session, Vec3& out, int& element, const Vec3& point,
                           int& status) {
  // These values stand when no patch is found: the point unchanged, element 0, status -1.
  out = point;
  status = -1;
  element = 0;
  const MandrelState& m = session.mandrel;
  const int count = std::clamp(m.element_count, 0, kMaxElements);
  const int near = m.IPTOT > 0 ? nearest_node(session, point) : 0;

  double distance = 0.0;
  auto pass = [&](bool round_nearest) {
    for (int e = 1; e <= count; ++e) {
      const std::array<int, 4>& nodes = patch_nodes(session, e);
      if (round_nearest && std::find(nodes.begin(), nodes.end(), near) == nodes.end()) continue;
      const SnapPlane plane = snap_plane(session, nodes);
      // With n = (0, 0, 1), d = -10 and a point at z = 13, s is -3 and the foot lies at z = 10.
      const double s = -plane.d - vec::dot(plane.n, point);
      const Vec3 q = vec::add(point, vec::scale(plane.n, s));
      if (!patch_holds(session, nodes, q)) continue;
      status = 0;
      element = e;
      out = q;
      distance = std::abs(s);
      return true;
    }
    return false;
  };
  const bool restricted = m.IPTOT > 0;
  // A second pass makes sense only if the first was limited to the nearest node's patches.
  if (!pass(restricted) && restricted) pass(false);

  // A distant foot only adds a message; status stays 0 and the snap counts.
  if (status != 0)
    text_window_write(session, "(Point not on mandrel surface");
  else if (distance > kCloseDistance)
    text_window_write(session, "(Point not close to mandrel surface");
}

void id_node_marker(Session& session, std::uint32_t colour, int node, int& status) {
  const View2dState& view = session.program.view_2d;
  const Vec3 p = node_point(session, node);
  const auto& m = view.rotation;
  const double u = m[0] * p[0] + m[3] * p[1] + m[6] * p[2];
  const double v = m[1] * p[0] + m[4] * p[1] + m[7] * p[2];
  const auto& w = view.window;
  // A node exactly on the window's border is still marked.
  if (u < w[0] || u > w[2] || v < w[1] || v > w[3]) {
    warning_beep(session);
    warning_box_by_number(session, kMsgNodeNotInView);
    status = -3;
    return;
  }
  main_window_square_marker(session, colour, static_cast<float>(u), static_cast<float>(v),
                            static_cast<float>((w[2] - w[0]) / 250.0), 1);
  status = 1;
}

}  // namespace wyndra
