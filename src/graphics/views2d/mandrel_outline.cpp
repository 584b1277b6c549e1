/*
 * Draws the mandrel as a wireframe in the 2D view: its axis, its beams and the outlines of its
 * elements. DRAMAN sets the view matrix first, since the fit and the drawing both project through
 * it. Unless the view is held, it then fits the view window to the mandrel's box. The window is
 * widened to the shape of the client area and passed to the graph mapping before the first line is
 * drawn. The window and the X limits of the last fit stay in the session, where a held view finds
 * them again.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "base/rounding.h"
#include "base/session.h"
#include "base/text_output.h"
#include "graphics/drawing_primitives.h"
#include "graphics/graphics_commands.h"
#include "graphics/views2d/view_projection.h"
#include "mandrel/point_database.h"
#include "post/graphs/graph_mapping.h"

namespace wyndra {
namespace {

constexpr double kFitMargin = 1.04;
constexpr double kAxisOverhang = 0.05;
constexpr double kNormalLengthDivisor = 30.0;
constexpr float kNormalMarkerFraction = 0.125f;
constexpr float kCullDepth = 0.001f;

struct Box {
  std::array<double, 2> x{};
  std::array<double, 2> y{};
  std::array<double, 2> z{};
};

// The world box of the mandrel, with the payout clearance (and for an X,R
// mandrel the envelope) when a payout is shown.
Box mandrel_box(Session& session) {
  const MandrelState& m = session.mandrel;
  const bool payout_shown = session.program.view_2d.shown_winding == 4;
  const double clearance = session.payout.file.payout_clearance;
  Box box;
  if (m.mesh_mandrel == 1) {
    // Nodes are numbered from 1. The first one sets the box, so that the origin is not drawn into
    // it by the zero defaults.
    for (int n = 1; n <= m.NOPNT; ++n) {
      const Vec3 p = mandrel_node(session, n);
      if (n == 1) {
        box = {{p[0], p[0]}, {p[1], p[1]}, {p[2], p[2]}};
        continue;
      }
      box.x = {std::min(box.x[0], p[0]), std::max(box.x[1], p[0])};
      box.y = {std::min(box.y[0], p[1]), std::max(box.y[1], p[1])};
      box.z = {std::min(box.z[0], p[2]), std::max(box.z[1], p[2])};
    }
    if (payout_shown)
      for (auto* side : {&box.x, &box.y, &box.z})
        *side = {(*side)[0] - clearance, (*side)[1] + clearance};
    return box;
  }
  // The caller has already turned away a mandrel without points, so there is at least one row and
  // rows - 1 is a valid index.
  const int rows = std::clamp(m.NOPNT, 0, kProfileCapacity);
  double r_max = m.MAN[0].r;
  for (int i = 1; i < rows; ++i)
    r_max = std::max(r_max, static_cast<double>(m.MAN[static_cast<std::size_t>(i)].r));
  box.x = {m.MAN[0].x, m.MAN[static_cast<std::size_t>(rows - 1)].x};
  if (payout_shown) {
    const int envelope_rows = std::clamp(m.envelope_count, 0, kProfileCapacity);
    if (envelope_rows > 0) {
      double envelope_max = m.envelope_profile[0].r;
      for (int i = 1; i < envelope_rows; ++i)
        envelope_max = std::max(
            envelope_max, static_cast<double>(m.envelope_profile[static_cast<std::size_t>(i)].r));
      // The larger reach wins: a profile radius of 100 with clearance 20 gives 120 against an
      // envelope of 110, but an envelope of 150 gives 150.
      r_max = std::max(envelope_max, r_max + clearance);
    }
    box.x = {box.x[0] - clearance, box.x[1] + clearance};
  }
  // The profile is taken as turned about the X axis, so Y and Z reach equally far on both sides.
  box.y = {-r_max, r_max};
  box.z = {-r_max, r_max};
  return box;
}

// view_window: the screen extent of the box's eight corners.
void fit_to_box(Session& session, const Box& box) {
  auto& w = session.program.view_2d.window;
  bool first = true;
  // In a turned view, any corner may be the outermost one on the screen, so all eight are
  // projected. The first replaces the old window and the others extend it.
  for (const double x : box.x)
    for (const double y : box.y)
      for (const double z : box.z) {
        const ViewPoint p = project(session, {x, y, z});
        if (first) {
          w = {p.x, p.y, p.x, p.y};
          first = false;
          continue;
        }
        w = {std::min<double>(w[0], p.x), std::min<double>(w[1], p.y), std::max<double>(w[2], p.x),
             std::max<double>(w[3], p.y)};
      }
}

int node_count(const std::array<int, 4>& nodes) {
  // Node numbers of zero or less mark unused corners, as on a triangle.
  return static_cast<int>(std::count_if(nodes.begin(), nodes.end(), [](int n) { return n > 0; }));
}

void outline_element(Session& session, const std::array<int, 4>& nodes) {
  auto& canvas = session.host.main_window().canvas();
  bool first = true;
  // The first used corner is kept to close the outline at the end. The caller passes elements with
  // at least three used corners, so it is set by then.
  ViewPoint start;
  for (const int n : nodes) {
    if (n <= 0) continue;
    const ViewPoint p = project(session, mandrel_node(session, n));
    if (first) {
      start = p;
      canvas.move_to(logical_units(p.x), logical_units(p.y));
      first = false;
    } else {
      canvas.line_to(logical_units(p.x), logical_units(p.y));
    }
  }
  canvas.line_to(logical_units(start.x), logical_units(start.y));
  cc_GetLastError(session);
}

void element_normal_mark(Session& session, const std::array<int, 4>& nodes, const Vec3& n) {
  const auto& g = session.graphics;
  const auto& w = session.program.view_2d.window;
  // The mark scales with the view: a window 600 wide gives a normal 20 long and a marker size of
  // 2.5.
  const double length = (w[2] - w[0]) / kNormalLengthDivisor;
  Vec3 c{};
  int corners = 0;
  for (const int id : nodes) {
    if (id <= 0) continue;
    const Vec3 p = mandrel_node(session, id);
    for (std::size_t k = 0; k < 3; ++k) c[k] += p[k];
    ++corners;
  }
  // The mean of the used corners is the foot of the normal. The count cannot be zero here, because
  // the caller skips elements with fewer than three nodes.
  for (double& v : c) v /= corners;
  const Vec3 tip{c[0] + length * n[0], c[1] + length * n[1], c[2] + length * n[2]};
  select_pen(session, 1, session.path.marker_colour);
  const ViewPoint a = project(session, c);
  const ViewPoint b = project(session, tip);
  if (a.x == b.x || a.y == b.y)
    session.program.log.write_line(" RANGE ERRORS DRAMAN");
  else
    draw_view_line(session, c, tip);
  draw_square_marker(session, session.path.marker_colour, b.x, b.y,
                     static_cast<float>(length) * kNormalMarkerFraction, 1);
  // The outlines of the elements that follow rely on the mandrel pen being selected again.
  select_pen(session, 1, g.mandrel_colour);
}

}  // namespace

void DRAMAN(Session& session) {
  const MandrelState& m = session.mandrel;
  if (m.NOPNT < 1) return;
  GraphicsState& g = session.graphics;
  View2dState& view = session.program.view_2d;
  set_view_matrix(session);
  const platform::Rect& client = session.program.window.client_rect;
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  if (width <= 0 || height <= 0) return;
  const double aspect = static_cast<double>(height) / width;

  // A held view keeps a margin of 1, so that repeated drawing does not enlarge the window by 4
  // percent each time.
  double margin = 1.0;
  if (view.view_hold != 1) {
    margin = kFitMargin;
    const Box box = mandrel_box(session);
    g.views2d.fit_x_limits = box.x;
    fit_to_box(session, box);
  }
  auto& w = view.window;
  const double cx = 0.5 * (w[0] + w[2]);
  const double cy = 0.5 * (w[1] + w[3]);
  double half_w = margin * (w[2] - w[0]) / 2.0;
  double half_h = margin * (w[3] - w[1]) / 2.0;
  // The window grows in one direction to match the client area and is not cut in the other. For a
  // client area of 800 by 400 the aspect is 0.5: half sizes 100 and 80 become 160 and 80, while
  // 100 and 30 become 100 and 50.
  if (aspect * half_w <= half_h)
    half_w = half_h / aspect;
  else
    half_h = aspect * half_w;
  // A window without extent, or with NaN in it, cannot be mapped.
  if (!(half_w > 0.0) || !(half_h > 0.0)) return;
  w = {cx - half_w, cy - half_h, cx + half_w, cy + half_h};
  graph_setup_mapping(session, width, height, w[0], w[2], w[1], w[3]);

  select_pen(session, 4, g.mandrel_colour);
  const auto& x = g.views2d.fit_x_limits;
  // X limits of 0 and 1000 give an axis line from -50 to 1050.
  const double overhang = kAxisOverhang * (x[1] - x[0]);
  draw_view_line(session, {x[0] - overhang, 0, 0}, {x[1] + overhang, 0, 0});
  const int beams = std::clamp(m.beam_count, 0, kProfileCapacity);
  for (int i = 0; i < beams; ++i) {
    // For beams, the two values of a profile row are read as the numbers of the end nodes, rounded
    // because they are not stored as integers.
    const ProfileRow& row = m.MAN[static_cast<std::size_t>(i)];
    draw_view_line(session, mandrel_node(session, nint(row.x)), mandrel_node(session, nint(row.r)));
  }

  select_pen(session, 1, g.mandrel_colour);
  const int elements = std::clamp(m.element_count, 0, kMaxElements);
  for (int e = 1; e <= elements; ++e) {
    // The node table counts from 0, while element_normal takes the element number, which counts
    // from 1.
    const auto nodes = m.element_nodes[static_cast<std::size_t>(e - 1)];
    if (node_count(nodes) < 3) continue;
    const Vec3 n = element_normal(session, e);
    // The depth of the projected normal tells how far the element faces the viewer. With culling
    // on, elements seen edge-on or from behind fall below 0.001 and are skipped.
    const float depth = project(session, n).depth;
    if (g.views2d.back_surface_cull == 1 && depth < kCullDepth) continue;
    outline_element(session, nodes);
    if (g.views2d.patch_normals_on == 1) element_normal_mark(session, nodes, n);
  }
}

}  // namespace wyndra
