#pragma once

#include <functional>

#include "path/band_patterns.h"

namespace wyndra {

// The candidate table alone for N1..N2, by the rotation and the dwell mode
// bp holds, the least change to the rotation first; nothing is taken or
// said. searched as band_pattern_list takes it.
bool list_band_pattern_candidates(BandPatternState& bp,
                                  const std::function<bool(int)>& searched = {});

}  // namespace wyndra
