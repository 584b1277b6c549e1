// Create Payout Path on a 90,000-point X,R path: a joining path (type 47,
// one record per point and no dialog) on a long cylinder, from the fibre
// path store to the payout file: every stage but the thickness build-up,
// whose results (the payout options) are set as it leaves them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/payout_creation/create_payout.h"
#include "base/session.h"
#include "mandrel/mandrel_reader.h"
#include "path/payout_preparation.h"
#include "platform/fake/fake_host.h"
#include "shell/connect_layers.h"

namespace wyndra {
namespace {

constexpr int kPoints = 90000;
constexpr double kRadius = 50;

void BM_CreatePayout(benchmark::State& state) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("wyndra_bench_payout_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  {
    std::ofstream("long.mnd")
        << "XRDATA\n0\n2\n0 50 0 0\n40000 50 0 0\n2\n-10 80 0 0\n40010 80 0 0\n";
    platform::fake::FakeHost host;
    Session session(host);
    connect_higher_layers(session);
    session.mandrel.mandrel_file_name = "long.mnd";
    session.mandrel.NOELEM = 60;
    int ask = 0;
    int status = 0;
    read_mnd(session, 0, ask, status);
    if (status != 0) state.SkipWithError("mandrel not read");
    // Points 52 mm apart round the helix: past the filter length, so that
    // every one makes a record.
    std::vector<Vec3> path;
    for (int k = 0; k < kPoints; ++k) {
      const double theta = -1.1 * k;
      path.push_back({5 + 0.4 * k, kRadius * std::cos(theta), kRadius * std::sin(theta)});
    }
    for (auto _ : state) {
      state.PauseTiming();
      PathState& store = session.path;
      session.program.winding_type = 47;
      session.payout.path_count = 1;
      session.payout.circuit_table[1] = {1, kPoints};
      session.payout.circuit_start_dir[1] = {0, std::sin(0.0), -std::cos(0.0)};
      store.step.path_direction = {0, 0, 1};
      for (int k = 0; k < kPoints; ++k) {
        session.payout.path_xyz[static_cast<std::size_t>(k + 1)] =
            path[static_cast<std::size_t>(k)];
        session.payout.path_element[static_cast<std::size_t>(k + 1)] = 1;
      }
      BuildUpState& build_up = session.payout.build_up;
      build_up.band_width = 5;
      build_up.clearance = 50;
      build_up.filter_length = 50;
      build_up.filter_angle = 12;
      session.payout.no_passes = 1;
      session.program.payout_file_name = "LONG.PAY";
      state.ResumeTiming();
      PreparedPath prepared;
      status = cut_payout_path(session, prepared);
      if (status == 0) status = payout_after_build_up(session, prepared, {}, 0);
      if (status < 0) state.SkipWithError("no payout made");
    }
    state.counters["points"] = kPoints;
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size("LONG.PAY"));
  }
  std::filesystem::current_path(saved);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CreatePayout)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wyndra
