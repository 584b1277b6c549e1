// Post-processing speed and memory: a helical payout file of 50,000 to
// 1,000,000 points into a G-code program, as the menu command runs it, and
// beside it the floor that any post-processor of that file for that machine
// stands on.
//
// The floor (run_floor) streams the payout twice through a fixed buffer,
// keeping nothing between the passes: the first converts every field of the
// point records that a post-processor must check, once each with the
// fastest conversion there is (the system's own number reader, see
// BM_PayoutFieldConversion), summing the winding's total rotation; the second converts
// the eye points again, computes every axis the machine's lines carry from
// them (the mandrel rotation included) on its output grid, works out each
// move's feed and writes its velocity record to an unnamed scratch file in
// the temporary folder (FloorFeed), writes the very NC lines the
// post-processor writes, byte for byte, each number from the system's own
// digits (put_fixed), through a buffer of its own, puts the program on
// the disk before closing it, as any save that replaces a user's program must,
// and reads the velocity records back once, as the velocity graph must. No
// templates, no scratch sections: only the reading, the geometry, the feed,
// the number conversions and the writing that cannot be avoided. Its
// buffers are the sizes that make it fastest in a first run. A second, lower floor
// (run_three_field_floor) reads the file twice and converts only the three
// numbers a line it uses.
//
// BM_PostProcessHelix/<points>/first_run runs the command and each floor
// once, each in a fresh process (first_run.h).
//
// BM_PostProcessHelix times the menu command and, untimed between its runs,
// both floors on the same file: its counters floor_ratio and
// three_field_floor_ratio are the post-processor's time over each floor's,
// measured in the same run under the same load.
// BM_PostProcessFloor times the floor alone. Both fail when a floor's
// program differs from the post-processor's. Each size also reports the peak
// resident memory while it ran and how far it rose above the resident memory
// at the start: the figures that show whether memory grows with the points.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/angle_constants.h"
#include "base/edit_format.h"
#include "base/free_form.h"
#include "base/session.h"
#include "first_run.h"
#include "floor_text.h"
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
    // Four axes: the eye roll (B) and yaw (C) are not on this machine, so
    // their words stay empty and the floor need not work them out.
    "$AX-STATUS-2=0\n$AX-STATUS-3=0\n"
    "$BLOCK-MAIN-PROGRAM=@@BLOCK-START-POSN@@\n$BLOCK-MAIN-PROGRAM=M98 P@@SPF-NAME@@\n"
    "$BLOCK-START-POSN=G90 A@@SPOS-1@@ X@@SPOS-4@@ Y@@SPOS-5@@ Z@@SPOS-6@@ F@@FEED@@\n"
    "$BLOCK-SPF-START=O@@SPF-NAME@@\n"
    "$BLOCK-SPF-START=N@@LINE-NUMBER-SPF@@ G91 A@@AX-INC-1@@ X@@AX-INC-4@@ Y@@AX-INC-5@@ "
    "Z@@AX-INC-6@@ B@@AX-INC-2@@ C@@AX-INC-3@@ F@@FEED@@\n"
    "$BLOCK-SPF-MIDDLE=N@@LINE-NUMBER-SPF@@ G01 A@@AX-INC-1@@ X@@AX-INC-4@@ Y@@AX-INC-5@@ "
    "Z@@AX-INC-6@@ B@@AX-INC-2@@ C@@AX-INC-3@@ F@@FEED@@\n"
    "$BLOCK-SPF-END=N@@LINE-NUMBER-SPF@@ G01 A@@AX-INC-1@@ X@@AX-INC-4@@ F@@FEED@@\n"
    "$BLOCK-SPF-END=M99\n$BLOCK-NC-BOT=M30\n";

// The helix advances 0.5 along the mandrel a point (the varied winding at
// most 0.6): the mandrel reaches past the last point of the largest size
// (of the varied winding's sizes too).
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

// The shape of the winding: a helix whose every move is the one before
// (a cylinder's steady pitch), or one whose step round the axis, advance and
// eye radius drift a little from point to point, so that no two moves are
// alike, as over a dome or a taper.
enum class Winding { helix, varied };

