#include "post/run/run_stretches.h"

#include <cmath>
#include <limits>

#include "base/rounding.h"
#include "post/run/axis_grid.h"

namespace wyndra {
namespace {

struct AxisDrift {
  bool drifts = false;
  double start = 0;      // steps off the exact start
  double per_run = 0;    // steps a run adds
  double corrected = 0;  // steps the corrections so far moved it

  // Steps off the exact demand after `runs` runs.
  double off(long long runs) const {
    return start + static_cast<double>(runs) * per_run + corrected;
  }
  bool past(long long runs) const { return std::fabs(off(runs)) > kHalfStep; }
  // The first run count after `done` that leaves the axis past half a step.
  long long next_past(long long done) const {
    if (!drifts) return std::numeric_limits<long long>::max();
    const double edge = per_run > 0 ? kHalfStep : -kHalfStep;
    const double before = (edge - start - corrected) / per_run;
    if (!(before < 1e18)) return std::numeric_limits<long long>::max();
    long long runs =
        before < static_cast<double>(done) ? done + 1 : static_cast<long long>(before) + 1;
    // The division may land a run either side of the edge.
    while (runs > done + 1 && past(runs - 1)) --runs;
    while (!past(runs)) ++runs;
    return runs;
  }
};

std::array<AxisDrift, kAxisCount> drifts_of(const RunMotion& motion) {
  std::array<AxisDrift, kAxisCount> axes{};
  for (std::size_t j = 0; j < axes.size(); ++j) {
    const double resolution = motion.resolution[j];
    const double per_run = (motion.grid_motion[j] - motion.exact_motion[j]) * resolution;
    axes[j].start = motion.start_offset[j] * resolution;
    axes[j].per_run = per_run;
    // A drift within the sums' noise would take a million runs to pass a
    // step; counted, a start on the half step would get a correction of it.
    axes[j].drifts = std::isfinite(per_run) && std::isfinite(axes[j].start) &&
                     std::fabs(per_run) > kTurnNoise && std::fabs(per_run) < 1;
  }
  return axes;
}

}  // namespace

std::vector<RunStretch> plan_run_stretches(long long runs, const RunMotion& motion,
                                           std::size_t most) {
  std::array<AxisDrift, kAxisCount> axes = drifts_of(motion);
  std::vector<RunStretch> stretches;
  long long done = 0;
  while (done < runs) {
    long long next = runs + 1;
    for (const AxisDrift& axis : axes) next = std::min(next, axis.next_past(done));
    RunStretch stretch;
    stretch.runs = std::min(next, runs) - done;
    if (next <= runs) {
      for (std::size_t j = 0; j < axes.size(); ++j) {
        if (!axes[j].drifts || !axes[j].past(next)) continue;
        const long long steps = -round_half_away(axes[j].off(next));
        axes[j].corrected += static_cast<double>(steps);
        stretch.correction[j] = static_cast<double>(steps) / motion.resolution[j];
      }
    }
    if (stretches.size() == most) return {};
    stretches.push_back(stretch);
    done += stretch.runs;
  }
  return stretches;
}

StretchAxes uncorrected_drift(long long runs, const RunMotion& motion) {
  const std::array<AxisDrift, kAxisCount> axes = drifts_of(motion);
  StretchAxes off{};
  for (std::size_t j = 0; j < axes.size(); ++j)
    if (axes[j].drifts) off[j] = axes[j].off(runs);
  return off;
}

double lagging_run_end(double end, double start, double exact, double last, double resolution) {
  for (const double value : {end, start, last})
    if (value_fit(value, resolution) != GridFit::fits) return end;
  if (exact == 0 || !std::isfinite(exact)) return end;
  const long long sense = exact > 0 ? 1 : -1;
  const long long to = round_half_away(end * resolution);
  const double turn = static_cast<double>(to - round_half_away(start * resolution));
  if ((turn - exact * resolution) * static_cast<double>(sense) <= kTurnNoise) return end;
  const long long lag = to - sense;
  if ((lag - round_half_away(last * resolution)) * sense < 0) return end;
  return static_cast<double>(lag) / resolution;
}

}  // namespace wyndra
