// The "Mandrel" list: the elements of the current mandrel, smooth-shaded by
// node normals, and the scene sphere from the mandrel's box.

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "base/session.h"
#include "graphics/gl/display_list_registry.h"
#include "graphics/gl/gl_window.h"
#include "graphics/gl/scene_lists.h"
#include "mandrel/point_database.h"

namespace wyndra {
namespace {

// The nodes of an element that is drawn: its nodes in order, up to four (a
// number of 0 or below ends them), when there are at least three and all
// lie in the table of nodes 1..nodes; else 0.
int drawn_node_count(const std::array<int, 4>& en, int nodes) {
  int count = 0;
  while (count < 4 && en[static_cast<std::size_t>(count)] > 0) ++count;
  if (count < 3) return 0;
  for (int i = 0; i < count; ++i)
    if (en[static_cast<std::size_t>(i)] > nodes) return 0;
  return count;
}

// The points of nodes 1..IPTOT, read once through the point database.
std::vector<Vec3> node_points(Session& session) {
  const int nodes = std::max(session.mandrel.IPTOT, 0);
  std::vector<Vec3> points(static_cast<std::size_t>(nodes) + 1);
  for (int n = 1; n <= nodes; ++n) {
    double value = 0;
    dNODPT(session, n, points[static_cast<std::size_t>(n)], value);
  }
  return points;
}

// Node normals: the sum of the unit face normals of the elements round each
// node, made unit. Sized from the mandrel's node count now: a table made for
// an earlier mandrel is made again.
void update_node_normals(Session& session, const std::vector<Vec3>& points) {
  const MandrelState& m = session.mandrel;
  NodeNormalTable& table = session.graphics.gl3d.node_normals;
  const int nodes = static_cast<int>(points.size()) - 1;
  if (table.present && table.mesh_version == m.mesh_version && table.nodes == nodes &&
      table.elements == m.element_count)
    return;
  table.present = true;
  table.mesh_version = m.mesh_version;
  table.nodes = nodes;
  table.elements = m.element_count;
  table.normals.assign(static_cast<std::size_t>(nodes) + 1, Vec3{0, 0, 0});
  const bool xr_mandrel = m.mesh_mandrel == 0;
  for (int e = 0; e < m.element_count; ++e) {
    const std::array<int, 4>& en = m.element_nodes[static_cast<std::size_t>(e)];
    const int count = drawn_node_count(en, nodes);
    if (count == 0) continue;
    const Vec3& p1 = points[static_cast<std::size_t>(en[0])];
    const Vec3& p2 = points[static_cast<std::size_t>(en[1])];
    const Vec3& pl = points[static_cast<std::size_t>(en[static_cast<std::size_t>(count - 1)])];
    const Vec3 a{p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    const Vec3 b{pl[0] - p1[0], pl[1] - p1[1], pl[2] - p1[2]};
    Vec3 n{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A degenerate element has no face direction: it adds nothing.
    if (!(length > 0) || !std::isfinite(length)) continue;
    for (double& c : n) c /= length;
    if (xr_mandrel && std::fabs(n[1]) + std::fabs(n[2]) < 0.01) n = {n[0] < 0 ? -1.0 : 1.0, 0, 0};
    for (int i = 0; i < count; ++i) {
      Vec3& sum = table.normals[static_cast<std::size_t>(en[static_cast<std::size_t>(i)])];
      for (int k = 0; k < 3; ++k)
        sum[static_cast<std::size_t>(k)] += n[static_cast<std::size_t>(k)];
    }
  }
  for (Vec3& v : table.normals) {
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0)
      for (double& c : v) c /= length;
  }
}

void corner(const std::vector<Vec3>& points, const std::vector<Vec3>& normals, int node) {
  const Vec3& n = normals[static_cast<std::size_t>(node)];
  const Vec3& p = points[static_cast<std::size_t>(node)];
  glNormal3d(n[0], n[1], n[2]);
  glVertex3d(p[0], p[1], p[2]);
}

void set_scene_box(Session& session, const std::array<float, 3>& low,
                   const std::array<float, 3>& high) {
  auto& window = session.graphics.gl3d.window;
  float diagonal = 0;
  for (int i = 0; i < 3; ++i) {
    window.scene_centre[static_cast<std::size_t>(i)] = 0.5f * (low[i] + high[i]);
    diagonal += (high[i] - low[i]) * (high[i] - low[i]);
  }
  window.scene_radius = 0.5f * std::sqrt(diagonal);
  window.scene_extent_known = 1;
}

// The box of the mandrel, widened by the payout clearance while a payout is
// shown; single precision. An X,R mandrel without rows keeps the last box.
void mandrel_scene_box(Session& session, const std::vector<Vec3>& points) {
  const MandrelState& m = session.mandrel;
  const bool payout_shown = session.program.view_2d.shown_winding == 4;
  const float clearance = static_cast<float>(session.payout.file.payout_clearance);
  if (m.mesh_mandrel == 0) {
    if (m.NOPNT < 1) return;
    const int rows = std::min(m.NOPNT, kProfileCapacity);
    float r_max = m.MAN[0].r;
    for (int i = 0; i < rows; ++i) r_max = std::max(r_max, m.MAN[static_cast<std::size_t>(i)].r);
    float x_low = m.MAN[0].x;
    float x_high = m.MAN[static_cast<std::size_t>(rows - 1)].x;
    if (payout_shown) {
      float envelope_max = -1.0e30f;
      for (int i = 0; i < std::min(m.envelope_count, kProfileCapacity); ++i)
        envelope_max = std::max(envelope_max, m.envelope_profile[static_cast<std::size_t>(i)].r);
      r_max = std::max(envelope_max, r_max + clearance);
      x_low -= clearance;
      x_high += clearance;
    }
    set_scene_box(session, {x_low, -r_max, -r_max}, {x_high, r_max, r_max});
    return;
  }
  const int nodes = std::min(m.NOPNT, static_cast<int>(points.size()) - 1);
  if (nodes < 1) return;
  std::array<float, 3> low{1.0e30f, 1.0e30f, 1.0e30f};
  std::array<float, 3> high{-1.0e30f, -1.0e30f, -1.0e30f};
  for (int n = 1; n <= nodes; ++n)
    for (int i = 0; i < 3; ++i) {
      const float v =
          static_cast<float>(points[static_cast<std::size_t>(n)][static_cast<std::size_t>(i)]);
      low[i] = std::min(low[i], v);
      high[i] = std::max(high[i], v);
    }
  if (payout_shown)
    for (int i = 0; i < 3; ++i) {
      low[i] -= clearance;
      high[i] += clearance;
    }
  set_scene_box(session, low, high);
}

}  // namespace

void mandrel_display_list(Session& session) {
  if (!gl_make_current(session)) return;
  check_gl_error(session, "mglFillMandrel-1");
  const KeptView kept_view;
  check_gl_error(session, "mglFillMandrel0");
  const unsigned list = named_display_list(session, "Mandrel", {1, 0, 0}, 1, 'V', 1);
  glNewList(list, GL_COMPILE);
  check_gl_error(session, "mglFillMandrel1");

  const std::vector<Vec3> points = node_points(session);
  update_node_normals(session, points);
  const std::vector<Vec3>& normals = session.graphics.gl3d.node_normals.normals;
  const MandrelState& m = session.mandrel;
  const int nodes = static_cast<int>(points.size()) - 1;
  glBegin(GL_TRIANGLES);
  for (int e = 0; e < m.element_count; ++e) {
    const std::array<int, 4>& en = m.element_nodes[static_cast<std::size_t>(e)];
    const int count = drawn_node_count(en, nodes);
    if (count == 0) continue;
    if (count == 3) {
      corner(points, normals, en[2]);
      corner(points, normals, en[1]);
      corner(points, normals, en[0]);
    } else {
      corner(points, normals, en[3]);
      corner(points, normals, en[2]);
      corner(points, normals, en[1]);
      corner(points, normals, en[3]);
      corner(points, normals, en[1]);
      corner(points, normals, en[0]);
    }
  }
  glEnd();
  glEndList();

  mandrel_scene_box(session, points);
  check_gl_error(session, "mglFillMandrel2");
}

}  // namespace wyndra
