/*
 * Builds and runs a modal dialog that takes the data of a winding material and works out its band
 * width and thickness. Opening fills the edits from session.payout.material_data. Calculate and OK
 * both read them back through winding_material_fields, and calculate runs only when no number was
 * bad. Inputs reach the session as soon as they are read, not when the dialog ends, so Cancel
 * leaves in place what an earlier Calculate stored.
 */
#include <optional>
#include <string>

#include "analysis/material_dialogs.h"
#include "analysis/material_text.h"
#include "base/edit_format.h"
#include "base/free_form.h"
#include "base/help_topics.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "platform/text_encoding.h"

namespace wyndra {
namespace {

using platform::ControlKind;
using platform::place;
using platform::Rect;

enum Id {
  kFibreName = 1358,
  kFibreType = 1359,
  kResinName = 1357,
  kResinType = 1360,
  kRovings = 1347,
  kRovingWidth = 1077,
  kTex = 1076,
  kFibreDensity = 1344,
  kResinDensity = 1348,
  kFractionKind = 1346,
  kFraction = 1349,
  kBandWidth = 1350,
  kBandThickness = 1351,
  kCalculate = 1352,
  kHelp = 1063,
  kRovingWidthUnit = 1000,
  kTexUnit = 1001,
  kFibreDensityUnit = 1002,
  kResinDensityUnit = 1003,
  kBandWidthUnit = 1005,
  kBandThicknessUnit = 1006,
  kStatic = -1,
};

constexpr int kMsgCheckData = 460;
constexpr int kHelpContents = 0;
constexpr std::size_t kNumberTyped = 11;  // characters of a numeric edit read
constexpr std::size_t kNameTyped = 81;
constexpr std::size_t kTypeTyped = 19;
constexpr double kInch = 25.4;

// The fraction kinds in the combo's sorted order.
const std::vector<std::string> kFractionKinds{"Mass Fraction %", "Volume Fraction %"};

std::string g04(double value) {
  return format_real("(G0.4)", value).value_or("");
}

// Text past kNumberTyped characters is dropped, not refused: of twelve digits the first eleven are
// read.
std::string typed_number(const platform::Dialog& d, int id) {
  return d.text(id).substr(0, kNumberTyped);
}

// A positive single-precision number typed into an edit; nullopt when the
// text is empty, not a number or not above zero.
std::optional<double> positive_real(const platform::Dialog& d, int id) {
  float value = 0.0f;
  // Written as !(value > 0) so that a NaN is refused as well.
  if (parse_free_form(typed_number(d, id), value) != ReadStatus::ok || !(value > 0.0f))
    return std::nullopt;
  return value;
}

// An edit's number stored into the material, or the default when it is bad;
// the edit then shows what was stored.
void read_real(platform::Dialog& d, int id, double fallback, double& stored, int& errors) {
  if (const auto value = positive_real(d, id)) {
    stored = *value;
  } else {
    stored = fallback;
    ++errors;
  }
  d.set_text(id, g04(stored));
}

// Converts before cutting, so the limit counts Latin-1 characters; cutting the UTF-8 text could
// split a character in two.
std::string typed_text(const platform::Dialog& d, int id, std::size_t capacity) {
  return platform::utf8_to_latin1(d.text(id)).substr(0, capacity);
}

// Tells the kind by the first letter of the selected entry, so the texts in kFractionKinds must
// keep differing there. With nothing selected the number counts as a mass fraction.
bool volume_fraction_selected(const platform::Dialog& d) {
  const platform::Control& c = d.at(kFractionKind);
  return c.selection >= 0 && c.selection < static_cast<int>(c.items.size()) &&
         c.items[static_cast<std::size_t>(c.selection)].starts_with("V");
}

// The other fraction, the band width and the band thickness from the
// checked fields.
void calculate(Session& session, platform::Dialog& d) {
  MaterialData& m = session.payout.material_data;
  // Only the band width depends on the number of rovings: 4 rovings of 3 mm give 12 mm.
  m.material_band_width = m.num_rovings * m.roving_width;
  const double rho_f = m.fibre_density;
  const double rho_r = m.resin_density;
  // The fibre mass fraction from 0 to 1, whichever kind was typed. 50 % by volume with densities
  // 2.4 and 1.0 gives 1.2 / (1.2 + 0.5) = 0.706, stored as 70.6 %.
  double w = 0.0;
  if (volume_fraction_selected(d)) {
    const double v = m.fibre_volume_percent / 100.0;
    w = rho_f * v / (rho_f * v + rho_r * (1.0 - v));
    m.fibre_mass_percent = 100.0 * w;
  } else {
    w = m.fibre_mass_percent / 100.0;
    // The reverse of the branch above: w = 0.706 gives 1 / (1 + 0.4167 * 2.4), which is 50 %.
    m.fibre_volume_percent = 100.0 * rho_r / (rho_r + (1.0 / w - 1.0) * rho_f);
  }
  session.payout.build_up.tex_divisor = 1000.0f;
  // Tex / 1000 is grams per metre and the bracket is the cm3 of resin and fibre per gram of fibre,
  // so the product is one roving's cross-section in mm2. Tex 1200 with the densities above gives
  // 1.2 * (0.4167 + 0.4167) = 1 mm2, and over a roving width of 3 mm a thickness of 0.333 mm.
  m.band_thickness =
      (m.fibre_tex / 1000.0) * ((1.0 - w) / (w * rho_r) + 1.0 / rho_f) / m.roving_width;
  if (session.program.inch_units) {
    // Both results are worked out afresh in millimetres on each run, so a repeated Calculate does
    // not divide twice. The roving width itself stays in millimetres.
    m.band_thickness /= kInch;
    m.material_band_width /= kInch;
    text_window_write(session, "Note! INCH conversion applied to bw and t");
  }
  d.set_text(kBandThickness, g04(m.band_thickness));
  d.set_text(kBandWidth, g04(m.material_band_width));
}

// Calculate and OK: true when the fields were good and the values computed.
bool check_and_calculate(Session& session, platform::Dialog& d) {
  int errors = 0;
  winding_material_fields(session, 2, d, errors);
  // By now the defaults for bad fields are stored and shown, but the two results keep their
  // earlier values.
  if (errors > 0) return false;
  calculate(session, d);
  return true;
}

}  // namespace

platform::Dialog make_winding_material_dialog(Session& session) {
  platform::Dialog d(kWindingMaterialDialog, "Winding Material");
  const auto add = [&d](int id, ControlKind kind, std::string caption, Rect where) {
    d.add({.id = id, .kind = kind, .caption = std::move(caption), .place = where});
  };
  add(kStatic, ControlKind::label, "Fibre Name/Type", place(7, 9, 90, 9));
  add(kFibreName, ControlKind::edit, "", place(100, 7, 140, 12));
  add(kFibreType, ControlKind::edit, "", place(246, 7, 80, 12));
  add(kStatic, ControlKind::label, "Resin Name/Type", place(7, 25, 90, 9));
  add(kResinName, ControlKind::edit, "", place(100, 23, 140, 12));
  add(kResinType, ControlKind::edit, "", place(246, 23, 80, 12));
  struct Row {
    int id;
    const char* caption;
    int unit;
  };
  // A null caption marks the fraction row, where the combo box takes the label's place; unit 0
  // means no unit label.
  const Row rows[] = {{kRovings, "Number of Rovings", 0},
                      {kRovingWidth, "Roving Width", kRovingWidthUnit},
                      {kTex, "Fibre Tex", kTexUnit},
                      {kFibreDensity, "Fibre Density ", kFibreDensityUnit},
                      {kResinDensity, "Resin Density", kResinDensityUnit},
                      {kFraction, nullptr, 0},
                      {kBandWidth, "Band Width", kBandWidthUnit},
                      {kBandThickness, "Band Thickness", kBandThicknessUnit}};
  int y = 45;
  for (const Row& row : rows) {
    if (row.caption)
      add(kStatic, ControlKind::label, row.caption, place(7, y + 2, 90, 9));
    else
      add(kFractionKind, ControlKind::combo_box, "", place(7, y, 90, 30));
    add(row.id, ControlKind::edit, "", place(100, y, 70, 12));
    if (row.unit != 0) add(row.unit, ControlKind::label, "", place(174, y + 2, 40, 9));
    y += 16;
  }
  d.at(kBandWidth).enabled = false;
  d.at(kBandThickness).enabled = false;
  add(kCalculate, ControlKind::default_button, "Calculate", place(266, 45, 60, 14));
  add(platform::id_ok, ControlKind::button, "OK", place(266, 63, 60, 14));
  add(platform::id_cancel, ControlKind::button, "Cancel", place(266, 81, 60, 14));
  add(kHelp, ControlKind::button, "Help", place(266, 99, 60, 14));

  // The handlers get the dialog as an argument and capture only the session: d is a local that is
  // returned, so a reference to it could dangle. The session must outlive the dialog.
  d.on_init = [&session](platform::Dialog& dlg) { winding_material_dialog_init(session, dlg); };
  d.on_command = [&session](platform::Dialog& dlg, int id, int notification) {
    winding_material_dialog_proc(session, dlg, id, notification);
  };
  return d;
}

void winding_material_dialog_init(Session& session, platform::Dialog& d) {
  const char* length = session.program.inch_units ? "[Inch]" : "[mm]";
  d.set_caption(kRovingWidthUnit, "[mm]");
  d.set_caption(kBandWidthUnit, length);
  d.set_caption(kBandThicknessUnit, length);
  d.set_caption(kResinDensityUnit, "[g/cm3]");
  d.set_caption(kFibreDensityUnit, "[g/cm3]");
  d.set_caption(kTexUnit, "[g/Km]");
  d.set_items(kFractionKind, kFractionKinds);
  // Entry 1 is the volume fraction, matching the fibre_volume_percent that mode 1 puts into the
  // edit.
  d.set_selection(kFractionKind, 1);
  int errors = 0;
  winding_material_fields(session, 1, d, errors);
}

// Mode 1 copies the material into the edits. Mode 2 reads the edits into the material, with a
// default for each bad number and the names and types unchecked. Any other mode only zeroes
// errors.
void winding_material_fields(Session& session, int mode, platform::Dialog& d, int& errors) {
  MaterialData& m = session.payout.material_data;
  errors = 0;
  if (mode == 1) {
    d.set_text(kFibreName, platform::latin1_to_utf8(without_trailing_blanks(m.fibre_name)));
    d.set_text(kResinName, platform::latin1_to_utf8(without_trailing_blanks(m.resin_name)));
    d.set_text(kFibreType, platform::latin1_to_utf8(m.fibre_type));
    d.set_text(kResinType, platform::latin1_to_utf8(m.resin_type));
    d.set_text(kRovings, format_int("(I0)", m.num_rovings).value_or(""));
    d.set_text(kRovingWidth, g04(m.roving_width));
    d.set_text(kTex, g04(m.fibre_tex));
    d.set_text(kFibreDensity, g04(m.fibre_density));
    d.set_text(kResinDensity, g04(m.resin_density));
    d.set_text(kFraction, g04(m.fibre_volume_percent));
    return;
  }
  if (mode != 2) return;

  int rovings = 0;
  if (parse_free_form(typed_number(d, kRovings), rovings) == ReadStatus::ok && rovings >= 1) {
    m.num_rovings = rovings;
  } else {
    m.num_rovings = 1;
    d.set_text(kRovings, "1");
    ++errors;
  }
  m.fibre_name = typed_text(d, kFibreName, kNameTyped);
  m.fibre_type = typed_text(d, kFibreType, kTypeTyped);
  m.resin_name = typed_text(d, kResinName, kNameTyped);
  m.resin_type = typed_text(d, kResinType, kTypeTyped);
  read_real(d, kRovingWidth, 3.0, m.roving_width, errors);
  read_real(d, kTex, 1200.0, m.fibre_tex, errors);
  read_real(d, kFibreDensity, 2.4, m.fibre_density, errors);
  read_real(d, kResinDensity, 1.0, m.resin_density, errors);

  // Must lie strictly between 0 and 100: calculate divides by the mass fraction, which a 0 of
  // either kind would make 0. Only the selected kind is stored here; calculate derives the other.
  double fraction = 50.0;
  if (const auto value = positive_real(d, kFraction); value && *value < 100.0)
    fraction = *value;
  else
    ++errors;
  d.set_text(kFraction, g04(fraction));
  (volume_fraction_selected(d) ? m.fibre_volume_percent : m.fibre_mass_percent) = fraction;

  // One warning covers all the bad fields, whose edits already show the defaults.
  if (errors > 0) {
    warning_beep(session);
    warning_box_by_number(session, kMsgCheckData);
  }
}

// A change of the fraction kind has no case here: the typed number stays and is read as the new
// kind at the next Calculate or OK.
void winding_material_dialog_proc(Session& session, platform::Dialog& d, int id, int) {
  switch (id) {
    case kCalculate:
      check_and_calculate(session, d);
      return;
    case platform::id_ok:
      if (check_and_calculate(session, d)) d.end(platform::id_ok);
      return;
    case platform::id_cancel:
      d.end(platform::id_cancel);
      return;
    case kHelp:
      show_help_topic(session, kHelpContents);
      return;
    default:
      return;
  }
}

int run_winding_material_dialog(Session& session) {
  platform::Dialog d = make_winding_material_dialog(session);
  return session.host.dialogs().run_modal(d);
}

}  // namespace wyndra
