// The lists of the payout and fibre path scenes: axes, payout markers, the
// path lines and the limit rings.

#include "graphics/gl/scene_lists.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "base/session.h"
#include "graphics/gl/display_list_registry.h"
#include "graphics/gl/gl_window.h"

namespace wyndra {
namespace {

constexpr double kInch = 25.4;
constexpr double kDegrees = 57.29577951308232;

const Vec3& slot_point(const Session& session, int slot) {
  return session.payout.path_xyz[static_cast<std::size_t>(slot)];
}

void vertex(const Vec3& p) {
  glVertex3d(p[0], p[1], p[2]);
}

// A list of the shape (made by draw at the size) that marker lists call at
// every point; compiled once per context and size.
unsigned shape_list(unsigned& list, double& built_size, double size, void (*draw)(double)) {
  if (list != 0 && built_size == size) return list;
  if (list != 0) glDeleteLists(list, 1);
  list = glGenLists(1);
  built_size = size;
  if (list == 0) return 0;
  glNewList(list, GL_COMPILE);
  draw(size);
  glEndList();
  return list;
}

// The normal a list leaves current, for what is lit after it. The list runs
// with every write to the frame masked off, so it draws nothing; the normal
// before it is restored.
Vec3 normal_left_by(unsigned list) {
  GLfloat before[3];
  GLfloat after[3];
  glGetFloatv(GL_CURRENT_NORMAL, before);
  glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthMask(GL_FALSE);
  glStencilMask(0);
  glCallList(list);
  glPopAttrib();
  glGetFloatv(GL_CURRENT_NORMAL, after);
  glNormal3fv(before);
  return {after[0], after[1], after[2]};
}

void draw_marker_sphere(double radius) {
  GLUquadric* quadric = gluNewQuadric();
  if (quadric == nullptr) return;
  gluSphere(quadric, radius, 6, 6);
  gluDeleteQuadric(quadric);
}

// A normal arrow of length s along +z: a shaft of radius 0.1 s, then a cone
// 0.4 s long of base radius 0.2 s.
void draw_normal_arrow(double s) {
  GLUquadric* quadric = gluNewQuadric();
  if (quadric == nullptr) return;
  gl_cylinder(quadric, 0.1 * s, 0.1 * s, {0, 0, 0}, {0, 0, s});
  gl_cylinder(quadric, 0.2 * s, 0.0, {0, 0, s}, {0, 0, 1.4 * s});
  gluDeleteQuadric(quadric);
}

// Calls the shape at p turned so that its z axis runs along v.
void place_shape(unsigned shape, const Vec3& p, const Vec3& v) {
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (!(length > 0)) return;
  const Vec3 u{v[0] / length, v[1] / length, v[2] / length};
  const double axis_length = std::sqrt(u[0] * u[0] + u[1] * u[1]);
  glPushMatrix();
  glTranslated(p[0], p[1], p[2]);
  if (axis_length < 0.001) {
    if (u[2] < 0) glRotated(-180.0, 1, 0, 0);
  } else {
    const double uz = std::fabs(u[2]) > 0.999999 ? std::copysign(1.0, u[2]) : u[2];
    glRotated(-std::acos(uz) * kDegrees, u[1] / axis_length, -u[0] / axis_length, 0);
  }
  glCallList(shape);
  glPopMatrix();
}

// The marker spheres that reach into the view, each placed as the list of
// them places it, so that every pixel is as that list draws it: a sphere
// wholly outside the view colours none. All in view: the list itself.
void draw_spheres_in_view(const GlWindowState& w, const GLdouble* m) {
  GLdouble p[16];
  glGetDoublev(GL_PROJECTION_MATRIX, p);
  if (p[3] != 0 || p[7] != 0 || p[11] != 0 || p[15] != 1) {  // not parallel: no cheap bound
    glCallList(w.marker_list);
    return;
  }
  // Points to normalised device coordinates: a = p m (column-major).
  double a[16];
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += p[k * 4 + r] * m[c * 4 + k];
      a[c * 4 + r] = sum;
    }
  // A sphere reaches as far along each axis as the radius times the length
  // of that row of the matrix; two pixels more leave room for rasterisation.
  std::array<double, 3> reach{};
  for (int r = 0; r < 3; ++r)
    reach[static_cast<std::size_t>(r)] =
        1 + w.marker_radius * std::sqrt(a[r] * a[r] + a[4 + r] * a[4 + r] + a[8 + r] * a[8 + r]);
  reach[0] += 4.0 / std::max(w.width, 1);
  reach[1] += 4.0 / std::max(w.height, 1);
  reach[2] += 1e-6;
  std::vector<char> seen(w.marker_centres.size());
  std::size_t shown = 0;
  for (std::size_t i = 0; i < w.marker_centres.size(); ++i) {
    const Vec3& c = w.marker_centres[i];
    bool in = true;
    for (int r = 0; r < 3; ++r) {
      const double v = a[r] * c[0] + a[4 + r] * c[1] + a[8 + r] * c[2] + a[12 + r];
      in = in && std::fabs(v) <= reach[static_cast<std::size_t>(r)];
    }
    seen[i] = in ? 1 : 0;
    shown += in ? 1 : 0;
  }
  if (shown == w.marker_centres.size()) {
    glCallList(w.marker_list);
    return;
  }
  for (std::size_t i = 0; i < w.marker_centres.size(); ++i) {
    if (seen[i] == 0) continue;
    const Vec3& c = w.marker_centres[i];
    glPushMatrix();
    glTranslated(c[0], c[1], c[2]);
    glCallList(w.marker_shape_list);
    glPopMatrix();
  }
}

}  // namespace

