#pragma once

#include <string_view>
#include <vector>

// One fuzz target: a function that feeds one input through a reader of
// outside input the way the program does. WYNDRA_FUZZ_TARGET(name) defines
// it and enters it in the table below, from which the libFuzzer entry and
// the replay driver take it.
namespace wyndra::fuzz {

using TargetFunction = void (*)(std::string_view input);

struct Target {
  std::string_view name;
  TargetFunction run;
};

// Enters a target in the table; returns its index.
int register_target(std::string_view name, TargetFunction run);
const std::vector<Target>& targets();

// Inputs longer than this are refused unread: no reader of ours is given
// more than a few hundred kilobytes.
inline constexpr std::size_t kMaxInputBytes = 1 << 20;

}  // namespace wyndra::fuzz

#define WYNDRA_FUZZ_TARGET(name)                                   \
  static void wyndra_fuzz_##name(std::string_view input);          \
  [[maybe_unused]] static const int wyndra_fuzz_index_##name =     \
      ::wyndra::fuzz::register_target(#name, &wyndra_fuzz_##name); \
  static void wyndra_fuzz_##name(std::string_view input)
