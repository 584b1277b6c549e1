#pragma once

// The check of the whole chain: an NC program replayed by the tests' own
// winder (NcReplay) held, point by point, to what the payouts demand of the
// machine, the demands worked out here from the payout's eye and fibre and
// the machine's geometry alone.
//
// The machine is the A-X-Y winder (machine type 5) on a six-axis frame: the
// mandrel turns the eye into the upper half of its Y-Z plane (A), the
// carriage follows the eye along the mandrel (X) and the cross-feed puts it
// at its distance from the axis (Y); the eye roll (B) leans the eye with the
// fibre in that plane, the sign following the way the mandrel turns;
// vertical (Z) and yaw (C) stand still. Each axis value is its offset
// plus its gearing times the quantity (angles in degrees).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../support/nc_replay.h"
#include "../support/numbers.h"
#include "chain_payout.h"
#include "machine_cases.h"

namespace wyndra::testing {

inline constexpr double kChainPi = 3.14159265358979323846;

struct ChainMachine {
  std::string labels = "AXYZBC";
  NcAxes gearing{1, 1, 1, 1, 1, 1};
  NcAxes offsets{};                                       // A X Y Z B C
  NcAxes step{0.001, 0.001, 0.001, 0.001, 0.001, 0.001};  // the output grid of each axis
  // How far a written point may stand off its demand: half a step unless
  // given (a machine that writes no move below some size holds it back).
  std::optional<NcAxes> tolerance;
  double datum = 0;
  double eye_length = 0;
};

// One sub-program call of the main program: the payout it winds and how many
// times the program must run it (control-file repeats times the payout's passes).
struct ChainItem {
  ChainPayout pay;
  int runs = 1;
  // The runs written out one after another in one run of the sub program
  // ("$EXPAND-NC-LOOPS"), not the sub program called once a run.
  bool written_out = false;
};

struct ChainReport {
  NcAxes largest{};        // largest |machine - demand| at a written point, per axis
  NcAxes largest_start{};  // at the items' starts
  NcAxes end_error{};      // at the end of the program
  int points_checked = 0;
  std::vector<std::string> faults;  // the first few
  int fault_count = 0;

