#pragma once

namespace wyndra::platform {

// A rectangle in screen or client pixels: left, top, right, bottom.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

// The windows whose placement the system remembers.
enum class WindowId { main, text, gl };

}  // namespace wyndra::platform
