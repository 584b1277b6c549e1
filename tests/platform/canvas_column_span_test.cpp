#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/canvas.h"

namespace wyndra::platform {
namespace {

struct Mapping {
  const char* what;
  double window_origin;
  double window_extent;
  int viewport_origin;
  int viewport_extent;
  bool columns_wider_than_one_unit;  // so that a span reaches past x
};

const Mapping kMappings[] = {
    {"the velocity graph's", -5000, 110000, 0, 800, true},
    {"a narrow window", -37, 211, 0, 640, false},
    {"right to left", 1000, -100000, 20, 777, true},
    {"a reversed viewport", -2500.5, 99999.25, 900, -900, true},
    {"huge world units", -1e15, 3e15, 0, 1024, true},
    {"a tiny window", 0.25, 1e-3, 0, 500, false},
    {"past a billion pixels", 0, 1, 0, 1000, false},
};

// The x's a caller maps: whole graph units around the window, and some
// that are not whole, not finite, or beyond any pixel.
std::vector<double> probes(const Mapping& m) {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> xs{0.0,   -0.0,   inf, -inf, std::numeric_limits<double>::quiet_NaN(),
                         1e300, -1e300, 0.5, -0.5, 1e9,
                         -1e9,  2e9};
  const double lo = std::min(m.window_origin, m.window_origin + m.window_extent);
  const double width = std::fabs(m.window_extent);
  for (int i = -20; i <= 1020; ++i) {
    const double x = std::trunc(lo + width * i / 1000.0);
    xs.push_back(x);
    xs.push_back(x + 0.375);
  }
  return xs;
}

// Every x a span holds maps to its column: both ends, their neighbours
// inside, and the whole numbers between (or a spread of them). A span that
// holds no x is given only where the mapping has no pixel for x.
TEST(CanvasColumnSpan, HoldsOnlyXsOfItsColumn) {
  for (const Mapping& m : kMappings) {
    SCOPED_TRACE(m.what);
    Canvas c;
    c.set_window(m.window_origin, 0, m.window_extent, 1);
    c.set_viewport(m.viewport_origin, 0, m.viewport_extent, 1);
    int reaching = 0;
    int finite = 0;
    for (const double x : probes(m)) {
      SCOPED_TRACE(x);
      const Canvas::ColumnSpan span = c.column_span(x);
      EXPECT_EQ(span.column, c.device_x(x));
      if (!(span.first <= span.last)) {
        const double device =
            (x - m.window_origin) * m.viewport_extent / m.window_extent + m.viewport_origin;
        EXPECT_FALSE(std::fabs(device) <= 1e9);
        continue;
      }
      ++finite;
      EXPECT_LE(span.first, x);
      EXPECT_GE(span.last, x);
      std::vector<double> inside{span.first, span.last, std::nextafter(span.first, span.last),
                                 std::nextafter(span.last, span.first)};
      const double length = span.last - span.first;
      if (length <= 4000) {
        for (int i = 0; i <= static_cast<int>(length); ++i) inside.push_back(span.first + i);
      } else {
        for (int i = 0; i <= 4000; ++i) inside.push_back(span.first + length * i / 4000);
      }
      for (const double w : inside) ASSERT_EQ(c.device_x(w), span.column) << w;
      if (span.last > x || span.first < x) ++reaching;
    }
    EXPECT_GT(finite, 0);
    // Where a column holds many whole units the span finds more than x.
    if (m.columns_wider_than_one_unit) {
      EXPECT_GT(reaching, finite * 9 / 10);
    }
  }
}

// Where columns are wider than a unit the span reaches the column's first
// and last whole numbers, so a run of x's in order maps once a column.
TEST(CanvasColumnSpan, ReachesTheColumnsLastWholeUnits) {
  for (const Mapping& m : kMappings) {
    if (!m.columns_wider_than_one_unit || std::fabs(m.window_extent) > 1e9) continue;
    SCOPED_TRACE(m.what);
    Canvas c;
    c.set_window(m.window_origin, 0, m.window_extent, 1);
    c.set_viewport(m.viewport_origin, 0, m.viewport_extent, 1);
    for (const double x : probes(m)) {
      if (x != std::trunc(x) || std::fabs(x) > 1e7) continue;
      SCOPED_TRACE(x);
      const Canvas::ColumnSpan span = c.column_span(x);
      ASSERT_LE(span.first, span.last);
      EXPECT_NE(c.device_x(span.last + 1), span.column);
      EXPECT_NE(c.device_x(span.first - 1), span.column);
    }
  }
}

}  // namespace
}  // namespace wyndra::platform
