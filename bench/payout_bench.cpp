// Writing and reading speed of payout files at the size of the fibre path store.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/file_save.h"
#include "base/record_reader.h"
#include "base/session.h"
#include "payout/payout_reader.h"
#include "payout/payout_stream.h"
#include "payout/payout_writer.h"
#include "platform/fake/fake_host.h"

namespace wyndra {
namespace {

constexpr int kWrittenRecords = 200000;
// read_pay loads at most 99,999 records (199,998 store points).
constexpr int kLoadedRecords = 99999;
constexpr int kType = 46;  // the widest record: a third vector on line 1

struct Point {
  Vec3 fibre, direction, normal, eye;
  double running;
};

std::vector<Point> make_points(int count) {
  std::vector<Point> points;
  points.reserve(static_cast<std::size_t>(count));
  double running = 0;
  for (int i = 0; i < count; ++i) {
    const double t = i * 0.0137;
    const double r = 150.0 + 20.0 * std::sin(t * 0.37);
    const Vec3 n{0.05 * std::cos(t * 0.4), std::sin(t), std::cos(t)};
    const Vec3 fibre{1200.0 * std::sin(t * 0.05), r * n[1], r * n[2]};
    points.push_back({fibre,
                      {0.6 * std::cos(t), 0.8 * std::cos(t), std::sin(t)},
                      n,
                      {fibre[0] + 25 * n[0], fibre[1] + 25 * n[1], fibre[2] + 25 * n[2]},
                      running});
    running += 3.75;
  }
  return points;
}

std::string scratch_file(const char* name) {
  return (std::filesystem::temp_directory_path() /
          ("wyndra_bench_" + std::to_string(::getpid()) + "_" + name))
      .string();
}

bool write_payout(Session& session, const std::string& path, const std::vector<Point>& points) {
  FileSave pay(session);
  if (!pay.open(path)) return false;
  PayoutHeader header{.no_passes = 12,
                      .clearance = 25,
                      .band_width = 6.35f,
                      .angt = 360,
                      .point_count = static_cast<int>(points.size()),
                      .mandrel_name = "BENCH.MND",
                      .type = kType,
                      .circuit_fibre_length = points.back().running};
  session.program.reapay_count = 0;
  if (!RHED(session, pay, header, nullptr)) return false;
  int status = 0;
  for (const Point& p : points) {
    write_pay_record(session, pay, p.eye, p.fibre, p.direction, p.normal, p.running, kType, status);
  }
  return pay.commit() && status == 0;
}

// Argument: point records written.
void BM_WritePayout(benchmark::State& state) {
  const std::vector<Point> points = make_points(static_cast<int>(state.range(0)));
  platform::fake::FakeHost host;
  Session session(host);
  const std::string path = scratch_file("write.pay");
  for (auto _ : state) {
    if (!write_payout(session, path, points)) state.SkipWithError("payout not written");
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}
BENCHMARK(BM_WritePayout)->Arg(kLoadedRecords)->Arg(kWrittenRecords)->Unit(benchmark::kMillisecond);

// read_pay of a payout that fills the fibre path store.
void BM_LoadPayout(benchmark::State& state) {
  platform::fake::FakeHost host;
  Session session(host);
  const std::string path = scratch_file("load.pay");
  if (!write_payout(session, path, make_points(kLoadedRecords))) {
    state.SkipWithError("payout not written");
    return;
  }
  for (auto _ : state) {
    session.program.reapay_count = 0;
    session.payout.path_count = 0;
    session.program.payout_file_name = path;
    if (read_pay(session, kReadPayAll) != 0) state.SkipWithError("payout not read");
  }
  state.counters["points"] = session.payout.circuit_table[1].count;
  std::filesystem::remove(path);
}
BENCHMARK(BM_LoadPayout)->Unit(benchmark::kMillisecond);

// The post-processor's pass: every record of a 200,000-record payout read,
// annotations applied and parsed.
void BM_StreamPayout(benchmark::State& state) {
  platform::fake::FakeHost host;
  Session session(host);
  const std::string path = scratch_file("stream.pay");
  if (!write_payout(session, path, make_points(kWrittenRecords))) {
    state.SkipWithError("payout not written");
    return;
  }
  int records = 0;
  for (auto _ : state) {
    session.program.payout_file_name = path;
    RecordReader channel;
    if (read_pay(session, kReadPayKeepOpen, channel) != 0) {
      state.SkipWithError("header not read");
      break;
    }
    AnnotationState annotations;
    std::string line;
    PayRecord record;
    long line_counter = 0;
    records = 0;
    while (read_pay_line(channel, line, annotations, nullptr) == ReadStatus::ok) {
      if (parse_pay_record(session, line_counter, channel, line, kType, record) != 0) break;
      ++records;
    }
    benchmark::DoNotOptimize(record);
  }
  state.counters["records"] = records;
  std::filesystem::remove(path);
}
BENCHMARK(BM_StreamPayout)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wyndra
