// The combined-winding editor: a control file's list of payout files with
// their repeats, built item by item, opened and saved in either variant.

#include "payout/editors/combined_winding_editor.h"

#include <algorithm>
#include <optional>

#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/folder_paths.h"
#include "base/free_form.h"
#include "base/named_file_warnings.h"
#include "base/record_reader.h"
#include "base/rounding.h"
#include "base/select_file.h"
#include "base/session.h"
#include "base/value_dialog.h"
#include "base/warnings.h"
#include "payout/editors/control_list.h"
#include "payout/editors/editor_dialog.h"
#include "payout/payout_reader.h"
#include "payout/payout_types.h"

namespace wyndra {
namespace {

constexpr int kMsgCaption = 1603;   // "Combine Programs"
constexpr int kMsgJoinPath = 1105;  // "Join Path"
constexpr int kMsgOpenError = 49;   // "Error opening CTL file"
constexpr int kMsgWriteError = 50;  // "Error writing CTL file"
constexpr int kMsgRepeats = 189;    // "Enter no. of times to repeat"
constexpr int kMsgPosition = 190;   // "Enter item no. for list"
constexpr int kMsgDataKey = 249;    // "Data key not found, run Help?"
constexpr int kKindOpen = 26;
constexpr int kKindSave = 27;
constexpr int kKindPayout = 5;
constexpr int kNameCapacity = 30;
// Shorter names count as no choice; "a.ctl", with five characters, is the shortest accepted.
constexpr std::size_t kShortestName = 5;

// The headings follow the column order of format_ctl_list_line, so a change to its fields must be
// made here too.
const std::string kHeading1 =
    "  Item     Payout                 No. of  Circuits Band         Mandrel                 "
    "Start X   end X   ";
const std::string kHeading2 =
    "   No.     File                   Layers  per Lay. Width         File                   "
    "Position  Position";

// The next record that is not blank, as a list-directed read takes it.
ReadStatus next_value_record(RecordReader& in, std::string_view& record) {
  ReadStatus status;
  while ((status = in.read_record(record)) == ReadStatus::ok &&
         record.find_first_not_of(" \t") == std::string_view::npos) {
  }
  return status;
}

// Ends the word at a blank, tab or comma: "a.pay, 2" gives "a.pay". A blank record gives an empty
// string.
std::string first_word(std::string_view record) {
  const std::size_t first = record.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  record.remove_prefix(first);
  return std::string(record.substr(0, record.find_first_of(" \t,")));
}

// 7 is written as "   7"; 12345 overflows the four columns into asterisks and is written again as
// "12345".
std::string integer_text(int value) {
  std::string text = format_int("(I4)", value).value_or("****");
  // A count too wide for its field is written whole, so that it reads back.
  if (text.find('*') != std::string::npos) text = format_int("(I0)", value).value_or("0");
  return text;
}

std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

}  // namespace

// The texts and buttons are set before open runs, because open fills the same dialog and may also
// end it.
void CombinedWindingEditor::initialise() {
  session_.program.display_mode = 8;
  result_ = 0;
  set_editor_texts(session_, dialog_, kMsgCaption, kMsgJoinPath, kHeading1, kHeading2);
  ctl_editor_enable_buttons(dialog_);
  if (session_.payout.editor.ctl_open_at_start == 1) open();
}

// Redraws the list box from lines_, which is the master copy. The buttons come last because
// ctl_editor_enable_buttons is given nothing but the dialog, which must already hold the new items
// and selection.
void CombinedWindingEditor::show_lines(int selection) {
  dialog_.set_items(kEditorList, lines_);
  dialog_.set_selection(kEditorList, selection);
  ctl_editor_enable_buttons(dialog_);
}

// The payout's name is taken from the session, so callers set payout_file_name first. Loading the
// payout replaces the session's payout data, from which the list values are then read. lines_ and
// items_ change only after the last check, so a failure leaves both as they were, though position
// and repeats may already hold the answers given.
void CombinedWindingEditor::ctl_add_item(int& position, int& repeats, int& status,
                                         std::vector<std::string> layer_lines) {
  status = 0;
  std::string& name = session_.program.payout_file_name;
  // Names from a control file stand for files of the working folder only.
  if (!is_bare_name(name)) {
    show_error_text(session_, "Payout file name is not a bare name: " + name);
    status = -1;
    return;
  }
  if (read_pay(session_, kReadPayAll) != 0) {
    status = -1;
    return;
  }
  const PayoutState& path = session_.payout;
  CtlListValues v;
  v.payout_type = session_.payout.payout_type;
  if (v.payout_type == kIncrementsPayoutType) {
    v.start = session_.payout.file.increment_sums[0];
    v.end = session_.payout.file.increment_sums[1];
  } else {
    const CircuitRecord& circuit = path.circuit_table[path.path_count];
    v.start = path.path_xyz[circuit.first][0];
    // With first 1 and count 10 this reads slot 9. With a count of 1 the sum would fall to slot 0,
    // before the circuit, and max holds it at first.
    v.end = path.path_xyz[std::max(circuit.first, circuit.first + circuit.count - 2)][0];
  }
  // A repeat count of 0 read from a control file also lands here, so opening such a file asks the
  // question for that item.
  if (repeats == 0) {
    double value = 1;
    int asked = 0;
    ask_value(session_, 0, kMsgRepeats, 0, 1, value, asked, 0);
    if (asked < 0) {
      status = -1;
      return;
    }
    repeats = nint(value);
  }
  const int n = static_cast<int>(lines_.size());
  if (position == 0) {
    double value = n + 1;
    int asked = 0;
    ask_value(session_, 0, kMsgPosition, 0, 1, value, asked, 0);
    if (asked < 0) {
      status = -1;
      return;
    }
    position = std::max(1, nint(value));
  }
  // With three items the range is 1 to 4: an answer of 9 becomes 4 and the item goes at the end.
  position = std::clamp(position, 1, n + 1);
  v.position = position;
  v.payout_name = name;
  v.repeats = repeats;
  v.circuits = path.no_passes;
  v.band_width = path.band_width;
  v.mandrel_name = session_.mandrel.mandrel_file_name;
  std::string line;
  if (format_ctl_list_line(1, line, v) == 0) {
    status = -1;
    return;
  }
  // The same offset goes into both lists, because a row number from the list box is used to index
  // either one.
  const auto at = static_cast<std::ptrdiff_t>(position - 1);
  lines_.insert(lines_.begin() + at, line);
  items_.insert(items_.begin() + at, CtlItem{repeats, name, std::move(layer_lines)});
}

// Reads the optional "SPCTL" line, the item count, then for each item its repeats and payout name,
// followed by two layer lines in the "SPCTL" variant. finish writes the records in this same
// order, so the two must change together.
void CombinedWindingEditor::open() {
  ControlEditorState& editor = session_.payout.editor;
  std::string name = editor.control_file_name;
  if (editor.ctl_open_at_start == 1) {
    // Cleared at once, so that a later Open asks for a name instead of loading the same file
    // again.
    editor.ctl_open_at_start = 0;
  } else {
    int length = 0;
    int status = 0;
    select_file(session_, kKindOpen, 1, name, kNameCapacity, length, ".ctl", 0, status);
    if (status < 0) return;
    editor.control_file_name = name;
  }
  name = trimmed(name);
  if (name.size() < kShortestName) return;
  RecordReader in;
  // A name with a path is not searched for at all. The file is opened under the name found on
  // disk, whose letter case may differ from the name given.
  const auto found = is_bare_name(name) ? find_file_ignoring_case("", name) : std::nullopt;
  if (!found || !in.open(*found)) {
    warning_box_by_number(session_, kMsgOpenError);
    return;
  }
  const auto fail_read = [this] {
    warning_box_by_number(session_, kMsgDataKey);
    dialog_.end(0);
  };
  std::string_view record;
  if (next_value_record(in, record) != ReadStatus::ok) return fail_read();
  spctl_ = record.find("SPCTL") != std::string_view::npos;
  if (spctl_) {
    // Copied because record is overwritten by the next read; finish writes this line back
    // unchanged.
    spctl_line_ = std::string(record);
    if (next_value_record(in, record) != ReadStatus::ok) return fail_read();
  }
  int count = 0;
  if (parse_free_form(record, count) != ReadStatus::ok) return fail_read();
  for (int i = 1; i <= count; ++i) {
    int repeats = 0;
    std::string payout;
    if (next_value_record(in, record) != ReadStatus::ok ||
        parse_free_form(record, repeats) != ReadStatus::ok ||
        next_value_record(in, record) != ReadStatus::ok) {
      return fail_read();
    }
    // The first word of the line; a path in it is refused by name below.
    payout = first_word(record);
    std::vector<std::string> layer_lines;
    for (int k = 0; spctl_ && k < 2; ++k) {
      // Read with read_record, not next_value_record: a blank layer line still counts as one of
      // the two, and skipping it would shift the records after it.
      if (in.read_record(record) != ReadStatus::ok) return fail_read();
      layer_lines.emplace_back(record);
    }
    session_.program.payout_file_name = payout;
    int position = i;
    int status = 0;
    ctl_add_item(position, repeats, status, std::move(layer_lines));
    if (status < 0) {
      // One item that cannot be added ends the whole editor, so a partly loaded list is never left
      // for saving.
      dialog_.end(0);
      return;
    }
  }
  show_lines(-1);
}

void CombinedWindingEditor::add() {
  std::string name;
  int length = 0;
  int status = 0;
  select_file(session_, kKindPayout, 1, name, kNameCapacity, length, ".pay", 0, status);
  name = trimmed(name);
  if (status < 0 || name.size() < kShortestName) return;
  session_.program.payout_file_name = name;
  // Zeros make ctl_add_item ask for both values.
  int position = 0;
  int repeats = 0;
  ctl_add_item(position, repeats, status);
  // An item inserted in the middle leaves the lines below it with their old numbers until this
  // runs.
  renumber_editor_lines(lines_);
  show_lines(status < 0 ? editor_selection(dialog_) : -1);
}

// Joins the selected item with the one below it, so the last row cannot be chosen: of three rows,
// 0 and 1 qualify. The payout names are read back from the text of the two lines.
void CombinedWindingEditor::join_path() {
  const int row = editor_selection(dialog_);
  const int n = static_cast<int>(lines_.size());
  if (n < 2 || row < 0 || row >= n - 1) return;
  CtlListValues first;
  CtlListValues second;
  std::string line1 = lines_[static_cast<std::size_t>(row)];
  std::string line2 = lines_[static_cast<std::size_t>(row + 1)];
  if (format_ctl_list_line(0, line1, first) == 0 || format_ctl_list_line(0, line2, second) == 0)
    return;
  session_.payout.joining_payout_names = {first.payout_name, second.payout_name};
  // Set before finish, which passes result_ on as the dialog's end value.
  result_ = kJoinPathResult;
  finish();
}

// With no row selected nothing is erased, and the list is merely renumbered and redrawn.
void CombinedWindingEditor::remove() {
  const int row = editor_selection(dialog_);
  if (row >= 0) {
    lines_.erase(lines_.begin() + row);
    items_.erase(items_.begin() + row);
  }
  renumber_editor_lines(lines_);
  show_lines(-1);
}

// An empty list closes the dialog without writing a file. Otherwise the dialog ends only after a
// successful commit; a cancelled choice or a failed save returns with the dialog still open and
// the list intact, so the user can try again.
void CombinedWindingEditor::finish() {
  if (items_.empty()) {
    dialog_.end(result_);
    return;
  }
  ControlEditorState& editor = session_.payout.editor;
  std::string name = editor.control_file_name;
  int length = static_cast<int>(name.size());
  int status = 0;
  select_file(session_, kKindSave, 0, name, kNameCapacity, length, ".ctl", 1, status);
  if (status < 0) return;
  name = trimmed(name);
  FileSave out(session_);
  // The tests run from left to right, so a short name or one with a path is refused before a file
  // is opened under it.
  if (name.size() < kShortestName || !is_bare_name(name) || !out.open(name)) {
    named_file_warning(session_, kMsgOpenError, name);
    return;
  }
  editor.control_file_name = name;
  if (spctl_) out.write_record(spctl_line_);
  out.write_record(integer_text(static_cast<int>(items_.size())));
  for (const CtlItem& item : items_) {
    out.write_record(integer_text(item.repeats));
    if (!spctl_) {
      // The plain variant holds the name in a field of exactly 30 characters: longer names are
      // cut, shorter ones padded. The "SPCTL" variant below writes the name whole.
      std::string field = item.payout_name.substr(0, kNameCapacity);
      field.resize(kNameCapacity, ' ');
      out.write_record(field);
      continue;
    }
    // The per-layer lines stay as they were; an item added here takes the
    // machine's default wind feed and feed mode.
    out.write_record(item.payout_name);
    if (item.layer_lines.size() == 2) {
      out.write_record(item.layer_lines[0]);
      out.write_record(item.layer_lines[1]);
    } else {
      out.write_record(format_real("(F0.3)", session_.payout.feed_default_wind).value_or("0."));
      out.write_record(format_int("(I0)", session_.payout.feed_default_mode).value_or("0"));
    }
  }
  if (!out.commit()) {
    named_file_warning(session_, kMsgWriteError, name);
    return;
  }
  dialog_.end(result_);
}

void CombinedWindingEditor::command(int id, int notification) {
  const EditorButtons buttons{.open = [this] { open(); },
                              .add = [this] { add(); },
                              .join_or_edit = [this] { join_path(); },
                              .remove = [this] { remove(); },
                              .finish = [this] { finish(); }};
  editor_dialog_command(session_, dialog_, buttons, id, notification);
}

int run_combined_winding_editor(Session& session) {
  platform::Dialog dialog = make_editor_dialog();
  // The editor keeps a reference to the dialog and the callbacks keep one to the editor, so both
  // locals must live until run_modal returns.
  CombinedWindingEditor editor(session, dialog);
  dialog.on_init = [&editor](platform::Dialog&) { editor.initialise(); };
  dialog.on_command = [&editor](platform::Dialog&, int id, int notification) {
    editor.command(id, notification);
  };
  return session.host.dialogs().run_modal(dialog);
}

}  // namespace wyndra
