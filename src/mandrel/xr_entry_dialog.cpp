/*
 * Runs the dialog in which the X,R rows of a mandrel's profile and envelope are edited.
 * make_xr_entry_dialog lays out the controls and binds the callbacks, xr_entry_dialog_init sets
 * the starting state, and xr_entry_dialog_proc sends each event to its command. Commands work
 * directly on the session's tables, with no working copy that closing could discard.
 * refresh_xr_entry then rebuilds the list and copies the check boxes and symmetry radios into the
 * session, so a command that changes the symmetry must set the radios, or the next refresh undoes
 * it.
 */
#include "mandrel/xr_entry_dialog.h"

#include <algorithm>
#include <span>
#include <vector>

#include "base/edit_format.h"
#include "base/help_topics.h"
#include "base/higher_layers.h"
#include "base/question_dialog.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/value_dialog.h"
#include "base/warnings.h"
#include "mandrel/xr_record_dialog.h"
#include "mandrel/xr_table.h"

namespace wyndra {
namespace {

using platform::ControlKind;
using platform::place;

enum Id {
  kMandrelData = 1020,
  kEnvelopeData = 1022,
  kNoSymmetry = 1023,
  kXMinusSymmetry = 1024,
  kXPlusSymmetry = 1025,
  kPointLabels = 1026,
  kDrawExpanded = 1027,
  kSpineMandrel = 1029,
  kHeading = 1012,
  kList = 1055,
  kAddData = 4,
  kDeleteData = 3,
  kHelp = 1072,
  kFlipX = 1074,
  kDatum = 1073,
  kScale = 1076,
  kFillet = 1077,
};

constexpr int kProfile = 1;
constexpr int kEnvelope = 0;
constexpr int kYes = 1;
constexpr int kEditHelp = 45;
constexpr int kTableFull = 102;  // "Mandrel array full- cannot update"
constexpr int kDeleteListSize = 5;

// The captions stand over the columns of xr_list_line, so the two must change together; they line
// up because the dialog uses a fixed-pitch font.
const char* const kListHeading = "  N      X             R     POINTS  RADIUS";

// Table and count are handed out by reference, so changes through them reach the session. Both
// must be fetched with the same which, or the count would belong to the other table.
ProfileTable& table_of(Session& session, int which) {
  return which == kProfile ? session.mandrel.MAN : session.mandrel.envelope_profile;
}
int& count_of(Session& session, int which) {
  return which == kProfile ? session.mandrel.NOPNT : session.mandrel.envelope_count;
}
int shown_table(const platform::Dialog& d) {
  return d.checked(kMandrelData) ? kProfile : kEnvelope;
}

// Clears the other members as it sets the chosen one; id must belong to the group, or the whole
// group ends up cleared.
void select_radio(platform::Dialog& d, std::span<const int> group, int id) {
  for (const int member : group) d.set_checked(member, member == id);
}
constexpr int kTableRadios[] = {kMandrelData, kEnvelopeData};
// The order is that of symmetry_flag: 0 none, 1 X-, 2 X+. xr_entry_dialog_init uses the flag as an
// index here.
constexpr int kSymmetryRadios[] = {kNoSymmetry, kXMinusSymmetry, kXPlusSymmetry};

void enable_symmetry(platform::Dialog& d, bool enabled) {
  for (const int id : kSymmetryRadios) d.set_enabled(id, enabled);
}

// The row travels through xr_editor.edit_record: callers fill it before the call and read it back
// after a true result.
bool run_record_dialog(Session& session) {
  platform::Dialog dialog = make_xr_record_dialog(session);
  return session.host.dialogs().run_modal(dialog) == platform::id_ok;
}

// The record dialog's row as it is stored: extra points a whole number.
void insert_edit_record(Session& session, int which, int& status) {
  const auto& record = session.mandrel.xr_editor.edit_record;
  insert_xr_point_sorted(session, record[0], record[1], nint(record[2]), record[3],
                         count_of(session, which), table_of(session, which), status);
}

// The prompt is shared through the session, so its settings are written afresh before each run. A
// nonzero status afterwards leaves the table as it was.
void delete_rows(Session& session, int which) {
  ValuePrompt& prompt = session.program.value_prompt;
  prompt.type = 2;
  prompt.list_size = kDeleteListSize;
  prompt.message = 642;  // "Enter Point Numbers with spaces"
  prompt.entry_required = 0;
  prompt.show_current = 0;
  prompt.help_topic = 0;
  prompt.status = 0;
  run_enter_value_dialog(session);
  if (prompt.status != 0) return;
  // Keeps the span inside the prompt's list whatever count comes back; a negative count becomes an
  // empty span.
  const int n = std::clamp(prompt.list_count, 0, static_cast<int>(prompt.list.size()));
  delete_xr_rows(session, table_of(session, which), count_of(session, which),
                 std::span<const int>(prompt.list.data(), static_cast<std::size_t>(n)));
}

// Both tables get the same shift, whichever one is shown, so that the envelope keeps its place
// against the profile.
void datum(Session& session) {
  double value = 0;
  int status = 0;
  ask_value(session, 0, 136, 0, 0, value, status,
            kEditHelp);  // "Enter value to add to ALL X values"
  if (status != 0) return;
  MandrelState& m = session.mandrel;
  shift_xr_table(m.MAN, m.NOPNT, value);
  shift_xr_table(m.envelope_profile, m.envelope_count, value);
}

// Turns both tables over after a Yes, then swaps the symmetry radios; symmetry_flag itself follows
// in the refresh that the caller runs next. The second radio test must stay an else, or it would
// see the radio just set and swap it back.
void flip_x(Session& session, platform::Dialog& d) {
  int answer = 0;
  ask_yes_no(session, 186, answer,
             kEditHelp);  // "Are you sure you wish to invert mandrel+envelope?"
  if (answer != kYes) return;
  MandrelState& m = session.mandrel;
  flip_xr_table(m.MAN, m.NOPNT);
  flip_xr_table(m.envelope_profile, m.envelope_count);
  // The mirror plane moves to the other end.
  if (d.checked(kXMinusSymmetry))
    select_radio(d, kSymmetryRadios, kXPlusSymmetry);
  else if (d.checked(kXPlusSymmetry))
    select_radio(d, kSymmetryRadios, kXMinusSymmetry);
}

// Offers the multiplier last accepted and applies the new one to both tables, so that profile and
// envelope stay in proportion.
void scale(Session& session) {
  XrEditorState& editor = session.mandrel.xr_editor;
  double value = editor.scale_multiplier;
  int status = 0;
  ask_value(session, 0, 547, 0, 1, value, status, kEditHelp);  // "Enter Scale multiplier"
  // Written as a negated comparison so that a value that is not a number is turned away along with
  // zero and negatives. The remembered multiplier is then left alone.
  if (status != 0 || !(value > 0.0)) return;
  editor.scale_multiplier = value;
  MandrelState& m = session.mandrel;
  scale_xr_table(m.MAN, m.NOPNT, value);
  scale_xr_table(m.envelope_profile, m.envelope_count, value);
}

// Making the mandrel a spine is one-way within the dialog: the box is ticked and disabled, and the
// envelope and symmetry choices are closed. With the envelope shown the click is undone instead.
void spine_mandrel_clicked(Session& session, platform::Dialog& d) {
  MandrelState& m = session.mandrel;
  if (!d.checked(kMandrelData)) {
    // Only the profile can be a spine.
    m.spine_mandrel = 0;
    d.set_checked(kSpineMandrel, false);
    return;
  }
  m.spine_mandrel = 1;
  d.set_checked(kSpineMandrel, true);
  d.set_enabled(kSpineMandrel, false);
  d.set_enabled(kEnvelopeData, false);
  enable_symmetry(d, false);
  // Set here as well as on the radios, because the dialog procedure does not refresh after this
  // command and the flag would otherwise keep its old value.
  m.symmetry_flag = 0;
  select_radio(d, kSymmetryRadios, kNoSymmetry);
  select_radio(d, kTableRadios, kMandrelData);
}

// Closes the dialog, unless a profile of two or more rows has no envelope and is not a spine. In
// that case a default envelope is built and shown and the dialog stays open; the next OK closes it
// if the envelope now has rows.
void close_editor(Session& session, platform::Dialog& d) {
  MandrelState& m = session.mandrel;
  if (m.NOPNT > 1 && m.envelope_count <= 0 && m.spine_mandrel != 1) {
    // The user sees the envelope made up for the profile before leaving.
    build_default_envelope(session);
    refresh_xr_entry(session, d);
    return;
  }
  d.end(platform::id_ok);
}

void add_control(platform::Dialog& d, int id, ControlKind kind, const char* caption,
                 platform::Rect where) {
  d.add({.id = id, .kind = kind, .caption = caption, .place = where});
}

}  // namespace

std::string xr_list_line(int k, const ProfileRow& row) {
  // Static, so the format is compiled on the first call only and reused for every row. Its widths
  // add up to 44 columns.
  static const auto format = EditFormat::compile("(I3,2X,F10.3,2X,F10.3,2X,I3,2X,F10.3)");
  std::string line;
  (*format)(line, k, static_cast<double>(row.x), static_cast<double>(row.r), nint(row.extra_points),
            static_cast<double>(row.fit_radius));
  return line;
}

// Both callbacks hold the session by reference, so it must outlive the returned dialog.
platform::Dialog make_xr_entry_dialog(Session& session) {
  platform::Dialog d(kXrEntryDialog, "Mandrel (X,R) Data Entry");
  d.font = {"Courier New", 0};
  // The profile view it draws stays in sight.
  d.beside_main_window = true;
  add_control(d, kMandrelData, ControlKind::radio_button, "Mandrel Data", place(7, 7, 80, 10));
  add_control(d, kEnvelopeData, ControlKind::radio_button, "Envelope Data", place(7, 19, 80, 10));
  add_control(d, kNoSymmetry, ControlKind::radio_button, "No symmetry", place(92, 7, 84, 10));
  add_control(d, kXMinusSymmetry, ControlKind::radio_button, "X- End Symmetry",
              place(92, 19, 84, 10));
  add_control(d, kXPlusSymmetry, ControlKind::radio_button, "X+ End Symmetry",
              place(92, 31, 84, 10));
  add_control(d, kPointLabels, ControlKind::check_box, "Point Labels", place(180, 7, 76, 10));
  add_control(d, kDrawExpanded, ControlKind::check_box, "Draw Expanded", place(180, 19, 76, 10));
  add_control(d, kSpineMandrel, ControlKind::check_box, "Spine Mandrel", place(180, 31, 76, 10));
  add_control(d, kHeading, ControlKind::label, kListHeading, place(7, 48, 249, 9));
  add_control(d, kList, ControlKind::list_box, "", place(7, 58, 249, 124));
  add_control(d, 0, ControlKind::label, "Click on line of data to edit", place(7, 185, 180, 9));
  const struct {
    int id;
    const char* caption;
  } buttons[] = {{kAddData, "Add Data"}, {kDeleteData, "Delete Data"},
                 {kFlipX, "Flip X"},     {kDatum, "Datum"},
                 {kScale, "Scale"},      {kFillet, "Fillet"},
                 {kHelp, "Help"},        {platform::id_ok, "OK"}};
  // Four buttons to a row: Fillet, with i = 5, falls in column 1 of row 1, at x = 7 + 63 = 70 and
  // y = 199 + 18 = 217. The bound must match the length of the array.
  for (int i = 0; i < 8; ++i) {
    const auto& b = buttons[i];
    add_control(d, b.id,
                b.id == platform::id_ok ? ControlKind::default_button : ControlKind::button,
                b.caption, place(7 + 63 * (i % 4), 199 + 18 * (i / 4), 60, 14));
  }
  d.on_init = [&session](platform::Dialog& dialog) { xr_entry_dialog_init(session, dialog); };
  d.on_command = [&session](platform::Dialog& dialog, int id, int notification) {
    xr_entry_dialog_proc(session, dialog, id, notification);
  };
  return d;
}

// The controls are set from the session first and the refresh comes last, since it copies them
// back; run earlier, it would overwrite symmetry_flag from radios not yet set.
void xr_entry_dialog_init(Session& session, platform::Dialog& d) {
  MandrelState& m = session.mandrel;
  select_radio(d, kTableRadios, kMandrelData);
  d.set_checked(kPointLabels, true);
  d.set_checked(kDrawExpanded, true);
  // Any other value would index past the three symmetry radios in the next step.
  if (m.symmetry_flag != 1 && m.symmetry_flag != 2) m.symmetry_flag = 0;
  select_radio(d, kSymmetryRadios, kSymmetryRadios[m.symmetry_flag]);
  if (m.spine_mandrel == 1) {
    d.set_checked(kSpineMandrel, true);
    d.set_enabled(kSpineMandrel, false);
    enable_symmetry(d, false);
  } else {
    d.set_checked(kSpineMandrel, false);
    // A spine can be chosen only while the profile has no rows.
    d.set_enabled(kSpineMandrel, m.NOPNT <= 0);
  }
  refresh_xr_entry(session, d);
}

void refresh_xr_entry(Session& session, platform::Dialog& d) {
  MandrelState& m = session.mandrel;
  const int which = shown_table(d);
  const ProfileTable& table = table_of(session, which);
  // The clamp keeps the loop inside the table even if the stored count is out of range.
  const int count = std::clamp(count_of(session, which), 0, kProfileCapacity);
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(count));
  for (int k = 1; k <= count; ++k)
    lines.push_back(xr_list_line(k, table[static_cast<std::size_t>(k - 1)]));
  d.set_items(kList, std::move(lines));
  // No row stays selected after a refresh; the procedure ignores a selection below zero.
  d.set_selection(kList, -1);
  m.show_point_labels = d.checked(kPointLabels) ? 1 : 0;
  m.draw_expanded = d.checked(kDrawExpanded) ? 1 : 0;
  m.symmetry_flag = d.checked(kXMinusSymmetry) ? 1 : d.checked(kXPlusSymmetry) ? 2 : 0;
  // Once there are rows or mesh elements the spine choice is closed. Nothing here opens it again,
  // so deleting every row does not bring it back until the dialog is next initialised.
  if (m.spine_mandrel == 0 && (m.NOPNT > 0 || m.NOELEM > 0)) d.set_enabled(kSpineMandrel, false);
  // Last, so that the redraw comes after the label, expansion and symmetry settings have been
  // updated.
  main_window_redraw(session);
}

