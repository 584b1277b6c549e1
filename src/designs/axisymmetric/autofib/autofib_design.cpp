// The automated axisymmetric design: one fibre path through a list of
// stations, each reached at its required wind angle, then its fibre path
// file and (unless a caller asks for none) its payout file.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "analysis/payout_creation/create_payout.h"
#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/header_variables.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/unattended_run.h"
#include "base/warnings.h"
#include "designs/axisymmetric/autofib/autofib.h"
#include "designs/axisymmetric/formwiz_commands.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "designs/axisymmetric/framework/par_files.h"
#include "mandrel/list_reader.h"
#include "mandrel/mandrel_bodies.h"
#include "path/fibre_path_file.h"
#include "path/friction_step.h"
#include "path/path_commands.h"

namespace wyndra {
namespace {

constexpr int kGeneralPath = 15;
constexpr int kAutomaticStart = 3;
constexpr int kLeastElements = 16;
constexpr int kExtensionSteps = 4;
constexpr double kOnProfilePoint = 0.001;
constexpr float kHoopAngle = 90;
// The widest band a design sheet takes.
constexpr double kMostBandWidth = 1000000;
constexpr int kMsgLineUnread = 208;     // "Error reading parametric file line xxxx"
constexpr int kMsgReadTextWin = 694;    // "Error(s), Read text window"
constexpr int kMsgSeeTextWindow = 437;  // "Read Wyndra Text Window for errors and warnings"

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The design's values from its parameter file: the named one in a batch,
// else the one the user picks. False when it was not read.
bool read_parameter_file(Session& session, std::string& name, int batch, AUTOFIB_T& design) {
  RecordReader channel;
  if (batch == 1) {
    std::string_view tag;
    if (!open_named_par_file(name, channel)) return false;
    if (channel.read_record(tag) != ReadStatus::ok) {
      console_msg_int(session, kMsgLineUnread, "(I4)", 4, 1);
      warning_box_by_number(session, kMsgReadTextWin);
      return false;
    }
  } else {
    const std::string_view tags[] = {"AUTOFIB"};
    int length = 0;
    int status = 0;
    int index = 0;
    open_par_file(session, kNoQuestion, tags, name, length, channel, status, index);
    if (status != 0 || index == 0) return false;
  }
  ListReader in(channel);
  ParReadFault fault;
  if (!read_autofib_values(in, design, fault)) {
    report_par_read_fault(session, name, fault);
    return false;
  }
  // An angle from the axis to the hoop: no path arrives at one beyond, and
  // the search would find so only after trying every friction.
  for (std::size_t i = 0; i < design.stations.size(); ++i)
    if (!named_real_in_range(session, "Station " + std::to_string(i + 1) + " Required Wind Angle",
                             design.stations[i].required_angle, 0, kHoopAngle))
      return false;
  return true;
}

// The data checks; each error is listed in the text window.
int check_design(Session& session, const AUTOFIB_T& design, int no_payout) {
  int errors = 0;
  const auto error = [&](std::string text) {
    list_refusal(session, text);
    ++errors;
  };
  if (design.elements_per_rev < kLeastElements)
    error(fill_xxx_int("number of mandrel elements small: xxx", "(I0)", design.elements_per_rev));
  if (design.station_count < (no_payout == 1 ? 2 : 3))
    error(fill_xxx_int("Too few data points: xxx", "(I0)", design.station_count));
  // The payout takes the design's own band width, asking for none: without
  // one it would wind with whatever an earlier command left. A path for a
  // caller, with no payout, may go without.
  const bool banded = design.band_width > 0 || (no_payout == 1 && design.band_width == 0);
  if (!banded || !(design.band_width <= kMostBandWidth))
    error(fill_xxx_real("invalid bandwidth: xxx", "(F0.2)", design.band_width) +
          " - Band Width must be above 0 and at most 1000000");
  // The coefficient scales the search window; a negative one turns the
  // window to the wrong side of no friction.
  if (std::isnan(design.max_friction))
    error(friction_coefficient_refusal("maximum friction coefficient", design.max_friction));
  else if (!(design.max_friction >= 0) || !std::isfinite(design.max_friction))
    error(fill_xxx_real("invalid friction coefficient: xxx", "(F0.2)", design.max_friction) +
          " - Maximum Friction Coefficient must be at least 0 and at most " +
          readable_real(kLargestFrictionCoefficient, 1));
  else if (!friction_coefficient_computable(design.max_friction))
    error(friction_coefficient_refusal("maximum friction coefficient", design.max_friction));
  if (no_payout != 1 && design.station_count >= 1) {
    // The payout is made of a path that starts and ends with a hoop.
    for (const AutofibStation* end : {&design.stations.front(), &design.stations.back()})
      if (std::fabs(end->required_angle - 90.0) > 0.0001)
        error("First & last points must have 90 degrees wind angle");
  }
  if (errors > 0) text_window_write(session, "ERRORS in parameter data require correction");
  return errors;
}

// Starts the path at station 1 on the design's mandrel.
void start_path(Session& session, const AUTOFIB_T& design, bool record_mode) {
  AutoStartRecord& start = session.path.auto_start;
  start.auto_band_width = design.band_width;
  start.auto_start_x = design.stations.front().x;
  start.auto_start_sense = 1;
  start.auto_elements_per_rev = design.elements_per_rev > 0 ? design.elements_per_rev : 60;
  const double first = design.stations.front().required_angle;
  start.preset_angle_on = record_mode && std::fabs(first - 90.0) >= 1.0 ? 1 : 0;
  start.preset_start_angle = first;
  session.mandrel.mesh_mandrel = 0;
  patch_winding_command(session, kAutomaticStart, kGeneralPath);
}

bool path_started(const Session& session) {
  const PayoutState& path = session.payout;
  return session.mandrel.mesh_mandrel == 0 && path.path_count == 1 &&
         path.circuit_table[1].first == 1 && path.circuit_table[1].count == 1;
}

// The first station after the first (0-based) that lies on no profile
// point, or 0 when all do.
std::size_t station_off_profile(const Session& session, const AUTOFIB_T& design) {
  const MandrelState& m = session.mandrel;
  const int rows = std::clamp(m.NOPNT, 0, kProfileCapacity);
  for (std::size_t i = 1; i < design.stations.size(); ++i) {
    bool on = false;
    for (int k = 0; k < rows && !on; ++k)
      on = std::fabs(design.stations[i].x - m.MAN[static_cast<std::size_t>(k)].x) < kOnProfilePoint;
    if (!on) return i;
  }
  return 0;
}

// The radius of the profile at x, interpolated in single precision between
// the rows that bracket it; 0 outside the profile and for a negative result.
double profile_radius(const MandrelState& m, double x) {
  const int rows = std::clamp(m.NOPNT, 0, kProfileCapacity);
  const auto xs = static_cast<float>(x);
  for (int k = 0; k + 1 < rows; ++k) {
    const ProfileRow& a = m.MAN[static_cast<std::size_t>(k)];
    const ProfileRow& b = m.MAN[static_cast<std::size_t>(k) + 1];
    if (xs < a.x || xs > b.x) continue;
    const float r = b.x == a.x ? a.r : a.r + (xs - a.x) * (b.r - a.r) / (b.x - a.x);
    return r < 0.0f ? 0.0 : static_cast<double>(r);
  }
  return 0;
}

// The radius of the surface the profile turns about the axis at x, between
// the rows that bracket it; nothing outside the profile.
std::optional<double> surface_radius(const MandrelState& m, double x) {
  const int rows = std::clamp(m.NOPNT, 0, kProfileCapacity);
  for (int k = 0; k + 1 < rows; ++k) {
    const ProfileRow& a = m.MAN[static_cast<std::size_t>(k)];
    const ProfileRow& b = m.MAN[static_cast<std::size_t>(k) + 1];
    if (x < a.x || x > b.x) continue;
    if (b.x == a.x) return std::max<double>(a.r, b.r);
    return a.r + (x - a.x) * (static_cast<double>(b.r) - a.r) / (static_cast<double>(b.x) - a.x);
  }
  return std::nullopt;
}

// The path on the mandrel's own surface. It is stepped over the mesh, whose
// rings are chords: where it crosses one it lies inside the surface by as
// much as the chord's sag (0.9 mm on a radius of 50 with 16 elements a
// turn), and is put out onto it.
void onto_surface(Session& session) {
  const MandrelState& m = session.mandrel;
  PayoutState& store = session.payout;
  if (m.mesh_mandrel != 0 || store.path_count < 1 || store.path_count > kCircuitCapacity) return;
  const CircuitRecord& circuit = store.circuit_table[static_cast<std::size_t>(store.path_count)];
  for (int j = std::max(circuit.first, 1); j < circuit.first + circuit.count && j <= kPathCapacity;
       ++j) {
    Vec3& p = store.path_xyz[static_cast<std::size_t>(j)];
    const std::optional<double> r = surface_radius(m, p[0]);
    const double now = std::hypot(p[1], p[2]);
    if (!r || !(*r > 0) || !(now > 0)) continue;
    p[1] *= *r / now;
    p[2] *= *r / now;
  }
}

void write_summary(Session& session, const AUTOFIB_T& design) {
  text_window_write(session, "Results Summary");
  text_window_write(session, "#    X        R     Angle  Fric%  A-Delta");
  const double mu = design.max_friction;
  for (int i = 0; i < design.station_count; ++i) {
    const AutofibStation& s = design.stations[static_cast<std::size_t>(i)];
    const double percent = mu != 0 ? s.friction / mu * 100.0 : 0.0;
    text_window_write(session, format_values("(I4,1X,F9.2,4(1X,F6.1))",
                                             {i + 1, s.x, s.radius, s.required_angle, percent,
                                              s.achieved_angle - s.required_angle})
                                   .value_or(""));
  }
}

// The path run on beyond the last station, so that it leaves it as it would
// go on; a step that cannot be taken ends the run.
void extend_path(Session& session) {
  for (int k = 0; k < kExtensionSteps; ++k) {
    int status = 0;
    FRICTN(session, status, true);  // as the segments were solved
    if (status != kStepAdded) return;
  }
}

// The solved path's files: its fibre path file and, unless asked for none,
// its payout file. The status of the last file step.
int write_outputs(Session& session, const std::string& name, const AUTOFIB_T& design, int batch,
                  int no_payout) {
  const std::size_t dot = name.rfind('.');
  const std::string base = dot == std::string::npos ? name + "." : name.substr(0, dot + 1);
  session.program.fibre_file_name = base + "fib";
  // The fibre path and payout files stand or fall together: a payout that
  // is refused takes the fibre path file back with it.
  SaveGroup files(session);
  int status = 0;
  write_fib_file(session, 0, status);
  if (status == 0 && no_payout == 1) files.keep();
  if (status != 0 || no_payout == 1) return status;
  session.program.winding_type = kGeneralPath;
  pay_var_set_int(session, 1, "$BAND-PAT-MODE=xxxxxx", "(I6)", design.band_pattern_mode);
  pay_var_set_int(session, 1, "$DWELL-MODE=xxxxxx", "(I6)", 1);
  create_payout(session, 1, 0, batch, status);
  if (status == 0) {
    files.keep();
    session.designs.formwiz.result_written = true;
  }
  session.program.reapay_count = 0;
  session.path.auto_start.auto_elements_per_rev = 0;
  return status;
}

// A batch list's header variables (its band pattern mode among them) hold
// for each of its entries. Starting a path clears them, so the entry gets
// them back for its payout, and the entries after it find them as the list
// set them.
class ListVariables {
 public:
  ListVariables(Session& session, bool keep)
      : session_(session),
        keep_(keep),
        vars_(session.program.reapay_vars),
        count_(session.program.reapay_count) {}
  ListVariables(const ListVariables&) = delete;
  ListVariables& operator=(const ListVariables&) = delete;
  ~ListVariables() { restore(); }
  void restore() {
    if (!keep_) return;
    session_.program.reapay_vars = vars_;
    session_.program.reapay_count = count_;
  }

