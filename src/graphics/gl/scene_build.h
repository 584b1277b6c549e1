#pragma once

namespace wyndra {

struct Session;

// Opens a fresh 3D window and builds the display lists of the scene: mode 4
// a payout, 2 a fibre path, any other mode the window alone; then lighting,
// projection and a paint.
void build_3d_scene(Session& session, int mode);

// Opens the 3D Graphics Options dialog beside the 3D window, once per window.
void open_graphics_options_dialog(Session& session);

}  // namespace wyndra
