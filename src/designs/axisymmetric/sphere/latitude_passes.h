#pragma once

#include <algorithm>

#include "base/angle_constants.h"

namespace wyndra {

// The passes of a circuit's band over one latitude: the open pass's span of
// longitudes (its caps overlap into one interval), the pass through the
// circuit's start kept apart until the closing sample can join it, and the
// longitude the closed passes cover.
struct LatitudePasses {
  // The open pass: 0 when it holds the circuit's start; -1 when none is open.
  int start = -1;
  double lo = 0, hi = 0;
  bool first_kept = false;
  double first_lo = 0, first_hi = 0;
  double covered = 0;  // radians of longitude, summed over passes

  void close() {
    if (start < 0) return;
    if (start == 0) {
      first_kept = true;
      first_lo = lo;
      first_hi = hi;
    } else {
      covered += std::min(hi - lo, kTwoPi);
    }
    start = -1;
  }
};

}  // namespace wyndra
