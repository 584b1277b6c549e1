#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/edit_format.h"
#include "base/higher_layers.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/vector_math.h"
#include "payout/payout_commands.h"

namespace wyndra {
namespace {

constexpr int kMsgLiftOffCount = 697;
constexpr double kSmallest = 0.00001;
// Windows colour values (0x00BBGGRR) of the markers.
constexpr std::uint32_t kMainPipeMarker = 0x00FF0000;  // blue
constexpr std::uint32_t kBranchMarker = 0x0000A000;    // green

// Whether the fibre at p, between the points before and after it, would
// lift off: the centre of the circle through the three points lies farther
// from the axis of the pipe p is on (X for the main pipe, Z for the branch)
// than the circle's radius, so the path bends away from the mandrel there.
// False when the three points are too close or in a line to say.
bool lifts_off(const Vec3& before, const Vec3& p, const Vec3& after) {
  const Vec3 u = vec::sub(p, before);
  const Vec3 v = vec::sub(after, p);
  const Vec3 w = vec::sub(before, after);
  const double l1 = vec::norm(u);
  const double l2 = vec::norm(v);
  const double l3 = vec::norm(w);
  if (l1 < kSmallest || l2 < kSmallest || l3 < kSmallest) return false;
  Vec3 n = vec::cross(u, v);
  if (vec::norm(n) / l1 / l2 < kSmallest) return false;
  n = vec::unit(n);
  const double s = (l1 + l2 + l3) / 2.0;
  const double rc = l1 * l2 * l3 / (4.0 * std::sqrt(s * (s - l1) * (s - l2) * (s - l3)));
  const double h = std::sqrt(std::max(0.0, rc * rc - l1 * l1 / 4.0));
  const Vec3 q = vec::unit(vec::cross(u, n));
  const Vec3 middle = vec::scale(vec::add(before, p), 0.5);
  const Vec3 plus = vec::add(middle, vec::scale(q, h));
  const Vec3 minus = vec::sub(middle, vec::scale(q, h));
  const double off_plus = std::abs(vec::distance(plus, after) - rc);
  const double off_minus = std::abs(vec::distance(minus, after) - rc);
  const Vec3 c = off_plus < off_minus ? plus : minus;
  const double from_z = std::hypot(p[0], p[1]);
  const double from_x = std::hypot(p[1], p[2]);
  if (from_z > from_x) return std::hypot(c[1], c[2]) > rc;
  return std::hypot(c[0], c[1]) > rc;
}

// The marker of a removed point in the 2D mesh view, projected as the view
// projects the mesh.
void mark(Session& session, const Vec3& p, float half_size) {
  const auto& m = session.program.view_2d.rotation;
  const double u = m[0] * p[0] + m[3] * p[1] + m[6] * p[2];
  const double v = m[1] * p[0] + m[4] * p[1] + m[7] * p[2];
  const bool branch = p[2] > std::abs(p[0]);
  main_window_square_marker(session, branch ? kBranchMarker : kMainPipeMarker,
                            static_cast<float>(u), static_cast<float>(v), half_size, 1);
}

int removal_pass(Session& session, float half_size) {
  PayoutState& path = session.payout;
  auto kept = [&](int i) { return path.path_element[static_cast<std::size_t>(i)] > 0; };
  auto at = [&](int i) -> const Vec3& { return path.path_xyz[static_cast<std::size_t>(i)]; };
  int removed = 0;
  for (int c = 1; c <= std::min(path.path_count, kCircuitCapacity); ++c) {
    const CircuitRecord& circuit = path.circuit_table[static_cast<std::size_t>(c)];
    const int first = circuit.first;
    const int last = first + circuit.count - 1;
    if (first < 1 || last > kPathCapacity) continue;
    for (int i = first + 1; i < last; ++i) {
      if (!kept(i)) continue;
      int a = i - 1;
      while (a >= first && !kept(a)) --a;
      int b = i + 1;
      while (b <= last && !kept(b)) ++b;
      if (a < first || b > last) continue;
      if (!lifts_off(at(a), at(i), at(b))) continue;
      int& element = path.path_element[static_cast<std::size_t>(i)];
      element = -element;
      ++removed;
      mark(session, at(i), half_size);
    }
  }
  return removed;
}

}  // namespace

void liftoff_point_removal(Session& session) {
  for (;;) {
    main_window_redraw(session);
    const auto& window = session.program.view_2d.window;
    const auto half_size = static_cast<float>((window[2] - window[0]) / 250.0);
    const int removed = removal_pass(session, half_size);
    console_write_msg(session, kMsgLiftOffCount);
    text_window_write(session, format_int("(I0)", removed).value_or(""));
    if (removed == 0) return;
  }
}

}  // namespace wyndra
