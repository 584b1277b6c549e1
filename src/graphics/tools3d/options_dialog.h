#pragma once

#include <memory>

#include "platform/dialog_model.h"

namespace wyndra {

struct Session;

inline constexpr int kGraphicsOptionsDialog = 102;

// Controls and menu commands of the 3D Graphics Options dialog.
namespace options_id {
inline constexpr int slot_field = 1000;
inline constexpr int datum_field = 1001;
inline constexpr int wireframe = 1006;
inline constexpr int slot_trackbar = 1014;
inline constexpr int capture = 1016;
inline constexpr int set_delay = 1017;
inline constexpr int view_top = 1018;
inline constexpr int view_left = 1019;
inline constexpr int view_right = 1020;
inline constexpr int play = 1021;
inline constexpr int redraw = 1022;
inline constexpr int step_forward = 1023;
inline constexpr int machine_list = 1024;
inline constexpr int step_back = 1026;
inline constexpr int stop_note = 1027;
inline constexpr int help = 1055;
inline constexpr int view_side = 1368;
inline constexpr int view_reset = 1369;
inline constexpr int progress_bar = 1399;

inline constexpr int delete_movie_frames = 40001;
inline constexpr int make_movie = 40002;
inline constexpr int list_selected = 40003;
inline constexpr int adjust_points = 40004;
inline constexpr int head_clash = 40005;
inline constexpr int self_intersection = 40007;
inline constexpr int range_selection = 40008;
inline constexpr int payout_head = 40010;
inline constexpr int static_scene = 40011;
inline constexpr int apply_adjustments = 40013;
inline constexpr int cloud_points = 40014;
}  // namespace options_id

// The list check boxes: registry entry i (1..14) has the i-th id.
inline constexpr int kListBoxCount = 14;
int list_check_box_id(int entry);

// Dialog 102, modeless, with its procedure.
std::shared_ptr<platform::Dialog> make_graphics_options_dialog(Session& session);
void graphics_options_dialog_init(Session& session, platform::Dialog& dialog);
void graphics_options_dialog_proc(Session& session, platform::Dialog& dialog, int id,
                                  int notification);

// Shows a box for each registry entry that has one, with the list's name,
// state and visibility; hides the others. Nothing without the dialog.
void refresh_list_check_boxes(Session& session);

// The progress bar of the dialog: back to 0, or one step of 5 % on.
void options_progress_reset(Session& session);
void options_progress_step(Session& session);

// The menu commands that hold a dialogue of their own.
void list_selected_points(Session& session);
void payout_range_selection(Session& session);
void adjust_payout_points_command(Session& session);
void import_cloud_points_command(Session& session);
void delete_movie_frames(Session& session);

}  // namespace wyndra
