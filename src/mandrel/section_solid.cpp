#include "mandrel/section_solid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "mandrel/mandrel_state.h"

namespace wyndra {
namespace {

// How deep (y, z) lies inside the closed polygon: its distance from the
// nearest side, negated outside.
double polygon_depth(const std::vector<std::array<double, 2>>& o, double y, double z) {
  bool in = false;
  double nearest = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0, j = o.size() - 1; i < o.size(); j = i++) {
    const auto& a = o[j];
    const auto& b = o[i];
    if ((b[1] > z) != (a[1] > z) && y < (a[0] - b[0]) * (z - b[1]) / (a[1] - b[1]) + b[0]) in = !in;
    const double dy = b[0] - a[0], dz = b[1] - a[1];
    const double length2 = dy * dy + dz * dz;
    const double t =
        length2 > 0 ? std::clamp(((y - a[0]) * dy + (z - a[1]) * dz) / length2, 0.0, 1.0) : 0.0;
    nearest = std::min(nearest, std::hypot(y - a[0] - t * dy, z - a[1] - t * dz));
  }
  return in ? nearest : -nearest;
}

}  // namespace

double section_solid_depth(const MandrelState& m, const Vec3& point) {
  const int count = std::clamp(m.NOPNT, 0, static_cast<int>(m.MAN.size()));
  if (count < 3) return -std::numeric_limits<double>::infinity();
  const double x = point[0];
  // Beyond an end: how far, and how much of each point's height above the
  // core is left there (1 on the body, 0 on the core).
  const double beyond = std::max(m.spar_start_x - x, x - m.spar_end_x);
  double share = 1;
  if (beyond > 0) {
    const double length = std::fabs(m.spar_end_length);
    if (m.spar_end_steps < 1 || beyond > length + std::fabs(m.spar_end_extension))
      return -std::numeric_limits<double>::infinity();
    share = beyond < length ? std::sqrt(1 - (beyond / length) * (beyond / length)) : 0;
  }
  std::vector<std::array<double, 2>> section(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const double y = m.MAN[static_cast<std::size_t>(i)].x;
    const double z = m.MAN[static_cast<std::size_t>(i)].r;
    if (share == 1) {
      section[static_cast<std::size_t>(i)] = {y, z};
      continue;
    }
    // Drawn in along the point's own direction from the axis, as written.
    const double phi = std::atan2(y, z);
    const double r = m.spar_core_radius + (std::hypot(y, z) - m.spar_core_radius) * share;
    section[static_cast<std::size_t>(i)] = {r * std::sin(phi), r * std::cos(phi)};
  }
  return polygon_depth(section, point[1], point[2]);
}

std::span<const ProfileRow> profile_rows(const std::array<ProfileRow, kProfileCapacity>& table,
                                         int count) {
  return std::span<const ProfileRow>(table).first(
      static_cast<std::size_t>(std::clamp(count, 0, static_cast<int>(table.size()))));
}

double chord_sag(double c, double r) {
  return c < 2 * r ? r - std::sqrt((r - c / 2) * (r + c / 2)) : r;
}

namespace {

// How far below its chord an arc of radius rho (the rows' fit radius)
// between two rows c apart lies at its middle, where it is drawn towards
// the axis (rho < 0); 0 for a straight segment, one bulging away from the
// axis, or a radius too short for the chord (which the profile winds as
// straight).
double arc_sag(double rho, double c) {
  return rho < 0 && c <= 2 * -rho ? chord_sag(c, -rho) : 0;
}

}  // namespace

double profile_radius_at(std::span<const ProfileRow> rows, double x, bool below_arcs) {
  double radius = -std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
    const ProfileRow& a = rows[i];
    const ProfileRow& b = rows[i + 1];
    const double xa = a.x, xb = b.x, ra = a.r, rb = b.r;
    if (xa == xb || (x - xa) * (x - xb) > 0) continue;
    const double sag = below_arcs ? arc_sag(a.fit_radius, std::hypot(xb - xa, rb - ra)) : 0;
    radius = std::max(radius, ra + (x - xa) / (xb - xa) * (rb - ra) - sag);
  }
  return radius;
}

double profile_solid_depth(const MandrelState& m, const Vec3& point) {
  return profile_radius_at(profile_rows(m.MAN, m.NOPNT), point[0]) - std::hypot(point[1], point[2]);
}

double profile_solid_least_depth(const MandrelState& m, const Vec3& point) {
  return profile_radius_at(profile_rows(m.MAN, m.NOPNT), point[0], true) -
         std::hypot(point[1], point[2]);
}

}  // namespace wyndra
