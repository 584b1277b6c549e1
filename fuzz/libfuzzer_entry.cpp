// The libFuzzer entry of the fuzz program. The one program holds every
// target; it fuzzes the one WYNDRA_FUZZ_TARGET names, else the one its own
// name says: bin/fuzz_<name> is a link to it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz_target.h"

namespace {

// libFuzzer's entry points take no state of the caller's: the runner of the
// chosen target, made once, is the one thing this file keeps between inputs.
wyndra::fuzz::Runner runner;

std::string_view wanted_name(const char* program) {
  if (const char* name = std::getenv("WYNDRA_FUZZ_TARGET"); name && *name) return name;
  std::string_view base(program ? program : "");
  if (const auto slash = base.rfind('/'); slash != std::string_view::npos)
    base.remove_prefix(slash + 1);
  constexpr std::string_view kPrefix = "fuzz_";
  if (base.substr(0, kPrefix.size()) == kPrefix) base.remove_prefix(kPrefix.size());
  return base;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const std::string_view name = wanted_name(*argc > 0 ? (*argv)[0] : nullptr);
  const wyndra::fuzz::Target* chosen = nullptr;
  for (const auto& target : wyndra::fuzz::targets())
    if (target.name == name) chosen = &target;
  if (!chosen) {
    std::fprintf(
        stderr,
        "no fuzz target %.*s; run it as bin/fuzz_<name> or set WYNDRA_FUZZ_TARGET to one of:\n",
        int(name.size()), name.data());
    for (const auto& target : wyndra::fuzz::targets())
      std::fprintf(stderr, "  %.*s\n", int(target.name.size()), target.name.data());
    std::exit(2);
  }
  runner = chosen->start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // -1 keeps an input over the cap out of the corpus.
  if (size > wyndra::fuzz::kMaxInputBytes) return -1;
  runner({reinterpret_cast<const char*>(data), size});
  return 0;
}
