/*
 * Builds and runs a dialog of six independent winding and laminate calculations, all driven by one
 * table of rows. The table lays out the controls, and its calculate ids lead a button press to
 * calculate_row, which reads the inputs within their ranges, hands them to compute in table order
 * and shows the result or ERR. A new calculation needs a table row and a case in compute under the
 * same id. The band thickness row also writes its tex and tex divisor into the session's build-up
 * options.
 */
#include "analysis/useful_calculations.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis_commands.h"
#include "base/edit_format.h"
#include "base/free_form.h"
#include "base/help_topics.h"
#include "base/session.h"
#include "base/warnings.h"

namespace wyndra {
namespace {

using platform::ControlKind;
using platform::place;

constexpr int kHelp = 1063;
constexpr int kHelpTopic = 16;
constexpr int kStatic = -1;
constexpr std::size_t kFieldTyped = 40;  // characters of an input read
constexpr float kPi = 3.14159265358979f;
constexpr float kDegreesPerRadian = 57.2957795130823f;

// Ranges of the inputs.
struct Range {
  float low;
  float high;
  bool low_open;  // the value must lie above low
};
constexpr Range kLength{1e-5f, HUGE_VALF, false};
constexpr Range kAngle{0.0f, 90.0f, false};
constexpr Range kNotNegative{0.0f, HUGE_VALF, false};
constexpr Range kPositive{0.0f, HUGE_VALF, true};
// The bounds keep both the fraction and its complement off 0, as compute divides by the one and by
// terms that hold the other.
constexpr Range kFraction{1e-5f, 0.999f, false};

struct Input {
  int id;
  const char* label;
  Range range;
};

// The order of inputs is the index order of v in compute, and calculate is both the button's id
// and the case there, so neither can change alone.
struct Row {
  const char* group;  // the group box the row starts, nullptr for none
  std::vector<Input> inputs;
  int calculate;
  int result;
  const char* result_label;
};

enum Field {
  kMandrelDiameter = 1022,
  kBandAngle = 1024,
  kBandsWidth = 1026,
  kBands = 1028,
  kVolResin = 1031,
  kVolFibre = 1032,
  kVolMass = 1033,
  kVolResult = 1034,
  kMassResin = 1039,
  kMassFibre = 1040,
  kMassVol = 1041,
  kMassResult = 1042,
  kGeoRadius1 = 1047,
  kGeoAngle1 = 1048,
  kGeoRadius2 = 1049,
  kGeoAngle2 = 1050,
  kRadRadius1 = 1055,
  kRadAngle1 = 1056,
  kRadAngle2 = 1057,
  kRadResult = 1058,
  kThkResin = 1064,
  kThkFibre = 1065,
  kThkMass = 1066,
  kThkTex = 1067,
  kThkWidth = 1068,
  kThkResult = 1074,
};

// Built on the first call and kept, so references to its rows stay valid. A row without a group
// name belongs to the group named before it, if there is one.
const std::vector<Row>& rows() {
  static const std::vector<Row> table{
      {nullptr,
       {{kMandrelDiameter, "Mandrel Dia.", kLength},
        {kBandAngle, "Angle (Deg.)", kAngle},
        {kBandsWidth, "Band Width", kLength}},
       1159,
       kBands,
       "No. of Bands"},
      {"Fibre Fraction by Mass or Volume",
       {{kVolResin, "Resin Density", kNotNegative},
        {kVolFibre, "Fibre Density", kNotNegative},
        {kVolMass, "Mass Frac.", kFraction}},
       1160,
       kVolResult,
       "Vol. Frac."},
      {nullptr,
       {{kMassResin, "Resin Density", kNotNegative},
        {kMassFibre, "Fibre Density", kNotNegative},
        {kMassVol, "Vol. Frac.", kFraction}},
       1161,
       kMassResult,
       "Mass. Frac."},
      {"Geodesic Calculation (Clairault)",
       {{kGeoRadius1, "Rad/Dia 1", kNotNegative},
        {kGeoAngle1, "Angle 1 (Deg)", kAngle},
        {kGeoRadius2, "Rad/Dia 2", kNotNegative}},
       1162,
       kGeoAngle2,
       "Angle 2"},
      {nullptr,
       {{kRadRadius1, "Rad/Dia 1", kNotNegative},
        {kRadAngle1, "Angle 1 (Deg)", kAngle},
        {kRadAngle2, "Angle2", kAngle}},
       1163,
       kRadResult,
       "Rad2/Dia2"},
      {"Band Thickness Estimate",
       {{kThkResin, "Resin Density", kPositive},
        {kThkFibre, "Fibre Density", kPositive},
        {kThkMass, "Mass Frac.", kFraction},
        {kThkTex, "Tex", kLength},
        {kThkWidth, "Band Width", kLength}},
       1164,
       kThkResult,
       "Band Thickness"},
  };
  return table;
}

// An input's value: nullopt when it is empty, does not read or lies outside
// its range.
std::optional<float> read_input(const platform::Dialog& d, const Input& input) {
  std::string_view text = d.text(input.id);
  // The cut comes before the trimming, so blanks left at the end of the cut text go too.
  text = text.substr(0, kFieldTyped);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  float value = 0.0f;
  if (parse_free_form(text, value) != ReadStatus::ok) return std::nullopt;
  const Range& r = input.range;
  // Both comparisons are negated as a whole, so a NaN fails the range.
  if (!(r.low_open ? value > r.low : value >= r.low) || !(value <= r.high)) return std::nullopt;
  return value;
}

float radians(float degrees) {
  return degrees / kDegreesPerRadian;
}

std::string written(std::string_view format, float value) {
  return format_real(format, value).value_or("");
}

void show_error(Session& session, platform::Dialog& d, int result) {
  warning_beep(session);
  d.set_text(result, "ERR");
}

// The row's result from its values, nullopt when it has none (0/0 or a
// division by zero).
std::optional<float> compute(Session& session, platform::Dialog& d, int calculate,
                             const std::vector<float>& v) {
  float result = 0.0f;
  switch (calculate) {
    case 1159:
      // A band at an angle takes up width / cos(angle) of the circumference: diameter 100, 60
      // degrees and width 10 give 314.16 * 0.5 / 10 = 15.71 bands. The number is not rounded to
      // whole bands.
      result = kPi * v[0] * std::cos(radians(v[1])) / v[2];
      break;
    case 1160:
      // Resin density 1.2, fibre density 2.5 and mass fraction 0.6 give 1.2 / (0.6667 * 2.5 + 1.2)
      // = 0.419. Two densities of 0 make 0/0, which the finite test below turns into no result.
      result = v[0] / ((1.0f / v[2] - 1.0f) * v[1] + v[0]);
      break;
    case 1161:
      // The inverse of the case above: the same densities with 0.4186 give 0.6 again.
      result = v[1] * v[2] / ((1.0f - v[2]) * v[0] + v[1] * v[2]);
      break;
    case 1162: {
      // Radius times the sine of the angle is constant along a geodesic. Radius 100 at 30 degrees
      // gives s = 0.625 and 38.68 degrees at radius 80; at radius 40 s would be 1.25, so the
      // second radius is replaced by 50 and the angle is 90.
      const float s = std::sin(radians(v[1])) * (v[0] / v[2]);
      if (std::fabs(s) < 1.0f) return std::asin(s) * kDegreesPerRadian;
      // The geodesic turns before it reaches r2: the turning radius.
      warning_beep(session);
      d.set_text(kGeoRadius2, written("(F10.7)", v[0] * std::sin(radians(v[1]))));
      return 90.0f;
    }
    case 1163:
      // The same rule solved for the radius: 100 at 30 degrees reaches 90 degrees at radius 50. A
      // second angle of 0 divides by 0 and ends as no result.
      result = v[0] * std::sin(radians(v[1])) / std::sin(radians(v[2]));
      break;
    case 1164:
      // The divisor goes into the options to match the tex that calculate_row stores there.
      session.payout.build_up.tex_divisor = 1000.0f;
      // The formula of ply_thickness_of_material for one roving, without its inch conversion: tex
      // 2400, width 5, densities 1.1 and 2.6 and mass fraction 0.6 give 0.476.
      result = (v[3] / 1000.0f) * (1.0f / v[1] + (1.0f - v[2]) / (v[0] * v[2])) / v[4];
      break;
    default:
      return std::nullopt;
  }
  if (!std::isfinite(result)) return std::nullopt;
  return result;
}

void calculate_row(Session& session, platform::Dialog& d, const Row& row) {
  std::vector<float> values;
  bool valid = true;
  // The loop goes on after a bad input, so values keeps one entry per input and a valid tex is
  // stored even when another field fails. The 0 put in for a bad input never reaches compute.
  for (const Input& input : row.inputs) {
    const std::optional<float> value = read_input(d, input);
    valid = valid && value.has_value();
    values.push_back(value.value_or(0.0f));
    // Only a valid tex reaches the thickness build-up.
    if (input.id == kThkTex && value) session.payout.build_up.build_up_tex = *value;
  }
  const std::optional<float> result =
      valid ? compute(session, d, row.calculate, values) : std::nullopt;
  if (!result) return show_error(session, d, row.result);
  // The thickness keeps seven decimals at any size; the general format would show 1.2345678 as
  // 1.23.
  d.set_text(row.result, row.calculate == 1164 ? written("(F15.7)", *result)
                                               : calculation_result_text(*result));
}

}  // namespace

// Small results keep seven decimals and larger ones two, with the exponent form from 100000 on:
// 0.4186 shows as 0.4186000 and 15.708 as 15.71.
std::string calculation_result_text(float value) {
  if (value < 1.0f) return written("(F10.7)", value);
  if (value < 100000.0f) return written("(F10.2)", value);
  return written("(E12.5)", value);
}

platform::Dialog make_useful_calculations_dialog(Session& session) {
  platform::Dialog d(kUsefulCalculationsDialog, "Useful Calculations...");
  const auto add = [&d](int id, ControlKind kind, std::string caption, platform::Rect where) {
    d.add({.id = id, .kind = kind, .caption = std::move(caption), .place = where});
  };
  // Each row: the labels over the inputs, then Calculate and the result.
  // A group box frames the rows from the one that names it to the next.
  constexpr int kRowHeight = 28;
  int y = 7;
  int rows_left_in_group = 0;
  for (std::size_t i = 0; i < rows().size(); ++i) {
    const Row& row = rows()[i];
    if (row.group) {
      // Counts the naming row and the unnamed rows after it, because the frame is added before
      // them and needs its full height: two rows give 16 + 2 * 28 = 72.
      rows_left_in_group = 1;
      while (i + rows_left_in_group < rows().size() && !rows()[i + rows_left_in_group].group)
        ++rows_left_in_group;
      add(kStatic, ControlKind::group_box, row.group,
          place(7, y, 430, 16 + kRowHeight * rows_left_in_group));
      // Leaves room for the caption at the top of the frame.
      y += 12;
    }
    int x = 14;
    for (const Input& input : row.inputs) {
      add(kStatic, ControlKind::label, input.label, place(x, y, 54, 9));
      add(input.id, ControlKind::edit, "", place(x, y + 10, 54, 12));
      x += 58;
    }
    add(row.calculate, ControlKind::default_button, "Calculate", place(310, y + 9, 50, 14));
    add(kStatic, ControlKind::label, row.result_label, place(366, y, 64, 9));
    add(row.result, ControlKind::edit, "", place(366, y + 10, 64, 12));
    d.at(row.result).read_only = true;
    y += kRowHeight;
    // The test for 0 comes first so that a row outside a group does not take the count below 0.
    // The gap follows such a row or the last row of a group.
    if (rows_left_in_group == 0 || --rows_left_in_group == 0) y += 8;
  }
  add(kHelp, ControlKind::button, "Help", place(316, y + 4, 56, 14));
  add(platform::id_cancel, ControlKind::button, "Cancel", place(380, y + 4, 56, 14));
  // The handler holds the session by reference, so the session must outlive the dialog.
  d.on_command = [&session](platform::Dialog& dlg, int id, int notification) {
    useful_calculations_dialog_proc(session, dlg, id, notification);
  };
  return d;
}

void useful_calculations_dialog_proc(Session& session, platform::Dialog& d, int id, int) {
  switch (id) {
    case platform::id_ok:
    case platform::id_cancel:
      d.end(id);
      return;
    case kHelp:
      show_help_topic(session, kHelpTopic);
      return;
    default:
      break;
  }
  // An id that no row has, such as that of an edit, does nothing.
  for (const Row& row : rows())
    if (row.calculate == id) return calculate_row(session, d, row);
}

int run_useful_calculations(Session& session) {
  platform::Dialog d = make_useful_calculations_dialog(session);
  return session.host.dialogs().run_modal(d);
}

}  // namespace wyndra
