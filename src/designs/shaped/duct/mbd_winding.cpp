// "Multi-Bend Pipes/Ducts": a helical winding along a spine mandrel between
// two stations, with friction turnarounds and dwells at both ends, for the
// circuits of a band pattern or one way only.
#include <algorithm>
#include <cmath>
#include <string>

#include "base/angle_constants.h"
#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/folder_paths.h"
#include "base/header_variables.h"
#include "base/named_file_warnings.h"
#include "base/overflow_text.h"
#include "base/rounding.h"
#include "base/scratch_file.h"
#include "base/session.h"
#include "base/single_field.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/scratch_payout.h"
#include "designs/axisymmetric/framework/written_payout.h"
#include "designs/shaped/duct/mbd_parameters.h"
#include "designs/shaped/shaped_commands.h"
#include "mandrel/mandrel_reader.h"
#include "path/band_patterns.h"
#include "path/helix_segments.h"
#include "path/turn_fits.h"
#include "path/turnaround_kernel.h"
#include "payout/payout_emitter.h"
#include "payout/payout_point_limit.h"
#include "payout/payout_writer.h"

namespace wyndra {
namespace {

constexpr int kDuctPayoutType = 17;
constexpr int kMsgReadTextWindow = 437;  // "Read Wyndra Text Window for errors and warnings"
constexpr int kMsgFinishOrientation = 688;
constexpr double kHoop = 90.0;
constexpr double kTurnStep = 2.5;
constexpr int kTurnRecordInterval = 3;
constexpr char kHoopPointRecord[] = "ANR08 ; previous point was hoop point";
// Payout points a duct winding may have; more comes of a mistyped value.
constexpr double kMostPoints = 2000000;
// MBD_FRIC_COEF, as the pipe sheet takes it: beyond it the duct's turns
// would be of nothing.
constexpr double kMostFriction = 1000000;

// The parameters as the calculation reads them.
struct Duct {
  double alpha = 0;  // wind angle, degrees
  double mu = 0;
  double band_width = 0;
  double angle_step = 0;  // degrees
  double start_orientation = 0;
  double start = 0;
  double finish = 0;
  double dwell1 = 0;  // degrees
  double dwell2 = 0;
  int pattern = 0;  // 1 band pattern, 0 one way
  int direction = 1;
  int clearance_type = 0;
  int return_path = 0;
};

// How a calculation ended: its payout written, given up, or refused with
// the dialog to show again.
enum class Outcome { wound, done, ask_again };

template <class T>
bool read_key(Session& session, std::string_view key, T& value) {
  int status = 0;
  get_reapay_var(session, key.substr(1), status, value);
  return status == 0;
}

// Rows 1 to 13; false when one is missing or does not read.
bool read_parameters(Session& session, Duct& d) {
  std::string mandrel;
  bool ok = read_key(session, "$MBD_GMAN", mandrel);
  ok = read_key(session, "$MBD_WIND_ANG", d.alpha) && ok;
  ok = read_key(session, "$MBD_FRIC_COEF", d.mu) && ok;
  ok = read_key(session, "$MBD_BANDWIDTH", d.band_width) && ok;
  ok = read_key(session, "$MBD_ANGLE_STEP", d.angle_step) && ok;
  ok = read_key(session, "$MBD_START_ORIEN", d.start_orientation) && ok;
  ok = read_key(session, "$MBD_POS_START", d.start) && ok;
  ok = read_key(session, "$MBD_POS_END", d.finish) && ok;
  ok = read_key(session, "$MBD_END1_DWELL", d.dwell1) && ok;
  ok = read_key(session, "$MBD_END2_DWELL", d.dwell2) && ok;
  ok = read_key(session, "$MBD_BPAT_CALC", d.pattern) && ok;
  ok = read_key(session, "$MBD_MANDREL_DIR", d.direction) && ok;
  ok = read_key(session, "$MBD_CLEARANCE_TYP", d.clearance_type) && ok;
  session.mandrel.mandrel_file_name = mandrel;
  return ok;
}

// Deletes the first header variable that begins with text.
void remove_header_var(Session& session, std::string_view text) {
  ProgramState& p = session.program;
  for (int i = 0; i < p.reapay_count; ++i) {
    if (!p.reapay_vars[static_cast<std::size_t>(i)].starts_with(text)) continue;
    for (int j = i; j + 1 < p.reapay_count; ++j)
      p.reapay_vars[static_cast<std::size_t>(j)] = p.reapay_vars[static_cast<std::size_t>(j) + 1];
    p.reapay_vars[static_cast<std::size_t>(p.reapay_count) - 1].clear();
    --p.reapay_count;
    return;
  }
}

bool missing(Session& session, std::string_view text) {
  text_window_write(session, text);
  warning_box_by_number(session, kMsgReadTextWindow);
  return false;
}

// A value past a double's range reads as an infinity: it is said to be too
// large, not to be no number. False when the value is no such one.
bool too_large_to_read(Session& session, const std::string& key, double value) {
  std::string text;
  if (!read_key(session, "$" + key, text) || !read_beyond_range(text, value)) return false;
  missing(session, key + " is out of range, too large to read");
  return true;
}

// The clearance the point writer is to use, by type; false after the
// message of a value the type needs but lacks.
bool set_clearance(Session& session, const Duct& d) {
  EmitterSettings& s = session.payout.emitter.settings;
  switch (d.clearance_type) {
    case 0: {
      double length = 0;
      if (!read_key(session, "$MBD_FIBRE_LENGTH", length))
        return missing(session, "MBD_FIBRE_LENGTH must be set for MBD_CLEARANCE_TYP=0");
      if (too_large_to_read(session, "MBD_FIBRE_LENGTH", length)) return false;
      if (!std::isfinite(length) || length < 0)
        return missing(session, "MBD_FIBRE_LENGTH must be a finite length of 0 or more");
      s.clearance_mode_word = 0;
      s.clearance_distance = length;
      remove_header_var(session, "$MBD_YAW_RADIUS=");
      return true;
    }
    case 2:
      s.clearance_mode_word = 3;
      return true;
    case 3: {
      double radius = 0;
      double offset = 0;
      if (!read_key(session, "$MBD_YAW_RADIUS", radius))
        return missing(session, "MBD_YAW_RADIUS must be set for MBD_CLEARANCE_TYP=3");
      if (!read_key(session, "$MBD_YAW_CROSS_OFST", offset))
        return missing(session, "MBD_YAW_CROSS_OFST must be set for MBD_CLEARANCE_TYP=3");
      if (too_large_to_read(session, "MBD_YAW_RADIUS", radius) ||
          too_large_to_read(session, "MBD_YAW_CROSS_OFST", offset))
        return false;
      if (!std::isfinite(radius) || radius <= 0)
        return missing(session, "MBD_YAW_RADIUS must be a finite radius above 0");
      if (!std::isfinite(offset))
        return missing(session, "MBD_YAW_CROSS_OFST must be a finite number");
      s.yaw_radius = radius;
      s.yaw_cross_offset = offset;
      s.clearance_mode_word = 12;
      show_error_text(session, "AXC MBD winding mode active MBD_CLEARANCE_TYP=3");
      remove_header_var(session, "$MBD_FIBRE_LENGTH=");
      return true;
    }
    case 4: {
      double radius = 0;
      if (!read_key(session, "$MBD_YAW_RADIUS", radius))
        return missing(session, "MBD_YAW_RADIUS must be set for MBD_CLEARANCE_TYP=4");
      if (too_large_to_read(session, "MBD_YAW_RADIUS", radius)) return false;
      if (!std::isfinite(radius) || radius <= 0)
        return missing(session, "MBD_YAW_RADIUS must be a finite radius above 0");
      s.clearance_mode_word = 10;
      s.clearance_distance = radius;
      remove_header_var(session, "$MBD_FIBRE_LENGTH=");
      return true;
    }
    default:
      return true;
  }
}

double widest_envelope_radius(const Session& session) {
  const MandrelState& m = session.mandrel;
  double widest = 0;
  for (int i = 0; i < m.envelope_count; ++i)
    widest =
        std::max(widest, static_cast<double>(m.envelope_profile[static_cast<std::size_t>(i)].r));
  return widest;
}

std::string f20_4(double value) {
  std::string text = format_real("(F20.4)", value).value_or("");
  text.erase(0, std::min(text.size(), text.find_first_not_of(' ')));
  return text;
}

// The payout file named after the work file: up to its first "." and "pay".
std::string payout_name(const std::string& work) {
  const auto dot = work.find('.');
  if (dot == std::string::npos) return "tmp.pay";
  return work.substr(0, dot + 1) + "pay";
}

// A value longer than its field would be read cut short: refused by its key.
bool values_fit_their_fields(Session& session) {
  const ProgramState& program = session.program;
  for (const auto& parameter : kMbdParameters) {
    const std::string key = std::string(parameter.key) + "=";
    for (int i = 0; i < program.reapay_count; ++i) {
      std::string_view line = program.reapay_vars[static_cast<std::size_t>(i)];
      if (!line.starts_with(key)) continue;
      line.remove_prefix(key.size());
      if (!mbd_value_fits(line))
        return missing(session,
                       std::string(parameter.key) + " is longer than its field of 30 characters");
    }
  }
  return true;
}

Outcome calculate(Session& session) {
  if (!values_fit_their_fields(session)) return Outcome::ask_again;
  // The payout header carries the duct's keys and those its run adds, none
  // an earlier design left.
  ProgramState& program = session.program;
  const auto foreign = std::remove_if(
      program.reapay_vars.begin(), program.reapay_vars.begin() + program.reapay_count,
      [](const std::string& line) { return !line.starts_with("$MBD_"); });
  std::fill(foreign, program.reapay_vars.begin() + program.reapay_count, std::string());
  program.reapay_count = static_cast<int>(foreign - program.reapay_vars.begin());
  Duct d;
  if (!read_parameters(session, d)) {
    warning_box_by_number(session, kMsgReadTextWindow);
    return Outcome::ask_again;
  }
  // The mandrel is opened in the working folder: its name may lead nowhere else.
  if (!is_bare_name(session.mandrel.mandrel_file_name)) {
    missing(session, "Mandrel file name is not a bare name: " + session.mandrel.mandrel_file_name);
    session.mandrel.mandrel_file_name.clear();
    return Outcome::ask_again;
  }
  // Every real is a finite number within what its row takes, each refusal
  // naming the row and that range: the kernel divides by the wind angle,
  // the friction, the step and the band width and steps by the angle (none
  // may be 0; the payout's reader takes no band width of 0, one way or
  // not), and a dwell turns the mandrel on, never back.
  const struct {
    const char* key;
    double value;
    const char* range;  // what the row takes, or null for any finite number
    bool holds;
  } reals[] = {
      {"MBD_WIND_ANG", d.alpha, "a number above 0 and below 90", d.alpha > 0 && d.alpha < 90},
      {"MBD_FRIC_COEF", d.mu, "a number above 0 and at most 1000000",
       d.mu > 0 && d.mu <= kMostFriction},
      {"MBD_BANDWIDTH", d.band_width, "a number above 0", d.band_width > 0},
      {"MBD_ANGLE_STEP", d.angle_step, "a number above 0", d.angle_step > 0},
      {"MBD_START_ORIEN", d.start_orientation, nullptr, true},
      {"MBD_POS_START", d.start, nullptr, true},
      {"MBD_POS_END", d.finish, nullptr, true},
      {"MBD_END1_DWELL", d.dwell1, "a number of 0 or more", d.dwell1 >= 0},
      {"MBD_END2_DWELL", d.dwell2, "a number of 0 or more", d.dwell2 >= 0}};
  for (const auto& real : reals) {
    if (!std::isfinite(real.value)) {
      if (!too_large_to_read(session, real.key, real.value))
        missing(session, std::string(real.key) + " is no number" +
                             (real.range ? std::string(": it must be ") + real.range : ""));
      return Outcome::ask_again;
    }
    if (!real.holds) {
      missing(session, std::string(real.key) + " must be " + real.range);
      return Outcome::ask_again;
    }
  }
  if (std::abs(d.direction) != 1) {
    text_window_write(session, "data error MBD_MANDREL_DIR=1 assumed");
    d.direction = 1;
  }
  if (d.pattern == 0 && (!read_key(session, "$MBD_RETURN_PATH", d.return_path) ||
                         d.return_path < 0 || d.return_path > 1)) {
    text_window_write(session, "data error MBD_RETURN_PATH=0 assumed");
    d.return_path = 0;
  }
  // The payout's band width is single-precision: a width it would hold as 0
  // is none.
  if (const std::string fault = single_field_fault("MBD_BANDWIDTH", d.band_width); !fault.empty()) {
    missing(session, fault + ": " + format_real("(G0.6)", d.band_width).value_or(""));
    return Outcome::ask_again;
  }
  if (!set_clearance(session, d)) return Outcome::ask_again;

  session.program.payout_file_name = payout_name(session.payout.build_up.work_file_name);
  session.designs.spine_path_flag = 1;
  EmitterState& emitter = session.payout.emitter;
  // The points are placed along the spine while this run writes them, and
  // only then: a later winding on another mandrel must not take them so.
  struct SpineMode {
    EmitterSettings& s;
    explicit SpineMode(EmitterSettings& settings) : s(settings) { s.spine_mode = 1; }
    ~SpineMode() { s.spine_mode = 0; }
  } spine_mode(emitter.settings);
  start_payout_emission(emitter);
  int ask = 0;
  int status = 0;
  read_mnd(session, 0, ask, status);
  if (status != 0) return Outcome::done;
  if (d.clearance_type == 2 && session.mandrel.envelope_count <= 0) {
    missing(session, "Mandrel Envelope must be set for MBD_CLEARANCE_TYP=2");
    return Outcome::ask_again;
  }
  // A fibre that misses the envelope has its eye this far along it, and the
  // header's clearance is this less the tube's radius: the envelope's widest
  // radius, not a length left by an earlier winding (or 0, the eye on the
  // fibre point).
  if (d.clearance_type == 2) emitter.settings.clearance_distance = widest_envelope_radius(session);

  const double R = session.mandrel.spine_radius;
  if (session.mandrel.spine_mandrel != 1 || session.mandrel.spine_stations.empty() || !(R > 0)) {
    text_window_write(session, "MBD_GMAN must name a spine mandrel");
    return Outcome::done;
  }
  const double L = session.mandrel.spine_stations.back();
  const double step = d.angle_step / kDegreesPerRadian;
  double psi = d.start_orientation / kDegreesPerRadian;
  PayoutState& path = session.payout;
  session.program.winding_type = kDuctPayoutType;
  const double alpha_rad = d.alpha / kDegreesPerRadian;
  double helix_step = R * step / std::tan(alpha_rad);

  if (std::min(d.start, d.finish) < 0 || std::max(d.start, d.finish) > L) {
    text_window_write(session, "Start/finish out of range in range 0.0 to" + f20_4(L));
    return Outcome::done;
  }
  const double T = turn_length_fit(R, d.mu, d.alpha);
  const double D = d.finish - d.start;
  double A = std::fabs(D) - 2 * T;
  if (A < 0) {
    text_window_write(session, "Wind length is less than turning length " + f20_4(2 * T));
    return Outcome::done;
  }
  if (D < 0) A = -A;

  const double turn = turn_angle_fit(d.mu, d.alpha);
  // The rotation a circuit winds: its turnarounds and helices (one way
  // only: half of them) and both dwells. The band pattern's extra rotation
  // is added to the dwells, and the header states what is wound.
  const double ways = d.pattern == 0 && d.return_path == 0 ? 1 : 2;
  const double circuit = ways * (2 * turn + std::fabs(A) * std::tan(alpha_rad) / R) +
                         (d.dwell1 + d.dwell2) / kDegreesPerRadian;
  double G = circuit * kDegreesPerRadian;
  double b = d.dwell1 / kDegreesPerRadian;
  double c = d.dwell2 / kDegreesPerRadian;
  if (d.pattern == 1) {
    const double circuits = kTwoPi * R * std::cos(alpha_rad) / d.band_width;
    // Told as the winding's own count, not as the integer it would overflow.
    if (!(circuits < kMaxPayoutCircuits + 0.5)) {
      refuse_circuit_count(session, circuits);
      status = -1;
      return Outcome::done;
    }
    path.no_passes = nint(circuits);
    double factor = 1;
    double split = 0.5;
    int dwell_mode = 1;
    int pattern_number = 0;
    choose_band_pattern(session, G, factor, split, dwell_mode, 0, pattern_number,
                        get_band_pattern_mode(session, 0), status);
    if (status < 0) return Outcome::done;
    const double extra = circuit * (factor - 1);
    G *= factor;
    b += extra * split;
    c += extra * (1 - split);
  } else {
    path.no_passes = 1;
  }
  double F = G;
  if (d.return_path == 1 && d.pattern == 0) {
    const double J = std::fmod(F, 360.0);
    if (J > 0.001) {
      c += (360 - J) / kDegreesPerRadian;
      F += 360 - J;
      text_window_write(session, "NOTE! rotation added at end to make the path repeatable");
      text_window_write(session, "added rotation (degrees) is");
      text_window_write(session, format_real("(F0.3)", 360 - J).value_or(""));
    }
  }

  // Every point of a circuit is a step of the rotation or of the axis.
  const double per_circuit =
      2 * (F / kDegreesPerRadian / step + 2 * std::fabs(A) / std::max(helix_step, 1e-300) + 200);
  if (path.no_passes * per_circuit > kMostPoints) {
    text_window_write(session, "Too many payout points (at most 2000000)");
    return Outcome::done;
  }
  ScratchFile scratch;
  FileSave points(session);
  if (scratch.path().empty() || !points.open_scratch(scratch.path())) {
    scratch_file_warning(session, kMsgFileOpenError, scratch.path());
    return Outcome::done;
  }
  {
    EmitterChannel channel(emitter, &EmitterState::payout_channel, points,
                           keep_written_payout(session));
    const Vec3 zero{};
    const int end_style = session.post.sm.quaternion_mode == 1 ? 2 : 1;
    const ProfileLine cylinder{0, R, 1, R};
    const int s = d.direction;
    double x = d.start;
    const auto turnaround = [&](int heading, double from, double to) {
      double a = from;
      return friction_turnaround(session, x, heading, cylinder, R, d.mu, psi, a, to, kTurnStep,
                                 zero, zero, s, kTurnRecordInterval, end_style) >= 0;
    };
    const auto helix = [&](double length) {
      return wind_helix_segment(session, x, psi, d.alpha, d.alpha, length, R, R, s, 1.0, zero, zero,
                                1, 1, helix_step) >= 0;
    };
    const auto laid = [&]() {
      for (int k = 1; k <= path.no_passes; ++k) {
        int heading = D > 0 ? 1 : -1;
        if (dwell_rotation_points(session, b, x, R, step, psi, zero, zero, s, 1) < 0) return false;
        if (!write_payout_line(emitter, kHoopPointRecord)) return false;
        if (!turnaround(heading, kHoop, d.alpha) || !helix(A) ||
            !turnaround(heading, d.alpha, kHoop))
          return false;
        if (dwell_rotation_points(session, c, x, R, step, psi, zero, zero, s, 1) < 0) return false;
        if (!write_payout_line(emitter, kHoopPointRecord)) return false;
        if (d.pattern == 0 && d.return_path == 0) return true;
        heading = -heading;
        if (!turnaround(heading, kHoop, d.alpha) || !helix(-A) ||
            !turnaround(heading, d.alpha, kHoop))
          return false;
      }
      return true;
    };
    const bool done = laid();
    if (!done || !points.commit()) {
      if (done) scratch_file_warning(session, kMsgFileWriteError, scratch.path());
      return Outcome::done;
    }
  }
  console_write_msg(session, kMsgFinishOrientation);
  const double finish_degrees = psi * kDegreesPerRadian;
  double turns = std::fmod(std::fabs(finish_degrees), 360.0);
  if (turns > 359.999) turns = 0;
  text_window_write(session, format_real("(F0.3)", finish_degrees).value_or(""));
  text_window_write(session, format_real("(F0.3)", turns).value_or(""));

  // The points are counted as the scratch holds them; a payout of more is
  // refused before the payout file is touched.
  if (!payout_points_fit(session, "the duct winding",
                         static_cast<double>(emitter.emitted_point_count)))
    return Outcome::done;
  // The file is one pass of every circuit: it states the rotation they
  // wind together.
  const int circuits = path.no_passes;
  path.no_passes = 1;
  PayoutHeader header;
  header.no_passes = 1;
  header.clearance = emitter.settings.clearance_distance - R;
  header.band_width = static_cast<float>(d.band_width);
  header.angt = static_cast<float>(F * circuits * d.direction);
  header.point_count = emitter.emitted_point_count;
  header.mandrel_name = session.mandrel.mandrel_file_name;
  header.mesh_mandrel = 1;
  header.type = kDuctPayoutType;
  header.circuit_fibre_length = emitter.circuit_fibre_length;
  if (!write_payout_behind_header(session, header, scratch.path())) return Outcome::done;
  view_design_payout(session);
  return Outcome::wound;
}

}  // namespace

void mbd_winding(Session& session) {
  for (;;) {
    const auto dialog = make_mbd_dialog(session);
    if (session.host.dialogs().run_modal(*dialog) != mbd_id::calculate) return;
    // The parameter file CALCULATE saves stands or falls with the run's
    // files: a refused or failed run leaves the earlier one.
    SaveGroup run_files(session);
    if (!write_mbd_parameters(session)) continue;
    // The view after the winding takes the points it wrote from memory.
    expect_payout_view(session);
    const Outcome outcome = calculate(session);
    forget_written_payout(session);
    if (outcome == Outcome::wound) run_files.keep();
    if (outcome != Outcome::ask_again) return;
  }
}

}  // namespace wyndra
