#pragma once

namespace wyndra {

struct Session;
struct KeptPayRecords;

// Shows a finished winding: mode 1 the current payout file, 2 a payout file
// the user picks, 5 the payout files of a control file the user picks; in
// the 3D window when it is in use, else in the main window under the view
// panel, with the first three menus greyed while the panel is open. A view
// that cannot be shown leaves the mandrel, the fibre path store and the view
// as they were.
void view_pay_file(Session& session, int mode);
// view_pay_file(session, 1) of the payout file just written, whose point
// records its writer kept: the same view without reading them back, and
// without a copy of the mandrel and the store it replaces (saved with the
// file). A view that cannot be shown leaves the view as it was and the
// mandrel and the store empty.
void view_written_payout(Session& session, const KeptPayRecords& kept);

// Closes the 3D window and everything that belongs to it; nothing when it is
// not open.
void gl_window_destroy(Session& session);

// The main window's paint of display modes 2 (the 2D mesh view of the
// fibre path) and 4 (the 2D winding animation). Questions they ask and the
// frames of a turning view are taken up from the message loop after the
// paint.
void draw_mesh_view_2d(Session& session);
void animate_winding_2d(Session& session);

// Fits the 2D view to the current mandrel (unless zoomed) and draws its
// axis, beams and element outlines in the main window.
void DRAMAN(Session& session);

// The view panel's command handling for a pick delivered by the main window.
void patch_view_command(Session& session, int command, int x, int y);

}  // namespace wyndra
