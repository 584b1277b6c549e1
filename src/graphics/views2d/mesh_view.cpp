/*
 * Draws the stored path circuits segment by segment in the main window, the hidden style deciding
 * what happens to a segment whose element normal points away from the viewer. draw_mesh_view_2d
 * hands the mesh_view coroutine to start_paused_drawing; if filled bands are wanted and no band
 * width is set, it yields a prompt and goes on from the same segment once answered. Style 4
 * bypasses that loop and turns the view itself.
 */
#include <algorithm>
#include <cmath>

#include "base/session.h"
#include "graphics/drawing_primitives.h"
#include "graphics/graphics_commands.h"
#include "graphics/views2d/band_drawing.h"
#include "graphics/views2d/paused_drawing.h"
#include "graphics/views2d/view_projection.h"

namespace wyndra {
namespace {

constexpr int kMsgBandWidth = 148;  // "Enter display bandwidth >"
constexpr double kMarkerDivisor = 250.0;
constexpr platform::Colour kHiddenBlue = platform::rgb(0, 0, 255);

// The numbers are the panel's list positions plus one (position 0 gives style 1), so this order
// and the order of the panel's entries must change together.
enum HiddenFibre : int {
  kNoHidden = 1,
  kHiddenColour = 2,
  kHiddenDashed = 3,
  kFromEndToHidden = 4,
  kEndPointsOnly = 5,
  kVisibleBands = 6,
};

// Hidden-fibre mode 4: the view turned about X so that the path's last point
// faces the viewer, and the path drawn from there back to its start.
void from_end_to_first_hidden(Session& session) {
  GraphicsState& g = session.graphics;
  const PayoutState& path = session.payout;
  const CircuitRecord& c = path.circuit_table[static_cast<std::size_t>(path.path_count)];
  const int first = c.first;
  const int last = c.first + c.count - 1;
  // The index is clamped before the range test below, so this read stays in the array for any
  // circuit record; the view is turned even when nothing is drawn afterwards.
  const Vec3& end = path.path_xyz[static_cast<std::size_t>(std::clamp(last, 0, kPathCapacity))];
  // The angle of the end point around the X axis, in radians: y = 1, z = 0 gives a quarter turn, y
  // = 0, z = 1 gives none.
  session.program.view_2d.angles[0] = static_cast<float>(std::atan2(end[1], end[2]));
  set_view_matrix(session);
  if (last <= 0 || first <= 0 || last > kPathCapacity) return;
  select_pen(session, 1, session.path.white_colour);
  for (int i = last; i > first; --i) {
    const Vec3& a = path.path_xyz[static_cast<std::size_t>(i)];
    const Vec3& b = path.path_xyz[static_cast<std::size_t>(i - 1)];
    // A segment with either end outside the planes is dropped whole, not cut at the plane.
    if (g.clip_planes_on == 1 &&
        !(between_clip_planes(session, a[0]) && between_clip_planes(session, b[0])))
      continue;
    draw_view_line(session, a, b);
  }
  select_pen(session, 1, g.path_colour);
}

DrawingTask mesh_view(Session& session) {
  DRAMAN(session);
  GraphicsState& g = session.graphics;
  PayoutState& path = session.payout;
  if (path.path_count < 1 || path.path_count > kCircuitCapacity || path.circuit_table[1].first < 1)
    co_return;
  const int mode = session.program.view_2d.hidden_style;
  if (mode == kFromEndToHidden) {
    from_end_to_first_hidden(session);
    co_return;
  }
  const auto& w = session.program.view_2d.window;
  const auto h = static_cast<float>((w[2] - w[0]) / kMarkerDivisor);
  const CircuitRecord& current = path.circuit_table[static_cast<std::size_t>(path.path_count)];
  if (current.first + current.count - 1 < 2) session.program.view_2d.draw_in_steps = 0;
  const int step = std::max(1, g.views2d.step_size);
  select_pen(session, 1, g.path_colour);
  long long k = 0;
  for (int c = 1; c <= path.path_count; ++c) {
    const CircuitRecord& circuit = path.circuit_table[static_cast<std::size_t>(c)];
    const int first = circuit.first;
    // Segment i joins points i and i + 1, so a circuit with first 1 and count 5 ends at segment 4.
    // The cap keeps point i + 1 inside the array.
    const int last_segment = std::min(first + circuit.count - 2, kPathCapacity - 1);
    for (int i = std::max(first, 1); i <= last_segment; ++i) {
      ++k;
      if (session.program.view_2d.draw_in_steps == 1 && k % step == 0)
        select_pen(session, 1, g.path_colour);
      const auto slot = static_cast<std::size_t>(i);
      const float depth = project(session, element_normal(session, path.path_element[slot])).depth;
      // A normal seen exactly edge-on has depth 0 and is treated as hidden.
      if (depth > 0.0f) {
        if (mode == kHiddenColour || mode == kHiddenDashed) select_pen(session, 1, g.path_colour);
        if (mode == kVisibleBands) {
          // The negated test also catches NaN. A typed value of zero or less brings the prompt
          // back; a nonzero status ends the drawing and sets the flag, so later paints do not ask
          // again until Draw or a new style in the panel clears it.
          while (!(path.band_width > 0.0f)) {
            if (g.views2d.band_width_declined == 1) co_return;
            DrawingPause prompt{DrawingPause::Kind::value, kMsgBandWidth, 0, path.band_width, 0};
            const DrawingPause answer = co_yield prompt;
            if (answer.answer != 0) {
              g.views2d.band_width_declined = 1;
              co_return;
            }
            path.band_width = static_cast<float>(answer.value);
          }
          int status = 0;
          DRWBND(session, 0, i, kBandFilled, 0, nullptr, 0.0, 0.0, status);
          continue;
        }
      } else {
        if (mode == kNoHidden || mode == kVisibleBands) continue;
        if (mode == kHiddenColour || mode == kHiddenDashed) select_pen(session, 2, kHiddenBlue);
      }
      if (mode != kEndPointsOnly)
        draw_view_line(session, path.path_xyz[slot], path.path_xyz[slot + 1]);
      if (i == first) {
        const ViewPoint p = project(session, path.path_xyz[slot]);
        draw_square_marker(session, session.path.marker_colour, p.x, p.y, h, 1);
      } else if (i == last_segment) {
        const ViewPoint p = project(session, path.path_xyz[slot + 1]);
        draw_square_marker(session, session.path.marker_colour, p.x, p.y, h, 2);
      }
    }
  }
  select_pen(session, 1, g.path_colour);
}

}  // namespace

void draw_mesh_view_2d(Session& session) {
  start_paused_drawing(session, mesh_view(session));
}

}  // namespace wyndra
