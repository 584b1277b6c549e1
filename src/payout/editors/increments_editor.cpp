// The payout increments editor: a list of machine moves typed by hand,
// stored as a payout file of type 40.

#include "payout/editors/increments_editor.h"

#include <cmath>
#include <optional>
#include <vector>

#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/folder_paths.h"
#include "base/free_form.h"
#include "base/named_file_warnings.h"
#include "base/select_file.h"
#include "base/session.h"
#include "base/warnings.h"
#include "payout/editors/editor_dialog.h"
#include "payout/payout_reader.h"
#include "payout/payout_types.h"
#include "payout/payout_writer.h"
#include "platform/text_encoding.h"

namespace wyndra {
namespace {

using platform::Control;
using platform::ControlKind;
using platform::place;

constexpr int kMsgCaption = 542;    // "Increments - manual input NC"
constexpr int kMsgEdit = 662;       // "Edit"
constexpr int kMsgOpenError = 257;  // "Error opening file >"
constexpr int kMsgWriteError = 29;  // "Error writing to payout file"
constexpr int kKindPayout = 5;
constexpr int kNameCapacity = 30;
// Counted with the extension: "a.pay" is just long enough.
constexpr std::size_t kShortestName = 5;
constexpr std::size_t kLineCapacity = 132;

const std::string kHeading1 =
    "  Item     FEED     Mandrel   Carriage  Crossfeed Vertical  Eyeroll   EyeYaw   ";
const std::string kHeading2 =
    "  Number   Rate     Increment Increment Increment Increment Increment Increment";

// The fields of dialog 140 in the order of the line: feed, then the
// increments of mandrel, carriage, cross-feed, vertical, eye roll, eye yaw.
constexpr std::array<int, 7> kFields{kIncrementFeed, kIncrementA, kIncrementX, kIncrementY,
                                     kIncrementZ,    kIncrementB, kIncrementC};

// Drops blanks only, not tabs; a text of nothing but blanks gives an empty string.
std::string trim_right(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(last == std::string_view::npos ? std::string_view()
                                                    : text.substr(0, last + 1));
}

// A value written under F9.2, blanks on the left dropped: what the fields show.
std::string field_text(double value) {
  // 12.5 is written as "    12.50" and shown as "12.50". The min covers a text without any
  // non-blank, where find_first_not_of gives npos and substr would throw.
  std::string text = format_real("(F9.2)", value).value_or("");
  return text.substr(std::min(text.size(), text.find_first_not_of(' ')));
}

// Whether a value keeps its digits under F9.2 in the increments file.
bool fits_field(double value) {
  // The test is made on the written text because rounding counts: 999999.996 lies below a million
  // but rounds to 1000000.00, ten characters, and is refused.
  if (!std::isfinite(value)) return false;
  const auto text = format_real("(F9.2)", value);
  return text && text->find('*') == std::string::npos;
}

// Takes one move from the session's increment_line and puts it back there as a formatted line. The
// item number comes from the caller, not from the buffer, so a new move gets the right number
// whatever line was left there.
class IncrementEdit {
 public:
  IncrementEdit(Session& session, platform::Dialog& dialog, int item)
      : session_(session), dialog_(dialog), item_(item) {}

