// Create Payout Path on a 90,000-point X,R path: a joining path (type 47,
// one record per point and no dialog) on a long cylinder, from the fibre
// path store to the payout file: every stage but the thickness build-up,
// whose results (the payout options) are set as it leaves them.
//
// Beside it, untimed between its runs, the floor of the same output: the
// payout's bytes formatted once with the system's formatter from the values
// the file holds, written and put on the disk as the program saves it. Its
// counter floor_ratio is the command's time over the floor's, measured in the
// same run under the same load; the floor's file must equal the payout byte
// for byte.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/payout_creation/create_payout.h"
#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/free_form.h"
#include "base/session.h"
#include "mandrel/mandrel_reader.h"
#include "path/payout_preparation.h"
#include "platform/fake/fake_host.h"
#include "shell/connect_layers.h"

namespace wyndra {
namespace {

constexpr int kPoints = 90000;
constexpr double kRadius = 50;

std::string file_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the payout holds, taken apart untimed: the lines that are not point
// records as they stand, and the values of each record.
struct PayoutContent {
  struct Record {
    double line1[9];
    int line1_count;
    double eye[3];
    double running;
  };
  // Lines to copy before record i (index i; the last entry after the last record).
  std::vector<std::vector<std::string>> lines_before;
  std::vector<Record> records;
};

std::optional<PayoutContent> take_apart(const std::string& text, int header_lines) {
  PayoutContent content;
  content.lines_before.emplace_back();
  std::size_t at = 0;
  int line_number = 0;
  bool second_line = false;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) return std::nullopt;
    const std::string_view line(text.data() + at, end - at);
    at = end + 1;
    ++line_number;
    if (line_number <= header_lines || line.starts_with("ANR")) {
      content.lines_before.back().emplace_back(line);
      continue;
    }
    if (!second_line) {
      PayoutContent::Record r{};
      double* v = r.line1;
      r.line1_count = parse_free_form(line, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]) ==
                              ReadStatus::ok
                          ? 9
                          : 6;
      if (r.line1_count == 6 &&
          parse_free_form(line, v[0], v[1], v[2], v[3], v[4], v[5]) != ReadStatus::ok)
        return std::nullopt;
      content.records.push_back(r);
    } else {
      PayoutContent::Record& r = content.records.back();
      double free_length = 0;
      if (parse_free_form(line, r.eye[0], r.eye[1], r.eye[2], free_length, r.running) !=
          ReadStatus::ok)
        return std::nullopt;
      content.lines_before.emplace_back();
    }
    second_line = !second_line;
  }
  return content;
}

// The floor: the payout's bytes formatted once, written and synced as a save.
bool write_floor(Session& session, const PayoutContent& content, const std::string& name) {
  static const EditFormat line1 = EditFormat::compile("(3(1X,G0),6(1X,G0.7))").value();
  static const EditFormat line2 = EditFormat::compile("(5E13.5)").value();
  FileSave out(session);
  if (!out.open(name)) return false;
  for (std::size_t i = 0; i <= content.records.size(); ++i) {
    for (const std::string& line : content.lines_before[i]) out.write_record(line);
    if (i == content.records.size()) break;
    const PayoutContent::Record& r = content.records[i];
    const double* v = r.line1;
    if (r.line1_count == 9)
      line1(out.buffer(), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
    else
      line1(out.buffer(), v[0], v[1], v[2], v[3], v[4], v[5]);
    out.end_record();
    const double free_length = std::hypot(r.eye[0] - v[0], r.eye[1] - v[1], r.eye[2] - v[2]);
    line2(out.buffer(), r.eye[0], r.eye[1], r.eye[2], free_length, r.running);
    out.end_record();
  }
  return out.commit();
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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
    double command_seconds = 0;
    double floor_seconds = 0;
    std::optional<PayoutContent> content;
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
      const auto start = std::chrono::steady_clock::now();
      PreparedPath prepared;
      status = cut_payout_path(session, prepared);
      if (status == 0) status = payout_after_build_up(session, prepared, {}, 0);
      command_seconds += seconds_since(start);
      state.PauseTiming();
      if (status < 0) {
        state.SkipWithError("no payout made");
        break;
      }
      // The header: the type record (two lines), the parameter record, the
      // header variables and the point count.
      if (!content) content = take_apart(file_text("LONG.PAY"), 4 + session.program.reapay_count);
      if (!content) {
        state.SkipWithError("the payout does not read");
        break;
      }
      const auto floor_start = std::chrono::steady_clock::now();
      const bool floor_written = write_floor(session, *content, "FLOOR.PAY");
      floor_seconds += seconds_since(floor_start);
      if (!floor_written || file_text("FLOOR.PAY") != file_text("LONG.PAY")) {
        state.SkipWithError("the floor wrote other bytes than the payout");
        break;
      }
      state.ResumeTiming();
    }
    if (floor_seconds > 0) state.counters["floor_ratio"] = command_seconds / floor_seconds;
    state.counters["points"] = kPoints;
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size("LONG.PAY"));
  }
  std::filesystem::current_path(saved);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CreatePayout)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wyndra
