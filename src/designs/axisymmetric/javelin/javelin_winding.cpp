#include "designs/axisymmetric/javelin/javelin_winding.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/log_record.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/formwiz_state.h"
#include "designs/axisymmetric/framework/laid_payout.h"
#include "mandrel/mandrel_writer.h"
#include "path/band_patterns.h"
#include "path/helix_segments.h"
#include "path/turn_fits.h"
#include "path/turnaround_kernel.h"
#include "payout/payout_point_limit.h"

namespace wyndra {
namespace {

constexpr double kHoop = 90.0;
constexpr double kTurnStep = 1.5;              // degrees between turnaround points
constexpr double kHelixPartLength = 100000.0;  // one count record per cone segment
constexpr int kClearanceEnvelope = 3;          // the eye stays outside the envelope
constexpr int kNoseFilletPoints = 5;
constexpr int kMsgBandWidth = 775;  // "Error: Band width zero or negative"
constexpr double kMostCircuits = 99999.5;
constexpr std::string_view kWhat = "the javelin";
constexpr std::string_view kFrame = "****************************************";

void log_turn_length(Session& session, std::string_view what, double length) {
  log_record(session, what);
  session.program.log.write_line(
      format_values("(A,F10.3)", {" TURN LENGTH IS", length}).value_or(""));
}

ProfileRow row(double x, double r, double extra = 0, double fit = 0) {
  return ProfileRow{static_cast<float>(x), static_cast<float>(r), static_cast<float>(extra),
                    static_cast<float>(fit)};
}

// The nose, the two cylinders with the tapers between them and the turning
// zone; the clearance envelope a trapezium at the clearance radius. The
// tables only: the file is saved with the payout.
void set_mandrel(Session& session, const JavelinValues& v) {
  MandrelState& m = session.mandrel;
  const double length = v.L0 + v.L1 + v.L2 + v.L3 + v.L4;
  double x = v.XS;
  m.MAN[0] = row(v.XS - v.R1, 0, kNoseFilletPoints, v.R1);
  m.MAN[1] = row(x, v.R1);
  m.MAN[2] = row(x += v.L0, v.R1);
  m.MAN[3] = row(x += v.L1, v.R2);
  m.MAN[4] = row(x += v.L2, v.R3);
  m.MAN[5] = row(x += v.L3, v.R3);
  m.MAN[6] = row(v.XS + length, v.R3);
  m.NOPNT = 7;
  // The envelope's factors are single-precision values.
  const auto at = [&](float factor) { return v.XS + static_cast<double>(factor) * length; };
  m.envelope_profile[0] = row(at(-0.2f), 0);
  m.envelope_profile[1] = row(at(-0.05f), v.RC);
  m.envelope_profile[2] = row(at(1.05f), v.RC);
  m.envelope_profile[3] = row(at(1.2f), 0);
  m.envelope_count = 4;
  m.symmetry_flag = 0;
}

// One circuit from the nose to the far end and back. mode 0 only turns phi
// (the rotation of the circuit), mode 1 writes the points.
int wind_circuit(Session& session, const JavelinValues& v, double dwell, int mode, double& phi) {
  const Vec3 translation{v.XS, 0, 0};
  const Vec3 angles{};
  const double step = session.program.pi_value / 10;
  double x = 0;
  double part = kHelixPartLength;
  const auto turn = [&](int dir, double r, double from, double to) {
    double alpha = from;
    return TURN(session, x, dir, r, v.Mu, phi, alpha, to, kTurnStep, translation, angles, 1, mode);
  };
  const auto helix = [&](double l, double r, double a) {
    return helix_segment(session, x, l, r, step, phi, a, translation, angles, 1.0, 1, mode, 0);
  };
  const auto cone = [&](double l, double r1, double r2, double a1, double a2) {
    return wind_helix_segment(session, x, phi, a1, a2, l, r1, r2, 1, 1.0, angles, translation, 1,
                              mode, part);
  };
  int status = turn(1, v.R1, kHoop, v.A1);
  const double first = v.L0 - x;  // the first cylinder after the nose turn
  if (status >= 0) status = helix(first, v.R1, v.A1);
  if (status >= 0) status = cone(v.L1, v.R1, v.R2, v.A1, v.A2);
  if (status >= 0) status = cone(v.L2, v.R2, v.R3, v.A2, v.A3);
  if (status >= 0) status = helix(v.L3, v.R3, v.A3);
  if (status >= 0) status = turn(1, v.R3, v.A3, kHoop);
  if (status >= 0)
    status =
        dwell_rotation_points(session, dwell, x, v.R3, step, phi, translation, angles, 1, mode);
  if (status >= 0) status = turn(-1, v.R3, kHoop, v.A3);
  if (status >= 0) status = helix(-v.L3, v.R3, v.A3);
  if (status >= 0) status = cone(-v.L2, v.R3, v.R2, v.A3, v.A2);
  if (status >= 0) status = cone(-v.L1, v.R2, v.R1, v.A2, v.A1);
  if (status >= 0) status = helix(-first, v.R1, v.A1);
  if (status >= 0) status = turn(-1, v.R1, v.A1, kHoop);
  return status;
}

}  // namespace

int javelin_data_errors(Session& session, const JavelinValues& v) {
  int errors = 0;
  const auto check = [&](bool fault, std::string_view line) {
    if (!fault) return;
    ++errors;
    log_record(session, line);
  };
  const auto angle_out = [](double a) { return a <= 5 || a > 90; };
  check(v.R1 >= v.RC, "ERROR R1>RC");
  check(v.R2 >= v.RC, "ERROR R2>RC");
  check(v.R3 > v.RC, "ERROR R3>RC");
  check(angle_out(v.A1), "ERROR 5>AL1>90");
  check(angle_out(v.A2), "ERROR 5>AL2>90");
  check(angle_out(v.A3), "ERROR 5>AL3>90");
  // A turn that cannot be computed (no friction on no radius) fits nowhere.
  const double t1 = turn_length_fit(v.R1, v.Mu, v.A1);
  const double t3 = turn_length_fit(v.R3, v.Mu, v.A3);
  if (!(t1 <= v.L0)) {
    ++errors;
    log_turn_length(session, "ERROR L0 TOO SHORT OR MU TOO LOW TO ALLOW TURNING", t1);
  }
  if (!(t3 <= v.L4)) {
    ++errors;
    log_turn_length(session, "ERROR L4 TOO SHORT OR MU TOO LOW TO ALLOW TURNING", t3);
  }
  if (errors > 0) {
    LogFile& log = session.program.log;
    log.write_line(kFrame);
    log.write_line("JAVELIN");
    log.write_line(format_values("(A,I4)", {" NUMBER OF DATA ERRORS IS ", errors}).value_or(""));
    log.write_line(kFrame);
  }
  return errors;
}

int javelin_generate(Session& session, const JavelinValues& v, const std::string& base) {
  // No band width would need endless circuits to cover the part.
  if (!(v.BW > 0)) {
    warning_box_by_number(session, kMsgBandWidth);
    return -1;
  }
  const double d = session.program.pi_value / 180;

  // Circuits: one band width of advance around the widest section.
  double widest = 0;
  for (const auto& [r, a] : {std::pair{v.R1, v.A1}, {v.R2, v.A2}, {v.R3, v.A3}})
    widest = std::max(widest, 2 * session.program.pi_value * r * std::cos(a * d) / v.BW);
  if (!(widest < kMostCircuits)) {
    refuse_circuit_count(session, widest);
    return -1;
  }
  const int circuits = nint(widest);
  // A band that covers the part in less than half a circuit winds nothing.
  if (circuits < 1) {
    show_error_text(session, "No circuit to wind: band width " +
                                 format_real("(F0.3)", v.BW).value_or("") +
                                 " covers the javelin in less than half a circuit");
    return -1;
  }
  session.mandrel.mandrel_file_name = base + ".MND";
  session.program.payout_file_name = base + ".PAY";
  session.payout.no_passes = circuits;

  set_mandrel(session, v);
  EmitterSettings& settings = session.payout.emitter.settings;
  settings.clearance_distance = v.RC;
  settings.clearance_mode_word = kClearanceEnvelope;

  // Pass 0: the rotation of one circuit settles the band pattern.
  double dwell = v.DW * d;
  double theta = 0;
  if (wind_circuit(session, v, dwell, 0, theta) < 0) return -1;
  // No point turns the mandrel further than a helix step, so the rotation
  // alone tells a circuit that no payout could hold.
  const double step = session.program.pi_value / 10;
  if (!payout_points_fit(session, kWhat, std::fabs(theta) / step)) return -1;
  const double rotation = theta / d;
  session.program.reapay_count = 0;
  double progression = 1;
  double split = 0;
  int dwell_mode = 1;
  int pattern = 0;
  int status = 0;
  choose_band_pattern(session, rotation, progression, split, dwell_mode, 0, pattern, 2, status);
  if (status < 0) return -1;
  session.payout.no_passes = circuits;
  // The far dwell takes the pattern's extra rotation.
  dwell += (progression - 1) * theta;

  // Pass 1 writes the circuit; the payout and mandrel files stand or fall
  // together.
  SaveGroup files(session);
  session.payout.payout_type = kPayoutJavelin;
  PayoutHeader header;
  header.no_passes = circuits;
  header.clearance = v.RC - v.R1;
  header.band_width = static_cast<float>(v.BW);
  header.angt = static_cast<float>(rotation * progression);
  header.mandrel_name = session.mandrel.mandrel_file_name;
  header.type = kPayoutJavelin;
  const auto lay = [&] {
    double phi = 0;
    return wind_circuit(session, v, dwell, 1, phi) >= 0;
  };
  const auto save_mandrel = [&] {
    int ask = 0;
    return write_mnd(session, ask, 1);
  };
  if (!write_laid_payout(session, header, lay, kWhat, save_mandrel)) return -1;
  files.keep();
  session.designs.formwiz.result_written = true;
  return 0;
}

}  // namespace wyndra
