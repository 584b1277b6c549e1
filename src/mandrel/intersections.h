#pragma once

#include <array>

#include "mandrel/mandrel_state.h"

namespace wyndra {

// Where the segment p0-p1 crosses the surface of the cylinder of the given
// radius about the axis a0-a1. Mode 0: only crossings within the axis
// segment; mode 1: a crossing beyond an end becomes the segment's crossing of
// that end plane; other modes give nothing. points are cleared first.
void segment_cylinder_intersect(std::array<Vec3, 2>& points, int& count, const Vec3& p0,
                                const Vec3& p1, const Vec3& a0, const Vec3& a1, double radius,
                                int mode);

// Status of ray_triangle_intersect.
inline constexpr int kRayHit = 0;
inline constexpr int kRayOutside = -1;     // meets the plane outside the triangle
inline constexpr int kRayShortSide = -2;   // edge A-C or B-C degenerate
inline constexpr int kRayDegenerate = -3;  // edge A-B degenerate, or no area
inline constexpr int kRayParallel = -4;    // ray parallel to the plane
inline constexpr int kRayBehind = -5;      // the plane lies behind the origin

// Where the ray from origin along direction meets the triangle a, b, c. hit
// gets the plane point (zeros for -2, -3 and -4). check != 0 runs the
// degeneracy tests first.
int ray_triangle_intersect(Vec3& hit, const Vec3& origin, const Vec3& direction, const Vec3& a,
                           const Vec3& b, const Vec3& c, int check);

}  // namespace wyndra
