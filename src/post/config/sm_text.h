#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace wyndra {

// The text without its trailing blanks.
inline std::string_view trim_right(std::string_view text) {
  const auto last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

// The text without its leading and trailing blanks.
inline std::string_view trim_blanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view{} : trim_right(text.substr(first));
}

// Drops the leading blanks of a text in place.
inline void left_adjust(std::string& text) {
  text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
}

}  // namespace wyndra
