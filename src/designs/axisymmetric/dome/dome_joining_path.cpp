#include <cmath>
#include <string>

#include "base/angle_constants.h"
#include "base/catalogue.h"
#include "base/edit_format.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "designs/axisymmetric/dome/dome_path.h"
#include "designs/axisymmetric/dome/dome_payout.h"
#include "designs/axisymmetric/dome/dome_vessel.h"
#include "path/turn_fits.h"
#include "path/turnaround_kernel.h"
#include "payout/payout_emitter.h"

namespace wyndra {
namespace {

constexpr int kPayoutDomeJoin = 34;
constexpr int kMsgOutOfLimits = 446;     // "ERROR: Start/Finish X positions out of mandrel limits"
constexpr int kMsgBothOnCylinder = 451;  // "Start/End on Cylinder, use Pipe Joining"
constexpr double kTurnStep = 0.1;
constexpr int kTurnRecordInterval = 15;
// A turnaround this many cylinder lengths long is no joining path: it would
// wind round and round the vessel.
constexpr double kMostPasses = 1000;
// The smallest angle (degrees) the turn length fit takes; below it the fit
// gives a fixed 100000.
constexpr double kLeastFitAngle = 0.001;
// Enough halvings of 0.001..90 degrees to bring a turn's length within
// 0.002 of the pass it unfolds over, wherever that lies.
constexpr int kMostHalvings = 60;

struct Join {
  Session& session;
  double r, h, mu;  // mu: the friction that makes the turn as long as the path
  int nd, s;
  double x = 0, phi = 0;

