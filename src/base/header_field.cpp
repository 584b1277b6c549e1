#include "base/header_field.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "base/box_text.h"
#include "base/edit_format.h"

namespace wyndra {
namespace {

// Width and decimals of an "(Fw.d)" format; false for any other.
bool width_and_decimals(std::string_view format, int& width, int& decimals) {
  if (format.size() < 6 || format.front() != '(' || format.back() != ')' ||
      std::toupper(static_cast<unsigned char>(format[1])) != 'F')
    return false;
  const char* p = format.data() + 2;
  const char* end = format.data() + format.size() - 1;
  auto [dot, e1] = std::from_chars(p, end, width);
  if (e1 != std::errc() || dot == end || *dot != '.') return false;
  auto [rest, e2] = std::from_chars(dot + 1, end, decimals);
  return e2 == std::errc() && rest == end && width > decimals + 2;
}

}  // namespace

bool header_field_holds(std::string_view format, double value) {
  if (!std::isfinite(value)) return false;
  const std::optional<std::string> text = format_real(format, value);
  return text && text->find('*') == std::string::npos;
}

std::string header_field_fault(std::string_view label, std::string_view format, double value) {
  if (header_field_holds(format, value)) return {};
  std::string line = std::string(label) + ": Value out of range";
  int width = 0;
  int decimals = 0;
  if (width_and_decimals(format, width, decimals)) {
    // The widest number of each sign the field holds: all nines, one place
    // fewer before the point for the minus sign.
    const double step = std::pow(10.0, -decimals);
    const double most = std::pow(10.0, width - decimals - 1) - step;
    const double least = -(std::pow(10.0, width - decimals - 2) - step);
    const std::string f = "(F" + std::to_string(width) + "." + std::to_string(decimals) + ")";
    std::string lo = format_real(f, least).value_or("");
    std::string hi = format_real(f, most).value_or("");
    for (std::string* s : {&lo, &hi}) s->erase(0, s->find_first_not_of(' '));
    line += " " + lo + " : " + hi;
  }
  return line;
}

std::string stored_field_fault(std::string_view label, std::string_view format, double value) {
  std::string fault = header_field_fault(label, format, value);
  if (!fault.empty()) return fault;
  const std::string text = fixed_text(format, value);
  if (reads_back_as(text, value)) return {};
  // The field's last digit is below what any machine winds, so rounding to it
  // is kept where it moves the value by under a part in a thousand (123.4567
  // held as 123.457); a value it shifts by more, or to 0, is refused.
  double held = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), held);
  if (error == std::errc() && held != 0 && std::fabs(held - value) <= 1e-3 * std::fabs(value))
    return {};
  return std::string(label) + ": " + shortest_text(value) + " is held as " + text +
         " in its field " + std::string(format);
}

}  // namespace wyndra
