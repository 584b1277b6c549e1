#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/dialog_model.h"

namespace wyndra {

inline constexpr int kViewFileCapacity = 128;  // payout files of one combined view

// One payout file of a combined-winding view.
struct ViewFileRecord {
  std::string payout_file_name;   // bare name, at most 30 characters
  std::string mandrel_file_name;  // the mandrel its header names
  int payout_type = 0;
  double band_width = 0;
};

// A drawing of the main window that waits for the user or for its next
// frame (paused_drawing.h).
struct PausedDrawing;

// The 2D views of the main window beyond what the path tools share in
// View2dState: the view panel's settings, the payout files of the winding
// viewer and the 2D animation's own settings.
struct Views2dState {
  // X limits of the box of the last fit: the axis line of zoomed views.
  std::array<double, 2> fit_x_limits{};
  int back_surface_cull = 1;    // 1: elements facing away are not outlined
  int patch_normals_on = 0;     // 1: each outlined element shows its normal
  int property_display_on = 0;  // "Property Display"
  int step_size = 1;            // stepped drawing: every step_size-th point (at least 1)
  // The mesh view's band width prompt was cancelled: the bands are not drawn
  // and the prompt is not asked again until the view panel asks to draw.
  int band_width_declined = 0;

  // What the payout view draws: the position 0..7 in the view panel's list.
  int payout_display_choice = 6;
  int view_direction_choice = 1;  // 1..6, the view panel's direction list
  int draw_range_from = 0;        // range of store slots drawn (both above 0)
  int draw_range_to = 0;
  std::shared_ptr<platform::Dialog> view_panel_window;  // dialog 145 while it is open
  std::array<int, 2> view_panel_position{};             // left, top at which it opens
  std::array<float, 2> first_pick{};  // the first point of a zoom window or pan vector

  std::array<ViewFileRecord, kViewFileCapacity> view_file_list{};
  int view_file_count = 0;
  int view_file_index = 0;  // the file being drawn, 1..view_file_count
  std::string list_line;    // the first item of the control file's first line

  float anim_interrupt_seconds = 10.0f;  // seconds between offers of dialog 211
  int anim_draw_delay_ms = 5;            // pause after each frame of a turning view
  float anim_interval_start = 0.0f;      // time of day the interval began; 0: not begun

  std::shared_ptr<PausedDrawing> drawing;
};

}  // namespace wyndra
