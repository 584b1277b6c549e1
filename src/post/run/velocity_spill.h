#pragma once

#include <functional>

#include "post/feed/feed_state.h"

namespace wyndra {

struct Session;

// Moves the velocity records the feed calculation has gathered out of
// memory once there are enough of them: into the run's scratch file when the
// run will draw them (a single payout file), else they are dropped. Memory
// thus stays the same however many points a payout file has.
void spill_velocity_records(Session& session);

// Every velocity record of the run in order, spilled ones first.
void for_each_velocity_record(Session& session,
                              const std::function<void(const VelocityRecord&)>& use);

}  // namespace wyndra
