#include "path/start_x_dialog.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/free_form.h"
#include "base/help_topics.h"
#include "base/higher_layers.h"
#include "base/question_dialog.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/value_dialog.h"
#include "base/warnings.h"
#include "path/patch_mesh.h"
#include "path/path_commands.h"
#include "path/path_start.h"
#include "path/path_tool_support.h"
#include "path/start_angle_dialog.h"
#include "path/start_dialog_layout.h"
#include "path/surface_pick.h"

namespace wyndra {
namespace {

enum Id { kEnterX = 3, kMouseClick = 4, kByRadius = 5, kHelp = 1134, kCancel = 2 };

constexpr int kMsgOutOfRange = 176;           // "Value out of range"
constexpr int kMsgStartNode = 149;            // "Enter start node no."
constexpr int kMsgStartPosition = 150;        // "Enter start position"
constexpr int kMsgStartRadius = 464;          // "Start mandrel radius"
constexpr int kMsgRadiusNotPositive = 778;    // "Error: Value zero or negative"
constexpr int kMsgRadiusAboveLargest = 16;    // "Value Bigger Than Largest Mandrel Radius"
constexpr int kMsgRadiusBelowSmallest = 779;  // "Error: Radius not in current min/max range"
constexpr int kMsgThisPosition = 181;         // "This X position ?"
constexpr int kHelpTopic = 34;
constexpr int kYes = 1;
constexpr int kLeftButton = 1;
constexpr double kLogicalPerWorld = 1000.0;  // the main window draws in world units x 1000

void close_start_x_dialog(Session& session) {
  auto& window = session.path.dialogs.start_x_window;
  if (!window) return;
  auto dialog = window;
  window.reset();
  if (!dialog->ended()) dialog->end(0);
}

// Half-size of the markers and the cross: 1/250 of the view window's width.
double marker_half_size(const Session& session) {
  const auto& w = session.program.view_2d.window;
  return (w[2] - w[0]) / 250.0;
}

// The view position (u, v) of a world point.
std::array<double, 2> view_position(const Session& session, const Vec3& p) {
  const auto& m = session.program.view_2d.rotation;
  return {m[0] * p[0] + m[3] * p[1] + m[6] * p[2], m[1] * p[0] + m[4] * p[1] + m[7] * p[2]};
}

// Once a start is known: on an X,R mandrel the start point is placed on the
// generated mesh at start_x and the Start Angle dialog follows; on a mesh
// mandrel the start node (or the start record for a node of 0 or less)
// starts the circuit and the Set Friction tool follows. A start that is
// refused leaves the dialog open.
void common_ending(Session& session) {
  PathState& path = session.path;
  const MandrelState& m = session.mandrel;
  if (m.mesh_mandrel != 1) {
    const int rows = std::clamp(m.NOPNT, 0, kProfileCapacity);
    if (rows < 1 || path.start_x < m.MAN[0].x ||
        path.start_x > m.MAN[static_cast<std::size_t>(rows - 1)].x) {
      warning_box_by_number(session, kMsgOutOfRange);
      return;
    }
    int status = 0;
    mesh_start_point_at_x(session, path.start_x, status);
    if (status != 0) return;
    close_start_x_dialog(session);
    path.dialogs.start_angle_window = make_start_angle_dialog(session);
    session.host.dialogs().open_modeless(path.dialogs.start_angle_window);
    return;
  }
  const int node = nint(path.start_x);
  if (node > m.node_max) return;
  int status = 0;
  FIBSTT(session, node, path.start_record, status);
  if (status != 0) return;
  close_start_x_dialog(session);
  open_friction_dialog(session);
}

// A free start point on a mesh mandrel, typed as element, X, Y, Z in dialog
// 108; false when nothing usable was typed.
bool ask_start_record(Session& session) {
  ValuePrompt& prompt = session.program.value_prompt;
  prompt.type = 3;
  prompt.message = kMsgStartPosition;
  prompt.show_current = 0;
  prompt.help_topic = 0;
  prompt.status = 0;
  prompt.text = std::string(80, ' ');
  run_enter_value_dialog(session);
  if (prompt.status != 0 || prompt.text.find_first_not_of(' ') == std::string::npos) return false;
  auto& r = session.path.start_record;
  std::array<double, 4> record{};
  if (parse_free_form(prompt.text, record[0], record[1], record[2], record[3]) != ReadStatus::ok)
    return false;
  if (!std::all_of(record.begin(), record.end(), [](double v) { return std::isfinite(v); }))
    return false;
  r = record;
  return true;
}

void enter_x_position(Session& session) {
  PathState& path = session.path;
  int status = 0;
  if (session.mandrel.mesh_mandrel != 1) {
    ask_value(session, 0, kMsgStartPosition, 1, 1, path.start_x, status, 0);
    common_ending(session);
    return;
  }
  ask_value(session, 0, kMsgStartNode, 1, 1, path.start_x, status, 0);
  if (nint(path.start_x) > 0) {
    common_ending(session);
    return;
  }
  if (ask_start_record(session)) common_ending(session);
}

// The mesh node nearest to a view position, over the corners of every
// element in table order; a later corner wins only when strictly nearer.
int nearest_view_node(Session& session, float x, float y) {
  const int count = std::clamp(session.mandrel.element_count, 0, kMaxElements);
  int best = 0;
  float best_distance = 0;
  for (int e = 1; e <= count; ++e) {
    const std::array<int, 4>& nodes = patch_nodes(session, e);
    for (int k = 0; k < corner_count(nodes); ++k) {
      const int n = nodes[static_cast<std::size_t>(k)];
      const auto [u, v] = view_position(session, node_point(session, n));
      const float du = x - static_cast<float>(u);
      const float dv = y - static_cast<float>(v);
      const float distance = std::sqrt(du * du + dv * dv);
      if (best == 0 || distance < best_distance) {
        best = n;
        best_distance = distance;
      }
    }
  }
  return best;
}

void by_mouse_click(Session& session) {
  PickRequest& request = session.program.window.pick_request;
  if (request.waiting_dialog != kStartXDialog) {
    request = {kStartXDialog, kLeftButton, kMouseClick, 0, 0, 0, 0, 0};
    return;
  }
  if (request.picked == 0) return;
  const auto [x, y] = cross_cursor_pick(session, marker_half_size(session));
  PathState& path = session.path;
  if (session.mandrel.mesh_mandrel != 1) {
    path.start_x = x;
  } else {
    const int node = nearest_view_node(session, x, y);
    path.start_x = node;
    int status = 0;
    if (node > 0) id_node_marker(session, session.path.marker_colour, node, status);
  }
  request = {};
  common_ending(session);
}

void by_mandrel_radius(Session& session) {
  const MandrelState& m = session.mandrel;
  if (m.mesh_mandrel == 1) {
    warning_beep(session);
    return;
  }
  PathState& path = session.path;
  int status = 0;
  ask_value(session, 0, kMsgStartRadius, 1, 1, path.start_radius, status, 0);
  const double r = path.start_radius;
  const int rows = std::clamp(m.NOPNT, 0, kProfileCapacity);
  float largest = 0;
  float smallest = 0;
  for (int i = 0; i < rows; ++i) {
    const float ri = m.MAN[static_cast<std::size_t>(i)].r;
    largest = i == 0 ? ri : std::max(largest, ri);
    smallest = i == 0 ? ri : std::min(smallest, ri);
  }
  auto refuse = [&](int message) {
    warning_beep(session);
    warning_box_by_number(session, message);
  };
  if (!(r > 0.0)) return refuse(kMsgRadiusNotPositive);
  if (r > largest) return refuse(kMsgRadiusAboveLargest);
  if (r < smallest) return refuse(kMsgRadiusBelowSmallest);

  const float half = static_cast<float>(marker_half_size(session));
  for (int j = 1; j < rows; ++j) {
    const ProfileRow& a = m.MAN[static_cast<std::size_t>(j - 1)];
    const ProfileRow& b = m.MAN[static_cast<std::size_t>(j)];
    if (!((a.r <= r && r < b.r) || (b.r <= r && r < a.r))) continue;
    const float x = a.x + (b.x - a.x) * (static_cast<float>(r) - a.r) / (b.r - a.r);
    const auto [u, v] = view_position(session, {x, 0.0, 0.0});
    const auto fu = static_cast<float>(u);
    const auto fv = static_cast<float>(v);
    main_window_square_marker(session, path.marker_colour, fu, fv, half, 1);
    int answer = 0;
    ask_yes_no(session, kMsgThisPosition, answer, 0);
    if (answer == kYes) {
      path.start_x = x;
      common_ending(session);
      return;
    }
    main_window_square_marker(session, path.white_colour, fu, fv, half, 1);
  }
  warning_beep(session);
}

}  // namespace

std::shared_ptr<platform::Dialog> make_start_x_dialog(Session& session) {
  return make_start_dialog(session, kStartXDialog, "Start X Position on Mandrel",
                           {"Enter X position", "By Mouse Click", "By Mandrel Radius"},
                           {669, 670, 671, 672},
                           [&session](int id) { start_x_command(session, id); });
}

void start_x_command(Session& session, int command) {
  switch (command) {
    case kEnterX:
      enter_x_position(session);
      break;
    case kMouseClick:
      by_mouse_click(session);
      break;
    case kByRadius:
      by_mandrel_radius(session);
      break;
    case kCancel:
      close_start_x_dialog(session);
      break;
    case kHelp:
      show_help_topic(session, kHelpTopic);
      break;
    default:
      break;
  }
}

void start_x_pick_command(Session& session, int command, int, int) {
  start_x_command(session, command);
}

std::array<float, 2> cross_cursor_pick(Session& session, double half_size) {
  const PickRequest& request = session.program.window.pick_request;
  auto& canvas = session.host.main_window().canvas();
  double x = 0;
  double y = 0;
  canvas.to_world(request.x, request.y, x, y);
  const double h = std::trunc(half_size * kLogicalPerWorld);
  cc_GetLastError(session);
  canvas.move_to(x - h, y);
  canvas.line_to(x + h, y);
  cc_GetLastError(session);
  canvas.move_to(x, y + h);
  canvas.line_to(x, y - h);
  cc_GetLastError(session);
  return {static_cast<float>(x / kLogicalPerWorld), static_cast<float>(y / kLogicalPerWorld)};
}

}  // namespace wyndra
