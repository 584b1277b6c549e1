#pragma once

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
};

// The calls through the session's table.
void draw_mandrel_outline(Session& session);

}  // namespace wyndra
