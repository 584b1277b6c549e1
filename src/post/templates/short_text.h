#pragma once

// Copying and comparing the short pieces of NC lines (a word, a number, an
// edit format) without a library call: each line of a program passes here
// several times, and the calls cost more than the few bytes they move.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace wyndra {

namespace short_text_detail {

// n bytes, sizeof(Word) <= n <= 2 * sizeof(Word), as two overlapping words.
template <class Word>
void copy_ends(char* to, const char* from, std::size_t n) {
  Word head = 0;
  Word tail = 0;
  std::memcpy(&head, from, sizeof(Word));
  std::memcpy(&tail, from + n - sizeof(Word), sizeof(Word));
  std::memcpy(to, &head, sizeof(Word));
  std::memcpy(to + n - sizeof(Word), &tail, sizeof(Word));
}

template <class Word>
bool same_ends(const char* a, const char* b, std::size_t n) {
  Word a0 = 0, a1 = 0, b0 = 0, b1 = 0;
  std::memcpy(&a0, a, sizeof(Word));
  std::memcpy(&a1, a + n - sizeof(Word), sizeof(Word));
  std::memcpy(&b0, b, sizeof(Word));
  std::memcpy(&b1, b + n - sizeof(Word), sizeof(Word));
  return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

}  // namespace short_text_detail

// Copies n bytes.
inline void copy_short_text(char* to, const char* from, std::size_t n) {
  if (n >= 8 && n <= 16) {
    short_text_detail::copy_ends<std::uint64_t>(to, from, n);
  } else if (n >= 4 && n < 8) {
    short_text_detail::copy_ends<std::uint32_t>(to, from, n);
  } else if (n < 4) {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
  } else {
    std::memcpy(to, from, n);
  }
}

// a == b.
inline bool same_short_text(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  if (n >= 8 && n <= 16) return short_text_detail::same_ends<std::uint64_t>(a.data(), b.data(), n);
  if (n >= 4 && n < 8) return short_text_detail::same_ends<std::uint32_t>(a.data(), b.data(), n);
  return a == b;
}

}  // namespace wyndra
