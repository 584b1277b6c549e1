// The payout file of the pipe double reducer. The tapers are the only part
// on which the fibre cannot follow a helix: one friction path is solved over
// the left taper, kept as a table of axial position, radius and rotation,
// and laid four times into the circuit (the right taper being the left one
// mirrored), with helices over the cylinders and, for a full wind,
// turnarounds and dwells at the two ends.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "base/angle_constants.h"
#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/named_file_warnings.h"
#include "base/rounding.h"
#include "base/scratch_file.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/vector_math.h"
#include "base/warnings.h"
#include "designs/axisymmetric/autofib/autofib.h"
#include "designs/axisymmetric/formwiz_commands.h"
#include "designs/axisymmetric/framework/scratch_payout.h"
#include "designs/axisymmetric/framework/written_payout.h"
#include "designs/axisymmetric/reducer/reducer.h"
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

constexpr double kDwellSpacing = 0.20943951023931962;  // 12 degrees
constexpr double kTurnStep = 2.5;
constexpr double kHelixPartLength = 100000.0;
constexpr int kTurnRecordInterval = 3;
constexpr double kEndTolerance = 0.001;
constexpr double kHoop = 90.0;
constexpr int kPayoutReducer = 36;
constexpr std::string_view kWhat = "the reducer";
constexpr double kMostCircuits = 99999.5;
constexpr int kMsgTurnLength = 206;  // "Turn length is xxxxxxxxxx"
constexpr int kMsgWindAngle = 292;   // "Wind angle (degrees)     xxxxxxxxxx"
constexpr int kMsgTooShort = 85;     // "Wind Length Is Too Short"
constexpr int kMsgProgression = 86;  // "For Dwell Wind PROGF Must Be Greater Than 1"

// One point of the solved taper path: axial position, radius and the
// rotation about the axis accumulated from its first point.
struct ConeRow {
  double x = 0;
  double r = 0;
  double theta = 0;
};

// The names of the design's files: its name up to and including the first
// full stop, and the extension.
std::string named(const std::string& design_name, std::string_view extension) {
  const std::size_t dot = design_name.find('.');
  const std::string base =
      dot == std::string::npos ? design_name + "." : design_name.substr(0, dot + 1);
  return base + std::string(extension);
}

// Solves the path over the left taper from its first station to -L1 with
// the automated design. Status 0, or the reason it failed.
int solve_taper(Session& session, const std::string& design_name, const ReducerParameters& p) {
  AUTOFIB_T taper;
  taper.mandrel_file_name = session.mandrel.mandrel_file_name;
  taper.elements_per_rev = p.NELE;
  taper.band_pattern_mode = p.band_pattern_mode;
  taper.station_count = 2;
  taper.max_friction = p.MU;
  taper.band_width = p.BW;
  // A part wind starts with the turn on the taper.
  taper.stations = {
      {p.wind_kind == kFullWind ? -p.L2 : -p.LW, p.wind_kind == kFullWind ? p.A2 : kHoop},
      {-p.L1, p.A1}};
  std::string name = design_name;
  int status = 0;
  autofib_design(session, status, name, 1, &taper, 1);
  if (std::fabs(taper.stations[0].friction) > p.MU) {
    text_window_write(session, "too much friction needed on cone");
    return -1;
  }
  return status;
}

