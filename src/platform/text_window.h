#pragma once

#include <string_view>

namespace wyndra::platform {

// The text window: the running commentary of every command. Writes go out as
// they stand; the caller supplies line ends (CR LF) and any NUL units.
class TextWindow {
 public:
  virtual ~TextWindow() = default;
  // 8-bit (Latin-1) text. Returns false when the window cannot be written.
  virtual bool write_bytes(std::string_view bytes) = 0;
  // UTF-16 units.
  virtual bool write_units(std::u16string_view units) = 0;
};

}  // namespace wyndra::platform
