#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "base/session.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/design_values.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "designs/axisymmetric/framework/par_files.h"

namespace wyndra {

// A design's parameter sheet and parameter file.
template <class V>
struct DesignSheet {
  int kind = 0;  // formwiz_kind
  std::string_view tag;
  std::span<const SheetRow<V>> rows;
  std::span<const DesignValue<V>> records;  // the file's values after the tag
  int optional_tail = 0;                    // values at the end of records that older files lack
  // The option boxes to preset from the values, and what the design takes
  // over after the sheet (both may be empty).
  std::function<std::array<int, 3>(const V&)> presets;
  std::function<void(V&, const std::array<int, 3>&)> after_sheet;
  // A reader of its own for files whose optional values are not all at the
  // end (empty: the records in order, with the optional tail).
  std::function<bool(ListReader&, V&)> read;
  // Whether row n (from 1) is in use for the values (empty: every row): the
  // range of a row the sheet does not offer is not held against a file.
  std::function<bool(const V&, int)> row_in_use;
};

// Reads the values of a parameter file open after its tag. False when a
// required value is missing or does not read.
template <class V>
bool read_design_values(RecordReader& channel, const DesignSheet<V>& sheet, V& values) {
  ListReader in(channel);
  if (sheet.read) return sheet.read(in, values);
  int status = 0;
  const int count = read_par_values(in, values, sheet.records, status);
  const int required = static_cast<int>(sheet.records.size()) - sheet.optional_tail;
  if (count == static_cast<int>(sheet.records.size())) return true;
  return count >= required && status == kReadEnd;
}

// Whether the values a parameter file gave lie in the ranges the sheet puts
// on its rows, as if they had been typed in; the sheet's message for the
// first that does not. A design that runs from a file takes no value the
// sheet would refuse.
template <class V>
bool values_in_sheet_ranges(Session& session, const V& values, std::span<const SheetRow<V>> rows,
                            const std::function<bool(const V&, int)>& row_in_use = {}) {
  int number = 0;
  for (const SheetRow<V>& row : rows) {
    if (row_in_use && !row_in_use(values, ++number)) continue;
    const bool in_range =
        row.value.real
            ? sheet_real_in_range(session, static_cast<float>(values.*row.value.real), row.lower,
                                  row.upper)
            : sheet_integer_in_range(session, values.*row.value.integer, row.lower, row.upper);
    if (!in_range) return false;
  }
  return true;
}

// Reads the named parameter file of a batch run: record 1 is skipped, the
// batch run has identified it.
template <class V>
bool read_batch_design(std::string_view name, const DesignSheet<V>& sheet, V& values) {
  RecordReader channel;
  if (!open_named_par_file(name, channel)) return false;
  std::string_view tag;
  if (channel.read_record(tag) != ReadStatus::ok) return false;
  return read_design_values(channel, sheet, values);
}

// Saves the values as the parameter file name. False after message 82 (the
// file cannot be made) or 91 (it could not be written); the earlier file of
// that name is then kept.
template <class V>
bool write_design_file(Session& session, const std::string& name, const DesignSheet<V>& sheet,
                       const V& values) {
  ParWriter out(session);
  if (!out.open(name)) {
    warning_box_by_number(session, kMsgParOpenError);
    return false;
  }
  out.tag(sheet.tag);
  write_par_values(out, values, sheet.records);
  if (out.commit()) return true;
  file_warning_box(session, kMsgParWriteError, name);
  return false;
}

// Read Param's of a design that runs its own sheet: the file of the sheet's
// tag, chosen after the question (kNoQuestion for none). Leaves the values
// read, or the defaults when no file was chosen or it was refused; false
// after message 83 when the file chosen did not read.
template <class V>
bool load_design_file(Session& session, int question, const DesignSheet<V>& sheet,
                      std::string& name, V& values) {
  RecordReader channel;
  int status = 0;
  int index = 0;
  int length = 0;
  std::string chosen;
  const std::string_view tags[] = {sheet.tag};
  open_par_file(session, question, tags, chosen, length, channel, status, index);
  values = V{};
  if (status != 0 || index == 0) return true;
  name = chosen;
  if (read_design_values(channel, sheet, values)) return true;
  warning_box_by_number(session, kMsgParReadError);
  return false;
}

// Shows the sheet until the user calculates or leaves it: Read Param's
// loads a file (refused, after the sheet's message, when a value lies outside
// its row's range), Write Param's saves one, CALCULATE saves (when the sheet took
// a value) and returns kActionCalculate with the values. A cancelled file
// dialog writes nothing and shows the sheet again. Returns -1 after Cancel
// or a file that does not read (83), cannot be made (82) or written (91).
template <class V>
int run_design_sheet(Session& session, const DesignSheet<V>& sheet, V& values, std::string& name) {
  FormwizState& fw = session.designs.formwiz;
  for (;;) {
    formwiz_reset_fields(fw);
    add_sheet_rows(fw, values, sheet.rows);
    fw.formwiz_option_boxes = sheet.presets ? sheet.presets(values) : std::array<int, 3>{};
    fw.formwiz_fields_read = 0;
    fw.formwiz_kind = sheet.kind;
    const int action = formwiz_action(run_formwiz_sheet(session));
    if (action == kActionReadParams) {
      RecordReader channel;
      int status = 0;
      int index = 0;
      int length = 0;
      std::string chosen;
      const std::string_view tags[] = {sheet.tag};
      open_par_file(session, kNoQuestion, tags, chosen, length, channel, status, index);
      if (status < 0) {
        values = V{};
        continue;
      }
      name = chosen;
      if (status != 0 || index == 0 || !read_design_values(channel, sheet, values)) {
        warning_box_by_number(session, kMsgParReadError);
        return -1;
      }
      if (!values_in_sheet_ranges(session, values, sheet.rows, sheet.row_in_use)) return -1;
      continue;
    }
    if (action != kActionWrite && action != kActionCalculate) return -1;
    read_sheet_rows(fw, values, sheet.rows);
    if (sheet.after_sheet) sheet.after_sheet(values, fw.formwiz_option_boxes);
    if (action == kActionCalculate && fw.formwiz_fields_read == 0) return kActionCalculate;
    if (!choose_par_save_name(session, name)) continue;
    if (!write_design_file(session, name, sheet, values)) return -1;
    if (action == kActionCalculate) return kActionCalculate;
  }
}

}  // namespace wyndra
