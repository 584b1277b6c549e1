#pragma once

#include <optional>
#include <vector>

#include "base/vectors.h"

namespace wyndra {

struct Session;
struct PayoutRun;

// Symmetry modes of a path being prepared for its payout.
inline constexpr int kNoSymmetryEnd = 0;  // the path runs from hoop to hoop
inline constexpr int kStartsOnPlane = 1;  // the path starts on the symmetry plane
inline constexpr int kEndsOnPlane = 2;    // the path ends on the symmetry plane

// The current circuit while it is prepared, with its symmetry.
struct PreparedPath {
  std::vector<Vec3> points;  // index 0 is point 1
  std::vector<int> elements;
  int mode = kNoSymmetryEnd;
  double plane_x = 0;
  // The band pattern's fit: not for joining paths.
  bool fitted = false;
  double rotation = 0;  // radians per circuit before the pattern
  double factor = 1.0;
  double split = 0.5;
  int dwell_mode = 0;
  // path_turn(points) while the points stay as the pattern found them (a
  // path that is not fitted keeps them to the end).
  std::optional<double> turn;
};

// The sum of the step turns of the points (theta of the earlier point less
// theta of the later, each brought into -pi .. pi).
double path_turn(const std::vector<Vec3>& points);

// The first part of the preparation of the current circuit on an X,R
// mandrel: finds the symmetry mode, cuts the path at its first and last
// hoops and drops its fragments, and leaves the result in the store and in
// path. Returns 0, or negative after its message when no payout can be made
// from the path.
int cut_payout_path(Session& session, PreparedPath& path);

// After the thickness build-up: the band pattern for the path's rotation per
// circuit (twice its turn, four times with a symmetry end), which sets the
// rotation per circuit of run; joining paths (types 47 and 13) keep their
// turn and are not fitted. Returns 0, or the band pattern dialog's negative
// status.
int choose_path_pattern(Session& session, PreparedPath& path, PayoutRun& run);

// Fits the path's turn to the pattern (dwell points at its ends in dwell
// mode 1, else every point turned by the factor) and with a symmetry end
// builds the whole hoop-to-hoop path and the full mandrel and envelope
// profiles. Returns 0, or negative after message 99 when the store cannot
// take the points.
int fit_payout_path(Session& session, PreparedPath& path);

// Reports the two hoop points and sets the circuit's start direction and the
// turn sense of run.
void finish_payout_path(Session& session, const PreparedPath& path, PayoutRun& run);

}  // namespace wyndra