CircuitSlots last_circuit(const Session& session) {
  const PayoutState& path = session.payout;
  if (path.path_count < 1 || path.path_count > kCircuitCapacity) return {};
  const CircuitRecord& c = path.circuit_table[static_cast<std::size_t>(path.path_count)];
  if (c.first < 1 || c.count < 1 || c.count > kPathCapacity - c.first + 1) return {};
  return {c.first, c.count};
}

double scene_length(const Session& session, double millimetres) {
  return session.program.inch_units ? millimetres / kInch : millimetres;
}

void origin_axes_list(Session& session, double s) {
  if (!gl_make_current(session)) return;
  const KeptView kept_view;
  const unsigned list = named_display_list(session, "Origin/Axes", {0, 0.8f, 0.8f}, 1, 'I', 1);
  glNewList(list, GL_COMPILE);
  if (GLUquadric* quadric = gluNewQuadric()) {
    struct Axis {
      GlColour colour;
      Vec3 from;
      Vec3 to;
      Vec3 tip;
    } axes[] = {
        {{0, 0.8f, 0.8f}, {-200 * s, 0, 0}, {200 * s, 0, 0}, {205 * s, 0, 0}},
        {{0.8f, 0, 0.8f}, {0, 0, 0}, {0, 150 * s, 0}, {0, 155 * s, 0}},
        {{0.8f, 0.8f, 0}, {0, 0, 0}, {0, 0, 100 * s}, {0, 0, 105 * s}},
    };
    for (const Axis& a : axes) {
      glColor3d(a.colour[0], a.colour[1], a.colour[2]);
      gl_cylinder(quadric, 2.5 * s, 2.5 * s, a.from, a.to);
      gl_cylinder(quadric, 5 * s, 0, a.to, a.tip);
    }
    gluDeleteQuadric(quadric);
  }
  glEndList();
}

void payout_markers_list(Session& session) {
  payout_markers_range_list(session, 0, 0, 0);
}

SlotRange payout_slot_range(const Session& session, int first, int valid, int last) {
  const CircuitSlots c = last_circuit(session);
  if (c.count < 1) return {0, -1};
  const int circuit_last = c.first + c.count - 1;
  if (valid != 1) return {c.first + 1, circuit_last};
  // Slots past the payout hold nothing of it: the range ends with the circuit.
  return {std::max(2, first - first % 2), std::min(last - last % 2, circuit_last)};
}

SlotRange fibre_slot_range(const Session& session, int first, int valid, int last) {
  const CircuitSlots c = last_circuit(session);
  if (c.count < 1) return {0, -1};
  const int circuit_last = c.first + c.count - 1;
  if (valid != 1) return {c.first, circuit_last};
  const auto down_to_odd = [](int n) { return n % 2 == 1 ? n : n - 1; };
  return {std::max(1, down_to_odd(first)), std::min(down_to_odd(last), circuit_last)};
}

