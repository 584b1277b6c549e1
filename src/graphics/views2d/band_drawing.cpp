/*
 * Works out the edges of one step of the fibre band and draws or records them in the way the
 * option asks. DRWBND first runs a loop that finds, for one or two store points, the surface
 * normal and the fibre direction; their cross product gives the sideways direction along which the
 * edge points are set off. A switch then hands the edges to the 2D line and polygon calls, to the
 * record vector or to gl_vertex_normal. Path points, normals and circuit data are read from the
 * session's payout state, which is left unchanged. Since drawing starts after the loop, a point
 * that fails leaves no half-drawn step.
 */
#include "graphics/views2d/band_drawing.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "base/fatal_stop.h"
#include "base/session.h"
#include "base/text_output.h"
#include "graphics/drawing_primitives.h"
#include "graphics/views2d/view_projection.h"
#include "mandrel/point_database.h"
#include "mandrel/profile_geometry.h"
#include "payout/payout_types.h"

namespace wyndra {
namespace {

constexpr int kMsgBandNotAvailable = 281;  // "Band Option not avialable"
constexpr int kNoBandType = 38;
constexpr int kStoredNormalType = 42;
constexpr float kCullDepth = -0.2f;
// Share of the half width taken by the centre strip: a band 10 wide has its outer edges 5 and its
// inner edges 4 from the fibre, which leaves an edge strip 1 wide on each side.
constexpr float kInnerFraction = 0.8f;
constexpr double kLift = 1.5;
constexpr double kLiftPerSequence = 1.0E-8;

constexpr std::array<platform::Colour, 6> kBandColourCycle = {
    platform::rgb(128, 0, 0), platform::rgb(0, 128, 0),   platform::rgb(128, 128, 0),
    platform::rgb(0, 0, 128), platform::rgb(128, 0, 128), platform::rgb(0, 128, 128)};
constexpr platform::Colour kLightGrey = platform::rgb(192, 192, 192);
constexpr platform::Colour kBlack = platform::rgb(0, 0, 0);
constexpr std::array<double, 3> kBandEdgeGlColour = {0, 0, 1};
constexpr std::array<double, 3> kBandCentreGlColour = {0, 1, 1};

// The four edge points of one band point: P + h t, P - h t, P + 0.8 h t,
// P - 0.8 h t.
struct Edges {
  Vec3 outer_plus, outer_minus, inner_plus, inner_minus;
  Vec3 normal;
};

Vec3 along(const Vec3& p, double s, const Vec3& t, double x_offset) {
  return {p[0] + s * t[0] + x_offset, p[1] + s * t[1], p[2] + s * t[2]};
}

Vec3 unit(const Vec3& v) {
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A vector of zero length, as two coincident points give, comes back unchanged instead of being
  // divided by zero; the negated test also catches NaN.
  if (!(length > 0.0)) return v;
  return {v[0] / length, v[1] / length, v[2] / length};
}

// Projects the four corners and fills the polygon they form. The corners must follow one another
// round the outline, or the shape would cross itself. The brush selected before is put back at the
// end.
void fill(Session& session, platform::Colour colour, const std::array<Vec3, 4>& corners) {
  std::vector<double> xy;
  xy.reserve(8);
  for (const Vec3& c : corners) {
    const ViewPoint p = project(session, c);
    xy.push_back(logical_units(p.x));
    xy.push_back(logical_units(p.y));
  }
  auto& canvas = session.host.main_window().canvas();
  const platform::Colour previous = canvas.brush();
  canvas.select_brush(colour);
  canvas.polygon(xy, true);
  canvas.select_brush(previous);
  cc_GetLastError(session);
}

platform::Colour centre_colour(const Session& session) {
  const auto& v = session.graphics.views2d;
  // With two or more view files, the file's index picks the centre colour, repeating after six:
  // index 1 and index 7 both take entry 1, and index 6 takes entry 0.
  if (v.view_file_count >= 2 && v.view_file_index >= 1)
    return kBandColourCycle[static_cast<std::size_t>(v.view_file_index % 6)];
  return kLightGrey;
}

}  // namespace

Vec3 band_direction(std::span<const Vec3> points, std::size_t i) {
  // At either end the missing neighbour is replaced by the point itself. With three points, i = 0
  // uses points 0 and 1, i = 1 uses 0 and 2, and i = 2 uses 1 and 2. A single point gives the zero
  // vector; i must lie inside the span.
  const Vec3& before = points[i > 0 ? i - 1 : i];
  const Vec3& after = points[i + 1 < points.size() ? i + 1 : i];
  return unit({after[0] - before[0], after[1] - before[1], after[2] - before[2]});
}

void DRWBND(Session& session, int sequence, int start, int option, int payout_data,
            std::vector<BandEdgeRecord>* records, double x_offset, double angle, int& status) {
  status = 0;
  if (option == kBandRecord && (records == nullptr || payout_data != 0))
    fatal_stop(session, "Invalid setting in drwbnd");
  const PayoutState& path = session.payout;
  const MandrelState& mandrel = session.mandrel;
  const int type = session.payout.payout_type;
  const int points =
      (option == kBandEdges || option == kBandFilled || option == kBandTriangles) ? 2 : 1;
  // Payout points are taken from every second store entry: start 5 reads entries 5 and 7 for a
  // payout, but 5 and 6 for a fibre path.
  const int stride = payout_data != 0 ? 2 : 1;
  std::array<Edges, 2> edges{};
  const float h = 0.5f * path.band_width;
  const float inner = kInnerFraction * h;
  for (int k = 0; k < points; ++k) {
    const int index = start + stride * k;
    if (type == kNoBandType) {
      console_write_msg(session, kMsgBandNotAvailable);
      status = -1;
      return;
    }
    if (index < 1 || index > kPathCapacity) fatal_stop(session, "Invalid setting in drwbnd");
    const auto slot = static_cast<std::size_t>(index);
    Vec3 n{};
    // Fibre path data being drawn takes the normal of the mandrel element noted for the point.
    // Payout data and edge records take the stored normal or, on a mandrel that is not a mesh, one
    // computed from the profile at the point.
    if (payout_data == 0 && option != kBandRecord) {
      n = element_normal(session, path.path_element[slot]);
    } else {
      if (type == kStoredNormalType) {
        n = path.path_normal[slot];
      } else if (mandrel.mesh_mandrel == 1) {
        if (!JPID(session, kThirdVector, type)) {
          console_write_msg(session, kMsgBandNotAvailable);
          status = -1;
          return;
        }
        n = path.path_normal[slot];
      } else {
        Vec3 tangent{};
        int unused = 0;
        AXMNRM(session, n, tangent, path.path_xyz[slot], mandrel.MAN, mandrel.NOPNT, unused);
      }
      // The normal is projected as if it were a point, so its depth shows which way the surface
      // faces. A payout step turned away from the viewer ends here with status 0 and nothing
      // drawn.
      if (option == kBandFilled && project(session, n).depth <= kCullDepth) return;
    }
    Vec3 d{};
    if (option == kBandRecord) {
      const CircuitRecord& c = path.circuit_table[static_cast<std::size_t>(
          std::clamp(path.path_count, 0, kCircuitCapacity))];
      // The circuit's range is cut to the store before a span is made from it: a circuit that
      // starts at kPathCapacity can have one point at most. The requested index must then lie
      // inside that range.
      const int first = std::clamp(c.first, 1, kPathCapacity);
      const int count = std::clamp(c.count, 0, kPathCapacity + 1 - first);
      if (index < first || index >= first + count) fatal_stop(session, "Invalid setting in drwbnd");
      d = band_direction(
          {&path.path_xyz[static_cast<std::size_t>(first)], static_cast<std::size_t>(count)},
          static_cast<std::size_t>(index - first));
    } else if (index == 1) {
      d = path.circuit_start_dir[static_cast<std::size_t>(
          std::clamp(path.path_count, 0, kCircuitCapacity))];
    } else {
      const Vec3& p = path.path_xyz[slot];
      // Stepping back by the stride compares a payout point with the payout point before it and
      // not with the entry in between.
      const Vec3& q = path.path_xyz[slot - static_cast<std::size_t>(stride)];
      d = unit({p[0] - q[0], p[1] - q[1], p[2] - q[2]});
    }
    Vec3 t{};
    cross_product(t, n, d);
    const Vec3& p = path.path_xyz[slot];
    edges[static_cast<std::size_t>(k)] = {
        along(p, h, t, x_offset), along(p, -static_cast<double>(h), t, x_offset),
        along(p, inner, t, x_offset), along(p, -static_cast<double>(inner), t, x_offset), n};
  }
  const Edges& e1 = edges[0];
  // The options that work on a single point leave this second entry zeroed and do not read it.
  const Edges& e2 = edges[1];
  switch (option) {
    case kBandAcross:
      draw_view_line(session, e1.outer_plus, e1.outer_minus);
      break;
    case kBandEdges:
      draw_view_line(session, e1.outer_plus, e2.outer_plus);
      draw_view_line(session, e1.outer_minus, e2.outer_minus);
      break;
    case kBandFilled: {
      // The pen is set to the fill colour before each group of polygons, so that the outlines
      // match the strips.
      select_pen(session, 1, kBlack);
      fill(session, kBlack, {e1.outer_plus, e2.outer_plus, e2.inner_plus, e1.inner_plus});
      fill(session, kBlack, {e1.inner_minus, e2.inner_minus, e2.outer_minus, e1.outer_minus});
      const platform::Colour c = centre_colour(session);
      select_pen(session, 1, c);
      fill(session, c, {e2.inner_plus, e1.inner_plus, e1.inner_minus, e2.inner_minus});
      break;
    }
    case kBandRecord:
      records->push_back({e1.outer_plus, e1.outer_minus});
      break;
    case kBandTriangles: {
      // The second point's normal serves for all 18 vertices, so the step is lit as one flat piece
      // and is lifted in one direction.
      const Vec3& n = e2.normal;
      glColor3dv(kBandEdgeGlColour.data());
      for (const Vec3* v : {&e1.outer_plus, &e2.outer_plus, &e1.inner_plus, &e2.outer_plus,
                            &e2.inner_plus, &e1.inner_plus, &e1.inner_minus, &e1.outer_minus,
                            &e2.inner_minus, &e2.inner_minus, &e2.outer_minus, &e1.outer_minus})
        gl_vertex_normal(session, angle, *v, n, sequence);
      glColor3dv(kBandCentreGlColour.data());
      for (const Vec3* v : {&e1.inner_plus, &e2.inner_plus, &e1.inner_minus, &e2.inner_plus,
                            &e2.inner_minus, &e1.inner_minus})
        gl_vertex_normal(session, angle, *v, n, sequence);
      break;
    }
    default:
      fatal_stop(session, "OPTION NOT 1-4 IN DRWBND");
  }
}

void gl_vertex_normal(const Session& session, double angle, const Vec3& point, const Vec3& normal,
                      int sequence) {
  // With a scene radius of 1000 and sequence 200, the lift is 1.5 + 1000 * 1.0E-8 * 200 = 1.502.
  const double lift = kLift + session.graphics.gl3d.window.scene_radius * kLiftPerSequence *
                                  static_cast<double>(static_cast<float>(sequence));
  const Vec3 v = {point[0] + lift * normal[0], point[1] + lift * normal[1],
                  point[2] + lift * normal[2]};
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  // Rotation about X: a quarter turn takes y = 1, z = 0 to y = 0, z = 1, while x stays.
  const auto turn = [c, s](const Vec3& p) {
    return std::array<double, 3>{p[0], p[1] * c - p[2] * s, p[1] * s + p[2] * c};
  };
  const auto turned_normal = turn(normal);
  const auto turned_vertex = turn(v);
  // The normal has to go first, because glVertex takes the normal that is current when it is
  // called.
  glNormal3dv(turned_normal.data());
  glVertex3dv(turned_vertex.data());
}

}  // namespace wyndra