// The table of the solved path (circuit 1) up to its point at -L1, with the
// rotation made continuous. Empty after its message when there is none.
std::vector<ConeRow> cone_table(Session& session, const ReducerParameters& p) {
  PayoutState& path = session.payout;
  path.path_count = 1;
  const CircuitRecord circuit = path.circuit_table[1];
  int end = 0;
  for (int j = circuit.first + circuit.count - 1; j >= circuit.first && j >= 1; --j) {
    if (j <= kPathCapacity &&
        std::fabs(path.path_xyz[static_cast<std::size_t>(j)][0] + p.L1) < kEndTolerance) {
      end = j;
      break;
    }
  }
  if (end == 0) {
    text_window_write(session, "end point not found in cone data");
    return {};
  }
  std::vector<ConeRow> table;
  double theta = 0;
  double previous = 0;
  for (int j = circuit.first; j <= end; ++j) {
    const Vec3& point = path.path_xyz[static_cast<std::size_t>(j)];
    const double phi = std::atan2(point[1], point[2]);
    if (j == circuit.first) previous = phi;
    double d = phi - previous;
    if (std::fabs(d) > kPi) d -= std::copysign(kTwoPi, d);
    theta += d;
    previous = phi;
    table.push_back({point[0], std::hypot(point[1], point[2]), theta});
  }
  return table;
}

// The outward normal of the taper between the meridian step (dx, dr) at
// rotation theta; the radial direction where the step has no length.
Vec3 surface_normal(double dx, double dr, double theta) {
  const double sign = dx < 0 ? -1.0 : 1.0;
  const Vec3 n{-dr * sign, std::fabs(dx) * std::sin(theta), std::fabs(dx) * std::cos(theta)};
  const double length = vec::norm(n);
  if (length < 1e-12) return {0, std::sin(theta), std::cos(theta)};
  return vec::scale(n, 1.0 / length);
}

// Lays one copy of the taper path from x and theta: forward through the
// table or backward (the taper mirrored about its wide end), towards +X for
// sense 1 and -X for -1, the rotation always advancing with the mandrel
// direction mr, scaled by p. x and theta come back at the pass's last point.
int emit_cone_pass(Session& session, double& x, double& theta, int forward, int sense, int mr,
                   double p, const std::vector<ConeRow>& table, const Vec3& angles,
                   const Vec3& translation) {
  const int m = static_cast<int>(table.size());
  if (m < 1) return 0;
  const int s = forward != 0 ? 0 : m - 1;
  const int step = forward != 0 ? 1 : -1;
  const ConeRow& first = table[static_cast<std::size_t>(s)];
  const double x0 = x;
  const double theta0 = theta;
  Vec3 at{x0, first.r * std::sin(theta0), first.r * std::cos(theta0)};
  double theta_at = theta0;
  double r_at = first.r;
  Vec3 direction{sense * 1.0, 0, 0};
  Vec3 normal{0, std::sin(theta0), std::cos(theta0)};
  Vec3 eye{};
  for (int k = s + step; k >= 0 && k < m; k += step) {
    const ConeRow& row = table[static_cast<std::size_t>(k)];
    const double theta_k = theta0 + std::fabs(row.theta - first.theta) * mr * p;
    const double x_k = x0 + std::fabs(row.x - first.x) * sense;
    const Vec3 next{x_k, row.r * std::sin(theta_k), row.r * std::cos(theta_k)};
    const Vec3 chord = vec::sub(next, at);
    const double length = vec::norm(chord);
    if (length > 0) direction = vec::scale(chord, 1.0 / length);
    normal = surface_normal(x_k - at[0], row.r - r_at, theta_at);
    emit_path_point(session, eye, kEmitWrite, at, direction, normal, translation, angles);
    at = next;
    theta_at = theta_k;
    r_at = row.r;
  }
  emit_path_point(session, eye, kEmitWrite, at, direction, normal, translation, angles);
  x = at[0];
  theta = theta_at;
  return 0;
}

}  // namespace

bool reducer_circuits_fit(Session& session, const ReducerParameters& p) {
  const double circuits = reducer_circuits(p);
  if (circuits >= 0.5 && circuits < kMostCircuits) return true;
  if (!(circuits >= 0.5)) {
    show_error_text(session, "No circuit to wind: band width " +
                                 format_real("(F0.3)", p.BW).value_or("") +
                                 " covers the reducer in less than half a circuit");
  } else {
    refuse_circuit_count(session, circuits);
  }
  return false;
}

