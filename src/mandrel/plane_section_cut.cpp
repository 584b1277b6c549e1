/*
 * Cuts a cross-section outline with the plane spanned by a ray and the outline's normal, and
 * returns the first crossing that passes the ahead test. The normal is built from outline points
 * taken relative to q; crossing d with it gives c, the unit normal of the cutting plane. Each edge
 * is then judged by the signed distances of its two ends from that plane.
 */
#include "mandrel/plane_section_cut.h"

#include <cmath>

#include "mandrel/point_database.h"

namespace wyndra {
namespace {

// The limits are single-precision constants used in double precision, as
// the stored designs were computed with them.
constexpr double kLeastNormal = static_cast<double>(0.001f);
constexpr double kNearStart = static_cast<double>(0.0001f);
constexpr double kStartInside = static_cast<double>(0.00001f);
constexpr double kNearEnd = static_cast<double>(0.9999f);
constexpr double kEndInside = static_cast<double>(0.99999f);

Vec3 sub(const Vec3& a, const Vec3& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
double dot(const Vec3& a, const Vec3& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
double length(const Vec3& a) {
  return std::sqrt(dot(a, a));
}

}  // namespace

void plane_section_cut(std::span<const Vec3> outline, const Vec3& q, const Vec3& d, int closed,
                       Vec3& x, int& edge, int& status) {
  edge = 0;
  const std::size_t n = outline.size();
  if (n < 2) {
    status = kSectionCutTooFewPoints;
    return;
  }
  status = kSectionCutFound;
  const Vec3 a = sub(outline[0], q);
  Vec3 normal;
  cross_product(normal, a, sub(outline[1], q));
  // The limit applies to the length of the cross product, twice the area of the triangle q, P1,
  // P2, so it depends on the outline's units. When q lies nearly in line with the first edge, the
  // last point replaces the second.
  if (length(normal) < kLeastNormal) {
    if (n < 3) {
      status = kSectionCutNoPlaneTwoPoints;
      return;
    }
    cross_product(normal, a, sub(outline[n - 1], q));
    if (length(normal) < kLeastNormal) {
      status = kSectionCutNoPlane;
      return;
    }
  }
  const double nl = length(normal);
  const Vec3 u{normal[0] / nl, normal[1] / nl, normal[2] / nl};
  Vec3 w;
  cross_product(w, d, u);
  const double wl = length(w);
  // A direction along the section normal spans no cutting plane.
  if (wl == 0) {
    status = kSectionCutNoEdge;
    return;
  }
  const Vec3 c{w[0] / wl, w[1] / wl, w[2] / wl};
  const double h = -dot(c, q);
  for (std::size_t i = 0; i < n; ++i) {
    if (closed == 0 && i + 1 == n) break;
    const Vec3& pi = outline[i];
    const Vec3& pj = outline[(i + 1) % n];
    // Equals c . (q - Pi), the signed distance from the plane, 0 at q itself.
    const double si = -dot(c, pi) - h;
    const double sj = -dot(c, pj) - h;
    if (si * sj > 0) continue;
    // An edge lying in the plane has no single crossing: it is passed by.
    if (si == sj) continue;
    // Distances 3 and -1 give t = 3 / 4.
    double t = si / (si - sj);
    if (t < kNearStart) t = kStartInside;
    if (t > kNearEnd) t = kEndInside;
    x = {pi[0] + t * (pj[0] - pi[0]), pi[1] + t * (pj[1] - pi[1]), pi[2] + t * (pj[2] - pi[2])};
    if ((x[0] - q[0]) * d[0] >= 0 && (x[1] - q[1]) * d[1] >= 0) {
      edge = static_cast<int>(i) + 1;
      return;
    }
  }
  status = kSectionCutNoEdge;
  edge = 0;
}

}  // namespace wyndra
