// Speed of the thickness table: a 200,000-point path on a 1,000 mm cylinder
// at the default station spacing (about 4,000 stations).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "analysis/thickness/thickness_build_up.h"
#include "base/session.h"
#include "first_run.h"
#include "platform/fake/fake_host.h"

namespace wyndra {
namespace {

constexpr int kPoints = 200000;
constexpr double kRadius = 100.0;
constexpr double kLength = 1000.0;

// A helix at 45 degrees over the whole cylinder, in the store as one circuit.
void helix_on_cylinder(Session& session) {
  MandrelState& m = session.mandrel;
  m.MAN[0] = {0, static_cast<float>(kRadius), 0, 0};
  m.MAN[1] = {static_cast<float>(kLength), static_cast<float>(kRadius), 0, 0};
  m.NOPNT = 2;
  PayoutState& p = session.payout;
  const double dx = (kLength - 20.0) / (kPoints - 1);
  for (int i = 0; i < kPoints; ++i) {
    const double phi = i * dx / kRadius;  // 45 degrees: as far round as along
    p.path_xyz[static_cast<std::size_t>(i) + 1] = {10.0 + i * dx, kRadius * std::sin(phi),
                                                   kRadius * std::cos(phi)};
  }
  p.circuit_table[1] = {1, kPoints};
  p.circuit_start_dir[1] = {std::sqrt(0.5), std::sqrt(0.5), 0};
  p.path_count = 1;
  p.band_width = 10;
  p.no_passes = 44;
  session.payout.payout_type = 15;
  session.payout.build_up.ply_thickness = 0.5f;
}

void BM_ThicknessTable200kPoints(benchmark::State& state) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("wyndra_bench_th2_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  platform::fake::FakeHost host;
  Session session{host};
  helix_on_cylinder(session);
  session.payout.build_up.work_file_name = "BENCH";
  for (auto _ : state) {
    int status = 0;
    write_th2_file(session, status);
    if (status != 0) state.SkipWithError("table not written");
  }
  std::filesystem::current_path(folder.parent_path());
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ThicknessTable200kPoints)->Unit(benchmark::kMillisecond);

// The table's first run in a fresh process, the path in the store.
const bool first_runs_registered =
    bench::register_first_run({.name = "BM_ThicknessTable200kPoints",
                               .variants = {"command"},
                               .prepare = {},
                               .run = [](bench::FirstRun& run) {
                                 platform::fake::FakeHost host;
                                 Session session{host};
                                 helix_on_cylinder(session);
                                 session.payout.build_up.work_file_name = "BENCH";
                                 run.time([&] {
                                   int status = 0;
                                   write_th2_file(session, status);
                                   return status == 0;
                                 });
                               }});

}  // namespace
}  // namespace wyndra
