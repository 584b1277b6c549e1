/*
 * Keeps the target table in a function-local static, so registrations during static initialisation
 * find it built, whatever their order.
 */
#include "fuzz_target.h"

namespace wyndra::fuzz {
namespace {

std::vector<Target>& table() {
  static std::vector<Target> all;
  return all;
}

}  // namespace

int register_target(std::string_view name, Runner (*start)()) {
  table().push_back({name, start});
  return static_cast<int>(table().size()) - 1;
}

const std::vector<Target>& targets() {
  return table();
}

}  // namespace wyndra::fuzz
