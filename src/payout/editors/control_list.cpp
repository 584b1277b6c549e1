/*
 * Converts one row of the combined-winding list between its values and a line of fixed columns.
 * Writing picks one of two formats by payout type; they differ only in the separators before start
 * and end, so reading needs a single set of column positions. A change of width in either format
 * must be repeated in the other and in the reading positions.
 */
#include "payout/editors/control_list.h"

#include <optional>

#include "base/edit_format.h"
#include "base/fixed_fields.h"
#include "payout/payout_types.h"

namespace wyndra {
namespace {

constexpr std::size_t kNameField = 30;

// Compiled once, on first use. If compiling fails the optional stays empty and writing a line
// returns 0.
const std::optional<EditFormat>& point_format() {
  static const auto format =
      EditFormat::compile("(I4,1X,A30,I4,1X,I6,1X,F8.2,1X,A30,'A',F7.1,'X',F7.1)");
  return format;
}

const std::optional<EditFormat>& increments_format() {
  static const auto format =
      EditFormat::compile("(I4,1X,A30,I4,1X,I6,1X,F8.2,1X,A30,1X,F7.1,1X,F7.1)");
  return format;
}

// A name in its 30-character field: cut, or padded with blanks on the right.
std::string field(const std::string& name) {
  std::string text = name.substr(0, kNameField);
  text.resize(kNameField, ' ');
  return text;
}

std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

int significant_length(const std::string& line) {
  const std::size_t last = line.find_last_not_of(' ');
  return last == std::string::npos ? 0 : static_cast<int>(last + 1);
}

}  // namespace

int format_ctl_list_line(int direction, std::string& line, CtlListValues& v) {
  if (direction == 1) {
    const auto& format =
        v.payout_type == kIncrementsPayoutType ? increments_format() : point_format();
    std::string out;
    if (!format || !(*format)(out, v.position, field(v.payout_name), v.repeats, v.circuits,
                              v.band_width, field(v.mandrel_name), v.start, v.end)) {
      return 0;
    }
    // Assigned only after formatting succeeds, so a failure leaves the caller's line alone.
    line = out;
    return significant_length(line);
  }
  // Columns of "(I4,1X,A30,I4,1X,I6,1X,F8.2,1X,A30,1X,F7.1,1X,F7.1)".
  const auto position = read_int_field(line, 1, 4);
  const auto repeats = read_int_field(line, 36, 4);
  const auto circuits = read_int_field(line, 41, 6);
  const auto band_width = read_real_field(line, 48, 8, 2);
  const auto start = read_real_field(line, 88, 7, 1);
  const auto end = read_real_field(line, 96, 7, 1);
  // Checked before v is touched, so an unreadable number leaves the values unchanged.
  if (!position || !repeats || !circuits || !band_width || !start || !end) return 0;
  v.position = static_cast<int>(*position);
  // Offset 5 is column 6, after the four-digit position and a blank. The size test is needed
  // because substr throws when the offset lies past the end of a short line.
  v.payout_name = trimmed(line.size() > 5 ? std::string_view(line).substr(5, kNameField) : "");
  v.repeats = static_cast<int>(*repeats);
  v.circuits = static_cast<int>(*circuits);
  v.band_width = *band_width;
  v.mandrel_name = trimmed(line.size() > 56 ? std::string_view(line).substr(56, kNameField) : "");
  v.start = *start;
  v.end = *end;
  return significant_length(line);
}

}  // namespace wyndra
