// Dialog 216 "Formwiz : Elbow / Multi-Bend Ducts (MBD)": the seventeen duct
// parameters as key, description and value, kept as header variables.
#include <filesystem>
#include <string>

#include "base/catalogue.h"
#include "base/file_save.h"
#include "base/header_variables.h"
#include "base/help_topics.h"
#include "base/record_reader.h"
#include "base/select_file.h"
#include "base/session.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/par_files.h"
#include "designs/shaped/duct/mbd_parameters.h"
#include "path/dialog_controls.h"

namespace wyndra {
namespace {

using platform::ControlKind;
using platform::Dialog;

constexpr int kTitle = 730;
constexpr int kHelpTopic = 37;
constexpr int kParKind = 10;
// First record of a saved file and the tag asked for on reading, so both must stay alike, the
// trailing blank included.
constexpr std::string_view kTag = "MBDUCT ";
// One more than kMbdRows: the sheet has controls for an eighteenth row, which has no parameter and
// is hidden on init.
constexpr int kRowsShown = 18;

// Edit and label controls of the rows, as on the Formwiz sheet.
constexpr int kLabels[kRowsShown] = {1181, 1182, 1183, 1184, 1185, 1186, 1187, 1188, 1189,
                                     1108, 1112, 1113, 1110, 1114, 1115, 1135, 1137, 1139};
// Parallel to kLabels: entry row - 1 of both belongs to the same row. The ids do not run in
// sequence, so they cannot be computed from the row.
constexpr int kEdits[kRowsShown] = {1196, 1197, 1198, 1175, 1176, 1177, 1178, 1179, 1164,
                                    1127, 1128, 1130, 1131, 1132, 1133, 1134, 1138, 1140};

// Inner blanks stay: "  a b " has first 2 and last 4, giving the three characters "a b". Text of
// blanks alone gives an empty string.
std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

void show_values(Session& session, Dialog& d) {
  for (int row = 1; row <= kMbdRows; ++row) {
    const std::string_view key = kMbdParameters[static_cast<std::size_t>(row - 1)].key;
    std::string value;
    int status = 0;
    get_reapay_var(session, key.substr(1), status, value);
    // The lookup gives at most 30 characters of the value; show the whole.
    for (int i = 0; i < session.program.reapay_count; ++i) {
      // The "=" keeps a key from matching a longer one that begins with it. "$MBD_GMAN=duct.mnd"
      // has a key of 9 characters, so the value is taken from position 10.
      const std::string& line = session.program.reapay_vars[static_cast<std::size_t>(i)];
      if (line.starts_with(std::string(key) + "=")) value = line.substr(key.size() + 1);
    }
    d.set_text(mbd_value_edit(row), trimmed(value));
  }
}

// Copies the fields into the header variables, from which both the file and the run take their
// values. An empty field is stored too, as "key=".
void store_values(Session& session, const Dialog& d) {
  for (int row = 1; row <= kMbdRows; ++row) {
    const std::string_view key = kMbdParameters[static_cast<std::size_t>(row - 1)].key;
    std::string text = d.text(mbd_value_edit(row));
    // For a field of blanks the search gives npos, which min cuts to the text's size, so the whole
    // text goes. Trailing blanks are left for write_mbd_parameters to strip.
    text.erase(0, std::min(text.size(), text.find_first_not_of(' ')));
    store_header_line(session, std::string(key) + "=" + text, 1);
  }
}

// The parameter file's name, chosen by the user; false when none was.
bool choose_parameter_file(Session& session) {
  std::string name = session.payout.build_up.work_file_name;
  int length = static_cast<int>(name.size());
  int status = 0;
  select_file(session, kParKind, 0, name, kParNameCapacity, length, ".par", 1, status);
  // Giving up here leaves the earlier work file name in force.
  if (status != 0 || name.empty()) return false;
  // The chosen name is the design's name: the payout file is named after it.
  session.payout.build_up.work_file_name = name;
  return true;
}

void read_parameters(Session& session, Dialog& d) {
  RecordReader channel;
  std::string name = session.payout.build_up.work_file_name;
  int length = 0;
  int status = 0;
  int index = 0;
  const std::string_view tags[] = {kTag};
  open_par_file(session, kNoQuestion, tags, name, length, channel, status, index);
  // Without a file open after a matching tag, the design's name and the fields stay as they are.
  if (status != 0 || index == 0) return;
  session.payout.build_up.work_file_name = name;
  // A refused file stores no values, so the fields keep what was typed; a good one overwrites
  // them.
  if (read_mbd_parameters(session, channel)) show_values(session, d);
}

void command(Session& session, Dialog& d, int id) {
  switch (id) {
    case mbd_id::read_params:
      read_parameters(session, d);
      break;
    case mbd_id::write_params:
      // Storing comes first because write_mbd_parameters writes from the header variables, not
      // from the dialog. The values stay stored even if no file name is then chosen.
      store_values(session, d);
      if (choose_parameter_file(session)) write_mbd_parameters(session);
      break;
    case mbd_id::calculate:
      store_values(session, d);
      // Nothing is saved here: mbd_winding recognises this result and writes the file within the
      // run's SaveGroup, so a failed run can leave the earlier file. With no name chosen the
      // dialog stays open.
      if (choose_parameter_file(session)) d.end(mbd_id::calculate);
      break;
    case mbd_id::help:
      show_help_topic(session, kHelpTopic);
      break;
    case platform::id_cancel:
      d.end(platform::id_cancel);
      break;
    default:
      break;
  }
}

}  // namespace

bool write_mbd_parameters(Session& session) {
  const std::string name = session.payout.build_up.work_file_name;
  FileSave out(session);
  if (!out.open(name)) {
    file_warning_box(session, kMsgParOpenError, name);
    return false;
  }
  out.write_record(kTag);
  for (int i = 0; i < session.program.reapay_count; ++i) {
    // A copy, so that stripping the blanks leaves the header variable itself unchanged.
    std::string line = session.program.reapay_vars[static_cast<std::size_t>(i)];
    // The table may also hold lines of other designs, which do not belong in a duct's file.
    if (!line.starts_with("$MBD_")) continue;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out.write_record(line);
  }
  if (out.commit()) {
    // An earlier file of the name in other letters is the one replaced.
    announce_saved(session, "Parameter file saved as " +
                                std::filesystem::path(out.target()).filename().string());
    return true;
  }
  file_warning_box(session, kMsgParWriteError, name);
  return false;
}

// Rows count from 1 to kRowsShown and are not checked here, in this and the next function.
int mbd_description_label(int row) {
  return kLabels[row - 1];
}
int mbd_value_edit(int row) {
  return kEdits[row - 1];
}
// Rows 1 to 17 give 1291 to 1307; the hidden last row has an id outside that run.
int mbd_key_label(int row) {
  return row == kRowsShown ? 1210 : 1290 + row;
}

std::unique_ptr<Dialog> make_mbd_dialog(Session& session) {
  auto dialog = std::make_unique<Dialog>(kMbdDialog, "Formwiz : Elbow / Multi-Bend Ducts (MBD)");
  Dialog& d = *dialog;
  d.size = {520, 310};
  // Each row: the key, its description and the value.
  for (int row = 1; row <= kRowsShown; ++row) {
    // Row 1 lies at 8 and row 18 at 8 + 15 * 17 = 263; its edit field ends at 276, clear of the
    // buttons at 288.
    const int y = 8 + 15 * (row - 1);
    add_control(d, mbd_key_label(row), ControlKind::label, "", 7, y + 2, 100, 10);
    add_control(d, mbd_description_label(row), ControlKind::label, "", 110, y + 2, 300, 10);
    add_control(d, mbd_value_edit(row), ControlKind::edit, "", 415, y, 98, 13);
  }
  add_control(d, mbd_id::read_params, ControlKind::button, "Read Param's", 7, 288, 70, 14);
  add_control(d, mbd_id::write_params, ControlKind::button, "Write Param's", 82, 288, 70, 14);
  add_control(d, mbd_id::calculate, ControlKind::default_button, "CALCULATE", 157, 288, 70, 14);
  add_control(d, mbd_id::help, ControlKind::button, "Help", 388, 288, 60, 14);
  add_control(d, platform::id_cancel, ControlKind::button, "Cancel", 453, 288, 60, 14);

  // Both handlers hold the session by reference, so it must outlive the dialog. The fields start
  // empty; show_values fills them after a parameter file is read.
  d.on_init = [&session](Dialog& dlg) {
    dlg.set_title(get_message_utf8(session, kTitle));
    for (const int id :
         {mbd_key_label(kRowsShown), mbd_description_label(kRowsShown), mbd_value_edit(kRowsShown)})
      dlg.set_visible(id, false);
    // Runs to kMbdRows, not kRowsShown, since kMbdParameters has no entry for the hidden row.
    for (int row = 1; row <= kMbdRows; ++row) {
      const MbdParameter& p = kMbdParameters[static_cast<std::size_t>(row - 1)];
      dlg.set_caption(mbd_description_label(row), get_message_utf8(session, p.description));
      dlg.set_caption(mbd_key_label(row), std::string(p.key));
      dlg.set_text(mbd_value_edit(row), "");
    }
  };
  d.on_command = [&session](Dialog& dlg, int id, int notification) {
    // Other notifications, such as those of the edit fields, are dropped before their ids are
    // looked at.
    if (notification != platform::notify::clicked) return;
    command(session, dlg, id);
  };
  return dialog;
}

}  // namespace wyndra
