#include "designs/shaped/tee/tee_paths.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/edit_format.h"
#include "base/question_dialog.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/value_dialog.h"
#include "base/vector_math.h"
#include "base/warnings.h"
#include "graphics/drawing_primitives.h"
#include "graphics/views2d/view_projection.h"
#include "mandrel/intersections.h"
#include "mandrel/point_database.h"

namespace wyndra {
namespace {

constexpr int kMsgMemoryFull = 12;  // "Memory Full Error"
constexpr int kMsgBandWidth = 147;  // "Enter band width"
constexpr int kMsgSave = 521;       // "Save"
constexpr double kSamePoint = 0.0005;
constexpr int kReorderPasses = 6;

int corners_of(const std::array<int, 4>& nodes) {
  return nodes[3] == 0 ? 3 : 4;
}

// A marker of the view's size at the projection of q.
void mark(Session& session, const Vec3& q) {
  const auto& window = session.program.view_2d.window;
  const float half = static_cast<float>((window[2] - window[0]) / 250);
  const ViewPoint at = project(session, q);
  draw_square_marker(session, session.path.marker_colour, at.x, at.y, half, 1);
}

// Swaps neighbouring points that run against the path until a pass swaps
// none, for at most six passes. The direction to run along starts as the
// direction of the path beside it, so that the first two points are put in
// order as well as the rest. A point takes its element along: later
// commands find the face under a point by its element.
void reorder_circuit(Session& session, const CircuitRecord& c, const Vec3& along) {
  PayoutState& path = session.payout;
  auto& xyz = path.path_xyz;
  const auto at = [&](int i) { return static_cast<std::size_t>(i); };
  for (int pass = 1;; ++pass) {
    if (c.count < 2) return;
    Vec3 t = along;
    int swaps = 0;
    for (int j = c.first; j <= c.first + c.count - 2; ++j) {
      Vec3 u = vec::unit(vec::sub(xyz[at(j + 1)], xyz[at(j)]));
      if (vec::dot(u, t) < 0) {
        std::swap(xyz[at(j)], xyz[at(j + 1)]);
        std::swap(path.path_element[at(j)], path.path_element[at(j + 1)]);
        std::swap(path.path_normal[at(j)], path.path_normal[at(j + 1)]);
        ++swaps;
        u = vec::unit(vec::sub(xyz[at(j + 1)], xyz[at(j)]));
      }
      t = u;
    }
    if (pass >= kReorderPasses) {
      text_window_write(session, "iteration limit reordering path points");
      return;
    }
    if (swaps == 0) return;
  }
}

}  // namespace

void tee_parallel_path(Session& session, int& status) {
  status = 0;
  PathState& path = session.path;
  if (!(session.payout.band_width > 0)) {
    double width = session.payout.band_width;
    int answered = 0;
    ask_value(session, 0, kMsgBandWidth, 0, 0, width, answered, 0);
    if (answered != 0) {
      status = -1;
      return;
    }
    session.payout.band_width = static_cast<float>(width);
  }
  const int c = session.payout.path_count;
  if (c + 1 > kCircuitCapacity) {
    warning_box_by_number(session, kMsgMemoryFull);
    status = -1;
    return;
  }
  const CircuitRecord old = session.payout.circuit_table[static_cast<std::size_t>(c)];
  CircuitRecord& fresh = session.payout.circuit_table[static_cast<std::size_t>(c + 1)];
  fresh = {old.first + old.count, 0};
  const double w = session.payout.band_width;
  const MandrelState& m = session.mandrel;
  const auto slot = [&](int i) { return static_cast<std::size_t>(i); };

  // A point that would not fit the store ends the circuit unmade.
  bool full = false;
  const auto room = [&] {
    full = full || fresh.first + fresh.count > kPathCapacity;
    return !full;
  };
  const auto append = [&](const Vec3& q, int e, int n1, int n2) {
    if (!room()) return;
    mark(session, q);
    ++fresh.count;
    const auto at = slot(fresh.first + fresh.count - 1);
    session.payout.path_xyz[at] = q;
    session.payout.path_normal[at] = {};
    session.payout.path_element[at] = e;
    path.step.current_edge = {std::min(n1, n2), std::max(n1, n2)};
  };
  // Whether q may follow the points of the new circuit beside the segment
  // from p1 with side direction s.
  const auto accepted = [&](const Vec3& q, const Vec3& p1, const Vec3& p2) {
    const Vec3& last = session.payout.path_xyz[slot(fresh.first + fresh.count - 1)];
    int e = std::abs(session.payout.path_element[slot(fresh.first + fresh.count - 1)]);
    if (e > 32000) e = 1;
    const Vec3 side = vec::unit(vec::cross(vec::sub(p2, p1), element_normal(session, e)));
    if ((vec::dot(side, last) - vec::dot(side, p1)) * (vec::dot(side, q) - vec::dot(side, p1)) < 0)
      return false;
    const int recent = std::min(fresh.count, 5);
    for (int k = 0; k < recent; ++k)
      if (vec::norm(vec::sub(q, session.payout.path_xyz[slot(fresh.first + fresh.count - 1 - k)])) <
          kSamePoint)
        return false;
    return true;
  };

  for (int i = old.first; !full && i <= old.first + old.count - 2; ++i) {
    const Vec3 p1 = session.payout.path_xyz[slot(i)];
    const Vec3 p2 = session.payout.path_xyz[slot(i + 1)];
    for (int e = 1; !full && e <= m.element_count; ++e) {
      const auto& nodes = m.element_nodes[slot(e - 1)];
      const int corners = corners_of(nodes);
      for (int k = 0; k < corners; ++k) {
        const int n1 = nodes[slot(k)];
        const int n2 = nodes[slot((k + 1) % corners)];
        if (n1 < 1 || n2 < 1) continue;
        const Vec3 a = mandrel_node(session, n1);
        const Vec3 b = mandrel_node(session, n2);
        // An edge whose middle lies farther from the segment's middle than
        // the band width and both half lengths cannot reach the cylinder.
        const double reach = w + (vec::distance(a, b) + vec::distance(p1, p2)) / 2;
        if (vec::distance(vec::scale(vec::add(a, b), 0.5), vec::scale(vec::add(p1, p2), 0.5)) >
            reach)
          continue;
        std::array<Vec3, 2> hits{};
        int count = 0;
        segment_cylinder_intersect(hits, count, a, b, p1, p2, w, 0);
        for (int h = 0; h < count; ++h) {
          const Vec3& q = hits[slot(h)];
          if (full) break;
          if (fresh.count == 0) {
            if (!room()) break;
            mark(session, q);
            int answer = 0;
            ask_yes_no(session, kMsgSave, answer, 0);
            if (answer == 1) append(q, e, n1, n2);
            continue;
          }
          if (accepted(q, p1, p2)) append(q, e, n1, n2);
        }
      }
    }
  }
  if (full) {
    fresh.count = 0;
    warning_box_by_number(session, kMsgMemoryFull);
    status = -1;
    return;
  }
  session.payout.path_count = c + 1;
  const Vec3 along = old.count >= 2
                         ? vec::unit(vec::sub(session.payout.path_xyz[slot(old.first + 1)],
                                              session.payout.path_xyz[slot(old.first)]))
                         : Vec3{};
  reorder_circuit(session, fresh, along);
}

}  // namespace wyndra
