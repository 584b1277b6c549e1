#pragma once

#include <array>

#include "mandrel/mandrel_state.h"

namespace wyndra {

struct Session;
class FileSave;

// Surfaces the fibre line may meet.
inline constexpr int kSurfaceCylinder = 1;    // radius r about the X axis
inline constexpr int kSurfaceSphere = 2;      // radius r about the origin
inline constexpr int kSurfaceMinusShaft = 3;  // sphere, shaft of radius r1 at X < 0
inline constexpr int kSurfaceBothShafts = 4;  // sphere, shafts of radius r1 at both ends
inline constexpr int kSurfaceTwoShafts = 5;   // sphere, r1 at X < 0 and r2 at X > 0

// How the payout point is turned about the axis afterwards.
inline constexpr int kAngleOfPoint = 1;
inline constexpr int kAngleOfDirection = 2;
inline constexpr int kAngleOfPointLess90 = 3;
inline constexpr int kAngleOfPointPlus90 = 4;

// The payout point turned into the frame of its rotation, the rotation and
// two direction angles.
using SurfaceResult = std::array<double, 6>;

// Extends the fibre line from p along the unit direction t to the payout
// clearance surface, writes the payout record (p, t / payout point, free
// length, 0) on pay and fills result. A line that misses the surface gives
// the fibre point itself. counter grows by one. An option outside its range
// is a caller's error that stops the run.
void SURFAC(Session& session, FileSave& pay, SurfaceResult& result, const Vec3& p, const Vec3& t,
            double r, double r1, double r2, int& counter, int angle_option, int surface_option);

}  // namespace wyndra