  void initialise() {
    // The seven numbers after the item number, from column 6 of the buffer.
    const std::string& buffer = session_.payout.editor.increment_line;
    // An empty buffer leaves the seven values at zero. Otherwise reading starts at index 5, past
    // the four columns of the item number and the blank after them.
    std::array<double, 7> v{};
    if (buffer.size() > 5)
      parse_free_form(std::string_view(buffer).substr(5), v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    for (std::size_t i = 0; i < kFields.size(); ++i) dialog_.set_text(kFields[i], field_text(v[i]));
  }

  void command(int id) {
    if (id == platform::id_cancel) {
      // The cleared buffer makes the next new move start from zeros; after OK it starts from the
      // values of the move just entered.
      session_.payout.editor.increment_line.clear();
      dialog_.end(platform::id_cancel);
      return;
    }
    if (id != platform::id_ok) return;
    std::array<double, 7> v{};
    // The order comes from kFields, not from the control numbers: vertical (1099) stands before
    // eye roll (1098). An empty field is taken as 0.
    for (std::size_t i = 0; i < kFields.size(); ++i) {
      int status = 0;
      read_increment_field(dialog_, kFields[i], v[i], status);
      // A value too wide for F9.2 would leave the file unreadable.
      if (!fits_field(v[i])) {
        show_error_text(session_,
                        "Value does not fit the increments file (-99999.99 to "
                        "999999.99): " +
                            platform::utf8_to_latin1(dialog_.text(kFields[i])));
        // The dialog stays open with its texts for correction, and the buffer is still untouched.
        return;
      }
    }
    // Formatted into a local first, so the buffer changes only when the whole line is good.
    std::string line;
    int status = 0;
    format_increment_line(item_, v[0], {v[1], v[2], v[3], v[4], v[5], v[6]}, line, status);
    if (status != 0) return;
    session_.payout.editor.increment_line = line;
    dialog_.end(platform::id_ok);
  }

 private:
  Session& session_;
  platform::Dialog& dialog_;
  int item_;
};

platform::Dialog make_increment_dialog() {
  platform::Dialog dialog(kIncrementDialog, "INCREMENT EDIT");
  struct Field {
    int label;
    const char* caption;
    int edit;
  };
  const Field fields[] = {{1102, "F", kIncrementFeed}, {1103, "A", kIncrementA},
                          {1101, "X", kIncrementX},    {1104, "Y", kIncrementY},
                          {1105, "Z", kIncrementZ},    {1106, "B", kIncrementB},
                          {1107, "C", kIncrementC}};
  // Each field takes 55 units, so x ends at 7 + 7 * 55 = 392, and OK and Cancel, placed back from
  // there, land at 277 and 332. Another field would move them along.
  int x = 7;
  for (const Field& f : fields) {
    dialog.add(Control{.id = f.label,
                       .kind = ControlKind::label,
                       .caption = f.caption,
                       .place = place(x, 7, 50, 9)});
    dialog.add(Control{.id = f.edit, .kind = ControlKind::edit, .place = place(x, 17, 50, 12)});
    x += 55;
  }
  dialog.add(Control{.id = platform::id_ok,
                     .kind = ControlKind::default_button,
                     .caption = "OK",
                     .place = place(x - 115, 36, 50, 14)});
  dialog.add(Control{.id = platform::id_cancel,
                     .kind = ControlKind::button,
                     .caption = "Cancel",
                     .place = place(x - 60, 36, 50, 14)});
  return dialog;
}

// lines_ is the master copy of the moves and the list box only shows it. Each change goes to
// lines_ first and then through show_lines, which keeps rows and indexes in step.
class IncrementsEditor {
 public:
  IncrementsEditor(Session& session, platform::Dialog& dialog)
      : session_(session), dialog_(dialog) {}

  void initialise() {
    set_editor_texts(session_, dialog_, kMsgCaption, kMsgEdit, kHeading1, kHeading2);
    ctl_editor_enable_buttons(dialog_, true);
    // Comes last because open fills the list and sets the buttons again; if it gives up early, the
    // empty list set up above stays.
    if (session_.payout.editor.ctl_open_at_start == 1) open();
  }

  void command(int id, int notification) {
    const EditorButtons buttons{.open = [this] { open(); },
                                .add = [this] { add(); },
                                .join_or_edit = [this] { edit(); },
                                .remove = [this] { remove(); },
                                .finish = [this] { finish(); },
                                .edit_role = true};
    editor_dialog_command(session_, dialog_, buttons, id, notification);
  }

 private:
  // A selection of -1 leaves no row selected. The items go in before the buttons are set, since
  // those are worked out from the list's count.
  void show_lines(int selection) {
    dialog_.set_items(kEditorList, lines_);
    dialog_.set_selection(kEditorList, selection);
    ctl_editor_enable_buttons(dialog_, true);
  }

  void open() {
    ControlEditorState& editor = session_.payout.editor;
    // A reference into the session: read_pay is given no name, so the chosen one has to be stored
    // there before the call.
    std::string& name = session_.program.payout_file_name;
    if (editor.ctl_open_at_start == 1) {
      // Cleared at once, so that a later press of Open asks for a file.
      editor.ctl_open_at_start = 0;
    } else {
      std::string chosen;
      int length = 0;
      int status = 0;
      select_file(session_, kKindPayout, 1, chosen, kNameCapacity, length, ".pay", 0, status);
      if (status < 0) return;
      name = chosen;
    }
    if (trim_right(name).size() < kShortestName) return;
    if (read_pay(session_, kReadPayAll) != 0) return;
    PayoutState& path = session_.payout;
    CircuitRecord& circuit = path.circuit_table[path.path_count];
    // A payout of another type holds no increments; with the count at zero it opens as an empty
    // list.
    if (session_.payout.payout_type != kIncrementsPayoutType) circuit.count = 0;
    const int moves = circuit.count / 2;
    lines_.clear();
    for (int k = 1; k <= moves; ++k) {
      // Each move takes two consecutive points, the first with mandrel, carriage and cross-feed,
      // the second with vertical, roll and yaw. With first = 1, move 1 reads points 1 and 2, move
      // 2 points 3 and 4. The feed is in the first point's normal.
      const int s = circuit.first - 2 + 2 * k;
      const Vec3& a = path.path_xyz[s];
      const Vec3& b = path.path_xyz[s + 1];
      std::string line;
      int status = 0;
      format_increment_line(k, path.path_normal[s][0], {a[0], a[1], a[2], b[0], b[1], b[2]}, line,
                            status);
      lines_.push_back(line);
    }
    show_lines(-1);
  }

  void add() {
    const int row = editor_selection(dialog_);
    // A new move goes in before the selected row, or at the end when none is selected. With row 1
    // selected it becomes item 2, and the old item 2 moves on to 3.
    const int item = row < 0 ? static_cast<int>(lines_.size()) + 1 : row + 1;
    // Cancel leaves the list as it was.
    if (increment_edit_dialog(session_, 0, item) != platform::id_ok) return;
    lines_.insert(lines_.begin() + (item - 1), session_.payout.editor.increment_line);
    renumber_editor_lines(lines_);
    show_lines(-1);
  }

