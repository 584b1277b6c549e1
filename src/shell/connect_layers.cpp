#include "shell/connect_layers.h"

#include "base/session.h"
#include "graphics/drawing_primitives.h"
#include "graphics/gl/scene_build.h"
#include "graphics/gl/scene_lists.h"
#include "graphics/graphics_commands.h"
#include "path/patch_winding.h"

namespace wyndra {

void connect_higher_layers(Session& session) {
  auto& table = session.higher_layers;
  table.draw_mandrel_outline = &DRAMAN;
  table.redraw_main_window = &redraw_main_window;
  table.draw_square_marker = &draw_square_marker;
  table.joining_path_wizard = [](Session& s, int& result, int creation_value) {
    joining_path_wizard(s, result, creation_value);
  };
  table.advanced_graphics_build = &build_3d_scene;
  table.static_scene_list = &static_scene_list;
}

}  // namespace wyndra
