/*
 * Turns a button of the start angle dialog into the start direction of the current circuit. A
 * command settles on a hoop or an angle start with a turn sense, the sense picks the patch to
 * start on, and an angle start then takes its direction in that patch's plane. The result goes to
 * the circuit's start direction and the step's path direction, which must agree. Cancel, help and
 * refused starts return -1, an accepted start 0.
 */
#include "path/start_angle_dialog.h"

#include <algorithm>
#include <cmath>

#include "base/help_topics.h"
#include "base/session.h"
#include "base/value_dialog.h"
#include "base/vector_math.h"
#include "base/warnings.h"
#include "path/patch_mesh.h"
#include "path/path_start.h"
#include "path/path_tool_support.h"
#include "path/start_dialog_layout.h"

namespace wyndra {
namespace {

enum Id { kHoopUp = 3, kHoopDown = 4, kTypeAngle = 5, kHelp = 1134, kCancel = 2 };

constexpr int kMsgTypedAngle = 152;  // "Enter start angle -/+180"
constexpr int kHelpTopic = 34;

// The stored pointer is cleared before end(), so a repeated close finds nothing to do; the local
// copy keeps the dialog alive meanwhile.
void close_start_angle_dialog(Session& session) {
  auto& window = session.path.dialogs.start_angle_window;
  if (!window) return;
  auto dialog = window;
  window.reset();
  if (!dialog->ended()) dialog->end(0);
}

// The start patch: of the two patches on the start edge, the one on the
// side of the plane Y = 0 into which the path turns (sense s). false when
// the patch has no node off the start edge.
bool choose_start_patch(Session& session, int f, int sense) {
  PathState& path = session.path;
  const Edge& edge = path.step.current_edge;
  const int pe = session.payout.path_element[static_cast<std::size_t>(f)];
  if (!is_patch(session, pe)) return false;
  const int other = patch_across_edge(session, edge, pe);
  const std::array<int, 4>& nodes = patch_nodes(session, pe);
  const auto third = std::find_if(nodes.begin(), nodes.begin() + 3,
                                  [&](int n) { return n != edge[0] && n != edge[1]; });
  if (third == nodes.begin() + 3) return false;
  const Vec3 v = vec::unit(vec::sub(node_point(session, *third), node_point(session, edge[0])));
  // With sense -1 and v[1] = -0.6 the product is 0.6, so the path starts on pe; a product of 0
  // takes the other patch.
  const bool turns_into_pe = v[1] * sense > 0.0;
  session.payout.path_element[static_cast<std::size_t>(f)] = turns_into_pe ? pe : other;
  session.payout.path_element[static_cast<std::size_t>(f + 1)] = turns_into_pe ? other : pe;
  return true;
}

}  // namespace

// The callback holds session by reference, so the session must outlive the dialog.
std::shared_ptr<platform::Dialog> make_start_angle_dialog(Session& session) {
  return make_start_dialog(session, kStartAngleDialog, "Start Angle ",
                           {"Hoop Up (+90 Deg.)", "Hoop Down (-90 Deg)", "Type Angle"},
                           {673, 674, 675, 676},
                           [&session](int id) { start_angle_command(session, id, 0); });
}

int start_angle_command(Session& session, int command, long long_parameter) {
  PathState& path = session.path;
  if (command == kCancel) {
    close_start_angle_dialog(session);
    return -1;
  }
  if (command == kHelp) {
    show_help_topic(session, kHelpTopic);
    return -1;
  }
  if (command != kHoopUp && command != kHoopDown && command != kTypeAngle) return -1;
  const int k = session.payout.path_count;
  if (k < 1 || k > kCircuitCapacity) return -1;
  const int f = session.payout.circuit_table[static_cast<std::size_t>(k)].first;
  // Slot f + 1 is written too, so f may not be the last slot.
  if (f < 1 || f >= kPathCapacity) return -1;

  // A hoop (sense +1 up, -1 down) or an angle start.
  bool hoop = true;
  int sense = command == kHoopDown ? -1 : 1;
  double angle = 0.0;
  auto angle_start = [&](double degrees) {
    hoop = false;
    angle = degrees / kStartDegreesPerRadian;
    sense = degrees < 0.0 ? -1 : 1;
  };
  // The preset serves one Hoop Up only: its flag is cleared here, and the next Hoop Up is a real
  // hoop.
  if (command == kHoopUp && path.auto_start.preset_angle_on == 1) {
    angle_start(path.auto_start.preset_start_angle);
    path.auto_start.preset_angle_on = 0;
  } else if (command == kTypeAngle) {
    int status = 0;
    double& typed = path.step.typed_start_angle;
    ask_value(session, 0, kMsgTypedAngle, 1, 1, typed, status, 0);
    // Within half a degree of a right angle counts as a hoop: 89.7 winds up as a hoop, 89.5 stays
    // an angle start.
    if (typed > 89.5 && typed < 90.5)
      sense = 1;
    else if (typed > -90.5 && typed < -89.5)
      sense = -1;
    else
      angle_start(typed);
  }

  Vec3& start_dir = session.payout.circuit_start_dir[static_cast<std::size_t>(k)];
  if (hoop) {
    path.step.hoop_start = 1;
    const Vec3& p1 = session.payout.path_xyz[1];
    const Vec3 radial{0.0, p1[1], p1[2]};
    const Vec3 axis{1.0, 0.0, 0.0};
    // For p1 = (x, 0, 5), up gives (0, 1, 0) and down (0, -1, 0).
    start_dir = vec::unit(sense > 0 ? vec::cross(radial, axis) : vec::cross(axis, radial));
  } else {
    path.step.hoop_start = 0;
  }
  if (!choose_start_patch(session, f, sense)) {
    show_error_text(session, "CANNOT FIND POINT");
    return -1;
  }
  if (!hoop) {
    const Edge& edge = path.step.current_edge;
    // Needs the patch just put in slot f. The angle runs from the edge's first node towards its
    // second: 0 lies along the edge, 90 degrees square to it.
    const Vec3 n = patch_normal(
        session, patch_number(session.payout.path_element[static_cast<std::size_t>(f)]));
    const Vec3 e = vec::unit(vec::sub(node_point(session, edge[1]), node_point(session, edge[0])));
    start_dir =
        vec::add(vec::scale(e, std::cos(angle)), vec::scale(vec::cross(n, e), std::sin(angle)));
  }

  path.step.path_direction = start_dir;
  // An automatic start leaves the dialogs alone.
  if (long_parameter == kStartAngleAutomatic) return 0;
  close_start_angle_dialog(session);
  open_friction_dialog(session);
  return 0;
}

}  // namespace wyndra
