/*
 * Lets the user give a start point and direction and turns them into the first two points of
 * circuit 1. The procedure fills the edit fields from picks, presets, typing or a symmetry plane,
 * and the check reads its input back from those fields, so they are the working state between
 * actions. The check snaps the point to a patch, projects the direction into it, finds the patch
 * edge ahead and writes the circuit to the session. OK runs the same check and goes on to the
 * friction dialog when it returns 0.
 */
#include "path/start_position_dialog.h"

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "base/catalogue.h"
#include "base/edit_format.h"
#include "base/free_form.h"
#include "base/help_topics.h"
#include "base/higher_layers.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/vector_math.h"
#include "base/warnings.h"
#include "path/dialog_controls.h"
#include "path/patch_mesh.h"
#include "path/path_commands.h"
#include "path/path_tool_support.h"
#include "path/surface_pick.h"
#include "path/symmetry_planes.h"

namespace wyndra {
namespace {

namespace id = start_position_control;
using platform::ControlKind;

constexpr int kMsgCheckData = 460;       // "Errors, Check Data"
constexpr int kMsgFirstDirection = 721;  // "1: X+ Direction" .. "7: Type Vector"
constexpr int kHelpTopic = 0;
constexpr int kTypedVector = 6;                  // the list's seventh entry
constexpr double kTiny = 1.0000000116860974e-7;  // 1e-7 in single precision
constexpr std::array<int, 3> kPointEdits{id::x, id::y, id::z};
constexpr std::array<int, 3> kDirectionEdits{id::dx, id::dy, id::dz};
// Indexed by the row of the direction list, so the order must match the messages from
// kMsgFirstDirection on. The seventh row only supplies the starting values for a typed vector.
constexpr std::array<Vec3, 7> kPresets{
    {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {0, 1, 0}}};

// Values pass through the fields as text with five decimals, so a point read back later is rounded
// to that. A value that cannot be formatted leaves the field empty, which read_vector refuses.
std::string f05(double value) {
  return format_real("(F0.5)", value).value_or("");
}

void show_vector(platform::Dialog& d, const std::array<int, 3>& edits, const Vec3& v) {
  for (std::size_t i = 0; i < 3; ++i) d.set_text(edits[i], f05(v[i]));
}

// The three numbers of the edits; nullopt when one is empty or does not
// read, its value then being 0 in `v`.
std::optional<Vec3> read_vector(const platform::Dialog& d, const std::array<int, 3>& edits,
                                Vec3& v) {
  // A bad field does not end the loop, so v is filled completely even when the result is nullopt.
  bool good = true;
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string& text = d.text(edits[i]);
    double value = 0.0;
    // Blank text is refused before parsing so that an empty field never counts as a typed 0.
    // Infinities and NaN are refused too, because they would spread through the vector arithmetic
    // that follows.
    if (text.find_first_not_of(' ') == std::string::npos ||
        parse_free_form(text, value) != ReadStatus::ok || !std::isfinite(value)) {
      good = false;
      value = 0.0;
    }
    v[i] = value;
  }
  if (!good) return std::nullopt;
  return v;
}

// Dropping the session's reference can destroy the dialog, so the caller must hold one of its own,
// as start_position_dialog_proc does with keep.
void close_start_position_dialog(Session& session, platform::Dialog& d) {
  d.end(0);
  session.path.dialogs.start_position_window.reset();
}

// X lies ahead of P along the direction t: some component of the unit
// vector from P to X is large and on the side of t's component. A component
// of t that is 0 tells nothing.
bool ahead(const Vec3& u, const Vec3& t) {
  for (std::size_t j = 0; j < 3; ++j) {
    // A unit vector has a component of at least 0.577 in magnitude, so the 0.5 limit leaves one or
    // more to compare. For t = (0.8, 0.6, 0), u = (0.8, 0.6, 0) passes at once since 0.8 > 0.4,
    // while u = (-0.8, -0.6, 0) fails on both components.
    if (std::abs(u[j]) <= 0.5 || t[j] == 0.0) continue;
    if (t[j] > 0.0 ? u[j] > 0.5 * t[j] : u[j] < 0.5 * t[j]) return true;
  }
  return false;
}

// The edge of patch p that the plane through P with normal b cuts first
// ahead along t: its crossing point and nodes (lower first).
struct StartEdge {
  Edge edge{};
  Vec3 crossing{};
};
std::optional<StartEdge> edge_ahead(Session& session, int p, const Vec3& P, const Vec3& b,
                                    const Vec3& t) {
  const std::array<int, 4>& nodes = patch_nodes(session, p);
  const int corners = corner_count(nodes);
  for (int k = 0; k < corners; ++k) {
    const int n1 = nodes[static_cast<std::size_t>(k)];
    // The remainder closes the outline: after the last corner comes the first.
    const int n2 = nodes[static_cast<std::size_t>((k + 1) % corners)];
    const Vec3 q = node_point(session, n1);
    const double length = vec::distance(node_point(session, n2), q);
    const Vec3 e = vec::unit(vec::sub(node_point(session, n2), q));
    const double c = vec::dot(b, e);
    // An edge nearly parallel to the plane has no usable crossing, and dividing by c would blow
    // up.
    if (std::abs(c) < 1e-6) continue;
    // Solves b·(q + s e) = b·P for s, the distance along the edge from its first node. With b =
    // (1, 0, 0), P = (2, 1, 0) and an edge from the origin to (4, 0, 0), c is 1 and s is 2, so the
    // crossing is (2, 0, 0).
    const double s = (vec::dot(b, P) - vec::dot(b, q)) / c;
    const Vec3 x = vec::add(q, vec::scale(e, s));
    // Outside 0..length the plane meets only the extension of the edge. Both ends count as hits,
    // so a crossing at a shared corner goes to whichever edge comes first in node order.
    if (s < 0.0 || s > length) continue;
    // The plane also cuts the outline behind P; this test drops that crossing.
    if (!ahead(vec::unit(vec::sub(x, P)), t)) continue;
    return StartEdge{ordered_edge(n1, n2), x};
  }
  return std::nullopt;
}

// Circuit 1 from the snapped point in patch p to the crossing of the start
// edge, in the projected direction t.
void set_up_circuit(Session& session, int p, const Vec3& P, const Vec3& n, const Vec3& t,
                    const StartEdge& start) {
  // Expects t to be of unit length and to lie in patch p. Point 2 sits on the shared edge and is
  // assigned to the neighbour across it, but it still carries the normal of p. Points and circuits
  // are stored from index 1.
  PathState& path = session.path;
  session.payout.path_count = 1;
  session.payout.circuit_table[1] = {1, 2};
  session.payout.path_xyz[1] = P;
  session.payout.path_element[1] = p;
  session.payout.path_normal[1] = n;
  session.payout.path_xyz[2] = start.crossing;
  session.payout.path_element[2] = patch_across_edge(session, start.edge, p);
  session.payout.path_normal[2] = n;
  session.payout.circuit_start_dir[1] = t;
  path.step.path_direction = t;
  path.step.current_edge = start.edge;
  path.step.hoop_start = 1;
}

// Returns without a message when a point field does not read, leaving the fields as they are.
void adjust_to_symmetry_plane(Session& session, platform::Dialog& d) {
  Vec3 p{};
  if (!read_vector(d, kPointEdits, p)) return;
  const SymmetryPlanes planes = read_symmetry_planes(session);
  if (!planes.any()) {
    text_window_write(session, "No symmetries defined");
    return;
  }
  const int axis = nearest_symmetry_plane(planes, p);
  // Only the coordinate across the chosen plane moves: with axis 0 and a plane at 100, (98.5, 20,
  // 0) becomes (100, 20, 0). A negative axis leaves the point alone.
  if (axis >= 0) p[static_cast<std::size_t>(axis)] = planes.value[static_cast<std::size_t>(axis)];
  text_window_write(session, symmetry_set_text(axis));
  show_vector(d, kPointEdits, p);
}

}  // namespace

