#pragma once

#include <cstdint>

namespace wyndra {

struct Session;

// Routines of a higher layer that a lower one has to reach. A layer includes
// only those below it, so where a reader or an import must hand its result
// upwards (a mandrel just built is drawn by graphics), it calls through this
// table, which the application fills when it starts a session
// (connect_higher_layers). An entry left empty says the routine is not
// available, as a routine not in this version does.
struct HigherLayerRoutines {
  // Draws the outline of the current mandrel in the main window.
  void (*draw_mandrel_outline)(Session&) = nullptr;
  // Draws a filled square marker of the colour, half_size world units wide
  // each side, at the world point (x, y) of the main window's 2D view.
  void (*draw_square_marker)(Session&, std::uint32_t colour, float x, float y, float half_size,
                             int mode) = nullptr;
};

// The calls through the session's table.
void draw_mandrel_outline(Session& session);
void draw_square_marker(Session& session, std::uint32_t colour, float x, float y, float half_size,
                        int mode);

}  // namespace wyndra
