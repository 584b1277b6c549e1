/*
 * Shows the machine registry as three list pages and lets the user change it row by row. A click
 * splits the row into the shared buffers, the value editor works on those, and a confirmed result
 * goes back into the registry, from which the list is filled again. Rows are built as 8-bit text,
 * converted to UTF-8 for the dialog and converted back when clicked. OK offers to save the
 * registry as a new file and, once that is written, to load it.
 */
#include "post/viewer/sm_data_dialog.h"

#include <array>
#include <charconv>
#include <string>
#include <vector>

#include "base/catalogue.h"
#include "base/file_save.h"
#include "base/help_topics.h"
#include "base/question_dialog.h"
#include "base/select_file.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "platform/text_encoding.h"
#include "post/machine_selection.h"
#include "post/post_commands.h"
#include "post/viewer/edit_value_dialog.h"
#include "post/viewer/sm_file_writer.h"

namespace wyndra {
namespace {

using platform::Control;
using platform::ControlKind;
using platform::Dialog;

// Indexed by page - 1, so the order must follow the page numbers: families, scalar keys, template
// lines.
constexpr std::array<int, 3> kPageLists{kIdFamilyList, kIdScalarList, kIdBlockList};
constexpr int kSavedNameCapacity = 30;
constexpr int kHelpTopicViewer = 39;

std::string_view type_name(SmType type) {
  switch (type) {
    case SmType::real:
      return "Float";
    case SmType::integer:
      return "Integer";
    case SmType::text:
      return "Text";
  }
  return "";
}

// Keeps empty cells, so n separators give n + 1 cells: a row of "HEAD", "0" and nothing after the
// second tab gives three cells, the last one empty. An empty text gives one empty cell.
std::vector<std::string> split_cells(const std::string& text) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  while (true) {
    const auto tab = text.find(kCellSeparator, start);
    cells.push_back(text.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return cells;
    start = tab + 1;
  }
}

std::vector<std::string> to_display(std::vector<std::string> rows) {
  for (std::string& text : rows) text = platform::latin1_to_utf8(text);
  return rows;
}

// The page must be 1 to 3; the index is not checked.
int list_of_page(int page) {
  return kPageLists[static_cast<std::size_t>(page - 1)];
}

// The three lists share one rectangle, so one page's list must be shown and the other two hidden.
void show_page(Dialog& dialog, int page) {
  for (int p = 1; p <= 3; ++p) dialog.set_visible(list_of_page(p), p == page);
}

void refill(Session& session, Dialog& dialog, int page) {
  dialog.set_items(list_of_page(page), to_display(sm_list_rows(session, page)));
}

// Gives 0, which is no valid line number, when the text does not begin with a number or the number
// overflows an int. Text after the digits is ignored.
int parse_line_number(const std::string& text) {
  int number = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
  return result.ec == std::errc() ? number : 0;
}

// Applies what the value editor confirmed for item number `item` of the page.
void apply_edit(Session& session, SmViewerState& state, int item) {
  // Changes go straight into the session's registry, before any file is saved. The caller passes
  // an item of 1 or more, so only the upper end is tested here.
  SmRegistry& registry = session.post.sm_registry;
  if (state.page == 1 && item <= registry.axis_family_count) {
    // The six values follow the caption and type name, so axis 3 (n = 2) comes from buffers[4].
    auto& members = registry.axis_families[item - 1].members;
    for (int n = 0; n < kAxisCount; ++n)
      members[n].value_text = state.buffers[2 + n].substr(0, kSmValueTextLength);
  } else if (state.page == 2 && item <= registry.ppvar_count) {
    registry.G_PPVAR[item - 1].value_text = state.buffers[2].substr(0, kSmValueTextLength);
  } else if (state.page == 3 && item <= registry.block_count) {
    auto& lines = registry.blocks[item - 1].lines;
    const int line = parse_line_number(state.buffers[1]);
    if (line >= 1 && line <= static_cast<int>(lines.size()))
      lines[line - 1] = state.buffers[2].substr(0, kSmLineLength);
  }
}

void on_row_clicked(Session& session, SmViewerState& state, Dialog& dialog, int list) {
  const Control& control = dialog.at(list);
  const int selected = control.selection;
  // Without a selected row there is nothing to edit.
  if (selected < 0 || selected >= static_cast<int>(control.items.size())) return;
  // A family row fills all eight buffers but a scalar row three, so values of the row clicked
  // before would otherwise remain.
  for (auto& buffer : state.buffers) buffer.clear();
  // Converted before the cells are cut to length: Latin-1 has one byte per character, so a cut
  // cannot split one.
  const auto cells = split_cells(platform::utf8_to_latin1(control.items[selected]));
  for (std::size_t c = 0; c < cells.size() && c < state.buffers.size(); ++c)
    state.buffers[c] = cells[c].substr(0, kSmValueTextLength);
  const int result = edit_value_dialog_proc(session, state);
  if (result >= 1) {
    apply_edit(session, state, result);
    refill(session, dialog, state.page);
    // An edit changes texts but not the number of rows, so the same index still names the edited
    // row after the refill.
    dialog.set_selection(list, selected);
  } else if (result == kLineCopied || result == kLineDeleted) {
    // The rows may have shifted, so the old index is not selected again.
    refill(session, dialog, state.page);
  }
}

// Saves the configuration as a new file and offers to read it back.
void save_configuration(Session& session) {
  std::string name;
  int name_length = 0;
  int status = 0;
  select_file(session, 8, 0, name, kSavedNameCapacity, name_length, ".SM", 0, status);
  // The extension alone takes three characters, so a shorter name has nothing in front of it.
  if (status != 0 || name_length < 4) return;
  std::string path = session.program.current_folder;
  // Folder "jobs" and name "M1.SM" give "jobs/M1.SM"; with an empty folder the name stands alone.
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  FileSave file(session);
  if (!file.open(path)) {
    file_warning_box(session, 45, name);  // "Error Opening Config File"
    return;
  }
  write_sm_file(session, file);
  // The writer leaves the commit to its caller. Returning on failure keeps an unwritten file from
  // being offered for loading below.
  if (!file.commit()) {
    file_warning_box(session, 47, name);  // "Error Writing Config File"
    return;
  }
  text_window_write(session, "SM Data file created");
  int answer = 0;
  ask_yes_no(session, 757, answer, 0);
  if (answer == 1) select_machine_file(session, 0, name);
}

void on_command(Session& session, SmViewerState& state, Dialog& dialog, int id, int notification) {
  // Tests the current page's list only; the ids of the two hidden lists fall through to the
  // default case.
  if (id == list_of_page(state.page)) {
    // A click on a row, the selected one too; selecting alone opens nothing.
    if (notification == platform::notify::clicked) on_row_clicked(session, state, dialog, id);
    return;
  }
  if (notification != platform::notify::clicked) return;
  switch (id) {
    case kIdNextPage:
      // Pages go round 1, 2, 3, 1: from page 3, 3 % 3 + 1 is 1.
      state.page = state.page % 3 + 1;
      show_page(dialog, state.page);
      return;
    case kIdHelp:
      show_help_topic(session, kHelpTopicViewer);
      return;
    case platform::id_cancel:
      dialog.end(2);
      return;
    case platform::id_ok: {
      int answer = 0;
      ask_yes_no(session, 756, answer, 0);
      if (answer == 1) save_configuration(session);
      // Ends with 1 after either answer, where Cancel ends with 2.
      dialog.end(1);
      return;
    }
    default:
      return;
  }
}

void add_controls(Dialog& dialog) {
  dialog.add(Control{
      .id = kIdNameText, .kind = ControlKind::edit, .enabled = false, .place = {7, 7, 593, 19}});
  // Columns must keep the order of the cells that sm_list_rows builds: caption, type, then one
  // value per axis.
  std::vector<std::string> family_columns{"Item", "Type"};
  std::vector<int> family_widths{120, 80};
  for (int n = 1; n <= kAxisCount; ++n) {
    family_columns.push_back("Axis_" + std::to_string(n));
    family_widths.push_back(120);
  }
  const platform::Rect list_place{7, 24, 593, 300};
  dialog.add(Control{.id = kIdFamilyList,
                     .kind = ControlKind::list_view,
                     .columns = family_columns,
                     .column_widths = family_widths,
                     .place = list_place});
  dialog.add(Control{.id = kIdScalarList,
                     .kind = ControlKind::list_view,
                     .columns = {"Variable Name", "Type", "Value"},
                     .column_widths = {200, 80, 200},
                     .place = list_place});
  dialog.add(Control{.id = kIdBlockList,
                     .kind = ControlKind::list_view,
                     .columns = {"Blockname Name", "Line No.", "Value"},
                     .column_widths = {180, 40, 1200},
                     .place = list_place});
  dialog.add(Control{.id = kIdNextPage,
                     .kind = ControlKind::button,
                     .caption = "Next Page",
                     .place = {7, 306, 77, 320}});
  dialog.add(Control{.id = kIdHelp,
                     .kind = ControlKind::button,
                     .caption = "Help",
                     .place = {383, 306, 453, 320}});
  dialog.add(Control{.id = platform::id_ok,
                     .kind = ControlKind::default_button,
                     .caption = "OK",
                     .place = {458, 306, 523, 320}});
  dialog.add(Control{.id = platform::id_cancel,
                     .kind = ControlKind::button,
                     .caption = "Cancel",
                     .place = {528, 306, 593, 320}});
}

}  // namespace

std::vector<std::string> sm_list_rows(const Session& session, int page) {
  const SmRegistry& registry = session.post.sm_registry;
  std::vector<std::string> rows;
  if (page == 1) {
    for (int g = 0; g < registry.axis_family_count; ++g) {
      const AxisFamily& family = registry.axis_families[g];
      std::string text = family.caption;
      text += kCellSeparator;
      // The first member's type stands for the whole family.
      text += type_name(family.members[0].type);
      for (const SmVariable& member : family.members) {
        text += kCellSeparator;
        text += member.value_text;
      }
      rows.push_back(std::move(text));
    }
  } else if (page == 2) {
    for (int i = 0; i < registry.ppvar_count; ++i) {
      const SmVariable& record = registry.G_PPVAR[i];
      rows.push_back(record.name + kCellSeparator + std::string(type_name(record.type)) +
                     kCellSeparator + record.value_text);
    }
  } else if (page == 3) {
    for (int b = 0; b < registry.block_count; ++b) {
      const TemplateBlock& block = registry.blocks[b];
      // Gives an empty block one row with line number 0, so that it still appears in the list.
      if (block.lines.empty()) rows.push_back(block.name + kCellSeparator + "0" + kCellSeparator);
      for (std::size_t l = 0; l < block.lines.size(); ++l)
        rows.push_back(block.name + kCellSeparator + std::to_string(l + 1) + kCellSeparator +
                       block.lines[l]);
    }
  }
  return rows;
}

Dialog make_sm_data_dialog(Session& session, SmViewerState& state) {
  Dialog dialog(kSmDataDialog, "");
  add_controls(dialog);
  // Both handlers hold references to the session and the state, so these must outlive the dialog.
  dialog.on_init = [&session, &state](Dialog& d) {
    d.set_title(get_message_utf8(session, 716));
    d.set_text(kIdNameText, " Active Machine (SM) Data from - " +
                                platform::latin1_to_utf8(session.post.machine_file_path) + " ");
    for (int page = 1; page <= 3; ++page) refill(session, d, page);
    state.page = 1;
    show_page(d, state.page);
  };
  dialog.on_command = [&session, &state](Dialog& d, int id, int notification) {
    on_command(session, state, d, id, notification);
  };
  return dialog;
}

int sm_data_dialog_proc(Session& session, int) {
  // Lives on this stack frame for the whole modal run, which keeps the handlers' references valid.
  SmViewerState state;
  Dialog dialog = make_sm_data_dialog(session, state);
  return session.host.dialogs().run_modal(dialog);
}

}  // namespace wyndra
