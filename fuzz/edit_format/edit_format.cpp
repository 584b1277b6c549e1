// The edit-format compiler and writer. Formats come from data files (the
// machine configuration's "$FORMAT-..." keys among them), so any text may
// reach the compiler. The first line is the format; each following line is
// one value: an integer when it reads whole as one, else a real, else a
// text. A configuration line "$KEY=(format)" gives its format as well.
#include <charconv>
#include <string>
#include <vector>

#include "base/edit_format.h"
#include "fuzz_target.h"

namespace {

using wyndra::EditFormat;
using wyndra::FormatValue;

FormatValue value_of(std::string_view line) {
  const char* end = line.data() + line.size();
  long long integer = 0;
  if (const auto r = std::from_chars(line.data(), end, integer);
      r.ec == std::errc() && r.ptr == end)
    return FormatValue(integer);
  double real = 0;
  if (const auto r = std::from_chars(line.data(), end, real); r.ec == std::errc() && r.ptr == end)
    return FormatValue(real);
  return FormatValue(line);
}

void write_all(std::string_view format, const std::vector<FormatValue>& values) {
  const auto compiled = EditFormat::compile(format);
  if (!compiled) return;
  std::string out;
  compiled->write(out, values);
  // Each value alone, as the templates write their fields.
  for (const FormatValue& value : values) {
    out.clear();
    compiled->write(out, std::span<const FormatValue>(&value, 1));
  }
}

}  // namespace

WYNDRA_FUZZ_TARGET(edit_format) {
  std::vector<std::string_view> lines;
  while (!input.empty() && lines.size() < 64) {
    const auto end = input.find('\n');
    lines.push_back(input.substr(0, end));
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  }
  if (lines.empty()) return;
  std::vector<FormatValue> values;
  for (std::size_t k = 1; k < lines.size(); ++k) values.push_back(value_of(lines[k]));
  write_all(lines[0], values);
  for (std::string_view line : lines) {
    const auto equals = line.find("=(");
    if (equals != std::string_view::npos && line.starts_with("$"))
      write_all(line.substr(equals + 1), values);
  }
}
