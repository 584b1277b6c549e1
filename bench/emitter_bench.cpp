// Speed of the payout point emitter writing a whole payout file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/file_save.h"
#include "base/session.h"
#include "payout/payout_emitter.h"
#include "payout/payout_writer.h"
#include "platform/fake/fake_host.h"

namespace wyndra {
namespace {

constexpr int kPoints = 200000;
constexpr int kType = 46;
constexpr double kRadius = 50;

struct LocalPoint {
  Vec3 point, direction, normal;
};

// A 45 degree helix on the cylinder, half a millimetre of mandrel rotation a
// point: no point falls within the emitter's close-point distance.
std::vector<LocalPoint> helix_points() {
  std::vector<LocalPoint> points;
  points.reserve(kPoints);
  const double step = 0.01;
  for (int i = 0; i < kPoints; ++i) {
    const double phi = i * step;
    const double s = std::sin(phi);
    const double c = std::cos(phi);
    const double h = std::sqrt(0.5);
    points.push_back({{kRadius * phi, kRadius * s, kRadius * c}, {h, h * c, -h * s}, {0, s, c}});
  }
  return points;
}

// Argument: the clearance mode (0 fixed free length, 5 cylinder between end
// planes, 10 sphere). With keep, the records are kept as they are written
// too, as for the view that follows a design.
void emit_payout(benchmark::State& state, bool keep) {
  const std::vector<LocalPoint> points = helix_points();
  platform::fake::FakeHost host;
  Session session(host);
  EmitterSettings& settings = session.payout.emitter.settings;
  settings.clearance_mode_word = static_cast<int>(state.range(0));
  settings.clearance_distance = settings.clearance_mode_word == 10 ? 1e6 : 120;
  settings.end_plane_x = {-1000, 1e6};
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("wyndra_bench_" + std::to_string(::getpid()) + "_emit.pay"))
                               .string();
  const Vec3 zero{0, 0, 0};
  for (auto _ : state) {
    FileSave pay(session);
    session.program.reapay_count = 0;
    const PayoutHeader header{.no_passes = 1,
                              .clearance = 120,
                              .band_width = 6.35f,
                              .angt = 360,
                              .point_count = kPoints,
                              .mandrel_name = "BENCH.MND",
                              .type = kType};
    if (!pay.open(path) || !RHED(session, pay, header, nullptr)) {
      state.SkipWithError("header not written");
      break;
    }
    session.payout.emitter.payout_channel = &pay;
    KeptPayRecords kept;
    if (keep) session.payout.emitter.kept = &kept;
    start_payout_emission(session.payout.emitter);
    Vec3 eye{};
    for (const LocalPoint& p : points)
      emit_path_point(session, eye, kEmitWrite, p.point, p.direction, p.normal, zero, zero);
    session.payout.emitter.payout_channel = nullptr;
    session.payout.emitter.kept = nullptr;
    if (!pay.commit() || session.payout.emitter.emitted_point_count != kPoints ||
        (keep && kept.records.size() != static_cast<std::size_t>(kPoints)))
      state.SkipWithError("points not written");
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}
void BM_EmitPayout(benchmark::State& state) {
  emit_payout(state, false);
}
BENCHMARK(BM_EmitPayout)->Arg(0)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_EmitPayoutKept(benchmark::State& state) {
  emit_payout(state, true);
}
BENCHMARK(BM_EmitPayoutKept)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wyndra
