/*
 * Each routine here passes its arguments on to one function pointer in session.higher_layers, so
 * code in this layer can start work in layers above it without including them. The pointer is
 * tested at every call, so an entry filled later takes effect from the next call on. With an empty
 * entry the routine reports the feature under a readable name and returns, except that closing the
 * view panel does nothing. Where a caller waits for an outcome, the empty branch supplies a value
 * too.
 */
#include "base/higher_layers.h"

#include <utility>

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

// With the entry empty, result takes the return value of report_unavailable, so the caller's
// variable is set on this branch as well and does not keep an old value.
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

void fibre_path_display_list(Session& session) {
  if (session.higher_layers.fibre_path_display_list)
    session.higher_layers.fibre_path_display_list(session);
  else
    report_unavailable(session, "The \"Fibre Path\" display list");
}

void start_data_display_list(Session& session, const Vec3& point, const Vec3& direction) {
  if (session.higher_layers.start_data_display_list)
    session.higher_layers.start_data_display_list(session, point, direction);
  else
    report_unavailable(session, "The \"Start Data\" display list");
}

void show_winding(Session& session, int mode) {
  if (session.higher_layers.view_pay_file)
    session.higher_layers.view_pay_file(session, mode);
  else
    report_unavailable(session, "Payout path viewing");
}

// status is handed by reference to the called routine, or set here from report_unavailable when
// the entry is empty, so a caller can test it after either branch.
void run_create_payout(Session& session, int use_current_file, int read_fibre_file, int no_view,
                       int& status) {
  if (session.higher_layers.create_payout)
    session.higher_layers.create_payout(session, use_current_file, read_fibre_file, no_view,
                                        status);
  else
    status = report_unavailable(session, "Create Payout Path");
}

void show_view_panel(Session& session) {
  if (session.higher_layers.open_view_panel)
    session.higher_layers.open_view_panel(session);
  else
    report_unavailable(session, "The view panel");
}

// Nothing to close while the view panel is not available.
void hide_view_panel(Session& session) {
  if (session.higher_layers.close_view_panel) session.higher_layers.close_view_panel(session);
}

// receiver is taken by value and moved on, so the caller's share in the dialog passes to the
// routine without another reference being counted. With the entry empty that share is dropped on
// return and no pick is armed.
void gl_point_pick(Session& session, std::shared_ptr<platform::Dialog> receiver, int command) {
  if (session.higher_layers.gl_point_pick)
    session.higher_layers.gl_point_pick(session, std::move(receiver), command);
  else
    report_unavailable(session, "The 3D window's point pick");
}

// When the entry is empty, point stays as the caller set it, so its value counts as a pick only
// after a true result.
bool gl_picked_point(Session& session, Vec3& point) {
  if (session.higher_layers.gl_picked_point)
    return session.higher_layers.gl_picked_point(session, point);
  report_unavailable(session, "The 3D window's point pick");
  return false;
}

}  // namespace wyndra
