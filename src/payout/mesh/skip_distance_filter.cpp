/*
 * Thins a path in place by flipping the sign of the elements of points that follow too closely,
 * leaving coordinates and circuits untouched.
 */
#include "payout/mesh/skip_distance_filter.h"

#include <algorithm>
#include <cmath>

#include "base/session.h"
#include "base/vector_math.h"

namespace wyndra {

int exclude_within_skip_distance(Session& session, double skip, bool carry) {
  PayoutState& path = session.payout;
  int excluded = 0;
  double s = 0;
  for (int c = 1; c <= std::min(path.path_count, kCircuitCapacity); ++c) {
    const CircuitRecord& circuit = path.circuit_table[static_cast<std::size_t>(c)];
    if (circuit.count < 3 || circuit.first < 1 || circuit.first + circuit.count - 1 > kPathCapacity)
      continue;
    if (!carry) s = 0;
    for (int p = circuit.first + 1; p < circuit.first + circuit.count - 1; ++p) {
      s += vec::distance(path.path_xyz[static_cast<std::size_t>(p)],
                         path.path_xyz[static_cast<std::size_t>(p - 1)]);
      int& element = path.path_element[static_cast<std::size_t>(p)];
      // With points 1 apart and skip 2.5 the length reads 1, 2, 3, so two points are excluded and
      // the third is kept. Testing element > 0 stops an excluded point from being flipped back.
      if (std::abs(s) < skip && element > 0) {
        element = -element;
        ++excluded;
      } else {
        s = 0;
      }
    }
  }
  return excluded;
}

}  // namespace wyndra
