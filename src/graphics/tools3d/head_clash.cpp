// The head clash check: the payout head posed at every payout point as the
// simulated machine poses it, tested against the mandrel's nodes (sorted
// into x-slabs with bounding spheres) and the shown static scene.

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/edit_format.h"
#include "base/point_power.h"
#include "base/quadratic_roots.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/text_output.h"
#include "graphics/gl/display_list_registry.h"
#include "graphics/gl/gl_window.h"
#include "graphics/gl/scene_lists.h"
#include "graphics/gl/simulation_window.h"
#include "graphics/tools3d/options_dialog.h"
#include "graphics/tools3d/tool_geometry.h"
#include "graphics/tools3d/tools3d.h"
#include "mandrel/intersections.h"
#include "mandrel/point_database.h"

namespace wyndra {
namespace {

constexpr int kZoneCount = 10;
constexpr int kClashLimit = 200;

// A head segment scaled for one run: radius, ends and the lengths the
// tests use.
struct Segment {
  double r = 0;
  double r2 = 0;
  Vec3 p1{};
  Vec3 p2{};
  double L = 0;
  double L2 = 0;
  int group = 0;
};

using Matrix = std::array<std::array<double, 3>, 3>;

Matrix multiply(const Matrix& a, const Matrix& b) {
  Matrix m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        m[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] +=
            a[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] *
            b[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)];
  return m;
}

Vec3 times(const Matrix& m, const Vec3& p) {
  return {m[0][0] * p[0] + m[0][1] * p[1] + m[0][2] * p[2],
          m[1][0] * p[0] + m[1][1] * p[1] + m[1][2] * p[2],
          m[2][0] * p[0] + m[2][1] * p[1] + m[2][2] * p[2]};
}

// Right-handed turns by t about the axes.
Matrix about_x(double t) {
  const double c = std::cos(t), s = std::sin(t);
  return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
}
Matrix about_y(double t) {
  const double c = std::cos(t), s = std::sin(t);
  return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}
Matrix about_z(double t) {
  const double c = std::cos(t), s = std::sin(t);
  return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}

// One pass of Ritter's method over the zone's nodes.
void bounding_sphere(ClashZone& zone, const std::vector<Vec3>& xyz) {
  zone.centre = {0, 0, 0};
  zone.radius = 0;
  if (zone.nodes.empty()) return;
  const auto at = [&](int n) -> const Vec3& { return xyz[static_cast<std::size_t>(n)]; };
  // One or two nodes: the sphere through them, so that a head passing
  // there still meets them.
  if (zone.nodes.size() < 3) {
    const Vec3& a = at(zone.nodes.front());
    const Vec3& b = at(zone.nodes.back());
    zone.centre = {0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1]), 0.5 * (a[2] + b[2])};
    zone.radius = 0.5 * length(minus(b, a));
    return;
  }
  std::array<int, 3> low{}, high{};
  low.fill(zone.nodes.front());
  high.fill(zone.nodes.front());
  for (const int n : zone.nodes)
    for (std::size_t i = 0; i < 3; ++i) {
      if (at(n)[i] < at(low[i])[i]) low[i] = n;
      if (at(n)[i] > at(high[i])[i]) high[i] = n;
    }
  std::size_t pick = 0;
  double span = dot(minus(at(high[0]), at(low[0])), minus(at(high[0]), at(low[0])));
  for (std::size_t i = 1; i < 3; ++i) {
    const Vec3 d = minus(at(high[i]), at(low[i]));
    if (dot(d, d) > span) {
      span = dot(d, d);
      pick = i;
    }
  }
  const Vec3& a = at(low[pick]);
  const Vec3& b = at(high[pick]);
  Vec3 c{0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1]), 0.5 * (a[2] + b[2])};
  double r = 0.5 * std::sqrt(span);
  for (const int n : zone.nodes) {
    const Vec3& p = at(n);
    const Vec3 d = minus(p, c);
    if (dot(d, d) <= r * r) continue;
    const double dist = std::sqrt(dot(d, d));
    const double grown = 0.5 * (r + dist);
    for (std::size_t i = 0; i < 3; ++i) c[i] = (p[i] * (dist - grown) + c[i] * grown) / dist;
    r = grown;
  }
  zone.centre = c;
  zone.radius = r;
}