  double largest_of(std::size_t axis) const {
    return std::max({largest[axis], largest_start[axis], end_error[axis]});
  }
  std::string summary(const std::string& labels = "AXYZBC") const {
    std::ostringstream out;
    out.precision(6);
    for (std::size_t j = 0; j < 6; ++j)
      out << (j ? " " : "") << labels[j] << " " << std::fixed << largest_of(j);
    return out.str();
  }
};

namespace chain_detail {

inline double wrap(double angle) {
  return std::remainder(angle, 2 * kChainPi);
}

inline double degrees(double radians) {
  return radians * 180.0 / kChainPi;
}

// Payout types whose first point sets the mandrel's angle; the others start
// every payout with the mandrel at its zero.
inline bool keeps_first_angle(int type) {
  for (const int t : {17, 18, 19, 22, 31, 32, 41, 42, 43})
    if (t == type) return true;
  return false;
}

// The mandrel's turn that carries one vector of each point (the fibre's
// contact point, the eye, the fibre's direction) round the axis from the
// first point to the last (radians, the way the mandrel turns: against the
// vector's angle round the axis).
inline double turn_of(const ChainPayout& pay, Vec3 ChainPayout::Point::*vector) {
  double turn = 0;
  for (std::size_t i = 1; i < pay.points.size(); ++i) {
    const Vec3& a = pay.points[i - 1].*vector;
    const Vec3& b = pay.points[i].*vector;
    turn += wrap(std::atan2(a[2], a[1]) - std::atan2(b[2], b[1]));
  }
  return turn;
}

// The mandrel's turn under the fibre.
inline double fibre_turn_of(const ChainPayout& pay) {
  return turn_of(pay, &ChainPayout::Point::fibre);
}

// The mandrel's turn that brings the eyes into the machine's plane.
inline double eye_turn_of(const ChainPayout& pay) {
  return turn_of(pay, &ChainPayout::Point::eye);
}

// On an X,R mandrel the file ends on the mandrel's rotation under the
// fibre, first point to last, so that the circuits advance by the fibre's
// own turn, not the eye's; not a path complete as generated (types 13, 21,
// 27, 45, 47), nor one whose header returns no axis (a dome vessel's
// joining path, an edge winding), which runs once between unlike ends and
// ends where its eye asks.
inline bool ends_on_fibre_turn(const ChainPayout& pay) {
  if (pay.return_flags == std::array<int, 6>{}) return false;
  for (const int t : {13, 21, 27, 45, 47})
    if (t == pay.type) return false;
  return pay.xr_mandrel;
}

// What one payout demands of the machine, point by point, within one run of
// its sub program: A as the mandrel's turn from the first point (unwrapped),
// B as the roll angle (an angle, compared round the circle), the others as
// axis values.
struct Demand {
  std::vector<NcAxes> at;
  double rotation = 0;     // A from the first point to the last (degrees of axis A)
  double start_angle = 0;  // the mandrel's angle at the first point (degrees of axis A)
  int sense = 1;           // the way the mandrel turns over a run
};

inline Demand demand_of(const ChainPayout& pay, const ChainMachine& m) {
  Demand d;
  const std::size_t n = pay.points.size();
  if (n == 0) return d;
  // The way the mandrel turns sets the roll's sign: the fibre's turn round
  // the axis, or, for a payout turned for posting, the eyes' turn into the
  // machine's plane (the turned fibre may circle the axis otherwise).
  const double fibre_turn = fibre_turn_of(pay);
  const double mandrel_turn = pay.turned ? eye_turn_of(pay) : fibre_turn;
  const double roll_sign = mandrel_turn <= 0 ? -1.0 : 1.0;
  double turned = 0;
  double previous = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const ChainPayout::Point& p = pay.points[i];
    // The turn that brings the eye onto +Y of the machine's plane.
    const double theta = -std::atan2(p.eye[2], p.eye[1]);
    turned = i == 0 ? 0.0 : turned + wrap(theta - previous);
    previous = theta;
    const Vec3 eye = turn_x(p.eye, theta);
    const Vec3 fibre = turn_x(p.direction, theta);
    const double roll = roll_sign * std::atan2(std::fabs(fibre[2]), fibre[0]);
    NcAxes axes{};
    axes[0] = m.gearing[0] * degrees(turned);
    axes[1] = (eye[0] + m.datum) * m.gearing[1] + m.offsets[1];
    axes[2] = (eye[1] + m.eye_length) * m.gearing[2] + m.offsets[2];
    axes[3] = m.offsets[3];
    axes[4] = m.offsets[4] + m.gearing[4] * degrees(roll);
    axes[5] = m.offsets[5];
    d.at.push_back(axes);
    if (i == 0) {
      const double first = keeps_first_angle(pay.type) ? theta : 0.0;
      const double angle_offset =
          pay.type == 42 && pay.has("PW-ANGLE-OFFSET") ? pay.var("PW-ANGLE-OFFSET") : 0.0;
      d.start_angle = m.offsets[0] + m.gearing[0] * (degrees(first) - angle_offset);
    }
  }
  if (ends_on_fibre_turn(pay)) d.at[n - 1][0] = m.gearing[0] * degrees(fibre_turn);
  // The axes the payout brings back end where they started.
  for (std::size_t j = 0; j < 6; ++j)
    if (pay.return_flags[j] == 1) d.at[n - 1][j] = d.at[0][j];
  d.rotation = d.at[n - 1][0];
  d.sense = d.rotation < 0 ? -1 : 1;
  return d;
}

inline double on_grid(double value, double step) {
  return std::round(value / step) * step;
}

// A turn on the grid of `step`: to the nearest step, unless that passes
// the turn in its own sense, then a step short.
inline double lagging_turn(double turn, double step) {
  const double nearest = on_grid(turn, step);
  const double sense = turn < 0 ? -1.0 : 1.0;
  return (nearest - turn) * sense > 1e-6 * step ? nearest - sense * step : nearest;
}

}  // namespace chain_detail

