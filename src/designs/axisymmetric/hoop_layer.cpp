#include "designs/axisymmetric/hoop_layer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/angle_constants.h"
#include "base/catalogue.h"
#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/header_field.h"
#include "base/header_variables.h"
#include "base/named_file_warnings.h"
#include "base/rounding.h"
#include "base/scratch_file.h"
#include "base/session.h"
#include "base/single_field.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "designs/axisymmetric/framework/par_files.h"
#include "designs/axisymmetric/framework/scratch_payout.h"
#include "designs/axisymmetric/framework/written_payout.h"
#include "mandrel/mandrel_writer.h"
#include "path/helix_segments.h"
#include "path/turn_fits.h"
#include "path/turnaround_kernel.h"
#include "payout/emitter_messages.h"
#include "payout/payout_emitter.h"
#include "payout/payout_point_limit.h"
#include "payout/payout_writer.h"
#include "platform/text_encoding.h"

namespace wyndra {
namespace {

constexpr double kLargestPointSpacing = 2.9845130209103004;  // 171 degrees
constexpr double kTurnStep = 2.5;
constexpr double kHoop = 90.0;
constexpr double kNoAngle = 0.001;
constexpr int kSections = 6;
constexpr int kSectionPoints = 20;
constexpr int kNamedMandrelElements = 60;
constexpr double kLeastHeaderClearance = 0.5e-6;

constexpr int kMsgMandrelOpenError = 59;
constexpr int kMsgClearance = 84;
constexpr int kMsgTooClose = 92;
constexpr int kMsgNegativeBandWidth = 213;
constexpr int kRadiusLabel = 409;      // "Cylinder Radius"
constexpr int kClearanceLabel = 410;   // "Clearance Radius"
constexpr int kBandWidthLabel = 414;   // "Fibre Band Width"
constexpr int kFreeLengthLabel = 137;  // "Enter free fibre length", the elbow hoop's
constexpr std::string_view kHeaderKeyFormat = "(f10.3)";
constexpr int kMsgTurnLength = 206;
constexpr int kMsgNoPosition = 720;
constexpr int kMsgZeroBandWidth = 775;
constexpr int kMsgMandrelWriteError = 865;

// The record's values as the generator winds them: angles in radians.
struct Hoop {
  double R = 0;   // cylinder radius
  double C = 0;   // clearance radius (free fibre length for the elbow hoop)
  double w = 0;   // band width
  double s = 0;   // point spacing
  double mu = 0;  // friction of the turns
  int sense = 1;  // mandrel rotation
  std::vector<double> x;
  std::vector<double> dwell;
  Vec3 datum{};
  Vec3 angles{};
  double a = 0;   // wind angle, degrees
  double Lt = 0;  // axial length of the two turns of one traverse
};

int failed(Session& session) {
  session.designs.formwiz.batch_error_flag = 1;
  return -1;
}

bool variant_known(int variant) {
  return variant == 24 || variant == 25 || variant == kHoopVariantMultiHoop ||
         variant == kHoopVariantElbowHoop || variant == kHoopVariantNamedMandrel;
}

Hoop hoop_of(const MultihoopData& m) {
  Hoop h;
  h.R = m.cylinder_radius;
  h.C = m.clearance_radius;
  h.w = m.hoop_band_width;
  h.mu = m.hoop_friction;
  h.sense = m.mandrel_direction;
  // A typed count may be anything; the checks refuse one outside 1..100.
  const auto n = static_cast<std::size_t>(std::clamp(m.position_count, 0, kHoopPositionLimit));
  h.x.assign(m.hoop_positions.begin(), m.hoop_positions.begin() + n);
  for (std::size_t i = 0; i < n; ++i) h.dwell.push_back(m.hoop_dwells[i] / kDegreesPerRadian);
  for (std::size_t i = 0; i < 3; ++i) {
    h.datum[i] = m.pipe_datum[i];
    h.angles[i] = m.pipe_rotation[i] / kDegreesPerRadian;
  }
  h.s = std::min(std::fabs(m.point_spacing) / kDegreesPerRadian, kLargestPointSpacing);
  return h;
}

bool finite(const Hoop& h) {
  const auto all = [](const auto& values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
  };
  return std::isfinite(h.R + h.C + h.w + h.s + h.mu) && all(h.x) && all(h.dwell) && all(h.datum) &&
         all(h.angles);
}

// The points the kernel lays for the winding, counted as it counts them; not
// a number when a value (of a file, say) is none.
double points_laid(const Hoop& h) {
  if (!finite(h)) return std::nan("");
  const double turn =
      std::max(4 * std::fabs(turn_angle_fit(h.mu, h.a) - turn_angle_fit(h.mu, kHoop)),
               std::fabs(kHoop - h.a) / kTurnStep) +
      1;
  const double lead = std::tan(h.a / kDegreesPerRadian) / (h.R * h.s);
  double points = 0;
  for (std::size_t i = 0; i < h.x.size(); ++i) {
    points += std::fabs(h.dwell[i]) / h.s + 2;
    if (i + 1 < h.x.size()) points += 2 * turn + (std::fabs(h.x[i + 1] - h.x[i]) - h.Lt) * lead + 1;
  }
  return points;
}

// Input checks; every refusal is reported but the silent ones of a blank
// name and an unknown variant.
bool check_input(Session& session, const MultihoopData& m, Hoop& h, bool free_length) {
  // On the section mandrel the field holds the free fibre length, which
  // need not exceed the radius.
  if (free_length && !(h.C > 0)) {
    show_error_text(session, "Free fibre length must be greater than 0");
    return false;
  }
  // The header's clearance is the free length less the radius, in six
  // decimals; one that reads back as 0 makes a payout the viewer refuses.
  if (free_length && std::fabs(h.C - h.R) < kLeastHeaderClearance) {
    show_error_text(session, "Free fibre length must differ from the pipe radius");
    return false;
  }
  if (!free_length && !(h.R <= h.C)) {
    warning_beep(session);
    warning_box_by_number(session, kMsgClearance);
    return false;
  }
  if (m.position_count < 1) {
    warning_box_by_number(session, kMsgNoPosition);
    return false;
  }
  if (m.position_count > kHoopPositionLimit) {
    show_error_text(session, "More than " + std::to_string(kHoopPositionLimit) + " positions");
    return false;
  }
  if (h.w < 0) {
    // The message shows the value it refuses, after the field's label.
    show_error_text(session, sheet_label(session, kBandWidthLabel) + ": " +
                                 fill_xxx_real(platform::utf8_to_latin1(get_message_utf8(
                                                   session, kMsgNegativeBandWidth)),
                                               "(F10.3)", h.w));
    return false;
  }
  // No band width: a wind angle of 90 degrees, from which no turn turns.
  if (!(h.w > 0)) {
    warning_box_by_number(session, kMsgZeroBandWidth);
    return false;
  }
  if (!single_field_takes(session, "Fibre Band Width", h.w)) return false;
  // The payout's header keys hold each in its field.
  const std::pair<std::string, double> keys[] = {
      {sheet_label(session, kRadiusLabel), h.R},
      {sheet_label(session, free_length ? kFreeLengthLabel : kClearanceLabel), h.C},
      {sheet_label(session, kBandWidthLabel), h.w},
      {"Position 1", h.x.empty() ? 0.0 : h.x[0]},
      {"Position 2 (less position 1, as the length)",
       h.x.size() == 2 ? std::fabs(h.x[1] - h.x[0]) : 0.0}};
  for (const auto& [label, value] : keys) {
    const std::string fault = header_field_fault(label, kHeaderKeyFormat, value);
    if (fault.empty()) continue;
    show_error_text(session, fault);
    return false;
  }
  return variant_known(m.hoop_variant);
}

void write_number(Session& session, std::string_view format, double value) {
  text_window_write(session, format_real(format, value).value_or(""));
}

// The section mandrel of the elbow hoop: six sections of twenty points about
// X = 0, placed by the pipe datum and rotations as the path is.
bool write_section_mandrel(Session& session, const Hoop& h) {
  const std::string& name = session.mandrel.mandrel_file_name;
  FileSave mnd(session);
  if (!mnd.open(name)) {
    named_file_warning(session, kMsgMandrelOpenError, name);
    return false;
  }
  mnd.write_record("SECTIONS");
  mnd.write_record("   1");
  mnd.write_record(format_int("(I4)", kSections).value_or(""));
  mnd.write_record(format_int("(I4)", kSectionPoints).value_or(""));
  EmitterSettings& settings = session.payout.emitter.settings;
  settings.clearance_mode_word = 1;
  {
    EmitterChannel listing(session.payout.emitter, &EmitterState::listing_channel, mnd);
    const std::size_t n = h.x.size();
    const double length = n == 1 ? h.w : std::fabs(h.x[n - 1] - h.x[n - 2]) + h.w;
    for (int i = 1; i <= kSections; ++i) {
      const double x = -length / 2 + (i - 1) * length / (kSections - 1);
      for (int j = 1; j <= kSectionPoints; ++j) {
        const double theta = (j - 1) * kPi / (kSectionPoints / 2);
        const Vec3 node{x, h.R * std::sin(theta), h.R * std::cos(theta)};
        Vec3 eye{};
        emit_path_point(session, eye, kEmitWrite, node, Vec3{}, Vec3{}, h.datum, h.angles);
      }
    }
  }
  // The eye of this variant keeps the free fibre length from the fibre.
  settings.clearance_mode_word = 0;
  if (!mnd.commit()) {
    file_warning_box(session, kMsgMandrelWriteError, name);
    return false;
  }
  announce_saved(session, "Created Mandrel File>>> " + name);
  return true;
}

// The X,R cylinder under the positions, a tenth of their span beyond each
// end (one band width when there is no span), its envelope on the clearance
// radius a little wider.
bool write_cylinder(Session& session, const Hoop& h) {
  const auto [lo, hi] = std::minmax_element(h.x.begin(), h.x.end());
  double span = *hi - *lo;
  if (span == 0) span = 10 * h.w;
  MandrelState& m = session.mandrel;
  const auto R = static_cast<float>(h.R);
  const auto C = static_cast<float>(h.C);
  m.MAN[0] = ProfileRow{static_cast<float>(*lo - 0.1 * span), R, 0, 0};
  m.MAN[1] = ProfileRow{static_cast<float>(*hi + 0.1 * span), R, 0, 0};
  m.envelope_profile[0] = ProfileRow{static_cast<float>(*lo - 0.15 * span), C, 0, 0};
  m.envelope_profile[1] = ProfileRow{static_cast<float>(*hi + 0.15 * span), C, 0, 0};
  m.NOPNT = 2;
  m.envelope_count = 2;
  m.symmetry_flag = 0;
  int ask = 0;
  return write_mnd(session, ask, 1);
}

// Dwell at each position; between two, turn down from the hoop to the wind
// angle, traverse, turn back up. The turns take Lt of the way.
bool lay_path(Session& session, const Hoop& h) {
  double x = h.x[0];
  double phi = 0;
  const auto ok = [](int status) { return status >= 0; };
  for (std::size_t i = 0; i + 1 < h.x.size(); ++i) {
    const double dx = h.x[i + 1] - h.x[i];
    const int d = dx > 0 ? 1 : -1;
    const double traverse = (std::fabs(dx) - h.Lt) * d;
    double alpha = kHoop;
    if (!ok(dwell_rotation_points(session, h.dwell[i], x, h.R, h.s, phi, h.datum, h.angles, h.sense,
                                  1)) ||
        !ok(TURN(session, x, d, h.R, h.mu, phi, alpha, h.a, kTurnStep, h.datum, h.angles, h.sense,
                 1)) ||
        !ok(helix_segment(session, x, traverse, h.R, h.s, phi, h.a, h.datum, h.angles, 1.0, h.sense,
                          1, 1)) ||
        !ok(TURN(session, x, d, h.R, h.mu, phi, alpha, kHoop, kTurnStep, h.datum, h.angles, h.sense,
                 1)))
      return false;
  }
  return ok(dwell_rotation_points(session, h.dwell.back(), x, h.R, h.s, phi, h.datum, h.angles,
                                  h.sense, 1));
}

void record_header_keys(Session& session, const MultihoopData& m, const Hoop& h, int layer) {
  if (m.hoop_batch_flag != 1) session.program.reapay_count = 0;
  pay_var_set_real(session, 1, "$PW-MANDREL-RAD=xxxxxxxxxx", kHeaderKeyFormat, h.R);
  pay_var_set_real(session, 1, "$PW-CLEARANCE-RAD=xxxxxxxxxx", kHeaderKeyFormat, h.C);
  pay_var_set_real(session, 1, "$PW-START-POS=xxxxxxxxxx", kHeaderKeyFormat, h.x[0]);
  if (h.x.size() == 2)
    pay_var_set_real(session, 1, "$PW-WIND-LENGTH=xxxxxxxxxx", kHeaderKeyFormat,
                     std::fabs(h.x[1] - h.x[0]));
  pay_var_set_real(session, 1, "$PW-WIND-ANGLE=xxxxxxxxxx", kHeaderKeyFormat, h.a);
  pay_var_set_int(session, 1, "$PW-WIND-LAYER-NO=xxxxxx", "(I6)", layer);
  pay_var_set_real(session, 1, "$BANDWIDTH=xxxxxxxxxx", kHeaderKeyFormat, h.w);
}

}  // namespace

std::string band_too_wide_for_hoop(Session& session, double band, double radius) {
  return sheet_label(session, kBandWidthLabel) + ": " + readable_real(band, 3) +
         " is too wide for a hoop on radius " + readable_real(radius, 3) +
         ": its wind angle lies below 0.001 degrees";
}

int hoop_layer_generate(Session& session, HoopLayerRun& run) {
  MultihoopData& m = session.designs.multihoop;
  EmitterSettings& settings = session.payout.emitter.settings;
  settings.clearance_mode_word = 2;
  settings.clearance_distance = m.clearance_radius;
  run.band_pattern = 0;

  const std::string stem = design_stem(m.hoop_design_name);
  if (stem.empty() || stem.find_first_not_of(' ') == std::string::npos) return failed(session);
  const bool named_mandrel = m.hoop_variant == kHoopVariantNamedMandrel;
  session.program.payout_file_name = stem + ".PAY";
  if (named_mandrel) {
    session.mandrel.mandrel_file_name = m.hoop_mandrel_name;
  } else {
    session.mandrel.mandrel_file_name = stem + ".MND";
    m.hoop_mandrel_name = session.mandrel.mandrel_file_name;
  }

  Hoop h = hoop_of(m);
  const bool free_length = !named_mandrel && run.mandrel_mode == 1;
  if (!check_input(session, m, h, free_length)) return failed(session);

  run.passes = 1;
  session.payout.no_passes = 1;
  h.a = std::atan(kTwoPi * h.R / h.w) * kDegreesPerRadian;
  run.wind_angle = h.a;
  // A band so wide on so small a cylinder that the hoop would hardly turn.
  if (!(std::fabs(h.a) >= kNoAngle)) {
    show_error_text(session, band_too_wide_for_hoop(session, h.w, h.R));
    return failed(session);
  }
  h.Lt = 2 * turn_length_fit(h.R, h.mu, h.a) - 2 * turn_length_fit(h.R, h.mu, kHoop);
  run.turn_length = h.Lt;
  console_write_msg(session, kMsgTurnLength);
  write_number(session, "(F0.3)", h.Lt);
  for (std::size_t i = 0; i + 1 < h.x.size(); ++i) {
    if (!(h.Lt <= std::fabs(h.x[i + 1] - h.x[i]))) {
      warning_beep(session);
      warning_box_by_number(session, kMsgTooClose);
      return failed(session);
    }
  }
  if (!payout_points_fit(session, "one hoop layer", points_laid(h))) return failed(session);

  // The mandrel and payout files stand together or not at all.
  SaveGroup files(session);
  if (!named_mandrel) {
    const bool written =
        run.mandrel_mode == 1 ? write_section_mandrel(session, h) : write_cylinder(session, h);
    if (!written) return failed(session);
  }

  // The points go to a scratch file first: the header carries their count.
  ScratchFile scratch;
  FileSave points_file(session);
  if (scratch.path().empty() || !points_file.open_scratch(scratch.path())) {
    scratch_file_warning(session, kMsgFileOpenError, scratch.path());
    return failed(session);
  }
  {
    EmitterChannel channel(session.payout.emitter, &EmitterState::payout_channel, points_file,
                           keep_written_payout(session));
    const bool laid = lay_path(session, h);
    if (!laid || !points_file.commit()) {
      if (laid) scratch_file_warning(session, kMsgFileWriteError, scratch.path());
      return failed(session);
    }
  }

  record_header_keys(session, m, h, run.layer_number);
  if (named_mandrel) session.mandrel.NOELEM = kNamedMandrelElements;
  const EmitterState& emitter = session.payout.emitter;
  PayoutHeader header;
  header.no_passes = 1;
  header.clearance = h.C - h.R;
  header.band_width = static_cast<float>(h.w);
  header.point_count = emitter.emitted_point_count;
  header.mandrel_name = session.mandrel.mandrel_file_name;
  header.type = m.hoop_variant;
  header.circuit_fibre_length = emitter.circuit_fibre_length;
  session.payout.payout_type = m.hoop_variant;
  if (!write_payout_behind_header(session, header, scratch.path())) return failed(session);
  files.keep();
  session.designs.formwiz.result_written = true;
  return 0;
}

}  // namespace wyndra
