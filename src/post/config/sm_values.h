#pragma once

#include <array>
#include <string>

#include "post/config/sm_registry.h"

namespace wyndra {

// One user prompt of the post-processor run: the configuration's three keys
// "$USR-PRMT-ACTIVE-n", "$USR-PRMT-MSG-n" and "$USR-PRMT-TYPE-n".
struct UserPrompt {
  int active = 0;
  std::string message;  // 80 characters
  int answer_type = 3;  // 1 real, 2 integer, 3 text
};

// The live values of the machine configuration: the variables its keys are
// bound to (a few live with the lowest layer that uses them: "$BEEP-OFF" and
// "$LEN_UNIT_NAME" in ProgramState, "$VISU-STATIC-SCENE-STL-FILE" in
// MandrelState, "$PAY-TYPE", "$FEED-DEFAULT-WIND" and "$FEED-DEFAULT-MODE" in
// PayoutState, "$DWELL-SPLIT" in PathState), and what the reader derives from them. Texts hold no
// trailing blanks. Per-axis arrays are 0-based: element n-1 holds configuration axis n, or internal
// axis n for the arrays kept in internal order.
struct SmValues {
  // Configuration name, program files and program structure.
  std::string machine_name = "DEMO";  // "$CONFIG"
  int mpf_first_in_nc = 1;
  int spf_named_as_payfile = 0;
  std::string spf_file_ext = "SPF";
  std::string mpf_file_ext = "MPF";
  std::string spf_file_name_prefix;
  int max_sub_loops = 1;
  int ask_mpf_number = 1;
  int default_mpf_number = 0;
  int expand_nc_loops = 0;
  int no_subs = 0;

  // Edit formats.
  std::string format_tension = "(F15.4)";
  std::string format_spf = "(I8.8)";
  std::string format_mpf = "(I8.8)";
  std::string format_feed = "(F15.4)";
  std::string format_line_no = "(I8)";
  std::string format_passes = "(I8)";
  std::string format_radius = "(F15.4)";

  // Line numbers.
  int line_no_start_mpf = 1;
  int line_no_start_spf = 1;
  int line_no_increment_mpf = 1;
  int line_no_increment_spf = 1;
  int line_no_max = 9999;

  // Template output, values and counters.
  int kill_white_space = 0;
  std::array<double, 5> tension_values{};
  int mcclean_ppair_on = 0;
  int neg_pos_brackets_ax2 = 0;
  std::array<std::string, 2> anr08_hoop_action_texts;
  std::array<int, 3> counter_starts{};  // K1..K3
  std::array<int, 3> counter_steps{1, 1, 1};

  // Feed and units ("$LEN_UNIT_NAME" is the program's length unit name).
  double max_mandrel_surf_speed = 900000.0;
  int max_mandrel_surf_speed_on = 0;
  int accel_disabled = 1;
  int accel_calc_off = 1;
  double feed_max = 0.0;
  double feed_min = 0.0;
  double feed_default_start = 0.0;
  int feed_calc_method = 0;
  double feed_output_factor = 1.0;
  std::string rotn_unit_name = "DEGREES";
  std::string time_unit_name = "MINUTES";

  // Axes, offsets, head and tools.
  double max_ax3_incr = 5.0;  // degrees in the file, radians after a read
  double ax3_rotn_offset = 0.0;
  int axis_reverse_nc_mod = 0;
  double payout_eye_default_len = 0.0;
  int ask_for_payout_eye_len = 1;
  int ask_for_ax1_offset = 0;
  std::string ax2_type_off;
  int quaternion_mode = 0;
  std::array<double, 3> t11_centre_coords{};  // on axes 4, 5 and 6
  double ax5_zoffset = 0.0;
  int kuka_mode = 0;
  int tool_ask = 0;
  int tool_default = 1;
  int tool_max_num = 1;

  // NC transfer and serial line: stored only; the transfer decides how they run.
  int nc_transfer_mode = 0;
  std::string nc_transfer_prg;
  std::string nc_transfer_cmd_ln;
  int sio_comport = 1;
  int sio_baud = 9600;
  int sio_parity = 0;
  int sio_dbits = 8;
  int sio_sbits = 1;
  int sio_out_cr = 1;
  int sio_out_lf = 1;

  // User values and user prompts.
  std::array<std::string, 5> user_defs;
  std::array<UserPrompt, 5> user_prompts;

  // Filters, merges and pipe winding.
  double pipe_max_carriage_increment = 100000.0;
  double sm_filter_length = 0.0;
  double sm_filter_angle = 0.0;
  double thk2_xstep = 0.0;
  int nc_no_condense = 1;
  int nc_no_merge = 0;
  int pipe_turn_merge_all = 0;
  // "$PW-PIN-PLUNGE-OPT" and its three values are bound to the payout
  // emitter's settings, where the cylinder clearance mode reads them.

  // Other.
  std::string user_set_pp_opt_off;

  // Per-axis families.
  std::array<std::string, kAxisCount> axis_labels{"A", "B", "C", "X", "Y", "Z"};
  // Internal order. All zero until a configuration is read: no machine yet.
  std::array<int, kAxisCount> axis_present{};
  std::array<std::string, kAxisCount> axis_output_formats{"(F15.4)", "(F15.4)", "(F15.4)",
                                                          "(F15.4)", "(F15.4)", "(F15.4)"};
  std::array<double, kAxisCount> axis_offsets{};
  std::array<int, kAxisCount> axis_check_limits{};
  std::array<double, kAxisCount> axis_min_positions{-1e6, -1e6, -1e6, -1e6, -1e6, -1e6};
  std::array<double, kAxisCount> axis_max_positions{1e6, 1e6, 1e6, 1e6, 1e6, 1e6};
  std::array<double, kAxisCount> axis_gearing{1, 1, 1, 1, 1, 1};  // internal order
  std::array<int, kAxisCount> axis_null_increments_ok{};
  std::array<double, kAxisCount> axis_feed_scales{1, 1, 1, 1, 1, 1};  // internal order
  std::array<double, kAxisCount> axis_small_move_limits{0.001, 0.001, 0.001,
                                                        0.001, 0.001, 0.001};    // internal
  std::array<double, kAxisCount> axis_max_speeds{1e5, 1e5, 1e5, 1e5, 1e5, 1e5};  // internal
  std::array<double, kAxisCount> axis_max_accels{1e5, 1e5, 1e5, 1e5, 1e5, 1e5};  // internal

  // Reset with the defaults, no key of their own.
  std::array<std::string, 5> prompt_answers;                           // "@@USR-PRMT-VAL-n@@"
  std::array<double, kAxisCount> axis_moduli{360, 360, 360, 1, 1, 1};  // modulo position fields
  int tool_number = 1;                                                 // "@@TOOL-NUM@@"

  // Derived by the reader after each read.
  std::array<int, kAxisCount> axis_label_lengths{1, 1, 1, 1, 1, 1};
  std::array<int, 2> anr08_text_lengths{};
  std::array<int, kAxisCount> axis_decimals{4, 4, 4, 4, 4, 4};                    // internal order
  std::array<double, kAxisCount> axis_resolutions{1e4, 1e4, 1e4, 1e4, 1e4, 1e4};  // internal
  double eye_yaw_limit = 0.0;                                                     // radians
};

}  // namespace wyndra