void payout_markers_range_list(Session& session, int first, int valid, int last) {
  const CircuitSlots c = last_circuit(session);
  const SlotRange slots = payout_slot_range(session, first, valid, last);
  const double radius = scene_length(session, 8.0);
  if (!gl_make_current(session)) return;
  const KeptView kept_view;
  const unsigned list = named_display_list(session, "Payout Markers", {1, 1, 0}, 1, 'V', 1);
  auto& window = session.graphics.gl3d.window;
  const unsigned sphere =
      shape_list(window.marker_shape_list, window.marker_shape_size, radius, draw_marker_sphere);
  glNewList(list, GL_COMPILE);
  if (sphere != 0)
    for (int k = slots.from; k <= slots.to; k += 2) {
      const Vec3& p = slot_point(session, k);
      glPushMatrix();
      glTranslated(p[0], p[1], p[2]);
      glCallList(sphere);
      glPopMatrix();
    }
  glEndList();
  window.marker_list = list;
  window.marker_radius = radius;
  window.marker_centres.clear();
  if (sphere != 0)
    for (int k = slots.from; k <= slots.to; k += 2)
      window.marker_centres.push_back(slot_point(session, k));
  if (window.marker_point_list == 0) window.marker_point_list = glGenLists(1);
  if (window.marker_point_list != 0) {
    glNewList(window.marker_point_list, GL_COMPILE);
    glBegin(GL_POINTS);
    for (const Vec3& p : window.marker_centres) vertex(p);
    glEnd();
    glEndList();
  }
  if (sphere != 0) window.marker_end_normal = normal_left_by(sphere);

  if (c.count < 2) return;
  Vec3 low{1.0e10, 1.0e10, 1.0e10};
  Vec3 high{-1.0e10, -1.0e10, -1.0e10};
  for (int k = c.first + 1; k <= c.first + c.count - 1; ++k) {
    const Vec3& p = slot_point(session, k);
    for (int i = 0; i < 3; ++i) {
      low[i] = std::min(low[i], p[i]);
      high[i] = std::max(high[i], p[i]);
    }
  }
  Vec3 centre{};
  for (int i = 0; i < 3; ++i) centre[i] = 0.5 * (low[i] + high[i]);
  const double r = std::sqrt((high[0] - centre[0]) * (high[0] - centre[0]) +
                             (high[1] - centre[1]) * (high[1] - centre[1]) +
                             (high[2] - centre[2]) * (high[2] - centre[2]));
  const double old_r = window.scene_radius;
  double diagonal = 0;
  for (int i = 0; i < 3; ++i) {
    const double from = std::min(centre[i] - r, window.scene_centre[i] - old_r);
    const double to = std::max(centre[i] + r, window.scene_centre[i] + old_r);
    window.scene_centre[i] = 0.5 * (from + to);
    diagonal += (to - from) * (to - from);
  }
  window.scene_radius = 0.5 * std::sqrt(diagonal);
  window.scene_extent_known = 1;
}

double marker_pixel_diameter(const Session& session) {
  const GlWindowState& w = session.graphics.gl3d.window;
  if (w.width < 1 || w.height < 1) return std::numeric_limits<double>::infinity();
  const double pixel = std::min(std::fabs(w.view_ortho[1] - w.view_ortho[0]) / w.width,
                                std::fabs(w.view_ortho[3] - w.view_ortho[2]) / w.height);
  const double d = 2 * w.marker_radius / pixel;
  return std::isfinite(d) ? d : std::numeric_limits<double>::infinity();
}

void draw_payout_markers(const Session& session) {
  const GlWindowState& w = session.graphics.gl3d.window;
  if (w.marker_centres.empty() || w.marker_shape_list == 0) {
    glCallList(w.marker_list);
    return;
  }
  GLdouble m[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, m);
  const double d = marker_pixel_diameter(session);
  // The light is fixed in eye space, so the sphere's point that faces the
  // viewer has the eye's +z as its normal: the model-view matrix (a rotation)
  // carries it back into the list's coordinates.
  const double length = std::sqrt(m[2] * m[2] + m[6] * m[6] + m[10] * m[10]);
  if (d < kMarkerPointDiameter && w.marker_point_list != 0 && length > 0 && std::isfinite(length)) {
    const Vec3 n{m[2] / length, m[6] / length, m[10] / length};
    glPushAttrib(GL_POINT_BIT);
    glEnable(GL_POINT_SMOOTH);
    glPointSize(static_cast<GLfloat>(d));
    glNormal3d(n[0], n[1], n[2]);
    // Each point stands where its sphere is nearest the viewer, so that it
    // hides what the sphere hid (the free fibre ending at its centre).
    glPushMatrix();
    glTranslated(w.marker_radius * n[0], w.marker_radius * n[1], w.marker_radius * n[2]);
    glCallList(w.marker_point_list);
    glPopMatrix();
    glPopAttrib();
    // The lists after the markers are lit as they were after the spheres.
    glNormal3d(w.marker_end_normal[0], w.marker_end_normal[1], w.marker_end_normal[2]);
    return;
  }
  draw_spheres_in_view(w, m);
}