// Adds one row per call. The loop comes round again only when the insertion is refused, and then
// with an empty record, until a row goes in, the user cancels or the table is full.
void add_xr_row(Session& session, int which) {
  auto& record = session.mandrel.xr_editor.edit_record;
  for (;;) {
    if (count_of(session, which) >= kMaxProfileRows) {
      warning_box_by_number(session, kTableFull);
      return;
    }
    record = {};
    if (!run_record_dialog(session)) return;
    // The extra points become a whole number, so 2.6 is kept as 3; the other three values are cut
    // to single precision before the insertion.
    record[2] = nint(record[2]);
    for (const std::size_t i : {std::size_t{0}, std::size_t{1}, std::size_t{3}})
      record[i] = static_cast<float>(record[i]);
    int status = 0;
    insert_edit_record(session, which, status);
    if (status == 0) return;
  }
}

// Replaces row k by taking it out and inserting the edited record in sorted order, so a row whose
// X changed can end up at another number. Rows count from 1, and a k outside the table does
// nothing.
void edit_xr_row(Session& session, int which, int k) {
  ProfileTable& table = table_of(session, which);
  int& count = count_of(session, which);
  if (k < 1 || k > count) return;
  const ProfileRow row = table[static_cast<std::size_t>(k - 1)];
  session.mandrel.xr_editor.edit_record = {row.x, row.r, row.extra_points, row.fit_radius};
  if (!run_record_dialog(session)) return;
  // The whole table is kept, not just the row, because the removal has already changed the table
  // by the time an insertion can be refused.
  const ProfileTable before = table;
  const int count_before = count;
  // Removed before the insertion, while k still names the old row; this also makes room when the
  // table is full.
  remove_xr_row(table, count, k);
  int status = 0;
  insert_edit_record(session, which, status);
  if (status != 0) {
    table = before;
    count = count_before;
  }
}

