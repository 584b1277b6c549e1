#pragma once

namespace wyndra {

struct Session;
namespace platform {
class Dialog;
}

// One press of "Create Fibre Path" in the Set Friction dialog: reads the
// coefficient (friction types) and the stop value, then makes up to
// step_count steps of the chosen path type on the current circuit, each
// after the stop test, and shows the result and the status line. A step that
// cannot be made ends the run after the points made so far.
void friction_create(Session& session, platform::Dialog& dialog);

// One step at the constant wind angle on the patch mesh from the last point
// of the current circuit. status 0 when a point was added; 1 when the run is
// to end: no patch to go on in (none, excluded, or one the length filter
// excluded), no start direction in it, no exit from it, or a full store
// (message 12).
void constant_angle_step(Session& session, int& status);

// Shows the current path after a press: the 3D window's "Fibre Path" list
// while the 3D graphics are on and the circuit has two points or more, else
// the main window's 2D view.
void show_fibre_path(Session& session);

}  // namespace wyndra