 private:
  Session& session_;
  bool keep_;
  decltype(ProgramState::reapay_vars) vars_;
  int count_;
};

}  // namespace

void autofib_design(Session& session, int& status, std::string& name, int batch, AUTOFIB_T* record,
                    int no_payout) {
  status = -1;
  ListVariables list_variables(session, batch == 1 && record == nullptr);
  session.program.winding_type = kGeneralPath;
  name = trimmed(name);
  AUTOFIB_T design;
  if (record != nullptr) {
    if (record->stations.empty() ||
        record->station_count > static_cast<int>(record->stations.size())) {
      text_window_write(session, "Invalid autof struct");
      return;
    }
    design = *record;
  } else {
    // A parameter file has no band pattern mode: a batch list may set it.
    design.band_pattern_mode = get_band_pattern_mode(session, batch);
    if (!read_parameter_file(session, name, batch, design)) return;
  }
  design.stations.resize(static_cast<std::size_t>(std::max(design.station_count, 0)));
  session.mandrel.mandrel_file_name = design.mandrel_file_name;

  const auto finish = [&](int result) {
    status = result;
    if (record != nullptr) record->stations = design.stations;
  };
  if (check_design(session, design, no_payout) > 0) return finish(-1);

  start_path(session, design, record != nullptr);
  list_variables.restore();
  // The mesh refuses, asking for no other, a count it cannot take.
  if (!path_started(session) && session.mandrel.NOPNT >= 2 &&
      design.elements_per_rev > most_xr_elements(session.mandrel)) {
    text_window_write(session, fill_xxx_int("number of mandrel elements large: xxx", "(I0)",
                                            design.elements_per_rev));
    return finish(-1);
  }
  // Named: the station off the profile, or the first when the path could not
  // start there.
  const std::size_t off = path_started(session) ? station_off_profile(session, design) : 0;
  if (!path_started(session) || off > 0) {
    show_error_text(session,
                    "One or more X positions do not exactly match mandrel points: point "
                    "number " +
                        std::to_string(off + 1) + " X " + readable_real(design.stations[off].x, 4));
    return finish(-1);
  }
  for (AutofibStation& s : design.stations) s.radius = profile_radius(session.mandrel, s.x);
  design.stations.front().achieved_angle = design.stations.front().required_angle;

  int errors = 0;
  if (solve_autofib_segments(session, design, errors) < 0) return finish(-1);
  write_summary(session, design);
  if (errors > 0) {
    warning_box_by_number(session, kMsgSeeTextWindow);
    return finish(-1);
  }
  extend_path(session);
  onto_surface(session);
  finish(write_outputs(session, name, design, batch, no_payout));
}

}  // namespace wyndra