// count and table must be the session's own, as the refresh reads those and not the arguments. A
// copy of both is taken before anything is asked, and putting it back is what undoes the fillet.
void profile_fillet(Session& session, platform::Dialog& dialog, int& count, ProfileTable& table) {
  XrEditorState& editor = session.mandrel.xr_editor;
  const ProfileTable kept = table;
  const int kept_count = count;
  int status = 0;
  double radius = editor.fillet_radius;
  ask_value(session, 0, 781, 0, 1, radius, status, kEditHelp);  // "Enter fillet Radius"
  if (status == 0) {
    // Radius and corner stay remembered as the next proposals even when the fillet itself is not
    // kept.
    editor.fillet_radius = radius;
    double corner = editor.fillet_corner;
    // "Enter Point Number for corner fillet Radius"
    ask_value(session, 1, 780, 0, 1, corner, status, kEditHelp);
    if (status == 0) {
      // The prompt gives a double, so the corner is rounded to a row number: 3.6 means row 4.
      editor.fillet_corner = nint(corner);
      const FilletRefusal refusal =
          fillet_corner(session, table, count, editor.fillet_corner, editor.fillet_radius);
      if (refusal == FilletRefusal::table_full)
        warning_box_by_number(session, kTableFull);
      else if (refusal != FilletRefusal::none)
        text_window_write(session, fillet_refusal_text(refusal));
    }
  }
  // Asked after every attempt: the user sees the fillet before keeping it.
  refresh_xr_entry(session, dialog);
  int answer = 0;
  ask_yes_no(session, 782, answer, kEditHelp);  // "Keep Fillet?"
  if (answer == kYes) return;
  // The list and the view already show the fillet, so a second refresh must follow the restored
  // table.
  table = kept;
  count = kept_count;
  refresh_xr_entry(session, dialog);
}

