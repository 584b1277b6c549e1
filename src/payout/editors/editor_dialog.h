#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/dialog_model.h"

namespace wyndra {

struct Session;

// Dialog 123, shared by the combined-winding (control file) editor and the
// payout increments editor: a list of lines under two heading texts, and
// the buttons below it.
inline constexpr int kEditorDialog = 123;
inline constexpr int kEditorHelp = 1055;
inline constexpr int kEditorOpen = 1059;
inline constexpr int kEditorAdd = 1061;
inline constexpr int kEditorJoinOrEdit = 1062;
inline constexpr int kEditorRemove = 1064;
inline constexpr int kEditorFinish = 1066;
inline constexpr int kEditorList = 1070;
inline constexpr int kEditorHeading1 = 1071;
inline constexpr int kEditorHeading2 = 1072;
inline constexpr int kEditorHelpTopic = 3;

// The dialog with its controls; the caller sets the texts and handlers.
platform::Dialog make_editor_dialog();

// Sets the caption, the button texts (catalogue message of Join Path / Edit
// as given) and the two headings.
void set_editor_texts(Session& session, platform::Dialog& dialog, int caption_message,
                      int join_or_edit_message, const std::string& heading1,
                      const std::string& heading2);

// Remove enabled when the list is not empty, Open only when it is empty,
// Join Path when it holds two lines or more; Edit of the increments editor
// (edit_role) as soon as it holds one.
void ctl_editor_enable_buttons(platform::Dialog& dialog, bool edit_role = false);

// What an editor's own buttons do. A selection in the list sets the buttons,
// Help shows the editor's topic, OK and Cancel end the dialog: the same in
// both editors.
struct EditorButtons {
  std::function<void()> open;
  std::function<void()> add;
  std::function<void()> join_or_edit;
  std::function<void()> remove;
  std::function<void()> finish;
  bool edit_role = false;
};
void editor_dialog_command(Session& session, platform::Dialog& dialog, const EditorButtons& buttons,
                           int id, int notification);

// The list lines, and the selected line (0-based, -1 none).
const std::vector<std::string>& editor_lines(const platform::Dialog& dialog);
int editor_selection(const platform::Dialog& dialog);

// Writes i, "(I4)", over columns 1-4 of every line i (1-based) that shows
// another number there.
void renumber_editor_lines(std::vector<std::string>& lines);

}  // namespace wyndra
