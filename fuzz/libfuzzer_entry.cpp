// The libFuzzer entry of a fuzz program: it holds exactly one target.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const wyndra::fuzz::Target target = [] {
    const auto& all = wyndra::fuzz::targets();
    if (all.size() != 1) {
      std::fprintf(stderr, "a fuzz program holds one target, this one has %zu\n", all.size());
      std::abort();
    }
    return all.front();
  }();
  // -1 keeps an input over the cap out of the corpus.
  if (size > wyndra::fuzz::kMaxInputBytes) return -1;
  target.run({reinterpret_cast<const char*>(data), size});
  return 0;
}
