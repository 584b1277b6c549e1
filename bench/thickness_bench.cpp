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
#include "base/angle_constants.h"
#include "base/edit_format.h"
#include "base/log_record.h"
#include "base/rounding.h"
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
// chord from the point before to the point after and the surface normal),
// each edge's crossings of the stations, with the angle round the axis of the
// last and the whole turns the edge has made to it (counted where it passes
// the half-plane y < 0, z = 0 at which atan2 jumps); the band's width there
// between the two edges' angles, or, under an end of the path where one edge
// alone crosses, from that edge to where the band's end crosses the station;
// the first path step that crosses each station and the winding angle
// against the meridian there, between the step's two points (the profile's
// radius and slope are a cylinder's); then the rows and the trailer by the
// program's own writer (fewer instructions for these rows than
// std::to_chars: BM_NumberWriters) into a fixed buffer written out block by
// block, fsync and a rename into place. The stations lie on a uniform grid
// whose spacing is a power of two, so a crossing finds its stations by an
// exact division. The edges and widths are worked out in the same order of
// operations as the command's, since the trailer gives the extreme widths to
// the last digit.
bool thickness_floor(const Session& session, const std::string& path) {
  const PayoutState& store = session.payout;
  const int n = store.circuit_table[1].count;
  const Vec3* p = &store.path_xyz[1];
  const double hb = 0.5f * store.band_width;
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
  // The first station at or above x, and the first above it.
  const auto index_at = [&](double x) {
    const double k = std::ceil(x / kSpacing) - static_cast<double>(k_low);
    return static_cast<std::size_t>(std::clamp(k, 0.0, static_cast<double>(stations)));
  };
  const auto index_above = [&](double x) {
    const double k = std::floor(x / kSpacing) + 1 - static_cast<double>(k_low);
    return static_cast<std::size_t>(std::clamp(k, 0.0, static_cast<double>(stations)));
  };
  std::vector<int> count[2] = {std::vector<int>(stations, 0), std::vector<int>(stations, 0)};
  std::vector<double> theta[2] = {std::vector<double>(stations, 0),
                                  std::vector<double>(stations, 0)};
  std::vector<int> turns[2] = {std::vector<int>(stations, 0), std::vector<int>(stations, 0)};
  int edge_turns[2] = {0, 0};
  std::vector<int> crossing(stations, -1);
  Vec3 edge_before[2]{};
  // The edges of the path's first point; edge_before ends as its last's.
  Vec3 front[2]{};
  // The fibre's direction at point i: the chord from the point before to
  // the point after, one-sided at the ends.
  const auto along = [&](int i) {
    const Vec3 step = vec::sub(p[std::min(i + 1, n - 1)], p[std::max(i - 1, 0)]);
    const double length = vec::norm(step);
    return Vec3{step[0] / length, step[1] / length, step[2] / length};
  };
  // The whole turn a straight step from a to b adds where it passes the
  // half-plane y < 0, z = 0, at which atan2 jumps.
  const auto jump = [](const Vec3& a, const Vec3& b) {
    if (std::signbit(a[2]) == std::signbit(b[2])) return 0;
    const double dz = a[2] - b[2];
    const double y = dz != 0 ? a[1] + (b[1] - a[1]) * (a[2] / dz) : a[1];
    return y < 0 ? (std::signbit(a[2]) ? -1 : 1) : 0;
  };
  // Its angle to the cylinder's meridian, 0 .. pi / 2.
  const auto winding_angle = [&](int i) {
    double g = along(i)[0];
    if (std::fabs(g) > 1) g /= std::fabs(g);
    const double a = std::acos(g);
    return a > kHalfPi ? kPi - a : a;
  };
  for (int i = 0; i < n; ++i) {
    const Vec3& a = p[i];
    const Vec3 d = along(i);
    const double radial = std::sqrt(a[1] * a[1] + a[2] * a[2]);
    const Vec3 side = vec::cross(Vec3{0, a[1] / radial, a[2] / radial}, d);
    for (int e = 0; e < 2; ++e) {
      const double sign = e == 0 ? hb : -hb;
      const Vec3 edge{a[0] + sign * side[0], a[1] + sign * side[1], a[2] + sign * side[2]};
      const Vec3& e0 = edge_before[e];
      const int step_turns = i > 0 ? jump(e0, edge) : 0;
      const int turns_before = edge_turns[e];
      edge_turns[e] += step_turns;
      if (i > 0 && e0[0] != edge[0]) {
        // Rising: e0 <= xs < edge; falling: edge < xs <= e0.
        const bool rising = e0[0] < edge[0];
        const std::size_t from = rising ? index_at(e0[0]) : index_above(edge[0]);
        const std::size_t to = rising ? index_at(edge[0]) : index_above(e0[0]);
        for (std::size_t s = from; s < to; ++s) {
          const double f = (station_x(s) - e0[0]) / (edge[0] - e0[0]);
          const double z = e0[2] + f * (edge[2] - e0[2]);
          ++count[e][s];
          theta[e][s] = std::atan2(z, e0[1] + f * (edge[1] - e0[1]));
          turns[e][s] =
              turns_before +
              (step_turns != 0 && std::signbit(z) != std::signbit(e0[2]) ? step_turns : 0);
        }
      }
      if (i == 0) front[e] = edge;
      edge_before[e] = edge;
    }
    if (i == 0) {
      const double apart =
          std::atan2(front[1][2], front[1][1]) - std::atan2(front[0][2], front[0][1]);
      edge_turns[1] = apart > kPi ? -1 : apart < -kPi ? 1 : 0;
    }
    if (i + 1 < n) {
      const Vec3& b = p[i + 1];
      for (std::size_t s = index_at(std::min(a[0], b[0]));
           s < stations && station_x(s) <= std::max(a[0], b[0]); ++s)
        if (crossing[s] < 0) crossing[s] = i;
    }
  }
  // Whether xs lies under the band's end between the edge points e of one
  // end of the path.
  const auto under = [](double xs, const Vec3* e) {
    const double a = e[0][0];
    const double b = e[1][0];
    return (a <= xs && xs < b) || (b < xs && xs <= a);
  };
  const EditFormat row = *EditFormat::compile("(F15.5,4F11.5)");
  bench::SyncedFile file(path);
  std::string& out = file.buffer();
  out += "     X          R          Angle      t/t0        Slope\n";
  double least = 0;
  double most = 0;
  for (std::size_t s = 0; s < stations; ++s) {
    const int i = crossing[s];
    if (i < 0 || count[0][s] > 1 || count[1][s] > 1) continue;
    const double xs = station_x(s);
    double width = 0;
    if (count[0][s] == 1 && count[1][s] == 1) {
      width = std::fabs(theta[0][s] - theta[1][s] + (turns[0][s] - turns[1][s]) * kTwoPi);
    } else if (count[0][s] + count[1][s] == 1) {
      const bool at_front = under(xs, front);
      const Vec3* end = at_front ? front : under(xs, edge_before) ? edge_before : nullptr;
      const int e = count[0][s] == 1 ? 0 : 1;
      if (end != nullptr) {
        // Where the band's end, from the end point's edge 1 to its edge 2,
        // crosses the station.
        const double f = (xs - end[0][0]) / (end[1][0] - end[0][0]);
        const double z = end[0][2] + f * (end[1][2] - end[0][2]);
        const double cap = std::atan2(z, end[0][1] + f * (end[1][1] - end[0][1]));
        const int step = jump(end[0], end[1]);
        const int cap_turns = (at_front ? 0 : edge_turns[0]) +
                              (step != 0 && std::signbit(z) != std::signbit(end[0][2]) ? step : 0);
        width = std::fabs(theta[e][s] - cap + (turns[e][s] - cap_turns) * kTwoPi);
      }
    }
    const double a0 = winding_angle(i);
    const double a1 = winding_angle(i + 1);
    double angle = std::fabs(a0 + (xs - p[i][0]) * (a1 - a0) / (p[i + 1][0] - p[i][0]));
    if (angle > kHalfPi) angle = kPi - angle;
    row(out, xs, session.mandrel.MAN[0].r, angle * kDegreesPerRadian, store.no_passes * width / kPi,
        0.0);
    out.push_back('\n');
    file.line_done();
    if (width > 0) {
      least = least > 0 ? std::min(least, width) : width;
      most = std::max(most, width);
    }
  }
  const double ply = store.build_up.ply_thickness;
  const bool widths = most > 0;
  out +=
      list_directed_record("Minium Thickness=", {widths ? store.no_passes * least * ply / kPi : 0});
  out += '\n';
  out +=
      list_directed_record("Maximum Thickness=", {widths ? store.no_passes * most * ply / kPi : 0});
  out += '\n';
  out += list_directed_record("Max/Min Ratio=", {widths ? most / least : 0});
  out += '\n';
  out += list_directed_record("T0 (Ply Thickness)=", {ply});
  out += '\n';
  out += list_directed_record("MATL_NO=1");
  out += '\n';
  out += format_int("(1X,I6)", widths ? nint(kTwoPi / least) : 0).value_or("");
  out += '\n';
  return file.commit();
}

// Whether the floor writes the command's bytes.
bool floor_writes_the_table(const std::filesystem::path&) {
  platform::fake::FakeHost host;
  Session session{host};
  helix_on_cylinder(session);
  session.payout.build_up.work_file_name = "REFERENCE";
  int status = 0;
  write_th2_file(session, status);
  return status == 0 && thickness_floor(session, "FLOOR.TH2") &&
         bench::floor_writes_same("REFERENCE.TH2", "FLOOR.TH2");
}

// The table's first run in a fresh process, the path in the store, and the
// floor's, which is checked to write the same bytes before the rounds.
const bool first_runs_registered = bench::register_first_run(
    {.name = "BM_ThicknessTable200kPoints",
     .variants = {"command", "floor"},
     .prepare = floor_writes_the_table,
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
