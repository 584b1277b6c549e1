#include "designs/axisymmetric/pipe_winding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "base/angle_constants.h"
#include "base/catalogue.h"
#include "base/edit_format.h"
#include "base/fatal_stop.h"
#include "base/file_save.h"
#include "base/header_field.h"
#include "base/header_variables.h"
#include "base/named_file_warnings.h"
#include "base/rounding.h"
#include "base/scratch_file.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/unattended_run.h"
#include "base/warnings.h"
#include "designs/axisymmetric/cylindrical_axis_envelope.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "designs/axisymmetric/framework/scratch_payout.h"
#include "designs/axisymmetric/framework/written_payout.h"
#include "designs/axisymmetric/taper_interpolation.h"
#include "mandrel/mandrel_writer.h"
#include "path/band_patterns.h"
#include "path/helix_segments.h"
#include "path/turn_fits.h"
#include "path/turnaround_kernel.h"
#include "payout/emitter_messages.h"
#include "payout/payout_emitter.h"
#include "payout/payout_point_limit.h"
#include "payout/payout_writer.h"

namespace wyndra {
namespace {

constexpr double kTaperLimit = 0.06666667014360428;  // 1:15 in single precision
constexpr double kLargestPointSpacing = 2.9845130209103004;
constexpr double kTurnStep = 2.5;
constexpr double kHoop = 90.0;
constexpr double kEndMargin = 0.1;
constexpr double kHelixPartLength = 100000.0;
constexpr int kTurnRecordInterval = 3;
constexpr std::string_view kWhat = "the pipe winding";
constexpr char kHoopPointRecord[] = "ANR08 ; previous point was hoop point";

constexpr int kMsgBandWidth = 775;
constexpr int kMsgBandWidthLabel = 414;  // "Fibre Band Width"
constexpr int kMsgStartOutside = 433;
constexpr int kMsgFinishOutside = 434;
constexpr int kMsgPositionOrder = 435;
constexpr int kMsgTaper = 436;
constexpr int kMsgReadTextWindow = 437;
constexpr int kMsgClearance = 84;
constexpr int kMsgTooShort = 85;
constexpr int kMsgProgression = 86;
constexpr int kMsgTurnLength = 206;
constexpr int kMsgWindAngle = 292;
constexpr int kMsgLengthAtAngle = 205;
constexpr int kMsgValueZero = 778;
constexpr int kMsgFriction = 503;
constexpr int kFrictionLabel = 413;  // "Friction Coefficient e.g.0.2"
constexpr int kCylinderRadiusLabel = 409;
constexpr int kClearanceRadiusLabel = 410;
constexpr int kWindAngleLabel = 411;
constexpr int kLengthLabel = 412;
constexpr int kStartLabel = 420;
constexpr int kFinishLabel = 421;
constexpr int kMsgNoName = 111;
constexpr int kMsgEnd1Position = 428;
constexpr int kMsgEnd2Position = 430;

bool is_cone(int type) {
  return type == kPayoutTaperTwoAxis || type == kPayoutTaperSurface;
}

double turn_length(double angle, double radius, double mu) {
  return turn_length_fit(radius, mu, angle);
}

void write_number(Session& session, std::string_view format, double value) {
  text_window_write(session, format_real(format, value).value_or(""));
}

// The header keys' format, and the values the keys take from the sheet's
// fields, by the fields' labels.
constexpr std::string_view kHeaderKeyFormat = "(f10.3)";
std::array<std::pair<int, double>, 5> header_key_values(const PipeWinding& w) {
  const bool joining = w.type == kPayoutJoiningPath;
  return {{{kCylinderRadiusLabel, w.cylinder_radius},
           {kClearanceRadiusLabel, w.clearance_radius},
           {kStartLabel, w.start},
           {joining ? kFinishLabel : kLengthLabel, std::fabs(w.length)},
           {kWindAngleLabel, w.wind_angle}}};
}

// Data checks; every error is listed in the text window. Returns false when
// the winding cannot be made.
bool check_input(Session& session, PipeWinding& w, double& rs, double& re) {
  int errors = 0;
  bool taper_warning = false;
  const auto error = [&](int message) {
    list_refusal_message(session, message);
    ++errors;
  };
  if (w.band_width <= 0) error(kMsgBandWidth);
  // The turns are fitted to the friction: one of no finite size winds turns
  // of nothing.
  if (!(w.friction > 0) || !std::isfinite(w.friction)) {
    error(kMsgFriction);
  } else if (w.friction > kMostPipeFriction) {
    list_refusal(session, sheet_label(session, kFrictionLabel) + ": " +
                              real_range_text(0, kMostPipeFriction));
    ++errors;
  }
  if (is_cone(w.type)) {
    const double xs = w.start;
    const double xf = w.start + w.length;
    if ((w.x1 - xs) * (w.x2 - xs) > 0) error(kMsgStartOutside);
    if ((w.x1 - xf) * (w.x2 - xf) > 0) error(kMsgFinishOutside);
    if (w.x1 > w.x2) error(kMsgPositionOrder);
    if (w.x1 == w.x2) {
      // No cone between two stations at the same position.
      error(kMsgValueZero);
      text_window_write(session, get_message_utf8(session, kMsgEnd1Position) + " = " +
                                     get_message_utf8(session, kMsgEnd2Position));
    } else if (std::fabs(w.r2 - w.r1) / std::fabs(w.x2 - w.x1) > kTaperLimit) {
      console_write_msg(session, kMsgTaper);
      taper_warning = true;
    }
    int flag = 0;
    rs = interp_between_points(xs, w.x1, w.r1, w.x2, w.r2, flag);
    re = interp_between_points(xf, w.x1, w.r1, w.x2, w.r2, flag);
    if (w.type == kPayoutTaperTwoAxis && (rs > w.clearance_radius || re > w.clearance_radius))
      error(kMsgClearance);
  } else {
    rs = re = w.cylinder_radius;
    w.x1 = -100000;
    w.x2 = 100000;
    w.r1 = w.r2 = w.cylinder_radius;
    if (w.cylinder_radius > w.clearance_radius) error(kMsgClearance);
  }
  // The payout's header keys hold each in its field.
  for (const auto& [label, value] : header_key_values(w)) {
    // A joining path's length is its finish less its start, a key of its own.
    std::string named = sheet_label(session, label);
    if (label == kFinishLabel) named += " (less the start, as the length)";
    const std::string fault = header_field_fault(named, kHeaderKeyFormat, value);
    if (fault.empty()) continue;
    list_refusal(session, fault);
    ++errors;
  }
  if (errors > 0 || taper_warning) {
    warning_beep(session);
    warning_box_by_number(session, kMsgReadTextWindow);
  }
  return errors == 0;
}

// The clearance envelope of a machine with a cylindrical axis, when the
// machine has one.
bool cylindrical_axis_envelope(Session& session, double c) {
  const auto& centre = session.post.sm.t11_centre_coords;
  if (centre[0] == 0 && centre[1] == 0) return true;
  return cylindrical_axis_arc(session, c);
}

// The mandrel of the winding in the session, and its clearance envelope;
// the file is written once the payout is known to fit.
bool set_up_mandrel(Session& session, const PipeWinding& w) {
  MandrelState& m = session.mandrel;
  m.NOPNT = 2;
  if (is_cone(w.type)) {
    m.MAN[0] = ProfileRow{static_cast<float>(w.x1), static_cast<float>(w.r1), 0, 0};
    m.MAN[1] = ProfileRow{static_cast<float>(w.x2), static_cast<float>(w.r2), 0, 0};
  } else {
    const double d = kEndMargin * std::fabs(w.length);
    const double lo = std::min(w.start, w.start + w.length) - d;
    const double hi = std::max(w.start, w.start + w.length) + d;
    m.MAN[0] = ProfileRow{static_cast<float>(lo), static_cast<float>(w.cylinder_radius), 0, 0};
    m.MAN[1] = ProfileRow{static_cast<float>(hi), static_cast<float>(w.cylinder_radius), 0, 0};
  }
  if (w.type == kPayoutTaperSurface) {
    const float d = 0.1f * static_cast<float>(std::fabs(w.length));
    const auto x1 = static_cast<float>(w.x1);
    const auto x2 = static_cast<float>(w.x2);
    const auto e1 = static_cast<float>(w.r1 + w.surface_clearance);
    const auto e2 = static_cast<float>(w.r2 + w.surface_clearance);
    m.envelope_profile[0] = ProfileRow{x1 - d, e1, 0, 0};
    m.envelope_profile[1] = ProfileRow{x1, e1, 0, 0};
    m.envelope_profile[2] = ProfileRow{x2, e2, 0, 0};
    m.envelope_profile[3] = ProfileRow{x2 + d, e2, 0, 0};
    m.envelope_count = 4;
  } else {
    const auto rc = static_cast<float>(w.clearance_radius);
    m.envelope_profile[0] = ProfileRow{m.MAN[0].x, rc, 0, 0};
    m.envelope_profile[1] = ProfileRow{m.MAN[1].x, rc, 0, 0};
    m.envelope_count = 2;
  }
  if (!cylindrical_axis_envelope(session, session.payout.emitter.settings.clearance_distance))
    return false;
  m.symmetry_flag = 0;
  return true;
}

// The band pattern for the rotation per circuit (degrees). False when the
// user cancelled it.
bool choose_pattern(Session& session, PipeWinding& w, int circuits, double rotation,
                    double& progression, double& split) {
  split = 0;
  for (;;) {
    session.payout.no_passes = circuits;
    int dwell_mode = 1;
    int status = 0;
    choose_band_pattern(session, rotation, progression, split, dwell_mode, 0, w.pattern_number,
                        w.band_pattern_mode, status);
    if (status < 0) return false;
    if (progression >= 1) return true;
    warning_box_by_number(session, kMsgProgression);
    // Only the dialog can choose differently.
    if (w.band_pattern_mode != 2) return false;
  }
}

// The pieces of one pass from one end to the other: turn down from the hoop,
// helix, turn up to the hoop.
struct Pass {
  int sense;
  double r_from, r_to;          // radius of the turns
  double helix_from, helix_to;  // radius at the helix ends
  double helix_length;          // signed
};

int wind_pass(Session& session, const PipeWinding& w, const Pass& pass, int mode, double& x,
              double& phi) {
  const ProfileLine profile{w.x1, w.r1, w.x2, w.r2};
  const Vec3 zero{};
  // A joining path's turns wind at their angle, down to where the fits part.
  const TurnLaw law = w.type == kPayoutJoiningPath ? TurnLaw::wind_angle : TurnLaw::fitted;
  double alpha = kHoop;
  int status = friction_turnaround(session, x, pass.sense, profile, pass.r_from, w.friction, phi,
                                   alpha, w.wind_angle, kTurnStep, zero, zero, w.direction,
                                   kTurnRecordInterval, mode, 1.0, law);
  if (status < 0) return status;
  double part = kHelixPartLength;
  status =
      wind_helix_segment(session, x, phi, alpha, alpha, pass.helix_length, pass.helix_from,
                         pass.helix_to, w.direction, 1.0, zero, zero, 1, mode == 0 ? 0 : 1, part);
  if (status < 0) return status;
  return friction_turnaround(session, x, pass.sense, profile, pass.r_to, w.friction, phi, alpha,
                             kHoop, kTurnStep, zero, zero, w.direction, kTurnRecordInterval, mode,
                             1.0, law);
}

// The points one circuit lays: the dwells, the turns of each pass and its
// helix, counted by the rules the pieces step by.
double circuit_points(const PipeWinding& w, const Pass& there, double d1, double d2,
                      double spacing) {
  const double turns = friction_turnaround_points(w.friction, kHoop, w.wind_angle, kTurnStep) +
                       friction_turnaround_points(w.friction, w.wind_angle, kHoop, kTurnStep);
  const double pass =
      turns + wind_helix_segment_points(there.helix_length, there.helix_from, there.helix_to,
                                        w.wind_angle, w.wind_angle, kHelixPartLength);
  const double passes = w.type == kPayoutJoiningPath ? 1 : 2;
  return dwell_rotation_point_count(d1, spacing) + dwell_rotation_point_count(d2, spacing) +
         passes * pass;
}

void record_header_keys(Session& session, const PipeWinding& w) {
  pay_var_set_real(session, 1, "$PW-MANDREL-RAD=xxxxxxxxxx", kHeaderKeyFormat, w.cylinder_radius);
  pay_var_set_real(session, 1, "$PW-CLEARANCE-RAD=xxxxxxxxxx", kHeaderKeyFormat,
                   w.clearance_radius);
  pay_var_set_real(session, 1, "$PW-START-POS=xxxxxxxxxx", kHeaderKeyFormat, w.start);
  pay_var_set_real(session, 1, "$PW-WIND-LENGTH=xxxxxxxxxx", kHeaderKeyFormat, std::fabs(w.length));
  pay_var_set_real(session, 1, "$PW-WIND-ANGLE=xxxxxxxxxx", kHeaderKeyFormat, w.wind_angle);
  pay_var_set_int(session, 1, "$PW-WIND-LAYER-NO=xxxxxx", "(I6)", w.layer_number);
  const EmitterSettings& pin = session.payout.emitter.settings;
  if (pin.pin_plunge_opt != 0) {
    pay_var_set_int(session, 1, "$PW-PIN-PLUNGE-OPT=xxxxxx", "(I6)", pin.pin_plunge_opt);
    pay_var_set_real(session, 1, "$PW-PIN-PLUNGE-VALU=xxxxxxxxxx", "(f10.3)", pin.pin_plunge_value);
    pay_var_set_real(session, 1, "$PW-PIN-PLUNGE-XLIM1=xxxxxxxxxx", "(f10.3)",
                     pin.pin_plunge_xlim1);
    pay_var_set_real(session, 1, "$PW-PIN-PLUNGE-XLIM2=xxxxxxxxxx", "(f10.3)",
                     pin.pin_plunge_xlim2);
  }
}

// The payout file: the header, then the point records from the scratch file.
bool write_payout_file(Session& session, const PipeWinding& w, const std::string& scratch,
                       double rotation_per_circuit) {
  const EmitterState& emitter = session.payout.emitter;
  PayoutHeader header;
  header.no_passes = session.payout.no_passes;
  header.clearance =
      w.type == kPayoutTaperSurface ? w.surface_clearance : w.clearance_radius - w.cylinder_radius;
  header.band_width = static_cast<float>(w.band_width);
  header.angt = static_cast<float>(rotation_per_circuit);
  header.point_count = emitter.emitted_point_count;
  header.mandrel_name = session.mandrel.mandrel_file_name;
  header.type = w.type;
  header.circuit_fibre_length = emitter.circuit_fibre_length;
  return write_payout_behind_header(session, header, scratch);
}

}  // namespace

int pipe_winding_generate(Session& session, PipeWinding& w) {
  const int type = w.type;
  if (type != kPayoutPipe && type != kPayoutHoopPipe && type != kPayoutHoop &&
      type != kPayoutJoiningPath && !is_cone(type))
    fatal_stop(session, "pipe_winding_generate: payout type " + std::to_string(type));

  // The mandrel and payout files stand together or not at all.
  SaveGroup files(session);
  session.program.reapay_count = 0;
  EmitterSettings& settings = session.payout.emitter.settings;
  settings.clearance_distance = w.clearance_radius;
  settings.clearance_mode_word = type == kPayoutTaperSurface ? 3 : 2;
  if (w.base.empty()) {
    warning_box_by_number(session, kMsgNoName);
    return -1;
  }
  session.program.fibre_file_name = w.base + ".FIB";
  session.program.payout_file_name = w.base + ".PAY";
  session.mandrel.mandrel_file_name = w.base + ".MND";
  session.payout.payout_type = type;

  double rs = 0;
  double re = 0;
  if (!check_input(session, w, rs, re)) return -1;

  double d1 = w.dwell1 / kDegreesPerRadian;
  double d2 = w.dwell2 / kDegreesPerRadian;
  const double spacing =
      std::min(std::fabs(w.point_spacing) / kDegreesPerRadian, kLargestPointSpacing);

  // Circuits of the pattern: one band width of advance around the widest end.
  int circuits = 1;
  if (type == kPayoutPipe || is_cone(type)) {
    const double exact =
        std::max(rs, re) * kTwoPi * std::cos(w.wind_angle / kDegreesPerRadian) / w.band_width;
    // Refused while the count is still the winding's own, before it is
    // rounded into an integer that cannot hold it.
    if (!(exact < kMaxPayoutCircuits + 0.5)) {
      warning_beep(session);
      refuse_circuit_count(session, std::round(exact));  // as the winding counts them
      return -1;
    }
    circuits = nint(exact);
  }

  // A band wider than a circuit advances round the pipe leaves no circuit
  // to wind: no pattern, and a payout of no passes.
  if (circuits < 1) {
    show_error_text(session, sheet_label(session, kMsgBandWidthLabel) + ": " +
                                 readable_real(w.band_width, 3) +
                                 " is too wide for one circuit on radius " +
                                 readable_real(std::max(rs, re), 3) + " at " +
                                 readable_real(w.wind_angle, 2) + " degrees");
    return -1;
  }

  double t1 = turn_length(w.wind_angle, rs, w.friction);
  double t2 = turn_length(w.wind_angle, re, w.friction);
  const double length = std::fabs(w.length);
  if (type == kPayoutJoiningPath) {
    // Steeper angles turn in less length; 90 degrees cannot wind a helix.
    while (t1 + t2 > length && w.wind_angle + 1 < kHoop) {
      w.wind_angle += 1;
      t1 = turn_length(w.wind_angle, rs, w.friction);
      t2 = turn_length(w.wind_angle, re, w.friction);
    }
  }
  w.turn_length = t1 + t2;
  w.far_turn_length = t2;
  console_write_msg(session, kMsgTurnLength);
  write_number(session, "(F0.3)", t1 + t2);
  console_write_msg(session, kMsgWindAngle);
  write_number(session, "(F0.3)", w.wind_angle);
  if (t1 + t2 > length) {
    warning_beep(session);
    warning_box_by_number(session, kMsgTooShort);
    return -1;
  }
  console_write_msg(session, kMsgLengthAtAngle);
  write_number(session, "(F0.2)", length - (t1 + t2));

  const double sign = w.length > 0 ? 1.0 : -1.0;
  const double helix = (length - (t1 + t2)) * sign;
  const int s = w.length > 0 ? 1 : -1;
  const double xa = w.start + s * t1;
  const double xb = w.start + w.length - s * t2;
  int flag = 0;
  const double ra = is_cone(type) ? interp_between_points(xa, w.x1, w.r1, w.x2, w.r2, flag) : rs;
  const double rb = is_cone(type) ? interp_between_points(xb, w.x1, w.r1, w.x2, w.r2, flag) : re;
  const Pass there{s, rs, re, ra, rb, helix};
  const Pass back{-s, re, rs, rb, ra, -helix};

  // Mandrel rotation of one circuit, without the dwells.
  double rotation = 0;
  if (is_cone(type)) {
    double x = w.start;
    double phi = 0;
    if (wind_pass(session, w, there, 0, x, phi) < 0) return -1;
    rotation = std::fabs(2 * phi);
  } else {
    // What the turnarounds lay between the hoop and the wind angle.
    const double turn =
        std::fabs(turn_angle_fit(w.friction, w.wind_angle) - turn_angle_fit(w.friction, kHoop));
    rotation = 4 * turn + 2 * std::fabs(helix) * std::tan(w.wind_angle / kDegreesPerRadian) /
                              w.cylinder_radius;
  }
  const double rotation_total = rotation + d1 + d2;

  double progression = 1;
  double split = 0.5;
  session.payout.no_passes = circuits;
  w.pattern_number = 0;
  if (circuits != 1 &&
      !choose_pattern(session, w, circuits, rotation_total * kDegreesPerRadian, progression, split))
    return -1;
  w.circuits = session.payout.no_passes;
  if (type == kPayoutPipe || type == kPayoutHoop || is_cone(type)) {
    const double extra = (progression - 1) * rotation_total;
    d1 += split * extra;
    d2 += (1 - split) * extra;
  }
  const double rotation_per_circuit = progression * rotation_total;

  // A winding no payout holds is refused before anything is laid or written.
  if (!payout_points_fit(session, kWhat, circuit_points(w, there, d1, d2, spacing))) return -1;
  if (!set_up_mandrel(session, w)) return -1;

  // The writing pass, to a scratch file: the header needs the point count.
  // A joining path winds one way only, its turns by their wind angle: its
  // circuit turns the mandrel by what its points turn.
  double laid_rotation = 0;
  ScratchFile scratch;
  FileSave points(session);
  if (scratch.path().empty() || !points.open_scratch(scratch.path())) {
    scratch_file_warning(session, kMsgFileOpenError, scratch.path());
    return -1;
  }
  {
    EmitterChannel channel(session.payout.emitter, &EmitterState::payout_channel, points,
                           keep_written_payout(session));
    EmitterState& emitter = session.payout.emitter;
    const int mode = session.post.sm.pipe_turn_merge_all == 1 ? 2 : 1;
    const Vec3 zero{};
    double x = w.start;
    double phi = 0;
    const auto laid = [&]() {
      if (dwell_rotation_points(session, d1, x, rs, spacing, phi, zero, zero, w.direction, 1) < 0)
        return false;
      if (!write_payout_line(emitter, kHoopPointRecord)) return false;
      if (wind_pass(session, w, there, mode, x, phi) < 0) return false;
      if (dwell_rotation_points(session, d2, x, re, spacing, phi, zero, zero, w.direction, 1) < 0)
        return false;
      if (!write_payout_line(emitter, kHoopPointRecord)) return false;
      return type == kPayoutJoiningPath || wind_pass(session, w, back, mode, x, phi) >= 0;
    };
    const bool done = laid();
    laid_rotation = std::fabs(phi);
    if (!done || !points.commit()) {
      if (done) scratch_file_warning(session, kMsgFileWriteError, scratch.path());
      return -1;
    }
  }
  if (!payout_points_fit(session, kWhat, session.payout.emitter.emitted_point_count)) return -1;
  int ask = 0;
  if (!write_mnd(session, ask, 1)) return -1;

  record_header_keys(session, w);
  if (!write_payout_file(session, w, scratch.path(),
                         type == kPayoutJoiningPath ? laid_rotation : rotation_per_circuit))
    return -1;
  files.keep();
  w.dwell1 = d1 * kDegreesPerRadian;
  w.dwell2 = d2 * kDegreesPerRadian;
  session.designs.formwiz.result_written = true;
  return 0;
}

}  // namespace wyndra
