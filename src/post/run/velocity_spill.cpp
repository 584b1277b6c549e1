#include "post/run/velocity_spill.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/session.h"

namespace wyndra {
void VelocitySummary::take(std::span<const VelocityRecord> records) {
  if (records.empty()) return;
  count += static_cast<long>(records.size());
  last_time_before = records.back().time_before;
  for (const VelocityRecord& r : records)
    for (const double f : r.speed_fractions) {
      v_max = std::max(v_max, f);
      v_min = std::min(v_min, f);
    }
}

void spill_velocity_records(Session& session) {
  auto& records = session.post.feed.velocity_scratch.records;
  if (records.size() < kVelocityRecordsInMemory) return;
  PostRunState& run = session.post.run;
  // Once a spill has failed no more go after it: the records after a gap
  // would be drawn as if they followed on.
  if (run.control_file_run == 0 && !run.velocity_spill.failed()) {
    if (!run.velocity_spill.is_open() && !run.velocity_spill.create(session.host.file_system()))
      run.velocity_spill.set_failed();
    if (run.velocity_spill.is_open() &&
        std::fwrite(records.data(), sizeof(VelocityRecord), records.size(),
                    run.velocity_spill.stream()) == records.size()) {
      run.velocity_spilled += static_cast<long>(records.size());
      run.velocity_spilled_summary.take(records);
    } else {
      run.velocity_spill.set_failed();
    }
  }
  records.clear();
}

VelocitySummary velocity_summary(const Session& session) {
  VelocitySummary summary = session.post.run.velocity_spilled_summary;
  summary.take(session.post.feed.velocity_scratch.records);
  return summary;
}

bool for_each_velocity_block(Session& session,
                             const std::function<void(std::span<const VelocityRecord>)>& use) {
  PostRunState& run = session.post.run;
  bool whole = !run.velocity_spill.failed();
  if (run.velocity_spilled > 0 && !run.velocity_spill.rewind()) whole = false;
  if (whole && run.velocity_spilled > 0) {
    std::vector<VelocityRecord> block(kVelocityRecordsInMemory);
    long left = run.velocity_spilled;
    while (left > 0) {
      const std::size_t wanted =
          static_cast<std::size_t>(std::min<long>(left, static_cast<long>(block.size())));
      const std::size_t got =
          std::fread(block.data(), sizeof(VelocityRecord), wanted, run.velocity_spill.stream());
      if (got > 0) use(std::span<const VelocityRecord>(block.data(), got));
      if (got != wanted) {
        whole = false;
        break;
      }
      left -= static_cast<long>(got);
    }
    std::fseek(run.velocity_spill.stream(), 0, SEEK_END);
  }
  use(session.post.feed.velocity_scratch.records);
  return whole;
}

}  // namespace wyndra
