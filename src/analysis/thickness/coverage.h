#pragma once

#include <span>
#include <vector>

#include "base/vectors.h"
#include "mandrel/mandrel_state.h"

namespace wyndra {

// What the build-up knows of one path point on an X,R mandrel.
struct CoveragePoint {
  float radius = 0;  // mandrel radius at the point
  float slope = 0;   // profile slope, radians
  double angle = 0;  // winding angle between the path and the meridian, 0..pi
  double cos_angle = 0;
};

// Why a point could not be placed on the profile.
enum class CoverageFault { none, off_profile, negative_radius };

// The first profile interval (0-based, rows j and j + 1) that holds x,
// compared in single precision. A face across the axis (two rows of one X)
// is taken only where no other interval holds x: a point at the end of a
// profile that starts or ends with such a face lies on its neighbour, whose
// radius is defined. -1 when no interval holds x.
int profile_interval(std::span<const ProfileRow> rows, int count, float x);

// Radius, slope and winding angle of points along a path on the profile
// rows[0..count-1]. direction is the unit vector from the point back to the
// one before it (the circuit's start direction at the first point); an
// angle that cannot be worked out keeps the previous point's, as previous
// does on entry.
CoverageFault evaluate_coverage(std::span<const ProfileRow> rows, int count, const Vec3& point,
                                const Vec3& direction, double previous_angle,
                                CoveragePoint& result);

// Below this |cos a| a point is taken as hoop: its coverage radius comes
// from the axial share of the path around it instead.
inline constexpr double kNearHoopCosine = 0.12;

// For every point i (0-based) of a path of points the first j >= i whose
// neighbouring steps move along the axis, with the share of that movement
// in their length; -1 where no later point moves. Built once, so that a
// long hoop stretch costs no more than a short one.
struct AxialShares {
  std::vector<int> next_moving;
  std::vector<double> share;  // axial length / length around point j
};
AxialShares axial_shares(std::span<const Vec3> points);

// The unit vector of v, or v itself when it has no length.
Vec3 unit_vector(const Vec3& v);
double distance(const Vec3& a, const Vec3& b);

}  // namespace wyndra
