#include <cmath>
#include <string>

#include "base/named_file_warnings.h"
#include "base/record_reader.h"
#include "base/session.h"
#include "base/warnings.h"
#include "designs/axisymmetric/formwiz_designers.h"
#include "designs/axisymmetric/framework/par_files.h"
#include "designs/axisymmetric/sphere/sphere_values.h"
#include "mandrel/list_reader.h"

namespace wyndra {
namespace {

constexpr int kMsgNoName = 111;          // "No parametric file name loaded"
constexpr int kMsgPointsOdd = 87;        // "NPTS must be even for sphere3, increased by 1"
constexpr int kMsgClearance = 84;        // "Error, clearance radius smaller than mandrel"
constexpr int kMsgShaftClearance = 88;   // "Error, shaft CLR greater than sphere CLR"
constexpr int kMsgOpeningNegative = 89;  // "End Opening More -Ve than 0.5*Bandwidth"

bool refuse(Session& session, int message) {
  warning_beep(session);
  warning_box_by_number(session, message);
  return false;
}

// A batch run reads the named file before the sheet shows it.
bool read_named_file(Session& session, const std::string& name, int mode, SphereValues& v) {
  RecordReader channel;
  std::string_view tag;
  if (!open_named_par_file(name, channel) || channel.read_record(tag) != ReadStatus::ok) {
    named_file_warning(session, kMsgParOpenError, name);
    return false;
  }
  ListReader in(channel);
  ParReadFault fault;
  if (!read_sphere_values(in, mode, v, fault)) {
    report_par_read_fault(session, name, fault);
    return false;
  }
  return sphere_values_in_ranges(session, mode, v);
}

}  // namespace

bool check_sphere_values(Session& session, int mode, SphereValues& v) {
  if (mode == 3 && v.points % 2 != 0) {
    warning_beep(session);
    warning_box_by_number(session, kMsgPointsOdd);
    ++v.points;
  }
  // The eye must run outside the sphere: on it, the payout has no clearance.
  if (!(v.clearance > v.radius)) return refuse(session, kMsgClearance);
  if (v.clearance < v.shaft_clearance_plus || v.clearance < v.shaft_clearance_minus)
    return refuse(session, kMsgShaftClearance);
  if (mode != 2) {
    // An opening as wide as the sphere leaves nothing to wind on.
    if (!(std::fabs(v.opening_plus) < v.radius) || !(std::fabs(v.opening_minus) < v.radius)) {
      warning_beep(session);
      show_error_text(session, "End opening not smaller than the sphere radius");
      return false;
    }
    const double hb = v.band_width / (2 * v.radius);
    if (std::asin(v.opening_plus / v.radius) + hb < 0 ||
        std::asin(v.opening_minus / v.radius) + hb < 0)
      return refuse(session, kMsgOpeningNegative);
  }
  return true;
}

void sphere_design(Session& session, std::string& name, int& name_length, int batch, int mode,
                   int& status) {
  status = -1;
  if (mode < 1 || mode > 3) return;
  SphereValues v;
  std::string design = name;
  const auto hand_back = [&] {
    name = design;
    name_length = static_cast<int>(name.size());
  };
  if (batch == 1 && !read_named_file(session, design, mode, v)) return;
  std::optional<SaveGroup> run_files;
  const bool calculate = run_sphere_sheet(session, mode, v, design, run_files);
  hand_back();
  if (!calculate) return;
  const std::string base = design_stem(design);
  if (base.empty()) {
    warning_box_by_number(session, kMsgNoName);
    return;
  }
  if (!check_sphere_values(session, mode, v)) return;
  // The mandrel, control, payout and table files stand together or not at
  // all, and with them the parameter file the run saved.
  if (!run_files) run_files.emplace(session);
  status = generate_sphere(session, mode, v, base);
  if (status < 0) return;
  run_files->keep();
  session.designs.formwiz.result_written = true;
}

}  // namespace wyndra
