#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/zeroed_table.h"
#include "mandrel/mandrel_state.h"
#include "path/band_patterns.h"

namespace wyndra {

inline constexpr int kPathCapacity = 200000;  // points of the fibre path store
inline constexpr int kCircuitCapacity = 200;  // circuits of the fibre path store

// First point index and point count of one circuit.
struct CircuitRecord {
  int first = 0;
  int count = 0;
};

// The fibre path store: the one current fibre path, or the current payout.
// Every table is indexed from 1 as the formats and callers count: point
// slots 1..kPathCapacity, circuits 1..kCircuitCapacity; index 0 is unused
// (circuit record 0 holds zeros). The point arrays are allocated once, with
// the session, and never resized; their pages are only touched as points are
// stored, so a fresh session is cheap.
struct PathState {
  static constexpr std::size_t kSlots = static_cast<std::size_t>(kPathCapacity) + 1;
  ZeroedTable<Vec3> path_xyz{kSlots};
  ZeroedTable<Vec3> path_normal{kSlots};  // (0,0,0) = unknown
  // Patch from which the path goes on; negative = excluded from the payout.
  ZeroedTable<int> path_element{kSlots};
  ZeroedTable<double> path_value{kSlots};
  ZeroedTable<int> path_flag{kSlots};

  std::array<CircuitRecord, kCircuitCapacity + 1> circuit_table{};
  std::array<Vec3, kCircuitCapacity + 1> circuit_start_dir{};
  int path_count = 0;  // circuits in use; the last is the current one

  int winding_type = 0;           // the kind of path (13 joining path, 15 general, ...)
  float band_width = 0;           // width of the fibre band, in length units
  int no_passes = 0;              // passes (circuits) of the winding
  std::string fibre_file_name;    // bare name, at most 30 characters
  BandPatternState band_pattern;  // the last band pattern search
};

}  // namespace wyndra
