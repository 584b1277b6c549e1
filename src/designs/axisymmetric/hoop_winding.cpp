/*
 * Turns the values of one sheet into a single hoop winding on a plain cylinder. The sheet fills
 * HoopValues through the two tables, the radius and the resulting wind angle are checked, and the
 * values then go into a PipeWinding whose two ends share one radius. The generator's status is
 * handed back, and the parameter file saved on the way is kept only if the run succeeded and wrote
 * its result.
 */
#include "designs/axisymmetric/hoop_winding.h"

#include <cmath>
#include <optional>
#include <string>

#include "base/angle_constants.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/design_sheet.h"
#include "designs/axisymmetric/hoop_layer.h"
#include "designs/axisymmetric/pipe_winding.h"

namespace wyndra {
namespace {

constexpr float kBig = 1000000.0f;
constexpr float kLeastRadius = 0.001f;
constexpr double kLeastAngle = 0.001;  // degrees
constexpr int kHoopSheetKind = 3;
constexpr int kMsgCylinderRadius = 409;

struct HoopValues {
  double R = 0;   // cylinder radius
  double Rc = 0;  // clearance radius
  double X0 = 0;  // start position
  double L = 0;   // length of the winding
  double BW = 0;
  double D1 = 0;  // dwell rotations at the two ends, degrees
  double D2 = 0;
  double dphi = 12;
  int dir = 1;
};

using Row = SheetRow<HoopValues>;
using Value = DesignValue<HoopValues>;
constexpr Value real(double HoopValues::*m) {
  return {m, nullptr};
}

const Row kHoopRows[] = {
    {409, 0, kBig, real(&HoopValues::R)},      {410, 0, kBig, real(&HoopValues::Rc)},
    {420, -kBig, kBig, real(&HoopValues::X0)}, {412, -kBig, kBig, real(&HoopValues::L)},
    {414, 0, kBig, real(&HoopValues::BW)},     {418, 0, kBig, real(&HoopValues::D1)},
    {419, 0, kBig, real(&HoopValues::D2)},     {415, 5, 175, real(&HoopValues::dphi)},
    {416, -1, 1, {nullptr, &HoopValues::dir}},
};
const Value kHoopRecords[] = {
    real(&HoopValues::R),  real(&HoopValues::Rc),   real(&HoopValues::X0),
    real(&HoopValues::L),  real(&HoopValues::BW),   real(&HoopValues::D1),
    real(&HoopValues::D2), real(&HoopValues::dphi), {nullptr, &HoopValues::dir},
};

}  // namespace

int hoop_winding_design(Session& session, std::string& name) {
  DesignSheet<HoopValues> sheet;
  sheet.kind = kHoopSheetKind;
  sheet.tag = "HOOP1  ";
  sheet.rows = kHoopRows;
  sheet.records = kHoopRecords;
  HoopValues v;
  std::optional<SaveGroup> run_files;
  if (run_design_sheet(session, sheet, v, name, run_files) != kActionCalculate) return -1;

  // A run that winds nothing says why: no cylinder, or a band so wide that
  // the hoop would hardly turn.
  if (!sheet_real_in_range(session, kMsgCylinderRadius, static_cast<float>(v.R), kLeastRadius,
                           kBig))
    return -1;
  // The circumference over one band width of advance is the tangent of the wind angle: R 50 and BW
  // 10 give 314.16 / 10 = 31.416, about 88.18 degrees. The radius is checked first, so a missing
  // cylinder gets its own message and not the one about the band.
  const double angle = std::atan(kTwoPi * v.R / v.BW) * kDegreesPerRadian;
  if (std::fabs(angle) < kLeastAngle) {
    show_error_text(session, band_too_wide_for_hoop(session, v.BW, v.R));
    return -1;
  }
  PipeWinding w;
  w.base = design_stem(name);
  w.x1 = v.X0;
  w.r1 = v.R;
  // L may be negative, which puts the far end below the start: X0 100 and L -40 give 60.
  w.x2 = v.X0 + v.L;
  w.r2 = v.R;
  w.cylinder_radius = v.R;
  // The clearance goes in twice, as a height and as a radius: R 50 and Rc 80 give 30 here and 80
  // below.
  w.surface_clearance = v.Rc - v.R;
  w.clearance_radius = v.Rc;
  w.wind_angle = angle;
  w.length = v.L;
  w.friction = 0.2;
  w.band_width = v.BW;
  w.point_spacing = v.dphi;
  w.direction = v.dir;
  w.start = v.X0;
  w.dwell1 = v.D1;
  w.dwell2 = v.D2;
  w.type = kPayoutHoop;
  w.band_pattern_mode = 2;
  const int status = pipe_winding_generate(session, w);
  if (run_files && status >= 0 && session.designs.formwiz.result_written) run_files->keep();
  return status;
}

}  // namespace wyndra
