#pragma once

namespace wyndra {

struct Session;

// Shows a finished winding: mode 2 asks for a payout file, 5 for a control
// file and shows its payout files. Greys the first three menus while the view
// is open.
void view_pay_file(Session& session, int mode);

// Closes the 3D window and everything that belongs to it; nothing when it is
// not open.
void gl_window_destroy(Session& session);

// The 2D mesh view of the fibre path and the 2D winding animation.
void draw_mesh_view_2d(Session& session);
void animate_winding_2d(Session& session);

// Draws the outline of the current mandrel in the main window.
void DRAMAN(Session& session);

// The view panel's command handling for a pick delivered by the main window.
void patch_view_command(Session& session, int command, int x, int y);

}  // namespace wyndra
