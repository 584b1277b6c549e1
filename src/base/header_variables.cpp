/*
 * Keeps a table of "$KEY=value" text lines in the session and finds values in it by key. Lines
 * enter through store, whether they are handed over whole, built from a template or read from a
 * record channel, so one set of rules covers cutting, duplicate keys and a full table. A lookup
 * scans the lines in order, takes the first match and, for a number, converts it as a double
 * through the free-form reader, rounding afterwards for an integer. One integer lookup works on
 * lines given by its caller instead of the table.
 */
#include "base/header_variables.h"

#include <algorithm>
#include <optional>
#include <span>

#include "base/free_form.h"
#include "base/record_reader.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/text_output.h"

namespace wyndra {
namespace {

constexpr std::size_t kEntryLength = kHeaderVarLength;
// Longer than a table entry, so header_lines_read can keep text that the stored entry has lost.
constexpr std::size_t kReadLength = 132;  // longest "$" line read from a file
constexpr std::size_t kValueLength = 30;  // longest value text a lookup returns

// Position of the last character that is neither blank nor NUL; at least 1.
std::size_t significant_length(std::string_view line) {
  std::size_t n = line.size();
  while (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\0')) --n;
  return std::max<std::size_t>(n, 1);
}

// The entry's value text, or nullopt when the entry's key differs.
std::optional<std::string_view> value_of(std::string_view entry, std::string_view key) {
  const std::size_t dollar = entry.find('$');
  const std::size_t equals = entry.find('=');
  // The first "=" ends the key, so a value may contain more of them: "$A=B=C" has the key "A" and
  // the value "B=C".
  if (dollar == std::string_view::npos || equals == std::string_view::npos || equals < dollar)
    return std::nullopt;
  // The comparison is exact: case and blanks count, so "$MD =5" is not found under "MD".
  if (entry.substr(dollar + 1, equals - dollar - 1) != key) return std::nullopt;
  std::string_view value = entry.substr(equals + 1);
  value = value.substr(0, value.find('\0'));
  // Cutting comes before trimming, so leading blanks use up part of the 30 characters: after five
  // blanks at most 25 characters of value are left.
  value = value.substr(0, kValueLength);
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  return value;
}

// The value text of the first of the lines with this key; nullopt when absent.
std::optional<std::string_view> find_value(std::span<const std::string> lines,
                                           std::string_view key) {
  // The first line with the key decides even when its value is empty; a later duplicate is not
  // tried.
  for (const std::string& line : lines)
    if (const auto value = value_of(line, key)) return value;
  return std::nullopt;
}

// Looks at the reapay_count entries in use, not at the rest of the array. The view returned points
// into an entry, so it must be used before that entry is stored over.
std::optional<std::string_view> find_value(const ProgramState& program, std::string_view key) {
  return find_value(std::span<const std::string>(program.reapay_vars.data(),
                                                 static_cast<std::size_t>(program.reapay_count)),
                    key);
}

void store(Session& session, std::string_view line, bool replace) {
  if (line.empty() || line.front() != '$') return;
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return;
  const std::size_t key_length = equals + 1;  // "$KEY=" included
  // A key that does not fit an entry could never be found again.
  if (key_length > kEntryLength) return;
  const std::string_view key = line.substr(0, key_length);
  // The key, with its "=", is known to fit by now, so the cut can shorten the value but not the
  // key.
  const std::string text(line.substr(0, std::min(significant_length(line), kEntryLength)));

  ProgramState& program = session.program;
  for (int i = 0; i < program.reapay_count; ++i) {
    std::string& entry = program.reapay_vars[static_cast<std::size_t>(i)];
    // Comparing with the "$" and the "=" included keeps "$MD=" from matching an entry such as
    // "$MDX=1".
    if (entry.size() >= key_length && std::string_view(entry).substr(0, key_length) == key) {
      // Without replace the old entry stands, and the return still prevents a second entry for the
      // key.
      if (replace) entry = text;
      return;
    }
  }
  if (program.reapay_count < kHeaderVarCapacity) {
    program.reapay_vars[static_cast<std::size_t>(program.reapay_count)] = text;
    ++program.reapay_count;
    return;
  }
  session.program.log.write_line(" error: reapay_vars buffer full");
  // The count stays at the capacity; the key that held the last entry until now can no longer be
  // found.
  program.reapay_vars[kHeaderVarCapacity - 1] = text;
}

// A value text read as one list-directed real: its first item counts.
int read_value(std::string_view text, double& value) {
  // "12.5 mm" gives 12.5. A null value or a slash gives status 0 and leaves value as it was, so
  // callers preset it to 0.
  return iostat_of(parse_free_form(text, value));
}

}  // namespace

// A replace of anything but 1 keeps an existing entry.
void store_header_line(Session& session, std::string_view line, int replace) {
  store(session, line, replace == 1);
}

void pay_var_set_int(Session& session, int replace, std::string_view templ, std::string_view format,
                     int value) {
  store(session, fill_xxx_int(templ, format, value), replace == 1);
}

void pay_var_set_real(Session& session, int replace, std::string_view templ,
                      std::string_view format, double value) {
  store(session, fill_xxx_real(templ, format, value), replace == 1);
}

void read_pay_vars(Session& session, RecordReader& channel, int& status) {
  // The list holds the lines of the latest call, while the table keeps its entries from call to
  // call.
  session.program.header_lines_read.clear();
  for (;;) {
    std::string_view line;
    const ReadStatus read = channel.read_record(line);
    if (read == ReadStatus::end_of_file) {
      status = -1;
      return;
    }
    if (read == ReadStatus::error) {
      status = 1;
      return;
    }
    if (line.empty() || line.front() != '$') {
      // The line that ends the block, an empty one included, belongs to the caller's next read, so
      // it is handed back.
      channel.step_back();
      status = 0;
      return;
    }
    session.program.header_lines_read.emplace_back(line.substr(0, kReadLength));
    // Not replacing means that a key already in the table before this call also keeps its value.
    if (session.program.header_var_add_flag == 1)
      store(session, line.substr(0, kReadLength), false);
  }
}

void get_reapay_var(const Session& session, std::string_view key, int& status, double& value) {
  value = 0.0;
  status = -1;
  const auto text = find_value(session.program, key);
  if (!text || text->empty()) return;
  double number = 0.0;
  status = read_value(*text, number);
  // A text that fails to convert leaves the 0 set above, with the status telling it from a real 0.
  if (status == 0) value = number;
}

void get_header_var(std::span<const std::string> lines, std::string_view key, int& status,
                    int& value) {
  value = 0;
  status = -1;
  const auto text = find_value(lines, key);
  if (!text || text->empty()) return;
  double number = 0.0;
  status = read_value(*text, number);
  // Read as a real first, since a free-form integer read refuses "3.0"; 2.5 becomes 3 and -2.5
  // becomes -3.
  if (status == 0) value = nint(number);
}

void get_reapay_var(const Session& session, std::string_view key, int& status, int& value) {
  double real = 0.0;
  value = 0;
  get_reapay_var(session, key, status, real);
  if (status == 0) value = nint(real);
}

void get_reapay_var(const Session& session, std::string_view key, int& status, std::string& value) {
  value.clear();
  status = -1;
  const auto text = find_value(session.program, key);
  // An entry with an empty value is reported like a missing key.
  if (!text || text->empty()) return;
  value = *text;
  status = 0;
}

int get_band_pattern_mode(const Session& session, int flag) {
  if (flag != 1) return 2;
  int status = 0;
  double value = 0.0;
  get_reapay_var(session, "BAND-PAT-MODE", status, value);
  if (status != 0) return 2;
  const int mode = nint(value);
  // The range is tested after rounding: 1.4 gives mode 1, while 3 falls back to 2.
  return mode >= 0 && mode <= 2 ? mode : 2;
}

}  // namespace wyndra
