/*
 * Builds and runs the dialog that collects a composite, loads and geometry, in a tube or a pole
 * layout. Setup lists the composites, copies the chosen one into a spare user entry behind the
 * database, and fills the edits from the stress form. Picking another composite repeats the copy;
 * a closing button writes the edits back to the form and the user entry before the dialog ends.
 * Control captions and visibility depend on the layout, and so does the meaning of some edits, so
 * filling and storing must use the same mapping.
 */
#include "analysis/stress/stress_dialog.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "analysis/material_text.h"
#include "base/edit_format.h"
#include "base/help_topics.h"
#include "base/session.h"
#include "base/text_output.h"
#include "platform/text_encoding.h"

namespace wyndra {
namespace {

using platform::ControlKind;
using platform::place;

constexpr int kStatic = -1;
constexpr int kHelp = 1000;
constexpr int kHelpTopic = 28;
constexpr std::size_t kTextLength = 20;

// One edit serves two purposes: kThicknessOrTip holds the wall thickness for a tube and the tip's
// inside diameter for a pole, whose thickness then comes from kBaseThickness.
enum Geometry {
  kInsideDiameter = 1065,
  kThicknessOrTip = 1067,
  kLength = 1068,
  kWindAngle = 1069,
  kBaseThickness = 1013,
  kInsideLabel = 1003,
  kThicknessOrTipLabel = 1005,
  kLengthLabel = 1006,
  kAngleLabel = 1010,
  kBaseThicknessLabel = 1011,
};

// The material edits, columns D to N of the composite, with their labels.
struct MaterialField {
  int id;
  char column;
  const char* label;
};
// Showing and storing both walk this table, so a row's id and column letter tie an edit to its
// place in the material record in both directions.
constexpr MaterialField kMaterialFields[] = {
    {1057, 'D', "Modulus Ex [N/m2]"},          {1001, 'E', "Modulus Ey [N/m2]"},
    {1002, 'F', "Poissons Ratio Px"},          {1015, 'G', "Shear Modulus Sxy [N/m2]"},
    {1016, 'H', "Fibre Volume Fraction"},      {1017, 'I', "Density Ro [Kg/m3]"},
    {1044, 'J', "Tensile Strength Tx [N/m2]"}, {1007, 'K', "Compressive Stength Cx [N/m2]"},
    {1008, 'L', "Tensile Strength Ty [N/m2]"}, {1009, 'M', "Compressive Strength Cy [N/m2]"},
    {1046, 'N', "Shear Strength SS [N/m2]"},
};

// The load edits in the order they stand, with the load each holds and its
// label in the tube layout, and in the pole layout (load -1: hidden).
struct LoadField {
  int id;
  int label_id;
  int tube_load;
  const char* tube_label;
  int pole_load;
  const char* pole_label;
};
// The same edit can feed different loads: 1058 fills load 0 for a tube but load 5 for a pole. The
// tube indices cover 0 to 6 once each, so the tube layout sets all seven loads.
constexpr LoadField kLoadFields[] = {
    {1058, 1012, 0, "Axial Tension [N]", 5, "Tip Lateral Force [N]"},
    {1059, 1014, 5, "Y-Shear [N]", 2, "Tip Applied Moment [Nm]"},
    {1060, 1018, 6, "Z-Shear [N]", 3, "Lateral Wind Pressure [N/m2]"},
    {1061, 1019, 1, "Torque [Nm]", -1, ""},
    {1062, 1020, 2, "Y-Bending [Nm]", -1, ""},
    {1063, 1021, 4, "Z-Bending [Nm]", -1, ""},
    {1064, 1022, 3, "Internal Pressure [N/m2]", -1, ""},
};

bool pole_layout(const Session& session) {
  return session.analysis.analysis_mode == 2;
}

// Cuts or fills a text to exactly 20 characters, so "55" is followed by 18 blanks.
std::string padded(std::string_view text) {
  std::string s(text.substr(0, kTextLength));
  s.resize(kTextLength, ' ');
  return s;
}

// A stored text as an edit shows it, without the blanks around it, and an
// edit as it is stored.
std::string shown(std::string_view text) {
  text = without_trailing_blanks(text);
  // For an all-blank text the search finds nothing and returns npos; the min limits that to the
  // text's size, and the edit is shown empty.
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  return platform::latin1_to_utf8(text);
}
std::string stored(const platform::Dialog& d, int id) {
  // The conversion comes before the padding: in Latin-1 a character is one byte, so the cut at 20
  // cannot split one.
  return padded(platform::utf8_to_latin1(d.text(id)));
}

// The record number an item "[0007] name" carries; 0 when it has none.
int item_record(const std::string& item) {
  if (item.size() < 6 || item[0] != '[') return 0;
  int index = 0;
  const auto [end, ec] = std::from_chars(item.data() + 1, item.data() + 5, index);
  // All four characters after the bracket must be digits of the number: "[0042] Carbon" gives 42,
  // while "[****] Carbon" gives 0, which the caller ignores.
  return ec == std::errc() && end == item.data() + 5 ? index : 0;
}

void copy_to_user_entry(Session& session, int index) {
  MaterialDatabase& db = session.analysis.materials;
  MaterialRecord* from = db.record(index);
  MaterialRecord* to = db.record(user_composite_index(session));
  // The whole record is copied, with its kind and class, so the user entry passes the list's
  // filter the next time the dialog is set up. When the user entry itself is picked, nothing needs
  // copying.
  if (from && to && from != to) *to = *from;
}

void show_columns(Session& session, platform::Dialog& d, int index) {
  const MaterialRecord* record = session.analysis.materials.record(index);
  if (!record) return;
  for (const MaterialField& f : kMaterialFields) d.set_text(f.id, shown(record->column(f.column)));
}

void set_defaults(StressForm& form) {
  for (auto& load : form.load_text) load = padded("0");
  form.inside_diameter_text = padded("1.000");
  form.tip_diameter_text = padded("1.000");
  form.thickness_text = padded("0.001");
  form.wind_angle_text = padded("55");
  form.length_text = padded("1.000");
  form.open_ended = 0;
}

void set_layout(Session& session, platform::Dialog& d) {
  const bool pole = pole_layout(session);
  d.set_title(pole ? "Wyndra Pole Design Calculations" : "Wyndra Tube Stress Analysis");
  for (const LoadField& f : kLoadFields) {
    // A tube shows all seven loads; a pole shows just the three whose pole_load is not -1.
    const bool shown_here = !pole || f.pole_load >= 0;
    d.set_caption(f.label_id, pole ? f.pole_label : f.tube_label);
    d.set_visible(f.id, shown_here);
    d.set_visible(f.label_id, shown_here);
  }
  d.set_caption(kInsideLabel, pole ? "Inside Diameter Base [m]" : "Inside Diameter [m]");
  d.set_caption(kThicknessOrTipLabel, pole ? "Inside Diameter Top [m]" : "Wall Thickness [m]");
  d.set_caption(kLengthLabel, pole ? "Pole Height [m]" : "Length [m]");
  d.set_visible(kBaseThickness, pole);
  d.set_visible(kBaseThicknessLabel, pole);
  d.set_visible(kOpenEndedBox, !pole);
  d.set_visible(kStressSummary, !pole);
  d.set_caption(kPipeStresses, pole ? "Pole Calculations" : "Calculate Pipe Stresses");
}

void fill_fields(Session& session, platform::Dialog& d) {
  const StressForm& form = session.analysis.stress.form;
  const bool pole = pole_layout(session);
  for (const LoadField& f : kLoadFields) {
    // This choice of index must agree with the one in store_and_end, or a value would come back in
    // another load's edit.
    const int load = pole ? f.pole_load : f.tube_load;
    if (load >= 0) d.set_text(f.id, shown(form.load_text[std::size_t(load)]));
  }
  d.set_text(kInsideDiameter, shown(form.inside_diameter_text));
  d.set_text(kThicknessOrTip, shown(pole ? form.tip_diameter_text : form.thickness_text));
  d.set_text(kLength, shown(form.length_text));
  d.set_text(kWindAngle, shown(form.wind_angle_text));
  d.set_text(kBaseThickness, shown(form.thickness_text));
  d.set_checked(kOpenEndedBox, form.open_ended == 1);
}

void store_and_end(Session& session, platform::Dialog& d, int id) {
  StressForm& form = session.analysis.stress.form;
  const bool pole = pole_layout(session);
  // The loads are reset first because the pole layout stores only three of them; the other four
  // then hold "0.0" rather than values left over from before. In the tube layout the loop below
  // overwrites all seven.
  for (auto& load : form.load_text) load = padded(pole ? "0.0" : "");
  form.tip_diameter_text = padded("");
  for (const LoadField& f : kLoadFields) {
    const int load = pole ? f.pole_load : f.tube_load;
    if (load >= 0) form.load_text[std::size_t(load)] = stored(d, f.id);
  }
  form.inside_diameter_text = stored(d, kInsideDiameter);
  form.length_text = stored(d, kLength);
  form.wind_angle_text = stored(d, kWindAngle);
  // Must mirror fill_fields: in the tube layout the hidden base thickness edit is not read, as the
  // thickness comes from the shared edit.
  if (pole) {
    form.tip_diameter_text = stored(d, kThicknessOrTip);
    form.thickness_text = stored(d, kBaseThickness);
  } else {
    form.thickness_text = stored(d, kThicknessOrTip);
  }
  form.open_ended = d.checked(kOpenEndedBox) ? 1 : 0;
  form.values_set = 1;
  // Direction 0 stores the material edits in the user entry and makes it the current composite, so
  // typed changes do not alter the loaded record they started from.
  ud_composite_text(session, d, user_composite_index(session), 0);
  d.end(id);
}

// Places the controls with the tube's captions; set_layout replaces them and hides what does not
// apply when the dialog is initialised.
void add_controls(platform::Dialog& d) {
  const auto add = [&d](int id, ControlKind kind, std::string caption, platform::Rect where) {
    d.add({.id = id, .kind = kind, .caption = std::move(caption), .place = where});
  };
  add(kStatic, ControlKind::label, "Unidirectional Material", place(7, 7, 220, 9));
  add(kCompositeList, ControlKind::combo_box, "", place(7, 18, 224, 90));
  int y = 38;
  for (const MaterialField& f : kMaterialFields) {
    add(kStatic, ControlKind::label, f.label, place(7, y + 2, 138, 9));
    add(f.id, ControlKind::edit, "", place(148, y, 83, 13));
    y += 16;
  }
  add(kStatic, ControlKind::group_box, "Loads", place(240, 4, 222, 206));
  add(kStatic, ControlKind::label, "LOADS", place(248, 16, 100, 9));
  y = 32;
  for (const LoadField& f : kLoadFields) {
    add(f.label_id, ControlKind::label, f.tube_label, place(248, y + 2, 120, 9));
    add(f.id, ControlKind::edit, "", place(370, y, 84, 13));
    y += 18;
  }
  add(kStatic, ControlKind::group_box, "Geometry", place(470, 4, 214, 206));
  add(kStatic, ControlKind::label, "GEOMETRY", place(478, 16, 100, 9));
  struct Row {
    int edit;
    int label;
    const char* caption;
  };
  const Row rows[] = {{kInsideDiameter, kInsideLabel, "Inside Diameter [m]"},
                      {kThicknessOrTip, kThicknessOrTipLabel, "Wall Thickness [m]"},
                      {kLength, kLengthLabel, "Length [m]"},
                      {kWindAngle, kAngleLabel, "Wind Angle 0-90 [Deg]"},
                      {kBaseThickness, kBaseThicknessLabel, "Base Thickness [m]"}};
  y = 32;
  for (const Row& r : rows) {
    add(r.label, ControlKind::label, r.caption, place(478, y + 2, 110, 9));
    add(r.edit, ControlKind::edit, "", place(592, y, 84, 13));
    y += 18;
  }
  add(kOpenEndedBox, ControlKind::check_box, "Open Ended (no axial pressure component)",
      place(478, y + 4, 200, 12));
  const struct {
    int id;
    const char* caption;
    int width;
  } buttons[] = {{kHelp, "Help", 44},
                 {kStressOpen, "Open", 44},
                 {kStressSave, "Save", 44},
                 {kModulusTable, "Calculate Modulus v Angle", 110},
                 {kPipeStresses, "Calculate Pipe Stresses", 110},
                 {kStressSummary, "Pipe Stresses v Angle Summary", 124},
                 {platform::id_cancel, "Cancel", 50}};
  int x = 7;
  for (const auto& b : buttons) {
    add(b.id, ControlKind::button, b.caption, place(x, 224, b.width, 16));
    // Each button starts 8 units after the one before it ends: 7, then 7 + 44 + 8 = 59, then 111,
    // up to Cancel at 531, which ends at 581 within the dialog's width of 691.
    x += b.width + 8;
  }
}

}  // namespace

// Worked out afresh at each call, so the entry moves when material_count changes: with 12 loaded
// materials it is record 13.
int user_composite_index(const Session& session) {
  return session.analysis.materials.material_count + 1;
}

platform::Dialog make_stress_dialog(Session& session) {
  platform::Dialog d(kStressDialog, "Wyndra Tube Stress Analysis");
  d.size = {691, 250};
  add_controls(d);
  // Both handlers hold the session by reference, so it must outlive the dialog.
  d.on_init = [&session](platform::Dialog& dlg) { setup_stress_dialog(session, dlg); };
  d.on_command = [&session](platform::Dialog& dlg, int id, int notification) {
    tube_stress_dialog_proc(session, dlg, id, notification);
  };
  return d;
}

void setup_stress_dialog(Session& session, platform::Dialog& d) {
  MaterialDatabase& db = session.analysis.materials;
  StressForm& form = session.analysis.stress.form;
  const int user = user_composite_index(session);
  // The user entry is listed only after an earlier showing, or once a file was saved or opened,
  // has filled it. Before that the list stops at the last loaded material.
  const int last = form.values_set == 1 || form.dialog_shown == 1 ? user : db.material_count;
  std::vector<std::string> items;
  int last_listed = 0;
  for (int i = 1; i <= last; ++i) {
    const MaterialRecord* record = db.record(i);
    if (!record || record->kind != kComposite || record->material_class != 1) continue;
    items.push_back("[" + format_int("(I4.4)", i).value_or("****") + "] " +
                    platform::latin1_to_utf8(without_trailing_blanks(record->name())));
    last_listed = i;
  }
  const int count = static_cast<int>(items.size());
  d.set_items(kCompositeList, std::move(items));
  // The last composite listed is preselected. On a first showing that is a loaded one, which is
  // copied to the user entry; later it is the user entry itself if that was listed, so the user's
  // own edits come back.
  if (last_listed > 0) {
    copy_to_user_entry(session, last_listed);
    d.set_selection(kCompositeList, count - 1);
    ud_composite_text(session, d, last_listed, 1);
  } else {
    // No composite to list: the edits show what the user entry holds.
    show_columns(session, d, user);
    session.analysis.stress.current_composite = user;
  }
  set_layout(session, d);
  // The defaults go into the form, not the dialog, and so must be set before fill_fields copies
  // the form into the edits.
  if (form.values_set == 0) set_defaults(form);
  fill_fields(session, d);
}

void ud_composite_text(Session& session, platform::Dialog& d, int index, int direction) {
  MaterialRecord* record = session.analysis.materials.record(index);
  // An index without a record changes nothing, not even the current composite.
  if (!record) return;
  session.analysis.stress.current_composite = index;
  if (direction == 1) {
    text_window_write(session, "UD Composite: " + std::string(record->name()));
    show_columns(session, d, index);
    return;
  }
  // Only columns D to N are written; the name and the other columns stay as they were copied from
  // the chosen composite.
  for (const MaterialField& f : kMaterialFields) record->set_column(f.column, stored(d, f.id));
}

void tube_stress_dialog_proc(Session& session, platform::Dialog& d, int id, int notification) {
  switch (id) {
    case kHelp:
      show_help_topic(session, kHelpTopic);
      return;
    case kCompositeList: {
      if (notification != platform::notify::selection_changed) return;
      const platform::Control& list = d.at(kCompositeList);
      if (list.selection < 0 || list.selection >= static_cast<int>(list.items.size())) return;
      const int index = item_record(list.items[std::size_t(list.selection)]);
      if (index < 1 || !session.analysis.materials.record(index)) return;
      // Picking a composite replaces the material edits, including anything typed since the last
      // choice. The picked record is current until a closing button makes the user entry current.
      copy_to_user_entry(session, index);
      ud_composite_text(session, d, index, 1);
      return;
    }
    case platform::id_ok:
    case platform::id_cancel:
    case kStressOpen:
    case kStressSave:
    case kModulusTable:
    case kPipeStresses:
    case kStressSummary:
      // Cancel and OK store the fields too; the id passed on tells the calculator what to do next.
      store_and_end(session, d, id);
      return;
    default:
      return;
  }
}

}  // namespace wyndra
