#pragma once

#include <array>

namespace wyndra {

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

}  // namespace wyndra
