#pragma once

#include <array>
#include <string>
#include <variant>
#include <vector>

namespace wyndra {

// Capacities of the machine configuration registry.
inline constexpr int kMaxSmVariables = 128;  // G_PPVAR
inline constexpr int kScalarKeyCount = 115;
inline constexpr int kAxisFamilyCount = 13;
inline constexpr int kBlockCapacity = 12;
inline constexpr int kTemplateBlockCount = 11;
inline constexpr int kSmLineLength = 512;  // a configuration line or a template line
inline constexpr int kSmNameLength = 40;   // key names and family captions
inline constexpr int kSmValueTextLength = 256;
inline constexpr int kAxisCount = 6;

// Internal index (1-based) of the configuration axis n = 1..6 (A B C X Y Z):
// mandrel rotation, eye roll, eye yaw, carriage, cross-feed, vertical.
inline constexpr std::array<int, kAxisCount> kAxisMap{1, 5, 6, 2, 3, 4};

enum class SmType { real = 1, integer = 2, text = 3 };

// The program variable a configuration key sets. Text variables hold their
// text without trailing blanks, at most the key's text length.
using SmBinding = std::variant<std::monostate, double*, int*, std::string*>;

// One configuration variable: a scalar key or one member of a per-axis family.
struct SmVariable {
  std::string name;        // the key as written in the file, "$" included
  std::string value_text;  // what the viewer shows and the writer saves; no trailing blanks
  SmType type = SmType::real;
  SmBinding bound;
  int text_length = 0;                // text variables only
  std::array<int, 3> format_flags{};  // edit formats allowed: F/G, I, A
  int help_topic = 0;                 // 0 = none
};

// Six keys that differ only in the axis digit, member n for configuration axis n.
struct AxisFamily {
  std::string caption;
  std::array<SmVariable, kAxisCount> members;
};

// One NC template block: its key, the event code that emits it and its lines
// (trailing blanks removed, at most 512 characters each).
struct TemplateBlock {
  std::string name;
  int code = 0;
  std::vector<std::string> lines;
};

// The machine configuration's vocabulary, rebuilt on every read of a file.
struct SmRegistry {
  std::array<SmVariable, kMaxSmVariables> G_PPVAR;
  int ppvar_count = 0;
  std::array<AxisFamily, kAxisFamilyCount> axis_families;
  int axis_family_count = 0;
  std::array<TemplateBlock, kBlockCapacity> blocks;
  int block_count = 0;
};

}  // namespace wyndra