void payout_path_lists(Session& session) {
  const CircuitSlots c = last_circuit(session);
  const int F = c.first;
  const int last = c.first + c.count - 1;
  if (!gl_make_current(session)) return;

  const KeptView kept_view;
  unsigned list = named_display_list(session, "Payout Path", {0, 1, 0}, 1, 'V', 1);
  glNewList(list, GL_COMPILE);
  glBegin(GL_LINE_STRIP);
  for (int k = F + 1; k <= last; k += 2) vertex(slot_point(session, k));
  glEnd();
  glEndList();

  payout_markers_list(session);

  glLoadIdentity();
  list = named_display_list(session, "Fib Pay Lines", {1, 0, 1}, 1, 'V', 1);
  glNewList(list, GL_COMPILE);
  glBegin(GL_LINES);
  for (int k = F; k + 1 <= last; k += 2) {
    vertex(slot_point(session, k));
    vertex(slot_point(session, k + 1));
  }
  glEnd();
  glEndList();

  glLoadIdentity();
  list = named_display_list(session, "Fibre Path", {0, 1, 1}, 3, 'I', 1);
  glNewList(list, GL_COMPILE);
  glBegin(GL_LINE_STRIP);
  for (int k = F; k <= last; k += 2) vertex(slot_point(session, k));
  glEnd();
  glEndList();

  glLoadIdentity();
  list = named_display_list(session, "Fib Path Normals", {0, 1, 1}, 1, 'I', 1);
  auto& window = session.graphics.gl3d.window;
  const unsigned arrow = shape_list(window.arrow_shape_list, window.arrow_shape_size,
                                    scene_length(session, 10.0), draw_normal_arrow);
  glNewList(list, GL_COMPILE);
  if (arrow != 0)
    for (int k = F; k <= last; k += 2)
      place_shape(arrow, slot_point(session, k),
                  session.payout.path_normal[static_cast<std::size_t>(k)]);
  glEndList();
}

void payout_range_lists(Session& session, int first, int valid, int last) {
  const SlotRange payout = payout_slot_range(session, first, valid, last);
  const SlotRange fibre = fibre_slot_range(session, first, valid, last);
  const CircuitSlots c = last_circuit(session);
  const int circuit_last = c.first + c.count - 1;
  if (!gl_make_current(session)) return;

  const KeptView kept_view;
  unsigned list = named_display_list(session, "Fib Pay Lines", {1, 0, 1}, 1, 'V', 1);
  glNewList(list, GL_COMPILE);
  glBegin(GL_LINES);
  for (int k = fibre.from; k <= fibre.to && k + 1 <= circuit_last; k += 2) {
    vertex(slot_point(session, k));
    vertex(slot_point(session, k + 1));
  }
  glEnd();
  glEndList();

  glLoadIdentity();
  list = named_display_list(session, "Fibre Path", {0, 1, 1}, 3, 'I', 1);
  glNewList(list, GL_COMPILE);
  glBegin(GL_LINE_STRIP);
  for (int k = fibre.from; k <= fibre.to; k += 2) vertex(slot_point(session, k));
  glEnd();
  glEndList();

  glLoadIdentity();
  list = named_display_list(session, "Payout Path", {0, 1, 0}, 1, 'V', 1);
  glNewList(list, GL_COMPILE);
  glBegin(GL_LINE_STRIP);
  for (int k = payout.from; k <= payout.to; k += 2) vertex(slot_point(session, k));
  glEnd();
  glEndList();
}

void fibre_path_list(Session& session) {
  const CircuitSlots c = last_circuit(session);
  if (c.count < 1 || c.first + c.count < 3 || !gl_make_current(session)) return;
  const KeptView kept_view;
  const unsigned list = named_display_list(session, "Fibre Path", {0, 1, 1}, 3, 'V', 1);
  glNewList(list, GL_COMPILE);
  glBegin(GL_LINE_STRIP);
  for (int k = c.first; k <= c.first + c.count - 1; ++k) vertex(slot_point(session, k));
  glEnd();
  glEndList();
}

void path_limits_list(Session& session) {
  const auto& rings = session.path.join_path_limits;
  if (rings.empty() || !gl_make_current(session)) return;
  const KeptView kept_view;
  const unsigned list = named_display_list(session, "Path Limits", {0, 1, 0}, 4, 'V', 1);
  glNewList(list, GL_COMPILE);
  for (std::size_t j = 1; j <= rings.size(); ++j) {
    const double x = rings[j - 1][1];
    const double r = rings[j - 1][2];
    if (j % 2 == 1)
      glColor3d(0, 1, 0);
    else
      glColor3d(0, 0, 1);
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i <= 36; ++i) {
      const double t = 2 * session.program.pi_value * i / 36;
      glVertex3d(x, r * std::sin(t), r * std::cos(t));
    }
    glEnd();
  }
  glEndList();
}

}  // namespace wyndra
