/*
 * Builds a record by appending each value to one string in the layout its kind calls for, then
 * writes it as a line of the session's log.
 */
#include "base/log_record.h"

#include <string>

#include "base/session.h"

namespace wyndra {

std::string list_directed_record(std::string_view text, std::initializer_list<FormatValue> values) {
  // Both formats are compiled once, on the first call, and reused after that.
  static const std::optional<EditFormat> integer_field = EditFormat::compile("(I12)");
  static const std::optional<EditFormat> real_field = EditFormat::compile("(G25.16)");
  std::string line = " ";
  line += text;
  for (const FormatValue& v : values) {
    if (v.kind() == FormatValue::Kind::integer) {
      (*integer_field)(line, v.integer());
    } else if (v.kind() == FormatValue::Kind::real) {
      (*real_field)(line, v.real());
    } else {
      // A text value follows one blank at its own length, unpadded.
      line += ' ';
      line += v.text();
    }
  }
  return line;
}

void log_record(Session& session, std::string_view text,
                std::initializer_list<FormatValue> values) {
  session.program.log.write_line(list_directed_record(text, values));
}

}  // namespace wyndra
