/*
 * Picks the text a dialog box shows for a real: box_text tries the edit format, reads the result
 * back, and turns to the shortest digits when the format lost some. A value a float holds exactly
 * is compared and written as a float, so 0.1f appears as 0.1 and not as 0.10000000149011612.
 */
#include "base/box_text.h"

#include <algorithm>
#include <charconv>

#include "base/edit_format.h"
#include "base/free_form.h"

namespace wyndra {
namespace {

bool single(double value) {
  return static_cast<double>(static_cast<float>(value)) == value;
}

template <class T>
std::string chars_of(T value) {
  char text[40];
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general);
  return error == std::errc() ? std::string(text, end) : std::string();
}

}  // namespace

bool reads_back_as(std::string_view text, double value) {
  double back = 0;
  // A blank text never matches, not even for 0.
  if (text.find_first_not_of(' ') == std::string_view::npos ||
      parse_free_form(text, back) != ReadStatus::ok)
    return false;
  return back == value || (single(value) && static_cast<float>(back) == static_cast<float>(value));
}

std::string shortest_text(double value) {
  return single(value) ? chars_of(static_cast<float>(value)) : chars_of(value);
}

std::string fixed_text(std::string_view format, double value) {
  std::string text = format_real(format, value).value_or("");
  // An all-blank text gives npos, which min turns into its whole length, leaving an empty text.
  text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
  return text;
}

std::string box_text(std::string_view format, double value) {
  const std::string fixed = fixed_text(format, value);
  if (reads_back_as(fixed, value)) return fixed;
  const std::string whole = shortest_text(value);
  return whole.empty() ? fixed : whole;
}

}  // namespace wyndra
