// Post-processing speed and memory: a helical payout file of 50,000 to
// 1,000,000 points into a G-code program, as the menu command runs it, and
// beside it the floor that any post-processor of that file stands on.
//
// The floor reads the payout file twice, as a post-processor must (a scan for
// the winding's total rotation, then the points): the first pass converts the
// fibre point of every record, the second the numbers a move needs (fibre
// point, direction, eye and free length), each with the system's free-form
// reader, and
// writes as many NC lines, of the same lengths, as the post-processor wrote,
// each built from the record's numbers with std::to_chars, and puts them on
// the disk before closing the file, as any save that replaces a user's
// program must. No kinematics, no templates, no feed: only the reading, the
// number conversions and the writing that cannot be avoided.
//
// BM_PostProcessHelix times the menu command and, untimed between its runs,
// the floor on the same file: its counter floor_ratio is the post-processor's
// time over the floor's, measured in the same run under the same load.
// BM_PostProcessFloor times the floor alone. Each size also reports the peak
// resident memory while it ran and how far it rose above the resident memory
// at the start: the figures that show whether memory grows with the points.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/edit_format.h"
#include "base/free_form.h"
#include "base/session.h"
#include "line_file.h"
#include "platform/fake/fake_host.h"
#include "post/config/sm_reader.h"
#include "post/post_commands.h"

