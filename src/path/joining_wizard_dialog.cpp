/*
 * Asks for two payout files, reads the end of each, shows both side by side and, on OK, sets the
 * start of a joining path. join_path_wizard_dialog_proc runs the steps in order: pick the names,
 * read both ends into local records, run the modal dialog on those records. Each reading is
 * wrapped in a ReadingScope, so the path and mandrel are restored before the dialog opens, and
 * take_joining_start then writes the outcome. Band width, X and sense come from the first payout,
 * the mandrel from whichever payout is selected.
 */
#include "path/joining_wizard_dialog.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "base/edit_format.h"
#include "base/help_topics.h"
#include "base/question_dialog.h"
#include "base/select_file.h"
#include "base/session.h"
#include "base/vector_math.h"
#include "path/dialog_controls.h"
#include "path/path_commands.h"
#include "payout/payout_reader.h"

namespace wyndra {
namespace {

namespace id = joining_control;
using platform::ControlKind;

constexpr std::array<int, 2> kMsgPickPayout{767, 768};  // "Pick first/second payout file"
constexpr int kHelpTopic = 43;
constexpr int kYes = 1;
constexpr int kPayoutOrControlFiles = 6;  // file kind "*.pay;*.ctl"
constexpr int kNameCapacity = 30;
constexpr int kSkipQuestions = 99;

// Reading a payout fills the fibre path store, the payout header and the
// mandrel's name and mesh size. The wizard only looks at the ends of its
// payouts: what the reading changed is put back when it is done, so that a
// cancelled wizard leaves the path and the mandrel as they were.
class ReadingScope {
 public:
  explicit ReadingScope(Session& session)
      : session_(session),
        emitter_(session.payout.emitter),
        file_(session.payout.file),
        payout_type_(session.payout.payout_type),
        build_up_(session.payout.build_up),
        editor_(session.payout.editor),
        payout_file_name_(session.program.payout_file_name),
        reapay_vars_(session.program.reapay_vars),
        reapay_count_(session.program.reapay_count),
        header_var_add_flag_(session.program.header_var_add_flag),
        header_lines_read_(session.program.header_lines_read),
        NOPNT_(session.mandrel.NOPNT),
        NOELEM_(session.mandrel.NOELEM),
        mandrel_file_name_(session.mandrel.mandrel_file_name),
        path_count_(session.payout.path_count),
        circuit_table_(session.payout.circuit_table),
        circuit_start_dir_(session.payout.circuit_start_dir),
        band_width_(session.payout.band_width),
        no_passes_(session.payout.no_passes) {
    const PayoutState& path = session.payout;
    // The path slots in use run up to the highest last point of the non-empty circuits: circuits
    // holding 1..100 and 101..150 give 150. Only those slots are copied, and the clamp keeps an
    // odd table entry from reaching beyond the store.
    int used = 0;
    for (int k = 1; k <= std::min(path.path_count, kCircuitCapacity); ++k) {
      const CircuitRecord& c = path.circuit_table[static_cast<std::size_t>(k)];
      if (c.count > 0) used = std::max(used, c.first + c.count - 1);
    }
    used = std::clamp(used, 0, kPathCapacity);
    xyz_.assign(&path.path_xyz[1], &path.path_xyz[1] + used);
    normal_.assign(&path.path_normal[1], &path.path_normal[1] + used);
  }
  // Runs on every return from the reading function, failures included. Whatever the caller wants
  // from the reading has to be copied out before this.
  ~ReadingScope() {
    PayoutState& payout = session_.payout;
    payout.emitter = emitter_;
    payout.file = file_;
    payout.payout_type = payout_type_;
    payout.build_up = build_up_;
    payout.editor = editor_;
    ProgramState& program = session_.program;
    program.payout_file_name = payout_file_name_;
    program.reapay_vars = reapay_vars_;
    program.reapay_count = reapay_count_;
    program.header_var_add_flag = header_var_add_flag_;
    program.header_lines_read = header_lines_read_;
    MandrelState& mandrel = session_.mandrel;
    mandrel.NOPNT = NOPNT_;
    mandrel.NOELEM = NOELEM_;
    mandrel.mandrel_file_name = mandrel_file_name_;
    payout.path_count = path_count_;
    payout.circuit_table = circuit_table_;
    payout.circuit_start_dir = circuit_start_dir_;
    payout.band_width = band_width_;
    payout.no_passes = no_passes_;
    std::copy(xyz_.begin(), xyz_.end(), &payout.path_xyz[1]);
    std::copy(normal_.begin(), normal_.end(), &payout.path_normal[1]);
  }
  // A copy would put the old values back a second time, at a moment of its own.
  ReadingScope(const ReadingScope&) = delete;
  ReadingScope& operator=(const ReadingScope&) = delete;

