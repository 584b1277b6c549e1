#include "base/higher_layers.h"

#include "base/session.h"
#include "base/unavailable.h"

namespace wyndra {

void draw_mandrel_outline(Session& session) {
  if (session.higher_layers.draw_mandrel_outline)
    session.higher_layers.draw_mandrel_outline(session);
  else
    report_unavailable(session, "Mandrel outline drawing");
}

void main_window_square_marker(Session& session, std::uint32_t colour, float x, float y,
                               float half_size, int mode) {
  if (session.higher_layers.draw_square_marker)
    session.higher_layers.draw_square_marker(session, colour, x, y, half_size, mode);
  else
    report_unavailable(session, "Marker drawing");
}

void main_window_redraw(Session& session) {
  if (session.higher_layers.redraw_main_window)
    session.higher_layers.redraw_main_window(session);
  else
    report_unavailable(session, "Main window drawing");
}

void advanced_graphics_build(Session& session, int display_mode) {
  if (session.higher_layers.advanced_graphics_build)
    session.higher_layers.advanced_graphics_build(session, display_mode);
  else
    report_unavailable(session, "The 3D window");
}

void nastran_bdf_export(Session& session, int mode) {
  if (session.higher_layers.nastran_bdf_export)
    session.higher_layers.nastran_bdf_export(session, mode);
  else
    report_unavailable(session, "Nastran export");
}

void run_joining_path_wizard(Session& session, int& result, int creation_value) {
  if (session.higher_layers.joining_path_wizard)
    session.higher_layers.joining_path_wizard(session, result, creation_value);
  else
    result = report_unavailable(session, "Joining Path Wizard");
}

void static_scene_display_list(Session& session, const std::vector<float>& normals,
                               const std::vector<float>& vertices) {
  if (session.higher_layers.static_scene_list)
    session.higher_layers.static_scene_list(session, normals, vertices);
  else
    report_unavailable(session, "The \"Static Scene\" display list");
}

}  // namespace wyndra