std::shared_ptr<platform::Dialog> make_start_position_dialog(Session& session) {
  auto dialog =
      std::make_shared<platform::Dialog>(kStartPositionDialog, "Start Position and Direction");
  platform::Dialog& d = *dialog;
  d.size = {250, 156};
  add_control(d, 0, ControlKind::group_box, "Start Position", 7, 4, 236, 52);
  add_control(d, 0, ControlKind::label, "X", 12, 18, 8, 9);
  add_control(d, id::x, ControlKind::edit, "", 22, 16, 50, 12);
  add_control(d, 0, ControlKind::label, "Y", 80, 18, 8, 9);
  add_control(d, id::y, ControlKind::edit, "", 90, 16, 50, 12);
  add_control(d, 0, ControlKind::label, "Z", 148, 18, 8, 9);
  add_control(d, id::z, ControlKind::edit, "", 158, 16, 50, 12);
  add_control(d, id::by_double_click, ControlKind::button, "By Dbl Click", 12, 34, 66, 14);
  add_control(d, id::by_typing, ControlKind::button, "By Typing", 82, 34, 60, 14);
  add_control(d, id::adjust_to_symmetry, ControlKind::button, "Adjust To Sym Plane", 146, 34, 92,
              14);
  add_control(d, 0, ControlKind::group_box, "Start direction", 7, 60, 236, 50);
  add_control(d, id::direction_list, ControlKind::combo_box, "", 12, 72, 110, 12);
  add_control(d, 0, ControlKind::label, "X", 12, 93, 8, 9);
  add_control(d, id::dx, ControlKind::edit, "", 22, 91, 50, 12);
  add_control(d, 0, ControlKind::label, "Y", 80, 93, 8, 9);
  add_control(d, id::dy, ControlKind::edit, "", 90, 91, 50, 12);
  add_control(d, 0, ControlKind::label, "Z", 148, 93, 8, 9);
  add_control(d, id::dz, ControlKind::edit, "", 158, 91, 50, 12);
  add_control(d, 0, ControlKind::label, "Patch", 7, 118, 24, 9);
  add_control(d, id::patch, ControlKind::edit, "", 34, 116, 40, 12);
  add_control(d, 0, ControlKind::label, "Edge Points", 84, 118, 44, 9);
  add_control(d, id::edge_first, ControlKind::edit, "", 130, 116, 40, 12);
  add_control(d, id::edge_second, ControlKind::edit, "", 174, 116, 40, 12);
  add_control(d, id::check_data, ControlKind::button, "Check Data", 7, 136, 52, 14);
  add_control(d, id::picked, ControlKind::button, "Hidden", 62, 136, 8, 14);
  add_control(d, id::help, ControlKind::button, "Help", 74, 136, 50, 14);
  add_control(d, platform::id_ok, ControlKind::default_button, "OK", 134, 136, 50, 14);
  add_control(d, platform::id_cancel, ControlKind::button, "Cancel", 190, 136, 50, 14);
  // These three show results of start_position_check and are never read back as input.
  for (int control : {id::patch, id::edge_first, id::edge_second}) d.at(control).read_only = true;
  // The button exists for its id, which gl_point_pick is given for the pick; hidden and disabled,
  // it cannot be pressed by the user.
  d.at(id::picked).visible = false;
  d.at(id::picked).enabled = false;
  d.beside_main_window = true;
  // The handlers receive the dialog as an argument. Capturing the shared pointer instead would
  // make the dialog own itself and never be freed.
  d.on_init = [&session](platform::Dialog& dlg) { start_position_dialog_init(session, dlg); };
  d.on_command = [&session](platform::Dialog& dlg, int control, int notification) {
    start_position_dialog_proc(session, dlg, control, notification);
  };
  return dialog;
}

