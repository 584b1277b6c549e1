#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/gl/gl_state.h"
#include "graphics/views2d/views2d_state.h"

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
  // The profile that the last paint found faults in while expanding it, so
  // that they are written once for each change and not at every paint.
  std::string profile_faults_reported;
  int opengl_on = 0;  // 1 = the 3D window is in use
  OutlineDrawState outline_draw_state;
  View2dState view_2d;

  // Colours of the 2D views, set at start-up and constant afterwards
  // (Windows colour values).
  std::uint32_t mandrel_colour = 0;              // X,R profile, mesh outline
  std::uint32_t envelope_colour = 0;             // envelope profile
  std::uint32_t envelope_text_colour = 0;        // envelope point labels
  std::uint32_t grey_colour = 0;                 // profile axis, mandrel point labels
  std::uint32_t marker_colour = 0;               // path end markers, normals, picks
  std::uint32_t path_colour = 0;                 // fibre paths in the 2D views
  std::uint32_t white_colour = 0;                // erasing pick markers
  std::array<std::uint32_t, 17> colour_table{};  // by index 1..16
  // The static scene's triangles (x, y, z of three vertices per facet), read
  // from the STL file the machine configuration names; the head-clash check
  // tests the payout head against them.
  std::vector<float> scene_triangles;
  // The view panel's clip planes ("Use clip planes", "Xplane1", "Xplane2").
  int clip_planes_on = 0;
  double clip_x_plane1 = 0;
  double clip_x_plane2 = 0;
  // The 3D window: display lists, simulation, payout head.
  Graphics3dState gl3d;
  Views2dState views2d;
};

}  // namespace wyndra