namespace wyndra {
namespace {

const char* const kMachine =
    "Benchmark machine\n"
    "$CONFIG=BENCH\n$MPF-FIRST-IN-NC=0\n$MPF-FILE-EXT=PRG\n$ASK-MPF-NUMBER=0\n"
    "$ASK-FOR-PAYOUT-EYE-LEN=0\n$KILL-WHITE-SPACE=1\n$FEED-DEFAULT-WIND=5000\n"
    "$FORMAT-AXIS-1=(F12.3)\n$FORMAT-AXIS-4=(F12.3)\n$FORMAT-AXIS-5=(F12.3)\n"
    "$BLOCK-MAIN-PROGRAM=@@BLOCK-START-POSN@@\n$BLOCK-MAIN-PROGRAM=M98 P@@SPF-NAME@@\n"
    "$BLOCK-START-POSN=G90 A@@SPOS-1@@ X@@SPOS-4@@ Y@@SPOS-5@@ Z@@SPOS-6@@ F@@FEED@@\n"
    "$BLOCK-SPF-START=O@@SPF-NAME@@\n"
    "$BLOCK-SPF-START=N@@LINE-NUMBER-SPF@@ G91 A@@AX-INC-1@@ X@@AX-INC-4@@ Y@@AX-INC-5@@ "
    "Z@@AX-INC-6@@ B@@AX-INC-2@@ C@@AX-INC-3@@ F@@FEED@@\n"
    "$BLOCK-SPF-MIDDLE=N@@LINE-NUMBER-SPF@@ G01 A@@AX-INC-1@@ X@@AX-INC-4@@ Y@@AX-INC-5@@ "
    "Z@@AX-INC-6@@ B@@AX-INC-2@@ C@@AX-INC-3@@ F@@FEED@@\n"
    "$BLOCK-SPF-END=N@@LINE-NUMBER-SPF@@ G01 A@@AX-INC-1@@ X@@AX-INC-4@@ F@@FEED@@\n"
    "$BLOCK-SPF-END=M99\n$BLOCK-NC-BOT=M30\n";

// The helix advances 0.5 along the mandrel a point: the mandrel reaches past
// the last point of the largest size.
constexpr int kLargestSize = 1000000;
constexpr double kAdvance = 0.5;
const std::string kMandrel = [] {
  const std::string end = format_real("(F10.1)", kAdvance * kLargestSize + 1000).value();
  const std::string envelope = format_real("(F10.1)", kAdvance * kLargestSize + 1020).value();
  return "XRDATA   (WYNDRA AXISYMMETRIC)\n     0\n     2\n    0.0    50.0   0     0.0\n" + end +
         "    50.0   0     0.0\n     2\n  -20.0    80.0   0     0.0\n" + envelope +
         "    80.0   0     0.0\n";
}();

constexpr int kHeaderLines = 5;  // type, mandrel, parameters, one header variable, count

void write_payout(const std::string& file, int points) {
  std::ofstream out(file, std::ios::binary);
  out << "    15 0 0 0 0 0 0\n TUBE.MND\n     1    36  25.0  6.25  30.0\n$TOT-FIB-LEN=1.0\n";
  out << format_int("(I11)", points).value() << "\n";
  const auto record1 = EditFormat::compile("(3F16.8,3F12.8)").value();
  const auto record2 = EditFormat::compile("(5F20.8)").value();
  std::string text;
  for (int i = 0; i < points; ++i) {
    const double phi = i * 0.05;
    const double x = 10 + kAdvance * i;
    const double c[3] = {x, 50 * std::sin(phi), 50 * std::cos(phi)};
    const double e[3] = {x + 5, 75 * std::sin(phi + 0.3), 75 * std::cos(phi + 0.3)};
    const double d[3] = {e[0] - c[0], e[1] - c[1], e[2] - c[2]};
    const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    text.clear();
    record1(text, c[0], c[1], c[2], d[0] / l, d[1] / l, d[2] / l);
    text += '\n';
    record2(text, e[0], e[1], e[2], l, l * i);
    text += '\n';
    out << text;
  }
}

// ---- the floor ----

using bench::LineFile;

// The first numbers of a record line, read as the system reads every
// payout record (its free-form reader: exact, and faster than std::from_chars).
bool read_numbers(std::string_view line, double* values, int wanted) {
  std::array<ValueRef, 6> refs{values[0], values[1], values[2], values[3], values[4], values[5]};
  return parse_free_form_list(
             line, std::span<const ValueRef>(refs.data(), static_cast<std::size_t>(wanted))) ==
         ReadStatus::ok;
}

// What the post-processor wrote: its lines and bytes.
struct ProgramShape {
  long lines = 0;
  long bytes = 0;
};

ProgramShape shape_of(const std::string& path) {
  ProgramShape shape;
  LineFile file(path);
  std::string_view line;
  while (file.next(line)) {
    ++shape.lines;
    shape.bytes += static_cast<long>(line.size()) + 1;
  }
  return shape;
}

// The floor: two passes over the payout file, the program's lines written in
// the second. Returns a sum of what was read, so that nothing is left out.
double run_floor(const std::string& payout, const std::string& program, ProgramShape shape) {
  double sum = 0;
  {
    LineFile file(payout);
    std::string_view line;
    for (int i = 0; i < kHeaderLines && file.next(line); ++i) {
    }
    while (file.next(line)) {
      double c6[6];
      if (read_numbers(line, c6, 3)) sum += c6[0] + c6[1] + c6[2];
      if (!file.next(line)) break;  // the eye line is not needed here
    }
  }
  std::FILE* out = std::fopen(program.c_str(), "wb");
  if (!out) return sum;
  std::setvbuf(out, nullptr, _IOFBF, 1 << 16);
  LineFile file(payout);
  std::string_view line;
  for (int i = 0; i < kHeaderLines && file.next(line); ++i) {
  }
  const long per_line = shape.lines > 0 ? shape.bytes / shape.lines - 1 : 0;
  long extra = shape.lines > 0 ? shape.bytes % shape.lines : 0;
  long written = 0;
  std::array<double, 11> v{};
  char text[512];
  const auto write_line = [&] {
    char* p = text;
    char* end = text + sizeof text - 2;
    *p++ = 'N';
    p = std::to_chars(p, end, written + 1).ptr;
    constexpr std::string_view kWords = "AXYZBCF";
    for (std::size_t w = 0; w < kWords.size(); ++w) {
      *p++ = ' ';
      *p++ = kWords[w];
      p = std::to_chars(p, end, v[w + 3 * (w % 2)], std::chars_format::fixed, 3).ptr;
    }
    long length = per_line + (extra > 0 ? 1 : 0);
    if (extra > 0) --extra;
    length = std::min<long>(length, static_cast<long>(sizeof text) - 2);
    while (p - text < length) *p++ = ' ';
    text[length] = '\n';
    std::fwrite(text, 1, static_cast<std::size_t>(length) + 1, out);
    ++written;
  };
  while (file.next(line)) {
    read_numbers(line, v.data(), 6);
    if (!file.next(line)) break;
    read_numbers(line, v.data() + 6, 4);  // the eye and the free length
    sum += v[9];
    if (written < shape.lines) write_line();
  }
  while (written < shape.lines) write_line();
  if (std::fflush(out) == 0) ::fsync(::fileno(out));
  std::fclose(out);
  return sum;
}

// ---- memory ----

// A "VmRSS:" or "VmHWM:" line of /proc/self/status, in kB; -1 when missing.
long status_kb(std::string_view key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(key)) return std::stol(line.substr(key.size()));
  return -1;
}

// Resets the peak resident size (VmHWM) to the present one, so that the peak
// read afterwards belongs to what ran since. False where the kernel refuses;
// the peak then is that of the whole process.
bool reset_peak_rss() {
  std::ofstream clear_refs("/proc/self/clear_refs");
  clear_refs << "5";
  clear_refs.flush();
  return static_cast<bool>(clear_refs);
}

// ---- the run ----

// A folder with the machine, the mandrel and the payout file of one size,
// and a session with the machine loaded; removed at the end.
class Bench {
 public:
  explicit Bench(int points)
      : folder_(std::filesystem::temp_directory_path() /
                ("wyndra_post_bench_" + std::to_string(::getpid()) + "_" + std::to_string(points))),
        saved_(std::filesystem::current_path()) {
    std::filesystem::create_directories(folder_);
    std::filesystem::current_path(folder_);
    std::ofstream(folder_ / "TUBE.MND") << kMandrel;
    std::ofstream(folder_ / "bench.sm") << kMachine;
    write_payout(payout(), points);
    session_.program.current_folder = folder_.string();
    std::FILE* config = std::fopen((folder_ / "bench.sm").c_str(), "rb");
    loaded_ = config && read_sm_file(session_, config) == 0;
  }
  ~Bench() {
    std::filesystem::current_path(saved_);
    std::filesystem::remove_all(folder_);
  }
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

