#include "base/fixed_fields.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "base/decimal_value.h"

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

// The usual field: blanks, then a number with a decimal point as std::from_chars reads it
// ("[sign]digits.digits[(E|e)[sign]digits]", an exponent of at most four digits), then blanks.
// It reads as the general way reads it: at most nineteen digits within the powers decimal_value
// takes are converted there, any other such number by std::from_chars, both to the same value;
// nullopt for any other field, which the general way then takes.
std::optional<double> read_usual_real(std::string_view field) {
  const char* p = field.data();
  const char* const end = p + field.size();
  while (p != end && *p == ' ') ++p;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  const char* const number = p;
  std::uint64_t digits = 0;
  for (; p != end && is_digit(*p); ++p) digits = digits * 10 + static_cast<unsigned>(*p - '0');
  if (p == end || *p != '.') return std::nullopt;
  const char* const fraction = ++p;
  for (; p != end && is_digit(*p); ++p) digits = digits * 10 + static_cast<unsigned>(*p - '0');
  const std::ptrdiff_t digit_count = p - number - 1;
  if (digit_count < 1) return std::nullopt;  // a point alone
  int power = -static_cast<int>(p - fraction);
  if (p != end && (*p == 'E' || *p == 'e')) {
    ++p;
    const bool exponent_negative = p != end && *p == '-';
    if (p != end && (*p == '+' || *p == '-')) ++p;
    const char* const exponent = p;
    int exponent_value = 0;
    for (; p != end && is_digit(*p) && p - exponent < 5; ++p)
      exponent_value = exponent_value * 10 + (*p - '0');
    if (p == exponent || p - exponent > 4) return std::nullopt;
    power += exponent_negative ? -exponent_value : exponent_value;
  }
  const char* const number_end = p;
  while (p != end && *p == ' ') ++p;
  if (p != end) return std::nullopt;
  double value = 0;
  // Past nineteen digits the count may have wrapped.
  if (digit_count > 19 || !decimal_value(digits, power, value)) {
    const auto [stop, error] = std::from_chars(number, number_end, value);
    if (error != std::errc() || stop != number_end) return std::nullopt;
  }
  return negative ? -value : value;
}

}  // namespace

std::optional<double> read_real_field(std::string_view record, int column, int width,
                                      int decimals) {
  if (width > 64) return std::nullopt;
  if (column >= 1 && width >= 1 && static_cast<std::size_t>(column - 1) < record.size()) {
    const std::optional<double> usual = read_usual_real(
        record.substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(width)));
    if (usual) return usual;
  }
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
