// Create Payout Path on a 90,000-point X,R path: a joining path (type 47,
// one record per point and no dialog) on a long cylinder inside a
// cylindrical envelope, or one of 40 cones, from the fibre
// path store to the payout file: every stage but the thickness build-up,
// whose results (the payout options) are set as it leaves them.
//
// Beside it, untimed between its runs, two floors of the same output, each
// written and put on the disk as the program saves it, each with the
// system's formatter, and each of whose files must equal the payout byte for
// byte:
// - floor_ratio: the least work any Create Payout does on this path. From
//   the fibre points alone it works out what the file holds and the path
//   does not: the turn of the path, each point's direction and running
//   length, the filter tests, the eye where the fibre meets the envelope
//   cylinder (within its ends), the eye as its field reads back (the free length beside it is
//   taken from that), the machine values and the merge runs found from
//   them; then it formats each record once.
// - format_floor_ratio: formatting alone, from the values taken back from
//   the payout itself, eyes and run records included.
// Each counter is the command's time over that floor's, measured in the same
// run under the same load.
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
#include "base/vector_math.h"
#include "first_run.h"
#include "mandrel/mandrel_reader.h"
#include "path/payout_preparation.h"
#include "payout/creation/payout_output.h"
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

// The first lines of a file, without their line ends.
std::vector<std::string> first_lines(const std::filesystem::path& file, int count) {
  std::vector<std::string> lines;
  std::ifstream in(file, std::ios::binary);
  for (std::string line; static_cast<int>(lines.size()) < count && std::getline(in, line);)
    lines.push_back(line);
  return lines;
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

// The format floor: the payout's bytes formatted once from the values the
// payout holds, written and synced as a save.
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

// What the computing floor starts from: the fibre path and what the program
// reads beside it.
struct FloorPath {
  std::vector<Vec3> points;
  std::vector<std::string> header;  // the header lines, as the payout holds them
  double envelope_radius = 0;       // the envelope: a cylinder round the axis
  double envelope_from = 0;         // its ends along X
  double envelope_to = 0;
  double fragment_limit = 0;  // a shorter step leaves a fragment
  double filter_length = 0;
  float filter_cosine = 0;
};

constexpr double kPi = 3.14159265358979323846;

double wrapped(double a) {
  if (std::abs(a) > kPi) a -= a > 0.0 ? 2 * kPi : -2 * kPi;
  return a;
}

// The unit tangent round the axis at q, in the sense of the turn.
Vec3 tangent(const Vec3& q, double turn) {
  const Vec3 rising = vec::unit(Vec3{0.0, -q[2], q[1]});
  return turn > 0.0 ? vec::scale(rising, -1.0) : rising;
}

// Where the fibre from q along the unit d meets the envelope cylinder.
Vec3 eye_on_cylinder(const Vec3& q, const Vec3& d, double radius) {
  const double a = d[1] * d[1] + d[2] * d[2];
  const double b = 2 * (q[1] * d[1] + q[2] * d[2]);
  const double c = q[1] * q[1] + q[2] * q[2] - radius * radius;
  const double t = (std::sqrt(b * b - 4 * a * c) - b) / (2 * a);
  return vec::add(q, vec::scale(d, t));
}

// Whether the eye e steps back against the turn from the eye before: the sign
// of the angle between them from their cross product.
bool steps_back(const Vec3& before, const Vec3& e, double turn) {
  return (before[2] * e[1] - before[1] * e[2]) * turn < 0.0;
}

// The least work of a Create Payout on the path: worked out from the fibre
// points, formatted once, written and synced as a save.
bool write_computing_floor(Session& session, const FloorPath& in, const std::string& name) {
  static const EditFormat line1 = EditFormat::compile("(3(1X,G0),6(1X,G0.7))").value();
  static const EditFormat line2 = EditFormat::compile("(5E13.5)").value();
  static const EditFormat run_record = EditFormat::compile("('ANR05',I10.10)").value();
  const std::vector<Vec3>& p = in.points;
  const std::size_t n = p.size();
  if (n < 2) return false;
  double turn = 0;
  double first_turn = 0;
  double before = std::atan2(p[0][2], p[0][1]);
  for (std::size_t k = 1; k < n; ++k) {
    // This floor covers paths without fragments to drop.
    const Vec3 step = vec::sub(p[k], p[k - 1]);
    if (vec::dot(step, step) < in.fragment_limit * in.fragment_limit) return false;
    const double after = std::atan2(p[k][2], p[k][1]);
    const double step_turn = wrapped(before - after);
    if (k == 1) first_turn = step_turn;
    turn += step_turn;
    before = after;
  }

  struct Record {
    Vec3 fibre;
    Vec3 direction;
    Vec3 eye;  // as its field reads back
    double free_length;
    double running;
  };
  std::vector<Record> records;
  records.reserve(n);
  Vec3 last_p{};
  Vec3 last_d{};
  Vec3 last_eye{};
  double running = 0;
  double pending = 0;
  for (std::size_t k = 0; k < n; ++k) {
    Vec3 d{};
    if (k == 0) {
      d = tangent(p[0], first_turn);
    } else {
      const Vec3 step = vec::sub(p[k], p[k - 1]);
      const double length = vec::norm(step);
      pending += length;
      d = vec::scale(step, 1.0 / length);
      if (k + 1 == n) {
        d = tangent(p[k], turn);
      } else {
        const bool turned = std::abs(vec::dot(d, last_d)) < in.filter_cosine;
        const Vec3 from_last = vec::sub(p[k], last_p);
        if (!turned && vec::dot(from_last, from_last) <= in.filter_length * in.filter_length)
          continue;
      }
    }
    const Vec3 eye = eye_on_cylinder(p[k], d, in.envelope_radius);
    // An eye beyond the envelope's ends is no eye: the command is refused.
    if (eye[0] < in.envelope_from || eye[0] > in.envelope_to) return false;
    if (k > 0 && k + 1 < n && steps_back(last_eye, eye, turn)) continue;
    running += pending;
    pending = 0;
    Record r{p[k], d, {}, 0, running};
    for (std::size_t i = 0; i < 3; ++i) r.eye[i] = exponent_read_back(eye[i], 5).value_or(eye[i]);
    r.free_length = std::hypot(r.eye[0] - p[k][0], r.eye[1] - p[k][1], r.eye[2] - p[k][2]);
    records.push_back(r);
    last_p = p[k];
    last_d = d;
    last_eye = eye;
  }
  // The last eyes that overshoot the final one, up to five, give way to it.
  std::size_t overshooting = 0;
  while (overshooting < 5 && overshooting + 1 < records.size() &&
         steps_back(records[records.size() - 2 - overshooting].eye, records.back().eye, turn))
    ++overshooting;
  if (overshooting > 0) {
    records[records.size() - 1 - overshooting] = records.back();
    records.resize(records.size() - overshooting);
  }

  // The machine values of each point, taken point by point: the mandrel
  // turns the eye into the working plane, the eye rolls to the fibre, the
  // carriage follows X.
  MergeRunFinder finder(records.size());
  for (const Record& record : records) {
    const Vec3& e = record.eye;
    const Vec3& d = record.direction;
    const double r = std::hypot(e[1], e[2]);
    const double c = e[1] / r;
    const double s = -e[2] / r;
    finder.add({-std::atan2(e[2], e[1]), -std::atan2(std::abs(d[2] * c + d[1] * s), d[0]), 0.0,
                e[0], r, 0.0});
  }
  const MergeRuns runs = finder.finish();

  FileSave out(session);
  if (!out.open(name)) return false;
  for (const std::string& line : in.header) out.write_record(line);
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    if (runs.run_count[i] > 0) {
      run_record(out.buffer(), runs.run_count[i]);
      out.end_record();
    }
    line1(out.buffer(), r.fibre[0], r.fibre[1], r.fibre[2], r.direction[0], r.direction[1],
          r.direction[2]);
    out.end_record();
    line2(out.buffer(), r.eye[0], r.eye[1], r.eye[2], r.free_length, r.running);
    out.end_record();
    if (i == 0 || i + 1 == records.size())
      out.write_record("ANR08 ; previous point was hoop point");
  }
  return out.commit();
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The mandrel, in the current folder: a cylinder inside an envelope that is
// a cylinder, or cones of radius 80 and 80.5 by turns.
void write_mandrel(int segments) {
  std::string envelope = std::to_string(segments + 1) + "\n";
  for (int i = 0; i <= segments; ++i)
    envelope += std::to_string(-10.0 + 40020.0 * i / segments) +
                (segments > 1 && i % 2 == 1 ? " 80.5" : " 80") + " 0 0\n";
  std::ofstream("long.mnd") << "XRDATA\n0\n2\n0 50 0 0\n40000 50 0 0\n" << envelope;
}

// Points 52 mm apart round the helix: past the filter length, so that every
// one makes a record.
std::vector<Vec3> helix_path() {
  std::vector<Vec3> path;
  for (int k = 0; k < kPoints; ++k) {
    const double theta = -1.1 * k;
    path.push_back({5 + 0.4 * k, kRadius * std::cos(theta), kRadius * std::sin(theta)});
  }
  return path;
}

// A session with the mandrel of the current folder read, as the command
// meets it.
class PayoutBench {
 public:
  PayoutBench() {
    connect_higher_layers(session);
    session.mandrel.mandrel_file_name = "long.mnd";
    session.mandrel.NOELEM = 60;
    int ask = 0;
    int status = 0;
    read_mnd(session, 0, ask, status);
    loaded_ = status == 0;
  }
  bool loaded() const { return loaded_; }

  // The path in the store as a path design leaves it, and the payout
  // options as the thickness build-up leaves them.
  void set_path(const std::vector<Vec3>& path) {
    PathState& store = session.path;
    session.program.winding_type = 47;
    session.payout.path_count = 1;
    session.payout.circuit_table[1] = {1, kPoints};
    session.payout.circuit_start_dir[1] = {0, std::sin(0.0), -std::cos(0.0)};
    store.step.path_direction = {0, 0, 1};
    for (int k = 0; k < kPoints; ++k) {
      session.payout.path_xyz[static_cast<std::size_t>(k + 1)] = path[static_cast<std::size_t>(k)];
      session.payout.path_element[static_cast<std::size_t>(k + 1)] = 1;
    }
    BuildUpState& build_up = session.payout.build_up;
    build_up.band_width = 5;
    build_up.clearance = 50;
    build_up.filter_length = 50;
    build_up.filter_angle = 12;
    session.payout.no_passes = 1;
    session.program.payout_file_name = "LONG.PAY";
  }
  // The command from the path in the store to LONG.PAY, past the build-up.
  int create() {
    PreparedPath prepared;
    int status = cut_payout_path(session, prepared);
    if (status == 0) status = payout_after_build_up(session, prepared, {}, 0);
    return status;
  }
  // What the computing floor starts from, beside the payout's header.
  FloorPath floor_path(const std::vector<Vec3>& path, std::vector<std::string> header) const {
    const BuildUpState& build_up = session.payout.build_up;
    FloorPath floor;
    floor.points = path;
    floor.header = std::move(header);
    const MandrelState& m = session.mandrel;
    floor.envelope_radius = m.envelope_profile[0].r;
    floor.envelope_from = m.envelope_profile[0].x;
    floor.envelope_to = m.envelope_profile[static_cast<std::size_t>(m.envelope_count - 1)].x;
    floor.fragment_limit = (kRadius * 2 * kPi / 60.0) / 10.0;
    floor.filter_length = build_up.filter_length;
    floor.filter_cosine =
        static_cast<float>(std::cos(static_cast<double>(build_up.filter_angle) * kPi / 180.0));
    return floor;
  }

  platform::fake::FakeHost host;
  Session session{host};

 private:
  bool loaded_ = false;
};

// The header lines of the payout: the type record (two lines), the
// parameter record, the header variables and the point count.
int header_lines(const Session& session) {
  return 4 + session.program.reapay_count;
}

void BM_CreatePayout(benchmark::State& state) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("wyndra_bench_payout_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  {
    const auto segments = static_cast<int>(state.range(0));
    write_mandrel(segments);
    PayoutBench bench;
    Session& session = bench.session;
    if (!bench.loaded()) state.SkipWithError("mandrel not read");
    const std::vector<Vec3> path = helix_path();
    double command_seconds = 0;
    double floor_seconds = 0;
    double format_floor_seconds = 0;
    std::optional<PayoutContent> content;
    FloorPath floor_path;
    for (auto _ : state) {
      state.PauseTiming();
      bench.set_path(path);
      state.ResumeTiming();
      const auto start = std::chrono::steady_clock::now();
      const int status = bench.create();
      command_seconds += seconds_since(start);
      state.PauseTiming();
      if (status < 0) {
        state.SkipWithError("no payout made");
        break;
      }
      if (!content) content = take_apart(file_text("LONG.PAY"), header_lines(session));
      if (!content) {
        state.SkipWithError("the payout does not read");
        break;
      }
      const std::string payout = file_text("LONG.PAY");
      if (segments == 1 && floor_path.points.empty())
        floor_path = bench.floor_path(path, content->lines_before.front());
      if (segments == 1) {
        const auto floor_start = std::chrono::steady_clock::now();
        const bool floor_written = write_computing_floor(session, floor_path, "FLOOR.PAY");
        floor_seconds += seconds_since(floor_start);
        if (!floor_written || file_text("FLOOR.PAY") != payout) {
          state.SkipWithError("the floor wrote other bytes than the payout");
          break;
        }
      }
      const auto format_start = std::chrono::steady_clock::now();
      const bool format_written = write_floor(session, *content, "FORMAT.PAY");
      format_floor_seconds += seconds_since(format_start);
      if (!format_written || file_text("FORMAT.PAY") != payout) {
        state.SkipWithError("the format floor wrote other bytes than the payout");
        break;
      }
      state.ResumeTiming();
    }
    if (floor_seconds > 0) state.counters["floor_ratio"] = command_seconds / floor_seconds;
    if (format_floor_seconds > 0)
      state.counters["format_floor_ratio"] = command_seconds / format_floor_seconds;
    state.counters["points"] = kPoints;
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size("LONG.PAY"));
  }
  std::filesystem::current_path(saved);
  std::filesystem::remove_all(folder);
}
// The computing floor is for the cylinder alone; the profiled envelope shows
// the search for the eye's segment.
BENCHMARK(BM_CreatePayout)
    ->ArgName("envelope_segments")
    ->Arg(1)
    ->Arg(40)
    ->Unit(benchmark::kMillisecond);

