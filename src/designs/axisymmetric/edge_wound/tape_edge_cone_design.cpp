#include <optional>
#include <string>
#include <string_view>

#include "base/catalogue.h"
#include "base/file_save.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "designs/axisymmetric/edge_wound/tape_cone_winding.h"
#include "designs/axisymmetric/formwiz_designers.h"
#include "designs/axisymmetric/framework/design_sheet.h"

namespace wyndra {
namespace {

constexpr int kTapeConeSheetKind = 8;
constexpr int kMsgNotPositive = 462;     // "value <=0"
constexpr int kMsgStartX = 463;          // "Start X position"
constexpr int kMsgFinishX = 465;         // "Finish X position"
constexpr int kMsgLayback = 467;         // "Tape Layback angle (degrees)"
constexpr int kMsgReadTextWindow = 437;  // "Read Wyndra Text Window for errors and warnings"
constexpr float kSmallest = 0.0001f;
constexpr float kBig = 1000000.0f;

using T = TapeConeValues;
using Row = SheetRow<T>;
using Value = DesignValue<T>;

const Row kRows[] = {
    {463, kSmallest, kBig, {&T::X0}},
    {464, kSmallest, kBig, {&T::R0}},
    {465, kSmallest, kBig, {&T::X1}},
    {466, kSmallest, kBig, {&T::R1}},
    {467, kSmallest, kBig, {&T::lambda}},
    {468, kSmallest, kBig, {&T::t}},
    {469, kSmallest, kBig, {&T::w}},
    {472, -kBig, kBig, {&T::U}},
    {473, -kBig, kBig, {&T::D}},
    {474, kSmallest, kBig, {&T::V}},
    {470, kSmallest, kBig, {nullptr, &T::Nc}},
};
const Value kRecords[] = {
    {&T::X0}, {&T::R0}, {&T::X1}, {&T::R1}, {&T::lambda},      {&T::t},
    {&T::w},  {&T::U},  {&T::D},  {&T::V},  {nullptr, &T::Nc},
};

// The tag is written blank-padded to 30 characters.
const DesignSheet<T> kSheet{
    kTapeConeSheetKind, "EDGEWND1                      ", kRows, kRecords, 0, nullptr, nullptr};

// Lists every value that allows no winding in the text window; true when
// there was none.
bool values_wind(Session& session, const T& v) {
  bool good = true;
  const auto positive = [&](double value, int label) {
    if (value > 0) return;
    console_write_msg(session, label);
    console_write_msg(session, kMsgNotPositive);
    good = false;
  };
  positive(v.R0, 464);
  positive(v.R1, 466);
  positive(v.t, 468);
  positive(v.w, 469);
  // The spiral runs from the start towards a finish beyond it.
  if (!(v.X1 > v.X0)) {
    text_window_write(session, get_message_utf8(session, kMsgFinishX) + " - " +
                                   get_message_utf8(session, kMsgStartX));
    console_write_msg(session, kMsgNotPositive);
    good = false;
  } else if (v.t > 0 && !tape_cone_winds(v)) {
    // Leaning back as far as the cone's side, the tape would lie flat.
    console_write_msg(session, kMsgLayback);
    text_window_write(session, "with the cone half angle reaches 90 degrees: the tape lies flat");
    good = false;
  }
  if (!good) warning_box_by_number(session, kMsgReadTextWindow);
  return good;
}

}  // namespace

void tape_edge_cone_design(Session& session, std::string& name, int& name_length, int& status) {
  status = -1;
  FormwizState& fw = session.designs.formwiz;
  T values;
  // The parameter file CALCULATE saves stands or falls with the run's files.
  std::optional<SaveGroup> run_files;
  const auto hand_back = [&] { name_length = static_cast<int>(name.size()); };
  for (;;) {
    formwiz_reset_fields(fw);
    add_sheet_rows(fw, values, kSheet.rows);
    fw.formwiz_option_boxes = {};
    fw.formwiz_fields_read = 0;
    fw.formwiz_kind = kSheet.kind;
    const int action = formwiz_action(run_formwiz_sheet(session));
    if (action == kActionReadParams) {
      if (!load_design_file(session, kNoQuestion, kSheet, name, values)) break;
      continue;
    }
    if (action != kActionWrite && action != kActionCalculate) break;
    read_sheet_rows(fw, values, kSheet.rows);
    if (action == kActionWrite || fw.formwiz_fields_read != 0) {
      // A cancelled choice writes nothing and shows the sheet again.
      if (!choose_par_save_name(session, name)) continue;
      if (action == kActionCalculate) run_files.emplace(session);
      if (!write_design_file(session, name, kSheet, values)) break;
      if (action == kActionWrite) continue;
    }
    if (!values_wind(session, values)) {
      run_files.reset();
      continue;
    }
    status = tape_cone_generate(session, values, design_stem(name));
    if (run_files && status >= 0 && fw.result_written) run_files->keep();
    break;
  }
  hand_back();
}

}  // namespace wyndra
