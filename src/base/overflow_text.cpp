/*
 * Tells an infinity spelled out in a text from one that arose because the number read was too
 * large for a double.
 */
#include "base/overflow_text.h"

#include <cmath>
#include <string>

namespace wyndra {

bool writes_infinity(std::string_view line) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  std::size_t i = 0;
  while (i < line.size()) {
    const std::size_t start = line.find_first_not_of(" \t,/", i);
    if (start == std::string_view::npos) break;
    std::size_t end = line.find_first_of(" \t,/", start);
    if (end == std::string_view::npos) end = line.size();
    std::string_view word = line.substr(start, end - start);
    // For "2*-INF" the count and star go first, then the sign, and the lowered "inf" matches.
    if (const std::size_t star = word.find('*'); star != std::string_view::npos)
      word.remove_prefix(star + 1);
    if (!word.empty() && (word[0] == '+' || word[0] == '-')) word.remove_prefix(1);
    std::string text(word);
    for (char& c : text) c = lower(c);
    if (text == "inf" || text == "infinity") return true;
    i = end;
  }
  return false;
}

// With an infinite value, "1e400" gives true and "-inf" false; a finite value gives false for any
// text.
bool read_beyond_range(std::string_view text, double value) {
  return std::isinf(value) && !writes_infinity(text);
}

}  // namespace wyndra
