/*
 * Builds and runs the modal dialog that edits one entry of the viewer's current page: an axis
 * family, a variable or a template block line. The state's buffers carry the data both ways:
 * buffer 0 names the item, buffer 1 fills the second field and holds the line number for a block,
 * and the values start at buffer 2. OK writes the values back to the buffers only, while Copy Line
 * and Delete Line change the registry at once. The dialog's result tells the caller which of these
 * happened.
 */
#include "post/viewer/edit_value_dialog.h"

#include <charconv>
#include <string>

#include "base/help_topics.h"
#include "base/session.h"
#include "platform/text_encoding.h"
#include "post/viewer/block_lines.h"

namespace wyndra {
namespace {

using platform::Control;
using platform::ControlKind;
using platform::Dialog;

// The item named in buffer 1 on the page: its 1-based number and help topic.
struct FoundItem {
  int number = 0;
  int help_topic = 0;
};

// Looks the name up in the table that belongs to the page; the first match wins. Blocks have no
// help topic. A name not found gives number 0, which disables Help and which resize_block_lines
// refuses as a block number.
FoundItem find_item(const Session& session, const SmViewerState& state) {
  const SmRegistry& registry = session.post.sm_registry;
  const std::string& name = state.buffers[0];
  if (state.page == 1) {
    for (int g = 0; g < registry.axis_family_count; ++g)
      if (registry.axis_families[g].caption == name)
        return {g + 1, registry.axis_families[g].members[0].help_topic};
  } else if (state.page == 2) {
    for (int i = 0; i < registry.ppvar_count; ++i)
      if (registry.G_PPVAR[i].name == name) return {i + 1, registry.G_PPVAR[i].help_topic};
  } else {
    for (int b = 0; b < registry.block_count; ++b)
      if (registry.blocks[b].name == name) return {b + 1, 0};
  }
  return {};
}

// Leading blanks are skipped here because from_chars does not accept them; whatever follows the
// digits is ignored, so " 12 " gives 12. Blank, non-numeric or overflowing text gives 0, which is
// never a valid line number.
int parse_line_number(const std::string& text) {
  int number = 0;
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return 0;
  const auto result = std::from_chars(text.data() + first, text.data() + text.size(), number);
  return result.ec == std::errc() ? number : 0;
}

void add_controls(Dialog& dialog) {
  auto add = [&dialog](int id, ControlKind kind, std::string caption, platform::Rect place) {
    dialog.add(Control{.id = id, .kind = kind, .caption = std::move(caption), .place = place});
  };
  add(kIdFirstLabel, ControlKind::label, "Variable Type", {7, 7, 97, 17});
  add(kIdNameText, ControlKind::edit, "", {100, 7, 300, 19});
  add(kIdSecondText, ControlKind::edit, "", {100, 23, 300, 35});
  add(kIdSecondLabel, ControlKind::label, "Variable Value", {7, 41, 297, 51});
  add(kIdValueEdit, ControlKind::edit, "", {7, 54, 393, 66});
  // The axis fields lie on the same row as the single value field, and on_init shows one or the
  // other. Each is 62 units wide with a gap of 3: the second runs from 72 to 134.
  for (int n = 0; n < kAxisCount; ++n)
    add(kIdAxisEdit1 + n, ControlKind::edit, "", {7 + 65 * n, 54, 69 + 65 * n, 66});
  add(kIdCopyLine, ControlKind::button, "Copy Line", {7, 76, 67, 90});
  add(kIdDeleteLine, ControlKind::button, "Delete Line", {72, 76, 132, 90});
  add(kIdHelp, ControlKind::button, "Help", {203, 76, 253, 90});
  add(platform::id_ok, ControlKind::default_button, "OK", {258, 76, 323, 90});
  add(platform::id_cancel, ControlKind::button, "Cancel", {328, 76, 393, 90});
}

// Fits the one set of controls to the page: captions, which value fields show, and whether the
// line buttons and Help can be used.
void on_init(Session& session, SmViewerState& state, Dialog& dialog) {
  const FoundItem item = find_item(session, state);
  dialog.set_enabled(kIdHelp, item.help_topic > 0);
  dialog.set_text(kIdNameText, platform::latin1_to_utf8(state.buffers[0]));
  dialog.set_text(kIdSecondText, platform::latin1_to_utf8(state.buffers[1]));
  const bool family = state.page == 1;
  const bool lines = state.page == 3;
  dialog.set_caption(kIdFirstLabel, lines ? "Line Number" : "Variable Type");
  dialog.set_caption(kIdSecondLabel, family  ? "Variable Values Axis 1 to 6"
                                     : lines ? "Line Text"
                                             : "Variable Value");
  dialog.set_enabled(kIdCopyLine, lines);
  dialog.set_enabled(kIdDeleteLine, lines);
  dialog.set_visible(kIdValueEdit, !family);
  if (!family) dialog.set_text(kIdValueEdit, platform::latin1_to_utf8(state.buffers[2]));
  for (int n = 0; n < kAxisCount; ++n) {
    dialog.set_visible(kIdAxisEdit1 + n, family);
    if (family) dialog.set_text(kIdAxisEdit1 + n, platform::latin1_to_utf8(state.buffers[2 + n]));
  }
}

void on_command(Session& session, SmViewerState& state, Dialog& dialog, int id) {
  const FoundItem item = find_item(session, state);
  switch (id) {
    // Only the value fields are read back; changes typed into the name or second field are
    // dropped. The result is the item's 1-based number, which keeps it apart from the 0 of Cancel.
    case platform::id_ok:
      if (state.page == 1) {
        for (int n = 0; n < kAxisCount; ++n)
          state.buffers[2 + n] = platform::utf8_to_latin1(dialog.text(kIdAxisEdit1 + n));
      } else {
        state.buffers[2] = platform::utf8_to_latin1(dialog.text(kIdValueEdit));
      }
      dialog.end(item.number);
      return;
    case platform::id_cancel:
      dialog.end(0);
      return;
    case kIdHelp:
      if (item.help_topic > 0) show_help_topic(session, item.help_topic);
      return;
    case kIdCopyLine:
    case kIdDeleteLine:
      if (state.page != 3) return;
      // The line number comes from the buffer, not from the field on screen, and text typed into
      // the value field plays no part: the copy repeats the line as the registry holds it.
      resize_block_lines(session, item.number, parse_line_number(state.buffers[1]),
                         id == kIdDeleteLine);
      dialog.end(id == kIdDeleteLine ? kLineDeleted : kLineCopied);
      return;
    default:
      return;
  }
}

}  // namespace

Dialog make_edit_value_dialog(Session& session, SmViewerState& state) {
  Dialog dialog(kEditValueDialog, "Wyndra  >Edit Value");
  add_controls(dialog);
  // Both handlers hold references to the session and the state, so these must outlive the dialog.
  // The dialog itself is passed in at each call rather than captured, since the local one here is
  // returned to the caller.
  dialog.on_init = [&session, &state](Dialog& d) { on_init(session, state, d); };
  dialog.on_command = [&session, &state](Dialog& d, int id, int notification) {
    if (notification == platform::notify::clicked) on_command(session, state, d, id);
  };
  return dialog;
}

int edit_value_dialog_proc(Session& session, SmViewerState& state) {
  Dialog dialog = make_edit_value_dialog(session, state);
  return session.host.dialogs().run_modal(dialog);
}

}  // namespace wyndra
