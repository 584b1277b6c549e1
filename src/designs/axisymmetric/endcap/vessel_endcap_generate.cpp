#include "designs/axisymmetric/endcap/vessel_endcap_generate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "base/angle_constants.h"
#include "base/catalogue.h"
#include "base/higher_layers.h"
#include "base/log_record.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/single_field.h"
#include "base/warnings.h"
#include "designs/axisymmetric/endcap/vessel_mandrel.h"
#include "designs/axisymmetric/endcap/vessel_winding_run.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "designs/axisymmetric/pipe_winding.h"
#include "mandrel/mandrel_writer.h"
#include "path/turn_fits.h"
#include "payout/payout_point_limit.h"
#include "platform/text_encoding.h"

namespace wyndra {
namespace {

constexpr int kWindingType = 37;
constexpr int kClearanceEnvelope = 3;
constexpr int kMsgNoDesignName = 111;  // "No parametric file name loaded"
constexpr char kEndOfErrors[] = "***********End of Vessel Error(s)*************";

// The input as the generator uses it.
VesselRun derive(const VesselParameters& v) {
  VesselRun run;
  run.r1 = v.at(vessel_p::cylinder_radius);
  run.length = v.at(vessel_p::cylinder_length);
  run.clearance = v.at(vessel_p::cylinder_clearance);
  run.wind_angle = v.at(vessel_p::wind_angle);
  run.band_width = v.at(vessel_p::band_width);
  run.mu = v.at(vessel_p::friction);
  run.dir = nint(v.at(vessel_p::direction));
  run.start_right = v.option(vessel_o::start_right) == 1;
  run.cap_type = {nint(v.at(vessel_p::left_cap)), nint(v.at(vessel_p::right_cap))};
  run.cap = {CapTriple{run.r1, v.at(vessel_p::left_r2), v.at(vessel_p::left_r3)},
             CapTriple{run.r1, v.at(vessel_p::right_r2), v.at(vessel_p::right_r3)}};
  const double alpha = run.wind_angle / kDegreesPerRadian;
  if (v.option(vessel_o::non_geodesic) == 1)
    run.opening = {v.at(vessel_p::left_opening), v.at(vessel_p::right_opening)};
  else
    run.opening = {run.r1 * std::sin(alpha), run.r1 * std::sin(alpha)};
  run.passes = nint(kTwoPi * run.r1 * std::cos(alpha) / run.band_width + 0.5);
  return run;
}

// The radius of the cap point half a band width along the profile from the
// opening towards the pole; 0 when the walk does not get there.
double band_edge_radius(Session& session, const VesselRun& run, int side) {
  const auto i = static_cast<std::size_t>(side);
  const int type = run.cap_type[i];
  if (type == kCapNone) return 0;
  int status = 0;
  const double phi0 = end_cap_parm(session, type, run.cap[i], run.opening[i], status);
  if (status != 0 || phi0 < 0 || phi0 >= kHalfPi) return 0;
  const double step = (kHalfPi - phi0) / 1000;
  Vec3 previous{};
  Vec3 normal{};
  end_cap_point(phi0, type, run.cap[i], previous, normal);
  double walked = 0;
  for (int j = 1; j <= 1000; ++j) {
    Vec3 point{};
    end_cap_point(phi0 + j * step, type, run.cap[i], point, normal);
    walked += std::hypot(point[0] - previous[0], point[1] - previous[1]);
    if (walked > run.band_width / 2) return point[1];
    previous = point;
  }
  return 0;
}

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string side_field(int n) {
  const bool left = n == vessel_p::left_r2 || n == vessel_p::left_r3;
  const bool r2 = n == vessel_p::left_r2 || n == vessel_p::right_r2;
  return std::string(left ? "LH" : "RH") + " encap " + (r2 ? "R2" : "R3");
}

// The checks of the sheet, each failed one listed in the log with the value
// it checked. Returns the number of errors.
int check_input(Session& session, const VesselParameters& v, const VesselRun& run) {
  int errors = 0;
  const auto list = [&](bool failed, std::string_view line, double value, bool counted = true) {
    if (!failed) return;
    session.program.log.write_line(line);
    log_record(session, "", {value});
    if (counted) ++errors;
  };
  list(run.r1 <= 0, "Error: Cylinder radius zero or negative", run.r1);
  list(run.length <= 0, "Error: Cylinder Length zero or negative", run.length);
  list(run.clearance <= 0, "Error: Cylinder clearance zero or negative", run.clearance);
  list(run.wind_angle < 1.0 || run.wind_angle > 89.99, "Error: Invalid Wind angle", run.wind_angle);
  list(run.band_width <= 0, "Error: Bandwidth zero or negative", run.band_width);
  // The coefficient is refused by the sheet's label for it. Beyond the
  // largest a pipe's sheet takes, the open ends' turns (R1 / mu long) would
  // be of nothing, as a pipe's would.
  const std::string friction = "Error: " + vessel_field_name(session, vessel_p::friction);
  list(run.mu <= 0, friction + " zero or negative", run.mu);
  list(std::isnan(run.mu), friction + " is not a number", run.mu);
  const bool beyond_pipe = run.mu > kMostPipeFriction;
  list(beyond_pipe, friction + ": " + trimmed(real_range_text(0, kMostPipeFriction)), run.mu);
  const bool friction_refused = std::isnan(run.mu) || run.mu <= 0 || beyond_pipe;
  list(run.opening[0] < run.band_width / 2, "Error: Opening smaller than bandwidth/2",
       run.opening[0]);
  list(run.opening[1] < run.band_width / 2, "Error: Opening smaller than bandwidth/2",
       run.opening[1]);
  const auto caps = [&](int type, int r2, int r3, std::string_view side) {
    const std::string s(side);
    list(type >= 1 && type <= 3 && v.at(r2) <= 0, "Error: " + s + " encap R2 zero or negative",
         v.at(r2));
    list(type == 1 && v.at(r3) <= 0, "Error: " + s + " encap R3 zero or negative", v.at(r3));
    if (type == 1 && v.at(r3) <= run.r1) {
      list(true, "Warning: " + s + " encap R3<=R1", v.at(r3), false);
      log_record(session, "", {run.r1});
    }
  };
  caps(run.cap_type[0], vessel_p::left_r2, vessel_p::left_r3, "LH");
  caps(run.cap_type[1], vessel_p::right_r2, vessel_p::right_r3, "RH");
  list(std::abs(run.dir) != 1, "Error: Mandrel Direction must be +1 or -1", run.dir);
  // The values go into single-precision fields (the mandrel's rows, the
  // payout's band width): one they cannot hold would be wound as another
  // (a band width of 1e-300 as 0) or make a file no reader takes.
  for (int n = vessel_p::cylinder_radius; n <= vessel_p::join_start; ++n) {
    const double value = v.at(n);
    const int label = vessel_field_label(n);
    // A friction refused above is told once.
    if (n == vessel_p::friction && friction_refused) continue;
    const std::string fault =
        single_field_fault(label > 0 ? vessel_field_name(session, n) : side_field(n), value);
    list(!fault.empty(), "Error: " + fault, value);
  }
  return errors;
}

// From this X on single precision spaces its values 0.00195 apart, wider
// than the 0.001 a closed vessel's cylinder ends are placed to.
constexpr double kMeshReach = 16384;

double farthest_row_x(const MandrelState& mandrel) {
  double reach = 0;
  for (int i = 0; i < mandrel.NOPNT; ++i)
    reach = std::max(reach, std::fabs(double(mandrel.MAN[static_cast<std::size_t>(i)].x)));
  return reach;
}

// The design name up to and including its first ".", or "" without one.
std::string stem_with_dot(std::string name) {
  while (!name.empty() && name.back() == ' ') name.pop_back();
  const auto dot = name.find('.');
  return dot == std::string::npos ? std::string() : name.substr(0, dot + 1);
}

std::string before_dot(const std::string& name) {
  return name.substr(0, name.find('.'));
}

}  // namespace

std::string vessel_field_name(Session& session, int n) {
  std::string name = platform::utf8_to_latin1(get_message_utf8(session, vessel_field_label(n)));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

void vessel_endcap_generate(Session& session, const VesselParameters& v, int& errors) {
  VesselRun run = derive(v);
  for (int side = 0; side < 2; ++side)
    run.band_edge[static_cast<std::size_t>(side)] = band_edge_radius(session, run, side);
  errors = check_input(session, v, run);
  const auto give_up = [&](std::string_view line) {
    if (!line.empty()) {
      ++errors;
      session.program.log.write_line(line);
    }
    session.program.log.write_line(kEndOfErrors);
  };
  if (errors > 0) return give_up("");
  // The files are named after the design: without a name they would be
  // "mnd" and "mnd.pay".
  if (session.program.design_file_name.find_first_not_of(' ') == std::string::npos) {
    warning_box_by_number(session, kMsgNoDesignName);
    return;
  }

  const bool open_end = run.cap_type[0] == kCapNone || run.cap_type[1] == kCapNone;
  double turn = 0;
  double helix = 0;
  if (open_end) {
    turn = turn_length_fit(run.r1, run.mu, run.wind_angle);
    const int ends = (run.cap_type[0] == kCapNone) + (run.cap_type[1] == kCapNone);
    helix = run.length - ends * (run.band_width / 2 + turn);
    if (helix <= 0) return give_up("Error: Cylinder too short for friction turn");
    // The two helical passes alone, a point every 9 degrees of rotation.
    const double helix_points =
        2 * helix * std::tan(run.wind_angle / kDegreesPerRadian) / run.r1 / (kPi / 20);
    if (!payout_points_fit(session, "the vessel", helix_points)) return;
  }

  run.mandrel_name = stem_with_dot(session.program.design_file_name) + "mnd";
  session.mandrel.mandrel_file_name = run.mandrel_name;
  VesselShape shape;
  shape.left_type = run.cap_type[0];
  shape.right_type = run.cap_type[1];
  shape.left = run.cap[0];
  shape.right = run.cap[1];
  shape.length = run.length;
  shape.envelope_radius = run.r1 + run.clearance;
  shape.left_shaft = v.at(vessel_p::left_shaft);
  shape.right_shaft = v.at(vessel_p::right_shaft);
  shape.axial_clearance = v.at(vessel_p::axial_clearance);
  shape.two_axis = v.option(vessel_o::two_axis);
  // The mandrel is saved with the payout, once the winding is laid: a run
  // given up on the way leaves neither file.
  if (vessel_mandrel_tables(session, shape, session.mandrel) != 0)
    return give_up("Error: Mandrel not created, check dome parameters R1,R2,R3");
  // The closed vessel's mandrel, whose rows the payout fits its turn to,
  // holds X in single precision: further out than that resolves its ends it
  // is refused.
  if (!open_end) {
    const double reach = farthest_row_x(session.mandrel);
    if (reach >= kMeshReach) {
      session.program.log.write_line(
          "Error: Cylinder Length (L) with its end caps too long: a closed vessel must end "
          "within X +-16384");
      log_record(session, "", {reach});
      ++errors;
      return give_up("");
    }
  }
  // The closed vessel's ways over its caps, laid on the caps themselves: an
  // opening the fibre cannot turn at is refused by its field.
  if (!open_end) {
    const int refused = plan_closed_vessel(session, run, v.option(vessel_o::non_geodesic) == 1);
    if (refused > 0) {
      errors += refused;
      return give_up("");
    }
  }
  run.mandrel_text = xr_mandrel_text(session);

  const std::string stem = before_dot(run.mandrel_name);
  session.program.payout_file_name = stem + ".pay";
  session.program.fibre_file_name = stem + ".fib";
  session.payout.band_width = static_cast<float>(run.band_width);
  session.program.winding_type = kWindingType;
  session.payout.emitter.settings.clearance_distance = run.clearance;
  session.payout.emitter.settings.clearance_mode_word = kClearanceEnvelope;
  session.payout.payout_type = kWindingType;
  session.mandrel.mesh_mandrel = 0;

  if (open_end) {
    if (!wind_open_ended_vessel(session, run)) return;
  } else if (!wind_closed_vessel(session, run)) {
    return;
  }
  report_vessel_winding(session, run);
  if (open_end) show_winding(session, 1);
}

}  // namespace wyndra
