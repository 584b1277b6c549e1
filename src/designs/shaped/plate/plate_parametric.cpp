/*
 * Runs the plate sheet in a loop until the user calculates, leaves or a step fails, then hands the
 * values to plate_path. One PlateValues carries the data throughout: parameter files and the sheet
 * fill it, and it is narrowed to single precision just before the run. Two tables drive the
 * transfers, one for the sheet's rows and ranges and one for the file's records, so a new value
 * needs an entry in both.
 */
#include <string>
#include <string_view>

#include "base/question_dialog.h"
#include "base/session.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/design_values.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "designs/axisymmetric/framework/par_files.h"
#include "designs/shaped/formwiz_shaped.h"
#include "designs/shaped/plate/plate_path.h"
#include "designs/shaped/shaped_par_values.h"

namespace wyndra {
namespace {

constexpr int kPlateSheet = 12;  // formwiz_kind
constexpr std::string_view kPlateTag = "PLATES1";
constexpr int kAskSave = 165;    // "Save Plate Data?"
constexpr int kAskLoad = 200;    // "Load Existing Plate Data?"
constexpr int kMsgParFile = 94;  // "Error opening/writing PAR file"
constexpr int kYes = 1;
constexpr float kBig = 1.0e6f;

// The sheet's values: reals held as the single-precision fields give them.
struct PlateValues {
  int NPT = 0;
  int IADV = 0;
  double THETA = 0, WLREQ = 0, BWID = 0, PHITE = 0, PWID = 0, PT = 0, CLRT = 0, CLRS = 0,
         CLREND = 0, XSTART = 0;
};

using Value = DesignValue<PlateValues>;
// A table entry holds two member pointers, of which one is set: the first for a real, the second
// for an integer.
constexpr Value real(double PlateValues::*m) {
  return {m, nullptr};
}
constexpr Value integer(int PlateValues::*m) {
  return {nullptr, m};
}

const SheetRow<PlateValues> kRows[] = {
    {590, 7, 20, integer(&PlateValues::NPT)},   {591, 1, 2, integer(&PlateValues::IADV)},
    {592, -90, 90, real(&PlateValues::THETA)},  {593, 0, kBig, real(&PlateValues::WLREQ)},
    {414, 0, kBig, real(&PlateValues::BWID)},   {594, 0, kBig, real(&PlateValues::PHITE)},
    {595, 0, kBig, real(&PlateValues::PWID)},   {596, 0, kBig, real(&PlateValues::PT)},
    {597, 0, kBig, real(&PlateValues::CLRT)},   {598, 0, kBig, real(&PlateValues::CLRS)},
    {599, 0, kBig, real(&PlateValues::CLREND)}, {600, 0, kBig, real(&PlateValues::XSTART)},
};
// Reading and writing share this order, so moving an entry changes the meaning of parameter files
// already saved.
const Value kRecords[] = {
    integer(&PlateValues::NPT), integer(&PlateValues::IADV), real(&PlateValues::THETA),
    real(&PlateValues::WLREQ),  real(&PlateValues::BWID),    real(&PlateValues::PHITE),
    real(&PlateValues::PWID),   real(&PlateValues::PT),      real(&PlateValues::CLRT),
    real(&PlateValues::CLRS),   real(&PlateValues::CLREND),  real(&PlateValues::XSTART),
};

// The braces fill PlateParameters by position, so this order must match its declaration.
PlateParameters parameters_of(const PlateValues& v) {
  const auto f = [](double x) { return static_cast<float>(x); };
  return {v.NPT,     v.IADV,  f(v.THETA), f(v.WLREQ), f(v.BWID),   f(v.PHITE),
          f(v.PWID), f(v.PT), f(v.CLRT),  f(v.CLRS),  f(v.CLREND), f(v.XSTART)};
}

// Reads the parameter file named by the design: its first record is the
// tag, not checked here. False after the warning that says why.
bool read_named_file(Session& session, const std::string& name, PlateValues& values) {
  RecordReader channel;
  std::string_view tag;
  if (!open_named_par_file(name, channel) || channel.read_record(tag) != ReadStatus::ok) {
    file_warning_box(session, kMsgParFile, name);
    return false;
  }
  // The checks run only on values that were read, and the first failure ends the chain. By then
  // values may already hold what the file gave.
  return read_shaped_values<PlateValues>(session, name, channel, values, kRecords, kRows, false) &&
         values_in_sheet_ranges<PlateValues>(session, values, kRows) &&
         values_in_single_fields<PlateValues>(session, values, kRows);
}

// Writes the values as the parameter file name. False after warning 94.
bool write_values(Session& session, const std::string& name, const PlateValues& values) {
  ParWriter out(session);
  bool written = out.open(name);
  if (written) {
    out.tag(kPlateTag);
    write_par_values<PlateValues>(out, values, kRecords);
    written = out.commit();
  }
  if (!written) file_warning_box(session, kMsgParFile, name);
  return written;
}

// Asks for the name to save the values under. False after warning 94, with
// status -1.
bool choose_name(Session& session, std::string& name, int& status) {
  if (choose_par_save_name(session, name)) return true;
  warning_box_by_number(session, kMsgParFile);
  status = -1;
  return false;
}

// The run; with save set, the values are saved as the run's parameter file
// with its other files, so that a run that fails leaves the earlier one.
int calculate(Session& session, const std::string& name, const PlateValues& values, bool save) {
  // plate_path corrects p, not values: an NPT of 8 is wound as 9 while the file saved with the run
  // keeps 8.
  PlateParameters p = parameters_of(values);
  if (!save) return plate_path(session, name, p);
  // plate_path calls this once the payout files are written, and a false result makes the run
  // fail.
  return plate_path(session, name, p, [&] { return write_values(session, name, values); });
}

}  // namespace

void plate_parametric(Session& session, std::string& name, int& name_length, int batch,
                      int& status) {
  status = 0;
  PlateValues values;
  FormwizState& fw = session.designs.formwiz;
  const auto hand_back = [&] { name_length = static_cast<int>(name.size()); };
  bool save = false;
  // In batch the named file must load before the sheet is first shown.
  if (batch == 1 && !read_named_file(session, name, values)) {
    status = -1;
    return;
  }
  // Each turn rebuilds the sheet from values, so loaded or just saved values show up on the next
  // one.
  for (;;) {
    formwiz_reset_fields(fw);
    add_sheet_rows<PlateValues>(fw, values, kRows);
    fw.formwiz_fields_read = 0;
    fw.formwiz_kind = kPlateSheet;
    const int action = formwiz_action(run_formwiz_sheet(session));
    if (action == kActionReadParams) {
      // Batch reads the same named file again instead of asking for another.
      if (batch == 1) {
        if (!read_named_file(session, name, values)) {
          status = -1;
          return;
        }
        continue;
      }
      const SheetLoad loaded = load_shaped_sheet<PlateValues>(session, kAskLoad, kPlateTag, values,
                                                              kRecords, kRows, false, name);
      // The length follows the name even after a failed load; only when nothing was read does it
      // stay as it was.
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
    read_sheet_rows<PlateValues>(fw, values, kRows);
    // A calculate that leaves this count at zero goes straight to the run, without the question
    // about saving.
    if (action == kActionCalculate && fw.formwiz_fields_read == 0) break;
    int answer = 0;
    ask_yes_no(session, kAskSave, answer, 0);
    // Any answer but yes goes on to the run without saving, after the write action as well.
    if (answer != kYes) break;
    if (!choose_name(session, name, status)) {
      hand_back();
      return;
    }
    hand_back();
    // Calculate leaves the saving to the run, while the write action saves at once and returns to
    // the sheet.
    if (action == kActionCalculate) {
      save = true;
      break;
    }
    if (!write_values(session, name, values)) {
      status = 0;
      return;
    }
  }
  // plate_path gives 1 when its files are written and -1 otherwise, so success is not zero here.
  status = calculate(session, name, values, save);
  hand_back();
}

}  // namespace wyndra
