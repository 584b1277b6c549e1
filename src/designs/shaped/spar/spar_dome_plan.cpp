// The end-dome winding worked out before anything is written: the arc a
// turn over the dome moves the fibre, the wind angles at which it turns
// there at all, and the wind angle of each band that lays the bands where
// the band pattern puts them.
#include "designs/shaped/spar/spar_dome_plan.h"

#include <algorithm>
#include <cmath>

#include "base/rounding.h"
#include "base/session.h"
#include "designs/shaped/spar/spar_dome_surface.h"
#include "designs/shaped/spar/spar_geometry.h"
#include "path/band_pattern_candidates.h"
#include "payout/payout_state.h"
#include "payout/payout_writer.h"

namespace wyndra {
namespace {

constexpr int kFewestArrivals = 16;
constexpr int kMostArrivals = 256;
constexpr double kSteepest = 89.99;  // degrees
constexpr double kFlattest = 0.01;   // degrees
constexpr int kMostTries = 100;
constexpr int kMostHalvings = 30;
constexpr double kClose = 1e-7;     // of the perimeter: where a band starts
constexpr int kPatternTries = 200;  // hundredths of a degree

int arrivals(const SparDome& dome) {
  return std::clamp(2 * static_cast<int>(dome.vertex.size()), kFewestArrivals, kMostArrivals);
}

double radians(const Session& session, double degrees) {
  return degrees * session.program.pi_value / 180;
}

// Where the circuit from arc position s at the wind angle comes back down
// at the start end; false when a turn reaches the shaft.
bool circuit_end(const Session& session, const SparRun& run, double s, double wind_angle,
                 double& end) {
  const double a = radians(session, wind_angle);
  const double pass = spar_pass_advance(session, run, wind_angle);
  const DomeTurn far = dome_turn(run.dome, s + pass, a);
  if (!far.landed) return false;
  const DomeTurn near = dome_turn(run.dome, far.landing_arc + pass, a);
  if (!near.landed) return false;
  end = near.landing_arc;
  return true;
}

}  // namespace

bool spar_mean_turn(const Session& session, const SparDome& dome, double wind_angle, double& arc) {
  const int count = arrivals(dome);
  const double perimeter = dome.arc.back();
  double sum = 0;
  for (int k = 0; k < count; ++k) {
    const double from = perimeter * k / count;
    const DomeTurn turn = dome_turn(dome, from, radians(session, wind_angle));
    if (!turn.landed) return false;
    sum += turn.landing_arc - from;
  }
  arc = sum / count;
  return true;
}

double spar_smallest_turning_angle(const Session& session, const SparDome& dome) {
  double arc = 0;
  if (!spar_mean_turn(session, dome, kSteepest, arc)) return 90;
  double low = 0;
  double high = kSteepest;
  while (high - low > 0.001) {
    const double mid = (low + high) / 2;
    (spar_mean_turn(session, dome, mid, arc) ? high : low) = mid;
  }
  return std::ceil(high * 100) / 100;
}

int spar_band_count(const Session& session, double wind_angle) {
  return nint(std::cos(radians(session, wind_angle)) * section_perimeter(session.mandrel) /
              session.payout.band_width) +
         1;
}

bool spar_passes_fit(const Session& session, const SparRun& run, double wind_angle) {
  const double alpha = radians(session, wind_angle);
  const double bands =
      std::cos(alpha) * section_perimeter(session.mandrel) / session.payout.band_width;
  const double pass_points =
      std::max((run.xfinish - run.xstart) / std::cos(alpha) / run.min_arc, 1.0) + 3;
  return bands * 2 * pass_points < kPathCapacity;
}

bool spar_circuit_rotation(const Session& session, const SparRun& run, double wind_angle,
                           double& rotation) {
  double turn = 0;
  if (!spar_mean_turn(session, run.dome, wind_angle, turn)) return false;
  rotation = (2 * spar_pass_advance(session, run, wind_angle) + 2 * turn) /
             section_perimeter(session.mandrel) * 360;
  return true;
}

SparPatternPick spar_pattern_taken(const BandPatternState& bp, int circuits,
                                   double corrected_rotation) {
  SparPatternPick pick;
  pick.dwell_mode = bp.dwell_mode;
  double nearest = 1e300;
  for (int i = 0; i < bp.candidate_count; ++i) {
    const PatternCandidate& c = bp.candidates[static_cast<std::size_t>(i)];
    const double off = std::fabs(c.factor * bp.rotation - corrected_rotation);
    if (c.circuits == circuits && off < nearest) {
      nearest = off;
      pick.rank = i;
    }
  }
  return pick;
}

double spar_smallest_winding_angle(const Session& session, const SparRun& run, double first_arc,
                                   const SparPatternPick& pick, double from) {
  const double perimeter = section_perimeter(session.mandrel);
  // What the run does at the wind angle, up to the first band it winds.
  const auto winds = [&](double wind_angle) {
    double rotation = 0;
    if (!spar_passes_fit(session, run, wind_angle) ||
        !spar_circuit_rotation(session, run, wind_angle, rotation))
      return false;
    int circuits = spar_band_count(session, wind_angle);
    double factor = 1;
    if (circuits > kMaxPayoutCircuits) return false;
    if (circuits >= 2) {
      BandPatternState list;
      list.dwell_mode = pick.dwell_mode;
      list.rotation = rotation;
      split_rotation(list);
      list.first_circuits = list.last_circuits = circuits;
      list_band_pattern_candidates(list);
      if (list.candidate_count == 0) return false;
      const PatternCandidate& c =
          list.candidates[static_cast<std::size_t>(std::min(pick.rank, list.candidate_count - 1))];
      circuits = c.circuits;
      factor = c.factor;
    }
    return spar_band_angles(session, run, first_arc, rotation * factor / 360 * perimeter, circuits,
                            wind_angle)
        .found;
  };
  // The pattern taken jumps with the angle, and so does where its bands
  // turn: no search by halves finds the smallest, so the hundredths above
  // are tried in turn, each as the value a typed angle reads as.
  const auto first = static_cast<long long>(std::floor(from * 100 + 1e-6)) + 1;
  for (long long k = first; k <= first - 1 + kPatternTries; ++k) {
    const double wind_angle = static_cast<double>(k) / 100;
    if (wind_angle > kSteepest) break;
    if (winds(wind_angle)) return wind_angle;
  }
  return 90;
}

BandAngles spar_band_angles(const Session& session, const SparRun& run, double first_arc,
                            double advance, int bands, double wind_angle) {
  BandAngles result;
  const double tolerance = kClose * run.dome.arc.back();
  double start = first_arc;
  double guess = wind_angle;
  for (int band = 1; band <= bands; ++band) {
    const double target = first_arc + band * advance;
    // A try: how far the circuit at angle a ends from the target, the
    // angle and its circuit's end kept. A try on the shaft falls back half
    // way towards the good try `from`, again and again, before the search
    // ends there.
    double found = 0;
    double found_end = 0;
    const auto miss = [&](double& a, double from, double& f) {
      double end = 0;
      for (int halvings = 0; !circuit_end(session, run, start, a, end); ++halvings) {
        if (halvings == kMostHalvings) {
          result.on_shaft = true;
          result.failing_angle = a;
          return false;
        }
        a = (a + from) / 2;
      }
      f = end - target;
      found = a;
      found_end = end;
      return true;
    };
    // The secant from the last band's angle until two tries lie either side
    // of the target, then false position (Illinois) between them. Where the
    // circuit's end jumps over the target (a fibre passing close to the
    // dome's top) no angle lays it.
    double a = guess;
    double fa = 0;
    if (!miss(a, a, fa)) return result;
    double b = std::clamp(a + (fa > 0 ? -0.05 : 0.05), kFlattest, kSteepest);
    double fb = fa;
    bool done = std::fabs(fa) <= tolerance;
    for (int tries = 0; !done && tries < kMostTries; ++tries) {
      if (!miss(b, a, fb)) return result;
      done = std::fabs(fb) <= tolerance;
      if (done || (fa < 0) != (fb < 0) || fb == fa) break;
      const double c = std::clamp(b - fb * (b - a) / (fb - fa), kFlattest, kSteepest);
      a = b;
      fa = fb;
      b = c;
    }
    for (int tries = 0; !done && (fa < 0) != (fb < 0) && tries < kMostTries; ++tries) {
      if (std::fabs(b - a) < 1e-10) break;
      double c = b - fb * (b - a) / (fb - fa);
      double fc = 0;
      if (!miss(c, b, fc)) return result;
      done = std::fabs(fc) <= tolerance;
      if ((fc < 0) != (fb < 0)) {
        a = b;
        fa = fb;
      } else {
        fa /= 2;
      }
      b = c;
      fb = fc;
    }
    if (!done) return result;
    result.angles.push_back(found);
    start = found_end;
    guess = found;
  }
  result.found = true;
  return result;
}

}  // namespace wyndra
