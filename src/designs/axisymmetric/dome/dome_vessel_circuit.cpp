#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "base/angle_constants.h"
#include "base/edit_format.h"
#include "base/help_topics.h"
#include "base/question_dialog.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "designs/axisymmetric/dome/dome_path.h"
#include "designs/axisymmetric/dome/dome_payout.h"
#include "designs/axisymmetric/dome/dome_vessel.h"
#include "path/band_patterns.h"
#include "path/helix_segments.h"
#include "path/turnaround_kernel.h"
#include "payout/payout_emitter.h"
#include "payout/payout_point_limit.h"

namespace wyndra {
namespace {

constexpr int kPayoutDomeVessel = 33;
constexpr int kMsgCalculated = 227;
constexpr int kMsgDwellSlip = 480;  // "Dwell could cause fibre slip. Pick Yes to Read Help Topic."
constexpr int kDwellHelpTopic = 20;
constexpr double kDwellStep = kPi / 15;  // 12 degrees
constexpr int kMostHelixSteps = 500000;  // a circuit of at most a million points

// The circuit's values, derived from the sheet (symbols as in the design).
struct Circuit {
  double r = 0, h = 0, alpha = 0, w = 0;
  int nd = 8, s = 1;
  double psi_minus = 0, psi_plus = 0;  // inclination of the great circles at the poles
  double r_minus = 0, r_plus = 0;      // pole radii
  double r0 = 0, re = 0;               // geodesic opening and its band edge
  int bands = 1;
  int segments = 50;        // helix steps of one cylinder pass
  double steps_asked = 50;  // the same before it is held to the limit
  double step = 0;          // their rotation
};

Circuit circuit_of(const DomeVesselValues& v) {
  Circuit c;
  c.r = v.diameter / 2;
  c.h = v.length / 2;
  c.alpha = v.wind_angle / kDegreesPerRadian;
  c.w = v.band_width;
  c.nd = v.dome_points;
  c.s = winding_direction(v);
  c.r0 = c.r * std::sin(c.alpha);
  const double b = c.w / (2 * c.r);
  c.re = c.r * std::sin(c.alpha - b);
  if (v.geodesic == 1) {
    c.psi_minus = c.psi_plus = c.alpha;
    c.r_minus = c.r_plus = c.r0;
  } else {
    c.psi_minus = std::asin(std::max(v.opening_minus, 0.0) / c.r) + b;
    c.psi_plus = std::asin(std::max(v.opening_plus, 0.0) / c.r) + b;
    c.r_minus = c.r * std::sin(c.psi_minus);
    c.r_plus = c.r * std::sin(c.psi_plus);
  }
  c.bands = nint(kTwoPi * c.r * std::cos(c.alpha) / c.w);
  if (c.bands < 2) c.bands = 1;
  // Rotation of one cylinder pass, in steps of at most pi (about pi/2 when
  // fifty steps would be coarser).
  const double turn = v.length * std::tan(c.alpha) / c.r;
  if (turn / 50 <= kPi) {
    c.step = turn / 50;
  } else {
    // Beyond the limit only the count matters: it refuses the circuit.
    c.steps_asked = 2 * turn / kPi + 1;
    c.segments = c.steps_asked > kMostHelixSteps ? kMostHelixSteps + 1 : nint(c.steps_asked);
    c.step = turn / c.segments;
  }
  return c;
}

void write_value(Session& session, int message, std::optional<std::string> value) {
  console_write_msg(session, message);
  text_window_write(session, value.value_or(""));
}

void write_summary(Session& session, const DomeVesselValues& v, const Circuit& c,
                   const std::string& base, int pattern, double rotation, double f) {
  console_write_msg(session, kMsgCalculated);
  text_window_write(session, " .PAY FILE >>> " + base + ".PAY");
  // A long vessel turns the mandrel through more than the fixed fields show:
  // such a value is written whole.
  write_value(session, 292, real_for_text("(F10.3)", v.wind_angle));
  write_value(session, 293, format_int("(I10)", c.bands));
  write_value(session, 294, real_for_text("(F10.3)", c.w));
  write_value(session, 295, real_for_text("(F10.3)", kTwoPi * c.r * std::cos(c.alpha) / c.bands));
  write_value(session, 296, format_int("(I10)", pattern));
  write_value(session, 297, real_for_text("(F10.3)", rotation * f));
  write_value(session, 298, real_for_text("(F10.7)", f));
  write_value(session, 299, real_for_text("(F10.3)", 2 * c.r0));
  const bool geodesic = v.geodesic == 1;
  write_value(session, 300, real_for_text("(F10.3)", geodesic ? 2 * c.re : 2 * v.opening_minus));
  write_value(session, 300, real_for_text("(F10.3)", geodesic ? 2 * c.re : 2 * v.opening_plus));
}

// Lays the circuit: X- dome in, helix, X+ dome out and back (with its dwell),
// helix back, X- dome out (with its dwell).
bool lay_circuit(Session& session, const Circuit& c, double f, double dwell_plus,
                 double dwell_minus, bool dwell) {
  const Vec3 minus{-c.h, 0, 0};
  const Vec3 plus{c.h, 0, 0};
  const Vec3 zero{};
  double phi = 0;
  double x = 0;
  const auto dome = [&](const Vec3& centre, double t0, double t1, double p0, double p1) {
    return DOME_NG(session, x, phi, p0, p1, t0, t1, c.nd, c.r, centre, zero, f, c.s) >= 0;
  };
  const auto helix = [&](double from, double length) {
    x = from;
    return helix_segment(session, x, length, c.r, c.step, phi, c.alpha * kDegreesPerRadian, zero,
                         zero, f, c.s, 1, 1) >= 0;
  };
  const auto pole_dwell = [&](const Vec3& centre, double rotation, double radius) {
    return !dwell || dwell_rotation_points(session, rotation, x, radius, kDwellStep, phi, centre,
                                           zero, c.s, 1) >= 0;
  };
  return dome(minus, -kPi, -kHalfPi, c.psi_minus, c.alpha) && helix(-c.h, 2 * c.h) &&
         dome(plus, -kHalfPi, 0, c.alpha, c.psi_plus) && pole_dwell(plus, dwell_plus, c.r_plus) &&
         dome(plus, 0, kHalfPi, c.psi_plus, c.alpha) && helix(c.h, -2 * c.h) &&
         dome(minus, kHalfPi, kPi, c.alpha, c.psi_minus) &&
         pole_dwell(minus, dwell_minus, c.r_minus);
}

}  // namespace

int write_dome_vessel_circuit(Session& session, const DomeVesselValues& v,
                              const std::string& base) {
  Circuit c = circuit_of(v);
  session.payout.no_passes = c.bands;
  const int expected = 2 * c.segments + 4 * c.nd + 2;
  // The points of the circuit: two passes and four dome arcs, and its last.
  const double steps = c.segments > kMostHelixSteps ? c.steps_asked : c.segments;
  if (!payout_points_fit(session, "one dome vessel circuit", 2 * steps + 4.0 * c.nd + 3)) return -1;

  // The band pattern for the rotation of one circuit: two passes and the
  // half turn of each dome.
  const double rotation = (2 * c.segments * c.step + kTwoPi) * kDegreesPerRadian;
  double f = 1;
  double split = 0.5;
  int dwell_mode = 0;
  int pattern = 0;
  int status = 0;
  choose_band_pattern(session, rotation, f, split, dwell_mode, 1, pattern, 2, status);
  if (status < 0) return -1;
  // The pattern dialog may have taken another number of circuits.
  c.bands = std::max(session.payout.no_passes, 1);
  const bool dwell = dwell_mode == 1;
  if (dwell) {
    int answer = 0;
    ask_yes_no(session, kMsgDwellSlip, answer, 0);
    if (answer == 1) show_help_topic(session, kDwellHelpTopic);
  }
  session.payout.file.payout_angt = static_cast<float>(rotation * kPi * f / 180);
  double dwell_plus = 0;
  double dwell_minus = 0;
  if (dwell) {
    // The pattern's advance is wound as dwells at the poles.
    const double extra = (f * rotation - rotation) / kDegreesPerRadian;
    dwell_plus = split * extra;
    dwell_minus = (1 - split) * extra;
    f = 1;
  }

  session.payout.payout_type = kPayoutDomeVessel;
  PayoutHeader header;
  header.no_passes = c.bands;
  header.clearance = v.cylinder_clearance;
  header.band_width = static_cast<float>(c.w);
  header.angt = session.payout.file.payout_angt;
  header.point_count = expected + 1;
  header.mandrel_name = session.mandrel.mandrel_file_name;
  header.type = kPayoutDomeVessel;
  DomePayout pay(session);
  if (!pay.open(header)) return -1;
  const double turn_x = c.r * std::cos(c.alpha) + c.h;
  pay.file().write_record("ANR07 " +
                          format_values("(I4.4,2F11.3)", {2, -turn_x, turn_x}).value_or(""));

  {
    EmitterChannel channel(session.payout.emitter, &EmitterState::payout_channel, pay.file());
    if (!lay_circuit(session, c, f, dwell_plus, dwell_minus, dwell)) return -1;
  }
  if (pay.finish(header, "one dome vessel circuit") < 0) return -1;
  // Told only of a payout that was written.
  write_summary(session, v, c, base, pattern, rotation, f);
  return 1;
}

}  // namespace wyndra
