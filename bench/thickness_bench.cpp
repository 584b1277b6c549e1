// Speed of the thickness table: a 200,000-point path on a 1,000 mm cylinder
// at the default station spacing (about 4,000 stations).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/thickness/thickness_build_up.h"
#include "base/session.h"
#include "base/vector_math.h"
#include "first_run.h"
#include "floor_text.h"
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

// ---- the floor of the table ----
//
// What any thickness table of this path must work out: the band's two edges
// at every point (half a band width either side of the path, across the
// step and the surface normal), each edge's crossings of the stations, with
// the angle round the axis of the last, which gives the band's width there;
// the first path step that crosses each station and the winding angle
// against the meridian there; then the rows by std::to_chars, one write,
// fsync and a rename into place. The stations lie on a uniform grid, so a
// crossing finds its stations by division.
bool thickness_floor(const Session& session, const std::string& path) {
  const PayoutState& store = session.payout;
  const int n = store.circuit_table[1].count;
  const Vec3* p = &store.path_xyz[1];
  const double hb = store.band_width / 2;
  constexpr double kSpacing = 0.25;
  const double first = session.mandrel.MAN[0].x;
  const double last = session.mandrel.MAN[1].x;
  const auto k_low = static_cast<long>(std::trunc(first / kSpacing - 1));
  const auto k_high = static_cast<long>(std::trunc(last / kSpacing + 1));
  const auto stations = static_cast<std::size_t>(k_high - k_low + 1);
  const auto station_x = [&](std::size_t s) {
    return std::min(last,
                    std::max(first, static_cast<double>(k_low + static_cast<long>(s)) * kSpacing));
  };
  // The stations from x on, by their grid index.
  const auto index_at = [&](double x) {
    const double k = std::ceil(x / kSpacing) - static_cast<double>(k_low);
    return static_cast<std::size_t>(std::clamp(k, 0.0, static_cast<double>(stations)));
  };
  std::vector<int> count[2] = {std::vector<int>(stations, 0), std::vector<int>(stations, 0)};
  std::vector<double> theta[2] = {std::vector<double>(stations, 0),
                                  std::vector<double>(stations, 0)};
  std::vector<int> crossing(stations, -1);
  Vec3 edge_before[2]{};
  for (int i = 0; i < n; ++i) {
    const Vec3& a = p[i];
    const Vec3& b = p[i + 1 < n ? i + 1 : i];
    const Vec3 t = i + 1 < n ? vec::unit(vec::sub(b, a)) : vec::unit(vec::sub(a, p[i - 1]));
    const Vec3 normal = vec::unit(Vec3{0, a[1], a[2]});
    const Vec3 side = vec::unit(vec::cross(t, normal));
    for (int e = 0; e < 2; ++e) {
      const double sign = e == 0 ? hb : -hb;
      const Vec3 edge{a[0] + sign * side[0], a[1] + sign * side[1], a[2] + sign * side[2]};
      if (i > 0 && edge_before[e][0] != edge[0]) {
        const Vec3& e0 = edge_before[e];
        const double lo = std::min(e0[0], edge[0]);
        const double hi = std::max(e0[0], edge[0]);
        for (std::size_t s = index_at(lo); s < stations && station_x(s) < hi; ++s) {
          const double f = (station_x(s) - e0[0]) / (edge[0] - e0[0]);
          ++count[e][s];
          theta[e][s] = std::atan2(e0[2] + f * (edge[2] - e0[2]), e0[1] + f * (edge[1] - e0[1]));
        }
      }
      edge_before[e] = edge;
    }
    if (i + 1 < n)
      for (std::size_t s = index_at(std::min(a[0], b[0]));
           s < stations && station_x(s) <= std::max(a[0], b[0]); ++s)
        if (crossing[s] < 0) crossing[s] = i;
  }
  std::string out = "     X          R          Angle      t/t0        Slope\n";
  out.reserve(stations * 60 + 256);
  double least = 0;
  double most = 0;
  for (std::size_t s = 0; s < stations; ++s) {
    const int i = crossing[s];
    if (i < 0 || count[0][s] > 1 || count[1][s] > 1) continue;
    double width = count[0][s] == 1 && count[1][s] == 1 ? std::fabs(theta[0][s] - theta[1][s]) : 0;
    if (width > M_PI) width = 2 * M_PI - width;
    const Vec3& a = p[i];
    const Vec3 d = vec::unit(vec::sub(p[i + 1], a));
    double angle = std::acos(std::min(1.0, std::fabs(d[0])));
    if (angle > M_PI / 2) angle = M_PI - angle;
    bench::put_fixed(out, station_x(s), 5, 15);
    bench::put_fixed(out, session.mandrel.MAN[0].r, 5, 11);
    bench::put_fixed(out, angle * 180 / M_PI, 5, 11);
    bench::put_fixed(out, store.no_passes * width / M_PI, 5, 11);
    bench::put_fixed(out, 0.0, 5, 11);
    out.push_back('\n');
    if (width > 0) {
      least = least > 0 ? std::min(least, width) : width;
      most = std::max(most, width);
    }
  }
  for (const double v : {least, most, most / least}) {
    bench::put_general(out, v, 17);
    out.push_back('\n');
  }
  return bench::write_synced(path, out);
}

// The table's first run in a fresh process, the path in the store, and the floor's.
const bool first_runs_registered = bench::register_first_run(
    {.name = "BM_ThicknessTable200kPoints",
     .variants = {"command", "floor"},
     .prepare = {},
     .run = [](bench::FirstRun& run) {
       platform::fake::FakeHost host;
       Session session{host};
       helix_on_cylinder(session);
       if (run.variant() == "floor")
         return run.time([&] { return thickness_floor(session, "FLOOR.TH2"); });
       session.payout.build_up.work_file_name = "BENCH";
       run.time([&] {
         int status = 0;
         write_th2_file(session, status);
         return status == 0;
       });
     }});

}  // namespace
}  // namespace wyndra
