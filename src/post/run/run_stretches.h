#pragma once

// How the main program calls a sub program of incremental moves so that its
// runs add up to what they demand. Each run moves an axis by its own motion
// on the output grid, which differs from the exact motion by less than a
// step; called again and again the difference would add up. The runs are
// called in stretches instead, and after a stretch a correcting move of a
// step brings each axis that would pass half a step off its exact demand
// back within half a step.

#include <array>
#include <cstddef>
#include <vector>

#include "post/config/sm_registry.h"

namespace wyndra {

using StretchAxes = std::array<double, kAxisCount>;

struct RunStretch {
  long long runs = 0;
  StretchAxes correction{};  // the move after the runs, in axis units, on the grid
};

// What one item's runs are, per axis: how far its start on the grid stands
// off its exact start, what a run moves it on the grid and exactly, and the
// grid's steps a unit.
struct RunMotion {
  StretchAxes start_offset{};
  StretchAxes grid_motion{};
  StretchAxes exact_motion{};
  StretchAxes resolution{};
};

// The stretches that call `runs` runs, each followed by its correction (none
// after the last where nothing needs it); one stretch of every run when no
// axis drifts. An axis whose motion on the grid is a whole step or more off
// the exact one (a move held back by the payout) is left as it runs. Empty
// when more than `most` stretches would be needed.
std::vector<RunStretch> plan_run_stretches(long long runs, const RunMotion& motion,
                                           std::size_t most);

}  // namespace wyndra
