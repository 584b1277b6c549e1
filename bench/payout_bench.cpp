// Writing and reading speed of payout files at the size of the fibre path store.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/record_reader.h"
#include "base/session.h"
#include "first_run.h"
#include "floor_text.h"
#include "line_file.h"
#include "payout/payout_reader.h"
#include "payout/payout_stream.h"
#include "payout/payout_writer.h"
#include "platform/fake/fake_host.h"
#include "thread_time.h"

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

// ---- the floor of the write ----
//
// What any writer of these records must do: every value at the digits of its
// field (17 significant digits for the fibre point, 7 for the direction and
// the third vector, 5 in the exponent form for the eye line) by the
// program's own writer (fewer instructions for these lines than
// std::to_chars, which does not write G editing's zero and small values:
// BM_NumberWriters) into a fixed buffer written out block by block, the
// free length worked out; fsync and a rename into place. The header's few lines are copied as they
// stand.
bool write_floor(const std::string& path, const std::string& header,
                 const std::vector<Point>& points) {
  const EditFormat first_line = *EditFormat::compile("(3(1X,G0),6(1X,G0.7))");
  const EditFormat eye_line = *EditFormat::compile("(5E13.5)");
  bench::SyncedFile file(path);
  std::string& out = file.buffer();
  file.append(header);
  for (const Point& p : points) {
    const Vec3& f = p.fibre;
    const Vec3& d = p.direction;
    const Vec3& n = p.normal;
    first_line(out, f[0], f[1], f[2], d[0], d[1], d[2], n[0], n[1], n[2]);
    out.push_back('\n');
    const double free_length =
        std::hypot(p.eye[0] - p.fibre[0], p.eye[1] - p.fibre[1], p.eye[2] - p.fibre[2]);
    eye_line(out, p.eye[0], p.eye[1], p.eye[2], free_length, p.running);
    out.push_back('\n');
    file.line_done();
  }
  return file.commit();
}

// Whether the floor writes the writer's bytes.
bool write_floor_same(const std::filesystem::path&) {
  const std::vector<Point> points = make_points(kWrittenRecords);
  platform::fake::FakeHost host;
  Session session(host);
  return write_payout(session, "reference.pay", points) &&
         write_floor("floor.pay", bench::payout_header("reference.pay"), points) &&
         bench::whole_file("reference.pay") == bench::whole_file("floor.pay");
}

// The writer's first run in a fresh process, the points made, and the
// floor's, which is checked to write the same bytes before the rounds.
const bool write_first_runs_registered = bench::register_first_run(
    {.name = "BM_WritePayout/" + std::to_string(kWrittenRecords),
     .variants = {"command", "floor"},
     .prepare = write_floor_same,
     .run = [](bench::FirstRun& run) {
       const std::vector<Point> points = make_points(kWrittenRecords);
       platform::fake::FakeHost host;
       Session session(host);
       if (run.variant() == "floor") {
         const std::string header = bench::payout_header("reference.pay");
         return run.time([&] { return write_floor("write.pay", header, points); });
       }
       run.time([&] { return write_payout(session, "write.pay", points); });
     }});

// ---- the floor of the load ----
//
// What any loader of this file must do: read it in large blocks, step over
// the header, and convert every number of the point records with
// std::from_chars into the store's slots (fibre point and eye, the third
// vector as the normal), the eye line by its fixed 13-column fields. No
// checks beyond a conversion that fails, no header variables, no messages.
struct FloorStore {
  std::vector<Vec3> xyz = std::vector<Vec3>(PayoutState::kSlots);
  std::vector<Vec3> normal = std::vector<Vec3>(PayoutState::kSlots);
  int slots = 0;
};

// The number in columns column + 1 .. column + 13.
bool field_number(std::string_view line, std::size_t column, double& value) {
  std::string_view field = line.substr(std::min(column, line.size()), 13);
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  return error == std::errc() && end == field.data() + field.size();
}

bool load_floor(const std::string& path, FloorStore& store) {
  bench::LineFile file(path);
  std::string_view line;
  if (!bench::skip_payout_header(file, line)) return false;
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  int count = 0;
  if (std::from_chars(line.data(), line.data() + line.size(), count).ec != std::errc())
    return false;
  for (int r = 0; r < count; ++r) {
    const std::size_t s = 1 + 2 * static_cast<std::size_t>(r);
    if (!file.next(line)) return false;
    double v[9];
    for (double& x : v)
      if (!bench::take_number(line, x)) return false;
    store.xyz[s] = {v[0], v[1], v[2]};
    store.normal[s] = {v[6], v[7], v[8]};
    if (!file.next(line)) return false;
    Vec3& eye = store.xyz[s + 1];
    double free_length = 0;
    if (!field_number(line, 0, eye[0]) || !field_number(line, 13, eye[1]) ||
        !field_number(line, 26, eye[2]) || !field_number(line, 39, free_length))
      return false;
  }
  store.slots = 2 * count;
  return true;
}

