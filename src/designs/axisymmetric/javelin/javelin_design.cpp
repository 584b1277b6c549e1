#include <optional>
#include <string>
#include <string_view>

#include "base/file_kinds.h"
#include "base/file_save.h"
#include "base/named_file_warnings.h"
#include "base/question_dialog.h"
#include "base/session.h"
#include "base/text_editor.h"
#include "base/warnings.h"
#include "designs/axisymmetric/formwiz_designers.h"
#include "designs/axisymmetric/framework/design_sheet.h"
#include "designs/axisymmetric/javelin/javelin_winding.h"

namespace wyndra {
namespace {

constexpr int kJavelinSheetKind = 13;
constexpr int kMsgLoadExisting = 366;  // "Load Existing parameter Data?"
constexpr int kMsgSaveData = 165;      // "Save Plate Data?"
constexpr int kMsgViewLog = 381;       // "Errors in data, view LOG file Y/N?"
constexpr int kYes = 1;
constexpr float kBig = 1000000.0f;
constexpr float kSteepest = 89.9f;

using J = JavelinValues;
using Row = SheetRow<J>;
using Value = DesignValue<J>;

const Row kRows[] = {
    {602, 0, kBig, {&J::XS}},      {603, 0, kBig, {&J::L0}},      {604, 0, kBig, {&J::L1}},
    {605, 0, kBig, {&J::L2}},      {606, 0, kBig, {&J::L3}},      {607, 0, kBig, {&J::L4}},
    {608, 0, kBig, {&J::R1}},      {609, 0, kBig, {&J::R2}},      {610, 0, kBig, {&J::R3}},
    {611, 0, kBig, {&J::RC}},      {612, 0, kSteepest, {&J::A1}}, {613, 0, kSteepest, {&J::A2}},
    {614, 0, kSteepest, {&J::A3}}, {615, 0, kBig, {&J::BW}},      {616, 0, kBig, {&J::DW}},
    {617, 0, kBig, {&J::Mu}},
};
const Value kRecords[] = {
    {&J::XS}, {&J::L0}, {&J::L1}, {&J::L2}, {&J::L3}, {&J::L4}, {&J::R1}, {&J::R2},
    {&J::R3}, {&J::RC}, {&J::A1}, {&J::A2}, {&J::A3}, {&J::BW}, {&J::DW}, {&J::Mu},
};

const DesignSheet<J> kSheet{kJavelinSheetKind, "JAVELIN", kRows, kRecords, 0, nullptr, nullptr};

// Values from the start: zero, or the named file's in a batch run. false
// after the message of a file that does not open (82), a value that does
// not read (83, naming it) or one outside its row's range.
bool start_values(Session& session, const std::string& name, int batch, J& values) {
  values = J{};
  if (batch != 1) return true;
  RecordReader channel;
  std::string_view tag;
  if (!open_named_par_file(name, channel) || channel.read_record(tag) != ReadStatus::ok) {
    named_file_warning(session, kMsgParOpenError, name);
    return false;
  }
  return read_design_values(session, name, channel, kSheet, values) &&
         sheet_takes_values(session, kSheet, values);
}

// Saves the values after "Save Plate Data?" is answered Yes. false when the
// choice of a name or the file failed (its message given).
bool save_values(Session& session, std::string& name, const J& values, bool& saved) {
  saved = false;
  int answer = 0;
  ask_yes_no(session, kMsgSaveData, answer, 0);
  if (answer != kYes) return true;
  if (!choose_par_save_name(session, name)) {
    warning_box_by_number(session, kMsgParOpenError);
    return false;
  }
  saved = write_design_file(session, name, kSheet, values);
  return saved;
}

// The sheet until the values are to be generated: kActionCalculate, or -1
// when cancelled or a file failed. The parameter file CALCULATE saves is
// saved in run_files, which the design keeps once its payout is written.
int run_sheet(Session& session, std::string& name, int batch, J& values,
              std::optional<SaveGroup>& run_files) {
  FormwizState& fw = session.designs.formwiz;
  for (;;) {
    formwiz_reset_fields(fw);
    add_sheet_rows(fw, values, kSheet.rows);
    fw.formwiz_option_boxes = {};
    fw.formwiz_fields_read = 0;
    fw.formwiz_kind = kSheet.kind;
    const int action = formwiz_action(run_formwiz_sheet(session));
    if (action == kActionReadParams) {
      const bool read = batch == 1
                            ? start_values(session, name, batch, values)
                            : load_design_file(session, kMsgLoadExisting, kSheet, name, values);
      if (!read) return -1;
      continue;
    }
    if (action != kActionWrite && action != kActionCalculate) return -1;
    read_sheet_rows(fw, values, kSheet.rows);
    if (action == kActionCalculate && fw.formwiz_fields_read == 0) return kActionCalculate;
    bool saved = false;
    if (action == kActionCalculate) run_files.emplace(session);
    if (!save_values(session, name, values, saved)) return -1;
    // Write Param's shows the sheet again after a save; declined, it goes on
    // as CALCULATE would.
    if (action == kActionCalculate || !saved) return kActionCalculate;
  }
}

// The stem of the output files: the design name before its first full stop.
std::string base_of(const std::string& name) {
  return name.substr(0, name.find('.'));
}

}  // namespace

void javelin_design(Session& session, std::string& name, int& name_length, int batch, int& status) {
  status = 0;
  const auto hand_back = [&] { name_length = static_cast<int>(name.size()); };
  J values;
  std::optional<SaveGroup> run_files;
  for (;;) {
    if (!start_values(session, name, batch, values) ||
        run_sheet(session, name, batch, values, run_files) != kActionCalculate) {
      status = -1;
      hand_back();
      return;
    }
    if (javelin_data_errors(session, values) == 0) break;
    int answer = 0;
    ask_yes_no(session, kMsgViewLog, answer, 0);
    if (answer == kYes) view_in_text_editor(session, session.program.log_path);
  }
  hand_back();
  status = javelin_generate(session, values, base_of(name));
  if (run_files && status >= 0 && session.designs.formwiz.result_written) run_files->keep();
}

}  // namespace wyndra
