/*
 * Holds two constant tables that tie configuration keys to the session variables they set. A
 * scalar row stands for one key, a family row for six, one per axis. Beside type, width, flags and
 * default, a row carries a small function that takes a Session and returns a pointer to the
 * variable, so the tables hold no session state and serve whichever session is passed. Two
 * accessors hand out read-only views in row order. The read checks later test many of the same
 * variables directly, so a row, its binding and its check have to agree.
 */
#include "post/config/sm_key_table.h"

#include "base/session.h"

namespace wyndra {
namespace {

// Registration order, type, text length, edit formats allowed (F/G, I, A),
// help topic, whether a read resets the key, its default and its variable.
constexpr SmType kReal = SmType::real;
// On/off switches are integers too, and the table does not limit them to 0 and 1. Ranges live in
// check_ranges, so a new integer row has no range test there until a check_int or check_switch
// call is added. Number rows carry text length 0 and an empty text default; their default sits in
// the number column, such as 9600 for "$SIO-BAUD".
constexpr SmType kInteger = SmType::integer;
constexpr SmType kText = SmType::text;

// Builds a lambda without captures, which converts to the plain function pointer the row stores.
// The argument is pasted after "s.", so it can be a whole path with array elements, such as
// post.sm.tension_values[0], and may start in post, payout, path, program or mandrel. The result
// points into the session passed in, so it must not outlive that session. The pointer's type has
// to be one SmBinding accepts and should suit the type in the same row.
#define BIND(variable) [](Session& s) -> SmBinding { return &s.variable; }

// clang-format off
const ScalarKeyDefinition kScalarKeys[] = {
    {"$CONFIG", kText, 20, {}, 15, true, 0, "DEMO", BIND(post.sm.machine_name)},
    {"$MPF-FIRST-IN-NC", kInteger, 0, {}, 15, true, 1, "", BIND(post.sm.mpf_first_in_nc)},
    {"$SPF-NAMED-AS-PAYFILE", kInteger, 0, {}, 15, true, 0, "", BIND(post.sm.spf_named_as_payfile)},
    {"$SPF-FILE-EXT", kText, 3, {}, 15, true, 0, "SPF", BIND(post.sm.spf_file_ext)},
    {"$MPF-FILE-EXT", kText, 3, {}, 15, true, 0, "MPF", BIND(post.sm.mpf_file_ext)},
    {"$SPF-FILE-NAME-PREFIX", kText, 3, {}, 15, true, 0, "", BIND(post.sm.spf_file_name_prefix)},
    {"$FORMAT-TENSION", kText, 20, {1, 1, 0}, 38, true, 0, "(F15.4)", BIND(post.sm.format_tension)},
    {"$FORMAT-SPF", kText, 20, {0, 1, 1}, 38, true, 0, "(I8.8)", BIND(post.sm.format_spf)},
    {"$FORMAT-MPF", kText, 20, {0, 1, 1}, 38, true, 0, "(I8.8)", BIND(post.sm.format_mpf)},
    {"$FORMAT-FEED", kText, 20, {1, 1, 0}, 38, true, 0, "(F15.4)", BIND(post.sm.format_feed)},
    {"$FORMAT-LINE-NO", kText, 20, {0, 1, 0}, 15, true, 0, "(I8)", BIND(post.sm.format_line_no)},
    {"$FORMAT-PASSES", kText, 20, {0, 1, 0}, 38, true, 0, "(I8)", BIND(post.sm.format_passes)},
    {"$FORMAT-RADIUS", kText, 20, {1, 1, 0}, 0, true, 0, "(F15.4)", BIND(post.sm.format_radius)},
    {"$LINE-NO-START-MPF", kInteger, 0, {}, 15, true, 1, "", BIND(post.sm.line_no_start_mpf)},
    {"$LINE-NO-START-SPF", kInteger, 0, {}, 15, true, 1, "", BIND(post.sm.line_no_start_spf)},
    {"$LINE-NO-INCREMENT-MPF", kInteger, 0, {}, 15, true, 1, "", BIND(post.sm.line_no_increment_mpf)},
    {"$LINE-NO-INCREMENT-SPF", kInteger, 0, {}, 15, true, 1, "", BIND(post.sm.line_no_increment_spf)},
    {"$MAX-SUB-LOOPS", kInteger, 0, {}, 0, true, 1, "", BIND(post.sm.max_sub_loops)},
    {"$LINE-NO-MAX", kInteger, 0, {}, 0, true, 9999, "", BIND(post.sm.line_no_max)},
    {"$ASK-MPF-NUMBER", kInteger, 0, {}, 15, true, 1, "", BIND(post.sm.ask_mpf_number)},
    {"$DEFAULT-MPF-NUMBER", kInteger, 0, {}, 15, true, 0, "", BIND(post.sm.default_mpf_number)},
    {"$MAX-MANDREL-SURF-SPEED", kReal, 0, {}, 11, true, 900000.0, "", BIND(post.sm.max_mandrel_surf_speed)},
    {"$MAX-MANDREL-SURF-SPEED-ON", kInteger, 0, {}, 11, true, 0, "", BIND(post.sm.max_mandrel_surf_speed_on)},
    {"$ACCEL_DISABLED", kInteger, 0, {}, 11, true, 1, "", BIND(post.sm.accel_disabled)},
    {"$ACCEL_CALC_OFF", kInteger, 0, {}, 11, true, 1, "", BIND(post.sm.accel_calc_off)},
    {"$MAX-AX-3-INCR", kReal, 0, {}, 15, true, 5.0, "", BIND(post.sm.max_ax3_incr)},
    {"$AX-3-ROTN-OFFSET", kReal, 0, {}, 15, false, 0, "", BIND(post.sm.ax3_rotn_offset)},
    {"$KILL-WHITE-SPACE", kInteger, 0, {}, 15, true, 0, "", BIND(post.sm.kill_white_space)},
    {"$TENSION-VALUE-1", kReal, 0, {}, 0, true, 0.0, "", BIND(post.sm.tension_values[0])},
    {"$TENSION-VALUE-2", kReal, 0, {}, 0, true, 0.0, "", BIND(post.sm.tension_values[1])},
    {"$TENSION-VALUE-3", kReal, 0, {}, 0, true, 0.0, "", BIND(post.sm.tension_values[2])},
    {"$TENSION-VALUE-4", kReal, 0, {}, 0, true, 0.0, "", BIND(post.sm.tension_values[3])},
    {"$TENSION-VALUE-5", kReal, 0, {}, 0, true, 0.0, "", BIND(post.sm.tension_values[4])},
    {"$FEED-MAX", kReal, 0, {}, 11, false, 0, "", BIND(post.sm.feed_max)},
    {"$FEED-MIN", kReal, 0, {}, 11, false, 0, "", BIND(post.sm.feed_min)},
    {"$FEED-DEFAULT-START", kReal, 0, {}, 11, false, 0, "", BIND(post.sm.feed_default_start)},
    {"$FEED-DEFAULT-WIND", kReal, 0, {}, 11, false, 0, "", BIND(payout.feed_default_wind)},
    {"$FEED-CALC-METHOD", kInteger, 0, {}, 11, true, 0, "", BIND(post.sm.feed_calc_method)},
    {"$FEED-DEFAULT-MODE", kInteger, 0, {}, 11, true, 0, "", BIND(payout.feed_default_mode)},
    {"$FEED-OUTPUT-FACTOR", kReal, 0, {}, 0, true, 1.0, "", BIND(post.sm.feed_output_factor)},
    {"$MCCLEAN-PPAIR-ON", kInteger, 0, {}, 0, true, 0, "", BIND(post.sm.mcclean_ppair_on)},
    {"$PIPE-MAX-CARRIAGE-INCREMENT", kReal, 0, {}, 15, true, 100000.0, "", BIND(post.sm.pipe_max_carriage_increment)},
    {"$AXIS-REVERSE-NC-MOD", kInteger, 0, {}, 0, true, 0, "", BIND(post.sm.axis_reverse_nc_mod)},
    {"$LEN_UNIT_NAME", kText, 20, {}, 11, false, 0, "", BIND(program.length_unit_name)},
    {"$ROTN_UNIT_NAME", kText, 20, {}, 11, true, 0, "DEGREES", BIND(post.sm.rotn_unit_name)},
    {"$TIME_UNIT_NAME", kText, 20, {}, 11, true, 0, "MINUTES", BIND(post.sm.time_unit_name)},
    {"$PAYOUT-EYE-DEFAULT-LEN", kReal, 0, {}, 25, true, 0.0, "", BIND(post.sm.payout_eye_default_len)},
    {"$ASK-FOR-PAYOUT-EYE-LEN", kInteger, 0, {}, 25, true, 1, "", BIND(post.sm.ask_for_payout_eye_len)},
    {"$ASK-FOR-AX1-OFFSET", kInteger, 0, {}, 0, true, 0, "", BIND(post.sm.ask_for_ax1_offset)},
    {"$AX-2-TYPE-OFF", kText, 80, {}, 15, true, 0, "", BIND(post.sm.ax2_type_off)},
    {"$NC-TRANSFER-MODE", kInteger, 0, {}, 0, true, 0, "", BIND(post.sm.nc_transfer_mode)},
    {"$NC-TRANSFER-PRG", kText, 128, {}, 0, true, 0, "", BIND(post.sm.nc_transfer_prg)},
    {"$NC-TRANSFER-CMD-LN", kText, 128, {}, 0, true, 0, "", BIND(post.sm.nc_transfer_cmd_ln)},
    {"$SIO-COMPORT", kInteger, 0, {}, 0, true, 1, "", BIND(post.sm.sio_comport)},
    {"$SIO-BAUD", kInteger, 0, {}, 0, true, 9600, "", BIND(post.sm.sio_baud)},
    {"$SIO-PARITY", kInteger, 0, {}, 0, true, 0, "", BIND(post.sm.sio_parity)},
    {"$SIO-DBITS", kInteger, 0, {}, 0, true, 8, "", BIND(post.sm.sio_dbits)},
    {"$SIO-SBITS", kInteger, 0, {}, 0, true, 1, "", BIND(post.sm.sio_sbits)},
    {"$SIO-OUT-CR", kInteger, 0, {}, 0, true, 1, "", BIND(post.sm.sio_out_cr)},
    {"$SIO-OUT-LF", kInteger, 0, {}, 0, true, 1, "", BIND(post.sm.sio_out_lf)},
    {"$DWELL-SPLIT", kReal, 0, {}, 20, true, 0.5, "", BIND(path.dwell_split)},
    {"$NEG-POS-BRACKETS-AX-2", kInteger, 0, {}, 0, true, 0, "", BIND(post.sm.neg_pos_brackets_ax2)},
    {"$ANR08_HOOP_ACTION_TXT1", kText, 80, {}, 0, true, 0, "", BIND(post.sm.anr08_hoop_action_texts[0])},
    {"$ANR08_HOOP_ACTION_TXT2", kText, 80, {}, 0, true, 0, "", BIND(post.sm.anr08_hoop_action_texts[1])},
    {"$SM-FILTER-LENGTH", kReal, 0, {}, 42, true, 0.0, "", BIND(post.sm.sm_filter_length)},
    {"$SM-FILTER-ANGLE", kReal, 0, {}, 42, true, 0.0, "", BIND(post.sm.sm_filter_angle)},
    {"$THK2-XSTEP", kReal, 0, {}, 0, true, 0.0, "", BIND(post.sm.thk2_xstep)},
    {"$NC-NO-CONDENSE", kInteger, 0, {}, 42, true, 1, "", BIND(post.sm.nc_no_condense)},
    {"$NC-NO-MERGE", kInteger, 0, {}, 42, true, 0, "", BIND(post.sm.nc_no_merge)},
    {"$K1-START", kInteger, 0, {}, 15, true, 0, "", BIND(post.sm.counter_starts[0])},
    {"$K2-START", kInteger, 0, {}, 15, true, 0, "", BIND(post.sm.counter_starts[1])},
    {"$K3-START", kInteger, 0, {}, 15, true, 0, "", BIND(post.sm.counter_starts[2])},
    {"$K1-STEP", kInteger, 0, {}, 15, true, 1, "", BIND(post.sm.counter_steps[0])},
    {"$K2-STEP", kInteger, 0, {}, 15, true, 1, "", BIND(post.sm.counter_steps[1])},
    {"$K3-STEP", kInteger, 0, {}, 15, true, 1, "", BIND(post.sm.counter_steps[2])},
    {"$QUATERNION-MODE", kInteger, 0, {}, 0, true, 0, "", BIND(post.sm.quaternion_mode)},
    {"$PIPE-TURN-MERGE-ALL", kInteger, 0, {}, 0, true, 0, "", BIND(post.sm.pipe_turn_merge_all)},
    {"$EXPAND-NC-LOOPS", kInteger, 0, {}, 15, true, 0, "", BIND(post.sm.expand_nc_loops)},
    {"$BEEP-OFF", kInteger, 0, {}, 15, true, 0, "", BIND(program.beep_off)},
    {"$T11-CENTRE-AX4-COORD", kReal, 0, {}, 41, true, 0.0, "", BIND(post.sm.t11_centre_coords[0])},
    {"$T11-CENTRE-AX5-COORD", kReal, 0, {}, 41, true, 0.0, "", BIND(post.sm.t11_centre_coords[1])},
    {"$T11-CENTRE-AX6-COORD", kReal, 0, {}, 41, true, 0.0, "", BIND(post.sm.t11_centre_coords[2])},
    {"$AX5-ZOFFSET", kReal, 0, {}, 0, true, 0.0, "", BIND(post.sm.ax5_zoffset)},
    {"$USER-DEF-1", kText, 256, {}, 15, true, 0, "", BIND(post.sm.user_defs[0])},
    {"$USER-DEF-2", kText, 256, {}, 15, true, 0, "", BIND(post.sm.user_defs[1])},
    {"$USER-DEF-3", kText, 256, {}, 15, true, 0, "", BIND(post.sm.user_defs[2])},
    {"$USER-DEF-4", kText, 256, {}, 15, true, 0, "", BIND(post.sm.user_defs[3])},
    {"$USER-DEF-5", kText, 256, {}, 15, true, 0, "", BIND(post.sm.user_defs[4])},
    {"$KUKA-MODE", kInteger, 0, {}, 0, true, 0, "", BIND(post.sm.kuka_mode)},
    {"$TOOL-ASK", kInteger, 0, {}, 0, true, 0, "", BIND(post.sm.tool_ask)},
    {"$TOOL-DEFAULT", kInteger, 0, {}, 0, true, 1, "", BIND(post.sm.tool_default)},
    {"$TOOL-MAX-NUM", kInteger, 0, {}, 0, true, 1, "", BIND(post.sm.tool_max_num)},
    {"$USER-SET-PP-OPT-OFF", kText, 80, {}, 15, true, 0, "", BIND(post.sm.user_set_pp_opt_off)},
    {"$VISU-STATIC-SCENE-STL-FILE", kText, 128, {}, 35, true, 0, "", BIND(mandrel.scene_stl_file)},
    {"$USR-PRMT-ACTIVE-1", kInteger, 0, {}, 15, true, 0, "", BIND(post.sm.user_prompts[0].active)},
    {"$USR-PRMT-MSG-1", kText, 80, {}, 15, true, 0, "", BIND(post.sm.user_prompts[0].message)},
    {"$USR-PRMT-TYPE-1", kInteger, 0, {}, 15, true, 3, "", BIND(post.sm.user_prompts[0].answer_type)},
    {"$USR-PRMT-ACTIVE-2", kInteger, 0, {}, 15, true, 0, "", BIND(post.sm.user_prompts[1].active)},
    {"$USR-PRMT-MSG-2", kText, 80, {}, 15, true, 0, "", BIND(post.sm.user_prompts[1].message)},
    {"$USR-PRMT-TYPE-2", kInteger, 0, {}, 15, true, 3, "", BIND(post.sm.user_prompts[1].answer_type)},
    {"$USR-PRMT-ACTIVE-3", kInteger, 0, {}, 15, true, 0, "", BIND(post.sm.user_prompts[2].active)},
    {"$USR-PRMT-MSG-3", kText, 80, {}, 15, true, 0, "", BIND(post.sm.user_prompts[2].message)},
    {"$USR-PRMT-TYPE-3", kInteger, 0, {}, 15, true, 3, "", BIND(post.sm.user_prompts[2].answer_type)},
    {"$USR-PRMT-ACTIVE-4", kInteger, 0, {}, 15, true, 0, "", BIND(post.sm.user_prompts[3].active)},
    {"$USR-PRMT-MSG-4", kText, 80, {}, 15, true, 0, "", BIND(post.sm.user_prompts[3].message)},
    {"$USR-PRMT-TYPE-4", kInteger, 0, {}, 15, true, 3, "", BIND(post.sm.user_prompts[3].answer_type)},
    {"$USR-PRMT-ACTIVE-5", kInteger, 0, {}, 15, true, 0, "", BIND(post.sm.user_prompts[4].active)},
    {"$USR-PRMT-MSG-5", kText, 80, {}, 15, true, 0, "", BIND(post.sm.user_prompts[4].message)},
    {"$USR-PRMT-TYPE-5", kInteger, 0, {}, 15, true, 3, "", BIND(post.sm.user_prompts[4].answer_type)},
    {"$PW-PIN-PLUNGE-OPT", kInteger, 0, {}, 0, true, 0, "", BIND(payout.emitter.settings.pin_plunge_opt)},
    {"$PW-PIN-PLUNGE-VALU", kReal, 0, {}, 0, true, 0.0, "", BIND(payout.emitter.settings.pin_plunge_value)},
    {"$PW-PIN-PLUNGE-XLIM1", kReal, 0, {}, 0, true, -100000.0, "", BIND(payout.emitter.settings.pin_plunge_xlim1)},
    {"$PW-PIN-PLUNGE-XLIM2", kReal, 0, {}, 0, true, 100000.0, "", BIND(payout.emitter.settings.pin_plunge_xlim2)},
    {"$PAY-TYPE", kInteger, 0, {}, 0, false, 0, "", BIND(payout.payout_type)},
    {"$NO-SUBS", kInteger, 0, {}, 0, false, 0, "", BIND(post.sm.no_subs)},
};
// clang-format on
#undef BIND
// Stops the build when a row is added or removed without changing kScalarKeyCount. It does not
// compare names: the reader takes the first registered scalar whose name equals the text before
// "=", so a second row with the same name would not be reached by a file line. Scalars are also
// searched before the axis families, so a scalar must not reuse a family key such as
// "$MIN-POS-AX-2".
static_assert(std::size(kScalarKeys) == kScalarKeyCount);

// Gives all six axes the same number default: all(1.0) yields 1.0 for each gearing. Text families
// pass all(0) to fill the column and put their real defaults in the text column; number families
// leave the text column as {}. The six values are written out, so this has to change together with
// kAxisCount.
constexpr std::array<double, kAxisCount> all(double v) {
  return {v, v, v, v, v, v};
}
// Member n of the family belongs to array element n - 1, so "$MAX-POS-AX-3" is
// axis_max_positions[2]. eye_yaw_limit depends on this when it reads element 2 of both position
// limits directly.
constexpr bool kKeyOrder = false;
// Member n belongs to the element that kAxisMap assigns to it. The map's entries count from 1, so
// the element is kAxisMap[n - 1] - 1. check_ranges turns such an element back into a key number
// through axis_of_internal; changing a family's order here means changing the key number used
// there as well, or a diagnostic would name the wrong axis.
constexpr bool kInternalOrder = true;
// The default output format of all six axes. set_axis_rounding reads the digit after the point, so
// this text gives 4 decimals and a resolution of 10000.
constexpr std::string_view kF154 = "(F15.4)";

// The family form of the macro takes an element index and is fixed to arrays in post.sm, so one
// function serves six keys. It indexes directly, without a bounds test and without looking at
// internal_order. The caller must therefore apply kAxisMap first where the row asks for it, and
// pass an element from 0 to 5.
#define BIND(array) [](Session& s, int e) -> SmBinding { return &s.post.sm.array[e]; }

// Caption, stem, type, text length, element order, edit formats, help topic,
// defaults and the bound array.
// clang-format off
const AxisFamilyDefinition kAxisFamilies[] = {
    {"Axis Label", "$LAB-AX-1", kText, 20, kKeyOrder, {}, 15, all(0),
     {"A", "B", "C", "X", "Y", "Z"}, BIND(axis_labels)},
    {"Axis Status", "$AX-STATUS-1", kInteger, 0, kInternalOrder, {}, 40, all(1), {},
     BIND(axis_present)},
    {"Output Format", "$FORMAT-AXIS-1", kText, 20, kKeyOrder, {1, 1, 0}, 38, all(0),
     {kF154, kF154, kF154, kF154, kF154, kF154}, BIND(axis_output_formats)},
    {"Axis Offsets", "$OFFSET-AX-1", kReal, 0, kKeyOrder, {}, 0, all(0.0), {},
     BIND(axis_offsets)},
    {"Check Limits", "$CHECK-LIMITS-AX-1", kInteger, 0, kKeyOrder, {}, 0, all(0), {},
     BIND(axis_check_limits)},
    {"Minimum Limits", "$MIN-POS-AX-1", kReal, 0, kKeyOrder, {}, 0, all(-1000000.0), {},
     BIND(axis_min_positions)},
    {"Maximum Limits", "$MAX-POS-AX-1", kReal, 0, kKeyOrder, {}, 0, all(1000000.0), {},
     BIND(axis_max_positions)},
    {"Axis Scale/Gear", "$GEARING-AX-1", kReal, 0, kInternalOrder, {}, 0, all(1.0), {},
     BIND(axis_gearing)},
    {"Null Incements OK?", "$NUL-INCREMENTS-OK-1", kInteger, 0, kKeyOrder, {}, 0, all(0), {},
     BIND(axis_null_increments_ok)},
    {"Feed Rate Scale", "$FEED-SCALE-AX-1", kReal, 0, kInternalOrder, {}, 0, all(1.0), {},
     BIND(axis_feed_scales)},
    {"Small Move Limit", "$SMALL-MOVE-AX-1", kReal, 0, kInternalOrder, {}, 0, all(0.001), {},
     BIND(axis_small_move_limits)},
    {"Maximum axis speed", "$MAX-SPEED-AX-1", kReal, 0, kInternalOrder, {}, 15, all(100000.0), {},
     BIND(axis_max_speeds)},
    {"Maximum axis acceleration", "$MAX-ACCEL-AX-1", kReal, 0, kInternalOrder, {}, 15,
     all(100000.0), {}, BIND(axis_max_accels)},
};
// clang-format on
#undef BIND
// Ties the row count to kAxisFamilyCount. The stem's last character is a placeholder that gives
// way to the axis digit, so a stem has to end in one spare character: "$MIN-POS-AX-1" also yields
// "$MIN-POS-AX-4". The read checks repeat several stems as literals, so renaming one here needs
// the same change there for its diagnostics to name the right key.
static_assert(std::size(kAxisFamilies) == kAxisFamilyCount);

}  // namespace

// The view covers a static array and stays valid for the whole run. Users of the rows must heed
// reset as well as the default: for a row marked false, such as "$LEN_UNIT_NAME" or "$FEED-MAX",
// the 0 or empty default is not a value to put in at each read. If a file omits "$LEN_UNIT_NAME",
// set_units works on the unit name the session already holds.
std::span<const ScalarKeyDefinition> scalar_key_definitions() {
  return kScalarKeys;
}

// Also a view of static data. A row describes six keys, so code that walks it has to expand the
// stem, the two default columns and the binding for each member.
std::span<const AxisFamilyDefinition> axis_family_definitions() {
  return kAxisFamilies;
}

}  // namespace wyndra