// The nodes 1..n by number (index 0 unused).
std::vector<Vec3> node_coordinates(Session& session, int n) {
  std::vector<Vec3> xyz(static_cast<std::size_t>(n) + 1);
  for (int m = 1; m <= n; ++m) {
    double value = 0;
    dNODPT(session, m, xyz[static_cast<std::size_t>(m)], value);
  }
  return xyz;
}

int node_total(const Session& session) {
  return session.mandrel.mesh_mandrel == 1 ? session.mandrel.node_max : session.mandrel.IPTOT;
}

void build_zones(Session& session, const std::vector<Vec3>& xyz, int n) {
  std::vector<ClashZone>& zones = session.graphics.gl3d.tools.clash_zones;
  zones.assign(kZoneCount, ClashZone{});
  double xmin = xyz[1][0];
  double xmax = xyz[1][0];
  for (int m = 2; m <= n; ++m) {
    xmin = std::min(xmin, xyz[static_cast<std::size_t>(m)][0]);
    xmax = std::max(xmax, xyz[static_cast<std::size_t>(m)][0]);
  }
  for (int m = 1; m <= n; ++m) {
    int zone = 1;
    if (xmax != xmin)
      zone = 1 + nint(9 * (xyz[static_cast<std::size_t>(m)][0] - xmin) / (xmax - xmin));
    zone = std::clamp(zone, 1, kZoneCount);
    zones[static_cast<std::size_t>(zone - 1)].nodes.push_back(m);
  }
  for (ClashZone& zone : zones) bounding_sphere(zone, xyz);
}

void zones_list(Session& session, int shown) {
  const std::vector<ClashZone>& zones = session.graphics.gl3d.tools.clash_zones;
  if (!gl_make_current(session)) return;
  const KeptView kept_view;
  const unsigned list = named_display_list(session, "Clash Zones", {0.5, 0.2, 1.0}, 3, 'V', 1);
  glNewList(list, GL_COMPILE);
  if (GLUquadric* quadric = gluNewQuadric()) {
    for (int z = 0; z < shown && z < static_cast<int>(zones.size()); ++z) {
      const ClashZone& zone = zones[static_cast<std::size_t>(z)];
      if (zone.nodes.empty()) continue;
      glPushMatrix();
      glTranslated(zone.centre[0], zone.centre[1], zone.centre[2]);
      gluSphere(quadric, zone.radius, 20, 20);
      glPopMatrix();
    }
    gluDeleteQuadric(quadric);
  }
  glEndList();
}

// Whether the segment from A along V (length L) can reach the zone's sphere
// grown by the segment's radius. A just outside the sphere heading in
// enters it a hair ahead: the power of A about the sphere and the near root
// keep their digits there, where the squares and the textbook root cancel.
bool zone_is_candidate(const ClashZone& zone, const Vec3& A, const Vec3& V, const Segment& s) {
  const double reach = s.r + zone.radius;
  const Vec3 d = minus(A, zone.centre);
  const double c = point_power(d[0], d[1], d[2], reach);
  if (c <= 0) return true;
  if (!(s.L > 0)) return false;
  const Vec3 u{V[0] / s.L, V[1] / s.L, V[2] / s.L};
  const auto roots = quadratic_roots(1, 2 * dot(u, d), c);
  // A line that only touches the sphere is no way in.
  if (!roots || roots->plus == roots->minus) return false;
  const auto within = [&](double t) { return t > 0 && t <= s.L; };
  return within(roots->plus) || within(roots->minus);
}

