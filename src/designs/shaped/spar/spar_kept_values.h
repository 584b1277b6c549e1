#pragma once

namespace wyndra {

// What the spar winding keeps from one run to the next: a parameter file
// that ends before a value leaves the value of the run before.
struct SparKeptValues {
  // The feed factor of the end zones (ANR04); 0 until a file gives one,
  // which the range check refuses.
  double end_zone_feed = 0;
};

}  // namespace wyndra
