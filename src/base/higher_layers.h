#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/vectors.h"
#include "platform/dialog_model.h"

namespace wyndra {

struct Session;

// Routines of a higher layer that a lower one has to reach. A layer includes
// only those below it, so where a reader or an import must hand its result
// upwards (a mandrel just built is drawn by graphics), it calls through this
// table, which the application fills when it starts a session
// (connect_higher_layers). An entry left empty says the routine is not
// available, as a routine not in this version does.
struct HigherLayerRoutines {
  // Draws the outline of the current mandrel in the main window.
  void (*draw_mandrel_outline)(Session&) = nullptr;
  // Draws a filled square marker of the colour, half_size world units wide
  // each side, at the world point (x, y) of the main window's 2D view.
  void (*draw_square_marker)(Session&, std::uint32_t colour, float x, float y, float half_size,
                             int mode) = nullptr;
  // Asks for the main window to be painted again by its display mode (the
  // X,R editor's profile view, the path tools' views).
  void (*redraw_main_window)(Session&) = nullptr;
  // Opens the 3D window, or refreshes it, with the display lists of a
  // display mode (2 the fibre path).
  void (*advanced_graphics_build)(Session&, int display_mode) = nullptr;
  // Writes the mandrel in memory as a Nastran bulk data deck with its
  // laminate table.
  void (*nastran_bdf_export)(Session&, int mode) = nullptr;
  // The joining path wizard (dialog 124) with its creation value (99: the
  // two payout files named in joining_payout_names), then on OK the joining
  // path; result is the dialog's end value.
  void (*joining_path_wizard)(Session&, int& result, int creation_value) = nullptr;
  // Compiles the static scene's facets (a normal and three vertices each, x,
  // y, z in turn) into the 3D window's "Static Scene" list.
  void (*static_scene_list)(Session&, const std::vector<float>& normals,
                            const std::vector<float>& vertices) = nullptr;
  // Builds the 3D window's "Fibre Path" display list anew from the points of
  // the current circuit and asks the window to paint.
  void (*fibre_path_display_list)(Session&) = nullptr;
  // Draws the "Start Data" arrow of a start point and unit direction in the
  // 3D window and asks it to paint.
  void (*start_data_display_list)(Session&, const Vec3& point, const Vec3& direction) = nullptr;
  // Opens the modeless view panel (dialog 145) once.
  void (*open_view_panel)(Session&) = nullptr;
  // Closes the view panel when it is open.
  void (*close_view_panel)(Session&) = nullptr;
  // Arms the 3D window's point pick: the next double-clicked point is kept
  // and reaches the receiver as a click on the control `command`.
  void (*gl_point_pick)(Session&, std::shared_ptr<platform::Dialog> receiver,
                        int command) = nullptr;
  // The point the 3D window's pick delivered last; false when none.
  bool (*gl_picked_point)(Session&, Vec3& point) = nullptr;
  // Shows a finished winding (mode 1 the current payout file) in the 3D
  // window or the main window's payout view.
  void (*view_pay_file)(Session&, int mode) = nullptr;
  // Create Payout Path on the current fibre path, for the path tools that
  // offer it once a path is saved; status negative when no payout was made.
  void (*create_payout)(Session&, int use_current_file, int read_fibre_file, int no_view,
                        int& status) = nullptr;
};

// The calls through the session's table.
void draw_mandrel_outline(Session& session);
void main_window_square_marker(Session& session, std::uint32_t colour, float x, float y,
                               float half_size, int mode);
void main_window_redraw(Session& session);
void advanced_graphics_build(Session& session, int display_mode);
void nastran_bdf_export(Session& session, int mode);
void run_joining_path_wizard(Session& session, int& result, int creation_value);
void static_scene_display_list(Session& session, const std::vector<float>& normals,
                               const std::vector<float>& vertices);
void fibre_path_display_list(Session& session);
void start_data_display_list(Session& session, const Vec3& point, const Vec3& direction);
void show_view_panel(Session& session);
void hide_view_panel(Session& session);
void gl_point_pick(Session& session, std::shared_ptr<platform::Dialog> receiver, int command);
bool gl_picked_point(Session& session, Vec3& point);
void show_winding(Session& session, int mode);
void run_create_payout(Session& session, int use_current_file, int read_fibre_file, int no_view,
                       int& status);

}  // namespace wyndra
