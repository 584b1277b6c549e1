/*
 * Finishes a configuration read by tidying the texts, testing the values and deriving what later
 * code needs from them. apply_read_checks drives the steps: left adjustment comes first because
 * the bracket, unit and label-length steps look at the adjusted text. check_ranges then reports
 * bad values without changing them, so the derivations after it must cope with values that failed.
 * Failures go through sm_diagnostic into one shared error count, except the axis format faults,
 * which are logged but not counted. Arrays come in two axis orders, and kAxisMap links them.
 */
#include "post/config/sm_read_checks.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>

#include "base/angle_constants.h"
#include "base/session.h"
#include "base/text_output.h"
#include "post/config/sm_diagnostics.h"
#include "post/config/sm_text.h"

namespace wyndra {
namespace {

// Both ends are allowed. A failure is reported and the value stays as it was, so callers cannot
// assume a value in range afterwards.
void check_int(Session& session, int value, int low, int high, std::string_view key, int& errors) {
  if (value < low || value > high) sm_diagnostic(session, kSmInvalidInteger, key, errors);
}

void check_switch(Session& session, int value, std::string_view key, int& errors) {
  check_int(session, value, 0, 1, key, errors);
}

void check_not_negative(Session& session, double value, std::string_view key, int& errors) {
  if (value < 0.0) sm_diagnostic(session, kSmNegativeValue, key, errors);
}

// The key of configuration axis n (1..6) in a family whose stem ends in "1".
std::string family_key(std::string_view stem, int n) {
  // Swaps the final "1" for the digit of n: "$GEARING-AX-1" with n = 4 gives "$GEARING-AX-4". One
  // character is added, so n must be a single digit.
  std::string key(stem.substr(0, stem.size() - 1));
  key += static_cast<char>('0' + n);
  return key;
}

// Configuration axis n whose internal index is element + 1.
int axis_of_internal(int element) {
  // Searches kAxisMap backwards, from internal index to configuration axis. If kAxisMap[3] were 1,
  // element 0 would give axis 4.
  for (int n = 1; n <= kAxisCount; ++n)
    if (kAxisMap[n - 1] == element + 1) return n;
  // Reached when the map has no entry for this element; the axis is then taken as unmapped.
  return element + 1;
}

void check_ranges(Session& session, int& errors) {
  const SmValues& sm = session.post.sm;
  // The keys are written out by hand and must match the names in the key table, since they are
  // what the user sees in the log.
  check_int(session, sm.sio_comport, 1, 99, "$SIO-COMPORT", errors);
  check_int(session, sm.sio_baud, 1, INT_MAX, "$SIO-BAUD", errors);
  check_int(session, sm.sio_parity, 0, 4, "$SIO-PARITY", errors);
  check_int(session, sm.sio_dbits, 1, 8, "$SIO-DBITS", errors);
  check_int(session, sm.sio_sbits, 0, 2, "$SIO-SBITS", errors);
  check_switch(session, sm.sio_out_cr, "$SIO-OUT-CR", errors);
  check_switch(session, sm.sio_out_lf, "$SIO-OUT-LF", errors);
  check_switch(session, sm.axis_reverse_nc_mod, "$AXIS-REVERSE-NC-MOD", errors);
  check_switch(session, sm.neg_pos_brackets_ax2, "$NEG-POS-BRACKETS-AX-2", errors);
  check_switch(session, sm.accel_disabled, "$ACCEL_DISABLED", errors);
  check_switch(session, sm.accel_calc_off, "$ACCEL_CALC_OFF", errors);
  check_int(session, sm.mpf_first_in_nc, 0, 4, "$MPF-FIRST-IN-NC", errors);
  check_switch(session, sm.kill_white_space, "$KILL-WHITE-SPACE", errors);
  check_switch(session, sm.ask_mpf_number, "$ASK-MPF-NUMBER", errors);
  check_int(session, sm.default_mpf_number, 0, INT_MAX, "$DEFAULT-MPF-NUMBER", errors);
  check_switch(session, sm.spf_named_as_payfile, "$SPF-NAMED-AS-PAYFILE", errors);
  check_switch(session, sm.feed_calc_method, "$FEED-CALC-METHOD", errors);
  check_switch(session, sm.ask_for_payout_eye_len, "$ASK-FOR-PAYOUT-EYE-LEN", errors);
  check_switch(session, sm.ask_for_ax1_offset, "$ASK-FOR-AX1-OFFSET", errors);
  check_int(session, session.payout.feed_default_mode, 0, 4, "$FEED-DEFAULT-MODE", errors);
  // The system has always named this key with one C in its report.
  check_switch(session, sm.mcclean_ppair_on, "$MCLEAN-PPAIR-ON", errors);
  check_int(session, sm.quaternion_mode, 0, 2, "$QUATERNION-MODE", errors);
  check_switch(session, sm.pipe_turn_merge_all, "$PIPE-TURN-MERGE-ALL", errors);
  check_switch(session, sm.max_mandrel_surf_speed_on, "$MAX-MANDREL-SURF-SPEED-ON", errors);
  if (sm.pipe_max_carriage_increment < 10.0)
    sm_diagnostic(session, kSmInvalidReal, "$PIPE-MAX-CARRIAGE-INCREMENT", errors);
  // Both 0 and 1 are accepted; the value lives in session.path, not with the other settings.
  if (session.path.dwell_split < 0.0 || session.path.dwell_split > 1.0)
    sm_diagnostic(session, kSmInvalidReal, "$DWELL-SPLIT", errors);
  check_switch(session, sm.expand_nc_loops, "$EXPAND-NC-LOOPS", errors);
  check_int(session, sm.kuka_mode, 0, 5, "$KUKA-MODE", errors);

  for (int e = 0; e < kAxisCount; ++e) {
    // The same e means different axes in the two kinds of array, so each check must use the number
    // that fits its family's order in the key table.
    const int key_axis = e + 1;                     // key-order arrays
    const int internal_axis = axis_of_internal(e);  // internal-order arrays
    check_switch(session, sm.axis_null_increments_ok[e],
                 family_key("$NUL-INCREMENTS-OK-1", key_axis), errors);
    check_switch(session, sm.axis_check_limits[e], family_key("$CHECK-LIMITS-AX-1", key_axis),
                 errors);
    check_int(session, sm.axis_present[e], -1, 1, family_key("$AX-STATUS-1", internal_axis),
              errors);
    check_not_negative(session, sm.axis_gearing[e], family_key("$GEARING-AX-1", internal_axis),
                       errors);
    check_not_negative(session, sm.axis_small_move_limits[e],
                       family_key("$SMALL-MOVE-AX-1", internal_axis), errors);
    check_not_negative(session, sm.axis_max_speeds[e], family_key("$MAX-SPEED-AX-1", internal_axis),
                       errors);
    check_not_negative(session, sm.axis_max_accels[e], family_key("$MAX-ACCEL-AX-1", internal_axis),
                       errors);
  }

  // Zero is refused here as well, unlike in check_not_negative.
  if (sm.max_mandrel_surf_speed <= 0.0)
    sm_diagnostic(session, kSmNegativeValue, "$MAX-MANDREL-SURF-SPEED", errors);
  check_not_negative(session, sm.sm_filter_length, "$SM-FILTER-LENGTH", errors);
  check_not_negative(session, sm.sm_filter_angle, "$SM-FILTER-ANGLE", errors);
  check_not_negative(session, sm.thk2_xstep, "$THK2-XSTEP", errors);
  // 0 asks for the table's own spacing. A step below 0.01 puts more than
  // two million stations on a 20 m profile, more than the table will make.
  constexpr double kFinestThicknessStep = 0.01;
  const double step = sm.thk2_xstep;
  // A negative step was reported just above, and the first test keeps it from being reported
  // twice. Written as negated comparisons, the condition also catches NaN, for which every
  // comparison is false. So 0 and 0.01 pass, while 0.005, infinity and NaN are reported.
  if (!(step <= 0.0) && !(step >= kFinestThicknessStep && std::isfinite(step)))
    sm_diagnostic(session, kSmInvalidReal, "$THK2-XSTEP", errors);
  check_switch(session, sm.nc_no_condense, "$NC-NO-CONDENSE", errors);
  if (sm.nc_no_condense == 1)
    text_window_write(session, "$NC-NO-CONDENSE=0 option redundant/ignored");
  check_switch(session, sm.nc_no_merge, "$NC-NO-MERGE", errors);

  // Line numbers are stepped in int on every line: nine digits keep each
  // step inside its range. Counters are counted in 64 bits and may run past
  // the range of int on a long run; nine digits bound their start and step.
  constexpr int kNineDigits = 999'999'999;
  check_int(session, sm.line_no_start_mpf, 0, kNineDigits, "$LINE-NO-START-MPF", errors);
  check_int(session, sm.line_no_start_spf, 0, kNineDigits, "$LINE-NO-START-SPF", errors);
  check_int(session, sm.line_no_increment_mpf, 0, kNineDigits, "$LINE-NO-INCREMENT-MPF", errors);
  check_int(session, sm.line_no_increment_spf, 0, kNineDigits, "$LINE-NO-INCREMENT-SPF", errors);
  check_int(session, sm.line_no_max, 0, kNineDigits, "$LINE-NO-MAX", errors);
  for (int k = 0; k < 3; ++k) {
    const std::string n(1, static_cast<char>('1' + k));
    check_int(session, sm.counter_starts[static_cast<std::size_t>(k)], -kNineDigits, kNineDigits,
              "$K" + n + "-START", errors);
    check_int(session, sm.counter_steps[static_cast<std::size_t>(k)], -kNineDigits, kNineDigits,
              "$K" + n + "-STEP", errors);
  }
}

// The eye yaw axis (configuration axis 3, C) may turn this far, in radians.
// Its limits are machine units, so they are divided by the yaw axis's own
// gearing to give the angle the kinematics work in.
double eye_yaw_limit(const SmValues& sm) {
  // Gearing is kept in internal order and needs the map; the position limits below are in key
  // order and use element 2 directly.
  const int yaw = kAxisMap[2] - 1;
  // Zero passes the range check and a negative gearing is kept after its report, so both are
  // replaced by 1 to keep the division valid.
  const double gearing = sm.axis_gearing[yaw] > 0.0 ? sm.axis_gearing[yaw] : 1.0;
  // The larger magnitude of the two limits counts. Limits of -270 and 180 with gearing 2 give 135
  // and 90, so the reach is 135, about 2.356 radians.
  const double reach = std::max(std::fabs(sm.axis_max_positions[2] / gearing),
                                std::fabs(sm.axis_min_positions[2] / gearing));
  return reach / kDegreesPerRadian;
}

void set_units(Session& session, int& errors) {
  std::string& unit = session.program.length_unit_name;
  // Changes the stored name itself, so "inch" is kept as "INCH" from here on.
  for (char& c : unit)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (unit == "INCH") {
    session.program.inch_units = true;
    text_window_write(session, "$LEN_UNIT_NAME=INCH");
    return;
  }
  // An unknown unit name is reported, and the program then runs with the inch flag off.
  session.program.inch_units = false;
  if (unit == "MM")
    text_window_write(session, "$LEN_UNIT_NAME=MM");
  else
    sm_diagnostic(session, kSmInvalidValue, "$LEN_UNIT_NAME", errors);
}

// Decimals of each axis output format, which the post-processor rounds to.
void set_axis_rounding(Session& session) {
  SmValues& sm = session.post.sm;
  LogFile& log = session.program.log;
  for (int n = 1; n <= kAxisCount; ++n) {
    const std::string& format = sm.axis_output_formats[n - 1];
    // The format is read in key order, but decimals and resolutions are stored in internal order.
    const int i = kAxisMap[n - 1] - 1;
    const auto open = format.find('(');
    const auto close = format.find(')');
    // Positions count from 1 so that 0 can mean missing; "(F15.4)" gives a = 1 and b = 7. As an
    // index from 0, a is also the character after the bracket, which is tested for "I" below.
    const long a = open == std::string::npos ? 0 : static_cast<long>(open) + 1;
    const long b = close == std::string::npos ? 0 : static_cast<long>(close) + 1;
    if (a == 0) log.write_line("SM_INIT_ROUNDING_ERR001");
    if (b == 0) log.write_line("SM_INIT_ROUNDING_ERR002");
    if (b <= a) log.write_line("SM_INIT_ROUNDING_ERR003");
    const auto dot = format.find('.');
    if (dot == std::string::npos) {
      const std::size_t after = static_cast<std::size_t>(a);
      if (after < format.size() && format[after] == 'I') {
        sm.axis_decimals[i] = 0;
      } else {
        // The fallback of -1 gives a resolution of 0.1 in the last loop.
        sm.axis_decimals[i] = -1;
        log.write_line("SM_INIT_ROUNDING_ERR004");
      }
    } else if (dot + 1 < format.size() && format[dot + 1] >= '0' && format[dot + 1] <= '9') {
      // Takes the first digit after the point: "(F15.4)" gives 4.
      sm.axis_decimals[i] = format[dot + 1] - '0';
    } else {
      sm.axis_decimals[i] = 0;
      log.write_line("SM_INIT_ROUNDING_ERR005");
    }
  }
  // Stores 10 to the power of the decimals, so 4 decimals give 10000 and an integer format gives
  // 1.
  for (int i = 0; i < kAxisCount; ++i) sm.axis_resolutions[i] = std::pow(10.0, sm.axis_decimals[i]);
}

}  // namespace

void apply_read_checks(Session& session, int& errors) {
  SmValues& sm = session.post.sm;
  for (int t = 0; t < 2; ++t) {
    std::string& text = sm.anr08_hoop_action_texts[t];
    left_adjust(text);
    // A text that starts with NUL counts as empty, whatever its size.
    sm.anr08_text_lengths[t] =
        (text.empty() || text[0] == '\0') ? 0 : static_cast<int>(text.size());
  }
  left_adjust(sm.user_set_pp_opt_off);
  // The empty test must come first, since front and back need at least one character.
  if (!sm.user_set_pp_opt_off.empty() &&
      (sm.user_set_pp_opt_off.front() != '[' || sm.user_set_pp_opt_off.back() != ']')) {
    sm_diagnostic(session, kSmInvalidValue, "$USER-SET-PP-OPT-OFF", errors);
    sm.user_set_pp_opt_off.clear();
  }
  // set_units compares the whole name, so leading blanks must go before it runs.
  left_adjust(session.program.length_unit_name);
  left_adjust(sm.rotn_unit_name);
  left_adjust(sm.time_unit_name);
  for (int n = 0; n < kAxisCount; ++n) {
    left_adjust(sm.axis_labels[n]);
    sm.axis_label_lengths[n] = static_cast<int>(sm.axis_labels[n].size());
  }
  check_ranges(session, errors);
  sm.eye_yaw_limit = eye_yaw_limit(sm);
  // Divides in place, so it must run once per freshly set value: 5 degrees becomes about 0.087,
  // and a second pass would divide that again.
  sm.max_ax3_incr /= kDegreesPerRadian;
  set_units(session, errors);
  set_axis_rounding(session);
}

}  // namespace wyndra
