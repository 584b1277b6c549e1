#pragma once

#include <array>
#include <vector>

namespace wyndra {

inline constexpr int kMaxPayoutItems = 128;  // payout files of one run

// One move of the velocity record: the winding time before it, its time, and
// each axis's signed speed as a fraction of its maximum speed.
struct VelocityRecord {
  double time_before = 0;
  double move_time = 0;
  std::array<double, 6> speed_fractions{};
};

// The velocity record the velocity graph reads (channel 31 in the file
// layout); kept in memory, closed by the graph when it has drawn it.
struct VelocityScratch {
  bool open = false;
  std::array<double, 6> max_speeds{};  // the first record: V1..V6
  std::vector<VelocityRecord> records;
  void close() {
    open = false;
    records.clear();
  }
};

// Feed rates of the post-processor run, in internal axis order (mandrel,
// carriage, cross-feed, vertical, eye roll, eye yaw).
struct FeedState {
  // Feed calculation type 0..5 in force for the current payout file.
  int feed_type = 0;
  // The current move, set by the point loop before the feed calculation.
  std::array<double, 6> axis_increments{};
  double linear_move_length = 0;
  // Largest mandrel radius of the run and the mandrel speed limit it gives.
  double max_mandrel_radius = 0;
  double mandrel_max_feed = 0;
  // Payout file being processed, 1..128.
  int pay_item_index = 1;

  // Results: feed value of the move ("@@FEED@@"; the move time under
  // "$FEED-CALC-METHOD" 1) and the summed move times of the payout file.
  double nc_feed = 0;
  double winding_time = 0;
  // Signed axis velocities of the previous move; live for the whole program.
  std::array<double, 6> previous_axis_velocities{};
  // Per payout file, each axis's highest speed in per cent of its maximum.
  std::array<std::array<double, 6>, kMaxPayoutItems> axis_speed_percent = [] {
    std::array<std::array<double, 6>, kMaxPayoutItems> rows{};
    for (auto& row : rows) row.fill(-1.0);
    return rows;
  }();
  VelocityScratch velocity_scratch;
};

}  // namespace wyndra
