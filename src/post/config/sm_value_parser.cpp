/*
 * Turns the text after a key's "=" into a value for the variable its record points at.
 * parse_sm_value branches on the record's type: numbers are parsed into a local first, texts go to
 * store_text, and edit formats must first get through format_accepted, which tries them out with
 * trial_write. The checks come before the first store, which is what leaves variable and record
 * untouched on a failure.
 */
#include "post/config/sm_value_parser.h"

#include <string>

#include "base/edit_format.h"
#include "base/free_form.h"
#include "base/session.h"
#include "post/config/sm_diagnostics.h"
#include "post/config/sm_text.h"

namespace wyndra {
namespace {

constexpr std::size_t kTrialFieldLength = 30;

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The format writes the sample into one record of 30 characters.
bool trial_write(std::string_view format, FormatValue sample) {
  const auto compiled = EditFormat::compile(format);
  if (!compiled) return false;
  std::string out;
  const FormatValue values[] = {sample};
  if (!compiled->write(out, values)) return false;
  // A line break in the output means the format spread over more than one record, so it is refused
  // even when short.
  return out.size() <= kTrialFieldLength && out.find('\n') == std::string::npos;
}

// Which of the three edit-format flags (F/G, I, A) a format in parentheses
// needs, and whether a sample of that kind writes through it.
bool format_accepted(const SmVariable& record, std::string_view value) {
  // substr(1) skips the opening parenthesis, which the caller has checked. Only this copy is upper
  // case: "(f8.3)" counts as an F format and is stored as typed.
  const std::string inside = upper(value.substr(1));
  // The format's own length serves as the sample number: "(F8.3)" has 6 characters, so 6.0 is
  // written.
  const int length = static_cast<int>(value.size());
  if (inside.starts_with("F") || inside.starts_with("G") || inside.starts_with("SPF"))
    return record.format_flags[0] == 1 && trial_write(value, static_cast<double>(length));
  if (inside.starts_with("I") || inside.starts_with("SPI"))
    return record.format_flags[1] == 1 && trial_write(value, length);
  if (inside.starts_with("A")) return record.format_flags[2] == 1 && trial_write(value, "T");
  return false;
}

void store_text(SmVariable& record, std::string_view value) {
  // A text length of zero or less stores an empty text.
  const std::string_view text = trim_right(value).substr(
      0, static_cast<std::size_t>(record.text_length > 0 ? record.text_length : 0));
  if (auto* variable = std::get_if<std::string*>(&record.bound)) **variable = std::string(text);
  record.value_text = std::string(text.substr(0, kSmValueTextLength));
}

}  // namespace

void parse_sm_value(Session& session, SmVariable& record, std::string_view value, int& errors) {
  const std::string assignment = record.name + "=" + std::string(value);
  switch (record.type) {
    case SmType::real: {
      double number = 0.0;
      if (parse_free_form(value, number) != ReadStatus::ok) {
        sm_diagnostic(session, kSmInvalidReal, assignment, errors);
        return;
      }
      if (auto* variable = std::get_if<double*>(&record.bound)) **variable = number;
      // The record keeps the spelling it was given: "1.50" stays "1.50" and is not reformatted.
      record.value_text = std::string(value.substr(0, kSmValueTextLength));
      return;
    }
    case SmType::integer: {
      int number = 0;
      if (parse_free_form(value, number) != ReadStatus::ok) {
        sm_diagnostic(session, kSmInvalidInteger, assignment, errors);
        return;
      }
      if (auto* variable = std::get_if<int*>(&record.bound)) **variable = number;
      record.value_text = std::string(value.substr(0, kSmValueTextLength));
      return;
    }
    case SmType::text:
      break;
  }
  const bool format_key =
      record.format_flags[0] == 1 || record.format_flags[1] == 1 || record.format_flags[2] == 1;
  if (format_key) {
    const std::string_view trimmed = trim_right(value);
    // The size test comes first because front and back need a non-empty text.
    if (trimmed.size() < 2 || trimmed.front() != '(' || trimmed.back() != ')') {
      sm_diagnostic(session, kSmInvalidInteger, assignment, errors);
      return;
    }
    if (!format_accepted(record, trimmed)) {
      sm_diagnostic(session, kSmFormatTypeInvalid, assignment, errors);
      return;
    }
  }
  store_text(record, value);
}

}  // namespace wyndra
