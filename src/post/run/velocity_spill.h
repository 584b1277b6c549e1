#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/unnamed_scratch.h"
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

// Velocity records moved out of memory: a scratch file in the temporary
// folder that has no name there from the moment it is made (a million-point
// run sets aside tens of megabytes, which have no business on the user's
// output drive), a block of records at a time, each block packed without
// what it can be rebuilt from bit for bit: the winding time before each
// record where it runs on from the record before, and an axis whose speed
// fractions are all +0 (a -0 keeps it). A failure the run marks (set_failed)
// is kept until the file is removed: no block goes after a gap.
class VelocitySpillFile {
 public:
  bool is_open() const { return file_.is_open(); }
  bool create(platform::FileSystem& disk, const std::string& folder);
  // Appends the records, in blocks of at most kVelocityRecordsInMemory;
  // where summary is given, takes them into it as it packs them.
  bool write(std::span<const VelocityRecord> records, VelocitySummary* summary = nullptr);
  // Back to the first block; false when the file is not open or did not seek.
  bool rewind();
  // The next block into records (resized to it); false when it did not read
  // whole or is not a block this file wrote.
  bool read(std::vector<VelocityRecord>& records);
  // Past the last block, for more to follow.
  bool to_end();
  bool failed() const { return failed_; }
  void set_failed() { failed_ = true; }
  // Closes and frees the file.
  void remove();

 private:
  platform::UnnamedScratchFile file_;
  off_t size_ = 0;  // bytes written
  bool failed_ = false;
  std::vector<std::uint64_t> packed_;  // a block as it stands in the file, its doubles' bits
};

// Moves the velocity records the feed calculation has gathered out of
// memory once there are enough of them: into the run's scratch file when the
// run will draw them (a single payout file), else they are dropped. Memory
// thus stays the same however many points a payout file has.
void spill_velocity_records(Session& session);

// How many records memory holds before they are moved out: 64 KB of them,
// which a fresh process takes from memory it has, where a larger block maps
// pages of its own.
inline constexpr std::size_t kVelocityRecordsInMemory = 1024;

// The summary of every velocity record of the run, spilled or not.
VelocitySummary velocity_summary(const Session& session);

// Every velocity record of the run in order, spilled ones first, handed on a
// block at a time. False when spilled records were lost (their scratch file
// did not write or read whole): those kept in memory are handed on alone.
bool for_each_velocity_block(Session& session,
                             const std::function<void(std::span<const VelocityRecord>)>& use);

}  // namespace wyndra