// Holds the replayed program to the items' demands; the report gives the
// largest differences found and the faults.
inline ChainReport check_chain(const NcReplay& replay, const std::vector<ChainItem>& items,
                               const ChainMachine& m) {
  using namespace chain_detail;
  ChainReport report;
  const auto fault = [&report](const std::string& text) {
    if (report.faults.size() < 12) report.faults.push_back(text);
    ++report.fault_count;
  };
  const auto turn_of = [&m](std::size_t j) { return 360.0 * std::fabs(m.gearing[j]); };
  // The difference of an axis value from its demand; B and C round the circle.
  const auto difference = [&](std::size_t j, double machine, double demand) {
    double diff = machine - demand;
    if ((j == 4 || j == 5) && turn_of(j) > 0) diff = std::remainder(diff, turn_of(j));
    return std::fabs(diff);
  };
  const auto allowed = [&m](std::size_t j) {
    return m.tolerance ? (*m.tolerance)[j] : 0.5 * m.step[j];
  };
  const auto within = [&](std::size_t j, double diff) {
    return diff <= allowed(j) * (1 + 1e-9) + 1e-9;
  };
  const auto label = [&m](std::size_t j) { return std::string(1, m.labels[j]); };

  const std::vector<NcReplay::Move>& moves = replay.moves();
  const std::vector<int>& counts = replay.call_counts();
  std::size_t next_move = 0;
  int next_call = 1;  // the main program's calls, 1-based
  NcAxes at{};
  int previous_sense = 1;
  // A move of the main program between stretches of runs makes up for
  // their rounding: a step at most on any axis, the mandrel's forward.
  const auto take_corrections = [&](const std::string& where, int sense) {
    while (next_move < moves.size() && moves[next_move].call == 0) {
      const NcReplay::Move& move = moves[next_move++];
      for (std::size_t j = 0; j < 6; ++j)
        if (std::fabs(move.to[j] - move.from[j]) > m.step[j] * (1 + 1e-9) + 1e-9)
          fault(where + ": " + move.line + " corrects " + label(j) + " by more than a step");
      if ((move.to[0] - move.from[0]) * sense < -1e-9)
        fault(where + ": " + move.line + " turns the mandrel back");
      at = move.to;
    }
  };
  for (std::size_t c = 0; c < items.size(); ++c) {
    const ChainItem& item = items[c];
    const std::string where = "item " + std::to_string(c + 1) + " (" + item.pay.name + ")";
    const Demand d = demand_of(item.pay, m);
    if (d.at.empty()) {
      fault(where + ": no points");
      continue;
    }
    // The runs: (call, run within the call) each; the calls of the item run
    // its sub program as often as it must, in stretches or written out once.
    std::vector<std::array<int, 2>> runs;
    const int wanted = item.written_out ? 1 : item.runs;
    int called = 0;
    do {
      if (next_call > replay.calls()) break;
      const int count = counts[static_cast<std::size_t>(next_call - 1)];
      for (int i = 0; i < count; ++i) runs.push_back({next_call, i});
      called += count;
      ++next_call;
    } while (called < wanted);
    if (called != wanted) {
      fault(where + ": runs " + std::to_string(called) + " times, not " + std::to_string(wanted));
      return report;
    }
    if (item.written_out)
      runs.assign(static_cast<std::size_t>(item.runs),
                  runs.empty() ? std::array<int, 2>{} : runs[0]);
    // The start: the main program's moves before the call.
    const NcAxes before = at;
    bool started = false;
    while (next_move < moves.size() && moves[next_move].call == 0) {
      at = moves[next_move++].to;
      started = true;
    }
    if (!started && c == 0) fault(where + ": no start position");
    const NcAxes start = at;
    for (std::size_t j = 1; j < 6; ++j) {
      const double diff = difference(j, start[j], d.at[0][j]);
      report.largest_start[j] = std::max(report.largest_start[j], diff);
      if (!within(j, diff))
        fault(where + ": starts with " + label(j) + " at " + to_text(start[j]) + ", not " +
              to_text(d.at[0][j]));
    }
    // The mandrel: on the payout's start angle, and after the first item
    // reached by less than a turn the way it turned before.
    const double angle_diff = std::remainder(start[0] - d.start_angle, turn_of(0));
    report.largest_start[0] = std::max(report.largest_start[0], std::fabs(angle_diff));
    if (!within(0, std::fabs(angle_diff)))
      fault(where + ": starts with the mandrel at " + to_text(start[0]) + ", off its start " +
            to_text(d.start_angle) + " by " + to_text(angle_diff));
    if (c > 0) {
      const double forward = (start[0] - before[0]) * previous_sense;
      if (forward < -allowed(0) || forward >= turn_of(0) - allowed(0))
        fault(where + ": the mandrel turns " + to_text(start[0] - before[0]) + " to its start");
    }

    // Every run of the sub program: each written point on the demand of a
    // payout point further on than the last, the last on the payout's last.
    // A run replays the first one's moves from where it starts, a whole
    // number of steps on, so its points are held to their demands moved on
    // by as much; a payout that returns to run again turns the mandrel each
    // run by its demanded rotation on the grid (the fibre's on an X,R
    // mandrel, the eye's on a mesh or a path complete as generated); one
    // that returns no axis (a joining path, an edge winding) runs once and
    // ends where its last eye asks. What the runs add up to is held to the
    // exact demand: every run starts, and the program ends, within half a
    // step of the item's exact start moved on by the exact motion of the
    // runs before, the main program making up between stretches of runs for
    // what the grid leaves over. Runs written out repeat nothing: each turns
    // the mandrel on by the demanded rotation itself, every point on its own
    // demand from the exact start.
    const std::size_t n = d.at.size();
    const double exact_start = start[0] - angle_diff;
    const bool ends_on_rotation = item.pay.return_flags != std::array<int, 6>{};
    NcAxes exact_run{};    // the exact motion of a run
    NcAxes written_run{};  // a run written out: the rotation exact, the rest on the grid
    for (std::size_t j = 0; j < 6; ++j) {
      exact_run[j] = j > 0 ? d.at[n - 1][j] - d.at[0][j] : d.rotation;
      written_run[j] =
          j > 0 ? on_grid(d.at[n - 1][j], m.step[j]) - on_grid(d.at[0][j], m.step[j]) : d.rotation;
    }
    // A run that repeats turns the mandrel by its rotation to the nearest
    // step, or a step short where that would pass it: the corrections
    // between runs then turn the mandrel on, never back.
    const double grid_turn = ends_on_rotation
                                 ? lagging_turn(d.rotation, m.step[0])
                                 : on_grid(exact_start + d.rotation, m.step[0]) - start[0];
    const auto exact_after = [&](int done) {
      NcAxes v{};
      for (std::size_t j = 0; j < 6; ++j) v[j] = d.at[0][j] + done * exact_run[j];
      v[0] = exact_start + done * exact_run[0];
      return v;
    };
    NcAxes run_start = start;
    const auto demand = [&](int run, std::size_t i) {
      NcAxes v = d.at[i];
      const bool last = i + 1 == n && ends_on_rotation;
      if (item.written_out) {
        for (std::size_t j = 0; j < 6; ++j) v[j] += run * written_run[j];
        v[0] = last ? exact_start + (run + 1) * d.rotation : v[0] + exact_start;
        return v;
      }
      for (std::size_t j = 0; j < 6; ++j) v[j] += run_start[j] - start[j];
      v[0] = last ? run_start[0] + grid_turn : v[0] + exact_start;
      return v;
    };
    int item_faults = 0;
    for (int run = 0; run < item.runs; ++run) {
      const auto [call, pass] = runs[static_cast<std::size_t>(run)];
      if (run > 0 && call != runs[static_cast<std::size_t>(run - 1)][0])
        take_corrections(where, d.sense);
      run_start = at;
      if (run > 0 && !item.written_out) {
        const NcAxes exact = exact_after(run);
        for (std::size_t j = 0; j < 6; ++j) {
          const double diff = difference(j, at[j], exact[j]);
          report.largest_start[j] = std::max(report.largest_start[j], diff);
          if (!within(j, diff))
            fault(where + " run " + std::to_string(run + 1) + ": starts with " + label(j) + " at " +
                  to_text(at[j]) + ", not " + to_text(exact[j]));
        }
      }
      std::size_t point = 0;
      // Written out, a run ends at the move on its last point.
      while (next_move < moves.size() && moves[next_move].call == call &&
             (item.written_out ? point + 1 < n : moves[next_move].pass == pass)) {
        const NcReplay::Move& move = moves[next_move++];
        // The first point further on within half a step on every axis; or,
        // when none is, the nearest few, to tell how far off the move is.
        std::size_t found = n;
        double best = 0;
        std::size_t best_at = std::min(point + 1, n - 1);
        NcAxes best_diff{};
        const std::size_t window_end = item_faults < 20 ? n : std::min(n, point + 64);
        for (std::size_t i = point + 1; i < window_end; ++i) {
          const NcAxes v = demand(run, i);
          NcAxes diff{};
          double worst = 0;
          for (std::size_t j = 0; j < 6; ++j) {
            diff[j] = difference(j, move.to[j], v[j]);
            worst = std::max(worst, diff[j] / allowed(j));
          }
          if (worst <= 1 + 1e-6) {
            found = i;
            best_diff = diff;
            break;
          }
          if (i < point + 65 && (i == point + 1 || worst < best)) {
            best = worst;
            best_at = i;
            best_diff = diff;
          }
        }
        if (found == n) {
          ++item_faults;
          found = best_at;
          std::ostringstream text;
          text << where << " run " << run + 1 << ": " << move.line << " is on no payout point; ";
          text << "nearest point " << found;
          for (std::size_t j = 0; j < 6; ++j)
            if (!within(j, best_diff[j])) text << ", " << label(j) << " off by " << best_diff[j];
          fault(text.str());
        }
        for (std::size_t j = 0; j < 6; ++j)
          report.largest[j] = std::max(report.largest[j], best_diff[j]);
        ++report.points_checked;
        // The mandrel turns back only where the payout does.
        const double turn = (move.to[0] - move.from[0]) * d.sense;
        const double demanded_turn = (d.at[found][0] - d.at[point][0]) * d.sense;
        if (turn < -1e-9 && demanded_turn >= 0)
          fault(where + " run " + std::to_string(run + 1) + ": the mandrel turns back in " +
                move.line);
        point = found;
        at = move.to;
      }
      if (point != n - 1)
        fault(where + " run " + std::to_string(run + 1) + ": ends at point " +
              std::to_string(point) + " of " + std::to_string(n - 1));
    }
    // Where the last run leaves the machine, and where the program ends:
    // the sum of the demanded motion.
    const NcAxes end = demand(item.runs - 1, n - 1);
    for (std::size_t j = 0; j < 6; ++j)
      if (!within(j, difference(j, at[j], end[j])))
        fault(where + ": ends with " + label(j) + " at " + to_text(at[j]) + ", not " +
              to_text(end[j]));
    if (c + 1 == items.size()) {
      take_corrections(where, d.sense);
      const NcAxes exact_end = item.written_out ? end : exact_after(item.runs);
      for (std::size_t j = 0; j < 6; ++j) {
        report.end_error[j] = difference(j, at[j], exact_end[j]);
        if (!within(j, report.end_error[j]))
          fault(where + ": ends the program with " + label(j) + " at " + to_text(at[j]) + ", not " +
                to_text(exact_end[j]));
      }
    }
    if (at[0] != start[0]) previous_sense = at[0] > start[0] ? 1 : -1;
  }
  if (next_call <= replay.calls()) fault("calls after the last item's");
  if (next_move != moves.size()) fault("moves after the last item's");
  return report;
}

