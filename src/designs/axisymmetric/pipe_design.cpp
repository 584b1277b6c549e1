/*
 * Takes the values of a pipe, joining-path or tapered-shaft winding from a sheet or, in batch, a
 * parameter file, and hands them to the pipe winding generator. One PipeValues struct serves the
 * three modes; tables of member pointers say which of its fields a mode shows and in what order it
 * records them. PIPWININI checks the mode, builds the sheet description, fills the values and
 * calls calculate, which sets the fields the mode does not ask for, checks them and copies them
 * into a PipeWinding.
 */
#include "designs/axisymmetric/pipe_design.h"

#include <array>
#include <cmath>
#include <optional>

#include "base/header_variables.h"
#include "designs/axisymmetric/framework/design_sheet.h"
#include "designs/axisymmetric/pipe_winding.h"

namespace wyndra {
namespace {

constexpr int kMsgFriction = 503;  // "friction value not valid"
constexpr float kBig = 1000000.0f;
constexpr float kShallowest = 1.0f;
constexpr float kSteepest = 89.99f;
// The sheet rows accept a radius of 0, but the generator divides by the radius to get the mandrel
// rotation.
constexpr float kLeastRadius = 0.001f;  // a cylinder to wind on

struct PipeValues {
  double R = 0;   // cylinder radius
  double Rc = 0;  // clearance radius
  double C = 0;   // surface clearance (tapered shaft)
  double Xs = 0;
  double Xf = 0;
  double L = 0;
  double A = 0;
  // Widened from single precision, so the default is about 0.200000003, not the double 0.2.
  double mu = static_cast<double>(0.2f);
  double BW = 0;
  double dphi = 12;
  int dir = 1;
  double X1 = 0, R1 = 0, X2 = 0, R2 = 0;
  int two_axis = 0;
};

using Row = SheetRow<PipeValues>;
using Value = DesignValue<PipeValues>;
// Exactly one of the two pointers is set, which tells a real field from an integer one.
constexpr Value real(double PipeValues::*m) {
  return {m, nullptr};
}
constexpr Value integer(int PipeValues::*m) {
  return {nullptr, m};
}

// The generator caps the point spacing at about 2.985 radians, so 175 degrees, though accepted
// here, winds as 171.
const Row kPipeRows[] = {
    {409, 0, kBig, real(&PipeValues::R)},
    {410, 0, kBig, real(&PipeValues::Rc)},
    {420, -kBig, kBig, real(&PipeValues::Xs)},
    {412, -kBig, kBig, real(&PipeValues::L)},
    {411, kShallowest, kSteepest, real(&PipeValues::A)},
    {413, 0, kBig, real(&PipeValues::mu)},
    {414, 0, kBig, real(&PipeValues::BW)},
    {415, 5, 175, real(&PipeValues::dphi)},
    {416, -1, 1, integer(&PipeValues::dir)},
};
// Band width, wind angle and length have no row here; calculate sets them.
const Row kJoiningRows[] = {
    {409, 0, kBig, real(&PipeValues::R)},      {410, 0, kBig, real(&PipeValues::Rc)},
    {420, -kBig, kBig, real(&PipeValues::Xs)}, {421, -kBig, kBig, real(&PipeValues::Xf)},
    {413, 0, kBig, real(&PipeValues::mu)},     {415, 5, 175, real(&PipeValues::dphi)},
    {416, -1, 1, integer(&PipeValues::dir)},
};
const Row kTaperRows[] = {
    {428, -kBig, kBig, real(&PipeValues::X1)},
    {429, 0, kBig, real(&PipeValues::R1)},
    {430, 0, kBig, real(&PipeValues::X2)},
    {431, -kBig, kBig, real(&PipeValues::R2)},
    {410, 0, kBig, real(&PipeValues::Rc)},
    {378, 0, kBig, real(&PipeValues::C)},
    {420, -kBig, kBig, real(&PipeValues::Xs)},
    {412, -kBig, kBig, real(&PipeValues::L)},
    {411, kShallowest, kSteepest, real(&PipeValues::A)},
    {413, 0, kBig, real(&PipeValues::mu)},
    {414, 0, kBig, real(&PipeValues::BW)},
    {415, 5, 175, real(&PipeValues::dphi)},
    {416, -1, 1, integer(&PipeValues::dir)},
};

// This order is independent of the rows. Xs must stay last, because the optional tail of one
// record covers it.
const Value kPipeRecords[] = {
    real(&PipeValues::R),    real(&PipeValues::Rc),     real(&PipeValues::A),
    real(&PipeValues::L),    real(&PipeValues::mu),     real(&PipeValues::BW),
    real(&PipeValues::dphi), integer(&PipeValues::dir), real(&PipeValues::Xs),
};
const Value kJoiningRecords[] = {
    real(&PipeValues::R),      real(&PipeValues::Rc), real(&PipeValues::Xs),
    real(&PipeValues::Xf),     real(&PipeValues::mu), real(&PipeValues::dphi),
    integer(&PipeValues::dir),
};
const Value kTaperRecords[] = {
    real(&PipeValues::X1),     real(&PipeValues::R1),          real(&PipeValues::X2),
    real(&PipeValues::R2),     real(&PipeValues::Rc),          real(&PipeValues::C),
    real(&PipeValues::Xs),     real(&PipeValues::A),           real(&PipeValues::L),
    real(&PipeValues::mu),     real(&PipeValues::BW),          real(&PipeValues::dphi),
    integer(&PipeValues::dir), integer(&PipeValues::two_axis),
};

// The tapered shaft's "2 Axis Mode" box, which no row shows.
const NamedValue<PipeValues> kTaperFlags[] = {{"2 Axis Mode", 0, 1, &PipeValues::two_axis}};

DesignSheet<PipeValues> sheet_of(int mode) {
  DesignSheet<PipeValues> sheet;
  switch (mode) {
    case kPipeMode:
      sheet.kind = 2;
      sheet.tag = "PIPE1  ";
      sheet.rows = kPipeRows;
      sheet.records = kPipeRecords;
      sheet.optional_tail = 1;  // files without the start position
      break;
    case kJoiningPathMode:
      sheet.kind = 4;
      sheet.tag = "JPIPE  ";
      sheet.rows = kJoiningRows;
      sheet.records = kJoiningRecords;
      break;
    default:
      sheet.kind = 6;
      sheet.tag = "TPIPE1 ";
      sheet.rows = kTaperRows;
      sheet.records = kTaperRecords;
      sheet.named = kTaperFlags;
      break;
  }
  // The mode is captured by value because the sheet outlives this call. Slot 0 carries the
  // two-axis flag out, and after_sheet reads it back from the same slot.
  sheet.presets = [mode](const PipeValues& v) {
    return std::array<int, 3>{v.two_axis, 0, mode == kJoiningPathMode ? 1 : 0};
  };
  sheet.after_sheet = [](PipeValues& v, const std::array<int, 3>& options) {
    v.mu = std::fabs(v.mu);
    v.two_axis = options[0];
  };
  return sheet;
}

// Runs the generator for the values; status as PIPWININI's.
int calculate(Session& session, const std::string& name, PipeValues& v, int mode, int batch) {
  PipeWinding w;
  switch (mode) {
    case kPipeMode:
      w.type = kPayoutPipe;
      break;
    case kJoiningPathMode:
      w.type = kPayoutJoiningPath;
      // The band width only has to pass the generator's check for a positive value, as a joining
      // path is one circuit. The 20 degrees are a starting angle, raised a degree at a time while
      // the turns do not fit. The length keeps its sign: Xs 500 and Xf 200 give -300, winding
      // towards lower x.
      v.BW = 1.0;
      v.A = 20.0;
      v.L = v.Xf - v.Xs;
      break;
    default:
      w.type = v.two_axis == 1 ? kPayoutTaperTwoAxis : kPayoutTaperSurface;
      // A taper takes its radii from R1 and R2, so the radius check below skips this mode.
      v.R = 0;
      break;
  }
  // A run that winds nothing says why, in the range the sheet gives the
  // field, whichever route the value came by.
  if (!named_real_in_range(session, sheet_label(session, 411), v.A, kShallowest, kSteepest))
    return -1;
  // A NaN passes this comparison; the generator's own friction check refuses it.
  if (v.mu <= 0) {
    warning_box_by_number(session, kMsgFriction);
    return -1;
  }
  if (mode != kTaperedShaftMode && !sheet_real_in_range(session, 409, v.R, kLeastRadius, kBig))
    return -1;
  w.band_pattern_mode = get_band_pattern_mode(session, batch);
  w.base = design_stem(name);
  w.x1 = v.X1;
  w.r1 = v.R1;
  w.x2 = v.X2;
  w.r2 = v.R2;
  w.cylinder_radius = v.R;
  w.surface_clearance = v.C;
  w.clearance_radius = v.Rc;
  w.wind_angle = v.A;
  w.length = v.L;
  w.friction = v.mu;
  w.band_width = v.BW;
  w.point_spacing = v.dphi;
  w.direction = v.dir;
  w.start = v.Xs;
  // Changes the generator makes in w, such as a raised wind angle, are not copied back to v.
  return pipe_winding_generate(session, w);
}

}  // namespace

void PIPWININI(Session& session, std::string& name, int& name_length, int batch, int& status,
               int mode, int name_capacity) {
  status = 0;
  // Must come before sheet_of, which treats any mode it does not name as the tapered shaft.
  if (mode < kPipeMode || mode > kTaperedShaftMode) {
    status = -1;
    return;
  }
  const DesignSheet<PipeValues> sheet = sheet_of(mode);
  PipeValues values;
  std::string design = name;
  while (!design.empty() && design.back() == ' ') design.pop_back();
  // Cuts only the caller's copy: with a capacity of 4, "ABCDEF" returns as "ABCD" with length 4,
  // while the calculation still uses the full name. A negative capacity counts as 0, since the
  // cast would turn it into a huge size.
  const auto hand_back = [&] {
    name = design.substr(0, static_cast<std::size_t>(std::max(name_capacity, 0)));
    name_length = static_cast<int>(name.size());
  };
  std::optional<SaveGroup> run_files;
  if (batch == 1) {
    if (!read_batch_design(session, design, sheet, values)) {
      // This exit leaves the caller's name and length as they were.
      session.designs.formwiz.batch_error_flag = 1;
      status = -1;
      return;
    }
  } else if (run_design_sheet(session, sheet, values, design, run_files) != kActionCalculate) {
    // A cancelled sheet still returns the design name it ended with.
    hand_back();
    status = -1;
    return;
  }
  hand_back();
  status = calculate(session, design, values, mode, batch);
  // The generator sets result_written only after both its files are written, so a run that stops
  // earlier does not keep this group.
  if (run_files && status >= 0 && session.designs.formwiz.result_written) run_files->keep();
}

}  // namespace wyndra
