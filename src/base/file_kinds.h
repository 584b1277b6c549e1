#pragma once

#include <string_view>

namespace wyndra {

// What the file chooser offers for a file kind code.
struct FileKind {
  std::string_view description;
  std::string_view pattern;  // several patterns separated by ";"
  bool starts_in_program_folder = false;
  bool extension_check = true;  // the chosen name must have the caller's extension
};

inline constexpr int kFileKindCount = 42;  // codes 0..41

// The row of a file kind code. Codes without a row of their own (11, 14, 16,
// 17, negative codes, codes above 41) give "All Files" with the extension check.
const FileKind& file_kind(int code);

}  // namespace wyndra
