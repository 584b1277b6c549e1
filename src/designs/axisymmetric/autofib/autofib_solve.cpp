// The shooting search of the automated design: for each segment between two
// stations, the friction coefficient with which the friction path stepper
// carries the path from one station to the next and arrives there at the
// required wind angle.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "base/angle_constants.h"
#include "base/catalogue.h"
#include "base/edit_format.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "designs/axisymmetric/autofib/autofib.h"
#include "path/friction_step.h"

namespace wyndra {
namespace {

constexpr int kSamples = 200;
constexpr int kAttempts = 7;
constexpr double kFailedAngle = 91.0;
constexpr double kAtStation = 0.001;    // X of the path within this of the station
constexpr double kStalledStep = 1e-8;   // a step that moves X less has stalled
constexpr double kHoopTurnBack = 0.09;  // a hoop turn this close to the station counts
constexpr double kHoopTarget = 0.01;    // a required angle this close to 90 is a hoop
constexpr double kGeodesicMatch = 0.1;  // degrees
constexpr double kNearGeodesicShare = 0.05;
// The search's interval runs from -0.01 to 1 times its scale; its third
// sample lies at 1e-4 times it, on the side friction has to pull.
constexpr double kFirstPull = 1e-4;
// A scale is taken a tenth at a time while that sample pulls the path past
// the required angle, down to a sample of no friction worth the name.
constexpr double kScaleStep = 10;
constexpr double kLeastPull = 1e-12;
// How far (degrees) a first pull may arrive on the far side of the
// geodesic's angle, as the mesh's facets move it.
constexpr double kGeodesicSide = 1;
constexpr int kMsgRepeatedX = 502;  // "Error - repeated X positions"

// The tolerance on the arrival angle grows as the attempts go on.
double tolerance_of(int attempt) {
  return attempt <= 3 ? 0.1 : attempt == 4 ? 0.5 : 0.9;
}

// The path as it stands at a segment's start; every sample starts from it.
struct PathSnapshot {
  CircuitRecord circuit;
  PathStepState step;
  FrictionState friction;
};

PathSnapshot take_snapshot(const Session& session) {
  const PayoutState& store = session.payout;
  return {store.circuit_table[static_cast<std::size_t>(store.path_count)], session.path.step,
          session.path.friction};
}

void restore(Session& session, const PathSnapshot& snapshot) {
  PayoutState& store = session.payout;
  store.circuit_table[static_cast<std::size_t>(store.path_count)] = snapshot.circuit;
  session.path.step = snapshot.step;
  session.path.friction = snapshot.friction;
}

// The friction setting of a sample: right-hand for a positive coefficient,
// left-hand for a negative one, geodesic for none.
void set_friction(PathState& path, double f) {
  FrictionState& friction = path.friction;
  friction.path_type = f > 0 ? kFrictionRightPath : f < 0 ? kFrictionLeftPath : kGeodesicPath;
  friction.friction_percent = f > 0 ? 100.0 : f < 0 ? -100.0 : 0.0;
  friction.friction_coefficient = std::fabs(f);
}

// The profile slope dR/dX of the segment of MAN rows that holds x.
double profile_slope(const MandrelState& m, double x) {
  const int n = std::clamp(m.NOPNT, 0, kProfileCapacity);
  for (int k = 0; k + 1 < n; ++k) {
    const ProfileRow& a = m.MAN[static_cast<std::size_t>(k)];
    const ProfileRow& b = m.MAN[static_cast<std::size_t>(k) + 1];
    if (x >= a.x && x <= b.x && b.x > a.x) return (b.r - a.r) / static_cast<double>(b.x - a.x);
  }
  return 0;
}

double rotation_of(const Vec3& p) {
  return std::atan2(p[1], p[2]);
}

// The angle of the fibre direction d at point p to the profile's meridian
// there, folded into 0..90 degrees; previous when the cosine is out of reach.
double arrival_angle(const MandrelState& m, const Vec3& p, const Vec3& d, double slope_x,
                     double previous) {
  const double s = profile_slope(m, slope_x);
  const double phi = rotation_of(p);
  const double norm = std::sqrt(1.0 + s * s);
  double c = (d[0] + s * std::sin(phi) * d[1] + s * std::cos(phi) * d[2]) / norm;
  if (std::fabs(c) > 1.01) return previous;
  c = std::clamp(c, -1.0, 1.0);
  const double angle = std::acos(c) * kDegreesPerRadian;
  return angle > 90.0 ? 180.0 - angle : angle;
}

struct Sample {
  double angle = kFailedAngle;
  double x = 0;
  bool failed = true;
  bool turned_back = false;
  bool hoop_turn = false;  // turned back at a station that asks for a hoop
};

// One sample: the path from the segment's start, stepped with friction f
// until it reaches the station at x_to (direction d), turns back or stalls.
Sample run_sample(Session& session, const PathSnapshot& start, double f, double x_to, int d,
                  double required, double previous) {
  PathState& path = session.path;
  restore(session, start);
  set_friction(path, f);
  CircuitRecord& circuit =
      session.payout.circuit_table[static_cast<std::size_t>(session.payout.path_count)];
  Sample sample;
  double sense = 0;
  for (;;) {
    const int last = circuit.first + circuit.count - 1;
    // A sample that would fill the store has not found the station.
    if (last < 1 || last + 1 >= kPathCapacity) return sample;
    const Vec3 p = session.payout.path_xyz[static_cast<std::size_t>(last)];
    int status = 0;
    // Over the vessel, not the chords of its mesh: the path keeps r sin(angle
    // to the meridian) where it crosses a ring edge off a chord's middle, so
    // a geodesic turns where its radius meets that moment, on a hoop station
    // there as well.
    FRICTN(session, status, true);
    if (status != kStepAdded) return sample;
    const Vec3 q = session.payout.path_xyz[static_cast<std::size_t>(last) + 1];
    sample.x = q[0];
    const double dx = q[0] - p[0];
    if (dx * d < 0) {
      if (std::fabs(required - 90.0) < kHoopTarget && std::fabs(p[0] - x_to) < kHoopTurnBack) {
        sample = {90.0, p[0], false, true, true};
        return sample;
      }
      sample.turned_back = true;
      return sample;
    }
    if (std::fabs(dx) < kStalledStep) return sample;
    double dphi = rotation_of(q) - rotation_of(p);
    if (dphi > kPi) dphi -= kTwoPi;
    if (dphi < -kPi) dphi += kTwoPi;
    if (sense == 0) sense = dphi;
    if (std::fabs(q[0] - x_to) < kAtStation) {
      // A path whose rotation went backwards in its last step does not count.
      if (dphi * sense < 0) return sample;
      sample.angle = arrival_angle(session.mandrel, q, path.step.path_direction,
                                   0.5 * (p[0] + q[0]), previous);
      sample.failed = false;
      return sample;
    }
  }
}

bool between(double a, double b, double c) {
  return (a >= std::min(b, c)) && (a <= std::max(b, c));
}

void log_sample(Session& session, int station, int j, const Sample& s, double required, double f) {
  session.program.log.write_line(
      format_values("(2I6,4F13.5)", {station, j, s.angle, s.x, required, f}).value_or(""));
}

// Whether a sample arrives between the geodesic's angle and the required
// one, friction pulling it the way it must (q: -1 down, +1 up) and not yet
// past: not when it did not arrive, and not when a coefficient far beyond
// any the path could hold turned it round past the hoop and on, so that it
// arrives on the geodesic's other side.
bool short_of(const Sample& s, double required, double geodesic, int q) {
  if (s.hoop_turn) return true;
  if (s.failed) return false;
  return q * (s.angle - required) < kGeodesicMatch && q * (s.angle - geodesic) > -kGeodesicSide;
}

// The scale of the search interval for friction pulling sense (+1 right-,
// -1 left-hand) and the path's angle q: the maximum coefficient, or a tenth
// of it so often that the interval's first pull stops short of the
// required angle. The interval's 200 samples part by half a percent of its
// scale: a need far below the maximum (0.026 of 1000) falls between the
// first two of them, where no sample arrives short of it to narrow on.
double search_scale(Session& session, const AutofibStation& to, const PathSnapshot& start,
                    double mu, int sense, int q, double geodesic, int d, int number,
                    double previous) {
  for (double scale = mu; kFirstPull * scale >= kLeastPull; scale /= kScaleStep) {
    const double f = sense * kFirstPull * scale;
    const Sample s = run_sample(session, start, f, to.x, d, to.required_angle, previous);
    log_sample(session, number, 0, s, to.required_angle, f);
    if (short_of(s, to.required_angle, geodesic, q)) return scale;
  }
  return mu;
}

enum class Outcome { solved, failed, impossible };

// A segment's failure names the values of the parameter file it comes from:
// the friction coefficient that bounds the search and the wind angle
// required at the segment's far station.
std::string unsolved(std::string_view text, int number, double mu, double required) {
  return fill_xxx_int(text, "(I3)", number) + ": maximum friction coefficient " +
         readable_real(mu, 4) + ", required wind angle " + readable_real(required, 2);
}

// Solves the segment from station i to station i + 1 (0-based i).
Outcome solve_segment(Session& session, AUTOFIB_T& design, int i, const PathSnapshot& start,
                      double f_low, double f_high, int d) {
  AutofibStation& from = design.stations[static_cast<std::size_t>(i)];
  AutofibStation& to = design.stations[static_cast<std::size_t>(i) + 1];
  const int number = i + 2;
  double previous_any = from.achieved_angle;
  for (int attempt = 1;; ++attempt) {
    if (attempt > kAttempts) {
      show_error_text(session, unsolved("Solution not possible at point number xxx", number,
                                        design.max_friction, to.required_angle));
      return Outcome::impossible;
    }
    const double tolerance = tolerance_of(attempt);
    bool narrowed = false;
    Sample previous;
    double previous_f = 0;
    for (int j = 1; j <= kSamples; ++j) {
      const double f = f_low + (j - 1) * (f_high - f_low) / kSamples;
      const Sample s = run_sample(session, start, f, to.x, d, to.required_angle, previous_any);
      log_sample(session, number, j, s, to.required_angle, f);
      if (s.hoop_turn || (!s.failed && std::fabs(s.angle - to.required_angle) < tolerance)) {
        from.friction = f;
        to.achieved_angle = s.angle;
        text_window_write(
            session, format_values("(A,3I8)", {"Count/Pt/LP ", j, number, attempt}).value_or(""));
        return Outcome::solved;
      }
      if (!s.failed) previous_any = s.angle;
      // The required angle lies between this sample and the one before it:
      // search between them. A turn-back stands for an arrival beyond every
      // other (the failed angle); narrowing on one the required angle does
      // not lie before would close on the friction that turns the path to a
      // hoop, where every sample winds on until it stalls.
      if (j > 1 && !previous.failed &&
          between(to.required_angle, previous.angle, s.turned_back ? kFailedAngle : s.angle)) {
        f_low = previous_f;
        f_high = f;
        narrowed = true;
        break;
      }
      previous = s;
      previous_f = f;
    }
    if (!narrowed) {
      text_window_write(session, unsolved("Failed to solve for point number xxx", number,
                                          design.max_friction, to.required_angle));
      return Outcome::failed;
    }
  }
}

}  // namespace

int solve_autofib_segments(Session& session, AUTOFIB_T& design, int& errors) {
  const double mu = design.max_friction;
  const int n = design.station_count;
  for (int i = 0; i + 1 < n; ++i) {
    const AutofibStation& from = design.stations[static_cast<std::size_t>(i)];
    const AutofibStation& to = design.stations[static_cast<std::size_t>(i) + 1];
    const double dx = to.x - from.x;
    if (std::fabs(dx) < kAtStation) {
      // Point i + 2 repeats the X of the point before it.
      show_error_text(session, message_with_field(session, kMsgRepeatedX,
                                                  "point number " + std::to_string(i + 2) + " X " +
                                                      readable_real(to.x, 4)));
      return -1;
    }
    const int d = dx > 0 ? 1 : -1;
    const PathSnapshot start = take_snapshot(session);
    // The geodesic arrival decides which way friction has to pull.
    const double g = std::sin(from.achieved_angle / kDegreesPerRadian) * from.radius / to.radius;
    double f_low = 0;
    double f_high = 0;
    if (std::fabs(g) < 1 &&
        std::fabs(std::asin(g) * kDegreesPerRadian - to.required_angle) < kGeodesicMatch) {
      // Near the geodesic the search spans slippage tendencies up to
      // sqrt(0.05 mu) either way (0.077 at mu 0.12), never more than the
      // friction there is; a friction path's coefficient is its tendency.
      const double window = std::min(std::sqrt(kNearGeodesicShare * mu), mu);
      f_low = -window;
      f_high = window;
    } else {
      // The search reaches the coefficient given and no further: a path's
      // coefficient is its slippage tendency, which may not exceed it.
      const int q =
          std::fabs(g) >= 1 || to.required_angle < std::asin(g) * kDegreesPerRadian ? -1 : 1;
      const int sense = q * d <= 0 ? 1 : -1;
      // A geodesic that turns back short of the station arrives, as it
      // were, at a hoop.
      const double geodesic = std::fabs(g) < 1 ? std::asin(g) * kDegreesPerRadian : 90.0;
      const double scale =
          search_scale(session, to, start, mu, sense, q, geodesic, d, i + 2, from.achieved_angle);
      f_low = -sense * 0.01 * scale;
      f_high = sense * scale;
    }
    const Outcome outcome = solve_segment(session, design, i, start, f_low, f_high, d);
    if (outcome == Outcome::solved) continue;
    ++errors;
    if (outcome == Outcome::impossible) break;
  }
  return 0;
}

}  // namespace wyndra
