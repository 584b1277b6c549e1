#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace wyndra::platform {

// Mouse buttons held during a move in the 3D window.
enum GlButtons : int { gl_left = 1, gl_right = 2, gl_middle = 4 };

// One character of a bitmap font, as glBitmap takes it: rows bottom-up, each
// row padded to whole bytes, the leftmost pixel in the high bit.
struct GlyphBitmap {
  int width = 0;
  int height = 0;
  float origin_x = 0;  // from the raster position to the bitmap's lower left corner,
  float origin_y = 0;  // as glBitmap's xorig and yorig
  float advance = 0;   // raster move after the character
  std::vector<std::uint8_t> bits;
};

// The 3D window: an OpenGL 1.1 compatibility context with a depth buffer.
// The core draws with GL calls while the context is current. Events reach the
// core through the handlers below, in client pixels with y growing downward.
class GlWindow {
 public:
  virtual ~GlWindow() = default;
  // Creates and shows the window, its client area placed at the rectangle;
  // false when no context can be had.
  virtual bool open(const std::string& title, const Rect& placement) = 0;
  virtual bool is_open() const = 0;
  // Destroys the window and its context. Safe from inside a handler.
  virtual void close() = 0;
  virtual bool make_current() = 0;
  virtual void swap_buffers() = 0;
  virtual Size size() const = 0;
  // Reads the current frame back as RGBA rows, bottom row first.
  virtual bool read_pixels(std::vector<std::uint8_t>& rgba, Size& size) = 0;
  // Calls on_paint now with the context current.
  virtual void request_paint() = 0;
  // Calls on_paint once, after the delay, from the host's event loop; a
  // second request before it runs replaces the first.
  virtual void schedule_paint(int delay_ms) = 0;
  // Gives the window the keyboard focus.
  virtual void take_focus() = 0;
  // The characters 0..count-1 of a fixed-pitch font (face, pixel height,
  // weight 400 normal or 700 bold) as bitmaps; empty when the host has none.
  virtual std::vector<GlyphBitmap> font_glyphs(const std::string& face, int pixel_height,
                                               int weight, int count) = 0;

  std::function<void()> on_paint;
  std::function<void(int width, int height)> on_resize;
  // The pointer moved to (x, y) with the buttons (GlButtons) held.
  std::function<void(int x, int y, int buttons)> on_mouse_move;
  std::function<void(int x, int y)> on_double_click;
  // A typed character (Latin-1).
  std::function<void(int character)> on_char;
  // The user asked to close the window (its title bar).
  std::function<void()> on_close;
};

}  // namespace wyndra::platform
