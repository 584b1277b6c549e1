/*
 * Projects world points into the 2D views and draws lines through that projection, along with the
 * clip test and element normals. set_view_matrix derives the stored rotation from the view angles,
 * and project applies whatever rotation is stored, so it must be set before anything is drawn. A
 * caller may also store a temporary rotation and leave the angles alone.
 */
#include "graphics/views2d/view_projection.h"

#include <cmath>
#include <cstdlib>

#include "base/placement.h"
#include "base/session.h"
#include "base/text_output.h"
#include "graphics/drawing_primitives.h"
#include "mandrel/point_database.h"

namespace wyndra {
namespace {

constexpr int kLargestElement = 32000;

}  // namespace

Vec3 mandrel_node(Session& session, int n) {
  Vec3 p{};
  double value = 0;
  dNODPT(session, n, p, value);
  return p;
}

bool between_clip_planes(const Session& session, double x) {
  const auto& g = session.graphics;
  // The product is zero or negative when x lies between the planes, whichever is the lower: with
  // planes 10 and 40, x = 25 gives 15 * -15, while x = 50 gives 40 * 10.
  return (x - g.clip_x_plane1) * (x - g.clip_x_plane2) <= 0.0;
}

std::array<float, 9> view_rotation_2d(const std::array<float, 3>& angles) {
  Mat3 m{};
  frm_dca(m, {angles[0], angles[1], angles[2]}, 1);
  std::array<float, 9> out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<float>(m[i]);
  return out;
}

void set_view_matrix(Session& session) {
  auto& view = session.program.view_2d;
  view.rotation = view_rotation_2d(view.angles);
}

ViewPoint project(const Session& session, const Vec3& p) {
  const auto& m = session.program.view_2d.rotation;
  const float x = static_cast<float>(p[0]);
  const float y = static_cast<float>(p[1]);
  const float z = static_cast<float>(p[2]);
  return {m[0] * x + m[3] * y + m[6] * z, m[1] * x + m[4] * y + m[7] * z,
          m[2] * x + m[5] * y + m[8] * z};
}

Vec3 element_normal(Session& session, int element) {
  int e = std::abs(element);
  if (e > kLargestElement) e = 1;
  const MandrelState& mandrel = session.mandrel;
  // An empty mesh fails this test too; the caller then gets a zero vector, not a unit normal.
  if (e < 1 || e > mandrel.element_count) return {0, 0, 0};
  const auto& nodes = mandrel.element_nodes[static_cast<std::size_t>(e - 1)];
  const Vec3 a = mandrel_node(session, nodes[0]);
  const Vec3 b = mandrel_node(session, nodes[1]);
  const Vec3 c = mandrel_node(session, nodes[3] != 0 ? nodes[3] : nodes[2]);
  Vec3 n{};
  cross_product(n, {b[0] - a[0], b[1] - a[1], b[2] - a[2]},
                {c[0] - a[0], c[1] - a[1], c[2] - a[2]});
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (length > 0.0)
    for (double& v : n) v /= length;
  // Snaps a nearly axial normal and keeps its sign: (-0.99998, 0.005, 0.003) sums to 0.008 and
  // becomes (-1, 0, 0).
  if (mandrel.mesh_mandrel != 1 && std::fabs(n[1]) + std::fabs(n[2]) < 0.01)
    n = {std::copysign(1.0, n[0]), 0.0, 0.0};
  return n;
}

void draw_view_line(Session& session, const Vec3& a, const Vec3& b) {
  const ViewPoint pa = project(session, a);
  const ViewPoint pb = project(session, b);
  auto& canvas = session.host.main_window().canvas();
  canvas.move_to(logical_units(pa.x), logical_units(pa.y));
  canvas.line_to(logical_units(pb.x), logical_units(pb.y));
  cc_GetLastError(session);
}

}  // namespace wyndra