// The command's first run in a fresh process, the mandrel read and the path
// in the store, and each floor's. The floors start from the payout that a
// run of the command made in preparing the case (PREPARED.PAY).
bool register_first_runs() {
  for (const int segments : {1, 40}) {
    std::vector<std::string> variants{"command", "format_floor"};
    if (segments == 1) variants.insert(variants.begin() + 1, "floor");
    bench::register_first_run(
        {.name = "BM_CreatePayout/envelope_segments:" + std::to_string(segments),
         .variants = variants,
         .prepare =
             [segments](const std::filesystem::path&) {
               write_mandrel(segments);
               PayoutBench bench;
               if (!bench.loaded()) return false;
               bench.set_path(helix_path());
               if (bench.create() < 0) return false;
               std::filesystem::rename("LONG.PAY", "PREPARED.PAY");
               std::ofstream("HEADER") << header_lines(bench.session);
               return true;
             },
         .run =
             [](bench::FirstRun& run) {
               PayoutBench bench;
               if (!bench.loaded()) return run.fail("mandrel not read");
               const std::vector<Vec3> path = helix_path();
               bench.set_path(path);
               if (run.variant() == "command") return run.time([&] { return bench.create() == 0; });
               int lines = 0;
               std::ifstream("HEADER") >> lines;
               if (run.variant() == "format_floor") {
                 const std::optional<PayoutContent> content =
                     take_apart(file_text("PREPARED.PAY"), lines);
                 if (!content) return run.fail("the prepared payout does not read");
                 return run.time(
                     [&] { return write_floor(bench.session, *content, "FORMAT.PAY"); });
               }
               // The header alone, as the command has it: a set-up that read
               // the whole payout would leave the floor heap it freed.
               const FloorPath floor = bench.floor_path(path, first_lines("PREPARED.PAY", lines));
               run.time([&] { return write_computing_floor(bench.session, floor, "FLOOR.PAY"); });
             }});
  }
  return true;
}
const bool first_runs_registered = register_first_runs();

}  // namespace
}  // namespace wyndra
