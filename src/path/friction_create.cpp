#include "path/friction_create.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/edit_format.h"
#include "base/free_form.h"
#include "base/higher_layers.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/vector_math.h"
#include "base/warnings.h"
#include "path/friction_dialog.h"
#include "path/friction_step.h"
#include "path/hoop_reversal.h"
#include "path/patch_mesh.h"
#include "path/patch_step.h"
#include "path/path_start.h"
#include "path/path_tool_support.h"

namespace wyndra {
namespace {

constexpr int kMsgMemoryFull = 12;  // "Memory Full Error"
constexpr int kMsgStopConditionMet = 504;
constexpr int kMsgZeroValue = 778;  // "Error: Value zero or negative"
constexpr double kDefaultCoefficient = 0.12;
constexpr std::size_t kCoefficientLength = 40;
constexpr float kTwoPiSingle = 6.2831855f;
constexpr double kDegreesPerRadian = 57.2957795130823;

// The coefficient typed in the dialog. A number of 0.01 or more in size is
// taken as its size; an empty edit or a smaller number gives the default
// with a beep; a text that is no number gives the default, shown. A number
// the friction step cannot compute with is refused, naming the field, and
// false returned: no step runs with it.
bool read_coefficient(Session& session, platform::Dialog& dialog) {
  double& coefficient = session.path.friction.friction_coefficient;
  const std::string text = dialog.text(friction_control::coefficient).substr(0, kCoefficientLength);
  double value = 0.0;
  const ReadStatus status = text.find_first_not_of(' ') == std::string::npos
                                ? ReadStatus::end_of_file
                                : parse_free_form(text, value);
  // A NaN is a text that reads as no number: the default, shown.
  if (status == ReadStatus::ok && !std::isnan(value) && !(std::abs(value) < 0.01) &&
      !friction_coefficient_computable(std::abs(value))) {
    warning_beep(session);
    show_error_text(session, friction_coefficient_refusal("Friction Coefficient", value));
    return false;
  }
  if (status == ReadStatus::ok && std::isfinite(value) && std::abs(value) >= 0.01) {
    coefficient = std::abs(value);
    return true;
  }
  coefficient = kDefaultCoefficient;
  warning_beep(session);
  if (status == ReadStatus::error || (status == ReadStatus::ok && !std::isfinite(value)))
    dialog.set_text(friction_control::coefficient,
                    format_real("(F7.3)", kDefaultCoefficient).value_or(""));
  return true;
}

// The last point of the current circuit; 0 when there is none.
int last_point(const PayoutState& path) {
  if (path.path_count < 1 || path.path_count > kCircuitCapacity) return 0;
  const CircuitRecord& c = path.circuit_table[static_cast<std::size_t>(path.path_count)];
  if (c.count < 1 || c.first < 1) return 0;
  return std::min(c.first + c.count - 1, kPathCapacity);
}

// The wind angle at the last point in degrees: against the meridian of the
// profile on an X,R mandrel, against the section's axis on a mesh mandrel
// (whose profile table holds node numbers, not a profile).
double wind_angle_degrees(Session& session, int last) {
  const PathState& path = session.path;
  const Vec3& p = session.payout.path_xyz[static_cast<std::size_t>(last)];
  float angle = 0.0f;
  if (session.mandrel.mesh_mandrel == 0) {
    float radius = 0.0f;
    GETRWA(session, radius, angle, p, path.step.path_direction, session.mandrel.MAN,
           session.mandrel.NOPNT);
  } else {
    path_point_frame(session, angle, path.step.path_direction,
                     session.payout.path_element[static_cast<std::size_t>(last)]);
  }
  return angle * kDegreesPerRadian;
}

// Whether the stop condition holds at the last point. The X modes stop on
// the comparison opposite to the one their list texts name, as the tool
// always has; the angle modes on the one named.
bool stop_condition_met(Session& session, int last) {
  const FrictionState& friction = session.path.friction;
  const double stop = friction.stop_value;
  switch (friction.stop_mode) {
    case 1:
      return session.payout.path_xyz[static_cast<std::size_t>(last)][0] >= stop;
    case 2:
      return session.payout.path_xyz[static_cast<std::size_t>(last)][0] <= stop;
    case 3:
      return wind_angle_degrees(session, last) >= stop;
    case 4:
      return wind_angle_degrees(session, last) <= stop;
    default:
      return false;
  }
}

// Constant pitch on an X,R mandrel: the wind angle that advances the pitch
// per revolution at the radius of the last point. Kept where the radius is
// (nearly) 0 or the point lies off the profile.
void pitch_angle(Session& session, int last) {
  FrictionState& friction = session.path.friction;
  const MandrelState& m = session.mandrel;
  if (m.mesh_mandrel != 0) return;
  const float x = static_cast<float>(session.payout.path_xyz[static_cast<std::size_t>(last)][0]);
  const int rows = std::clamp(m.NOPNT, 0, kProfileCapacity);
  float r = 0.0f;
  for (int j = 1; j < rows; ++j) {
    const ProfileRow& a = m.MAN[static_cast<std::size_t>(j - 1)];
    const ProfileRow& b = m.MAN[static_cast<std::size_t>(j)];
    if (a.x < x && x <= b.x) {
      r = a.r + (b.r - a.r) * (x - a.x) / (b.x - a.x);
      break;
    }
  }
  if (r >= 0.0001f)
    friction.constant_wind_angle = static_cast<float>(std::atan(
        static_cast<double>(kTwoPiSingle) * r / static_cast<float>(friction.constant_pitch)));
}

}  // namespace

void constant_angle_step(Session& session, int& status) {
  status = 1;
  PathState& path = session.path;
  const MandrelState& m = session.mandrel;
  const int last = last_point(session.payout);
  if (last < 1) return;
  const int e = session.payout.path_element[static_cast<std::size_t>(last)];
  if (e < 1 || !is_patch(session, e) || m.element_property[static_cast<std::size_t>(e - 1)] < 0)
    return;
  if (last >= kPathCapacity) {
    warning_box_by_number(session, kMsgMemoryFull);
    return;
  }
  int direction_status = 0;
  patch_start_direction(session, path.friction.constant_wind_angle, e, path.step.path_direction,
                        m.mesh_mandrel, direction_status);
  if (direction_status != 0) return;
  const Vec3 n = patch_normal(session, e);
  const Vec3 p = session.payout.path_xyz[static_cast<std::size_t>(last)];
  Vec3 q{};
  if (!FIBPNT(session, path.step.current_edge, n, path.step.path_direction, patch_nodes(session, e),
              p, q))
    return;
  const auto next = static_cast<std::size_t>(last + 1);
  session.payout.path_xyz[next] = q;
  const int beyond = patch_across_edge(session, path.step.current_edge, e);
  session.payout.path_element[next] = beyond;
  session.payout.path_normal[next] = beyond != 0 ? patch_normal(session, beyond) : Vec3{};
  path.step.path_direction = vec::unit(vec::sub(q, p));
  ++session.payout.circuit_table[static_cast<std::size_t>(session.payout.path_count)].count;
  status = 0;
}

void show_fibre_path(Session& session) {
  if (session.program.opengl_on == 1 && last_point(session.payout) >= 2)
    fibre_path_display_list(session);
  else
    main_window_redraw(session);
}

void friction_create(Session& session, platform::Dialog& dialog) {
  PathState& path = session.path;
  FrictionState& friction = path.friction;
  if ((friction.path_type == kFrictionLeftPath || friction.path_type == kFrictionRightPath) &&
      !read_coefficient(session, dialog))
    return;
  if (friction.stop_mode != 0) read_stop_value(session, dialog, friction.stop_mode);
  friction.delete_count = friction.step_count;
  for (int step = 0; step < friction.step_count; ++step) {
    const int last = last_point(session.payout);
    if (last < 1) break;
    if (stop_condition_met(session, last)) {
      console_write_msg(session, kMsgStopConditionMet);
      break;
    }
    int status = 0;
    switch (friction.path_type) {
      case kConstantPitchPath:
        // A pitch of 0 gives no angle: it would run round the hoop for ever.
        if (friction.constant_pitch == 0.0) {
          warning_beep(session);
          warning_box_by_number(session, kMsgZeroValue);
          status = 1;
          break;
        }
        pitch_angle(session, last);
        constant_angle_step(session, status);
        break;
      case kConstantAnglePath:
        constant_angle_step(session, status);
        break;
      default:
        // On an X,R mandrel the fibre keeps its moment about the axis over
        // ring edges, as a vessel's path does: unfolded alone it changed by
        // a percent at a cone's rim.
        FRICTN(session, status, true);
        break;
    }
    cc_GetLastError(session);
    if (status != 0) break;
  }
  show_fibre_path(session);
  show_path_point_status(session);
}

}  // namespace wyndra
