/*
 * Sets the first point, its patch, its mesh edge and its start direction for the circuit that
 * path_count names, writing them into the payout's path store and the path step state. FIBSTT does
 * this on a mesh mandrel from a node or a start record, then checks the direction with a trial
 * step through FIBPNT. mesh_start_point_at_x does the placing alone for an X,R mandrel and leaves
 * the direction to a later call of patch_start_direction. The circuit's first index must be set
 * beforehand, because these routines write at that index and give up when it is out of range.
 */
#include "path/path_start.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/edit_format.h"
#include "base/log_record.h"
#include "base/question_dialog.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/value_dialog.h"
#include "base/vector_math.h"
#include "base/warnings.h"
#include "path/patch_mesh.h"
#include "path/patch_step.h"
#include "path/surface_pick.h"

namespace wyndra {
namespace {

constexpr int kMsgValueOutOfRange = 176;
constexpr int kMsgExcludedPatchChosen = 17;
constexpr int kMsgCrossingExcludedPatch = 18;
constexpr int kMsgStartOnThisLine = 187;
constexpr int kMsgLookAgain = 182;
constexpr int kMsgStartAngle = 151;  // "Enter start angle in degrees"
constexpr int kMsgOutsideMandrelEnds = 433;
constexpr int kYes = 1;
constexpr int kMaxStartCandidates = 20;

// The nodes offered as the other end of a start edge from node n: for every
// element holding n, in table order, the next two corners after it.
std::vector<int> start_edge_candidates(Session& session, int n) {
  std::vector<int> candidates;
  const int count = std::clamp(session.mandrel.element_count, 0, kMaxElements);
  for (int e = 1; e <= count && static_cast<int>(candidates.size()) < kMaxStartCandidates; ++e) {
    const std::array<int, 4>& nodes = patch_nodes(session, e);
    const int corners = corner_count(nodes);
    const auto at = std::find(nodes.begin(), nodes.begin() + corners, n);
    if (at == nodes.begin() + corners) continue;
    const int i = static_cast<int>(at - nodes.begin());
    for (int step = 1; step <= 2; ++step) {
      // The corner index wraps round: with four corners and n at index 3, the nodes at indices 0
      // and 1 are offered.
      const int other = nodes[static_cast<std::size_t>((i + step) % corners)];
      // Neighbouring elements share nodes, so a node already in the list is left out and the user
      // is not asked about it twice.
      if (static_cast<int>(candidates.size()) < kMaxStartCandidates &&
          std::find(candidates.begin(), candidates.end(), other) == candidates.end())
        candidates.push_back(other);
    }
  }
  return candidates;
}

void mark_edge(Session& session, std::uint32_t colour, const Edge& edge) {
  int status = 0;
  id_node_marker(session, colour, edge[0], status);
  id_node_marker(session, colour, edge[1], status);
}

// Lets the user pick the start edge from node n; false when he gives up.
bool choose_start_edge(Session& session, int n, Edge& edge) {
  const std::vector<int> candidates = start_edge_candidates(session, n);
  if (candidates.empty()) return false;
  for (;;) {
    for (int other : candidates) {
      // current_edge follows the edge being offered, so after the user gives up it still holds the
      // last one shown.
      edge = ordered_edge(n, other);
      session.path.step.current_edge = edge;
      mark_edge(session, session.path.marker_colour, edge);
      int answer = 0;
      ask_yes_no(session, kMsgStartOnThisLine, answer, 0);
      if (answer == kYes) return true;
      mark_edge(session, session.path.white_colour, edge);
    }
    int answer = 0;
    ask_yes_no(session, kMsgLookAgain, answer, 0);
    if (answer != kYes) return false;
  }
}

// The first edge of patch e whose bounding box holds p; the edge of nodes 1
// and 2, with a log line, when none does.
Edge start_record_edge(Session& session, int e, const Vec3& p) {
  const std::array<int, 4>& nodes = patch_nodes(session, e);
  // The box test has no tolerance and includes its limits. An edge from (0, 0, 5) to (10, 0, 5)
  // holds the point (4, 0, 5) but not (4, 0, 5.001), since its box has no thickness in Y or Z.
  for (int k = 0; k < corner_count(nodes); ++k) {
    const Edge edge = patch_edge(nodes, k);
    const Vec3 a = node_point(session, edge[0]);
    const Vec3 b = node_point(session, edge[1]);
    bool inside = true;
    for (std::size_t i = 0; i < 3; ++i)
      inside = inside && std::min(a[i], b[i]) <= p[i] && p[i] <= std::max(a[i], b[i]);
    if (inside) return edge;
  }
  log_record(session, "set_linno failed", {e, p[0], p[1], p[2]});
  return ordered_edge(nodes[0], nodes[1]);
}

int property_of(const Session& session, int e) {
  return session.mandrel.element_property[static_cast<std::size_t>(e - 1)];
}

// The start direction, checked by a trial step that must not run back
// against it; the other patch of the start edge is tried once.
int settle_start_direction(Session& session, int k, int f, double angle) {
  // k is the circuit, f the index of its first point and angle is in radians. direction and
  // element refer straight into the path store, so each pass changes the stored start, and a
  // refusal leaves what the last pass wrote.
  PathState& path = session.path;
  Edge& edge = path.step.current_edge;
  Vec3& direction = session.payout.circuit_start_dir[static_cast<std::size_t>(k)];
  int& element = session.payout.path_element[static_cast<std::size_t>(f)];
  const Vec3 start = session.payout.path_xyz[static_cast<std::size_t>(f)];
  for (int pass = 0; pass < 2; ++pass) {
    int status = 0;
    patch_start_direction(session, angle, element, direction, session.mandrel.mesh_mandrel, status);
    if (status != 0) return -1;
    const int e = patch_number(element);
    // FIBPNT replaces the edge it is given with the exit edge. The trial works on a copy, because
    // current_edge must stay the start edge for patch_across_edge and for the first real step.
    Edge trial_edge = edge;
    Vec3 trial{};
    if (!FIBPNT(session, trial_edge, patch_normal(session, e), direction, patch_nodes(session, e),
                start, trial))
      return -1;
    // The trial point goes into the slot after the start, but the circuit's count stays 1, so it
    // is not yet part of the path.
    if (f < kPathCapacity) session.payout.path_xyz[static_cast<std::size_t>(f + 1)] = trial;
    const Vec3 u = vec::unit(vec::sub(trial, start));
    // Both vectors have unit length, so their sum is near 2 when the step runs with the direction
    // and near 0 when it runs against it. The limit 0.1 catches a step within about 6 degrees of
    // straight back.
    if (vec::norm(vec::add(u, direction)) >= 0.1) {
      path.step.hoop_start = 0;
      path.step.path_direction = direction;
      return 0;
    }
    // The path would start backwards: it belongs in the other patch.
    const int other = patch_across_edge(session, edge, element);
    if (other == 0) return -1;
    // The second pass starts from the new patch, with the direction found in the first patch as
    // its reference for the sense.
    element = other;
    // A negative property marks a patch that the path may not enter.
    if (property_of(session, other) < 0) {
      warning_beep(session);
      warning_box_by_number(session, kMsgCrossingExcludedPatch);
      return -1;
    }
  }
  // Reached when the trial step ran backwards in both patches of the edge, so neither can take the
  // start.
  warning_beep(session);
  log_record(session, "INDEF. LOOP IN FIBSTT #1");
  return -1;
}

}  // namespace

void FIBSTT(Session& session, int start_node, const std::array<double, 4>& record, int& status) {
  // The failure value stands through every early return; the call at the end replaces it.
  status = -1;
  PathState& path = session.path;
  const int k = session.payout.path_count;
  if (k < 1 || k > kCircuitCapacity) return;
  CircuitRecord& circuit = session.payout.circuit_table[static_cast<std::size_t>(k)];
  const int f = circuit.first;
  if (f < 1 || f > kPathCapacity) return;
  Vec3& point = session.payout.path_xyz[static_cast<std::size_t>(f)];

  if (start_node <= 0) {
    // The record holds the element number as a real, so it is rounded to the nearest whole number
    // before it serves as an index.
    const int e = nint(record[0]);
    if (!is_patch(session, e)) {
      warning_box_by_number(session, kMsgValueOutOfRange);
      return;
    }
    session.payout.path_element[static_cast<std::size_t>(f)] = e;
    circuit.count = 1;
    point = {record[1], record[2], record[3]};
    path.step.current_edge = start_record_edge(session, e, point);
  } else {
    point = node_point(session, start_node);
    Edge edge{};
    if (!choose_start_edge(session, start_node, edge)) return;
    const int e = included_patch_on_edge(session, edge);
    if (e == 0) {
      warning_beep(session);
      warning_box_by_number(session, kMsgExcludedPatchChosen);
      return;
    }
    session.payout.path_element[static_cast<std::size_t>(f)] = e;
    // The path starts at the middle of the chosen edge, not at the node, which served to find the
    // edge.
    point = vec::scale(vec::add(node_point(session, edge[0]), node_point(session, edge[1])), 0.5);
    circuit.count = 1;
  }

  // The angle is kept in the step state, so later circuits start with the one held there without a
  // question.
  if (k == 1) {
    int asked = 0;
    ask_value(session, 0, kMsgStartAngle, 1, 1, path.step.patch_start_angle, asked, 0);
  }
  status =
      settle_start_direction(session, k, f, path.step.patch_start_angle / kStartDegreesPerRadian);
}

void patch_start_direction(Session& session, double a, int e, Vec3& direction, int mesh_flag,
                           int& status) {
  status = 0;
  // The incoming direction is kept for the choice of sense near the end, because refuse and the
  // result both overwrite it.
  const Vec3 old = direction;
  const MandrelState& m = session.mandrel;
  auto refuse = [&](double re1, double re2) {
    direction = {re1, re2, 0.0};
    warning_beep(session);
    status = -2;
    show_error_text(
        session, "Reference vector normal to patch Number " + format_int("(I0)", e).value_or(""));
  };
  if (!is_patch(session, e)) {
    refuse(direction[0], direction[1]);
    return;
  }

  Vec3 r{1.0, 0.0, 0.0};
  // For a property within the table, the row's x and r columns hold node numbers, not coordinates,
  // and the reference runs from the x node to the r node. Any other property keeps the X axis.
  const int k = property_of(session, e);
  if (k >= 1 && k <= std::min(m.beam_count, kProfileCapacity)) {
    const ProfileRow& row = m.MAN[static_cast<std::size_t>(k - 1)];
    r = vec::unit(vec::sub(node_point(session, nint(row.r)), node_point(session, nint(row.x))));
  }

  // The patch plane comes from the first three corners; a fourth has no influence on it.
  const std::array<int, 4>& nodes = patch_nodes(session, e);
  const Vec3 p1 = node_point(session, nodes[0]);
  const Vec3 p2 = node_point(session, nodes[1]);
  const Vec3 p3 = node_point(session, nodes[2]);
  const Vec3 e1 = vec::unit(vec::sub(p2, p1));
  Vec3 n = vec::cross(e1, vec::sub(p3, p1));
  // A normal that points towards the axis is reversed: at p1 = (0, 0, 5), n = (0, 0, -1) gives -5
  // and is turned to (0, 0, 1). This must come before e2 and q are formed, since both take their
  // sense from n and so decide which way a positive angle turns.
  if (mesh_flag == 0 && p1[1] * n[1] + p1[2] * n[2] < 0.0) n = vec::scale(n, -1.0);
  n = vec::unit(n);
  const Vec3 e2 = vec::cross(n, e1);

  const double re1 = vec::dot(r, e1);
  const double re2 = vec::dot(r, e2);
  // The projection of the reference has almost no length when it stands along the normal, and
  // dividing by that length would give no usable direction.
  if (std::hypot(re1, re2) < 0.001) {
    refuse(re1, re2);
    return;
  }
  const Vec3 rp = vec::unit(vec::add(vec::scale(e1, re1), vec::scale(e2, re2)));
  const Vec3 q = vec::cross(n, rp);
  Vec3 d = vec::add(vec::scale(rp, std::cos(a)), vec::scale(q, std::sin(a)));
  // An old direction more than 60 degrees from the line of d selects the angle -a instead. With a
  // = 45 degrees and the old direction at -45, the product is 0 and -45 is taken; with 20 and -20
  // it is about 0.77 and +20 stays. The absolute value lets an exactly opposite old direction
  // count as agreeing.
  if (vec::norm(old) >= 0.001 && std::abs(vec::dot(old, d)) < 0.5)
    d = vec::sub(vec::scale(rp, std::cos(a)), vec::scale(q, std::sin(a)));
  direction = vec::unit(d);
}

void mesh_start_point_at_x(Session& session, double& x, int& status) {
  status = -1;
  const MandrelState& m = session.mandrel;
  const int rows = std::clamp(m.NOPNT, 0, kProfileCapacity);
  auto row_x = [&](int i) { return m.MAN[static_cast<std::size_t>(i - 1)].x; };
  const float xs = static_cast<float>(x);

  // k becomes the first row whose X is not below xs, or rows + 1 beyond the last. An empty profile
  // gives k = 1, which the range test below also refuses.
  int k = 0;
  if (rows == 0 || xs <= row_x(1)) {
    k = 1;
  } else if (xs > row_x(rows)) {
    k = rows + 1;
  } else if (rows <= 2) {
    k = rows;
  } else {
    int lo = 1;
    int hi = rows;
    // Row lo stays below xs and row hi at or above it, which needs rows in ascending X. For rows
    // at 0, 10, 20, 30, 40 and xs = 25, lo becomes 3, then hi becomes 4, and k is 4.
    while (lo <= hi - 2) {
      const int mid = (lo + hi) / 2;
      if (xs > row_x(mid))
        lo = mid;
      else
        hi = mid;
    }
    k = hi;
  }
  if (k < 1 || k > rows) {
    warning_box_by_number(session, kMsgOutsideMandrelEnds);
    return;
  }

  // The move takes X off the profile point as single precision sees it: far
  // from the middle (beyond 32768), where X + 0.001 rounds back to the
  // point, by one of its steps, or the start would stay on the point and
  // outside the patch its edge search finds.
  const auto move = [&](double by) {
    x += by;
    if (static_cast<float>(x) == xs)
      x = std::nextafter(xs, by > 0 ? std::numeric_limits<float>::infinity()
                                    : -std::numeric_limits<float>::infinity());
  };
  // The symmetry cases shift x by 0.01 even when it is not on a profile point. Otherwise x moves
  // if it equals one: forwards, except at the last point, where it must go back to stay on the
  // mandrel.
  if (m.symmetry_flag == 1 && k == 1)
    move(0.01);
  else if (m.symmetry_flag == 2 && k == rows)
    move(-0.01);
  else if (xs == row_x(k))
    move(k == rows ? -0.001 : 0.001);

  PathState& path = session.path;
  const int c = std::clamp(session.payout.path_count, 0, kCircuitCapacity);
  CircuitRecord& circuit = session.payout.circuit_table[static_cast<std::size_t>(c)];
  const int f = circuit.first;
  if (c < 1 || f < 1 || f > kPathCapacity) return;
  circuit.count = 1;
  // Cleared first, so a search that finds nothing leaves no edge from an earlier start behind.
  path.step.current_edge = {0, 0};
  Vec3& point = session.payout.path_xyz[static_cast<std::size_t>(f)];
  point = {x, 0.0, 0.0};

  const float xm = static_cast<float>(x);
  const int count = std::clamp(m.element_count, 0, kMaxElements);
  for (int e = 1; e <= count; ++e) {
    const std::array<int, 4>& nodes = patch_nodes(session, e);
    for (int i = 0; i < corner_count(nodes) && nodes[static_cast<std::size_t>(i)] != 0; ++i) {
      const Edge edge = patch_edge(nodes, i);
      const Vec3 a = node_point(session, edge[0]);
      const Vec3 b = node_point(session, edge[1]);
      if (a[1] != 0.0 || b[1] != 0.0) continue;
      const float ax = static_cast<float>(a[0]);
      const float bx = static_cast<float>(b[0]);
      // An edge in the plane that lies wholly to one side of x ends the search of this patch, not
      // just of this edge.
      if ((ax > xm && bx > xm) || (ax < xm && bx < xm)) break;
      // An edge at constant X would divide by zero in the interpolation below.
      if (b[0] == a[0]) continue;
      // Z is interpolated along the edge: from (10, 0, 50) to (20, 0, 60), x = 12.5 gives 52.5.
      // The first patch in table order that has such an edge becomes the point's patch.
      point[2] = a[2] + (x - a[0]) / (b[0] - a[0]) * (b[2] - a[2]);
      path.step.current_edge = edge;
      session.payout.path_element[static_cast<std::size_t>(f)] = e;
      status = 0;
      return;
    }
  }
}

}  // namespace wyndra