void write_payout(const std::string& file, int points, Winding winding) {
  std::ofstream out(file, std::ios::binary);
  out << "    15 0 0 0 0 0 0\n TUBE.MND\n     1    36  25.0  6.25  30.0\n$TOT-FIB-LEN=1.0\n";
  out << format_int("(I11)", points).value() << "\n";
  const auto record1 = EditFormat::compile("(3F16.8,3F12.8)").value();
  const auto record2 = EditFormat::compile("(5F20.8)").value();
  std::string text;
  const bool varied = winding == Winding::varied;
  double phi = 0;
  double x = 10;
  for (int i = 0; i < points; ++i) {
    if (i > 0) {
      phi += varied ? 0.05 + 0.004 * std::sin(i * 0.013) : 0.05;
      x += varied ? kAdvance + 0.1 * std::sin(i * 0.0071) : kAdvance;
    }
    const double eye_radius = varied ? 75 + 3 * std::sin(i * 0.0031) : 75;
    const double c[3] = {x, 50 * std::sin(phi), 50 * std::cos(phi)};
    const double e[3] = {x + 5, eye_radius * std::sin(phi + 0.3), eye_radius * std::cos(phi + 0.3)};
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

// Whether two files hold the same bytes, read a block at a time.
bool same_bytes(const std::string& a, const std::string& b) {
  std::ifstream first(a, std::ios::binary);
  std::ifstream second(b, std::ios::binary);
  if (!first || !second) return false;
  std::vector<char> x(1 << 16);
  std::vector<char> y(1 << 16);
  for (;;) {
    first.read(x.data(), static_cast<std::streamsize>(x.size()));
    second.read(y.data(), static_cast<std::streamsize>(y.size()));
    if (first.gcount() != second.gcount() ||
        !std::equal(x.begin(), x.begin() + first.gcount(), y.begin()))
      return false;
    if (first.gcount() == 0) return true;
  }
}

// The value on an axis's output grid, halves away from zero.
double on_grid(double value, double resolution) {
  return std::round(value * resolution) / resolution;
}

// Appends v with the given decimals, as the machine's F formats write it
// once the blanks are squeezed out: its digits from the system's own F
// digits (fewer instructions than std::to_chars, which takes over only
// where they do not reach), the whole part, the point and the decimals.
char* put_fixed(char* p, char* end, double v, int decimals) {
  const std::optional<std::uint64_t> digits = fixed_point_digits(v, decimals);
  if (!digits) return std::to_chars(p, end, v, std::chars_format::fixed, decimals).ptr;
  std::uint64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  if (std::signbit(v)) *p++ = '-';
  p = std::to_chars(p, end, *digits / scale).ptr;
  *p++ = '.';
  std::uint64_t rest = *digits % scale;
  for (char* q = p + decimals; q != p;) {
    *--q = static_cast<char>('0' + rest % 10);
    rest /= 10;
  }
  return p + decimals;
}

// The numbers of a record line, each converted once with std::from_chars:
// the first `wanted` blank-separated fields must each read whole and be
// finite; what follows them is not read.
bool read_fields_from_chars(std::string_view line, double* values, int wanted) {
  const char* p = line.data();
  const char* const end = p + line.size();
  for (int i = 0; i < wanted; ++i) {
    while (p < end && *p == ' ') ++p;
    const auto [next, error] = std::from_chars(p, end, values[i]);
    if (error != std::errc() || (next < end && *next != ' ') || !std::isfinite(values[i]))
      return false;
    p = next;
  }
  return true;
}

// The numbers of a record line, each converted once with the system's own
// reader of plain numbers, the fastest conversion measured: the first
// `wanted` blank-separated fields must each read whole and be finite, as the
// system checks every field a point record carries (a malformed direction or
// free length is refused); what follows them is not read.
bool read_fields(std::string_view line, double* values, int wanted) {
  if (free_form_detail::plain_numbers(line.data(), line.data() + line.size(), values,
                                      static_cast<std::size_t>(wanted)) == nullptr)
    return false;
  return std::all_of(values, values + wanted, [](double v) { return std::isfinite(v); });
}

// The buffers of the floor: the payout read, the program written and the
// velocity records set aside. 64 KB each made it fastest in a first run (a
// fresh process) of 200,000 points, against 16 KB, 256 KB and 1 MB: a
// megabyte costs a thousand page faults, 16 KB more calls.
constexpr std::size_t kFloorReadBuffer = std::size_t{1} << 16;
constexpr std::size_t kFloorWriteBuffer = std::size_t{1} << 16;
constexpr std::size_t kFloorVelocityBuffer = std::size_t{1} << 16;

// The feed of each move and its velocity record, as every run must work
// them out for the benchmark machine (feed by path length at the winding
// feed, every axis's maximum speed 100000, no acceleration stage, no feed
// clamp): the move's time is its path length over the feed, made longer
// where an axis would pass its maximum speed; the record (the winding time
// before the move, its time and each axis's share of its maximum speed)
// goes through a buffer to a scratch file with no name in the temporary
// folder, and each axis's peak share is kept. read_back() reads the records
// once, as the velocity graph must, for their count, last time and extreme
// shares.
class FloorFeed {
 public:
  FloorFeed()
      : fd_(::open(std::filesystem::temp_directory_path().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC,
                   0600)),
        capacity_(std::max<std::size_t>(1, kFloorVelocityBuffer / sizeof(Record))),
        buffer_(new Record[capacity_]) {}
  ~FloorFeed() {
    if (fd_ >= 0) ::close(fd_);
  }
  FloorFeed(const FloorFeed&) = delete;
  FloorFeed& operator=(const FloorFeed&) = delete;

  // The feed of a move of the given increments (internal axis order).
  double move(const std::array<double, 6>& s) {
    constexpr double kWindFeed = 5000;
    constexpr double kMaxSpeed = 100000;
    double squares = 0;
    for (const double v : s) squares += v * v;
    const double path = std::sqrt(squares);
    if (path < 1e-4) return kWindFeed;
    double t = path / kWindFeed;
    double ratio = 0;
    for (const double v : s) ratio = std::max(ratio, std::fabs(v) / (t * kMaxSpeed));
    if (ratio > 1) t *= ratio;
    t = path / (path / t);  // the feed as the clamp gives it back
    Record& r = buffer_[used_++];
    r.time_before = winding_time_;
    r.move_time = t;
    for (std::size_t i = 0; i < 6; ++i) {
      r.fractions[i] = s[i] / (kMaxSpeed * t);
      peaks_[i] = std::max(peaks_[i], std::fabs(r.fractions[i]) * 100);
    }
    winding_time_ += t;
    if (used_ == capacity_) flush();
    return path / t;
  }

  // The scan of the velocity graph over every record: a sum of what it
  // found, so that nothing is left out.
  double read_back() {
    flush();
    double v_max = -1;
    double v_min = 1;
    double last = 0;
    long count = 0;
    for (off_t at = 0;;) {
      const ssize_t n = fd_ < 0 ? 0 : ::pread(fd_, buffer_.get(), capacity_ * sizeof(Record), at);
      if (n <= 0) break;
      at += n;
      const std::size_t records = static_cast<std::size_t>(n) / sizeof(Record);
      for (std::size_t k = 0; k < records; ++k) {
        for (const double f : buffer_[k].fractions) {
          v_max = std::max(v_max, f);
          v_min = std::min(v_min, f);
        }
        last = buffer_[k].time_before;
      }
      count += static_cast<long>(records);
    }
    return v_max + v_min + last + static_cast<double>(count) + peaks_[0];
  }

 private:
  struct Record {
    double time_before;
    double move_time;
    std::array<double, 6> fractions;
  };
  void flush() {
    if (used_ > 0 && fd_ >= 0 &&
        ::write(fd_, buffer_.get(), used_ * sizeof(Record)) !=
            static_cast<ssize_t>(used_ * sizeof(Record)))
      std::fprintf(stderr, "floor: a velocity record did not write\n");
    used_ = 0;
  }

  int fd_;
  std::size_t capacity_;
  std::unique_ptr<Record[]> buffer_;
  std::size_t used_ = 0;
  double winding_time_ = 0;
  std::array<double, 6> peaks_{};
};

// The NC program of the floor from the eye points, which next_eye gives in
// file order (false when there is none more), and the winding's total
// rotation (radians): the eye of each point turned into the machine's plane
// gives the mandrel rotation and the carriage, cross-feed and vertical
// positions, on each axis's output grid; the increments of every move that
// turns the mandrel are written as the machine's NC lines (its fields, line
// numbers and feed), the last move closing the winding's total rotation;
// then the lines of the sub program's end and of the main program, and the
// file goes to the disk before it is closed. Returns the mandrel's sum.
template <class NextEye>
double write_floor_program(const std::string& program, int points, double total,
                           NextEye&& next_eye) {
  constexpr double kAngleFactor = kDegreesPerRadian;
  constexpr std::array<double, 4> kResolution{1e3, 1e3, 1e3, 1e4};  // A, X, Y (F12.3), Z (F15.4)
  constexpr std::array<int, 4> kDecimals{3, 3, 3, 4};
  constexpr double kSmallMove = 0.001;
  constexpr int kLineNumberMax = 9999;
  // The rotation as the run keeps it: in degrees, then back.
  const double total_rotation = total * kDegreesPerRadian / kDegreesPerRadian;

  std::FILE* out = std::fopen(program.c_str(), "wb");
  if (!out) return 0;
  // A buffer of its own: given none, the C library ignores the size asked for
  // and writes the program 4 KB at a time. Not zeroed first: nothing reads
  // what the writes have not filled.
  const std::unique_ptr<char[]> buffer(new char[kFloorWriteBuffer]);
  std::setvbuf(out, buffer.get(), _IOFBF, kFloorWriteBuffer);
  FloorFeed feed;
  std::fputs("O0001\n", out);
  std::array<double, 4> last{};
  std::array<double, 4> start{};
  double previous_theta = 0;
  double sum_mandrel = 0;
  int line_number = 0;
  bool first_move = true;
  char text[256];
  char* const text_end = text + sizeof text;
  double e[6];  // room for as many as read_numbers takes
  for (int k = 1; k <= points && next_eye(e); ++k) {
    const double theta =
        -(e[1] == 0.0 ? (e[2] >= 0.0 ? std::numbers::pi / 2 : -std::numbers::pi / 2)
                      : std::atan2(e[2], e[1]));
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    if (k > 1) {
      double d = theta - previous_theta;
      if (std::fabs(d) > std::numbers::pi) d -= std::copysign(2 * std::numbers::pi, d);
      sum_mandrel += d;
    }
    previous_theta = theta;
    const bool last_point = k == points;
    std::array<double, 4> values{kAngleFactor * sum_mandrel, e[0], e[1] * c - e[2] * s,
                                 e[2] * c + e[1] * s};
    if (k == 1) {
      for (std::size_t j = 0; j < 4; ++j) start[j] = last[j] = on_grid(values[j], kResolution[j]);
      continue;
    }
    if (last_point) values[0] = total_rotation * kAngleFactor + start[0];
    std::array<double, 4> increments{};
    int moving = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      // The move between the two values on their grid, so that the moves
      // written add up to the values on the grid.
      increments[j] =
          (std::round(values[j] * kResolution[j]) - std::round(last[j] * kResolution[j])) /
          kResolution[j];
      if (std::fabs(increments[j]) < kSmallMove)
        increments[j] = 0;
      else
        ++moving;
    }
    if (!last_point && (moving == 0 || increments[0] == 0)) continue;
    line_number = line_number == 0 || line_number >= kLineNumberMax ? 1 : line_number + 1;
    char* p = text;
    *p++ = 'N';
    p = std::to_chars(p, text_end, line_number).ptr;
    p = std::copy_n(first_move ? " G91" : " G01", 4, p);
    constexpr std::string_view kLetters[4] = {" A", " X", " Y", " Z"};
    for (std::size_t j = 0; j < (last_point ? 2 : 4); ++j) {
      p = std::copy_n(kLetters[j].data(), 2, p);
      // A move held back above is zero and its word stays empty; every
      // other is at least one output step and is written.
      if (increments[j] != 0) p = put_fixed(p, text_end, increments[j], kDecimals[j]);
    }
    p = std::copy_n(last_point ? " F" : " B C F", last_point ? 2 : 6, p);
    p = put_fixed(p, text_end,
                  feed.move({increments[0], increments[1], increments[2], increments[3], 0, 0}), 4);
    *p++ = '\n';
    // The file is this thread's alone: no lock taken a line.
    fwrite_unlocked(text, 1, static_cast<std::size_t>(p - text), out);
    for (std::size_t j = 0; j < 4; ++j)
      if (increments[j] != 0) last[j] = on_grid(values[j], kResolution[j]);
    first_move = false;
  }
  char* p = text;
  p = std::copy_n("M99\nG90 A", 9, p);
  constexpr std::string_view kStartLetters[4] = {"", " X", " Y", " Z"};
  for (std::size_t j = 0; j < 4; ++j) {
    p = std::copy_n(kStartLetters[j].data(), kStartLetters[j].size(), p);
    p = put_fixed(p, text_end, start[j], kDecimals[j]);
  }
  p = std::copy_n(" F", 2, p);
  p = put_fixed(p, text_end, 0.0, 4);
  p = std::copy_n("\nM98 P0001\nM30\n", 15, p);
  std::fwrite(text, 1, static_cast<std::size_t>(p - text), out);
  if (std::fflush(out) == 0) ::fsync(::fileno(out));
  std::fclose(out);
  return sum_mandrel + feed.read_back();
}

// Steps over the payout's header lines.
void skip_header(LineFile& file) {
  std::string_view line;
  for (int i = 0; i < kHeaderLines && file.next(line); ++i) {
  }
}

// The change of a fibre point's angle about the axis from the one before,
// the shorter way round.
double turn(double previous, double angle) {
  double d = previous - angle;
  if (std::abs(d) > std::numbers::pi) d -= std::copysign(2 * std::numbers::pi, d);
  return d;
}

// The floor: what any post-processor of this file for the benchmark machine
// (mandrel A, carriage X, cross-feed Y, vertical Z; no eye roll or yaw) must
// do, streaming the payout through a fixed buffer twice as a program that
// keeps nothing between the passes does. The first pass converts every field
// of every point record that the system checks (fibre point, direction, eye
// point and free length: ten numbers a point), once each, before anything is
// written, summing the winding's total rotation (the angle of each fibre
// point about the axis); the second converts the eye point of each record
// again, and the program is written from them. Returns a sum of what was
// read, so that nothing is left out.
double run_floor(const std::string& payout, const std::string& program) {
  double total = 0;
  double checked = 0;
  int points = 0;
  {
    LineFile file(payout, kFloorReadBuffer);
    std::string_view line;
    skip_header(file);
    double previous = 0;
    while (file.next(line)) {
      double first[6];
      double second[4];
      if (!read_fields(line, first, 6) || !file.next(line) || !read_fields(line, second, 4)) break;
      const double angle = std::atan2(first[2], first[1]);
      if (points > 0) total += turn(previous, angle);
      previous = angle;
      ++points;
      checked += first[3] + first[4] + first[5] + second[0] + second[1] + second[2] + second[3];
    }
  }
  LineFile file(payout, kFloorReadBuffer);
  std::string_view line;
  skip_header(file);
  const double sum = write_floor_program(program, points, total, [&](double* e) {
    return file.next(line) && file.next(line) && read_fields(line, e, 3);
  });
  return total + sum + checked;
}

// The earlier, lower floor: it reads the payout twice and converts only the
// three numbers of each line it uses (the fibre point in the first pass, the
// eye point in the second), with the system's free-form reader.
double run_three_field_floor(const std::string& payout, const std::string& program) {
  double total = 0;
  int points = 0;
  {
    LineFile file(payout, kFloorReadBuffer);
    std::string_view line;
    skip_header(file);
    double previous = 0;
    while (file.next(line)) {
      double c[6];
      if (!read_numbers(line, c, 3)) break;
      const double angle = std::atan2(c[2], c[1]);
      if (points > 0) total += turn(previous, angle);
      previous = angle;
      ++points;
      if (!file.next(line)) break;
    }
  }
  LineFile file(payout, kFloorReadBuffer);
  std::string_view line;
  skip_header(file);
  const double sum = write_floor_program(program, points, total, [&](double* e) {
    return file.next(line) && file.next(line) && read_numbers(line, e, 3);
  });
  return total + sum;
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

// The machine, the mandrel and the payout file of one size, in folder.
bool write_files(const std::filesystem::path& folder, int points,
                 Winding winding = Winding::helix) {
  std::ofstream(folder / "TUBE.MND") << kMandrel;
  std::ofstream(folder / "bench.sm") << kMachine;
  write_payout((folder / "HELIX.PAY").string(), points, winding);
  return std::filesystem::exists(folder / "HELIX.PAY");
}

// A session with the machine loaded, as the program holds it from its
// start, on the files of a folder.
class Post {
 public:
  explicit Post(std::filesystem::path folder) : folder_(std::move(folder)) {
    session_.program.current_folder = folder_.string();
    std::FILE* config = std::fopen((folder_ / "bench.sm").c_str(), "rb");
    loaded_ = config && read_sm_file(session_, config) == 0;
  }
  Post(const Post&) = delete;
  Post& operator=(const Post&) = delete;

  bool loaded() const { return loaded_; }
  std::string payout() const { return (folder_ / "HELIX.PAY").string(); }
  std::string program() const { return (folder_ / "HELIX.PRG").string(); }
  std::string floor_program() const { return (folder_ / "FLOOR.PRG").string(); }
  std::string three_field_program() const { return (folder_ / "FLOOR3.PRG").string(); }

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
  platform::fake::FakeHost host_;
  Session session_{host_};
  bool loaded_ = false;
};

// A folder with the files of one size, and the session on them; removed at
// the end.
class Bench {
 public:
  explicit Bench(int points, Winding winding = Winding::helix)
      : folder_(std::filesystem::temp_directory_path() /
                ("wyndra_post_bench_" + std::to_string(::getpid()) + "_" + std::to_string(points))),
        saved_(std::filesystem::current_path()) {
    std::filesystem::create_directories(folder_);
    std::filesystem::current_path(folder_);
    write_files(folder_, points, winding);
    post_.emplace(folder_);
  }
  ~Bench() {
    post_.reset();
    std::filesystem::current_path(saved_);
    std::filesystem::remove_all(folder_);
  }
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

  Post& operator*() { return *post_; }
  Post* operator->() { return &*post_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path saved_;
  std::optional<Post> post_;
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

void post_process_against_floors(benchmark::State& state, Winding winding) {
  Bench bench(static_cast<int>(state.range(0)), winding);
  if (!bench->loaded()) return state.SkipWithError("machine configuration has errors");
  const bool peak_reset = reset_peak_rss();
  const long rss_start = status_kb("VmRSS:");
  double post_seconds = 0;
  double floor_seconds = 0;
  double three_field_seconds = 0;
  bool compared = false;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const bool written = bench->post_process();
    post_seconds += seconds_since(start);
    state.PauseTiming();
    if (!written) {
      state.SkipWithError("the post-processor wrote no program");
      break;
    }
    const auto floor_start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(run_floor(bench->payout(), bench->floor_program()));
    floor_seconds += seconds_since(floor_start);
    const auto three_start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(run_three_field_floor(bench->payout(), bench->three_field_program()));
    three_field_seconds += seconds_since(three_start);
    if (!compared) {
      compared = true;
      if (!same_bytes(bench->floor_program(), bench->program()) ||
          !same_bytes(bench->three_field_program(), bench->program())) {
        state.SkipWithError("a floor wrote another program");
        break;
      }
    }
    state.ResumeTiming();
  }
  report_memory(state, peak_reset, rss_start);
  if (floor_seconds > 0) state.counters["floor_ratio"] = post_seconds / floor_seconds;
  if (three_field_seconds > 0)
    state.counters["three_field_floor_ratio"] = post_seconds / three_field_seconds;
}

void BM_PostProcessHelix(benchmark::State& state) {
  post_process_against_floors(state, Winding::helix);
}
void BM_PostProcessVaried(benchmark::State& state) {
  post_process_against_floors(state, Winding::varied);
}

void BM_PostProcessFloor(benchmark::State& state) {
  Bench bench(static_cast<int>(state.range(0)));
  if (!bench->loaded() || !bench->post_process())
    return state.SkipWithError("the post-processor wrote no program");
  const bool peak_reset = reset_peak_rss();
  const long rss_start = status_kb("VmRSS:");
  for (auto _ : state) benchmark::DoNotOptimize(run_floor(bench->payout(), bench->floor_program()));
  report_memory(state, peak_reset, rss_start);
  if (!same_bytes(bench->floor_program(), bench->program()))
    state.SkipWithError("the floor wrote another program");
}

// What converting the ten fields of a point record (the fibre point,
// direction, eye point and free length) costs each way, the payout of
// 200,000 points held in memory: the floor takes the fastest. Arg 0:
// std::from_chars, 1: the system's reader of plain numbers, 2: its free-form
// reader of a line.
void BM_PayoutFieldConversion(benchmark::State& state) {
  constexpr int kPoints = 200000;
  Bench bench(kPoints);
  const std::string text = bench::whole_file(bench->payout());
  std::vector<std::string_view> lines;
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    lines.emplace_back(text.data() + at, end - at);
  if (lines.size() != kHeaderLines + 2 * static_cast<std::size_t>(kPoints))
    return state.SkipWithError("the payout has another length");
  using Reader = bool (*)(std::string_view, double*, int);
  constexpr std::array<Reader, 3> kReaders{read_fields_from_chars, read_fields, read_numbers};
  const Reader reader = kReaders[static_cast<std::size_t>(state.range(0))];
  for (auto _ : state) {
    double sum = 0;
    for (std::size_t i = kHeaderLines; i + 1 < lines.size(); i += 2) {
      double first[6];
      double second[6];
      if (!reader(lines[i], first, 6) || !reader(lines[i + 1], second, 4))
        return state.SkipWithError("a record did not read");
      sum += first[0] + first[3] + second[0] + second[3];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPoints * 10);
  state.SetLabel(std::array{"from_chars", "plain numbers", "free form"}[state.range(0)]);
}

BENCHMARK(BM_PostProcessHelix)
    ->Arg(50000)
    ->Arg(200000)
    ->Arg(kLargestSize)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostProcessVaried)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostProcessFloor)
    ->Arg(50000)
    ->Arg(200000)
    ->Arg(kLargestSize)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_PayoutFieldConversion)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The menu command's first run in a fresh process, the machine loaded as at
// start-up, and each floor's.
// BM_PostProcessVaried/<points>/first_run does the same on the varied
// winding, where no move repeats the one before.
bool register_first_runs() {
  const std::pair<Winding, int> cases[] = {{Winding::helix, 50000},
                                           {Winding::helix, 200000},
                                           {Winding::helix, kLargestSize},
                                           {Winding::varied, 50000},
                                           {Winding::varied, 200000}};
  for (const auto& one : cases) {
    const Winding winding = one.first;
    const int points = one.second;
    bench::register_first_run(
        {.name = std::string(winding == Winding::helix ? "BM_PostProcessHelix/"
                                                       : "BM_PostProcessVaried/") +
                 std::to_string(points),
         .variants = {"command", "floor", "three_field_floor"},
         .prepare =
             [points, winding](const std::filesystem::path& folder) {
               return write_files(folder, points, winding);
             },
         .run =
             [](bench::FirstRun& run) {
               Post post(run.folder());
               if (!post.loaded()) return run.fail("machine configuration has errors");
               if (run.variant() == "command") return run.time([&] { return post.post_process(); });
               const bool three = run.variant() == "three_field_floor";
               run.time([&] {
                 const std::string out = three ? post.three_field_program() : post.floor_program();
                 benchmark::DoNotOptimize(three ? run_three_field_floor(post.payout(), out)
                                                : run_floor(post.payout(), out));
                 return true;
               });
             }});
  }
  return true;
}
const bool first_runs_registered = register_first_runs();

}  // namespace
}  // namespace wyndra
