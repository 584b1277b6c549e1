/*
 * Places path points on the mandrel profile and measures how the path runs there. A point's
 * interval gives its radius and slope, and the angle between the profile's direction and the path
 * gives its winding angle. For stretches close to hoop, where that cosine is too small to use, the
 * axial share of the neighbouring steps is prepared separately.
 */
#include "analysis/thickness/coverage.h"

#include <cmath>
#include <cstddef>

namespace wyndra {
namespace {

constexpr float kHalfPi = 1.5707963705062866f;
constexpr float kVerticalStep = 0.001f;
constexpr double kDotTolerance = 1.01;

}  // namespace

int profile_interval(std::span<const ProfileRow> rows, int count, float x) {
  int face = -1;
  for (int j = 0; j + 1 < count; ++j) {
    const auto at = static_cast<std::size_t>(j);
    if (!(rows[at].x <= x && x <= rows[at + 1].x)) continue;
    // An interval with length wins at once; a face is only remembered, so a later interval holding
    // x can still replace it.
    if (rows[at].x != rows[at + 1].x) return j;
    if (face < 0) face = j;
  }
  return face;
}

Vec3 unit_vector(const Vec3& v) {
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // Two coincident points give a zero vector, whose dot product of 0 later reads as an angle of 90
  // degrees.
  if (!(length > 0.0)) return v;
  return {v[0] / length, v[1] / length, v[2] / length};
}

double distance(const Vec3& a, const Vec3& b) {
  return std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
}

CoverageFault evaluate_coverage(std::span<const ProfileRow> rows, int count, const Vec3& point,
                                const Vec3& direction, double previous_angle,
                                CoveragePoint& result) {
  const int k = profile_interval(rows, count, static_cast<float>(point[0]));
  if (k < 0) return CoverageFault::off_profile;
  const float x = static_cast<float>(point[0]);
  const ProfileRow& a = rows[static_cast<std::size_t>(k)];
  const ProfileRow& b = rows[static_cast<std::size_t>(k) + 1];
  const float dx = b.x - a.x;
  const float dr = b.r - a.r;
  result.radius = dx != 0.0f ? (x - a.x) * dr / dx + a.r : a.r;
  if (result.radius < 0.0f) return CoverageFault::negative_radius;
  // A nearly vertical step counts as +90 degrees whether the radius rises or falls; elsewhere the
  // slope takes the sign of dr.
  result.slope = std::fabs(dx) < kVerticalStep ? kHalfPi : std::atan(dr / std::fabs(dx));

  // Turns the profile's direction into the plane through the axis and the point, so it can be
  // compared with the path's direction in space.
  const double theta = std::atan2(point[2], point[1]);
  const Vec3 meridian{dx, dr * std::cos(theta), dr * std::sin(theta)};
  const double size =
      std::sqrt(meridian[0] * meridian[0] + meridian[1] * meridian[1] + meridian[2] * meridian[2]);
  result.angle = previous_angle;
  if (size != 0.0) {
    double g =
        (meridian[0] * direction[0] + meridian[1] * direction[1] + meridian[2] * direction[2]) /
        size;
    // Rounding may push the cosine just past 1, where acos has no value: 1.004 is cut to 1 and
    // gives 0, while 1.02 is refused and the previous angle stays.
    if (std::fabs(g) <= kDotTolerance) {
      if (std::fabs(g) > 1.0) g /= std::fabs(g);
      result.angle = std::acos(g);
    }
  }
  result.cos_angle = std::cos(result.angle);
  return CoverageFault::none;
}

AxialShares axial_shares(std::span<const Vec3> points) {
  const std::size_t n = points.size();
  AxialShares shares;
  shares.next_moving.assign(n, -1);
  shares.share.assign(n, 0.0);
  int next = -1;
  // Walking backwards lets one sweep hand each point the nearest moving point at or after it.
  for (std::size_t j = n; j-- > 0;) {
    double length = 0;
    double axial = 0;
    if (j > 0) {
      length += distance(points[j - 1], points[j]);
      axial += std::fabs(points[j][0] - points[j - 1][0]);
    }
    if (j + 1 < n) {
      length += distance(points[j], points[j + 1]);
      axial += std::fabs(points[j + 1][0] - points[j][0]);
    }
    // Some axial movement means the length is above 0, so the division cannot be by zero.
    if (axial != 0.0) {
      next = static_cast<int>(j);
      shares.share[j] = axial / length;
    }
    shares.next_moving[j] = next;
  }
  return shares;
}

}  // namespace wyndra
