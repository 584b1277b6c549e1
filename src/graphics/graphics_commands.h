#pragma once

#include <array>
#include <span>

#include "mandrel/mandrel_state.h"
#include "platform/canvas.h"

namespace wyndra {

struct Session;

// Shows a finished winding: mode 2 asks for a payout file, 5 for a control
// file and shows its payout files. Greys the first three menus while the view
// is open.
void view_pay_file(Session& session, int mode);

// Closes the 3D window and everything that belongs to it; nothing when it is
// not open.
void gl_window_destroy(Session& session);

// Frames the X,R mandrel and its envelope in the main window and sets the
// mapping. status -1 when there is neither profile (nothing set up), else 0.
void set_profile_view(Session& session, std::array<double, 2>& x_window,
                      std::array<double, 2>& y_window, int& status);

// Draws one X,R profile in the main window's 2D view: mirrored about the axis
// when mirror is 1, with the label numbers (0 = none) when show_labels is 1;
// mandrel 1 for the mandrel profile, 0 for the envelope.
void draw_profile_2d(Session& session, int mirror, int show_labels, int mandrel,
                     platform::Colour pen, platform::Colour label_colour,
                     std::span<const XrPoint> points, std::span<const int> labels);

// The 2D mesh view of the fibre path and the 2D winding animation.
void draw_mesh_view_2d(Session& session);
void animate_winding_2d(Session& session);

// Draws the outline of the current mandrel in the main window.
void DRAMAN(Session& session);

// The view panel's command handling for a pick delivered by the main window.
void patch_view_command(Session& session, int command, int x, int y);

}  // namespace wyndra
