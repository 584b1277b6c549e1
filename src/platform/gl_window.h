#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace wyndra::platform {

// The 3D window: an OpenGL 1.1 compatibility context with a depth buffer.
// The core draws with GL calls while the context is current.
class GlWindow {
 public:
  virtual ~GlWindow() = default;
  // Creates and shows the window; false when no context can be had.
  virtual bool open(const std::string& title, const Rect& placement) = 0;
  virtual bool is_open() const = 0;
  virtual void close() = 0;
  virtual bool make_current() = 0;
  virtual void swap_buffers() = 0;
  virtual Size size() const = 0;
  // Reads the current frame back as RGBA rows, bottom row first.
  virtual bool read_pixels(std::vector<std::uint8_t>& rgba, Size& size) = 0;
  // Asks the host to call on_paint with the context current.
  virtual void request_paint() = 0;
  std::function<void()> on_paint;
  std::function<void(int width, int height)> on_resize;
};

}  // namespace wyndra::platform
