#pragma once

#include <memory>

#include "platform/dialog_model.h"

namespace wyndra {

struct Session;

inline constexpr int kSparOptionsDialog = 143;
inline constexpr int kSparParameterDialog = 141;
// What the options dialog returns for Cancel, Escape and its close box.
inline constexpr int kSparOptionsClosed = 99;

// Controls of the spar dialogs.
namespace spar_id {
// The options dialog: one button per winding; Cancel is id 2.
inline constexpr int high_angle = 3;
inline constexpr int low_angle_end_plate = 4;
inline constexpr int low_angle_boss = 5;
inline constexpr int transition = 6;
inline constexpr int low_angle_dome = 7;
inline constexpr int help = 1055;

// The parameter dialog, value fields in the order of the parameter file.
inline constexpr int start_x = 1116;
inline constexpr int finish_x = 1117;
inline constexpr int min_arc = 1118;
inline constexpr int end_plane_1 = 1119;
inline constexpr int extra_dwell_1 = 1120;
inline constexpr int end_plane_2 = 1121;
inline constexpr int extra_dwell_2 = 1109;
inline constexpr int band_width = 1122;
inline constexpr int end_turning_length = 1126;
inline constexpr int wind_angle = 1127;
inline constexpr int dxf_name = 1128;
inline constexpr int payout_clearance = 1130;
inline constexpr int clearance_mode = 1079;  // combo box
inline constexpr int friction = 1131;
inline constexpr int rotation_plus = 1150;  // check box
inline constexpr int dome_length = 1132;
inline constexpr int dome_sections = 1133;  // mode 5: boss dimension A
inline constexpr int shaft_radius = 1134;   // mode 5: boss dimension B
inline constexpr int shaft_length = 1138;   // mode 5: envelope vertex offset
inline constexpr int dwell_hold_radius = 1140;
inline constexpr int speed_override = 1142;
inline constexpr int boss_rotation = 1145;
// Labels the boss mode renames, and the two hidden fields.
inline constexpr int dome_sections_label = 1115;
inline constexpr int shaft_radius_label = 1135;
inline constexpr int shaft_length_label = 1137;
inline constexpr int mode_field = 1136;
inline constexpr int channel_field = 1141;
// Buttons.
inline constexpr int read_params = 1123;
inline constexpr int write_params = 1124;
inline constexpr int calculate = 1129;
inline constexpr int browse_dxf = 3;
inline constexpr int cancel = 2;
}  // namespace spar_id

// The spar options dialog: it ends with the id of the winding's button (3 to
// 7), or kSparOptionsClosed.
std::unique_ptr<platform::Dialog> make_spar_options_dialog(Session& session);

// The spar parameter dialog for what the options dialog returned: modes 1 to
// 6 are taken as they are, anything else is mode 3. It ends with 0 after
// CALCULATE and 2 for Cancel.
std::unique_ptr<platform::Dialog> make_spar_parameter_dialog(Session& session, int options_result);

// The spar mode of an options result, and the tag ("SPAR1" or "SPAR2") of
// the parameter files of a mode.
int spar_mode_of(int options_result);
const char* spar_tag(int mode);

// Prepares the parameter dialog for a mode: greys and fills the fields the
// mode does not use, renames the boss rows of mode 5, fills the clearance
// mode list and the speed over-ride.
void spar_setup_mode_fields(Session& session, platform::Dialog& dialog, int mode);

// The low-angle spar winding of modes 4 (turns over an end dome) and 5 (turns
// round an elliptical boss), from the spar parameter file design_file_name;
// its payout is shown after it, from the points it wrote when the caller
// said a view follows (expect_payout_view), else from the file. True when
// its payout was written.
bool spar_low_angle_generate(Session& session, int mode);

}  // namespace wyndra
