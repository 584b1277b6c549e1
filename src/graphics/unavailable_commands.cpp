#include "base/session.h"
#include "base/unavailable.h"
#include "graphics/gl/scene_build.h"
#include "graphics/graphics_commands.h"

namespace wyndra {

void view_pay_file(Session& session, int) {
  report_unavailable(session, "Payout path viewing");
}

// The 3D Graphics Options dialog comes with the 3D tools: until then the 3D
// window opens without it.
void open_graphics_options_dialog(Session&) {}

// The 2D drawings are called on every paint; without them the main window
// shows its background, as it does when there is nothing to draw.
void draw_mesh_view_2d(Session&) {}

void animate_winding_2d(Session&) {}

void DRAMAN(Session& session) {
  report_unavailable(session, "Mandrel outline drawing");
}

void patch_view_command(Session& session, int, int, int) {
  report_unavailable(session, "The view panel");
}

}  // namespace wyndra
