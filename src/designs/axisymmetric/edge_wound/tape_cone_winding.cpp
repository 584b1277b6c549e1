#include "designs/axisymmetric/edge_wound/tape_cone_winding.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "base/angle_constants.h"
#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/header_field.h"
#include "base/header_variables.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/single_field.h"
#include "base/warnings.h"
#include "designs/axisymmetric/edge_wound/tape_lean.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "designs/axisymmetric/framework/formwiz_state.h"
#include "designs/axisymmetric/framework/laid_payout.h"
#include "mandrel/mandrel_writer.h"
#include "payout/payout_emitter.h"
#include "payout/payout_point_limit.h"

namespace wyndra {
namespace {

constexpr double kPointStep = 20.0;  // degrees of mandrel rotation between points
constexpr double kChord = 0.0001;    // radians of spiral over which the direction is taken
// The longest spiral laid: beyond it the point count would not fit a count
// record, and no machine winds it.
constexpr double kMostPoints = 2.0e9;
// The sheet's labels of the fields the header keys take.
constexpr int kStartRadiusLabel = 464;
constexpr int kFinishLabel = 465;
constexpr int kLaybackLabel = 467;
constexpr int kThicknessLabel = 468;
constexpr int kWidthLabel = 469;
constexpr int kUpperLabel = 472;
constexpr int kLowerLabel = 473;
constexpr int kSpeedLabel = 474;

struct Spiral {
  double lean = 0;  // layback, radians
  double length = 0;
  double beta = 0;   // cone half angle, positive for a cone narrowing towards X1
  double pitch = 0;  // axial advance per mandrel revolution
  long long n = 0;   // points after the first
  double delta = 0;  // mandrel rotation per point, radians
  int cooling = 0;   // points in the revolutions before cooling (K)
};

Spiral spiral_of(const TapeConeValues& v) {
  Spiral s;
  s.lean = v.lambda / kDegreesPerRadian;
  s.length = v.X1 - v.X0;
  s.beta = std::atan((v.R0 - v.R1) / s.length);
  s.pitch = v.t * std::cos(s.beta) / std::cos(s.beta + s.lean);
  const double revolutions = s.length / s.pitch;
  double steps = revolutions * 360 / kPointStep;
  steps = std::isnan(steps) ? 0 : std::clamp(steps, -kMostPoints, kMostPoints);
  s.n = static_cast<long long>(steps) + 1;
  // A spiral wound backwards by less than a point has no point (n = 0) and
  // so no rotation per point.
  s.delta = s.n > 0 ? 2 * kPi * revolutions / static_cast<double>(s.n) : 0;
  s.cooling = nint(v.Nc * 360.0 / kPointStep);
  return s;
}

void record_header_keys(Session& session, const TapeConeValues& v, const Spiral& s) {
  session.program.reapay_count = 0;
  pay_var_set_real(session, 1, "$P38-TAPE-LAY-ANG=xxxxxx", "(F10.3)", v.lambda);
  pay_var_set_real(session, 1, "$P38-TAPE-THICK=xxxxxx", "(F10.4)", v.t);
  pay_var_set_real(session, 1, "$P38-TAPE-WIDTH=xxxxxx", "(F10.4)", v.w);
  pay_var_set_real(session, 1, "$P38-ACTION-UPPER=xxxxxx", "(F10.4)", v.U);
  pay_var_set_real(session, 1, "$P38-ACTION-LOWER=xxxxxx", "(F10.4)", v.D);
  pay_var_set_real(session, 1, "$P38-TAPE-SPEED=xxxxxx", "(F10.4)", v.V);
  pay_var_set_real(session, 1, "$P38-CONE-HALF-ANGLE=xxxxxx", "(F10.4)",
                   s.beta * kDegreesPerRadian);
  pay_var_set_real(session, 1, "$P38-START-DIAMETER=xxxxxx", "(F10.4)", 2 * v.R0);
  pay_var_set_real(session, 1, "$P38-WIND-LENGTH=xxxxxx", "(F10.4)", s.length);
  pay_var_set_int(session, 1, "$P38-REVS-BEFORE-COOLING=xxxxxx", "(i6)", v.Nc);
}

// The two stations; the tables only, the file is saved behind the payout.
void set_mandrel(Session& session, const TapeConeValues& v, const std::string& base) {
  MandrelState& m = session.mandrel;
  m.mesh_mandrel = 0;
  m.MAN[0] = ProfileRow{static_cast<float>(v.X0), static_cast<float>(v.R0), 0, 0};
  m.MAN[1] = ProfileRow{static_cast<float>(v.X1), static_cast<float>(v.R1), 0, 0};
  m.NOPNT = 2;
  m.envelope_count = 0;
  m.mandrel_file_name = base + ".mnd";
}

// The points of the spiral, each preceded where a cooling interval starts
// by the count of the points that follow it.
bool lay_spiral(Session& session, const TapeConeValues& v, const Spiral& s) {
  EmitterState& emitter = session.payout.emitter;
  const Vec3 zero{};
  // A spiral wound backwards (n zero or negative) lays no point.
  const long long last = s.n > 0 ? s.n + 1 : 0;
  for (long long i = 1; i <= last; ++i) {
    if (s.cooling >= 1 && i % s.cooling == 2) {
      // The points from this one on, K at most.
      const long long run = std::min<long long>(s.cooling, last - i + 1);
      if (run > 0 &&
          !write_payout_line(emitter, "ANR05" + format_int("(I10.10)", run).value_or("")))
        return false;
    }
    const double theta = static_cast<double>(i - 1) * s.delta;
    // The tape's edge leans back from its centre; the point lies on the cone
    // at its own X.
    const double x = v.X0 + s.pitch * theta / (2 * kPi) - v.w / 2 * std::sin(s.lean);
    const double r = v.R0 + (v.R1 - v.R0) * (x - v.X0) / s.length;
    const Vec3 point{x, r * std::sin(theta), r * std::cos(theta)};
    const Vec3 chord{s.pitch * kChord / (2 * kPi), r * (std::sin(theta + kChord) - std::sin(theta)),
                     r * (std::cos(theta + kChord) - std::cos(theta))};
    const double norm = std::hypot(chord[0], chord[1], chord[2]);
    const Vec3 direction{chord[0] / norm, chord[1] / norm, chord[2] / norm};
    Vec3 eye{};
    const int status = emit_path_point(session, eye, kEmitWrite, point, direction,
                                       tape_lean_vector(s.lean, theta), zero, zero);
    if (status < 0 && status != kEmitYawFailed) return false;
  }
  return true;
}

}  // namespace

bool tape_cone_winds(const TapeConeValues& v) {
  if (!(v.X1 > v.X0) || !(v.t > 0)) return false;
  const double beta = std::atan((v.R0 - v.R1) / (v.X1 - v.X0)) * kDegreesPerRadian;
  // Within a billionth of a degree of 90 the tape counts as flat.
  constexpr double kFlat = 90 - 1e-9;
  return std::fabs(v.lambda + beta) < kFlat;
}

int tape_cone_generate(Session& session, const TapeConeValues& v, const std::string& base) {
  // A spiral that does not advance from the start to the finish lays no
  // tape: refused before anything is written.
  if (!tape_cone_winds(v)) {
    show_error_text(session,
                    "No spiral from the start to the finish: check the stations and "
                    "the layback");
    return -1;
  }
  const Spiral s = spiral_of(v);
  const double points = std::floor(s.length / s.pitch * 360 / kPointStep) + 2;
  if (!payout_points_fit(session, "the tape cone", points)) return -1;
  // The payout states the tape's width as its band width.
  if (!single_field_takes(session, "Tape Width", v.w)) return -1;
  // The payout's header keys hold each in its field, by the sheet's labels.
  const struct {
    int label;
    std::string_view format;
    double value;
  } keys[] = {{kLaybackLabel, "(F10.3)", v.lambda},
              {kThicknessLabel, "(F10.4)", v.t},
              {kWidthLabel, "(F10.4)", v.w},
              {kUpperLabel, "(F10.4)", v.U},
              {kLowerLabel, "(F10.4)", v.D},
              {kSpeedLabel, "(F10.4)", v.V},
              {kStartRadiusLabel, "(F10.4)", 2 * v.R0},
              {kFinishLabel, "(F10.4)", s.length}};
  for (const auto& key : keys) {
    // The start diameter and the length from the start are keys of their
    // own, told by the field they come from.
    std::string label = sheet_label(session, key.label);
    if (key.label == kStartRadiusLabel) label += " (twice, as the start diameter)";
    if (key.label == kFinishLabel) label += " (less the start, as the length)";
    const std::string fault = header_field_fault(label, key.format, key.value);
    if (fault.empty()) continue;
    show_error_text(session, fault);
    return -1;
  }

  session.program.winding_type = kPayoutTapeCone;
  EmitterSettings& settings = session.payout.emitter.settings;
  settings.clearance_distance = static_cast<float>(0.0001);
  settings.clearance_mode_word = 0;
  set_mandrel(session, v, base);
  const std::string& mandrel = session.mandrel.mandrel_file_name;
  session.program.payout_file_name = mandrel.substr(0, mandrel.find('.')) + ".pay";

  record_header_keys(session, v, s);
  session.payout.band_width = static_cast<float>(v.w);
  session.payout.no_passes = 1;
  session.payout.payout_type = kPayoutTapeCone;
  PayoutHeader header;
  header.no_passes = 1;
  header.clearance = settings.clearance_distance;
  header.band_width = session.payout.band_width;
  header.angt = static_cast<float>(static_cast<double>(s.n) * s.delta);
  header.mandrel_name = mandrel;
  header.type = kPayoutTapeCone;
  // Every point of the spiral is written, so that the count the header
  // states is the count of records, however small the cone.
  const int keep = settings.keep_close_points;
  settings.keep_close_points = 1;
  // The payout and mandrel files stand or fall together.
  SaveGroup files(session);
  const auto save_mandrel = [&] {
    int ask = 0;
    return write_mnd(session, ask, 0);
  };
  const bool written = write_laid_payout(
      session, header, [&] { return lay_spiral(session, v, s); }, "the tape cone", save_mandrel);
  settings.keep_close_points = keep;
  if (!written) return -1;
  files.keep();
  session.designs.formwiz.result_written = true;
  return 1;
}

}  // namespace wyndra
