#pragma once

namespace wyndra {

// The system's own angle constants. Its geometry, machines and files were set
// up with these values, not with the full double-precision ones, so every
// result that reaches a file keeps them.
inline constexpr double kPi = 3.14159265358979;
inline constexpr double kHalfPi = 1.570796326794895;
inline constexpr double kTwoPi = 6.28318530717958;
inline constexpr double kDegreesPerRadian = 57.2957795130823;

}  // namespace wyndra
