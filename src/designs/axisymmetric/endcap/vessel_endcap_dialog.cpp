// Dialog 175 "Vessel with endcaps": the cylinder and its caps, the envelope
// of the payout eye and the winding values, with Open and Save of the
// vessel parameter file.
#include "designs/axisymmetric/endcap/vessel_endcap_dialog.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "analysis/analysis_commands.h"
#include "base/box_text.h"
#include "base/catalogue.h"
#include "base/edit_format.h"
#include "base/help_topics.h"
#include "base/rounding.h"
#include "base/select_file.h"
#include "base/session.h"
#include "base/warnings.h"
#include "designs/axisymmetric/designer_state.h"
#include "designs/axisymmetric/endcap/endcap_profiles.h"
#include "designs/axisymmetric/endcap/vessel_par_file.h"
#include "designs/axisymmetric/framework/par_files.h"
#include "mandrel/list_reader.h"
#include "path/dialog_controls.h"

namespace wyndra {
namespace {

using platform::ControlKind;
using platform::Dialog;

constexpr int kHelpTopic = 18;
constexpr int kParFileKind = 10;
// Text beyond the nineteenth character of a value box is ignored when the sheet is read.
constexpr std::size_t kBoxLength = 19;
// In the order of the list's rows: the row number picks the message, and cap_of takes the cap type
// from the digit its text starts with.
constexpr std::array<int, 5> kCapMessages{447, 448, 449, 450, 452};

// Indexed by n - 1, so P11, the wind angle, is box 1128. P19 and P20 have no place here because
// the cap types are chosen in the two lists.
constexpr std::array<int, 18> kBoxes{1196, 1197, 1198, 1175, 1176, 1177, 1178, 1179, 1164,
                                     1127, 1128, 1130, 1131, 1132, 1133, 1134, 1138, 1140};
constexpr std::array<int, 5> kOptionBoxes{vessel_id::two_axis, vessel_id::non_geodesic,
                                          vessel_id::joining_path, vessel_id::start_right,
                                          vessel_id::zero_wind};

// A number as the dialog shows it: "(f10.3)", or whole where that form
// would change it, so that Calculate reads back the value the file gave.
std::string shown_real(double value) {
  return box_text("(f10.3)", value);
}

// Fills the edit boxes of P1..P18 only. The cap lists and check marks are set by
// vessel_endcaps_controls, so a newly loaded sheet needs both calls.
void show_values(const VesselParameters& v, Dialog& d) {
  for (int n = 1; n <= 18; ++n) d.set_text(vessel_value_box(n), shown_real(v.at(n)));
}

// The list entry of a cap type; a type outside the list shows entry 1.
int cap_entry(double type) {
  // The sheet holds the type as a double, so it is rounded before the range test. The sheet itself
  // is not corrected: a type of 7 shows entry 1 but stays 7 until the list is read back.
  const int t = nint(type);
  return t >= 0 && t <= 4 ? t : 1;
}

// The cap type of a list: the first character of the selected text as a
// digit; no selection (or no digit) gives 0.
double cap_of(Session& session, const Dialog& d, int list) {
  const int row = d.selection(list);
  if (row < 0 || row >= static_cast<int>(kCapMessages.size())) return 0;
  const std::string text = get_message_utf8(session, kCapMessages[static_cast<std::size_t>(row)]);
  // A text starting with "3" gives 3, whatever row it stands in.
  return !text.empty() && text[0] >= '0' && text[0] <= '9' ? text[0] - '0' : 0;
}

// Takes P1..P20 from the controls and overwrites what the sheet held. The options are not read
// here, since command() stores each one as its box is clicked.
void read_sheet(Session& session, VesselParameters& v, const Dialog& d) {
  for (int n = 1; n <= 18; ++n) {
    double value = 0;
    // Text that does not parse as a number counts as 0. Nothing is reported here;
    // vessel_endcap_generate checks the values later.
    if (!parse_list_real(std::string_view(d.text(vessel_value_box(n))).substr(0, kBoxLength),
                         value))
      value = 0;
    v.at(n) = value;
  }
  v.at(vessel_p::left_cap) = cap_of(session, d, vessel_id::left_cap);
  v.at(vessel_p::right_cap) = cap_of(session, d, vessel_id::right_cap);
}

// Reads the boxes first, so the file gets what the user sees, including edits not yet calculated.
void save(Session& session, VesselParameters& v, Dialog& d) {
  read_sheet(session, v, d);
  std::string& design = session.program.design_file_name;
  // A copy is handed to the file choice, so the design name changes only once the file has been
  // written.
  std::string name = design;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  int length = static_cast<int>(name.size());
  int status = 0;
  select_file(session, kParFileKind, 0, name, kParNameCapacity, length, ".par", 1, status);
  // Nothing saved (the choice was cancelled or failed, or the file could
  // not be written): the design keeps the name it had, and Create
  // Multi-Hoop stays as it was.
  if (status < 0 || name.empty()) {
    // read_sheet has just replaced the cap types, so the controls are brought in line with them
    // even though nothing was saved.
    vessel_endcaps_controls(v, d);
    return;
  }
  // The last four characters are taken as a dot and a three-letter extension: "tank.dat" becomes
  // "tank.par". A name of four characters or fewer is used as it stands.
  std::string file = name.size() > 4 ? name.substr(0, name.size() - 4) + ".par" : name;
  if (!write_vessel_par_file(session, file, v)) {
    show_error_text(session, "Parameter file not saved: " + file);
    vessel_endcaps_controls(v, d);
    return;
  }
  design = file;
  // The sheet and its file now agree under a known design name, and Create Multi-Hoop becomes
  // available.
  d.set_enabled(vessel_id::create_multihoop, true);
  vessel_endcaps_controls(v, d);
}

void open(Session& session, VesselParameters& v, Dialog& d) {
  const int status = open_vessel_par_file(session, session.program.design_file_name, v);
  // A failed open also switches Create Multi-Hoop off, even if an earlier save or open had
  // switched it on.
  d.set_enabled(vessel_id::create_multihoop, status >= 0);
  // Nothing read (the choice cancelled, or the file refused): the sheet
  // stays as it stood.
  if (status < 0) return;
  show_values(v, d);
  vessel_endcaps_controls(v, d);
}

// Takes the band width of the chosen material into the sheet and its box. Both are needed, because
// Calculate reads the box again and would otherwise bring back the old width.
void material(Session& session, VesselParameters& v, Dialog& d) {
  int status = 0;
  select_materials(session, 1, status);
  if (status != 0) return;
  v.at(vessel_p::band_width) = session.payout.material_data.material_band_width;
  d.set_text(vessel_value_box(vessel_p::band_width), shown_real(v.at(vessel_p::band_width)));
}

// Works directly on the kept sheet, so a change of cap or option stays there after the dialog has
// closed. The cap lists answer to a changed selection, the other controls to a click.
void command(Session& session, Dialog& d, int id, int notification) {
  VesselParameters& v = designer_state(session).vessel.sheet;
  if (id == vessel_id::left_cap || id == vessel_id::right_cap) {
    if (notification != platform::notify::selection_changed) return;
    // The row number serves as the type here, which is how cap_entry turns a type back into a row.
    // read_sheet later replaces it with the digit of the entry's text.
    v.at(id == vessel_id::left_cap ? vessel_p::left_cap : vessel_p::right_cap) = d.selection(id);
    vessel_endcaps_controls(v, d);
    return;
  }
  if (notification != platform::notify::clicked) return;
  for (int n = 1; n <= kVesselOptionCount; ++n) {
    if (id != vessel_option_box(n)) continue;
    // The stored option may be undone by the next call: ticking Non-Geodesic while Joining Path is
    // set clears it again at once.
    v.option(n) = d.checked(id) ? 1 : 0;
    vessel_endcaps_controls(v, d);
    return;
  }
  switch (id) {
    case vessel_id::help_geometry:
    case vessel_id::help_envelope:
    case vessel_id::help_winding:
      show_help_topic(session, kHelpTopic);
      return;
    case vessel_id::material:
      return material(session, v, d);
    case vessel_id::calculate:
    case vessel_id::create_multihoop:
      // The boxes must be read before the dialog ends, because edits to them reach the sheet only
      // through read_sheet.
      read_sheet(session, v, d);
      d.end(id);
      return;
    case vessel_id::save:
      return save(session, v, d);
    case vessel_id::open:
      return open(session, v, d);
    case vessel_id::exit:
      d.end(vessel_id::exit);
      return;
    default:
      return;
  }
}

// Prepares each showing: chooses the sheet, fills the lists, then shows the values. The lists need
// their entries before vessel_endcaps_controls can select one of them.
void init_dialog(Session& session, Dialog& d) {
  VesselEndcapKept& kept = designer_state(session).vessel;
  VesselParameters& v = kept.sheet;
  if (!kept.reshow_sheet) v = vessel_defaults();
  // The request holds for one showing; without this reset, later showings would also skip the
  // defaults.
  kept.reshow_sheet = false;
  d.set_enabled(vessel_id::zero_wind, false);
  // Stays off until an Open or Save in this showing succeeds.
  d.set_enabled(vessel_id::create_multihoop, false);
  std::vector<std::string> caps;
  for (int n : kCapMessages) caps.push_back(get_message_utf8(session, n));
  d.set_items(vessel_id::left_cap, caps);
  d.set_items(vessel_id::right_cap, caps);
  show_values(v, d);
  vessel_endcaps_controls(v, d);
}

// A labelled value box; the label at the left, the box at its right.
void value_row(Dialog& d, const std::string& label, int box, int x, int y, int label_width) {
  add_control(d, 0, ControlKind::label, label, x, y + 2, label_width, 10);
  add_control(d, box, ControlKind::edit, "", x + label_width + 4, y, 52, 12);
}

// Places the controls without values. Labels and group boxes share the id 0, as no code here looks
// them up again.
void add_layout(Session& session, Dialog& d) {
  const auto text = [&](int n) { return get_message_utf8(session, n); };
  add_control(d, 0, ControlKind::label, text(1519), 8, 4, 200, 10);

  // Mandrel geometry: the cylinder, then each cap with its lengths.
  add_control(d, 0, ControlKind::group_box, text(507), 6, 16, 214, 146);
  // P1 and P2 are themselves the row numbers here, giving y 28 and 43.
  for (int n : {vessel_p::cylinder_radius, vessel_p::cylinder_length})
    value_row(d, text(vessel_field_label(n)), vessel_value_box(n), 12, 13 + 15 * n, 100);
  const std::array<std::pair<int, int>, 2> caps{
      {{vessel_id::left_cap, 762}, {vessel_id::right_cap, 763}}};
  for (std::size_t side = 0; side < 2; ++side) {
    // The left cap's block starts at y 62, the right cap's at 104.
    const int y = 62 + 42 * static_cast<int>(side);
    add_control(d, 0, ControlKind::label, text(caps[side].second), 12, y + 2, 60, 10);
    add_control(d, caps[side].first, ControlKind::combo_box, "", 76, y, 92, 70);
    const int r2 = side == 0 ? vessel_p::left_r2 : vessel_p::right_r2;
    add_control(d, 0, ControlKind::label, "R2", 24, y + 19, 12, 10);
    add_control(d, vessel_value_box(r2), ControlKind::edit, "", 38, y + 17, 52, 12);
    add_control(d, 0, ControlKind::label, "R3", 104, y + 19, 12, 10);
    // Relies on R3 following R2 directly in the parameter list, on both sides.
    add_control(d, vessel_value_box(r2 + 1), ControlKind::edit, "", 118, y + 17, 52, 12);
  }
  add_control(d, vessel_id::help_geometry, ControlKind::button, text(1801), 164, 144, 50, 13);

  // Envelope of the payout eye.
  add_control(d, 0, ControlKind::group_box, text(508), 6, 166, 214, 104);
  // P7..P10 stand 15 apart, at y 178, 193, 208 and 223.
  for (int n = vessel_p::cylinder_clearance; n <= vessel_p::right_shaft; ++n)
    value_row(d, text(vessel_field_label(n)), vessel_value_box(n), 12,
              178 + 15 * (n - vessel_p::cylinder_clearance), 100);
  add_control(d, vessel_id::two_axis, ControlKind::check_box, text(766), 12, 240, 100, 10);
  add_control(d, vessel_id::help_envelope, ControlKind::button, text(1801), 164, 252, 50, 13);

  // Winding values and the path options.
  add_control(d, 0, ControlKind::group_box, text(516), 226, 16, 214, 254);
  // P11..P18 run from y 28 to 133, which leaves the check boxes their place from 154 on.
  for (int n = vessel_p::wind_angle; n <= vessel_p::join_start; ++n)
    value_row(d, text(vessel_field_label(n)), vessel_value_box(n), 232,
              28 + 15 * (n - vessel_p::wind_angle), 100);
  add_control(d, vessel_id::non_geodesic, ControlKind::check_box, "Non-Geodesic", 232, 154, 120,
              10);
  add_control(d, vessel_id::joining_path, ControlKind::check_box, "Joining Path", 232, 168, 120,
              10);
  add_control(d, vessel_id::start_right, ControlKind::check_box, text(515), 232, 182, 120, 10);
  add_control(d, vessel_id::zero_wind, ControlKind::check_box, "Zero Wind Mode", 232, 196, 120, 10);
  add_control(d, vessel_id::help_winding, ControlKind::button, text(1801), 384, 252, 50, 13);

  // The buttons along the bottom.
  const std::array<std::pair<int, int>, 6> buttons{{{vessel_id::open, 522},
                                                    {vessel_id::save, 521},
                                                    {vessel_id::calculate, 520},
                                                    {vessel_id::create_multihoop, 765},
                                                    {vessel_id::material, 764},
                                                    {vessel_id::exit, 1110}}};
  // Six buttons, 68 wide and 73 apart, begin at x 6 and end at 439, inside the dialog's width of
  // 446.
  for (std::size_t i = 0; i < buttons.size(); ++i)
    add_control(d, buttons[i].first, ControlKind::button, text(buttons[i].second),
                6 + 73 * static_cast<int>(i), 278, 68, 14);
}

}  // namespace

// n is not checked: a value outside 1..18, such as the place of a cap type, would index past the
// table.
int vessel_value_box(int n) {
  return kBoxes[static_cast<std::size_t>(n - 1)];
}

int vessel_option_box(int n) {
  return kOptionBoxes[static_cast<std::size_t>(n - 1)];
}

// Settles the options first and then derives the enabled states and check marks from them, so a
// second call with the same sheet changes nothing more.
void vessel_endcaps_controls(VesselParameters& v, Dialog& d) {
  const int left = cap_entry(v.at(vessel_p::left_cap));
  const int right = cap_entry(v.at(vessel_p::right_cap));
  d.set_selection(vessel_id::left_cap, left);
  d.set_selection(vessel_id::right_cap, right);
  // Types 1 to 3 have an R2; only the torispherical cap also has an R3.
  const auto has_r2 = [](int type) { return type >= 1 && type <= 3; };
  d.set_enabled(vessel_value_box(vessel_p::left_r2), has_r2(left));
  d.set_enabled(vessel_value_box(vessel_p::left_r3), left == kCapTorispherical);
  d.set_enabled(vessel_value_box(vessel_p::right_r2), has_r2(right));
  d.set_enabled(vessel_value_box(vessel_p::right_r3), right == kCapTorispherical);
  const bool open_end = left == kCapNone || right == kCapNone;
  // Cleared in the sheet as well as greyed out, so that a disabled box cannot leave the option set
  // for the generator.
  if (open_end) v.option(vessel_o::non_geodesic) = 0;
  d.set_enabled(vessel_id::non_geodesic, !open_end);
  // Joining Path wins when both options are set. This has to come before the option is read below,
  // or the opening boxes would be enabled for an option just cleared.
  if (v.option(vessel_o::joining_path) == 1 && v.option(vessel_o::non_geodesic) == 1)
    v.option(vessel_o::non_geodesic) = 0;
  const bool two_axis = v.option(vessel_o::two_axis) == 1;
  // The two-axis envelope is a straight line at one radius, which uses neither the axial clearance
  // nor the shafts.
  for (int n : {vessel_p::axial_clearance, vessel_p::left_shaft, vessel_p::right_shaft})
    d.set_enabled(vessel_value_box(n), !two_axis);
  const bool joining = v.option(vessel_o::joining_path) == 1;
  d.set_enabled(vessel_value_box(vessel_p::wind_angle), !joining);
  const bool non_geodesic = v.option(vessel_o::non_geodesic) == 1;
  d.set_enabled(vessel_value_box(vessel_p::left_opening), non_geodesic);
  d.set_enabled(vessel_value_box(vessel_p::right_opening), non_geodesic);
  d.set_enabled(vessel_value_box(vessel_p::join_end), joining);
  d.set_enabled(vessel_value_box(vessel_p::join_start), joining);
  // Comes last so that the marks show the options as corrected above.
  for (int n = 1; n <= kVesselOptionCount; ++n)
    d.set_checked(vessel_option_box(n), v.option(n) == 1);
}

// The handlers keep a reference to the session, which must therefore outlive the dialog. They
// receive the dialog as an argument and hold no pointer to it.
std::unique_ptr<Dialog> make_vessel_endcaps_dialog(Session& session) {
  auto dialog = std::make_unique<Dialog>(kVesselDialog, get_message_utf8(session, 1519));
  Dialog& d = *dialog;
  d.size = {446, 298};
  // The controls have to exist before one of them is looked up and disabled below.
  add_layout(session, d);
  // Only a parameter file sets these two; the user sees them.
  d.at(vessel_id::joining_path).enabled = false;
  d.on_init = [&session](Dialog& dlg) { init_dialog(session, dlg); };
  d.on_command = [&session](Dialog& dlg, int id, int notification) {
    command(session, dlg, id, notification);
  };
  return dialog;
}

}  // namespace wyndra
