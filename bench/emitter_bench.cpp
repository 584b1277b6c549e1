// Speed of the payout point emitter writing a whole payout file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/session.h"
#include "base/vector_math.h"
#include "first_run.h"
#include "floor_text.h"
#include "line_file.h"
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

// The header of the helix's payout.
PayoutHeader helix_header() {
  return {.no_passes = 1,
          .clearance = 120,
          .band_width = 6.35f,
          .angt = 360,
          .point_count = kPoints,
          .mandrel_name = "BENCH.MND",
          .type = kType};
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
    if (!pay.open(path) || !RHED(session, pay, helix_header(), nullptr)) {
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

// The helix emitted into path in clearance mode `mode`, as the benchmark above
// runs it once.
bool emit_once(Session& session, const std::vector<LocalPoint>& points, int mode,
               const std::string& path) {
  EmitterSettings& settings = session.payout.emitter.settings;
  settings.clearance_mode_word = mode;
  settings.clearance_distance = mode == 10 ? 1e6 : 120;
  FileSave pay(session);
  session.program.reapay_count = 0;
  if (!pay.open(path) || !RHED(session, pay, helix_header(), nullptr)) return false;
  session.payout.emitter.payout_channel = &pay;
  start_payout_emission(session.payout.emitter);
  const Vec3 zero{0, 0, 0};
  Vec3 eye{};
  for (const LocalPoint& p : points)
    emit_path_point(session, eye, kEmitWrite, p.point, p.direction, p.normal, zero, zero);
  session.payout.emitter.payout_channel = nullptr;
  return pay.commit() && session.payout.emitter.emitted_point_count == kPoints;
}

// The floor of the emitter: each eye by its closed form (mode 0: the
// clearance along the fibre; mode 10: where the fibre's line leaves the
// sphere of the clearance about the origin), the running length summed, and
// the two lines "(3E13.5,6F11.7)" and "(5E13.5)" after the header as it
// stands, by the program's own writer (fewer instructions for these lines
// than std::to_chars: BM_NumberWriters) into a fixed buffer written out
// block by block; fsync and a rename into place.
bool emit_floor(const std::vector<LocalPoint>& points, int mode, const std::string& header,
                const std::string& path) {
  const double c = mode == 10 ? 1e6 : 120;
  const EditFormat first_line = *EditFormat::compile("(3E13.5,6F11.7)");
  const EditFormat eye_line = *EditFormat::compile("(5E13.5)");
  bench::SyncedFile file(path);
  std::string& out = file.buffer();
  file.append(header);
  double running = 0;
  const Vec3* last = nullptr;
  for (const LocalPoint& lp : points) {
    const Vec3& p = lp.point;
    const Vec3& d = lp.direction;
    double t = c;
    if (mode == 10) {
      const double b = 2 * vec::dot(d, p);
      const double k = vec::dot(p, p) - c * c;
      t = (-b + std::sqrt(b * b - 4 * k)) / 2;
    }
    if (last != nullptr) running += vec::distance(p, *last);
    last = &p;
    const Vec3& n = lp.normal;
    // A negative zero is written as zero (adding zero makes it one).
    first_line(out, p[0], p[1], p[2], d[0] + 0.0, d[1] + 0.0, d[2] + 0.0, n[0] + 0.0, n[1] + 0.0,
               n[2] + 0.0);
    out.push_back('\n');
    eye_line(out, p[0] + t * d[0], p[1] + t * d[1], p[2] + t * d[2], t, running);
    out.push_back('\n');
    file.line_done();
  }
  return file.commit();
}

// The emitter's first run in a fresh process, the points made, and its
// floor's, which is checked to write the same bytes before the rounds.
bool register_emit_first_runs() {
  for (const int mode : {0, 10})
    bench::register_first_run(
        {.name = "BM_EmitPayout/" + std::to_string(mode),
         .variants = {"command", "floor"},
         .prepare =
             [mode](const std::filesystem::path&) {
               const std::vector<LocalPoint> points = helix_points();
               platform::fake::FakeHost host;
               Session session(host);
               return emit_once(session, points, mode, "reference.pay") &&
                      emit_floor(points, mode, bench::payout_header("reference.pay"),
                                 "floor.pay") &&
                      bench::whole_file("reference.pay") == bench::whole_file("floor.pay");
             },
         .run =
             [mode](bench::FirstRun& run) {
               const std::vector<LocalPoint> points = helix_points();
               platform::fake::FakeHost host;
               Session session(host);
               if (run.variant() == "floor") {
                 const std::string header = bench::payout_header("reference.pay");
                 return run.time([&] { return emit_floor(points, mode, header, "emit.pay"); });
               }
               session.payout.emitter.settings.end_plane_x = {-1000, 1e6};
               run.time([&] { return emit_once(session, points, mode, "emit.pay"); });
             }});
  return true;
}
const bool emit_first_runs_registered = register_emit_first_runs();

}  // namespace
}  // namespace wyndra
