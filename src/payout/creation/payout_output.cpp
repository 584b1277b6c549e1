/*
 * Turns the payout points left in the session's fibre path store into a payout file.
 * MergeRunFinder takes the axis values one point at a time, in path order, and flags the points
 * that carry on a steady motion; finish then gathers neighbouring flags into runs.
 * write_payout_file writes the header, then each point record with its run and hoop annotations,
 * and commits the file last, so an early return leaves it uncommitted. write_payout_output joins
 * the two halves.
 */
#include "payout/creation/payout_output.h"

#include <cmath>
#include <string>
#include <string_view>

#include "base/angle_constants.h"
#include "base/file_save.h"
#include "base/named_file_warnings.h"
#include "base/select_file.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "payout/creation/payout_run.h"
#include "payout/payout_point_limit.h"
#include "payout/payout_writer.h"

namespace wyndra {
namespace {

constexpr int kMsgCannotOpen = 26;
constexpr int kMsgCloseError = 28;
constexpr int kMsgWriteError = 29;  // "Error writing to payout file"
constexpr int kPayoutFileKind = 5;
constexpr int kNameCapacity = 30;
// One limit serves both the angle steps in radians and the linear steps.
constexpr double kStillLimit = 0.15;
constexpr double kRatioTolerance = 0.015;
constexpr std::string_view kHoopMarker = "ANR08 ; previous point was hoop point";

bool moves(double d) {
  return std::abs(d) > kStillLimit;
}

// Opens the payout file: chosen in the dialog (again after a file that
// cannot be made) or named by payout_file_name. False when it is not open.
bool open_payout(Session& session, FileSave& pay, int ask_name) {
  std::string& name = session.program.payout_file_name;
  for (;;) {
    if (ask_name == 1) {
      int length = static_cast<int>(name.size());
      int status = 0;
      select_file(session, kPayoutFileKind, 0, name, kNameCapacity, length, ".PAY", 1, status);
      if (status < 0) return false;
    }
    if (pay.open(name)) return true;
    payout_file_warning(session, kMsgCannotOpen);
    if (ask_name != 1) return false;
  }
}

std::string without_leading_blanks(std::string_view name) {
  const auto start = name.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string() : std::string(name.substr(start));
}

}  // namespace

// A flag describes the step from the point before, so the first point has none and points must
// arrive in order.
void MergeRunFinder::add(const MergeAxes& axes) {
  char flag = 0;
  if (!flagged_.empty()) {
    MergeAxes d{};
    for (std::size_t j = 0; j < 6; ++j) d[j] = axes[j] - last_[j];
    // Takes an angle step the short way round: from 3.1 to -3.1 the raw step is -6.2, which
    // becomes about 0.083. Without this, crossing pi would count as a large move.
    for (std::size_t j = 0; j < 3; ++j)
      if (std::abs(d[j]) > kPi) d[j] -= d[j] > 0.0 ? kTwoPi : -kTwoPi;
    if (moves(d[0]) && moves(d[3]) && !moves(d[1]) && !moves(d[2]) && !moves(d[4]) &&
        !moves(d[5])) {
      // The test above has shown that d[3] is not near zero, so the division holds. The ratio is
      // compared with that of the step before, not with the run's first: turns of 0.5 with
      // carriage steps of 10 and 10.1 give 0.05 and 0.0495, close enough to flag the second point.
      const double ratio = d[0] / d[3];
      if (std::abs(ratio - previous_ratio_) < kRatioTolerance) flag = 1;
      previous_ratio_ = ratio;
    } else {
      previous_ratio_ = 0;
    }
  }
  flagged_.push_back(flag);
  last_ = axes;
}

// Flags 0 0 1 1 1 0 give one run: run_count[2] is 4, the other counts are 0 and merged is 3.
MergeRuns MergeRunFinder::finish() const {
  MergeRuns runs;
  const std::size_t n = flagged_.size();
  runs.run_count.assign(n, 0);
  for (std::size_t i = 0; i < n;) {
    if (!flagged_[i]) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end + 1 < n && flagged_[end + 1]) ++end;
    const auto length = static_cast<long long>(end - i + 1);
    runs.run_count[i] = length + 1;
    runs.merged += static_cast<int>(length);
    i = end + 1;
  }
  return runs;
}

MergeRuns find_merge_runs(std::span<const MergeAxes> axes) {
  MergeRunFinder finder(axes.size());
  for (const MergeAxes& a : axes) finder.add(a);
  return finder.finish();
}

int write_payout_output(Session& session, const PayoutRun& run, int ask_name,
                        std::span<const MergeAxes> axes) {
  return write_payout_file(session, run, ask_name, find_merge_runs(axes));
}

int write_payout_file(Session& session, const PayoutRun& run, int ask_name, const MergeRuns& runs) {
  // Refused before the file is opened: the viewer and the post-processor
  // could not read it back.
  if (!payout_points_fit(session, "the fibre path", run.point_count)) return -1;
  FileSave pay(session);
  if (!open_payout(session, pay, ask_name)) return -1;

  MandrelState& mandrel = session.mandrel;
  // The blanks are stripped in the session itself, not just in the header; a name of blanks alone
  // becomes empty.
  mandrel.mandrel_file_name = without_leading_blanks(mandrel.mandrel_file_name);
  const PayoutState& path = session.payout;
  const int n = run.point_count;
  PayoutHeader header;
  header.no_passes = path.no_passes;
  header.clearance = session.payout.file.payout_clearance;
  header.band_width = path.band_width;
  header.angt = run.rotation_per_circuit;
  header.point_count = n;
  header.mandrel_name = mandrel.mandrel_file_name;
  header.mesh_mandrel = mandrel.mesh_mandrel;
  header.type = session.program.winding_type;
  header.circuit_fibre_length = session.payout.build_up.circuit_fibre_length;
  if (!RHED(session, pay, header, nullptr)) return -1;

  text_window_write(session, fill_xxx_int("Initial Points : xxx", "(i0)", n));
  text_window_write(session, fill_xxx_int("Merged Points  : xxx", "(i0)", runs.merged));

  for (int i = 1; i <= n; ++i) {
    const auto slot = static_cast<std::size_t>(i);
    // Path slots count from 1 and run_count from 0. The size check lets a short or empty run_count
    // through: those points get no run record.
    if (slot <= runs.run_count.size() && runs.run_count[slot - 1] > 0)
      write_run_length_annotation(session, pay, runs.run_count[slot - 1]);
    int status = 0;
    write_pay_record(session, pay, path.path_xyz[static_cast<std::size_t>(run.eye_base + i)],
                     path.path_xyz[slot], path.path_normal[slot], Vec3{}, path.path_value[slot],
                     session.program.winding_type, status);
    if (status < 0) return -1;
    if (i == 1 || i == run.hoop_record) write_annotation_record(pay, kHoopMarker);
  }
  // Read before the commit, so that an earlier write failure can be told from one that arises
  // while closing.
  const bool failed_before_commit = pay.failed();
  if (!pay.commit()) {
    if (failed_before_commit || is_write_error(pay.error())) {
      payout_file_warning(session, kMsgWriteError);
      return -1;
    }
    payout_file_warning(session, kMsgCloseError);
    return -2;
  }
  // The name kept is the one on disk (an earlier file in other letters).
  session.program.payout_file_name = name_on_disk(pay, session.program.payout_file_name);
  return 0;
}

}  // namespace wyndra
