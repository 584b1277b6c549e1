#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/file_save.h"
#include "base/session.h"
#include "base/single_field.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/design_values.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "designs/axisymmetric/framework/par_files.h"

namespace wyndra {

// A value of a design's file that no row of its sheet shows (an option
// box's flag): the name its refusals give it and the whole numbers it holds.
template <class V>
struct NamedValue {
  std::string_view name;
  int lower;
  int upper;
  int V::*value;
};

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
  // The values records[i] (by i) before which an older file may end, besides
  // the optional tail; and what the values a file may lack are set to
  // before it is read (empty: they keep what the sheet held). Only the end
  // of the file stops the reading there: a value present but unreadable is
  // refused as any other.
  std::span<const std::size_t> older_files_end_before;
  std::function<void(V&)> before_reading;
  // Whether row n (from 1) is in use for the values (empty: every row): the
  // range of a row the sheet does not offer is not held against a file.
  std::function<bool(const V&, int)> row_in_use;
  // The values of the file that no row shows, by name and range.
  std::span<const NamedValue<V>> named;
};

// The label of the sheet row that shows a value, 0 when none does.
template <class V>
int label_of_value(std::span<const SheetRow<V>> rows, const DesignValue<V>& value) {
  for (const SheetRow<V>& row : rows)
    if (row.value.real == value.real && row.value.integer == value.integer) return row.label;
  return 0;
}

// The name a refusal gives a value no row shows; empty when it has none.
template <class V>
std::string_view name_of_value(std::span<const NamedValue<V>> named, const DesignValue<V>& value) {
  if (value.integer == nullptr) return {};
  for (const NamedValue<V>& n : named)
    if (n.value == value.integer) return n.name;
  return {};
}

// Where the values stopped: the value records[count] that did not read
// with the status of its read, named by its row's label, else by its name
// among named.
template <class V>
ParReadFault par_read_fault(const ListReader& in, std::span<const DesignValue<V>> records,
                            std::span<const SheetRow<V>> rows, int count, int status,
                            std::span<const NamedValue<V>> named = {}) {
  ParReadFault fault;
  fault.record = in.record_number() + (status == kReadEnd ? 1 : 0);
  if (count < 0 || count >= static_cast<int>(records.size())) return fault;
  const DesignValue<V>& value = records[static_cast<std::size_t>(count)];
  fault.label = label_of_value(rows, value);
  if (fault.label == 0) fault.name = std::string(name_of_value(named, value));
  if (status != kReadEnd)
    fault.kind = in.beyond_range() ? ParValueFault::beyond_range
                 : value.real      ? ParValueFault::not_a_number
                                   : ParValueFault::not_a_whole_number;
  return fault;
}

// Whether an older file may end before records[index]: the end of the file
// there keeps the defaults of the values it lacks.
template <class V>
bool older_file_may_end_before(const DesignSheet<V>& sheet, std::size_t index) {
  const auto& ends = sheet.older_files_end_before;
  return index + static_cast<std::size_t>(sheet.optional_tail) >= sheet.records.size() ||
         std::find(ends.begin(), ends.end(), index) != ends.end();
}

// Reads the values of a parameter file open after its tag. False when a
// required value is missing or does not read; fault then says where.
template <class V>
bool read_design_values(RecordReader& channel, const DesignSheet<V>& sheet, V& values,
                        ParReadFault& fault) {
  ListReader in(channel);
  if (sheet.before_reading) sheet.before_reading(values);
  int status = 0;
  const int count = read_par_values(in, values, sheet.records, status);
  if (count >= static_cast<int>(sheet.records.size())) return true;
  // A file that ends early is an older one; a value that is there but does
  // not read would wind another part.
  if (status == kReadEnd && older_file_may_end_before(sheet, static_cast<std::size_t>(count)))
    return true;
  fault = par_read_fault(in, sheet.records, sheet.rows, count, status, sheet.named);
  return false;
}

// The same, refusing the file (named file) that does not read with its
// fault named.
template <class V>
bool read_design_values(Session& session, std::string_view file, RecordReader& channel,
                        const DesignSheet<V>& sheet, V& values) {
  ParReadFault fault;
  if (read_design_values(channel, sheet, values, fault)) return true;
  report_par_read_fault(session, file, fault);
  return false;
}

