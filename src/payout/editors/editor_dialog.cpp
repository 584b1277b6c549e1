/*
 * Builds and runs the list-and-buttons dialog that two editors share. make_editor_dialog lays out
 * the controls without button texts, set_editor_texts fills them in, and editor_dialog_command
 * passes clicks on to the callbacks of the editor in use. The list box's items are the shared
 * state: the button states and the selection check both read them through editor_lines. An editor
 * must therefore refresh the button states itself after it replaces the items.
 */
#include "payout/editors/editor_dialog.h"

#include "base/catalogue.h"
#include "base/edit_format.h"
#include "base/fixed_fields.h"
#include "base/help_topics.h"
#include "base/session.h"

namespace wyndra {
namespace {

using platform::Control;
using platform::ControlKind;
using platform::place;

constexpr int kMsgHelp = 1801;
constexpr int kMsgOpen = 664;
constexpr int kMsgRemove = 661;
constexpr int kMsgAdd = 660;
constexpr int kMsgFinish = 663;
constexpr int kMsgOk = 658;

}  // namespace

platform::Dialog make_editor_dialog() {
  platform::Dialog dialog(kEditorDialog, "Edit/Modify combined winding");
  // The lines are columns of numbers: headings and list in a fixed-pitch font.
  dialog.add(Control{.id = kEditorHeading1,
                     .kind = ControlKind::label,
                     .fixed_pitch = true,
                     .place = place(7, 7, 540, 9)});
  dialog.add(Control{.id = kEditorHeading2,
                     .kind = ControlKind::label,
                     .fixed_pitch = true,
                     .place = place(7, 16, 540, 9)});
  dialog.add(Control{.id = kEditorList,
                     .kind = ControlKind::list_box,
                     .fixed_pitch = true,
                     .place = place(7, 27, 540, 150)});
  // Buttons are 50 wide on a pitch of 55 from x 7; Help and Finish are set from the right instead,
  // Finish ending at 497 + 50 = 547, the list's right edge (7 + 540).
  const auto button = [&dialog](int id, int x) {
    dialog.add(Control{.id = id, .kind = ControlKind::button, .place = place(x, 184, 50, 14)});
  };
  button(kEditorOpen, 7);
  button(kEditorAdd, 62);
  button(kEditorJoinOrEdit, 117);
  button(kEditorRemove, 172);
  button(kEditorHelp, 442);
  button(kEditorFinish, 497);
  return dialog;
}

void set_editor_texts(Session& session, platform::Dialog& dialog, int caption_message,
                      int join_or_edit_message, const std::string& heading1,
                      const std::string& heading2) {
  dialog.set_title(get_message_utf8(session, caption_message));
  dialog.set_caption(kEditorHelp, get_message_utf8(session, kMsgHelp));
  dialog.set_caption(kEditorOpen, get_message_utf8(session, kMsgOpen));
  dialog.set_caption(kEditorRemove, get_message_utf8(session, kMsgRemove));
  dialog.set_caption(kEditorAdd, get_message_utf8(session, kMsgAdd));
  dialog.set_caption(kEditorJoinOrEdit, get_message_utf8(session, join_or_edit_message));
  dialog.set_caption(kEditorFinish, get_message_utf8(session, kMsgFinish));
  // make_editor_dialog adds no OK button, so its caption is set only in a dialog that has one.
  if (dialog.find(platform::id_ok))
    dialog.set_caption(platform::id_ok, get_message_utf8(session, kMsgOk));
  dialog.set_caption(kEditorHeading1, heading1);
  dialog.set_caption(kEditorHeading2, heading2);
}

// Goes by the number of lines, not by the selection, so Remove can be pressed with no row selected
// and its callback must cope with that.
void ctl_editor_enable_buttons(platform::Dialog& dialog, bool edit_role) {
  const std::size_t count = editor_lines(dialog).size();
  dialog.set_enabled(kEditorRemove, count > 0);
  dialog.set_enabled(kEditorOpen, count == 0);
  dialog.set_enabled(kEditorJoinOrEdit, count >= (edit_role ? 1u : 2u));
}

// All five callbacks must be set, as calling an empty std::function throws. Finish does not end
// the dialog here; that is left to its callback.
void editor_dialog_command(Session& session, platform::Dialog& dialog, const EditorButtons& buttons,
                           int id, int notification) {
  if (id == kEditorList) {
    if (notification == platform::notify::selection_changed)
      ctl_editor_enable_buttons(dialog, buttons.edit_role);
    return;
  }
  if (notification != platform::notify::clicked) return;
  switch (id) {
    case kEditorOpen:
      buttons.open();
      break;
    case kEditorAdd:
      buttons.add();
      break;
    case kEditorJoinOrEdit:
      buttons.join_or_edit();
      break;
    case kEditorRemove:
      buttons.remove();
      break;
    case kEditorFinish:
      buttons.finish();
      break;
    case kEditorHelp:
      show_help_topic(session, kEditorHelpTopic);
      break;
    case platform::id_ok:
    case platform::id_cancel:
      dialog.end(id);
      break;
    default:
      break;
  }
}

const std::vector<std::string>& editor_lines(const platform::Dialog& dialog) {
  return dialog.at(kEditorList).items;
}

// A row outside the present items counts as no selection, so callers may index their lines with
// any result that is not negative.
int editor_selection(const platform::Dialog& dialog) {
  const int row = dialog.selection(kEditorList);
  return row >= 0 && row < static_cast<int>(editor_lines(dialog).size()) ? row : -1;
}

// Needed after an insert or erase: with the first of three lines gone, the numbers 2 and 3 become
// 1 and 2. Columns from 5 on stay as they are.
void renumber_editor_lines(std::vector<std::string>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int number = static_cast<int>(i + 1);
    if (read_int_field(lines[i], 1, 4) == number) continue;
    // I4 holds at most 9999; from 10000 on the field shows stars.
    const std::string field = format_int("(I4)", number).value_or("****");
    if (lines[i].size() < 4) lines[i].resize(4, ' ');
    lines[i].replace(0, 4, field);
  }
}

}  // namespace wyndra
