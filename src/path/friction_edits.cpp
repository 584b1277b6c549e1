/*
 * Shortens, pins and mirrors the fibre path held in session.payout. Points lie one after another
 * under indices that start at 1, and a circuit is just a first index and a count, so a deletion
 * only lowers counts and path_count and leaves the coordinates alone. Deleting and mirroring both
 * finish in settle_path_end, which renews the direction and edge FRICTN starts its next step from;
 * it has to run once the counts are final. fixed_point_index links the fix and unfix calls to the
 * delete: it is an index into the whole store, with 0 for none.
 */
#include "path/friction_edits.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/edit_format.h"
#include "base/higher_layers.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/vector_math.h"
#include "base/warnings.h"
#include "path/friction_create.h"
#include "path/path_tool_support.h"
#include "path/surface_pick.h"
#include "path/symmetry_planes.h"

namespace wyndra {
namespace {

constexpr int kMsgMemoryFull = 12;    // "Memory Full Error"
constexpr int kMsgEndOffPlane = 497;  // "Path End not on symmetry plane"
constexpr int kMsgPointFixed = 499;   // "Point XXXX Fixed"
constexpr int kMsgFixedPointRemoved = 500;
constexpr int kMsgUnfixToDelete = 501;  // "Unfix point to delete further"
// Distance from the symmetry plane up to which the path end counts as lying on it. A larger one is
// reported, but the mirroring still goes on.
constexpr double kOnPlane = 0.01;

// The table is indexed by path_count itself, so has_circuit must hold before this is called.
CircuitRecord& current_circuit(PayoutState& path) {
  return path.circuit_table[static_cast<std::size_t>(path.path_count)];
}

bool has_circuit(const PayoutState& path) {
  return path.path_count >= 1 && path.path_count <= kCircuitCapacity;
}

std::string f04(double value) {
  return format_real("(F0.4)", value).value_or("");
}

// After the end of the path moved: the direction of its last step (the
// start direction on a single point) and the edge its last point lies on.
void settle_path_end(Session& session) {
  PathState& path = session.path;
  const CircuitRecord& c = current_circuit(session.payout);
  const int last = c.first + c.count - 1;
  if (c.count < 1 || last < 1) return;
  if (c.count >= 2)
    path.step.path_direction =
        vec::unit(vec::sub(session.payout.path_xyz[static_cast<std::size_t>(last)],
                           session.payout.path_xyz[static_cast<std::size_t>(last - 1)]));
  else
    path.step.path_direction =
        session.payout.circuit_start_dir[static_cast<std::size_t>(session.payout.path_count)];
  find_crossed_edge(session, path.step.current_edge, last);
}

}  // namespace

void friction_delete(Session& session) {
  PathState& path = session.path;
  if (!has_circuit(session.payout)) {
    show_path_point_status(session);
    return;
  }
  const int circuits = session.payout.path_count;
  int n = path.friction.delete_count;
  const int last = std::max(
      current_circuit(session.payout).first + current_circuit(session.payout).count - 1, 0);
  // True when fewer than two points would remain. With 10 points, deleting 9 gives 10 >= 10 and
  // the path falls back to its first 2; deleting 8 takes the other branch and also leaves 2.
  if (n + 1 >= last) {
    // Back to the start: the first two points of circuit 1, or the single
    // point of a fresh start.
    session.payout.path_count = 1;
    session.payout.circuit_table[1].count = std::min(2, last);
  } else {
    // A circuit that would be emptied is given up whole, even when n equals its count, so the
    // current one keeps a point. With circuits of 30 and 10 points and n = 15, the second uses up
    // 10 and the first drops to 25.
    while (n >= current_circuit(session.payout).count) {
      n -= current_circuit(session.payout).count;
      if (session.payout.path_count <= 1) break;
      --session.payout.path_count;
    }
    CircuitRecord& c = current_circuit(session.payout);
    c.count = std::max(c.count - n, 0);
  }
  const int fixed = path.friction.fixed_point_index;
  CircuitRecord* c = &current_circuit(session.payout);
  if (fixed != 0 && c->first + c->count - 1 < fixed) {
    console_write_msg(session, kMsgUnfixToDelete);
    // The path ends at the fixed point, in the circuit that holds it.
    while (session.payout.path_count < circuits &&
           fixed >=
               session.payout.circuit_table[static_cast<std::size_t>(session.payout.path_count + 1)]
                   .first)
      ++session.payout.path_count;
    c = &current_circuit(session.payout);
    c->count = std::max(fixed - c->first + 1, 0);
  }
  // Needs the final count, so it follows the fixed point check.
  settle_path_end(session);
  if (session.program.opengl_on == 1) show_fibre_path(session);
  main_window_redraw(session);
  show_path_point_status(session);
}

void fix_path_point(Session& session) {
  PathState& path = session.path;
  if (!has_circuit(session.payout)) return;
  const CircuitRecord& c = current_circuit(session.payout);
  path.friction.fixed_point_index = c.first + c.count - 1;
  console_write_msg(session, kMsgPointFixed);
  text_window_write(session,
                    " Point " + format_int("(I0)", path.friction.fixed_point_index).value_or(""));
}

void unfix_path_point(Session& session) {
  console_write_msg(session, kMsgFixedPointRemoved);
  session.path.friction.fixed_point_index = 0;
}

void reflect_path(Session& session) {
  PayoutState& path = session.payout;
  if (!has_circuit(path)) return;
  CircuitRecord& circuit = current_circuit(path);
  const int c = circuit.count;
  const int last = circuit.first + c - 1;
  if (c < 1 || last < 1 || last > kPathCapacity) return;
  const Vec3 end = path.path_xyz[static_cast<std::size_t>(last)];

  const SymmetryPlanes planes = read_symmetry_planes(session);
  if (!planes.any()) {
    text_window_write(session, "No symmetries defined");
    return;
  }
  const int axis = nearest_symmetry_plane(planes, end);
  text_window_write(session, symmetry_set_text(axis));
  Vec3 n{};
  n[static_cast<std::size_t>(axis)] = 1.0;
  // The plane is written as dot(n, x) + d = 0 with n along the axis, hence the minus sign.
  const double d = -planes.value[static_cast<std::size_t>(axis)];
  const double off_plane = std::abs(vec::dot(n, end) + d);
  if (off_plane > kOnPlane) {
    console_write_msg(session, kMsgEndOffPlane);
    text_window_write(session, f04(end[0]) + " " + f04(end[1]) + " " + f04(end[2]));
    text_window_write(session, "Delta = " + f04(off_plane));
  }
  // A single point has nothing to mirror.
  if (c < 2) return;
  // The end point is shared and not stored twice, so c points add c - 1. For points 1 to 5 the new
  // ones are 6 to 9, the highest index being 5 + 5 - 1.
  if (last + c - 1 > kPathCapacity) {
    warning_box_by_number(session, kMsgMemoryFull);
    return;
  }
  // About ten progress lines for a long circuit: with 50 points the interval is 5, and i = 1, 6,
  // 11 report 2, 12 and 22 percent.
  const int interval = std::max(c / 10, 1);
  for (int i = 1; i <= c - 1; ++i) {
    if (i % interval == 1)
      text_window_write(session, "% complete =" + format_int("(I3)", 100LL * i / c).value_or(""));
    const auto from = static_cast<std::size_t>(last - i);
    const auto to = static_cast<std::size_t>(last + i);
    const Vec3& p = path.path_xyz[from];
    const Vec3& normal = path.path_normal[from];
    // Moves the point by twice its signed distance to the plane: with the plane at x = 100, a
    // point at 97 has distance -3 and lands at 103. The normal below is a direction, so its
    // formula leaves d out.
    path.path_xyz[to] = vec::sub(p, vec::scale(n, 2.0 * (vec::dot(n, p) + d)));
    path.path_normal[to] = vec::sub(normal, vec::scale(n, 2.0 * vec::dot(n, normal)));
    // The patch of the step that ends at the new point.
    Vec3 snapped{};
    int element = 0;
    int status = 0;
    snap_to_patch_surface(session, snapped, element, path.path_xyz[to], status);
    // path_element of a point names the patch the path enters from there, hence slot to - 1. On
    // the first pass this replaces the entry of the old end point, whose next step now leads into
    // the mirror image.
    path.path_element[to - 1] = element;
  }
  const auto end_slot = static_cast<std::size_t>(last + c - 1);
  // The loop fills patches only up to the slot before the last, so the final point takes over the
  // patch and the normal of its predecessor.
  path.path_element[end_slot] = path.path_element[end_slot - 1];
  path.path_normal[end_slot] = path.path_normal[end_slot - 1];
  circuit.count = 2 * c - 1;
  settle_path_end(session);
  show_fibre_path(session);
}

}  // namespace wyndra