void start_position_dialog_init(Session& session, platform::Dialog& d) {
  std::vector<std::string> directions;
  for (int n = kMsgFirstDirection; n < kMsgFirstDirection + 7; ++n)
    directions.push_back(get_message_utf8(session, n));
  d.set_items(id::direction_list, directions);
  // Row 2 is the third preset, (0, 1, 0), and must agree with the direction shown below.
  d.set_selection(id::direction_list, 2);
  // The origin is a placeholder that the check refuses for its length below 0.001, so a point has
  // to be picked or typed first.
  show_vector(d, kPointEdits, {0, 0, 0});
  show_vector(d, kDirectionEdits, {0, 1, 0});
  for (int control : kPointEdits) d.set_enabled(control, false);
  for (int control : kDirectionEdits) d.set_enabled(control, false);
}

void start_position_dialog_proc(Session& session, platform::Dialog& d, int control,
                                int notification) {
  // The dialog may close itself below: it lives until the handling ends.
  const auto keep = session.path.dialogs.start_position_window;
  // The list is handled apart because it reports a changed selection, whereas the controls below
  // react to a click.
  if (control == id::direction_list) {
    if (notification != platform::notify::selection_changed) return;
    const int row = d.selection(id::direction_list);
    // Guards the index into kPresets, also against a negative row.
    if (row < 0 || row >= static_cast<int>(kPresets.size())) return;
    show_vector(d, kDirectionEdits, kPresets[static_cast<std::size_t>(row)]);
    if (row == kTypedVector)
      for (int edit : kDirectionEdits) d.set_enabled(edit, true);
    return;
  }
  if (notification != platform::notify::clicked) return;
  switch (control) {
    case platform::id_cancel:
      close_start_position_dialog(session, d);
      break;
    case id::help:
      show_help_topic(session, kHelpTopic);
      break;
    case id::by_double_click:
      // This only starts the pick. The point is fetched in the id::picked case, when that command
      // arrives.
      gl_point_pick(session, keep, id::picked);
      break;
    case id::picked: {
      Vec3 p{};
      if (gl_picked_point(session, p)) show_vector(d, kPointEdits, p);
      break;
    }
    case id::by_typing:
      for (int edit : kPointEdits) d.set_enabled(edit, true);
      break;
    case id::adjust_to_symmetry:
      adjust_to_symmetry_plane(session, d);
      break;
    case id::check_data:
      start_position_check(session, d);
      break;
    case platform::id_ok:
      // The check runs again even after Check Data, since the fields may have changed in between.
      // Any other result keeps the dialog open for correction.
      if (start_position_check(session, d) == 0) {
        close_start_position_dialog(session, d);
        open_friction_dialog(session);
      }
      break;
    default:
      break;
  }
}