  double turn_length(double angle) const { return turn_length_fit(r, mu, angle); }
  // A turnaround that winds at its angle: the path reaches angles far
  // below where the fits agree with each other, and the arcs over the domes
  // go on at the angle it ends at.
  bool turn(int k, double& from, double to) {
    const Vec3 zero{};
    return TURN(session, x, k, r, mu, phi, from, to, kTurnStep, zero, zero, s, 1,
                kTurnRecordInterval, 1.0, TurnLaw::wind_angle) >= 0;
  }
  // The great circle of inclination psi (degrees) over the dome of centre
  // side (+1 or -1) from theta0 to theta1.
  bool arc(int side, double theta0, double theta1, double psi) {
    const double p = psi / kDegreesPerRadian;
    double local = 0;
    const bool done = DOME_NG(session, local, phi, p, p, theta0, theta1, nd, r, {side * h, 0, 0},
                              {}, 1.0, s) >= 0;
    x = side * h + local;
    return done;
  }
};

// The distance the turnaround must unfold over to reach its pole from xo:
// the first of the alternating runs to either cylinder end and on beyond t0.
// Runs that set out towards X- (the odd terms) or X+ alternate; with p = +1
// all of them end on the X- dome, with p = -1 on the X+ dome. first is the
// way the chosen run sets out.
double unfolded_distance(double h, double xo, int p, double t0, int* first = nullptr) {
  for (int j = 1;; j += 2) {
    double d = std::fabs((2 * j - 1) * h + p * xo);
    if (first != nullptr) *first = -p;
    if (d > t0) return d;
    d = std::fabs((2 * j + 1) * h - p * xo);
    if (first != nullptr) *first = p;
    if (d > t0) return d;
  }
}

// From the cylinder at xs to the pole of the dome at xe, on xe's own side.
bool cylinder_to_dome(Join& j, double xs, double xe, double length) {
  const double c = std::acos((std::fabs(xe) - j.h) / j.r) * kDegreesPerRadian;
  const double t0 = j.turn_length(c);
  const int side = xe > 0 ? 1 : -1;
  int k = 1;
  const double d = unfolded_distance(j.h, xs, -side, t0, &k);
  j.mu = j.mu * t0 / d;
  const double full = std::trunc(d / length);
  double q = d - full * length;
  double a = 90;
  j.x = xs;
  for (int pass = 0;; ++pass) {
    // The last turn unfolds the whole distance: its angle is the end's own,
    // and the arc then ends at the X asked for. An earlier one searches the
    // fit down to where it holds, so that an end near the pole is reached;
    // there the length changes fast with the angle, and the search goes on
    // until the turn ends at the cylinder's end, where the arc starts.
    const bool last = std::fabs(d - q) < 0.01 || pass >= full;
    double m = c;
    if (!last) {
      double lo = kLeastFitAngle;
      double hi = 90;
      for (int i = 0; i < kMostHalvings; ++i) {
        m = (lo + hi) / 2;
        const double g = j.turn_length(m) - std::fabs(q);
        if (std::fabs(g) < 0.002) break;
        (g > 0 ? lo : hi) = m;
      }
    }
    if (!j.turn(k, a, m)) return false;
    if (!(k == 1 ? j.arc(1, -kHalfPi, 0, m) : j.arc(-1, kHalfPi, kPi, m))) return false;
    if (last) return true;
    if (!(k == 1 ? j.arc(1, 0, kHalfPi, m) : j.arc(-1, -kPi, -kHalfPi, m))) return false;
    j.x = k * j.h;
    k = -k;
    q += length;
    a = m;
  }
}

// From the pole of the dome at xs to the cylinder at xe.
bool dome_to_cylinder(Join& j, int zone, double xs, double xe, double length) {
  const double c = std::acos((std::fabs(xs) - j.h) / j.r) * kDegreesPerRadian;
  const double t0 = j.turn_length(c);
  const bool from_minus = zone == kZoneMinusDome;
  if (!(from_minus ? j.arc(-1, -kPi, -kHalfPi, c) : j.arc(1, 0, kHalfPi, c))) return false;
  int k = from_minus ? 1 : -1;
  double d = unfolded_distance(j.h, xe, k, t0);
  j.mu = j.mu * t0 / d;
  j.x = -k * j.h;
  double a = c;
  while (d > length) {
    d -= length;
    double m = 90;
    if (j.turn_length(a) >= d) {
      double lo = 1.0001 * a;
      double hi = 90;
      for (int i = 0; i < 1001; ++i) {
        m = (lo + hi) / 2;
        const double g = j.turn_length(m) - d;
        if (std::fabs(g) <= 0.00001) break;
        (g > 0 ? lo : hi) = m;
      }
    }
    if (!j.turn(k, a, m)) return false;
    const bool arcs = k == 1 ? j.arc(1, -kHalfPi, 0, m) && j.arc(1, 0, kHalfPi, m)
                             : j.arc(-1, kHalfPi, kPi, m) && j.arc(-1, -kPi, -kHalfPi, m);
    if (!arcs) return false;
    j.x = k * j.h;
    k = -k;
  }
  return j.turn(k, a, 90);
}

}  // namespace

int write_dome_joining_path(Session& session, const DomeVesselValues& v, const std::string&) {
  const double r = v.diameter / 2;
  const double length = v.length;
  const int zs = dome_zone_of_x(v.join_start, length, r);
  const int ze = dome_zone_of_x(v.join_end, length, r);
  // Each position beyond the poles is reported with the field it was typed in.
  const auto out_of_limits = [&](const char* field, double x) {
    text_window_write(session, message_with_field(session, kMsgOutOfLimits,
                                                  std::string(field) + " " + readable_real(x, 4)));
  };
  if (zs < 0) out_of_limits("Joining Path Start X", v.join_start);
  if (ze < 0) out_of_limits("Joining Path End X", v.join_end);
  if (zs == kZoneCylinder && ze == kZoneCylinder) console_write_msg(session, kMsgBothOnCylinder);
  if (zs < 0 || ze < 0 || (zs == kZoneCylinder && ze == kZoneCylinder)) return -1;
  // No path joins two domes: a payout of no points is none the viewer reads.
  if (zs != kZoneCylinder && ze != kZoneCylinder) {
    show_error_text(session, "Start/End both on domes: no joining path between them");
    return -1;
  }

  Join j{session, r, length / 2, v.friction, v.dome_points, winding_direction(v)};
  // Each pass over the cylinder takes one cylinder length of the turnaround.
  const double pole_x = zs == kZoneCylinder ? v.join_end : v.join_start;
  const double pole = std::acos((std::fabs(pole_x) - j.h) / r) * kDegreesPerRadian;
  const std::string pole_field =
      zs == kZoneCylinder ? "Joining Path End X" : "Joining Path Start X";
  if (!(pole > 0)) {
    show_error_text(session, pole_field + " is the pole itself: a joining path turns short of it");
    return -1;
  }
  // The turn's length comes from the friction and from how near the pole the
  // dome end lies: the refusal names both fields.
  if (zs * ze == 0 && j.turn_length(pole) > kMostPasses * length) {
    show_error_text(session, "Joining path turn longer than 1000 cylinder lengths: " + pole_field +
                                 " " + readable_real(pole_x, 4) + ", Friction Coefficent " +
                                 readable_real(v.friction, 4));
    return -1;
  }

  session.payout.file.payout_angt = 360;
  session.payout.payout_type = kPayoutDomeJoin;
  PayoutHeader header;
  header.no_passes = 1;
  header.clearance = v.cylinder_clearance;
  header.band_width = static_cast<float>(v.band_width);
  header.angt = 360;
  header.point_count = v.dome_points + 1;
  header.mandrel_name = session.mandrel.mandrel_file_name;
  header.type = kPayoutDomeJoin;
  DomePayout pay(session);
  if (!pay.open(header)) return -1;
  {
    EmitterChannel channel(session.payout.emitter, &EmitterState::payout_channel, pay.file());
    // The eye goes round the axis with the mandrel's turn: near a pole the
    // fibre's line runs far along the axis to the envelope, and as the turn
    // comes round it swings back faster than the fibre goes on.
    session.payout.emitter.eye_sense = winding_direction(v);
    const bool laid = zs == kZoneCylinder
                          ? cylinder_to_dome(j, v.join_start, v.join_end, length)
                          : dome_to_cylinder(j, zs, v.join_start, v.join_end, length);
    if (!laid) return -1;
  }
  return pay.finish(header, "the joining path") < 0 ? -1 : 1;
}

}  // namespace wyndra
