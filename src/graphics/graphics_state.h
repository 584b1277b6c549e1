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

// The 2D view of the main window as the path tools read and set it.
struct View2dState {
  // World window of the current view: x min, y min, x max, y max.
  std::array<double, 4> window{0, 0, 1, 1};
  // Rotation placing a world point p in the view: u = m11 p.x + m21 p.y +
  // m31 p.z, v = m12 p.x + m22 p.y + m32 p.z, with m(i, j) at [3 (i - 1) +
  // j - 1].
  std::array<float, 9> rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::array<float, 3> angles{};  // the three view rotation angles
  int hidden_style = 3;           // hidden fibres: view panel list entry + 1
  int view_hold = 0;              // 1 keeps the window, 0 fits it to the mandrel next time
  int shown_winding = 0;          // 4 while a payout is shown
  int draw_in_steps = 0;          // "Draw Path In Steps"
};

// The shared tables of this subsystem, owned by the session.
struct GraphicsState {
  // What the main window shows: 1 X,R editor, 2 fibre path, 3 payout
  // creation, 4 payout viewing, 5 post-processing, 6 edge winding.
  int display_mode = 0;
  int opengl_on = 0;  // 1 = the 3D window is in use
  OutlineDrawState outline_draw_state;
  View2dState view_2d;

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
