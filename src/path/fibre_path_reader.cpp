/*
 * Loads a fibre path file into the payout store, together with the mandrel it names. The header
 * gives the winding type and the mandrel name; the mandrel is read in two calls, with the elements
 * per revolution set between them, and only then are the points read, since each is checked
 * against the mandrel's element count. Mesh mandrels have a list of paths, others a single one. A
 * failure shows its message where it is found and passes a negative status up to the caller.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "base/fixed_fields.h"
#include "base/folder_paths.h"
#include "base/free_form.h"
#include "base/log_record.h"
#include "base/record_reader.h"
#include "base/select_file.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/vector_math.h"
#include "base/warnings.h"
#include "mandrel/mandrel_reader.h"
#include "path/fibre_path_file.h"
#include "path/patch_mesh.h"
#include "payout/payout_types.h"

namespace wyndra {
namespace {

constexpr int kNameCapacity = 30;
constexpr std::size_t kFirstPointLength = 160;
constexpr double kDropDistance = 1e-4;
constexpr int kOldFormatType = 16;
constexpr int kMeshElementsPerRev = -22;
constexpr int kMsgFileNotFound = 20;
constexpr int kMsgOldFormat = 21;
constexpr int kMsgTooManyPaths = 22;
constexpr int kMsgTooManyPoints = 23;
constexpr int kMsgInvalidMandrelName = 53;  // "Invalid Mandrel File Name"
constexpr int kMsgReadingFile = 258;

// The records of the file as lines, remembering whether they ran out, so
// that a failed read names the line it was reading.
class FibreLines : public LineSource {
 public:
  explicit FibreLines(RecordReader& records) : records_(records) {}
  std::optional<std::string_view> next_line() override {
    std::string_view line;
    const ReadStatus s = records_.read_record(line);
    if (s == ReadStatus::ok) return line;
    exhausted_ = true;
    return std::nullopt;
  }
  // The next record whole.
  bool whole_line(std::string_view& line) {
    exhausted_ = false;
    const auto next = next_line();
    if (next) line = *next;
    return next.has_value();
  }
  // The line a read that just failed was at: the last one taken, or the
  // one after the end.
  long failed_line() const { return records_.record_number() + (exhausted_ ? 1 : 0); }
  void clear() { exhausted_ = false; }

 private:
  RecordReader& records_;
  bool exhausted_ = false;
};

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// One point as the file gives it.
struct PointRecord {
  int element = 0;
  Vec3 xyz{};
  Vec3 direction{};
  Vec3 normal{};
};

bool finite(const PointRecord& p, bool normals) {
  for (std::size_t i = 0; i < 3; ++i)
    if (!std::isfinite(p.xyz[i]) || !std::isfinite(p.direction[i]) ||
        (normals && !std::isfinite(p.normal[i])))
      return false;
  return true;
}

class FibreLoad {
 public:
  FibreLoad(Session& session, RecordReader& channel)
      : session_(session), path_(session.path), lines_(channel), reader_(lines_) {}
  FibreLoad(const FibreLoad&) = delete;
  FibreLoad& operator=(const FibreLoad&) = delete;

  int run();

 private:
  // Returns -1 so that a caller can report and leave in one statement. The line number is capped
  // before the cast because long may be wider than int.
  int read_error() {
    const long line = lines_.failed_line();
    show_error_text(session_, fill_xxx_int("Error reading path line xxx", "(i0)",
                                           static_cast<int>(std::min<long>(line, 2147483647L))));
    return -1;
  }
  // A read of one or more integers on their own record(s).
  template <class... T>
  bool read_values(T&... values) {
    // Forgets an end met by an earlier read, so that failed_line speaks of this one.
    lines_.clear();
    return reader_.read(values...) == ReadStatus::ok;
  }
  bool read_first_point(PointRecord& p, bool& normals);
  bool read_point(PointRecord& p, bool normals);
  // Goes by magnitude, so with 200 elements -200 to 200 pass, 0 included. Widening first keeps the
  // absolute value of INT_MIN from overflowing.
  bool element_known(int element) const {
    return std::llabs(static_cast<long long>(element)) <= session_.mandrel.element_count;
  }
  Vec3 normal_of(const PointRecord& p, bool normals);
  int read_path(int count);

  Session& session_;
  PathState& path_;
  // Must stay declared before reader_, which is constructed from it; members are initialised in
  // the order of declaration.
  FibreLines lines_;
  FreeFormReader reader_;
  bool patch_normals_ = false;  // the winding type's points lie on mesh patches
};

// Settles whether the path carries normals: ten numbers on the record mean it does, otherwise
// seven must be there. The record is parsed by itself, so a point without a normal cannot fill up
// its missing numbers from the next record. The answer then fixes how many numbers read_point asks
// for in the rest of the path.
bool FibreLoad::read_first_point(PointRecord& p, bool& normals) {
  std::string_view record;
  if (!lines_.whole_line(record)) return false;
  record = record.substr(0, std::min(record.size(), kFirstPointLength));
  auto& d = p.direction;
  auto& x = p.xyz;
  auto& n = p.normal;
  normals = parse_free_form(record, p.element, x[0], x[1], x[2], d[0], d[1], d[2], n[0], n[1],
                            n[2]) == ReadStatus::ok;
  if (!normals &&
      parse_free_form(record, p.element, x[0], x[1], x[2], d[0], d[1], d[2]) != ReadStatus::ok)
    return false;
  return finite(p, normals) && element_known(p.element);
}

bool FibreLoad::read_point(PointRecord& p, bool normals) {
  auto& d = p.direction;
  auto& x = p.xyz;
  auto& n = p.normal;
  const bool read =
      normals ? read_values(p.element, x[0], x[1], x[2], d[0], d[1], d[2], n[0], n[1], n[2])
              : read_values(p.element, x[0], x[1], x[2], d[0], d[1], d[2]);
  return read && finite(p, normals) && element_known(p.element);
}

// The file's own normal comes first, then that of the mesh patch. A point with neither, such as
// one with element 0 or below on a patch path, gets a zero vector.
Vec3 FibreLoad::normal_of(const PointRecord& p, bool normals) {
  if (normals) return p.normal;
  if (patch_normals_ && p.element >= 1) return patch_normal(session_, patch_number(p.element));
  return {};
}

// Reads one path of count points into the circuit after the last one that
// holds two points or more.
int FibreLoad::read_path(int count) {
  // Circuits of fewer than two points at the end of the table are passed over, so the next path
  // takes their place and their point slots. The first path of a load finds path_count 0 and
  // becomes circuit 1 from slot 1; if it keeps 48 points, the second starts at slot 49.
  int c = std::min(session_.payout.path_count, kCircuitCapacity);
  while (c >= 1 && session_.payout.circuit_table[static_cast<std::size_t>(c)].count < 2) --c;
  const int circuit = c + 1;
  if (circuit > kCircuitCapacity) {
    warning_beep(session_);
    warning_box_by_number(session_, kMsgTooManyPaths);
    return -1;
  }
  const CircuitRecord& before = session_.payout.circuit_table[static_cast<std::size_t>(c)];
  const int first = c >= 1 ? before.first + before.count : 1;
  // Tested with the file's count, before close points are dropped, and in long long because count
  // may be near the int limit.
  if (static_cast<long long>(first) + count - 1 > kPathCapacity) {
    warning_box_by_number(session_, kMsgTooManyPoints);
    log_record(session_, "TOO MANY FIBRE POINTS IN FILE");
    log_record(session_, "", {count, "  POINTS"});
    log_record(session_, "", {kPathCapacity, " ALLOWED"});
    return -1;
  }
  session_.payout.path_count = circuit;
  CircuitRecord& record = session_.payout.circuit_table[static_cast<std::size_t>(circuit)];
  // The count is provisional; it is lowered below to the points really kept.
  record = {first, count};

  PointRecord p;
  bool normals = false;
  if (!read_first_point(p, normals)) return read_error();
  // Set anew by each path, so after a load it tells of the last one.
  path_.file_normals_present = normals ? 1 : 0;
  auto store = [&](int slot) {
    const auto i = static_cast<std::size_t>(slot);
    session_.payout.path_element[i] = p.element;
    session_.payout.path_xyz[i] = p.xyz;
    session_.payout.path_normal[i] = normal_of(p, normals);
  };
  store(first);
  session_.payout.circuit_start_dir[static_cast<std::size_t>(circuit)] = p.direction;

  int last = first;
  for (int j = 2; j <= count; ++j) {
    if (!read_point(p, normals)) return read_error();
    // Measured from the last point kept, not the last one read, so small steps add up: at x = 0,
    // 0.00006 and 0.00012 the second point is dropped and the third is stored.
    if (vec::distance(p.xyz, session_.payout.path_xyz[static_cast<std::size_t>(last)]) <
        kDropDistance)
      continue;
    store(++last);
  }
  record.count = last - first + 1;
  // A path of one point goes on in its start direction.
  path_.step.path_direction =
      last > first
          ? vec::unit(vec::sub(session_.payout.path_xyz[static_cast<std::size_t>(last)],
                               session_.payout.path_xyz[static_cast<std::size_t>(last - 1)]))
          : session_.payout.circuit_start_dir[static_cast<std::size_t>(circuit)];
  return 0;
}

int FibreLoad::run() {
  std::string_view record;
  if (!lines_.whole_line(record)) return read_error();
  const auto type = read_int_field(record, 2, 6);
  if (!type || *type < INT_MIN || *type > INT_MAX) return read_error();
  session_.program.winding_type = static_cast<int>(*type);
  if (!lines_.whole_line(record)) return read_error();
  // The name is taken from the second column on, at most 30 characters. The min keeps substr from
  // throwing on an empty record.
  const std::string_view name = trim(record.substr(std::min<std::size_t>(1, record.size()), 30));
  if (session_.program.winding_type == kOldFormatType) {
    warning_beep(session_);
    warning_box_by_number(session_, kMsgOldFormat);
    return -1;
  }
  // Checked before it is stored, so a refused name leaves mandrel_file_name as it was.
  if (name.empty() || !is_bare_name(name)) {
    warning_beep(session_);
    warning_box_by_number(session_, kMsgInvalidMandrelName);
    return -1;
  }
  MandrelState& mandrel = session_.mandrel;
  mandrel.mandrel_file_name = std::string(name);

  int status = 0;
  int ask = 0;
  read_mnd(session_, 1, ask, status);
  if (status < 0) return status;
  // Type 41 is a mesh winding whatever the first call left in the flag. This has to come before
  // the flag is read, as it decides the layout of the rest of the file.
  if (session_.program.winding_type == 41) mandrel.mesh_mandrel = 1;
  const bool mesh = mandrel.mesh_mandrel == 1;

  session_.payout.path_count = 0;
  int paths = 1;
  int axisymmetric_count = 0;
  if (mesh) {
    if (!read_values(paths)) return read_error();
    // NOELEM has to be set before the second read_mnd call below, which is made with the grid size
    // this file wants.
    mandrel.NOELEM = kMeshElementsPerRev;
  } else {
    int elements = 0;
    if (!read_values(elements, axisymmetric_count) || axisymmetric_count < 1) return read_error();
    mandrel.NOELEM = elements;
  }

  read_mnd(session_, 0, ask, status);
  if (status < 0) return status;
  // The points lie on the elements of the mandrel's grid: a grid not made
  // (its element count prompt cancelled) holds none of them.
  if (!mesh && mandrel.element_count < 1) {
    show_error_text(session_, "No elements per revolution chosen for mandrel " +
                                  mandrel.mandrel_file_name + ": the fibre path is not read");
    return -1;
  }
  // Asked with the type as stored in the file; read_fib_file changes 44 and 45 only after the
  // load.
  patch_normals_ = JPID(session_, kPatchMeshPath, session_.program.winding_type);

  // A path count of zero or less still reads one path.
  for (int p = 1; p <= std::max(paths, 1); ++p) {
    int count = axisymmetric_count;
    if (mesh) {
      int number = 0;
      // The path's number is read only to get past it; read_path picks the circuit.
      if (!read_values(number) || !read_values(count) || count < 1) return read_error();
    }
    if (const int s = read_path(count); s != 0) return s;
  }
  return 0;
}

}  // namespace

void read_fib_file(Session& session, int ask, int& status) {
  status = 0;
  ProgramState& program = session.program;
  if (ask == 1) {
    int length = static_cast<int>(program.fibre_file_name.size());
    select_file(session, kFibreFileKind, 1, program.fibre_file_name, kNameCapacity, length, ".FIB",
                1, status);
    if (status < 0) return;
  }
  const std::string name(trim(program.fibre_file_name));
  // An empty name or one that is not bare is not looked up and ends in the same message as a
  // missing file.
  const auto file =
      is_bare_name(name) && !name.empty() ? find_file_ignoring_case("", name) : std::nullopt;
  if (!file) {
    warning_box_by_number(session, kMsgFileNotFound);
    status = -1;
    return;
  }
  RecordReader channel;
  bool opened = channel.open(*file);
  console_write_msg(session, kMsgReadingFile);
  if (opened) {
    FibreLoad load(session, channel);
    status = load.run();
  } else {
    show_error_text(session, fill_xxx_int("Error reading path line xxx", "(i0)", 1));
    status = -1;
  }
  // Stored types back to the codes the path tools use.
  if (program.winding_type == 44) program.winding_type = 15;
  if (program.winding_type == 45) program.winding_type = 13;
}

}  // namespace wyndra
