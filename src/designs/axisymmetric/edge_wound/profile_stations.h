#pragma once

#include <span>
#include <vector>

#include "mandrel/mandrel_state.h"

namespace wyndra {

// Stations along an X,R profile by arc length measured from a start X.
class ProfileStations {
 public:
  // The profile's rows; start is the X the arc length is measured from. It
  // must lie within [X of the first row, X of the last row).
  ProfileStations(std::span<const ProfileRow> rows, double start);

  // The point at arc length s from the start, on the first segment that
  // ends beyond s (a negative s extends the first segment backwards): false
  // when s lies beyond the profile, x and r then unchanged.
  bool at(double s, double& x, double& r) const;

 private:
  std::span<const ProfileRow> rows_;
  std::vector<double> arc_;  // arc length of each row from the start
};

}  // namespace wyndra
