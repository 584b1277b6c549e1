#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/design_sheet.h"
#include "designs/axisymmetric/framework/design_values.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "designs/axisymmetric/framework/par_files.h"

namespace wyndra {

// Reads a shaped design's values, one free-form read each, from a parameter
// file (named file) open after its tag. A value that is missing or does not
// read is refused naming the file, its record (the tag is record 1) and the
// row that shows it (after the warning beep when beep is set); false then.
template <class V>
bool read_shaped_values(Session& session, std::string_view file, RecordReader& channel, V& values,
                        std::span<const DesignValue<V>> records, std::span<const SheetRow<V>> rows,
                        bool beep) {
  ListReader in(channel);
  int status = 0;
  const int count = read_par_values(in, values, records, status);
  if (count == static_cast<int>(records.size())) return true;
  if (beep) warning_beep(session);
  report_par_read_fault(session, file, par_read_fault(in, records, rows, count, status));
  return false;
}

enum class SheetLoad { kNothingRead, kRead, kFailed };

// Lets the user pick a parameter file of the design (asking question first,
// kNoQuestion for none) and reads its values for the sheet. A cancelled
// choice empties the sheet; a declined question, a file of another design
// (already reported) or a first record that does not read leave it as it was. Once a file of the
// design is open its name is taken, whether its values read or not. Values
// outside the ranges of the sheet's rows are refused as typed ones are,
// named by the row's label.
template <class V>
SheetLoad load_shaped_sheet(Session& session, int question, std::string_view tag, V& values,
                            std::span<const DesignValue<V>> records,
                            std::span<const SheetRow<V>> rows, bool beep, std::string& name) {
  RecordReader channel;
  std::string chosen;
  int length = 0;
  int opened = 0;
  int index = 0;
  const std::string_view tags[] = {tag};
  open_par_file(session, question, tags, chosen, length, channel, opened, index);
  if (opened < 0) {
    values = V{};
    return SheetLoad::kNothingRead;
  }
  if (opened != 0 || index == 0) {
    if (opened > 1) report_par_read_error(session, chosen);
    return SheetLoad::kNothingRead;
  }
  name = chosen;
  return read_shaped_values<V>(session, chosen, channel, values, records, rows, beep) &&
                 values_in_sheet_ranges(session, values, rows) &&
                 values_in_single_fields(session, values, rows)
             ? SheetLoad::kRead
             : SheetLoad::kFailed;
}

}  // namespace wyndra
