#pragma once

namespace wyndra {

// Empirical fits of a friction turnaround from wind angle x (degrees) up to the
// hoop. Both are 0 at x = 90.

// Axial length: ((-0.8991425 ln x + 4.0664469)^2 - 0.00041929866230397503) p / q;
// 100000 when x < 0.001. The caller keeps q != 0.
double turn_length_fit(double p, double q, double x);

// Mandrel rotation in radians, scaled by 1 / a. The caller keeps x > 0 and a != 0.
double turn_angle_fit(double a, double x);

}  // namespace wyndra