 private:
  Session& session_;
  EmitterState emitter_;
  PayoutFileState file_;
  int payout_type_;
  BuildUpState build_up_;
  ControlEditorState editor_;
  std::string payout_file_name_;
  std::array<std::string, kHeaderVarCapacity> reapay_vars_;
  int reapay_count_;
  int header_var_add_flag_;
  std::vector<std::string> header_lines_read_;
  int NOPNT_;
  int NOELEM_;
  std::string mandrel_file_name_;
  int path_count_;
  std::array<CircuitRecord, kCircuitCapacity + 1> circuit_table_;
  std::array<Vec3, kCircuitCapacity + 1> circuit_start_dir_;
  float band_width_;
  int no_passes_;
  std::vector<Vec3> xyz_;
  std::vector<Vec3> normal_;
};

// Asks for the two payout files. false when the user declines or cancels.
bool pick_payout_files(Session& session) {
  std::array<std::string, 2>& names = session.payout.joining_payout_names;
  for (std::size_t k = 0; k < 2; ++k) {
    session.program.payout_file_name.clear();
    int answer = 0;
    ask_yes_no(session, kMsgPickPayout[k], answer, kHelpTopic);
    if (answer != kYes) return false;
    std::string name;
    int length = 0;
    int status = 0;
    select_file(session, kPayoutOrControlFiles, 1, name, kNameCapacity, length, ".PAY", 0, status);
    if (status < 0) return false;
    // Kept in the session, where a run with kSkipQuestions finds the names without asking.
    names[k] = name;
  }
  return true;
}

// Reads payout k whole and takes its end: the fibre point and the eye point
// of its last point record, in whatever circuit the reader filled. status
// 0, the reader's failure, or -1 for a payout without a point record.
int read_payout_end(Session& session, std::size_t k, JoiningEndRecord& end) {
  // end belongs to the caller, so it outlives the restore done when scope ends on each return.
  const ReadingScope scope(session);
  session.program.payout_file_name = session.payout.joining_payout_names[k];
  session.program.reapay_count = 0;
  session.mandrel.NOPNT = 0;
  const int status = read_pay(session, kReadPayAll);
  if (status != 0) return status;
  const PayoutState& path = session.payout;
  // A reading that reports success may still leave no usable circuit, so the number is checked
  // before it serves as an index.
  if (path.path_count < 1 || path.path_count > kCircuitCapacity) return -1;
  const CircuitRecord& c = path.circuit_table[static_cast<std::size_t>(path.path_count)];
  // The fibre point and the eye point of the last record take the circuit's last two slots: first
  // = 101 and count = 50 end at 150, so the fibre is at 149 and the eye at 150. Fewer than two
  // slots hold no record.
  const int last = c.first + c.count - 1;
  if (c.count < 2 || c.first < 1 || last > kPathCapacity) return -1;
  end.payout_file_name = session.program.payout_file_name;
  end.mandrel_file_name = session.mandrel.mandrel_file_name;
  end.fibre_end = path.path_xyz[static_cast<std::size_t>(last - 1)];
  end.eye_end = path.path_xyz[static_cast<std::size_t>(last)];
  end.band_width = path.band_width;
  end.payout_type = session.payout.payout_type;
  end.hand = joining_hand(end.fibre_end, end.eye_end);
  end.elements_per_rev = session.mandrel.NOELEM;
  return 0;
}

// Enables the mandrel fields of the selected payout only. It has to be called after each change of
// selected, or the fields go on showing the old choice.
void show_selection(platform::Dialog& d, const std::array<JoiningEndRecord, 2>& ends) {
  for (std::size_t k = 0; k < 2; ++k) {
    const bool selected = ends[k].selected == 1;
    d.set_enabled(id::mandrel_file[k], selected);
    d.set_enabled(id::elements_per_rev[k], selected);
  }
}

// The start of the joining path from the first payout's end, on the
// selected payout's mandrel.
void take_joining_start(Session& session, const std::array<JoiningEndRecord, 2>& ends) {
  const JoiningEndRecord& first = ends[0];
  // The swap button keeps exactly one record selected, so if it is not the first it is the second.
  const JoiningEndRecord& chosen = ends[0].selected == 1 ? ends[0] : ends[1];
  AutoStartRecord& start = session.path.auto_start;
  start.auto_band_width = first.band_width;
  start.auto_start_x = first.fibre_end[0];
  start.auto_start_sense = first.hand;
  // The 3D window's "Path Limits" rings: per ring an unused value, X and
  // the radius.
  auto& rings = session.path.join_path_limits;
  // Cleared so that a second run does not add to the first run's rings. Each radius is one per
  // cent above that of the fibre end: 100 gives 101.
  rings.clear();
  for (const JoiningEndRecord& end : ends)
    rings.push_back({0.0, end.fibre_end[0], 1.01 * std::hypot(end.fibre_end[1], end.fibre_end[2])});
  // The ReadingScopes have ended by now, so these settings stay. The element count goes to the
  // mandrel and to the start record alike, which keeps the two equal.
  session.mandrel.NOELEM = chosen.elements_per_rev;
  start.auto_elements_per_rev = chosen.elements_per_rev;
  session.mandrel.mandrel_file_name = chosen.mandrel_file_name;
}

// The handlers hold references to session and ends, so both must outlive the returned dialog.
std::unique_ptr<platform::Dialog> make_wizard_dialog(Session& session,
                                                     std::array<JoiningEndRecord, 2>& ends) {
  auto dialog = std::make_unique<platform::Dialog>(kJoiningWizardDialog, "Joining Path Wizard ");
  platform::Dialog& d = *dialog;
  d.size = {300, 140};
  const std::array<const char*, 5> labels{"Payout File Name", "Mandrel File Name",
                                          "Axial (X) Position", "Start/End Angles",
                                          "Elements/Revolution"};
  const std::array<std::array<int, 2>, 5> rows{
      id::payout_file, id::mandrel_file, id::axial_position, id::end_angle, id::elements_per_rev};
  add_control(d, 0, ControlKind::label, "First payout", 90, 6, 95, 9);
  add_control(d, 0, ControlKind::label, "Second payout", 195, 6, 95, 9);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // Rows are 16 units apart from 18 on, so the fifth starts at 82 and clears the swap button at
    // 104. The columns start at 90 and 195, under their headings.
    const int y = 18 + 16 * static_cast<int>(r);
    add_control(d, 0, ControlKind::label, labels[r], 7, y + 2, 80, 9);
    for (std::size_t k = 0; k < 2; ++k) {
      add_control(d, rows[r][k], ControlKind::edit, "", 90 + 105 * static_cast<int>(k), y, 95, 12);
      d.at(rows[r][k]).read_only = true;
    }
  }
  add_control(d, id::swap, ControlKind::button, "Swap Mandrel Selection", 7, 104, 100, 14);
  add_control(d, id::help, ControlKind::button, "Help", 120, 120, 50, 14);
  add_control(d, platform::id_ok, ControlKind::default_button, "OK", 180, 120, 50, 14);
  add_control(d, platform::id_cancel, ControlKind::button, "Cancel", 240, 120, 50, 14);

