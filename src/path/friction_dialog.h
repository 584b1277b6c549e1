#pragma once

#include <memory>

#include "platform/dialog_model.h"

namespace wyndra {

struct Session;

inline constexpr int kFrictionDialog = 137;

// The controls of the Set Friction dialog.
namespace friction_control {
inline constexpr int geodesic = 1087;
inline constexpr int lf_friction = 1027;
inline constexpr int rh_friction = 1026;
inline constexpr int constant_angle = 1025;
inline constexpr int constant_pitch = 1028;
inline constexpr int percent = 1088;        // display only
inline constexpr int whole_percent = 1009;  // arrows 0..100
inline constexpr int tenth_percent = 1005;  // arrows 0..1000
inline constexpr int coefficient = 1085;
inline constexpr int step_list = 1346;
inline constexpr int create = 1002;
inline constexpr int remove = 1413;
inline constexpr int fix_point = 1007;
inline constexpr int unfix_point = 1006;
inline constexpr int stop_list = 1010;
inline constexpr int stop_value = 1393;
inline constexpr int reflections = 1414;
inline constexpr int test_hoop = 1001;
inline constexpr int views = 1008;
inline constexpr int help = 1055;
inline constexpr int finish_save = 1000;
inline constexpr int restart = 1003;
}  // namespace friction_control

// The dialog's procedure: initialisation, then every user action by control
// id and notification.
void friction_dialog_init(Session& session, platform::Dialog& dialog);
void friction_dialog_proc(Session& session, platform::Dialog& dialog, int id, int notification);

// The coefficient and the percentage arrows are for the friction types only.
void friction_controls_enable(platform::Dialog& dialog, int path_type);

// The end of the tool: the status line, then "Save fibre path ?" and, once
// saved, "Create payout path ?". The menus are enabled again in every case.
void friction_finish_save(Session& session);

}  // namespace wyndra