// Whether the values a parameter file gave lie in the ranges the sheet puts
// on its rows, as if they had been typed in; the sheet's message, named by
// the row's label, for the first that does not. A design that runs from a
// file takes no value the sheet would refuse.
template <class V>
bool values_in_sheet_ranges(Session& session, const V& values, std::span<const SheetRow<V>> rows,
                            const std::function<bool(const V&, int)>& row_in_use = {}) {
  int number = 0;
  for (const SheetRow<V>& row : rows) {
    if (row_in_use && !row_in_use(values, ++number)) continue;
    const bool in_range =
        row.value.real
            ? sheet_real_in_range(session, row.label, static_cast<float>(values.*row.value.real),
                                  row.lower, row.upper)
            : sheet_integer_in_range(session, row.label, values.*row.value.integer, row.lower,
                                     row.upper);
    if (!in_range) return false;
  }
  return true;
}

// The sheet holds its reals in single-precision fields: a value of a file
// that one cannot hold as itself (a band width of 1e-300 would be 0) is
// refused by its row's label; false then.
template <class V>
bool values_in_single_fields(Session& session, const V& values, std::span<const SheetRow<V>> rows,
                             const std::function<bool(const V&, int)>& row_in_use = {}) {
  int number = 0;
  for (const SheetRow<V>& row : rows) {
    if (row_in_use && !row_in_use(values, ++number)) continue;
    if (row.value.real &&
        !single_field_takes(session, sheet_label(session, row.label), values.*row.value.real))
      return false;
  }
  return true;
}

// Whether a parameter file's values are ones the sheet takes: each row's
// value in its range and held by its field as itself, each named value in
// its range; the refusal of the first that is not.
template <class V>
bool sheet_takes_values(Session& session, const DesignSheet<V>& sheet, const V& values) {
  if (!values_in_sheet_ranges(session, values, sheet.rows, sheet.row_in_use)) return false;
  for (const NamedValue<V>& n : sheet.named)
    if (!named_integer_in_range(session, n.name, values.*n.value, n.lower, n.upper)) return false;
  return values_in_single_fields(session, values, sheet.rows, sheet.row_in_use);
}

// Reads the named parameter file of a batch run: record 1 is skipped, the
// batch run has identified it. False after message 83, naming the value
// that did not read, or the record 1 that is missing; the values read are
// held to the sheet's ranges as typed values are.
template <class V>
bool read_batch_design(Session& session, std::string_view name, const DesignSheet<V>& sheet,
                       V& values) {
  RecordReader channel;
  std::string_view tag;
  if (!open_named_par_file(name, channel) || channel.read_record(tag) != ReadStatus::ok) {
    report_par_read_error(session, name);
    return false;
  }
  return read_design_values(session, name, channel, sheet, values) &&
         sheet_takes_values(session, sheet, values);
}

// Saves the values as the parameter file name. False after message 82 (the
// file cannot be made) or 91 (it could not be written); the earlier file of
// that name is then kept.
template <class V>
bool write_design_file(Session& session, const std::string& name, const DesignSheet<V>& sheet,
                       const V& values) {
  ParWriter out(session);
  if (!out.open(name)) {
    file_warning_box(session, kMsgParOpenError, name);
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
// after message 83 when the file chosen did not read, or the sheet's message
// for a value outside its row's range.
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
  return read_design_values(session, chosen, channel, sheet, values) &&
         sheet_takes_values(session, sheet, values);
}

// Shows the sheet until the user calculates or leaves it: Read Param's
// loads a file (refused, after the sheet's message, when a value lies outside
// its row's range), Write Param's saves one, CALCULATE saves (when the sheet took
// a value) and returns kActionCalculate with the values. A cancelled file
// dialog writes nothing and shows the sheet again. Returns -1 after Cancel
// or a file that does not read (83), cannot be made (82) or written (91).
// The parameter file CALCULATE saves belongs to the run: it is saved in
// run_files, opened here, which the design keeps once its result is written
// (a run that fails puts the earlier file back).
template <class V>
int run_design_sheet(Session& session, const DesignSheet<V>& sheet, V& values, std::string& name,
                     std::optional<SaveGroup>& run_files) {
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
      const ParPick picked = pick_sheet_par_file(session, sheet.tag, channel, name);
      if (picked == ParPick::cancelled) {
        values = V{};
        continue;
      }
      if (picked == ParPick::refused) return -1;
      if (!read_design_values(session, name, channel, sheet, values)) return -1;
      if (!sheet_takes_values(session, sheet, values)) return -1;
      continue;
    }
    if (action != kActionWrite && action != kActionCalculate) return -1;
    read_sheet_rows(fw, values, sheet.rows);
    if (sheet.after_sheet) sheet.after_sheet(values, fw.formwiz_option_boxes);
    if (action == kActionCalculate && fw.formwiz_fields_read == 0) return kActionCalculate;
    if (!choose_par_save_name(session, name)) continue;
    if (action == kActionCalculate) run_files.emplace(session);
    if (!write_design_file(session, name, sheet, values)) return -1;
    if (action == kActionCalculate) return kActionCalculate;
  }
}

}  // namespace wyndra
