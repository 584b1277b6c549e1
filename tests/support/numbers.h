#pragma once

#include <cctype>
#include <charconv>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace wyndra::testing {

// A number as the system's files write it, read the same under every C
// locale (std::stod follows it, and under a decimal-comma locale would stop
// at the point). Leading blanks and a plus sign are skipped; used receives
// the count of characters read, as std::stod gives it.
inline double read_double(std::string_view text, std::size_t* used = nullptr) {
  std::size_t at = text.find_first_not_of(" \t\r\n");
  if (at != std::string_view::npos && text[at] == '+') ++at;
  double value = 0;
  const char* first = text.data() + (at == std::string_view::npos ? text.size() : at);
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
  if (error != std::errc()) throw std::invalid_argument("not a number: " + std::string(text));
  if (used) *used = static_cast<std::size_t>(end - text.data());
  return value;
}

// A double with six decimals, as std::to_string writes it under "C" (which
// under a decimal-comma locale writes a comma).
inline std::string to_text(double value) {
  char buffer[400];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  return error == std::errc() ? std::string(buffer, end) : std::string("nan");
}

// Printf-like fields written without the locale: the same bytes as "%W.Df",
// "%W.DE", "%W.De" and "%W.Pg" under "C" (std::to_chars follows printf's
// rules for these), right-aligned to width.
namespace number_field {
inline std::string pad(std::string text, int width) {
  if (static_cast<int>(text.size()) < width)
    text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  return text;
}
inline std::string write(double value, std::chars_format format, int precision, int width) {
  char buffer[400];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
  return pad(error == std::errc() ? std::string(buffer, end) : std::string("nan"), width);
}
}  // namespace number_field

// "%W.Df"
inline std::string fixed(double value, int decimals, int width = 0) {
  return number_field::write(value, std::chars_format::fixed, decimals, width);
}

// "%W.De" (lowercase e)
inline std::string exponent_lower(double value, int decimals, int width = 0) {
  return number_field::write(value, std::chars_format::scientific, decimals, width);
}

// "%W.DE"
inline std::string exponent(double value, int decimals, int width = 0) {
  std::string text = exponent_lower(value, decimals, width);
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// "%W.Pg"
inline std::string general(double value, int precision = 6, int width = 0) {
  return number_field::write(value, std::chars_format::general, precision, width);
}

}  // namespace wyndra::testing
