#include "mandrel/intersections.h"

#include <algorithm>
#include <cmath>

#include "base/quadratic_roots.h"
#include "mandrel/point_database.h"

namespace wyndra {
namespace {

Vec3 sub(const Vec3& a, const Vec3& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
double dot(const Vec3& a, const Vec3& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
double norm(const Vec3& a) {
  return std::sqrt(dot(a, a));
}

// The rotation (rows of a 3x3) that carries the unit vector u onto +x.
std::array<Vec3, 3> rotation_onto_x(const Vec3& u) {
  Vec3 k;
  cross_product(k, u, {1.0, 0.0, 0.0});
  const double k_length = norm(k);
  if (k_length < 0.001) {
    if (u[0] > 0.0) return {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}};
    return {Vec3{-1, 0, 0}, Vec3{0, -1, 0}, Vec3{0, 0, 1}};  // half turn about z
  }
  const Vec3 n{k[0] / k_length, k[1] / k_length, k[2] / k_length};
  const double cos_t = std::clamp(u[0], -1.0, 1.0);
  const double theta = std::acos(cos_t);
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  const double v = 1.0 - c;
  return {Vec3{c + v * n[0] * n[0], v * n[0] * n[1] - s * n[2], v * n[0] * n[2] + s * n[1]},
          Vec3{v * n[1] * n[0] + s * n[2], c + v * n[1] * n[1], v * n[1] * n[2] - s * n[0]},
          Vec3{v * n[2] * n[0] - s * n[1], v * n[2] * n[1] + s * n[0], c + v * n[2] * n[2]}};
}

Vec3 rotated(const std::array<Vec3, 3>& rows, const Vec3& v) {
  return {dot(rows[0], v), dot(rows[1], v), dot(rows[2], v)};
}

}  // namespace

void segment_cylinder_intersect(std::array<Vec3, 2>& points, int& count, const Vec3& p0,
                                const Vec3& p1, const Vec3& a0, const Vec3& a1, double radius,
                                int mode) {
  points = {};
  count = 0;
  if (mode != 0 && mode != 1) return;
  const Vec3 axis = sub(a1, a0);
  const double length = norm(axis);
  if (length < 0.001) return;
  const Vec3 along = sub(p1, p0);
  const double span = norm(along);
  if (span == 0.0) return;  // a point has no direction

  const auto rotation = rotation_onto_x({axis[0] / length, axis[1] / length, axis[2] / length});
  const Vec3 q0 = rotated(rotation, sub(p0, a0));
  const Vec3 q1 = rotated(rotation, sub(p1, a0));
  const Vec3 dq = sub(q1, q0);
  const double dq_length = norm(dq);
  const Vec3 w{dq[0] / dq_length, dq[1] / dq_length, dq[2] / dq_length};

  const double a = w[1] * w[1] + w[2] * w[2];
  if (a == 0.0) return;
  const double b = 2.0 * (w[1] * q0[1] + w[2] * q0[2]);
  const double c = q0[1] * q0[1] + q0[2] * q0[2] - radius * radius;
  const auto cut = quadratic_roots(a, b, c);
  // A miss, or a touch that does not cross.
  if (!cut || cut->plus == cut->minus) return;
  const double roots[2] = {cut->plus, cut->minus};

  const Vec3 e{along[0] / span, along[1] / span, along[2] / span};
  auto append = [&](double t) {
    points[static_cast<std::size_t>(count)] = {p0[0] + t * e[0], p0[1] + t * e[1],
                                               p0[2] + t * e[2]};
    ++count;
  };
  for (double t : roots) {
    if (t < 0.0 || t > span) continue;
    const double x = q0[0] + t * w[0];
    if (x >= 0.0 && x <= length) {
      append(t);
    } else if (mode == 1 && w[0] != 0.0) {
      // Beyond an end: the segment's crossing of that end plane instead.
      append(x < 0.0 ? -q0[0] / w[0] : (length - q0[0]) / w[0]);
    }
  }
}

int ray_triangle_intersect(Vec3& hit, const Vec3& origin, const Vec3& direction, const Vec3& a,
                           const Vec3& b, const Vec3& c, int check) {
  hit = {0.0, 0.0, 0.0};
  const Vec3 ac = sub(a, c);
  const Vec3 bc = sub(b, c);
  if (check != 0) {
    if (dot(ac, ac) < 1e-6 || dot(bc, bc) < 1e-6) return kRayShortSide;
    const Vec3 ab = sub(b, a);
    if (dot(ab, ab) < 1e-6) return kRayDegenerate;
  }
  Vec3 normal;
  cross_product(normal, ac, bc);
  const double area = norm(normal);
  if (check != 0 && area < 0.001) return kRayDegenerate;
  // Unchecked callers promise a proper triangle; one without area still
  // never counts as a hit.
  if (!(area > 0.0) || !std::isfinite(area)) return kRayDegenerate;
  const Vec3 n{normal[0] / area, normal[1] / area, normal[2] / area};

  const double d = dot(n, direction);
  if (std::fabs(d) < 0.001) return kRayParallel;
  const double t = (dot(n, a) - dot(n, origin)) / d;
  hit = {origin[0] + t * direction[0], origin[1] + t * direction[1], origin[2] + t * direction[2]};
  // The plane point is origin + t * direction, so it lies behind the origin
  // exactly when t < 0, whatever the direction's length.
  if (t < 0.0) return kRayBehind;

  const Vec3 pa = sub(a, hit);
  const Vec3 pb = sub(b, hit);
  const Vec3 pc = sub(c, hit);
  Vec3 p, q, r;
  cross_product(p, pa, pb);
  cross_product(q, pb, pc);
  cross_product(r, pc, pa);
  // The three products are parallel to the normal: a component the normal
  // lacks is zero but for rounding, whose sign would throw out a point well
  // inside (every triangle standing square to an axis). Such remainders count
  // as the zero they are.
  const double noise = 1e-12 * (norm(p) + norm(q) + norm(r));
  for (Vec3* v : {&p, &q, &r})
    for (double& component : *v)
      if (std::fabs(component) <= noise) component = 0.0;
  for (std::size_t i = 0; i < 3; ++i) {
    if (p[i] * q[i] < 0.0 || q[i] * r[i] < 0.0 || p[i] * r[i] < 0.0) return kRayOutside;
  }
  return kRayHit;
}

}  // namespace wyndra