bool node_in_cylinder(const Vec3& Q, const Vec3& A, const Vec3& V, const Segment& s) {
  const Vec3 w = minus(Q, A);
  const double t = dot(V, w);
  return t >= 0 && t <= s.L2 && dot(w, w) - t * t / s.L2 <= s.r2;
}

// Whether the segment from A along V meets the triangle grown by its radius
// within its length.
bool meets_triangle(const float* t, const Vec3& A, const Vec3& V, const Segment& s) {
  const Vec3 T1{t[0], t[1], t[2]};
  const Vec3 T2{t[3], t[4], t[5]};
  const Vec3 T3{t[6], t[7], t[8]};
  const double a = length(minus(T2, T3));
  const double b = length(minus(T3, T1));
  const double c = length(minus(T1, T2));
  const double p = (a + b + c) / 2;
  const double rho = std::sqrt((p - a) * (p - b) * (p - c) / p);
  if (!(rho > 0)) return false;
  Vec3 I{};
  for (std::size_t i = 0; i < 3; ++i) I[i] = (a * T1[i] + b * T2[i] + c * T3[i]) / (a + b + c);
  const double g = (s.r + rho) / rho;
  const auto grown = [&](const Vec3& T) {
    return Vec3{I[0] + g * (T[0] - I[0]), I[1] + g * (T[1] - I[1]), I[2] + g * (T[2] - I[2])};
  };
  const double v = length(V);
  const Vec3 u{V[0] / v, V[1] / v, V[2] / v};
  Vec3 hit{};
  if (ray_triangle_intersect(hit, A, u, grown(T1), grown(T2), grown(T3), 1) != kRayHit)
    return false;
  return length(minus(hit, A)) <= s.L;
}

void report(Session& session, const std::vector<int>& clashes) {
  if (clashes.empty()) {
    text_window_write(session, "no head clash points detected");
    return;
  }
  static const auto format = EditFormat::compile("(5(1X,I6))");
  text_window_write(session, "head clash points list");
  for (std::size_t i = 0; i < clashes.size(); i += 5) {
    std::string line;
    for (std::size_t k = i; k < std::min(i + 5, clashes.size()); ++k) (*format)(line, clashes[k]);
    text_window_write(session, line);
  }
  if (static_cast<int>(clashes.size()) >= kClashLimit)
    text_window_write(session, "Stopped! Clash count limit reached");
}

}  // namespace

void clash_zones_list(Session& session, int shown) {
  std::vector<ClashZone>& zones = session.graphics.gl3d.tools.clash_zones;
  const int n = node_total(session);
  if (n < 2) {
    zones.clear();
    // The zones drawn are of nodes no longer there.
    if (find_display_list(session, "Clash Zones") > 0) zones_list(session, 0);
    return;
  }
  build_zones(session, node_coordinates(session, n), n);
  zones_list(session, shown);
  refresh_list_check_boxes(session);
}

void head_clash_check(Session& session) {
  PlaybackState& playback = session.graphics.gl3d.playback;
  head_clash_check(session, [&](const Vec3& E, const Vec3& u, const Vec3& nF, const Vec3& F,
                                Vec3& position, Vec3& angles) {
    return pose_payout_head(session, playback, E, u, nF, F, position, angles);
  });
}

