#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wyndra::testing {

// The words of a line as letters and their texts, or nullopt when it is
// neither "%", a comment in parentheses nor a run of letter-text words.
inline std::optional<std::vector<std::pair<char, std::string>>> nc_word_texts(
    std::string_view line) {
  std::vector<std::pair<char, std::string>> words;
  if (line.empty() || line == "%" ||
      (line.size() >= 2 && line.front() == '(' && line.back() == ')'))
    return words;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    const char letter = line[i];
    if (letter < 'A' || letter > 'Z') return std::nullopt;
    std::size_t j = i + 1;
    while (j < line.size() && line[j] != ' ') ++j;
    words.emplace_back(letter, std::string(line.substr(i + 1, j - i - 1)));
    i = j;
  }
  return words;
}

}  // namespace wyndra::testing
