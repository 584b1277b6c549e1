#pragma once

#include <cstddef>
#include <functional>
#include <span>

#include "post/feed/feed_state.h"

namespace wyndra {

struct Session;

// What the velocity graph scales its axes by: how many records there are, the
// winding time before the last one and the extremes of the speed fractions.
struct VelocitySummary {
  long count = 0;
  double last_time_before = 0;
  double v_max = -1;
  double v_min = 1;
  void take(std::span<const VelocityRecord> records);
};

// Moves the velocity records the feed calculation has gathered out of
// memory once there are enough of them: into the run's scratch file when the
// run will draw them (a single payout file), else they are dropped. Memory
// thus stays the same however many points a payout file has.
void spill_velocity_records(Session& session);

// How many records memory holds before they are moved out.
inline constexpr std::size_t kVelocityRecordsInMemory = 4096;

// The summary of every velocity record of the run, spilled or not.
VelocitySummary velocity_summary(const Session& session);

// Every velocity record of the run in order, spilled ones first, handed on a
// block at a time. False when spilled records were lost (their scratch file
// did not write or read whole): those kept in memory are handed on alone.
bool for_each_velocity_block(Session& session,
                             const std::function<void(std::span<const VelocityRecord>)>& use);

}  // namespace wyndra
