/*
 * Writes and reads fixed-column point records: both writers share one format, compiled on first
 * use, while the reader takes its columns from constants that must change along with it.
 */
#include "analysis/thickness/point_records.h"

#include "base/edit_format.h"
#include "base/fixed_fields.h"

namespace wyndra {
namespace {

constexpr std::string_view kRecordFormat = "(1X,I6,5(1X,E13.6))";
// 1X fills column 1, I6 columns 2 to 7 and the next 1X column 8, so the first real starts at 9 and
// the second at 9 + 14 = 23.
constexpr int kNumberColumn = 2;
constexpr int kNumberWidth = 6;
constexpr int kFirstRealColumn = 9;
constexpr int kRealWidth = 13;
constexpr int kRealStep = 14;
constexpr int kRealDecimals = 6;

const EditFormat& record_format() {
  static const EditFormat format = *EditFormat::compile(kRecordFormat);
  return format;
}

}  // namespace

std::string point_record_text(const PointRecord& r) {
  std::string line;
  record_format()(line, r.number, r.x, r.radius, r.angle, r.value, r.slope);
  return line;
}

std::string count_record_text(int count, double value) {
  std::string line;
  record_format()(line, count, value);
  return line;
}

std::optional<PointRecord> read_point_fields(std::string_view line) {
  PointRecord r;
  const auto number = read_int_field(line, kNumberColumn, kNumberWidth);
  if (!number) return std::nullopt;
  r.number = static_cast<int>(*number);
  // The slope is not read and stays 0.
  double* fields[] = {&r.x, &r.radius, &r.angle, &r.value};
  int column = kFirstRealColumn;
  for (double* field : fields) {
    const auto value = read_real_field(line, column, kRealWidth, kRealDecimals);
    if (!value) return std::nullopt;
    *field = *value;
    column += kRealStep;
  }
  return r;
}

}  // namespace wyndra