// The eyes the machine of a test case must hold for a payout: the payout's
// own, or, on the machines that place the eye themselves, the point of the
// free fibre on the clearance cylinder (types 1 and 9, radius `clearance`,
// for a payout that sets the mandrel's first angle)
// or on the control plane at that distance from the axis, within the end
// planes (type 2).
struct EyeDemand {
  double clearance = 0;                             // types 1, 2 and 9
  std::array<double, 2> end_planes{-1e300, 1e300};  // type 2
};

inline Vec3 demanded_eye(const MachineCase& c, int payout_type, const ChainPayout::Point& p,
                         const EyeDemand& e) {
  const Vec3& C = p.fibre;
  const Vec3& D = p.direction;
  const auto along = [&](double t) {
    return Vec3{C[0] + t * D[0], C[1] + t * D[1], C[2] + t * D[2]};
  };
  // A payout that starts the mandrel at its zero keeps its own eyes.
  if ((c.machine_type == 1 || c.machine_type == 9) &&
      chain_detail::keeps_first_angle(payout_type)) {
    // The farther crossing of the fibre's line with the cylinder.
    const double a = D[1] * D[1] + D[2] * D[2];
    const double b = 2 * (C[1] * D[1] + C[2] * D[2]);
    const double q = C[1] * C[1] + C[2] * C[2] - e.clearance * e.clearance;
    const double disc = b * b - 4 * a * q;
    return disc < 0 ? C : along((std::sqrt(disc) - b) / (2 * a));
  }
  if (c.machine_type == 2) {
    const double across = std::hypot(D[1], D[2]);
    const Vec3 n{0, D[1] / across, D[2] / across};
    const double dn = D[1] * n[1] + D[2] * n[2];
    Vec3 eye = along((e.clearance - (C[1] * n[1] + C[2] * n[2])) / dn);
    if (eye[0] < e.end_planes[0]) eye = along((e.end_planes[0] - C[0]) / D[0]);
    if (eye[0] > e.end_planes[1]) eye = along((e.end_planes[1] - C[0]) / D[0]);
    return eye;
  }
  return p.eye;
}

