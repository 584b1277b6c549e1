// The questions of a run and the machine geometry, at its first payout file.

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/header_variables.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/value_dialog.h"
#include "payout/payout_types.h"
#include "post/feed/feed_rate_dialog.h"
#include "post/kinematics/head_angle.h"
#include "post/run/run_stages.h"
#include "post/templates/user_prompts.h"

namespace wyndra {
namespace {

constexpr double kTwoPi = 2 * 3.14159265358979;
// The single-precision 0.2 of the start feed of batch runs.
constexpr double kStartFeedShare = static_cast<double>(0.2f);

// One "Enter Value" question on a real; a cancel keeps the value.
void ask_real(Session& session, int message, double& value, int help_topic) {
  int status = 0;
  ask_value(session, 0, message, 0, 1, value, status, help_topic);
}

int ask_start_questions(Session& session) {
  SmValues& sm = session.post.sm;
  PostRunState& run = session.post.run;
  ask_real(session, 126, session.mandrel.XDAT, 26);  // "Enter mandrel datum (Xdat)"
  if (ask_user_prompts(session) < 0) return -1;
  if (sm.ask_for_ax1_offset == 1)
    ask_real(session, 553, sm.axis_offsets[0], 0);  // "Enter mandrel rotation offset - degrees"
  if (sm.tool_ask == 1) {
    double value = sm.tool_number;
    int status = 0;
    ask_value(session, 1, 710, 0, 1, value, status, 0);  // "Enter Tool Number"
    const long long answer = round_half_away(value);
    sm.tool_number = (status == 0 && answer >= 0 && answer <= sm.tool_max_num)
                         ? static_cast<int>(answer)
                         : sm.tool_default;
  }
  if (sm.ask_for_payout_eye_len == 1) ask_real(session, 127, run.eye_length, 25);
  return 0;
}

// The clearance of a 2-axis machine: asked until above 0; Cancel with no
// valid value ends the run instead of asking forever.
int ask_clearance(Session& session, double& clearance) {
  for (;;) {
    double value = clearance;
    int status = 0;
    ask_value(session, 0, 128, 0, 1, value, status,
              0);  // "Enter payout clearance for 2 axis system"
    if (status != 0) value = clearance;
    if (value > 0) {
      clearance = value;
      return 0;
    }
    if (status != 0) return -1;
  }
}

}  // namespace

int set_up_run(Session& session) {
  PostRunState& run = session.post.run;
  SmValues& sm = session.post.sm;
  FeedState& feed = session.post.feed;
  const MandrelState& mandrel = session.mandrel;
  const int type = run.machine_type;

  // The tool number is the configuration's default unless the user is asked for it.
  if (run.batch == 1 || sm.tool_ask != 1) sm.tool_number = sm.tool_default;
  if (run.batch != 1 && ask_start_questions(session) < 0) return -1;
  run.datum_x = session.mandrel.XDAT;

  int status = 0;
  double yaw_radius = 0;
  get_reapay_var(session, "MBD_YAW_RADIUS", status, yaw_radius);
  if (status == 0 && std::fabs(yaw_radius) > 0) {
    run.yaw_arm = run.eye_length - yaw_radius;
    text_window_write(session, "$AX-3-ROTN-OFFSET overridden by $MBD_YAW_RADIUS");
  } else {
    run.yaw_arm = sm.ax3_rotn_offset + run.eye_length;
  }
  // The cylindrical winders' carriage holds the arm's angle, in degrees: the
  // datum, a length, moves the arm's centre (below), not the angle.
  const bool arm_angle = type == 11 || type == 15;
  run.carriage_offset = (arm_angle ? 0.0 : run.datum_x * run.axis_factors[1]) + sm.axis_offsets[3];

  double rmax = 0;
  if (mandrel.mesh_mandrel == 0) {
    rmax = -std::numeric_limits<float>::max();
    for (int i = 0; i < mandrel.NOPNT && i < kProfileCapacity; ++i)
      rmax = std::max(rmax, static_cast<double>(mandrel.MAN[static_cast<std::size_t>(i)].r));
  }
  feed.max_mandrel_radius = rmax;
  feed.mandrel_max_feed =
      rmax > 0.001 ? sm.max_mandrel_surf_speed * 360.0 / (kTwoPi * rmax) : sm.axis_max_speeds[0];

  double clearance = run.clearance;
  if ((type == 1 || type == 2 || type == 9) && !JPID(session, kOwnClearance, run.payout_type)) {
    if (ask_clearance(session, clearance) < 0) return -1;
  }
  run.payout_radius = rmax + clearance;
  run.eye_payout_radius = run.payout_radius;

  if (type == 2) {
    // Only the eye geometry takes the winding sense; the radius shown stays positive.
    if (run.direction_flag == 0) run.eye_payout_radius = -run.payout_radius;
    double plane_clearance = std::fabs(run.payout_radius);
    ask_real(session, 130, plane_clearance, 0);  // "Enter end plane clearance"
    const double c = std::fabs(plane_clearance);
    const int last = std::max(mandrel.NOPNT, 1) - 1;
    run.end_planes = {mandrel.MAN[0].x - c, mandrel.MAN[static_cast<std::size_t>(last)].x + c};
  }

  run.head_angle = ask_head_angle(session, type);

  if (type == 8 || type == 9) {
    double radius = 0;
    int answered = 0;
    ask_value(session, 0, 133, 0, 1, radius, answered, 0);  // "Enter payout ring radius"
    run.ring_radius = answered == 0 ? radius : 0.0;
  }

  if (type == 11 || type == 15) {
    const auto over = [](double value, double factor) {
      return factor != 0 ? value / factor : 0.0;
    };
    run.rotation_centre = {over(sm.t11_centre_coords[0], run.axis_factors[1]) - run.datum_x,
                           over(sm.t11_centre_coords[1], run.axis_factors[2]), 0.0};
    console_write_msg(session, 552);  // "Cylindrical axis rotation centre data:"
    text_window_write(
        session, fill_xxx_real("$T11-CENTRE-AX4-COORD=xxx", "(f15.3)", sm.t11_centre_coords[0]));
    text_window_write(
        session, fill_xxx_real("$T11-CENTRE-AX5-COORD=xxx", "(f15.3)", sm.t11_centre_coords[1]));
  }

  run.total_winding_time = 0;
  if (run.batch == 1) {
    const ControlItem& first = run.items.front();
    session.payout.feed_default_wind = first.wind_feed;
    sm.feed_default_start = kStartFeedShare * first.wind_feed;
    feed.feed_type = first.feed_mode;
  } else {
    feed.feed_type = session.payout.feed_default_mode;
    run_nc_feedrate_dialog(session);
  }

  run.last_output_values = {0, 0, 0, 0, sm.axis_offsets[1], sm.axis_offsets[2]};
  run.held_move = {};
  run.angles = {};
  run.yaw_position = 0;
  run.start_yaw = 0;
  run.positions = {};
  run.sum_mandrel = 0;
  run.sum_roll = 0;
  return 0;
}

}  // namespace wyndra