double reducer_circuits(const ReducerParameters& p) {
  const double a1 = p.A1 / kDegreesPerRadian;
  const double a2 = p.A2 / kDegreesPerRadian;
  const double middle = kTwoPi * p.R2 * std::cos(a1) / p.BW;
  return p.wind_kind == kFullWind ? std::max(kTwoPi * p.R1 * std::cos(a2) / p.BW, middle) : middle;
}

void reducer_cone_path(Session& session, int& status, const std::string& design_name,
                       const ReducerParameters& p) {
  status = 0;
  EmitterSettings& settings = session.payout.emitter.settings;
  settings.clearance_distance = p.R2 + p.C1;
  session.mandrel.mandrel_file_name = named(design_name, "mnd");
  session.program.payout_file_name = named(design_name, "pay");
  const double a1 = p.A1 / kDegreesPerRadian;
  const double a2 = p.A2 / kDegreesPerRadian;
  // The eye lies on the clearance envelope round the mandrel.
  settings.clearance_mode_word = 3;
  const bool full = p.wind_kind == kFullWind;

  int circuits = 0;
  double turn = 0;
  double end_helix = 0;
  // A band that covers the pipe in less than half a circuit winds nothing.
  if (!reducer_circuits_fit(session, p)) {
    status = -1;
    return;
  }
  circuits = nint(reducer_circuits(p));
  if (full) {
    turn = turn_length_fit(p.R1, p.MU, p.A2);
    console_msg_real(session, kMsgTurnLength, "(F10.3)", 10, turn);
    end_helix = (p.LW - p.L2) - turn;
    if (turn > std::fabs(p.LW - p.L2)) {
      console_write_msg(session, kMsgTooShort);
      status = -1;
      return;
    }
  }
  console_msg_real(session, kMsgWindAngle, "(F10.3)", 10, p.A2);
  console_msg_real(session, kMsgWindAngle, "(F10.3)", 10, p.A1);

  status = solve_taper(session, design_name, p);
  if (status != 0) return;
  const std::vector<ConeRow> table = cone_table(session, p);
  if (table.empty()) {
    status = -1;
    return;
  }
  // The rotation of one taper pass, whichever way the solved path turned.
  const double cone_rotation = std::fabs(table.back().theta);

  // Rotation of one circuit: four taper passes and two middle helices, and
  // for a full wind four half turnarounds and four end helices.
  const double middle = std::fabs(2 * p.L1) * std::tan(a1) / p.R2;
  double phi_circuit = 0;
  int dwell_mode = 0;
  if (full) {
    phi_circuit = 4 * (cone_rotation + turn_angle_fit(p.MU, p.A2) +
                       std::fabs(end_helix) * std::tan(a2) / p.R1 + 0.5 * middle);
    dwell_mode = 1;
  } else {
    phi_circuit = 4 * cone_rotation + 2 * middle;
  }
  double rotation = phi_circuit * kDegreesPerRadian;
  session.payout.no_passes = circuits;

  double factor = 1;
  double split = 0.5;
  if (circuits != 1) {
    int unused = 0;
    int chosen = 0;
    choose_band_pattern(session, rotation, factor, split, dwell_mode, 0, unused,
                        p.band_pattern_mode, chosen);
    if (chosen < 0) {
      status = chosen;
      return;
    }
    if (factor < 1 && dwell_mode == 1) {
      warning_box_by_number(session, kMsgProgression);
      status = -1;
      return;
    }
  }
  double dwell_left = 0;
  double dwell_right = 0;
  const double circuit_rotation = factor * phi_circuit;
  if (dwell_mode == 1) {
    dwell_left = split * (factor - 1) * phi_circuit;
    dwell_right = (1 - split) * (factor - 1) * phi_circuit;
    factor = 1;
  }

  // No point turns the mandrel further than a helix step, so the rotation
  // alone tells a circuit that no payout could hold.
  if (!payout_points_fit(session, kWhat, std::fabs(circuit_rotation) / (kPi / 10))) {
    status = -1;
    return;
  }
  ScratchFile scratch;
  FileSave points(session);
  if (scratch.path().empty() || !points.open_scratch(scratch.path())) {
    scratch_file_warning(session, kMsgFileOpenError, scratch.path());
    status = -1;
    return;
  }
  settings.keep_close_points = 0;
  {
    EmitterChannel channel(session.payout.emitter, &EmitterState::payout_channel, points,
                           keep_written_payout(session));
    // The eye goes round the axis with the mandrel's turn: where a pass
    // leaves an end cylinder for a taper, the fibre's line swings out and
    // its cut with the envelope would step back.
    session.payout.emitter.eye_sense = p.MR;
    const Vec3 zero{};
    const int mr = p.MR;
    double x = -p.LW;
    double theta = 0;
    double part = kHelixPartLength;
    // A piece that stops (its reason shown) stops the circuit.
    bool laid = true;
    const auto dwell = [&](double angle) {
      laid = laid && dwell_rotation_points(session, angle, x, p.R1, kDwellSpacing, theta, zero,
                                           zero, mr, 1, factor) >= 0;
    };
    const auto turnaround = [&](int sense, double x1, double x2, double from, double to) {
      double alpha = from;
      laid = laid && friction_turnaround(session, x, sense, ProfileLine{x1, p.R1, x2, p.R1}, p.R1,
                                         p.MU, theta, alpha, to, kTurnStep, zero, zero, mr,
                                         kTurnRecordInterval, 1) >= 0;
    };
    const auto helix = [&](double angle, double length, double radius) {
      laid = laid && wind_helix_segment(session, x, theta, angle, angle, length, radius, radius, mr,
                                        factor, zero, zero, 1, 1, part) >= 0;
    };
    const auto cone = [&](int forward, int sense) {
      laid = laid &&
             emit_cone_pass(session, x, theta, forward, sense, mr, factor, table, zero, zero) >= 0;
    };
    if (full) {
      dwell(dwell_left);
      turnaround(1, -p.LW, -p.L2, kHoop, p.A2);
      helix(p.A2, end_helix, p.R1);
    }
    cone(1, 1);
    helix(p.A1, 2 * p.L1, p.R2);
    cone(0, 1);
    if (full) {
      helix(p.A2, end_helix, p.R1);
      turnaround(1, p.L2, p.LW, p.A2, kHoop);
      dwell(dwell_right);
      turnaround(-1, p.L2, p.LW, kHoop, p.A2);
      helix(p.A2, -end_helix, p.R1);
    }
    cone(1, -1);
    helix(p.A1, -2 * p.L1, p.R2);
    cone(0, -1);
    if (full) {
      helix(p.A2, -end_helix, p.R1);
      turnaround(-1, -p.LW, -p.L2, p.A2, kHoop);
    }
    if (!laid || !points.commit()) {
      if (laid) scratch_file_warning(session, kMsgFileWriteError, scratch.path());
      status = -1;
      return;
    }
  }

  if (!payout_points_fit(session, kWhat, session.payout.emitter.emitted_point_count)) {
    status = -1;
    return;
  }
  PayoutHeader header;
  header.no_passes = circuits;
  header.clearance = p.C1;
  header.band_width = static_cast<float>(p.BW);
  header.angt = static_cast<float>(circuit_rotation);
  header.point_count = session.payout.emitter.emitted_point_count;
  header.mandrel_name = session.mandrel.mandrel_file_name;
  header.type = kPayoutReducer;
  header.circuit_fibre_length = session.payout.emitter.circuit_fibre_length;
  session.payout.payout_type = kPayoutReducer;
  if (!write_payout_behind_header(session, header, scratch.path())) {
    status = -1;
    return;
  }
  session.designs.formwiz.result_written = true;
}

}  // namespace wyndra
