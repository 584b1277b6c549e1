/*
 * Serves the path tools around a path that already has points: it opens the friction dialog, takes
 * over its stop value, reports the last point and finds the mesh edge from which a path can go on.
 * The status line gets its wind angle from GETRWA on an X,R mandrel and from path_point_frame on a
 * mesh mandrel. find_crossed_edge recovers an edge from a stored point and its patch, as
 * continuing a path read from a file requires. These routines share the payout's path store and
 * the path state in the session.
 */
#include "path/path_tool_support.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/edit_format.h"
#include "base/free_form.h"
#include "base/main_menu_bar.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/vector_math.h"
#include "base/warnings.h"
#include "path/hoop_reversal.h"
#include "path/path_commands.h"

namespace wyndra {
namespace {

constexpr int kStopValueEdit = 1393;
constexpr std::size_t kStopValueLength = 19;
constexpr int kMsgNoPatchAtStart = 14;  // "Fatal Error 5 In Getlin Erro,"
constexpr int kMsgNoEdge = 15;          // "Fatal Error 10 In Getlin Erro,"
constexpr float kDegreesPerRadianSingle = 57.29578f;
constexpr float kHalfPiSingle = 1.5707964f;

// The labels of the path types, each ten characters as the status line
// takes them.
constexpr const char* kPathTypeLabels[] = {" Geodesic ", " Fric LH  ", " Fric RH  ", " Constant ",
                                           " Pitch    "};

std::string f01(double value) {
  return format_real("(F0.1)", value).value_or("");
}

std::string trim_right(std::string text) {
  // Text of blanks alone has no last character to keep and becomes empty.
  text.resize(text.find_last_not_of(' ') == std::string::npos ? 0 : text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

void open_friction_dialog(Session& session) {
  enable_main_menus(session, 0);
  auto& window = session.path.dialogs.friction_dialog_window;
  // A dialog still running is kept, so a second call opens no duplicate; one that has ended is
  // replaced by a new one.
  if (window && !window->ended()) return;
  window = make_friction_dialog(session);
  if (window) session.host.dialogs().open_modeless(window);
}

void read_stop_value(Session& session, platform::Dialog& dialog, int mode) {
  if (mode == 0 || dialog.find(kStopValueEdit) == nullptr) return;
  const std::string text = dialog.text(kStopValueEdit).substr(0, kStopValueLength);
  // A blank field leaves the earlier stop value in force, whereas unreadable text further down
  // also blanks the field.
  if (text.find_first_not_of(' ') == std::string::npos) return;
  double value = 0;
  // The sign is dropped, since stop_value is held as a magnitude: -5 is stored as 5.
  if (parse_free_form(text, value) == ReadStatus::ok && std::isfinite(value))
    session.path.friction.stop_value = std::abs(value);
  else
    dialog.set_text(kStopValueEdit, " ");
}

void show_path_point_status(Session& session) {
  const PathState& path = session.path;
  if (session.payout.path_count < 1 || session.payout.path_count > kCircuitCapacity) return;
  const CircuitRecord& circuit =
      session.payout.circuit_table[static_cast<std::size_t>(session.payout.path_count)];
  if (circuit.count < 1) return;
  // Index of the circuit's last point: first 11 and count 5 give 15.
  const int i = circuit.first + circuit.count - 1;
  if (i < 1 || i > kPathCapacity) return;
  const Vec3& p = session.payout.path_xyz[static_cast<std::size_t>(i)];
  const bool axisymmetric = session.mandrel.mesh_mandrel == 0;

  float alpha = 0;
  float radius = 0;
  // radius is filled in this branch alone, which is why the line shows it for an X,R mandrel and
  // the three coordinates for a mesh one.
  if (axisymmetric)
    GETRWA(session, radius, alpha, p, path.step.path_direction, session.mandrel.MAN,
           session.mandrel.NOPNT);
  else
    path_point_frame(session, alpha, path.step.path_direction,
                     session.payout.path_element[static_cast<std::size_t>(i)]);
  const float degrees = alpha * kDegreesPerRadianSingle;

  std::string line = " N" + format_int("(I0)", i).value_or("") + " Alpha " + f01(degrees);
  // Beyond a right angle the supplement follows in brackets: 120 shows as 120.0(60.0), and -120 as
  // -120.0(60.0).
  if (degrees > 90.0f)
    line += "(" + f01(180.0f - degrees) + ")";
  else if (degrees < -90.0f)
    line += "(" + f01(degrees + 180.0f) + ")";
  if (axisymmetric)
    line += " X " + f01(p[0]) + " Rad " + f01(radius);
  else
    line += " P " + f01(p[0]) + "," + f01(p[1]) + "," + f01(p[2]);
  const int type = path.friction.path_type;
  // A geodesic path shows no percentage. The other types show it without its sign, right after the
  // trimmed label: a friction of -25 on type 2 ends the line with " Fric LH25.0".
  if (type == kGeodesicPath) {
    line += trim_right(kPathTypeLabels[0]);
  } else if (type >= 1 && type <= 5) {
    line += trim_right(kPathTypeLabels[type - 1]) + f01(std::abs(path.friction.friction_percent));
  } else {
    line += f01(std::abs(path.friction.friction_percent));
  }
  text_window_write(session, line);
}

void path_point_frame(Session& session, float& angle, const Vec3& direction, int element) {
  // The angle stays 0 for an element that is not a patch and for a direction with no part in the
  // patch plane.
  angle = 0.0f;
  if (element < 1 || !is_patch(session, element)) return;
  const MandrelState& m = session.mandrel;
  Vec3 axis{1.0, 0.0, 0.0};
  const int s = m.element_property[static_cast<std::size_t>(element - 1)];
  if (s >= 1 && s <= std::min(section_count(session), kProfileCapacity)) {
    const ProfileRow& row = m.MAN[static_cast<std::size_t>(s - 1)];
    axis = vec::unit(vec::sub(node_point(session, nint(row.r)), node_point(session, nint(row.x))));
  }
  const std::array<int, 4>& nodes = patch_nodes(session, element);
  const Vec3 p1 = node_point(session, nodes[0]);
  const Vec3 p2 = node_point(session, nodes[1]);
  const Vec3 p3 = node_point(session, nodes[2]);
  const Vec3 e1 = vec::unit(vec::sub(p2, p1));
  // The normal is not turned outwards here. Reversing it would reverse e2, and with it the e2
  // parts of both vectors, so their product and the angle would stay the same.
  const Vec3 n = vec::unit(vec::cross(e1, vec::sub(p3, p1)));
  const Vec3 e2 = vec::cross(n, e1);

  const double dl = std::hypot(vec::dot(direction, e1), vec::dot(direction, e2));
  // With the axis within about 8 degrees of the normal, its projection gives no reliable
  // reference, and a right angle is reported instead.
  if (std::abs(vec::dot(axis, n)) > 0.99) {
    angle = kHalfPiSingle;
    return;
  }
  const double al = std::hypot(vec::dot(axis, e1), vec::dot(axis, e2));
  if (dl == 0.0 || al == 0.0) return;
  // The cosine between the two projections, each divided by its own length. A direction along e1
  // and an axis midway between e1 and e2 give about 0.707, so 45 degrees.
  const double c = (vec::dot(direction, e1) * vec::dot(axis, e1) +
                    vec::dot(direction, e2) * vec::dot(axis, e2)) /
                   (dl * al);
  // Rounding can push the cosine just past 1, where acos gives no number, so it is clamped. The
  // result has no sign and lies between 0 and pi.
  angle = static_cast<float>(std::acos(std::clamp(c, -1.0, 1.0)));
}

bool find_crossed_edge(Session& session, Edge& edge, int i) {
  PayoutState& path = session.payout;
  if (i < 1 || i > kPathCapacity) {
    warning_box_by_number(session, kMsgNoEdge);
    return false;
  }
  int e = path.path_element[static_cast<std::size_t>(i)];
  // A point with -1 in place of a patch takes the patch of the point before it, so the circuit
  // needs at least two points.
  if (e == -1) {
    const int c = std::clamp(path.path_count, 0, kCircuitCapacity);
    if (c < 1 || path.circuit_table[static_cast<std::size_t>(c)].count < 2 || i < 2) {
      warning_box_by_number(session, kMsgNoPatchAtStart);
      return false;
    }
    e = path.path_element[static_cast<std::size_t>(i - 1)];
  }
  e = patch_number(e);
  if (!is_patch(session, e)) {
    warning_box_by_number(session, kMsgNoEdge);
    return false;
  }
  const std::array<int, 4>& nodes = patch_nodes(session, e);
  const int corners = corner_count(nodes);
  const Vec3& p = path.path_xyz[static_cast<std::size_t>(i)];
  int best = -1;
  double best_f = 0;
  for (int k = 0; k < corners; ++k) {
    const Vec3 q1 = node_point(session, nodes[static_cast<std::size_t>(k)]);
    const Vec3 q2 = node_point(session, nodes[static_cast<std::size_t>((k + 1) % corners)]);
    const double length = vec::distance(q1, q2);
    const Vec3 along = vec::unit(vec::sub(q2, q1));
    // The line is taken from the first node to p, or from the second when p lies within a tenth of
    // the edge length of the first. So short a vector has a poor direction, and none at all when p
    // is the node itself.
    const Vec3 w = vec::distance(q1, p) < 0.1 * length ? vec::sub(p, q2) : vec::sub(q1, p);
    // f is 0 when p lies on the line of the edge and grows as it leaves it. For an edge from (0,
    // 0, 0) to (10, 0, 0), p = (4, 0, 0) gives 0 and p = (4, 3, 0) gives 0.2.
    const double f = std::abs(std::abs(vec::dot(vec::unit(w), along)) - 1.0);
    // The first measure that is a number is accepted, and after that a smaller one is needed, so
    // on a tie the earlier edge stays. An edge whose measure is not a number is passed over.
    if (best < 0 ? !std::isnan(f) : f < best_f) {
      best = k;
      best_f = f;
    }
  }
  if (best < 0) {
    warning_box_by_number(session, kMsgNoEdge);
    return false;
  }
  // edge is written at this point alone, so a failed search leaves the caller's edge as it was.
  edge = patch_edge(nodes, best);
  return true;
}

}  // namespace wyndra
