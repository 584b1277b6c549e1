// Post-processing speed and memory: a helical payout file of 50,000 to
// 200,000 points into a G-code program, as the menu command runs it. Beside
// the time each size reports the peak resident memory while the command ran
// and how far it rose above the resident memory at the start: the figures
// that show whether memory grows with the point count.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "base/edit_format.h"
#include "base/session.h"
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

const char* const kMandrel =
    "XRDATA   (WYNDRA AXISYMMETRIC)\n     0\n     2\n    0.0    50.0   0     0.0\n"
    "100000.0    50.0   0     0.0\n     2\n  -20.0    80.0   0     0.0\n100020.0    80.0   0     "
    "0.0\n";

void write_payout(const std::string& file, int points) {
  std::ofstream out(file, std::ios::binary);
  out << "    15 0 0 0 0 0 0\n TUBE.MND\n     1    36  25.0  6.25  30.0\n$TOT-FIB-LEN=1.0\n";
  out << format_int("(I11)", points).value() << "\n";
  for (int i = 0; i < points; ++i) {
    const double phi = i * 0.05;
    const double x = 10 + 0.5 * i;
    const double c[3] = {x, 50 * std::sin(phi), 50 * std::cos(phi)};
    const double e[3] = {x + 5, 75 * std::sin(phi + 0.3), 75 * std::cos(phi + 0.3)};
    const double d[3] = {e[0] - c[0], e[1] - c[1], e[2] - c[2]};
    const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    out << format_values("(3F16.8,3F12.8)", {c[0], c[1], c[2], d[0] / l, d[1] / l, d[2] / l})
               .value()
        << "\n"
        << format_values("(5F20.8)", {e[0], e[1], e[2], l, l * i}).value() << "\n";
  }
}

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

void BM_PostProcessHelix(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  const auto folder =
      std::filesystem::temp_directory_path() / ("wyndra_post_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto saved = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  std::ofstream(folder / "TUBE.MND") << kMandrel;
  std::ofstream(folder / "bench.sm") << kMachine;
  write_payout((folder / "HELIX.PAY").string(), points);

  platform::fake::FakeHost host;
  Session session{host};
  session.program.current_folder = folder.string();
  std::FILE* config = std::fopen((folder / "bench.sm").c_str(), "rb");
  if (read_sm_file(session, config) != 0) state.SkipWithError("machine configuration has errors");
  const bool peak_reset = reset_peak_rss();
  const long rss_start = status_kb("VmRSS:");
  for (auto _ : state) {
    host.files.queue((folder / "HELIX.PAY").string());
    host.files.queue((folder / "HELIX.PRG").string());
    host.dialog_host.queue([](platform::Dialog& d) { d.end(platform::id_cancel); });  // datum
    host.dialog_host.queue([](platform::Dialog& d) { d.end(platform::id_cancel); });  // feed
    host.dialog_host.queue([](platform::Dialog& d) { d.end(platform::id_ok); });      // summary
    host.dialog_host.queue([](platform::Dialog& d) { d.end(2); });                    // editor: No
    std::filesystem::remove(folder / "HELIX.PRG");
    std::string name(30, ' ');
    postprocess_pay(session, 5, 0, name, 0, 30);
    host.window.canvas().clear();
  }
  const long peak = status_kb("VmHWM:");
  state.counters["points"] = points;
  state.counters["peak_RSS_MB"] = static_cast<double>(peak) / 1024.0;
  state.counters["RSS_growth_MB"] = static_cast<double>(peak - rss_start) / 1024.0;
  if (!peak_reset) state.SetLabel("peak of the whole process");
  std::filesystem::current_path(saved);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PostProcessHelix)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wyndra