void xr_entry_dialog_proc(Session& session, platform::Dialog& d, int id, int notification) {
  // Read before the switch, so a command acts on the table shown when its event arrived. The table
  // radios do not use it; their refresh reads the new choice itself.
  const int which = shown_table(d);
  switch (id) {
    case kMandrelData:
    case kEnvelopeData:
      select_radio(d, kTableRadios, id);
      refresh_xr_entry(session, d);
      break;
    case kNoSymmetry:
    case kXMinusSymmetry:
    case kXPlusSymmetry:
      select_radio(d, kSymmetryRadios, id);
      refresh_xr_entry(session, d);
      break;
    case kPointLabels:
    case kDrawExpanded:
      refresh_xr_entry(session, d);
      break;
    case kSpineMandrel:
      spine_mandrel_clicked(session, d);
      break;
    case kList:
      if (notification != platform::notify::selection_changed || d.selection(kList) < 0) break;
      // List positions start at 0 and rows at 1, so selection 0 edits row 1.
      edit_xr_row(session, which, d.selection(kList) + 1);
      refresh_xr_entry(session, d);
      break;
    case kAddData:
      add_xr_row(session, which);
      refresh_xr_entry(session, d);
      break;
    case kDeleteData:
      delete_rows(session, which);
      refresh_xr_entry(session, d);
      break;
    case kHelp:
      show_help_topic(session, 1);
      break;
    case kFlipX:
      flip_x(session, d);
      refresh_xr_entry(session, d);
      break;
    case kDatum:
      datum(session);
      refresh_xr_entry(session, d);
      break;
    case kScale:
      scale(session);
      refresh_xr_entry(session, d);
      break;
    case kFillet:
      // No refresh follows here because profile_fillet does its own, before its question and again
      // after putting the table back.
      profile_fillet(session, d, count_of(session, which), table_of(session, which));
      break;
    case platform::id_ok:
    case platform::id_cancel:  // the close box and Escape close as OK does
      close_editor(session, d);
      break;
    default:
      break;
  }
}

}  // namespace wyndra
