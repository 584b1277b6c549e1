/*
 * Extends the current circuit by its mirror image and finds the mesh edge and element for each new
 * point. T_reflect walks back from the end point; edge_under tests the element of the point just
 * before the new one, then the whole mesh if that is inconclusive, and element_beyond steps across
 * the edge. The element found is the starting guess for the next point, so points must be made in
 * order.
 */
#include "designs/shaped/tee_reflection/tee_path_reflection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/edit_format.h"
#include "base/log_record.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "mandrel/point_database.h"

namespace wyndra {
namespace {

constexpr int kMsgEndOffPlane = 497;  // "Path End not on symmetry plane"
constexpr int kMsgStoreFull = 99;     // "Path data storage full"
constexpr double kBoxTolerance = 0.0005;
constexpr double kShortestEdge2 = 1.0e-6;
// Both edge tolerances are squared distances: 0.001 admits about 0.032 off the line, 0.0001 only
// 0.01. A point 0.02 off a slanting edge gives 0.0004, which passes the first and fails the
// second.
constexpr double kOnEdge = 0.001;
constexpr double kOnEdgeStrict = 0.0001;

double dot(const Vec3& a, const Vec3& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Vec3 minus(const Vec3& a, const Vec3& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

using Edge = std::array<int, 2>;

// The edges of one element that the point lies on, at one tolerance.
struct EdgeHits {
  int count = 0;
  Edge last{};
};

EdgeHits edges_holding(Session& session, int element, const Vec3& p, double tolerance) {
  EdgeHits hits;
  const auto& nodes = session.mandrel.element_nodes[static_cast<std::size_t>(element - 1)];
  const int corners = nodes[3] > 0 ? 4 : 3;
  for (int i = 0; i < corners; ++i) {
    const int na = nodes[static_cast<std::size_t>(i)];
    const int nb = nodes[static_cast<std::size_t>((i + 1) % corners)];
    Vec3 a{};
    Vec3 b{};
    double value = 0;
    dNODPT(session, na, a, value);
    dNODPT(session, nb, b, value);
    bool inside = true;
    for (int c = 0; c < 3; ++c) {
      // The cross product below measures distance to the endless line through the edge, so this
      // widened box is what keeps p between the two ends.
      inside = inside && std::min(a[c], b[c]) - p[c] <= kBoxTolerance &&
               std::max(a[c], b[c]) - p[c] >= -kBoxTolerance;
    }
    if (!inside) continue;
    const Vec3 ab = minus(a, b);
    const double length2 = dot(ab, ab);
    // Protects the division below from edges shorter than 0.001, such as one whose nodes coincide.
    if (length2 < kShortestEdge2) continue;
    Vec3 cross{};
    cross_product(cross, minus(a, p), minus(b, p));
    if (dot(cross, cross) / length2 > tolerance) continue;
    ++hits.count;
    hits.last = {na, nb};
  }
  return hits;
}

// The first pass, and a stricter second one when it found several edges.
EdgeHits edges_of_element(Session& session, int element, const Vec3& p) {
  const EdgeHits first = edges_holding(session, element, p, kOnEdge);
  return first.count >= 2 ? edges_holding(session, element, p, kOnEdgeStrict) : first;
}

bool element_in_mesh(const Session& session, int element) {
  return element >= 1 && element <= session.mandrel.element_count;
}

// The mesh edge under the new point p, found from the element of the point
// before it; the edge is empty when none is found.
Edge edge_under(Session& session, int element, const Vec3& p) {
  const EdgeHits own =
      element_in_mesh(session, element) ? edges_of_element(session, element, p) : EdgeHits{};
  if (own.count == 1) return own.last;
  if (own.count == 2) {
    log_record(session, "pos prob in T_reflect", {element, own.count});
    return own.last;
  }
  // Reached with no hit or more than two. The last element in the mesh that holds p decides the
  // edge; own.last stands if none does.
  Edge edge = own.last;
  int elements = 0;
  for (int e = 1; e <= session.mandrel.element_count; ++e) {
    const EdgeHits hits = edges_of_element(session, e, p);
    if (hits.count == 0) continue;
    ++elements;
    edge = hits.last;
  }
  log_record(session, "problem in T_reflect", {element, elements});
  return edge;
}

// The last element other than `except` that holds both nodes of the edge;
// 0 when there is none.
int element_beyond(const Session& session, const Edge& edge, int except) {
  int found = 0;
  for (int e = 1; e <= session.mandrel.element_count; ++e) {
    if (e == except) continue;
    const auto& nodes = session.mandrel.element_nodes[static_cast<std::size_t>(e - 1)];
    const auto holds = [&](int n) {
      // Node 0 never matches, so an empty edge cannot pair with the unused fourth slot of a
      // triangle.
      return n > 0 && std::find(nodes.begin(), nodes.end(), n) != nodes.end();
    };
    if (holds(edge[0]) && holds(edge[1])) found = e;
  }
  return found;
}

void report_end_off_plane(Session& session, const Vec3& end) {
  warning_box_by_number(session, kMsgEndOffPlane);
  console_write_msg(session, kMsgEndOffPlane);
  static const auto xyz = EditFormat::compile("(3F12.3)");
  std::string line;
  (*xyz)(line, end[0], end[1], end[2]);
  text_window_write(session, line);
}

}  // namespace

void T_reflect(Session& session, const SymmetryPlane& plane, int& status) {
  status = 0;
  PathState& path = session.path;
  if (session.payout.path_count < 1 || session.payout.path_count > kCircuitCapacity) return;
  CircuitRecord& circuit =
      session.payout.circuit_table[static_cast<std::size_t>(session.payout.path_count)];
  const int n = circuit.count;
  const int e = circuit.first + n - 1;
  if (n < 1 || circuit.first < 1) return;
  // The last slot written is e + n - 1: with first = 1 and n = 5, e is 5 and the images fill 6 to
  // 9. Testing before the first write keeps the circuit intact on failure.
  if (e + n - 1 > kPathCapacity) {
    warning_beep(session);
    warning_box_by_number(session, kMsgStoreFull);
    status = -1;
    return;
  }
  // Must have length 1: nothing here normalises it, and the distance test relies on it.
  const Vec3& normal = plane.normal;
  if (std::fabs(dot(normal, session.payout.path_xyz[static_cast<std::size_t>(e)]) - plane.offset) >
      0.01)
    report_end_off_plane(session, session.payout.path_xyz[static_cast<std::size_t>(e)]);

  const int progress_step = n / 10;
  for (int j = 1; j <= n - 1; ++j) {
    // Below ten points the step is 0, and testing it first avoids a modulo by zero. With n = 100
    // it reports at j = 1, 11 and so on to 91.
    if (progress_step > 0 && j % progress_step == 1) {
      const int percent = static_cast<int>(static_cast<double>(j) / n * 100);
      text_window_write(session, fill_xxx_int("% complete =xxx", "(I3)", percent));
    }
    const auto k = static_cast<std::size_t>(e + j);
    const Vec3& source = session.payout.path_xyz[static_cast<std::size_t>(e - j)];
    const double along = 2 * dot(normal, source);
    const Vec3 mirrored{source[0] - along * normal[0], source[1] - along * normal[1],
                        source[2] - along * normal[2]};
    session.payout.path_xyz[k] = mirrored;
    const int previous = std::abs(session.payout.path_element[k - 1]);
    const Edge edge = edge_under(session, previous, mirrored);
    // When no edge was found, the earlier current_edge is kept and used for the element search
    // below.
    if (edge[0] != 0 || edge[1] != 0)
      path.step.current_edge = {std::min(edge[0], edge[1]), std::max(edge[0], edge[1])};
    // A 0 here, when no other element shares the edge, sends the next point straight to the
    // whole-mesh search.
    session.payout.path_element[k] = element_beyond(session, path.step.current_edge, previous);
  }
  // The end point is not repeated, so 5 points become 9.
  circuit.count = 2 * n - 1;
}

}  // namespace wyndra
