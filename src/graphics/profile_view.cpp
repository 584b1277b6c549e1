/*
 * Frames the X,R profile and its envelope in the main window and draws them as lines and labels.
 * set_profile_view derives one window from both tables, hands it to graph_setup_mapping and draws
 * the axis; DRWPNT then draws a point list with the pen and text colours it is given.
 * paint_profile_view relies on that order and calls DRWPNT only after status 0. Both functions
 * work in profile units and pass coordinates through logical_units.
 */
#include "graphics/profile_view.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/catalogue.h"
#include "base/fatal_stop.h"
#include "base/session.h"
#include "base/text_output.h"
#include "graphics/drawing_primitives.h"
#include "platform/text_encoding.h"
#include "post/graphs/graph_mapping.h"

namespace wyndra {
namespace {

// Half height of a view whose profile has neither length nor radius (one
// row on the axis): a fixed small window instead of one of no size.
constexpr double kSmallestHalfHeight = 1.0;
constexpr int kLargestLabel = 999;

struct Extent {
  double first = 0;
  double last = 0;
};

// Keeps a row count within the table, so that a negative or oversized count cannot index outside
// it.
int rows_of(int count) {
  return std::clamp(count, 0, kProfileCapacity);
}

// Needs count of at least 1, since count - 1 is used as an index. It takes the end rows as they
// stand and does not search for the smallest and largest X.
Extent x_extent(const std::array<ProfileRow, kProfileCapacity>& table, int count) {
  return {table[0].x, table[static_cast<std::size_t>(count - 1)].x};
}

double largest_radius(const std::array<ProfileRow, kProfileCapacity>& table, int count) {
  double largest = 0;
  for (int i = 0; i < count; ++i)
    largest =
        std::max(largest, std::fabs(static_cast<double>(table[static_cast<std::size_t>(i)].r)));
  return largest;
}

void line(platform::Canvas& canvas, double x1, double y1, double x2, double y2) {
  canvas.move_to(logical_units(x1), logical_units(y1));
  canvas.line_to(logical_units(x2), logical_units(y2));
}

std::string label_text(int number) {
  return number > kLargestLabel ? "***" : std::to_string(number);
}

}  // namespace

void set_profile_view(Session& session, std::array<double, 2>& x_window,
                      std::array<double, 2>& y_window, int& status) {
  const MandrelState& m = session.mandrel;
  const int profile_rows = rows_of(m.NOPNT);
  const int envelope_rows = rows_of(m.envelope_count);
  status = -1;
  if (profile_rows < 1 && envelope_rows < 1) return;
  const platform::Rect& client = session.program.window.client_rect;
  const int width = client.width();
  const int height = client.height();
  if (width < 1 || height < 1) return;

  // The extent along X: the profile's, widened by the envelope's when there
  // is one; without a profile, the envelope's alone.
  Extent profile = profile_rows >= 1 ? x_extent(m.MAN, profile_rows)
                                     : x_extent(m.envelope_profile, envelope_rows);
  double low = profile.first;
  double high = profile.last;
  // A single envelope row has no extent along X, so it does not widen the view, though its radius
  // still counts for the height.
  if (profile_rows >= 1 && envelope_rows >= 2) {
    const Extent envelope = x_extent(m.envelope_profile, envelope_rows);
    low = std::min(profile.first, envelope.first);
    high = std::max(profile.last, envelope.last);
  }
  const double length = std::fabs(high - low);
  const bool symmetric = m.symmetry_flag == 1 || m.symmetry_flag == 2;
  // A symmetric profile is centred on its mirror end and needs its full length on both sides. For
  // X 0 to 100 the plain view runs from -10 to 110, and with symmetry_flag 1 from -120 to 120.
  const double half_width = symmetric ? 0.6 * 2.0 * length : 0.6 * length;
  double half_height = 1.2 * std::max(largest_radius(m.MAN, profile_rows),
                                      largest_radius(m.envelope_profile, envelope_rows));
  if (half_width == 0.0 && half_height == 0.0) half_height = kSmallestHalfHeight;
  if (!std::isfinite(half_width) || !std::isfinite(half_height)) return;
  const double aspect = static_cast<double>(height) / static_cast<double>(width);

  double centre = (low + high) / 2.0;
  if (m.symmetry_flag == 1) centre = profile.first;
  if (m.symmetry_flag == 2) centre = profile.last;

  // The tighter direction sets the scale, and the other is widened so that X and R are drawn
  // equally large. In an 800 by 400 client area with half_width 60, a radius of 20 gives 30 > 24
  // and y runs from -30 to 30; a radius of 50 gives half_height 60 and widens x to 120 each side
  // of the centre.
  if (aspect * half_width > half_height) {
    x_window = {centre - half_width, centre + half_width};
    y_window = {-aspect * half_width, aspect * half_width};
  } else {
    x_window = {centre - half_height / aspect, centre + half_height / aspect};
    y_window = {-half_height, half_height};
  }
  status = 0;
  graph_setup_mapping(session, width, height, x_window[0], x_window[1], y_window[0], y_window[1]);

  const auto grey = session.graphics.grey_colour;
  select_pen(session, 4, grey);
  // The axis covers 96 percent of the view width, ending just short of both edges.
  const double reach = 0.48 * (x_window[1] - x_window[0]);
  line(session.host.main_window().canvas(), centre - reach, 0.0, centre + reach, 0.0);
  cc_GetLastError(session);
  select_pen(session, 1, grey);
}

void DRWPNT(Session& session, int mirror, int labels, int radial, platform::Colour pen_colour,
            platform::Colour text_colour, std::span<const float> points, int count, int stride,
            std::span<const int> label_map) {
  if (count < 1) return;
  // Checked before the division by stride below; an empty list has already returned, whatever its
  // stride.
  if (stride != 2 && stride != 4)
    fatal_stop(session, platform::utf8_to_latin1(get_message_utf8(session, 61)));
  // Limits count to the whole points present: 7 reals at stride 2 give 3 points.
  count = std::min(count, static_cast<int>(points.size() / static_cast<std::size_t>(stride)));
  const auto x = [&](int i) {
    return static_cast<double>(points[static_cast<std::size_t>(i * stride)]);
  };
  const auto r = [&](int i) {
    return static_cast<double>(points[static_cast<std::size_t>(i * stride + 1)]);
  };
  auto& canvas = session.host.main_window().canvas();
  select_pen(session, 1, pen_colour);
  for (int i = 1; i < count; ++i) line(canvas, x(i - 1), r(i - 1), x(i), r(i));
  if (mirror == 1)
    for (int i = 1; i < count; ++i) line(canvas, x(i - 1), -r(i - 1), x(i), -r(i));
  if (radial == 1)
    for (int i = 0; i < count; ++i) line(canvas, x(i), r(i), x(i), mirror == 1 ? -r(i) : 0.0);
  if (labels == 1 && !label_map.empty()) {
    // The labels stand on the point, centred above it. The alignment is put
    // back afterwards: every other text of the main window is placed by its
    // top left corner.
    canvas.set_text_align(platform::TextAlign::bottom_centre);
    canvas.set_text_colour(text_colour);
    const bool numbered = label_map[0] == -1;
    for (int i = 0; i < count; ++i) {
      const std::size_t at = static_cast<std::size_t>(i);
      // Points beyond the end of label_map get 0 and so no label. A map of 1, 0, 2 labels the
      // first and third points only.
      const int number = numbered ? i + 1 : (at < label_map.size() ? label_map[at] : 0);
      if (number < 1) continue;
      canvas.text_out(logical_units(x(i)), logical_units(r(i)), label_text(number));
    }
    canvas.set_text_align(platform::TextAlign::top_left);
  }
  cc_GetLastError(session);
}

}  // namespace wyndra
