#include "post/run/velocity_spill.h"

#include <cstdio>

#include "base/session.h"

namespace wyndra {
namespace {

constexpr std::size_t kRecordsInMemory = 4096;

}  // namespace

void spill_velocity_records(Session& session) {
  auto& records = session.post.feed.velocity_scratch.records;
  if (records.size() < kRecordsInMemory) return;
  PostRunState& run = session.post.run;
  if (run.control_file_run == 0) {
    if (!run.velocity_spill.is_open()) run.velocity_spill.create();
    if (run.velocity_spill.is_open() &&
        std::fwrite(records.data(), sizeof(VelocityRecord), records.size(),
                    run.velocity_spill.stream()) == records.size())
      run.velocity_spilled += static_cast<long>(records.size());
  }
  records.clear();
}

void for_each_velocity_record(Session& session,
                              const std::function<void(const VelocityRecord&)>& use) {
  PostRunState& run = session.post.run;
  if (run.velocity_spilled > 0 && run.velocity_spill.rewind()) {
    VelocityRecord record;
    for (long i = 0; i < run.velocity_spilled; ++i) {
      if (std::fread(&record, sizeof record, 1, run.velocity_spill.stream()) != 1) break;
      use(record);
    }
    std::fseek(run.velocity_spill.stream(), 0, SEEK_END);
  }
  for (const VelocityRecord& record : session.post.feed.velocity_scratch.records) use(record);
}

}  // namespace wyndra
