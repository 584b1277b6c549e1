#pragma once

#include <array>
#include <span>
#include <vector>

namespace wyndra {

struct Session;
struct PayoutRun;

// The six axis values of one payout point for the merge: mandrel rotation,
// eye roll and eye yaw (radians), then carriage, cross-feed and vertical.
using MergeAxes = std::array<double, 6>;

// The "ANR05" runs of a payout: points along which the mandrel and the
// carriage move in a fixed ratio while the other axes stay nearly still.
struct MergeRuns {
  // Per point (index 0 is point 1): the count its run record carries, the
  // run's length plus one, or 0 when no run starts there.
  std::vector<long long> run_count;
  int merged = 0;  // points flagged
};

// Finds the runs from the axis values of the points, given one at a time
// in order, keeping only a flag a point.
class MergeRunFinder {
 public:
  explicit MergeRunFinder(std::size_t points) { flagged_.reserve(points); }
  void add(const MergeAxes& axes);
  MergeRuns finish() const;

 private:
  MergeAxes last_{};
  double previous_ratio_ = 0;
  std::vector<char> flagged_;
};

// Finds the runs from the axis values of points 1..N.
MergeRuns find_merge_runs(std::span<const MergeAxes> axes);

// Writes the payout file from the points the eye placement left in the fibre
// path store: with ask_name 1 the name is chosen in the payout file dialog
// (asked again when the file cannot be made), otherwise payout_file_name is
// written as it is; then the header, and the point records with the run
// records before each run and the hoop markers after point 1 and the hoop
// record. axes holds the merge values of the points (empty: no runs).
// A run of more points than a payout holds is refused with their count
// before anything is asked or written (-1).
// Returns 0; -1 after message 26 when the file cannot be made without the
// dialog, when the dialog is cancelled, or when a record does not write;
// -2 after message 28 when the file does not close whole.
int write_payout_output(Session& session, const PayoutRun& run, int ask_name,
                        std::span<const MergeAxes> axes);
// The same with the runs found beforehand.
int write_payout_file(Session& session, const PayoutRun& run, int ask_name, const MergeRuns& runs);

}  // namespace wyndra
