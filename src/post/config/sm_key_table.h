#pragma once

#include <array>
#include <span>
#include <string_view>

#include "post/config/sm_registry.h"

namespace wyndra {

struct Session;

// One scalar configuration key as the registry receives it, with its default.
struct ScalarKeyDefinition {
  std::string_view name;
  SmType type;
  int text_length;
  std::array<int, 3> format_flags;
  int help_topic;
  bool reset;             // false: the key keeps its value over a read
  double number_default;  // real and integer keys
  std::string_view text_default;
  SmBinding (*bind)(Session&);
};

// One per-axis family: six keys, the stem's last character replaced by 1..6.
struct AxisFamilyDefinition {
  std::string_view caption;
  std::string_view stem;
  SmType type;
  int text_length;
  bool internal_order;  // member n bound to element kAxisMap[n-1]
  std::array<int, 3> format_flags;
  int help_topic;
  std::array<double, kAxisCount> number_defaults;  // element order
  std::array<std::string_view, kAxisCount> text_defaults;
  SmBinding (*bind)(Session&, int element);  // element 0..5
};

// The 115 scalar keys in registration order (the order of a saved file).
std::span<const ScalarKeyDefinition> scalar_key_definitions();
// The 13 per-axis families in registration order.
std::span<const AxisFamilyDefinition> axis_family_definitions();

}  // namespace wyndra
