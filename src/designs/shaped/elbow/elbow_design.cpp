/*
 * Runs the elbow design dialogue: it shows a parameter sheet, loads or saves the values as a
 * parameter file, and hands them to elbow_calculate for winding. One ElbowValues object carries
 * the data through every pass of the loop, filled by a file load or by the sheet. Two tables drive
 * this, one for the sheet's rows and one for the file's records. A calculation leaves the loop; a
 * load, a plain save, refused values or a cancelled name bring the sheet back.
 */
#include <optional>
#include <string>
#include <string_view>

#include "base/file_save.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/design_values.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "designs/axisymmetric/framework/par_files.h"
#include "designs/shaped/elbow/elbow_winding.h"
#include "designs/shaped/formwiz_shaped.h"
#include "designs/shaped/shaped_par_values.h"

namespace wyndra {
namespace {

constexpr int kElbowSheet = 5;  // formwiz_kind
constexpr std::string_view kElbowTag = "ELBOW0";
constexpr int kTagWidth = 80;
constexpr float kBig = 1.0e6f;

using Value = DesignValue<ElbowValues>;
// Exactly one of the two member pointers is set, so the non-null one tells whether the field is a
// double or an int.
constexpr Value real(double ElbowValues::*m) {
  return {m, nullptr};
}
constexpr Value integer(int ElbowValues::*m) {
  return {nullptr, m};
}

// These limits are wider than check_elbow_values in places: an NPR of 50 lies within 5 to 99999
// but is refused there, where 10 to 40 holds.
const SheetRow<ElbowValues> kRows[] = {
    {550, 0, kBig, real(&ElbowValues::R)},
    {557, 0, kBig, real(&ElbowValues::Rb)},
    {427, 1.0f, 90.01f, real(&ElbowValues::bend)},
    {558, 0, kBig, real(&ElbowValues::L)},
    {559, -kBig, kBig, real(&ElbowValues::Xw)},
    {188, 5, 99999, integer(&ElbowValues::NPR)},
    {414, 0, kBig, real(&ElbowValues::band_width)},
    {560, 1, 3, integer(&ElbowValues::clearance_method)},
    {561, 0, kBig, real(&ElbowValues::clearance)},
    {413, 0, kBig, real(&ElbowValues::mu)},
    {425, 0, kBig, real(&ElbowValues::theta_w)},
    {416, -1, 1, integer(&ElbowValues::direction)},
    {498, 0, kBig, real(&ElbowValues::phase)},
    {562, 0, kBig, real(&ElbowValues::end_dwell)},
};
// Saving and loading share this table, so reordering it would misread parameter files already
// saved.
const Value kRecords[] = {
    real(&ElbowValues::R),          real(&ElbowValues::Rb),
    real(&ElbowValues::bend),       real(&ElbowValues::L),
    real(&ElbowValues::Xw),         integer(&ElbowValues::NPR),
    real(&ElbowValues::band_width), integer(&ElbowValues::clearance_method),
    real(&ElbowValues::clearance),  real(&ElbowValues::mu),
    real(&ElbowValues::theta_w),    integer(&ElbowValues::direction),
    real(&ElbowValues::phase),      real(&ElbowValues::end_dwell),
};

// Saves the values under a name the user chooses. False when the user
// cancelled (nothing written); status -1 after warning 82 when the file
// could not be made or written.
bool save_values(Session& session, std::string& name, const ElbowValues& values, int& status) {
  if (!choose_par_save_name(session, name)) return false;
  ParWriter out(session);
  std::string tag(kElbowTag);
  // Pads the 6 characters of the tag with 74 blanks.
  tag.resize(kTagWidth, ' ');
  bool written = out.open(name);
  if (written) {
    out.tag(tag);
    write_par_values<ElbowValues>(out, values, kRecords);
    written = out.commit();
  }
  if (!written) {
    warning_beep(session);
    file_warning_box(session, kMsgParOpenError, name);
    status = -1;
  }
  return written;
}

}  // namespace

void elbow_design(Session& session, std::string& name, int& name_length, int, int& status) {
  FormwizState& fw = session.designs.formwiz;
  session.payout.emitter.settings.clearance_mode_word = 2;
  status = 0;
  ElbowValues values;
  // The parameter file CALCULATE saves stands or falls with the run's files.
  std::optional<SaveGroup> run_files;
  const auto hand_back = [&] { name_length = static_cast<int>(name.size()); };
  for (;;) {
    formwiz_reset_fields(fw);
    // Refilled from values on each pass, so entries survive a refusal or a cancelled save.
    add_sheet_rows<ElbowValues>(fw, values, kRows);
    fw.formwiz_fields_read = 0;
    fw.formwiz_kind = kElbowSheet;
    const int action = formwiz_action(run_formwiz_sheet(session));
    if (action == kActionReadParams) {
      const SheetLoad loaded = load_shaped_sheet<ElbowValues>(session, kNoQuestion, kElbowTag,
                                                              values, kRecords, kRows, true, name);
      if (loaded != SheetLoad::kNothingRead) hand_back();
      if (loaded == SheetLoad::kFailed) {
        status = -1;
        return;
      }
      continue;
    }
    if (action != kActionWrite && action != kActionCalculate) {
      status = -1;
      return;
    }
    read_sheet_rows<ElbowValues>(fw, values, kRows);
    if (check_elbow_values(session, values) > 0) {
      text_window_write(session, "Parameters listed above have data errors");
      warning_beep(session);
      continue;
    }
    // Nothing was read from the sheet, so no save is needed and the current name serves.
    if (action == kActionCalculate && fw.formwiz_fields_read == 0) break;
    // Opened before the save so that the parameter file joins the group; a plain write has no
    // group.
    if (action == kActionCalculate) run_files.emplace(session);
    if (!save_values(session, name, values, status)) {
      // A negative status means the save failed; otherwise the user cancelled, and the group must
      // not linger over a later plain write.
      if (status < 0) return;
      run_files.reset();
      continue;
    }
    hand_back();
    if (action == kActionCalculate) break;
  }
  status = elbow_calculate(session, name, values);
  if (run_files && status >= 0 && fw.result_written) run_files->keep();
  // The exit without a save skipped this update.
  hand_back();
}

}  // namespace wyndra
