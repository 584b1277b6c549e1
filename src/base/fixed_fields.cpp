#include "base/fixed_fields.h"

#include <charconv>
#include <string>

namespace wyndra {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The field's characters without blanks; false when it has none.
bool compact_field(std::string_view record, int column, int width, char* out, int& length) {
  length = 0;
  if (column < 1 || width < 1) return false;
  const std::size_t from = static_cast<std::size_t>(column - 1);
  for (std::size_t i = from; i < from + static_cast<std::size_t>(width) && i < record.size(); ++i) {
    if (record[i] != ' ' && record[i] != '\t') out[length++] = record[i];
  }
  return length > 0;
}

}  // namespace

std::optional<double> read_real_field(std::string_view record, int column, int width,
                                      int decimals) {
  if (width > 64) return std::nullopt;
  char field[64];
  int length = 0;
  if (!compact_field(record, column, width, field, length)) return 0.0;

  // Rebuilt as [-]digits[.digits]e<exponent> for from_chars.
  char text[96];
  int n = 0;
  int i = 0;
  if (field[i] == '+' || field[i] == '-') {
    if (field[i] == '-') text[n++] = '-';
    ++i;
  }
  bool digits = false;
  bool point = false;
  for (; i < length && (is_digit(field[i]) || (field[i] == '.' && !point)); ++i) {
    if (field[i] == '.')
      point = true;
    else
      digits = true;
    text[n++] = field[i];
  }
  if (!digits) return std::nullopt;
  long exponent = 0;
  if (i < length) {
    if (field[i] == 'E' || field[i] == 'e' || field[i] == 'D' || field[i] == 'd')
      ++i;
    else if (field[i] != '+' && field[i] != '-')
      return std::nullopt;
    bool negative = false;
    if (i < length && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    if (i >= length) return std::nullopt;
    const auto [end, error] = std::from_chars(field + i, field + length, exponent);
    if (error != std::errc() || end != field + length) return std::nullopt;
    if (negative) exponent = -exponent;
  }
  if (!point) exponent -= decimals;
  text[n++] = 'e';
  const auto exp_result = std::to_chars(text + n, text + sizeof text, exponent);
  n = static_cast<int>(exp_result.ptr - text);
  double value = 0;
  const auto [end, error] = std::from_chars(text, text + n, value);
  if (error != std::errc() || end != text + n) return std::nullopt;
  return value;
}

std::optional<long long> read_int_field(std::string_view record, int column, int width) {
  if (width > 64) return std::nullopt;
  char field[64];
  int length = 0;
  if (!compact_field(record, column, width, field, length)) return 0;
  int i = field[0] == '+' ? 1 : 0;
  long long value = 0;
  const auto [end, error] = std::from_chars(field + i, field + length, value);
  if (error != std::errc() || end != field + length || i == length) return std::nullopt;
  return value;
}

}  // namespace wyndra