  d.on_init = [&ends](platform::Dialog& dlg) {
    for (std::size_t k = 0; k < 2; ++k) {
      const JoiningEndRecord& end = ends[k];
      dlg.set_text(id::payout_file[k], end.payout_file_name);
      dlg.set_text(id::mandrel_file[k], end.mandrel_file_name);
      dlg.set_text(id::axial_position[k], format_real("(f0.3)", end.fibre_end[0]).value_or(""));
      dlg.set_text(id::end_angle[k], end.hand == 1 ? "+90" : "-90");
      dlg.set_text(id::elements_per_rev[k], format_int("(I0)", end.elements_per_rev).value_or(""));
    }
    ends[0].selected = 1;
    ends[1].selected = 0;
    show_selection(dlg, ends);
  };
  d.on_command = [&session, &ends](platform::Dialog& dlg, int control, int notification) {
    if (notification != platform::notify::clicked) return;
    switch (control) {
      case id::swap:
        // The second record is set from the first one's old value, so this has to come before the
        // flip: 1, 0 becomes 0, 1 and then 1, 0 again.
        ends[1].selected = ends[0].selected == 1 ? 1 : 0;
        ends[0].selected = 1 - ends[0].selected;
        show_selection(dlg, ends);
        break;
      case id::help:
        show_help_topic(session, kHelpTopic);
        break;
      case platform::id_cancel:
        dlg.end(-1);
        break;
      case platform::id_ok:
        // Only this branch writes the start to the session; Cancel ends with -1 and leaves it
        // alone.
        dlg.end(0);
        take_joining_start(session, ends);
        break;
      default:
        break;
    }
  };
  return dialog;
}

}  // namespace

// Takes the sign of the X component of the radial vector at a crossed with the way to b. With a =
// (0, 100, 0) and b = (0, 100, 50) it is 5000, so the result is -1. An eye straight out along the
// radius gives 0, which also yields -1.
int joining_hand(const Vec3& a, const Vec3& b) {
  const Vec3 n = vec::cross({0.0, a[1], a[2]}, vec::sub(b, a));
  return n[0] >= 0.0 ? -1 : 1;
}

// Returns 0 when the dialog ended with OK. A failed reading returns its own status before any
// dialog is shown; declined questions and other dialog results give -1.
int join_path_wizard_dialog_proc(Session& session, int creation_value) {
  if (creation_value != kSkipQuestions && !pick_payout_files(session)) return -1;
  std::array<JoiningEndRecord, 2> ends;
  for (std::size_t k = 0; k < 2; ++k)
    if (const int status = read_payout_end(session, k, ends[k]); status != 0) return status;
  auto dialog = make_wizard_dialog(session, ends);
  const int result = session.host.dialogs().run_modal(*dialog);
  return result == 0 ? 0 : -1;
}

}  // namespace wyndra