int start_position_check(Session& session, platform::Dialog& d) {
  Vec3 p{};
  Vec3 typed{};
  const bool point_read = read_vector(d, kPointEdits, p).has_value();
  const bool direction_read = read_vector(d, kDirectionEdits, typed).has_value();
  if (!point_read || !direction_read || vec::norm(p) < 0.001 || vec::norm(typed) < 0.001) {
    warning_box_by_number(session, kMsgCheckData);
    return 1;
  }
  // With unit vectors the lengths of t and b below equal the sine of the angle between direction
  // and normal, which is what the kTiny tests measure.
  const Vec3 direction = vec::unit(typed);
  text_window_write(
      session, "Start Pt : " + format_values("(3(F10.3,1X))", {p[0], p[1], p[2]}).value_or(""));
  text_window_write(
      session,
      "Start Direction : " +
          format_values("(3(F8.2,1X))", {direction[0], direction[1], direction[2]}).value_or(""));
  Vec3 snapped{};
  int patch = 0;
  int snap_status = 0;
  snap_to_patch_surface(session, snapped, patch, p, snap_status);
  if (snap_status == 0) {
    // From here on the work uses the snapped point, and the field shows it, so a repeated check
    // starts from the surface.
    p = snapped;
    show_vector(d, kPointEdits, p);
    d.set_text(id::patch, format_int("(I0)", patch).value_or(""));
  }

  int status = -99;
  if (snap_status == 0 && patch >= 1 && is_patch(session, patch)) {
    const Vec3 n = patch_normal(session, patch);
    // Removes the part of the direction along the normal. For n = (0, 0, 1) and direction (0.6, 0,
    // 0.8), t is (0.6, 0, 0) and b is (0, 0.6, 0); after scaling they are (1, 0, 0) and (0, 1, 0).
    Vec3 t = vec::sub(direction, vec::scale(n, vec::dot(n, direction)));
    Vec3 b = vec::cross(n, direction);
    if (vec::norm(t) < kTiny) {
      status = -1;
    } else if (vec::norm(b) < kTiny) {
      status = -2;
    } else if (corner_count(patch_nodes(session, patch)) < 3 ||
               patch_nodes(session, patch)[2] == 0) {
      status = -3;
    } else {
      // Scaling has to wait until the tests above have ruled out vectors of almost no length.
      t = vec::unit(t);
      b = vec::unit(b);
      if (const auto start = edge_ahead(session, patch, p, b, t)) {
        // The circuit is written only here, so a check that fails leaves the previous circuit data
        // in place, although the point and patch fields may already have changed.
        set_up_circuit(session, patch, p, n, t, *start);
        status = 0;
        show_vector(d, kDirectionEdits, t);
        d.set_text(id::edge_first, format_int("(I0)", start->edge[0]).value_or(""));
        d.set_text(id::edge_second, format_int("(I0)", start->edge[1]).value_or(""));
      } else {
        d.set_text(id::edge_first, "0");
        d.set_text(id::edge_second, "0");
      }
    }
  }
  // Drawn for failed computations too. It gets the unit direction as entered, not the projected t,
  // and the unsnapped point when the snap failed.
  start_data_display_list(session, p, direction);
  return status;
}

}  // namespace wyndra
