// The pipe reducer's parameter file: the tag, the fifteen field texts and
// the band pattern mode. The earlier REDUCE1 form has no C3 and is read
// only.
#include <array>
#include <string>
#include <string_view>

#include "base/record_reader.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/design_values.h"
#include "designs/axisymmetric/framework/par_files.h"
#include "designs/axisymmetric/reducer/reducer.h"
#include "mandrel/list_reader.h"

namespace wyndra {
namespace {

// Moves the reducer's inputs between field texts, parameter records and ReducerParameters. Reading
// goes through the file twice, first for the numbers and then for the texts exactly as written,
// and hands over the parameters only when both passes succeed. Texts from the dialog are parsed in
// the form their records would hold, so values can be checked before a file is written. One field
// order runs through the parameter table, the labels, the texts and the records, so a change to it
// must be made in all of them.
constexpr std::size_t kTagRecordLength = 80;
constexpr std::size_t kTextLength = 20;
constexpr int kMsgOpenError = 257;  // "Error opening file >"

std::string field_text(std::string_view record) {
  // The cut to 20 characters comes first, then trailing blanks and a carriage return go: "12.5
  // \r" gives "12.5". Leading blanks stay.
  std::string text(record.substr(0, kTextLength));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
  return text;
}

// The parameters in the order of the fields, as reals or integers.
struct ReducerField {
  // Exactly one of the two pointers is set; a non-null real selects real parsing, otherwise the
  // integer member is the target.
  double ReducerParameters::*real;
  int ReducerParameters::*integer;
};
constexpr std::array<ReducerField, kReducerFieldCount> kFields{{
    {&ReducerParameters::R1, nullptr},
    {&ReducerParameters::R2, nullptr},
    {&ReducerParameters::L1, nullptr},
    {&ReducerParameters::L2, nullptr},
    {&ReducerParameters::L3, nullptr},
    {&ReducerParameters::C1, nullptr},
    {&ReducerParameters::C2, nullptr},
    {&ReducerParameters::BW, nullptr},
    {nullptr, &ReducerParameters::MR},
    {&ReducerParameters::LW, nullptr},
    {&ReducerParameters::A1, nullptr},
    {&ReducerParameters::A2, nullptr},
    {&ReducerParameters::MU, nullptr},
    {nullptr, &ReducerParameters::NELE},
    {&ReducerParameters::C3, nullptr},
}};

bool read_numbers(ListReader& in, ReducerParameters& p, bool latest, ParReadFault& fault) {
  // The older form ends its fields at NELE, so its fifteenth record after the tag is already the
  // band pattern mode; in the newer form that is the sixteenth.
  const int fields = latest ? kReducerFieldCount : kReducerFieldCount - 1;
  for (int k = 0; k < fields; ++k) {
    const ReducerField& f = kFields[static_cast<std::size_t>(k)];
    const char* label = kReducerFieldLabels[static_cast<std::size_t>(k)];
    const bool read = f.real ? read_par_record(in, {p.*f.real}, true, fault, 0, label)
                             : read_par_record(in, {p.*f.integer}, false, fault, 0, label);
    if (!read) return false;
  }
  if (!latest) p.C3 = 0;
  return read_par_record(in, {p.band_pattern_mode}, false, fault, 0, "Band Pattern Mode");
}

}  // namespace

void read_reducer_file(Session& session, const std::string& name, std::string_view,
                       ReducerParameters& parameters,
                       std::array<std::string, kReducerFieldCount>& texts, int& status) {
  // Failure is the standing result until the last line, so each early return reports it. By then
  // the texts are cleared or partly filled, while the parameters are still the caller's.
  status = -1;
  texts.fill({});
  RecordReader channel;
  std::string_view record;
  if (!open_named_par_file(name, channel) || channel.read_record(record) != ReadStatus::ok) {
    text_window_write(session, par_read_error_text(session, name));
    return;
  }
  const std::string tag(record.substr(0, kTagRecordLength));
  // Only the start of the record is compared, and the file's own tag, not the caller's argument,
  // decides which form is read.
  const bool latest = tag.starts_with("REDUCE2");
  if (!latest && !tag.starts_with("REDUCE1")) {
    console_write_msg(session, kMsgParWrongType);
    return;
  }
  // Starting from the caller's values keeps what the file doesn't hold, such as wind_kind.
  ReducerParameters read = parameters;
  {
    ListReader in(channel);
    ParReadFault fault;
    if (!read_numbers(in, read, latest, fault)) {
      report_par_read_fault(session, name, fault);
      return;
    }
  }
  // The texts as they stand in the file, after the tag.
  channel.close();
  // The number pass has consumed the records, so the file is opened afresh and its tag record
  // skipped; the next record is R1.
  if (!open_named_par_file(name, channel) || channel.read_record(record) != ReadStatus::ok) {
    text_window_write(session, par_read_error_text(session, name));
    return;
  }
  const int count = latest ? kReducerFieldCount : kReducerFieldCount - 1;
  for (int k = 0; k < count; ++k) {
    if (channel.read_record(record) != ReadStatus::ok) {
      text_window_write(session, par_read_error_text(session, name));
      return;
    }
    texts[static_cast<std::size_t>(k)] = field_text(record);
  }
  // Matches the zero C3 set with the numbers.
  if (!latest) texts.back() = "0.0";
  parameters = read;
  status = 0;
}

bool reducer_parameters_of(Session& session,
                           const std::array<std::string, kReducerFieldCount>& texts, int mode_index,
                           ReducerParameters& parameters) {
  // Parsing fills a copy, so a bad field late in the list leaves the caller's parameters
  // untouched.
  ReducerParameters p = parameters;
  for (std::size_t k = 0; k < kFields.size(); ++k) {
    // The text as its record holds it.
    std::string_view text = std::string_view(texts[k]).substr(0, kTextLength);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    const ReducerField& f = kFields[k];
    const bool read =
        f.real ? parse_list_real(text, p.*f.real) : parse_list_integer(text, p.*f.integer);
    if (read) continue;
    std::string label = kReducerFieldLabels[k];
    while (!label.empty() && label.back() == ' ') label.pop_back();
    // The first unreadable field ends the check, so one message appears per attempt.
    show_error_text(session, label + ": \"" + std::string(text) +
                                 (f.real ? "\" is not a number" : "\" is not a whole number"));
    return false;
  }
  p.band_pattern_mode = mode_index;
  parameters = p;
  return true;
}

bool write_reducer_file(Session& session, const std::string& name,
                        const std::array<std::string, kReducerFieldCount>& texts, int mode_index) {
  ParWriter out(session);
  if (!out.open(name)) {
    file_warning_box(session, kMsgOpenError, name);
    return false;
  }
  out.tag("REDUCE2");
  for (const std::string& text : texts) {
    // Cutting before stripping blanks matches the parsing above: three leading blanks and 20
    // digits keep 17 digits in both.
    std::string_view value = std::string_view(text).substr(0, kTextLength);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    out.text(value);
  }
  out.integer(mode_index);
  // Success is reported only once the commit has gone through; a failed commit shows the same
  // message as a failed open.
  if (out.commit()) return true;
  file_warning_box(session, kMsgOpenError, name);
  return false;
}

}  // namespace wyndra