void head_clash_check(Session& session, const HeadPose& pose) {
  auto& gl3d = session.graphics.gl3d;
  const PayoutHeadState& head = gl3d.head;
  if (head.cylinders.empty()) return;
  std::vector<Segment> segments;
  for (const HeadCylinder& h : head.cylinders) {
    Segment s;
    const double k = head.scale;
    s.r = h.radius * k;
    s.r2 = s.r * s.r;
    s.p1 = {h.end1[0] * k, h.end1[1] * k, h.end1[2] * k};
    s.p2 = {h.end2[0] * k, h.end2[1] * k, h.end2[2] * k};
    s.L = length(minus(s.p2, s.p1));
    s.L2 = s.L * s.L;
    s.group = h.turn_group;
    segments.push_back(s);
  }

  const int n = node_total(session);
  clash_zones_list(session, kZoneCount);
  // A mandrel without nodes (its grid not built) gives nothing to clash
  // with: that is no all-clear.
  if (n < 1) {
    text_window_write(session, "The mandrel has no nodes to check for head clash");
    return;
  }
  const std::vector<Vec3> xyz = node_coordinates(session, n);
  const std::vector<ClashZone>& zones = gl3d.tools.clash_zones;

  const CircuitSlots c = last_circuit(session);
  const int first = c.first + 1;
  const int last = c.first + c.count - 1;
  const int steps = c.count >= 2 ? (last - first) / 2 : 0;

  const int scene = find_display_list(session, "Static Scene");
  const std::vector<float>& triangles = session.mandrel.scene_triangles;
  const bool triangle_test = scene > 0 && triangles.size() >= 9 &&
                             gl3d.registry.entries[static_cast<std::size_t>(scene)].shown != 0;

  options_progress_reset(session);
  std::vector<int> clashes;
  Vec3& angles = gl3d.tools.clash_angles;
  bool full = false;
  int k = 0;
  for (int j = first; c.count >= 2 && j <= last && !full; j += 2) {
    ++k;
    if (steps > 0 && (20 * k) % steps < 20) options_progress_step(session);
    const Vec3& F = *store_slot(session, j - 1);
    const Vec3& nF = session.payout.path_normal[static_cast<std::size_t>(j - 1)];
    const Vec3& E = *store_slot(session, j);
    const double free_length = length(minus(E, F));
    // Without a free fibre there is no direction to pose the head by; the
    // simulation draws no head there either.
    if (!(free_length > 0)) continue;
    const Vec3 u{(E[0] - F[0]) / free_length, (E[1] - F[1]) / free_length,
                 (E[2] - F[2]) / free_length};
    // The head where the simulation draws it: at the position the machine
    // type's kinematics give, in the machine frame, seen from the mandrel
    // turned by A: group 1 turned about Z, group 0 first about Y and then
    // about Z (the Z turn carries the Y turn), both then by -A about X.
    Vec3 head_position{};
    // A point no kinematics can pose has no head there, drawn or tested.
    if (!pose(E, u, nF, F, head_position, angles)) continue;
    const Matrix turn_x = about_x(-angles[0]);
    const Matrix group1 = multiply(turn_x, about_z(angles[2]));
    const Matrix group0 = multiply(group1, about_y(angles[1]));
    const Vec3 origin = times(turn_x, head_position);

    bool clash = false;
    for (const Segment& s : segments) {
      const Matrix& M = s.group == 1 ? group1 : group0;
      const Vec3 a = times(M, s.p1);
      const Vec3 b = times(M, s.p2);
      const Vec3 A{a[0] + origin[0], a[1] + origin[1], a[2] + origin[2]};
      const Vec3 B{b[0] + origin[0], b[1] + origin[1], b[2] + origin[2]};
      const Vec3 V = minus(B, A);
      for (const ClashZone& zone : zones) {
        if (clash || full) break;
        if (!zone_is_candidate(zone, A, V, s)) continue;
        for (const int node : zone.nodes) {
          if (static_cast<int>(clashes.size()) >= kClashLimit) {
            full = true;
            break;
          }
          if (node_in_cylinder(xyz[static_cast<std::size_t>(node)], A, V, s)) {
            clash = true;
            break;
          }
        }
      }
      if (triangle_test && !clash && !full && s.r >= 0.001 && length(V) >= 0.001)
        for (std::size_t t = 0; t + 9 <= triangles.size(); t += 9) {
          if (static_cast<int>(clashes.size()) >= kClashLimit) {
            full = true;
            break;
          }
          if (meets_triangle(&triangles[t], A, V, s)) {
            clash = true;
            break;
          }
        }
      if (clash || full) break;
    }
    if (clash) clashes.push_back(j);
  }
  report(session, clashes);
  options_progress_reset(session);
}

}  // namespace wyndra