// Holds a program of one payout, on the machine of a test case, to the eye
// the payout demands at every written point: the eye the axes hold (worked
// out from the machine's geometry) within what half a step of each axis
// moves it; the mandrel turning back only where the payout's eye does; and
// every run's start, and the program's end, within half a step of the
// mandrel's exact start turned on by the runs' demanded rotation.
inline ChainReport check_chain_eyes(const NcReplay& replay, const ChainItem& item,
                                    const MachineCase& c, const EyeDemand& e, double step) {
  using namespace chain_detail;
  ChainReport report;
  const auto fault = [&report](const std::string& text) {
    if (report.faults.size() < 12) report.faults.push_back(text);
    ++report.fault_count;
  };
  const ChainPayout& pay = item.pay;
  const std::size_t n = pay.points.size();
  if (replay.calls() < 1 || n == 0) {
    fault("no call of a payout with points");
    return report;
  }
  // The runs, in stretches: (call, run within the call) each.
  std::vector<std::array<int, 2>> runs;
  for (int call = 1; call <= replay.calls(); ++call)
    for (int i = 0; i < replay.call_counts()[static_cast<std::size_t>(call - 1)]; ++i)
      runs.push_back({call, i});
  if (static_cast<int>(runs.size()) != item.runs) {
    fault("runs " + std::to_string(runs.size()) + " times, not " + std::to_string(item.runs));
    return report;
  }
  double linear_gearing = 1e300;
  double rotary_gearing = 1e300;
  for (std::size_t j = 0; j < 6; ++j) {
    if (c.gearing[j] == 0) continue;
    (j == 0 || j >= 4 ? rotary_gearing : linear_gearing) =
        std::min(j == 0 || j >= 4 ? rotary_gearing : linear_gearing, std::fabs(c.gearing[j]));
  }
  std::vector<Vec3> eyes;
  std::vector<double> tolerance;
  std::vector<double> eye_angle;  // unwrapped, radians
  for (std::size_t i = 0; i < n; ++i) {
    const Vec3 eye = demanded_eye(c, pay.type, pay.points[i], e);
    eyes.push_back(eye);
    const double reach = std::hypot(eye[1], eye[2]) + c.ring_radius + c.yaw_arm +
                         std::hypot(c.centre[0] - eye[0], c.centre[1]) +
                         std::fabs(eye[0]) * (c.machine_type == 11 || c.machine_type == 15);
    tolerance.push_back(
        0.5 * step *
            (std::sqrt(3.0) / linear_gearing +
             reach / (kDegreesPerRadian * std::min(rotary_gearing, linear_gearing))) *
            (1 + 1e-6) +
        1e-6);
    const double angle = std::atan2(eye[2], eye[1]);
    eye_angle.push_back(i == 0 ? angle : eye_angle.back() + wrap(angle - eye_angle.back()));
  }
  // The mandrel turns the eye into the machine's plane: A goes against the
  // eye's angle round the axis, by the axis gearing.
  const auto a_turn = [&c](double eye_turn) { return -c.gearing[0] * degrees(eye_turn); };
  const double a_sense = a_turn(eye_angle[n - 1] - eye_angle[0]) < 0 ? -1.0 : 1.0;
  const std::vector<NcReplay::Move>& moves = replay.moves();
  std::size_t next = 0;
  NcAxes at{};
  while (next < moves.size() && moves[next].call == 0) at = moves[next++].to;
  const NcAxes start = at;
  // Where the mandrel's zero lies: a payout that keeps its first point's
  // angle is wound from the mandrel's own zero (less the pipe's angle
  // offset); every other starts with the mandrel at its zero on the first
  // point, the eye there in the machine's plane.
  double zero_turn = 0;
  if (keeps_first_angle(pay.type)) {
    if (pay.type == 42 && pay.has("PW-ANGLE-OFFSET"))
      zero_turn = pay.var("PW-ANGLE-OFFSET") / kDegreesPerRadian;
  } else {
    const Vec3 held = eye_from_axes(c, start, pay.points[0].direction);
    zero_turn = std::atan2(held[2], held[1]) - std::atan2(eyes[0][2], eyes[0][1]);
  }
  // Each run turns the mandrel on by the payout's demanded rotation: a later
  // run's eyes are the first run's, turned on by as much as the machine
  // turned the mandrel from the first run's start to its own, the runs on
  // the grid and the main program's corrections between stretches of them.
  const double demanded_turn =
      ends_on_fibre_turn(pay) ? fibre_turn_of(pay) : -(eye_angle[n - 1] - eye_angle[0]);
  const double per_run = c.gearing[0] * degrees(demanded_turn);
  // A run's last point turns the mandrel by that on the grid, a step short
  // where the nearest step would pass it: held to that turn.
  const double last_shift = per_run - lagging_turn(per_run, step);
  double run_turn = 0;  // radians, from the first run's start
  // The axes' frame is the payout's turned back by the mandrel's zero and
  // the runs before: the fibre's direction goes into it the same way.
  const auto eye_held = [&](const NcAxes& axes, std::size_t i) {
    const double frame = run_turn - zero_turn;
    const Vec3 direction = turn_x(pay.points[i].direction, -frame);
    return turn_x(eye_from_axes(c, axes, direction), frame);
  };
  // The mandrel's exact start: the angle that turns the first eye onto the
  // one the start's other axes hold; the start on the grid lies within half
  // a step of it, every later run and the program's end within half a step
  // of it turned on by as many exact turns. A payout that starts the mandrel
  // at its zero starts exactly there.
  const auto first_eye_off = [&](double a) {
    NcAxes axes = start;
    axes[0] = a;
    const Vec3 held = eye_held(axes, 0);
    return wrap(std::atan2(held[2], held[1]) - std::atan2(eyes[0][2], eyes[0][1]));
  };
  const double off_per_unit = first_eye_off(start[0] + 1) - first_eye_off(start[0]);
  const double exact_start = start[0] - first_eye_off(start[0]) / off_per_unit;
  const auto hold_to_exact = [&](const std::string& what, double a, int done) {
    const double exact = exact_start + done * per_run;
    const double diff = std::fabs(a - exact);
    report.largest_start[0] = std::max(report.largest_start[0], diff);
    if (diff > 0.5 * step * (1 + 1e-9) + 1e-9)
      fault(what + " the mandrel at " + to_text(a) + ", not " + to_text(exact));
    return diff;
  };
  double far = 0;
  for (int run = 0; run < item.runs; ++run) {
    const auto [call, pass] = runs[static_cast<std::size_t>(run)];
    // Between stretches the main program corrects an axis by a step at most.
    while (next < moves.size() && moves[next].call == 0) {
      const NcReplay::Move& move = moves[next++];
      for (std::size_t j = 0; j < 6; ++j)
        if (std::fabs(move.to[j] - move.from[j]) > step * (1 + 1e-9) + 1e-9)
          fault(move.line + " corrects axis " + std::to_string(j + 1) + " by more than a step");
      if ((move.to[0] - move.from[0]) * a_sense < -1e-9)
        fault(move.line + " turns the mandrel back");
      at = move.to;
    }
    hold_to_exact("run " + std::to_string(run + 1) + " starts with", at[0], run);
    run_turn = (at[0] - start[0]) / (c.gearing[0] * kDegreesPerRadian);
    std::size_t point = 0;
    while (next < moves.size() && moves[next].call == call && moves[next].pass == pass) {
      const NcReplay::Move& move = moves[next++];
      std::size_t found = n;
      double nearest = 1e300;
      std::size_t nearest_at = point + 1;
      for (std::size_t i = point + 1; i < n; ++i) {
        NcAxes axes = move.to;
        if (i + 1 == n && item.pay.return_flags != std::array<int, 6>{}) axes[0] += last_shift;
        const Vec3 held = eye_held(axes, i);
        const double off = std::sqrt((held[0] - eyes[i][0]) * (held[0] - eyes[i][0]) +
                                     (held[1] - eyes[i][1]) * (held[1] - eyes[i][1]) +
                                     (held[2] - eyes[i][2]) * (held[2] - eyes[i][2]));
        if (off <= tolerance[i]) {
          found = i;
          nearest = off;
          break;
        }
        if (i < point + 65 && off < nearest) {
          nearest = off;
          nearest_at = i;
        }
      }
      if (found == n) {
        found = std::min(nearest_at, n - 1);
        fault("run " + std::to_string(run + 1) + ": " + move.line +
              " holds the eye of no payout point; nearest point " + std::to_string(found) +
              ", off by " + to_text(nearest));
      }
      far = std::max(far, nearest);
      ++report.points_checked;
      // The mandrel turns back only where the eye goes back round the axis.
      const double turn = (move.to[0] - move.from[0]) * a_sense;
      const double asked = a_turn(eye_angle[found] - eye_angle[point]) * a_sense;
      if (turn < -1e-9 && asked >= -1e-9)
        fault("run " + std::to_string(run + 1) + ": the mandrel turns back in " + move.line);
      point = found;
      at = move.to;
    }
    if (point != n - 1)
      fault("run " + std::to_string(run + 1) + ": ends at point " + std::to_string(point) + " of " +
            std::to_string(n - 1));
  }
  // The mandrel ends the runs' exact demanded rotation from its exact
  // start, the main program's last correction after them.
  while (next < moves.size() && moves[next].call == 0) at = moves[next++].to;
  report.end_error[0] = hold_to_exact("the program ends with", at[0], item.runs);
  if (next != moves.size()) fault("moves after the item's");
  report.largest[1] = far;  // the eye's distance from its demand
  return report;
}

}  // namespace wyndra::testing
