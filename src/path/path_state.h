#pragma once

#include <array>
#include <string>
#include <vector>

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
// the session, and never resized.
struct PathState {
  std::vector<Vec3> path_xyz = std::vector<Vec3>(kPathCapacity + 1);
  std::vector<Vec3> path_normal = std::vector<Vec3>(kPathCapacity + 1);  // (0,0,0) = unknown
  // Patch from which the path goes on; negative = excluded from the payout.
  std::vector<int> path_element = std::vector<int>(kPathCapacity + 1);
  std::vector<double> path_value = std::vector<double>(kPathCapacity + 1);
  std::vector<int> path_flag = std::vector<int>(kPathCapacity + 1);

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