// Whether the floor stored what read_pay stored, bit for bit.
bool same_store(const PayoutState& path, const FloorStore& store) {
  if (path.circuit_table[1].count != store.slots) return false;
  for (std::size_t s = 1; s <= static_cast<std::size_t>(store.slots); ++s) {
    if (std::memcmp(&path.path_xyz[s], &store.xyz[s], sizeof(Vec3)) != 0) return false;
    if (s % 2 == 1 && std::memcmp(&path.path_normal[s], &store.normal[s], sizeof(Vec3)) != 0)
      return false;
  }
  return true;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// read_pay of a payout that fills the fibre path store and, untimed between
// its runs, the floor on the same file: floor_ratio is the load's time over
// the floor's, measured in the same run under the same load, and
// floor_ratio_cpu the same ratio of the thread's processor time, which
// leaves out the waits of a busy machine.
void BM_LoadPayout(benchmark::State& state) {
  platform::fake::FakeHost host;
  Session session(host);
  const std::string path = scratch_file("load.pay");
  if (!write_payout(session, path, make_points(kLoadedRecords))) {
    state.SkipWithError("payout not written");
    return;
  }
  FloorStore floor;
  double load_seconds = 0;
  double floor_seconds = 0;
  double load_cpu = 0;
  double floor_cpu = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double start_cpu = bench::thread_seconds();
    session.program.reapay_count = 0;
    session.payout.path_count = 0;
    session.program.payout_file_name = path;
    const int status = read_pay(session, kReadPayAll);
    load_seconds += seconds_since(start);
    load_cpu += bench::thread_seconds() - start_cpu;
    state.PauseTiming();
    const auto floor_start = std::chrono::steady_clock::now();
    const double floor_start_cpu = bench::thread_seconds();
    const bool floor_read = load_floor(path, floor);
    floor_seconds += seconds_since(floor_start);
    floor_cpu += bench::thread_seconds() - floor_start_cpu;
    if (status != 0) {
      state.SkipWithError("payout not read");
      break;
    }
    if (!floor_read || !same_store(session.payout, floor)) {
      state.SkipWithError("the floor stored other values");
      break;
    }
    state.ResumeTiming();
  }
  state.counters["points"] = session.payout.circuit_table[1].count;
  if (floor_seconds > 0) state.counters["floor_ratio"] = load_seconds / floor_seconds;
  if (floor_cpu > 0) state.counters["floor_ratio_cpu"] = load_cpu / floor_cpu;
  std::filesystem::remove(path);
}
BENCHMARK(BM_LoadPayout)->Unit(benchmark::kMillisecond);

// A first run's preparation: a payout of `records` points written as `name`.
std::function<bool(const std::filesystem::path&)> payout_written_as(const char* name, int records) {
  return [name, records](const std::filesystem::path&) {
    platform::fake::FakeHost host;
    Session session(host);
    return write_payout(session, name, make_points(records));
  };
}

// The load's first run in a fresh process, and the floor's.
const bool load_first_runs_registered =
    bench::register_first_run({.name = "BM_LoadPayout",
                               .variants = {"command", "floor"},
                               .prepare = payout_written_as("load.pay", kLoadedRecords),
                               .run = [](bench::FirstRun& run) {
                                 platform::fake::FakeHost host;
                                 Session session(host);
                                 // The floor takes its arrays in the timed part, as the path store
                                 // takes its pages when first written.
                                 if (run.variant() == "floor")
                                   return run.time([] {
                                     FloorStore floor;
                                     return load_floor("load.pay", floor);
                                   });
                                 session.program.payout_file_name = "load.pay";
                                 run.time([&] { return read_pay(session, kReadPayAll) == 0; });
                               }});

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

// The floor of the pass: the file read in large blocks, the header stepped
// over, and every number of every record converted with std::from_chars,
// nine on the first line and five on the second; a line that starts with a
// letter (an annotation) is stepped over.
bool stream_floor(const std::string& path, int& records) {
  bench::LineFile file(path);
  std::string_view line;
  if (!bench::skip_payout_header(file, line)) return false;
  double sum = 0;
  records = 0;
  while (file.next(line)) {
    if (!line.empty() && std::isalpha(static_cast<unsigned char>(line.front()))) continue;
    double v[9];
    for (double& x : v)
      if (!bench::take_number(line, x)) return false;
    if (!file.next(line)) return false;
    double w[5];
    for (double& x : w)
      if (!bench::take_number(line, x)) return false;
    sum += v[0] + v[8] + w[0] + w[4];
    ++records;
  }
  benchmark::DoNotOptimize(sum);
  return true;
}

// The pass's first run in a fresh process, and the floor's.
const bool stream_first_runs_registered = bench::register_first_run(
    {.name = "BM_StreamPayout",
     .variants = {"command", "floor"},
     .prepare = payout_written_as("stream.pay", kWrittenRecords),
     .run = [](bench::FirstRun& run) {
       platform::fake::FakeHost host;
       Session session(host);
       if (run.variant() == "floor")
         return run.time([] {
           int records = 0;
           return stream_floor("stream.pay", records) && records == kWrittenRecords;
         });
       run.time([&] {
         session.program.payout_file_name = "stream.pay";
         RecordReader channel;
         if (read_pay(session, kReadPayKeepOpen, channel) != 0) return false;
         AnnotationState annotations;
         std::string line;
         PayRecord record;
         long line_counter = 0;
         int records = 0;
         while (read_pay_line(channel, line, annotations, nullptr) == ReadStatus::ok) {
           if (parse_pay_record(session, line_counter, channel, line, kType, record) != 0)
             return false;
           ++records;
         }
         benchmark::DoNotOptimize(record);
         return records == kWrittenRecords;
       });
     }});

}  // namespace
}  // namespace wyndra
