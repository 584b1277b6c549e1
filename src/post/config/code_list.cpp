/*
 * Looks for a two-digit code by comparing digit pairs inside each run of digits.
 */
#include "post/config/code_list.h"

namespace wyndra {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

bool lists_code(std::string_view value, int code) {
  if (code < 0 || code > 99) return false;
  // The code is sought as two characters, so 5 matches only "05".
  const char tens = static_cast<char>('0' + code / 10);
  const char units = static_cast<char>('0' + code % 10);
  std::size_t i = 0;
  while (i < value.size()) {
    if (!is_digit(value[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < value.size() && is_digit(value[end])) ++end;
    // Pairs are counted from the run's start: "0512" is never read as 51.
    if ((end - i) % 2 == 0)
      for (std::size_t k = i; k < end; k += 2)
        if (value[k] == tens && value[k + 1] == units) return true;
    i = end;
  }
  return false;
}

}  // namespace wyndra