  void edit() {
    const int row = editor_selection(dialog_);
    if (row < 0) return;
    // The dialog works on this copy, so Cancel leaves the list line unchanged.
    session_.payout.editor.increment_line = lines_[static_cast<std::size_t>(row)];
    if (increment_edit_dialog(session_, 1, row + 1) != platform::id_ok) return;
    lines_[static_cast<std::size_t>(row)] = trim_right(session_.payout.editor.increment_line);
    show_lines(row);
  }

  void remove() {
    const int row = editor_selection(dialog_);
    // Without a selection nothing is erased, and the list is just shown again.
    if (row >= 0) lines_.erase(lines_.begin() + row);
    renumber_editor_lines(lines_);
    show_lines(-1);
  }

  void finish() {
    // A copy, so the session keeps its old name until the new file has been opened.
    std::string name = session_.program.payout_file_name;
    int length = static_cast<int>(name.size());
    int status = 0;
    select_file(session_, kKindPayout, 0, name, kNameCapacity, length, ".pay", 1, status);
    name = trim_right(name);
    if (status < 0 || name.size() < kShortestName) return;
    FileSave out(session_);
    // The name is tested first, so open is never tried with one that is not bare.
    if (!is_bare_name(name) || !out.open(name)) {
      named_file_warning(session_, kMsgOpenError, name);
      return;
    }
    session_.program.payout_file_name = name;
    session_.mandrel.mandrel_file_name = "NULL.MND";
    session_.payout.payout_type = kIncrementsPayoutType;
    session_.payout.file.payout_angt = 0;
    session_.program.reapay_count = 0;
    session_.payout.no_passes = 1;
    session_.payout.file.payout_clearance = 1.0;
    session_.payout.band_width = 1.0F;
    PayoutHeader header;
    header.no_passes = 1;
    header.clearance = 1.0;
    header.band_width = 1.0F;
    header.angt = 0;
    // One record is written per move, so the header counts list lines: three moves give 3.
    header.point_count = static_cast<int>(lines_.size());
    header.mandrel_name = session_.mandrel.mandrel_file_name;
    header.type = kIncrementsPayoutType;
    if (!RHED(session_, out, header, nullptr)) return;
    for (const std::string& line : lines_) out.write_record(line.substr(0, kLineCapacity));
    // Reached only once the header and every line have been handed over; on failure the dialog
    // stays open with the moves still in the list.
    if (!out.commit()) {
      file_warning_box(session_, kMsgWriteError, name);
      return;
    }
    dialog_.end(kEditorFinish);
  }

  Session& session_;
  platform::Dialog& dialog_;
  std::vector<std::string> lines_;
};

}  // namespace

// The line is 4 + 7 * 10 = 74 columns long. On failure the caller's line is left as it was, so
// status must be looked at before line is used.
void format_increment_line(int item, double feed, const std::array<double, 6>& d, std::string& line,
                           int& status) {
  static const auto format = EditFormat::compile("(I4,7(1X,F9.2))");
  std::string out;
  status = format && (*format)(out, item, feed, d[0], d[1], d[2], d[3], d[4], d[5]) ? 0 : -1;
  if (status == 0) line = out;
}

void read_increment_field(const platform::Dialog& dialog, int control, double& value, int& status) {
  const std::string text = trim_right(dialog.text(control).substr(0, kLineCapacity));
  value = 0;
  if (text.find_first_not_of(" \t") == std::string::npos) {
    status = -1;
    return;
  }
  // Read into a local, so that a failed read leaves value at the 0 set above.
  double read = 0;
  const ReadStatus result = parse_free_form(text, read);
  status = iostat_of(result);
  if (result == ReadStatus::ok) value = read;
}

// The mode is not used: what increment_line holds on entry decides the starting values, so a
// caller that edits must fill it first.
int increment_edit_dialog(Session& session, int, int item) {
  platform::Dialog dialog = make_increment_dialog();
  IncrementEdit edit(session, dialog, item);
  dialog.on_init = [&edit](platform::Dialog&) { edit.initialise(); };
  dialog.on_command = [&edit](platform::Dialog&, int id, int notification) {
    if (notification == platform::notify::clicked) edit.command(id);
  };
  return session.host.dialogs().run_modal(dialog);
}

// The handlers refer to the local editor, which in turn refers to the local dialog, so both must
// outlive run_modal.
int run_increments_editor(Session& session) {
  platform::Dialog dialog = make_editor_dialog();
  IncrementsEditor editor(session, dialog);
  dialog.on_init = [&editor](platform::Dialog&) { editor.initialise(); };
  dialog.on_command = [&editor](platform::Dialog&, int id, int notification) {
    editor.command(id, notification);
  };
  return session.host.dialogs().run_modal(dialog);
}

}  // namespace wyndra
