// The velocity graph's records on their way out of memory and back, as a
// post-processor run of a helix moves them: a record a move, out to the
// temporary file every block, then every one handed back in order. The
// records are those of a two-axis helix (mandrel and carriage at a steady
// share of their speeds, the other axes still), their times running on.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "base/session.h"
#include "platform/fake/fake_host.h"
#include "post/run/velocity_spill.h"

namespace wyndra {
namespace {

void BM_VelocityRecordsOutAndBack(benchmark::State& state) {
  platform::fake::FakeHost host;
  Session session{host};
  const long count = state.range(0);
  std::vector<VelocityRecord> records;
  double time = 0;
  for (long i = 0; i < count; ++i) {
    const double phase = 0.05 * static_cast<double>(i);
    const double move = 0.004 + 1e-4 * std::sin(phase);
    records.push_back({time, move, {0.81 + 0.01 * std::cos(phase), 0.33, 0, 0, 0, 0}});
    time += move;
  }
  double sum = 0;
  for (auto _ : state) {
    VelocityScratch& scratch = session.post.feed.velocity_scratch;
    scratch.open = true;
    for (const VelocityRecord& r : records) {
      scratch.records.push_back(r);
      if (scratch.records.size() >= kVelocityRecordsInMemory) spill_velocity_records(session);
    }
    const bool whole = for_each_velocity_block(session, [&](std::span<const VelocityRecord> block) {
      for (const VelocityRecord& r : block) sum += r.speed_fractions[0];
    });
    if (!whole) return state.SkipWithError("the records did not come back whole");
    const VelocitySummary summary = velocity_summary(session);
    benchmark::DoNotOptimize(summary);
    scratch.close();
    session.post.run.velocity_spill.remove();
    session.post.run.velocity_spilled = 0;
    session.post.run.velocity_spilled_summary = {};
  }
  benchmark::DoNotOptimize(sum);
  state.counters["records"] = static_cast<double>(count);
}

BENCHMARK(BM_VelocityRecordsOutAndBack)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wyndra
