#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "base/file_save.h"
#include "base/session.h"
#include "base/warnings.h"
#include "designs/axisymmetric/dome/dome_vessel.h"
#include "designs/axisymmetric/formwiz_designers.h"
#include "designs/axisymmetric/framework/design_sheet.h"

namespace wyndra {
namespace {

constexpr int kMsgNoName = 111;  // "No parametric file name loaded"
constexpr float kBig = 1000000.0f;
constexpr int kEnvelopeMode = 3;

using V = DomeVesselValues;
using Row = SheetRow<V>;
using Value = DesignValue<V>;
constexpr Value real(double V::*m) {
  return {m, nullptr};
}
constexpr Value integer(int V::*m) {
  return {nullptr, m};
}

const Row kRows[] = {
    {549, 0.0001f, kBig, real(&V::diameter)},
    {510, 0.0001f, kBig, real(&V::length)},
    {563, 0.0001f, kBig, real(&V::shaft_diameter)},
    {517, 0.1f, 89.99f, real(&V::wind_angle)},
    {360, 0.0001f, kBig, real(&V::band_width)},
    {511, 0.0001f, kBig, real(&V::cylinder_clearance)},
    {564, 0.0001f, kBig, real(&V::shaft_clearance)},
    {565, 0.0001f, kBig, real(&V::extension_clearance)},
    {566, 0.0001f, kBig, real(&V::opening_minus)},
    {567, 0.0001f, kBig, real(&V::opening_plus)},
    {568, -kBig, kBig, real(&V::join_start)},
    {569, -kBig, kBig, real(&V::join_end)},
    {570, 8, 50, integer(&V::dome_points)},
    {571, 0.01f, 10, real(&V::friction)},
    {572, -kBig, kBig, integer(&V::direction)},
};

// Records 2 to 20 of a "VESSEL1 " file.
const Value kRecords[] = {
    real(&V::diameter),           real(&V::length),          real(&V::shaft_diameter),
    real(&V::wind_angle),         real(&V::band_width),      integer(&V::reserved),
    real(&V::cylinder_clearance), real(&V::shaft_clearance), real(&V::extension_clearance),
    integer(&V::two_axis),        real(&V::opening_minus),   integer(&V::geodesic),
    real(&V::opening_plus),       integer(&V::joining),      real(&V::join_start),
    real(&V::join_end),           integer(&V::dome_points),  real(&V::friction),
    integer(&V::direction),
};
// The values older files end before (records 11, 15, 18, 19 and 20): a file
// that ends there keeps the defaults of the rest. The geodesic flag keeps
// what the sheet held.
constexpr std::size_t kOlderFilesEndBefore[] = {9, 13, 16, 17, 18};

void reading_defaults(V& v) {
  v.two_axis = 0;
  v.joining = 0;
  v.dome_points = 8;
  v.friction = static_cast<double>(0.2f);
  v.direction = 1;
}

// The option boxes' flags, which no row shows.
const NamedValue<V> kFlags[] = {
    {"2 Axis Mode", 0, 1, &V::two_axis},
    {"Geodesic (1) or Non-Geodesic (0)", 0, 1, &V::geodesic},
    {"Joining Path", 0, 1, &V::joining},
};

DesignSheet<V> vessel_sheet() {
  DesignSheet<V> sheet;
  sheet.kind = 1;
  sheet.tag = "VESSEL1 ";
  sheet.rows = kRows;
  sheet.records = kRecords;
  sheet.older_files_end_before = kOlderFilesEndBefore;
  sheet.before_reading = reading_defaults;
  sheet.named = kFlags;
  // The rows the boxes switch off on the sheet.
  sheet.row_in_use = [](const V& v, int row) {
    const bool joining = v.joining == 1;
    switch (row) {
      case 4:
        return !joining;
      case 7:
      case 8:
        return v.two_axis != 1;
      case 9:
      case 10:
        return v.geodesic != 1 && !joining;
      case 11:
      case 12:
        return joining;
      default:
        return true;
    }
  };
  sheet.presets = [](const V& v) {
    return std::array<int, 3>{v.two_axis, v.geodesic == 1 ? 0 : 1, v.joining};
  };
  sheet.after_sheet = [](V& v, const std::array<int, 3>& boxes) {
    v.two_axis = boxes[kOptionTwoAxis];
    v.geodesic = boxes[kOptionNonGeodesic] == 1 ? 0 : 1;
    v.joining = boxes[kOptionJoiningPath];
  };
  return sheet;
}

}  // namespace

void dome_vessel_design(Session& session, std::string& name, int& status) {
  status = -1;
  session.payout.emitter.settings.clearance_mode_word = kEnvelopeMode;
  const DesignSheet<V> sheet = vessel_sheet();
  V v;
  std::string design = name;
  std::optional<SaveGroup> run_files;
  const int action = run_design_sheet(session, sheet, v, design, run_files);
  name = design;
  if (action != kActionCalculate) return;

  const std::string base = design_stem(design);
  if (base.empty()) {
    warning_box_by_number(session, kMsgNoName);
    return;
  }
  if (v.shaft_diameter >= v.diameter) {
    show_error_text(session, "Shaft Diameter must be less than Cylinder Diameter");
    return;
  }
  // Openings wider than the cylinder have no dome angle.
  if (v.geodesic != 1 && v.joining != 1 &&
      (v.opening_minus > v.diameter / 2 || v.opening_plus > v.diameter / 2)) {
    show_error_text(session, "End Opening Radius larger than the cylinder radius");
    return;
  }
  // The mandrel and payout files stand together or not at all, and with them
  // the parameter file the run saved.
  if (!run_files) run_files.emplace(session);
  session.program.reapay_count = 0;
  // The fall-back free length where the envelope gives no eye.
  session.payout.emitter.settings.clearance_distance = v.cylinder_clearance;
  session.program.payout_file_name = base + ".PAY";
  if (!write_dome_vessel_mandrel(session, v, base)) return;
  status = v.joining == 1 ? write_dome_joining_path(session, v, base)
                          : write_dome_vessel_circuit(session, v, base);
  if (status < 0) return;
  run_files->keep();
  session.designs.formwiz.result_written = true;
}

}  // namespace wyndra
