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

  // The open pass reaches the circuit's closing sample, the first turned on
  // by turn (a turn and the circuits' advance): it goes on into the pass
  // through the start, kept apart.
  void close_into_start(double turn) {
    double l = lo;
    double h = hi;
    if (start > 0 && first_kept) {
      l = std::min(l, first_lo + turn);
      h = std::max(h, first_hi + turn);
      first_kept = false;
    }
    // (A pass from the start to the closing sample goes all round.)
    covered += std::min(h - l, kTwoPi);
    start = -1;
  }

  // After the circuit: a pass through the start still kept apart counts alone.
  void finish() {
    close();
    if (first_kept) covered += std::min(first_hi - first_lo, kTwoPi);
  }
};

}  // namespace wyndra
