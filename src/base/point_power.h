#pragma once

namespace wyndra {

// x² + y² + z² − r²: the power of the point (x, y, z) about the sphere of
// radius r at the origin (about the cylinder of radius r on the X axis for
// x = 0), negative inside. Near the surface the squares cancel, and formed
// directly the result would keep little more than the rounding of the
// squares: a point 1e-9 inside a radius of 2048 kept four digits. Here each
// square's rounding is carried along, so the result is as good as the
// inputs. Where a square overflows it is the directly formed value.
double point_power(double x, double y, double z, double r);

// (y / a)² + (z / b)² − 1: the like measure of (y, z) against the ellipse
// of half-axes a and b, with the rounding of the quotients carried as well.
// a and b must not be 0.
double ellipse_power(double y, double z, double a, double b);

}  // namespace wyndra
