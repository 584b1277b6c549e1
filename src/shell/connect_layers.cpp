/*
 * Stores graphics, analysis and path routines in a table held by the session, so that lower layers
 * can call them through it without depending on their headers.
 */
#include "shell/connect_layers.h"

#include "analysis/nastran/nastran_export.h"
#include "analysis/payout_creation/create_payout.h"
#include "base/session.h"
#include "designs/shaped/formwiz_shaped.h"
#include "graphics/drawing_primitives.h"
#include "graphics/gl/path_tool_lists.h"
#include "graphics/gl/scene_build.h"
#include "graphics/gl/scene_lists.h"
#include "graphics/graphics_commands.h"
#include "graphics/views2d/view_panel.h"
#include "path/patch_winding.h"

namespace wyndra {

void connect_higher_layers(Session& session) {
  // A reference, so the assignments reach the session itself; a copy would be lost on return.
  auto& table = session.higher_layers;
  table.draw_mandrel_outline = &DRAMAN;
  table.redraw_main_window = &redraw_main_window;
  table.draw_square_marker = &draw_square_marker;
  // Captures nothing and forwards its three arguments in order; the wizard's result comes back
  // through the reference.
  table.joining_path_wizard = [](Session& s, int& result, int creation_value) {
    joining_path_wizard(s, result, creation_value);
  };
  table.advanced_graphics_build = &build_3d_scene;
  table.static_scene_list = &static_scene_list;
  table.fibre_path_display_list = &path_tool_fibre_path_list;
  table.start_data_display_list = &path_tool_start_data_list;
  table.gl_point_pick = &path_tool_point_pick;
  table.gl_picked_point = &path_tool_picked_point;
  table.view_pay_file = &view_pay_file;
  table.create_payout = &create_payout;
  table.open_view_panel = &open_view_panel;
  table.close_view_panel = &close_view_panel;
  table.nastran_bdf_export = &export_nastran_bdf;
  // The shaped designers are connected by their own routine, which takes the whole session.
  connect_shaped_designers(session);
}

}  // namespace wyndra
