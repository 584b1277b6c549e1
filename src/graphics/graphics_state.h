#pragma once

#include <array>
#include <cstdint>

namespace wyndra {

// The 2D outline drawing's state: rebuilt after every mandrel read.
struct OutlineDrawState {
  int drawn = 0;
  int mirrored = 0;
  int count = 0;
};

// The shared tables of this subsystem, owned by the session.
struct GraphicsState {
  // What the main window shows: 1 X,R editor, 2 fibre path, 3 payout
  // creation, 4 payout viewing, 5 post-processing, 6 edge winding.
  int display_mode = 0;
  int opengl_on = 0;  // 1 = the 3D window is in use
  OutlineDrawState outline_draw_state;

  // Colours of the 2D views, set at start-up (Windows colour values).
  std::uint32_t profile_line_colour = 0;
  std::uint32_t profile_label_colour = 0;
  std::uint32_t envelope_line_colour = 0;
  std::uint32_t envelope_label_colour = 0;
  std::uint32_t marker_colour = 0;
  std::uint32_t marker_second_colour = 0;
  std::uint32_t accent_colour = 0;
  std::array<std::uint32_t, 17> colour_table{};  // by index 1..16
  // The view panel's clip planes ("Use clip planes", "Xplane1", "Xplane2").
  int clip_planes_on = 0;
  double clip_x_plane1 = 0;
  double clip_x_plane2 = 0;
};

}  // namespace wyndra
