#pragma once

#include <charconv>
#include <string>
#include <string_view>

namespace wyndra::testing {

// The count a design's refusal "Too many payout points for <what>: N (at most 99999)" states,
// or -1 when the text is not that refusal.
inline long long refused_point_count(std::string_view text, std::string_view what) {
  const std::string head = "Too many payout points for " + std::string(what) + ": ";
  constexpr std::string_view tail = " (at most 99999)";
  if (!text.starts_with(head) || !text.ends_with(tail)) return -1;
  const std::string_view count = text.substr(head.size(), text.size() - head.size() - tail.size());
  long long n = -1;
  const auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), n);
  return ec == std::errc() && end == count.data() + count.size() ? n : -1;
}

}  // namespace wyndra::testing
