#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

// One fuzz target: a function that feeds one input through a reader of
// outside input the way the program does. WYNDRA_FUZZ_TARGET(name) defines
// it and enters it in the table below, from which the libFuzzer entry and
// the replay driver take it.
namespace wyndra::fuzz {

// Feeds the inputs of one run to a target, one after another.
using Runner = std::function<void(std::string_view input)>;

struct Target {
  std::string_view name;
  // Makes the runner a driver keeps for the inputs of its run: what a
  // target keeps from one input to the next lives in it, and goes with it.
  Runner (*start)();
};

// Enters a target in the table; returns its index.
int register_target(std::string_view name, Runner (*start)());
const std::vector<Target>& targets();

// Inputs longer than this are refused unread: no reader of ours is given
// more than a few hundred kilobytes.
inline constexpr std::size_t kMaxInputBytes = 1 << 20;

}  // namespace wyndra::fuzz

#define WYNDRA_FUZZ_TARGET(name)                                                                \
  static void wyndra_fuzz_##name(std::string_view input);                                       \
  [[maybe_unused]] static const int wyndra_fuzz_index_##name = ::wyndra::fuzz::register_target( \
      #name, +[]() -> ::wyndra::fuzz::Runner { return &wyndra_fuzz_##name; });                  \
  static void wyndra_fuzz_##name(std::string_view input)

// A target that keeps a value of type Kept from one input to the next (what
// takes longer to make than an input takes to run): the runner makes one
// before the first input and hands it to every input of the run.
#define WYNDRA_FUZZ_TARGET_KEEPING(name, Kept)                                                  \
  static void wyndra_fuzz_##name(std::string_view input, Kept& kept);                           \
  [[maybe_unused]] static const int wyndra_fuzz_index_##name = ::wyndra::fuzz::register_target( \
      #name, +[]() -> ::wyndra::fuzz::Runner {                                                  \
        auto kept = std::make_shared<Kept>();                                                   \
        return [kept](std::string_view input) { wyndra_fuzz_##name(input, *kept); };            \
      });                                                                                       \
  static void wyndra_fuzz_##name(std::string_view input, Kept& kept)
