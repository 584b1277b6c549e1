/*
 * Shows the field table as a modal sheet of labelled rows and takes the edited values back into
 * the table. Building the dialog creates the controls; its start-up callback fills them from the
 * table and the option flags, and clicks go to one command handler. Calculate and Write check the
 * rows first and store them just when none is refused, then close the sheet with the button's id,
 * which is finally mapped to an action. Row n shows field n, so a design must fill the table
 * before the sheet opens. The range checks offered to other code word their refusals with the same
 * range texts.
 */
#include "designs/axisymmetric/framework/formwiz_sheet.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

#include "base/catalogue.h"
#include "base/edit_format.h"
#include "base/free_form.h"
#include "base/help_topics.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/formwiz_fields.h"
#include "platform/text_encoding.h"

namespace wyndra {
namespace {

using platform::Control;
using platform::ControlKind;
using platform::Dialog;

// Control ids by row, with row 1 at index 0. They do not run on evenly, so an id cannot be
// computed from the row: row 9 has label 1189 and edit 1164, row 10 has label 1108 and edit 1127.
constexpr std::array<int, kFormwizSheetRows> kRowLabels{1181, 1182, 1183, 1184, 1185, 1186,
                                                        1187, 1188, 1189, 1108, 1112, 1113,
                                                        1110, 1114, 1115, 1135, 1137, 1139};
constexpr std::array<int, kFormwizSheetRows> kRowEdits{1196, 1197, 1198, 1175, 1176, 1177,
                                                       1178, 1179, 1164, 1127, 1128, 1130,
                                                       1131, 1132, 1133, 1134, 1138, 1140};
constexpr int kFirstReadOnlyRow = 16;  // rows 16..18 show their values but cannot be edited
constexpr int kPreviousPayFile = 1202;
constexpr int kNextPayFile = 1203;
constexpr int kUnusedCombo = 1079;
constexpr int kUnusedEdit = 1096;
// Characters beyond this many are dropped before an entry is parsed.
constexpr std::size_t kLongestEntry = 79;

struct KindRow {
  int title;
  int help_topic;
};

// Title message and help topic of formwiz_kind 1..13.
KindRow kind_row(int kind) {
  static constexpr std::array<KindRow, 13> rows{{{406, 10},
                                                 {407, 29},
                                                 {417, 10},
                                                 {422, 30},
                                                 {426, 10},
                                                 {432, 31},
                                                 {454, 10},
                                                 {461, 10},
                                                 {496, 23},
                                                 {1509, 10},
                                                 {1510, 10},
                                                 {165, 10},
                                                 {1199, 10}}};
  // A kind outside the table gets message number 0 as its title and help topic 10.
  if (kind < 1 || kind > static_cast<int>(rows.size())) return {0, 10};
  return rows[static_cast<std::size_t>(kind - 1)];
}

// Disabling a row does more than grey it: row_edited passes over a disabled edit, so its text is
// neither checked nor stored and the field keeps its earlier value.
void enable_row(Dialog& d, int row, bool on) {
  d.set_enabled(formwiz_row_label(row), on);
  d.set_enabled(formwiz_row_edit(row), on);
}

void set_option(Dialog& d, int id, bool enabled, bool checked) {
  d.set_enabled(id, enabled);
  d.set_checked(id, checked);
}

// Sets the three check boxes and the rows that depend on them from the stored flags. Which rows an
// option governs depends on the kind, and sheet_command has to follow the same pairing when a box
// is clicked.
void init_option_boxes(Session& session, Dialog& d) {
  FormwizState& fw = session.designs.formwiz;
  auto& flags = fw.formwiz_option_boxes;
  switch (fw.formwiz_kind) {
    case 1: {
      const bool two_axis = flags[kOptionTwoAxis] == 1;
      d.set_checked(kSheetTwoAxis, two_axis);
      // Rows 7 and 8 apply without two-axis mode, so they are enabled while the box is clear.
      enable_row(d, 7, !two_axis);
      enable_row(d, 8, !two_axis);
      const bool non_geodesic = flags[kOptionNonGeodesic] == 1;
      d.set_checked(kSheetNonGeodesic, non_geodesic);
      enable_row(d, 9, non_geodesic);
      enable_row(d, 10, non_geodesic);
      // Joining path and non-geodesic exclude each other, and joining path wins. It is handled
      // last because it must undo what the lines above may just have enabled in rows 9 and 10, and
      // it clears the stored flag too, so that the design does not find both options set.
      if (flags[kOptionJoiningPath] == 1) {
        d.set_checked(kSheetJoiningPath, true);
        enable_row(d, 11, true);
        enable_row(d, 12, true);
        flags[kOptionNonGeodesic] = 0;
        d.set_checked(kSheetNonGeodesic, false);
        enable_row(d, 9, false);
        enable_row(d, 10, false);
      } else {
        d.set_checked(kSheetJoiningPath, false);
        enable_row(d, 11, false);
        enable_row(d, 12, false);
      }
      break;
    }
    // The boxes are fixed here, with joining path shown as checked. This is display alone: the
    // stored flags are not changed.
    case 4:
      set_option(d, kSheetTwoAxis, false, false);
      set_option(d, kSheetNonGeodesic, false, false);
      set_option(d, kSheetJoiningPath, false, true);
      break;
    case 6: {
      const bool two_axis = flags[kOptionTwoAxis] == 1;
      set_option(d, kSheetTwoAxis, true, two_axis);
      // Rows 5 and 6 are alternatives: row 5 is open in two-axis mode, row 6 otherwise.
      enable_row(d, 5, two_axis);
      enable_row(d, 6, !two_axis);
      set_option(d, kSheetNonGeodesic, false, false);
      set_option(d, kSheetJoiningPath, false, false);
      break;
    }
    case 7:
      set_option(d, kSheetTwoAxis, true, flags[kOptionTwoAxis] == 1);
      set_option(d, kSheetNonGeodesic, false, false);
      set_option(d, kSheetJoiningPath, false, false);
      break;
    // Leaves the boxes as make_formwiz_sheet created them, enabled and untouched by the flags.
    case 13:
      break;
    default:
      set_option(d, kSheetTwoAxis, false, false);
      set_option(d, kSheetNonGeodesic, false, false);
      set_option(d, kSheetJoiningPath, false, false);
      break;
  }
}

void init_sheet(Session& session, Dialog& d) {
  const FormwizState& fw = session.designs.formwiz;
  d.set_caption(kSheetCancel, get_message_utf8(session, 1110));
  d.set_caption(kSheetReadParams, get_message_utf8(session, 522));
  d.set_caption(kSheetWriteParams, get_message_utf8(session, 521));
  d.set_caption(kSheetCalculate, get_message_utf8(session, 520));
  d.set_caption(kSheetHelp, get_message_utf8(session, 1801));
  const std::string title = get_message_utf8(session, kind_row(fw.formwiz_kind).title);
  d.set_title(title);
  d.set_caption(kSheetTitle, title);
  d.set_visible(kPreviousPayFile, false);
  d.set_visible(kNextPayFile, false);
  // Must run before the row loop. The options may enable rows that the current design does not
  // fill, and the loop then disables and hides those beyond the field count. Rows within the count
  // keep the state the options gave them.
  init_option_boxes(session, d);
  for (int row = 1; row <= kFormwizSheetRows; ++row) {
    const int label = formwiz_row_label(row);
    const int edit = formwiz_row_edit(row);
    if (row > fw.field_count) {
      d.set_enabled(label, false);
      d.set_visible(label, false);
      d.set_enabled(edit, false);
      d.set_visible(edit, false);
      continue;
    }
    const FormwizField& field = fw.fields[static_cast<std::size_t>(row - 1)];
    d.set_caption(label, get_message_utf8(session, field.label));
    // The value without the blanks that pad it to its width in the table, so
    // that typing at its end extends the number, not the blanks after it.
    std::string shown = field.value_text.substr(0, static_cast<std::size_t>(fw.value_width));
    // For a text of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text
    // is erased.
    shown.erase(shown.find_last_not_of(' ') + 1);
    d.set_text(edit, shown);
  }
}

// Takes limits already rounded to whole numbers, so that the message names the same limits the
// value was compared with.
std::string integer_range_text(int lower, int upper) {
  return "Value out of range " + format_int("(I7)", lower).value_or("") + " : " +
         format_int("(I7)", upper).value_or("");
}

// A row's label as its refusals begin, "Cylinder Radius: "; nothing for no
// label.
std::string label_of(Session& session, int label) {
  return label <= 0 ? std::string() : sheet_label(session, label) + ": ";
}

// Written so that a value that is no number is out of every range.
bool real_in_range(float value, float lower, float upper) {
  return value >= lower && value <= upper;
}

// An edited row: its text, cut to the longest entry and without trailing
// blanks, and what it gives the field.
struct RowValue {
  std::string text;
  std::string value_text;  // the normal form the field takes
  std::string fault;       // why the field cannot take it
};

// One number and nothing else: free-form reading would take the first of
// "0.000000    50" or of "1,5" and drop the rest without a word.
bool one_token(const std::string& text) {
  // Leading blanks are allowed, but a trailing one would count as a separator and refuse "50 ", so
  // the caller strips those first. A blank text passes here and is left to the parser.
  const auto first = text.find_first_not_of(' ');
  return first == std::string::npos || text.find_first_of(" ,/", first) == std::string::npos;
}

// Changes nothing itself, so the check and the later storing can both call it and reach the same
// result. A number field gets either a value text or a fault. Another type of field gets neither:
// it passes the check, and take_row leaves its marker text alone.
RowValue row_value(const FormwizField& field, const Control& edit) {
  RowValue row;
  row.text = edit.text.substr(0, kLongestEntry);
  while (!row.text.empty() && row.text.back() == ' ') row.text.pop_back();
  if (field.type == kFieldReal) {
    float value = 0;
    if (!one_token(row.text) || parse_free_form(row.text, value) != ReadStatus::ok) {
      row.fault = "\"" + row.text + "\" is not a number";
    } else if (!real_in_range(value, field.lower, field.upper)) {
      row.fault = real_range_text(field.lower, field.upper);
    } else {
      // Formatted again from the parsed number, so 12.5 and 12.500 are stored as the same text.
      // The wider format than the one used when the field was added does not matter, because
      // formwiz_value_text adjusts both to one width.
      row.value_text = formwiz_value_text(format_real("(G16.7)", value).value_or(""));
    }
  } else if (field.type == kFieldInteger) {
    int value = 0;
    // The table holds limits as floats. They are rounded first, so the comparison is between whole
    // numbers.
    const int lower = nint(field.lower);
    const int upper = nint(field.upper);
    if (!one_token(row.text) || parse_free_form(row.text, value) != ReadStatus::ok) {
      row.fault = "\"" + row.text + "\" is not a whole number";
    } else if (value < lower || value > upper) {
      row.fault = integer_range_text(lower, upper);
    } else {
      row.value_text = formwiz_value_text(format_int("(I7)", value).value_or(""));
    }
  }
  return row;
}

// True for an enabled row with some text, whether or not the user changed it. An emptied row
// counts as not edited, so clearing it keeps the field's earlier value. A text of blanks is not
// empty and does go on to row_value.
bool row_edited(const Dialog& d, int row) {
  const Control& edit = d.at(formwiz_row_edit(row));
  return edit.enabled && !edit.text.empty();
}

// Reports every edited row the field table cannot take, each with its
// field's name; true when there is none.
bool rows_readable(Session& session, const Dialog& d) {
  const FormwizState& fw = session.designs.formwiz;
  bool readable = true;
  // Bounded both ways: the sheet has a fixed number of rows, and a row beyond the field count has
  // no field behind it. The second bound matters because clicking an option can enable a row that
  // is hidden.
  for (int row = 1; row <= std::min(kFormwizSheetRows, fw.field_count); ++row) {
    if (!row_edited(d, row)) continue;
    const RowValue value =
        row_value(fw.fields[static_cast<std::size_t>(row - 1)], d.at(formwiz_row_edit(row)));
    if (value.fault.empty()) continue;
    // The loop goes on after a fault, so one click reports them all.
    readable = false;
    const std::string name = platform::utf8_to_latin1(d.at(formwiz_row_label(row)).caption);
    show_error_text(session, name + ": " + value.fault);
  }
  return readable;
}

// Takes one edited row over into the field table.
void take_row(Session& session, Dialog& d, int row) {
  FormwizState& fw = session.designs.formwiz;
  if (!row_edited(d, row)) return;
  FormwizField& field = fw.fields[static_cast<std::size_t>(row - 1)];
  const RowValue value = row_value(field, d.at(formwiz_row_edit(row)));
  // An empty value text means there is nothing to store; a valid number gives a text padded to
  // full width, which is not empty.
  if (!value.value_text.empty()) field.value_text = value.value_text;
  // Set once an enabled, filled row has been handled, even if its number is the same as before.
  fw.formwiz_fields_read = 1;
}

// Option clicks write their flag at once and switch the dependent rows. The buttons either end the
// dialog with their own id or, for help, leave it open.
void sheet_command(Session& session, Dialog& d, int id) {
  FormwizState& fw = session.designs.formwiz;
  auto& flags = fw.formwiz_option_boxes;
  switch (id) {
    case kSheetTwoAxis: {
      const bool on = d.checked(kSheetTwoAxis);
      flags[kOptionTwoAxis] = on ? 1 : 0;
      // Kind 6 pairs the option with rows 5 and 6, the other kinds with rows 7 and 8, where both
      // rows are closed in two-axis mode.
      if (fw.formwiz_kind == 6) {
        enable_row(d, 5, on);
        enable_row(d, 6, !on);
      } else {
        enable_row(d, 7, !on);
        enable_row(d, 8, !on);
      }
      break;
    }
    case kSheetNonGeodesic: {
      const bool on = d.checked(kSheetNonGeodesic);
      flags[kOptionNonGeodesic] = on ? 1 : 0;
      enable_row(d, 9, on);
      enable_row(d, 10, on);
      break;
    }
    case kSheetJoiningPath: {
      const bool on = d.checked(kSheetJoiningPath);
      flags[kOptionJoiningPath] = on ? 1 : 0;
      if (on) {
        enable_row(d, 11, true);
        enable_row(d, 12, true);
        // Clears the flag together with the box, since the design reads the flag. The box is also
        // disabled, so the user cannot set both options while joining path is on.
        flags[kOptionNonGeodesic] = 0;
        set_option(d, kSheetNonGeodesic, false, false);
        enable_row(d, 9, false);
        enable_row(d, 10, false);
        // Row 4 is closed while joining path is on, so its field keeps the value it had.
        enable_row(d, 4, false);
      } else {
        // The box becomes usable again but stays clear, and rows 9 and 10 stay closed until the
        // user checks it.
        d.set_enabled(kSheetNonGeodesic, true);
        enable_row(d, 11, false);
        enable_row(d, 12, false);
        enable_row(d, 4, true);
      }
      break;
    }
    case kSheetHelp:
      show_help_topic(session, kind_row(fw.formwiz_kind).help_topic);
      break;
    case kSheetReadParams:
    // Both leave without taking the rows, so typed numbers are dropped. Option flags were already
    // stored when their boxes were clicked and stay as they are.
    case kSheetCancel:
      d.end(id);
      break;
    case kSheetWriteParams:
    case kSheetCalculate:
      // Nothing is saved or generated from a sheet with a field it cannot
      // take: each is reported by name and the sheet stays open.
      if (!rows_readable(session, d)) break;
      // Storing starts after all rows have passed, so the table does not end up with some of the
      // new values and some of the old. Each row is evaluated a second time here, with the same
      // result, as nothing has changed in between.
      for (int row = 1; row <= std::min(kFormwizSheetRows, fw.field_count); ++row)
        take_row(session, d, row);
      d.end(id);
      break;
    default:
      break;
  }
}

}  // namespace

std::string real_range_text(float lower, float upper) {
  return "Value out of range " + format_real("(G16.7)", lower).value_or("") + " : " +
         format_real("(G16.7)", upper).value_or("");
}

// Trailing blanks are removed so that the colon added by label_of follows the name directly. A
// label of 0 or less gives an empty name without looking up a message.
std::string sheet_label(Session& session, int label) {
  if (label <= 0) return {};
  std::string name = platform::utf8_to_latin1(get_message_utf8(session, label));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

// Shows the refusal itself, so a caller that gets false need not report it again. A value that is
// no number is refused too.
bool sheet_real_in_range(Session& session, int label, float value, float lower, float upper) {
  if (real_in_range(value, lower, upper)) return true;
  refuse_real_out_of_range(session, label, lower, upper);
  return false;
}

// The value stays in double precision for the comparison. Against an upper limit of 100,
// 100.000001 is refused, although as a float it would round to 100 and pass.
bool named_real_in_range(Session& session, std::string_view name, double value, float lower,
                         float upper) {
  if (value >= lower && value <= upper) return true;
  show_error_text(session, std::string(name) + ": " + real_range_text(lower, upper));
  return false;
}

bool named_integer_in_range(Session& session, std::string_view name, int value, int lower,
                            int upper) {
  if (value >= lower && value <= upper) return true;
  show_error_text(session, std::string(name) + ": " + integer_range_text(lower, upper));
  return false;
}

void refuse_real_out_of_range(Session& session, int label, float lower, float upper) {
  show_error_text(session, label_of(session, label) + real_range_text(lower, upper));
}

bool sheet_integer_in_range(Session& session, int label, int value, float lower, float upper) {
  const int low = nint(lower);
  const int high = nint(upper);
  if (value >= low && value <= high) return true;
  show_error_text(session, label_of(session, label) + integer_range_text(low, high));
  return false;
}

namespace {

// The sheet has rows 1 to 18 only: a caller naming another row would read
// past the tables of their controls.
std::size_t row_index(int row) {
  if (row < 1 || row > kFormwizSheetRows)
    throw std::out_of_range("Form-wiz sheet has no row " + std::to_string(row) + " (rows 1 to " +
                            std::to_string(kFormwizSheetRows) + ")");
  return static_cast<std::size_t>(row - 1);
}

}  // namespace

// Goes through row_index, so a row outside the sheet throws instead of giving a wrong control id.
int formwiz_row_label(int row) {
  return kRowLabels[row_index(row)];
}
int formwiz_row_edit(int row) {
  return kRowEdits[row_index(row)];
}

// The callbacks keep a reference to the session, so the session must outlive the returned dialog.
// Row labels and the title start empty and are filled by init_sheet when the dialog starts. It
// also replaces the button captions given here with messages, whereas the check boxes keep theirs.
std::unique_ptr<Dialog> make_formwiz_sheet(Session& session) {
  auto dialog = std::make_unique<Dialog>(kFormwizSheet, "Form-wiz");
  Dialog& d = *dialog;
  const auto add = [&](int id, ControlKind kind, std::string caption, platform::Rect place,
                       bool enabled = true, bool visible = true) {
    Control c;
    c.id = id;
    c.kind = kind;
    c.caption = std::move(caption);
    c.place = place;
    c.enabled = enabled;
    c.visible = visible;
    d.add(std::move(c));
  };
  // x, y, width and height in dialog units of a 322 x 367 sheet: labels
  // left, edits in one column, buttons at the right.
  add(kSheetTitle, ControlKind::label, "", platform::place(7, 6, 240, 16));
  for (int row = 1; row <= kFormwizSheetRows; ++row) {
    // Rows lie 17 units apart: row 1 starts at 26 and row 18 at 26 + 17 * 17 = 315. Its edit ends
    // at 328, just above the buttons at 336.
    const int top = 26 + (row - 1) * 17;
    // The read-only rows are made with a disabled edit. No option enables them later, so
    // row_edited skips them and their fields are not overwritten from the sheet.
    const bool editable = row < kFirstReadOnlyRow;
    add(formwiz_row_label(row), ControlKind::label, "", platform::place(7, top + 2, 150, 10));
    add(formwiz_row_edit(row), ControlKind::edit, "", platform::place(160, top, 90, 13), editable);
  }
  add(kSheetCalculate, ControlKind::default_button, "CALCULATE", platform::place(260, 26, 55, 14));
  add(kSheetReadParams, ControlKind::button, "Read Param's", platform::place(260, 46, 55, 14));
  add(kSheetWriteParams, ControlKind::button, "Write Param's", platform::place(260, 66, 55, 14));
  add(kSheetHelp, ControlKind::button, "Help", platform::place(260, 86, 55, 14));
  add(kSheetCancel, ControlKind::button, "Cancel", platform::place(260, 106, 55, 14));
  add(kSheetTwoAxis, ControlKind::check_box, "2 Axis Mode", platform::place(260, 140, 62, 10));
  add(kSheetNonGeodesic, ControlKind::check_box, "Non-Geodesic", platform::place(260, 154, 62, 10));
  add(kSheetJoiningPath, ControlKind::check_box, "Joining Path", platform::place(260, 168, 62, 10));
  add(kPreviousPayFile, ControlKind::button, "X From Previous Pay-File",
      platform::place(7, 336, 120, 14));
  add(kNextPayFile, ControlKind::button, "X From Next Pay-File",
      platform::place(130, 336, 120, 14));
  add(kUnusedCombo, ControlKind::combo_box, "", platform::place(160, 316, 90, 40), false, false);
  add(kUnusedEdit, ControlKind::edit, "", platform::place(160, 332, 90, 13), false, false);

  d.on_init = [&session](Dialog& dlg) { init_sheet(session, dlg); };
  d.on_command = [&session](Dialog& dlg, int id, int notification) {
    // Edit notifications are consumed; only clicks act.
    if (notification != platform::notify::clicked) return;
    sheet_command(session, dlg, id);
  };
  return dialog;
}

// The dialog is destroyed on return. What the user entered survives in the session's field table
// and flags, and the result is the button id to pass to formwiz_action.
int run_formwiz_sheet(Session& session) {
  auto sheet = make_formwiz_sheet(session);
  return session.host.dialogs().run_modal(*sheet);
}

int formwiz_action(int button) {
  switch (button) {
    case kSheetReadParams:
      return kActionReadParams;
    case kSheetWriteParams:
      return kActionWrite;
    case kSheetCalculate:
      return kActionCalculate;
    case kSheetCancel:
      return kActionCancel;
    // Any other result, such as the id of a control that does not close the sheet, is kept apart
    // from cancel.
    default:
      return kActionOther;
  }
}

}  // namespace wyndra