  bool loaded() const { return loaded_; }
  std::string payout() const { return (folder_ / "HELIX.PAY").string(); }
  std::string program() const { return (folder_ / "HELIX.PRG").string(); }
  std::string floor_program() const { return (folder_ / "FLOOR.PRG").string(); }

  // The menu command on the payout file: no datum, the feed rates as
  // configured, no editor. False when it wrote no program.
  bool post_process() {
    host_.files.queue(payout());
    host_.files.queue(program());
    host_.dialog_host.queue([](platform::Dialog& d) { d.end(platform::id_cancel); });  // datum
    host_.dialog_host.queue([](platform::Dialog& d) { d.end(platform::id_cancel); });  // feed
    host_.dialog_host.queue([](platform::Dialog& d) { d.end(platform::id_ok); });      // summary
    host_.dialog_host.queue([](platform::Dialog& d) { d.end(2); });                    // editor
    std::filesystem::remove(program());
    std::string name(30, ' ');
    postprocess_pay(session_, 5, 0, name, 0, 30);
    host_.window.canvas().clear();
    return session_.post.run.output_file_list.size() == 1 && host_.dialog_host.boxes.empty();
  }

 private:
  std::filesystem::path folder_;
  std::filesystem::path saved_;
  platform::fake::FakeHost host_;
  Session session_{host_};
  bool loaded_ = false;
};

void report_memory(benchmark::State& state, bool peak_reset, long rss_start) {
  const long peak = status_kb("VmHWM:");
  state.counters["points"] = static_cast<double>(state.range(0));
  state.counters["peak_RSS_MB"] = static_cast<double>(peak) / 1024.0;
  state.counters["RSS_growth_MB"] = static_cast<double>(peak - rss_start) / 1024.0;
  if (!peak_reset) state.SetLabel("peak of the whole process");
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PostProcessHelix(benchmark::State& state) {
  Bench bench(static_cast<int>(state.range(0)));
  if (!bench.loaded()) return state.SkipWithError("machine configuration has errors");
  const bool peak_reset = reset_peak_rss();
  const long rss_start = status_kb("VmRSS:");
  double post_seconds = 0;
  double floor_seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const bool written = bench.post_process();
    post_seconds += seconds_since(start);
    state.PauseTiming();
    if (!written) {
      state.SkipWithError("the post-processor wrote no program");
      break;
    }
    const ProgramShape shape = shape_of(bench.program());
    const auto floor_start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(run_floor(bench.payout(), bench.floor_program(), shape));
    floor_seconds += seconds_since(floor_start);
    state.ResumeTiming();
  }
  report_memory(state, peak_reset, rss_start);
  if (floor_seconds > 0) state.counters["floor_ratio"] = post_seconds / floor_seconds;
}

void BM_PostProcessFloor(benchmark::State& state) {
  Bench bench(static_cast<int>(state.range(0)));
  if (!bench.loaded() || !bench.post_process())
    return state.SkipWithError("the post-processor wrote no program");
  const ProgramShape shape = shape_of(bench.program());
  const bool peak_reset = reset_peak_rss();
  const long rss_start = status_kb("VmRSS:");
  for (auto _ : state)
    benchmark::DoNotOptimize(run_floor(bench.payout(), bench.floor_program(), shape));
  report_memory(state, peak_reset, rss_start);
  const ProgramShape floor = shape_of(bench.floor_program());
  if (floor.lines != shape.lines || floor.bytes != shape.bytes)
    state.SkipWithError("the floor wrote another program shape");
}

BENCHMARK(BM_PostProcessHelix)
    ->Arg(50000)
    ->Arg(200000)
    ->Arg(kLargestSize)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostProcessFloor)
    ->Arg(50000)
    ->Arg(200000)
    ->Arg(kLargestSize)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wyndra
