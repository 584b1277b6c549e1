#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "payout/payout_emitter.h"

namespace wyndra {
namespace {

// An elliptic envelope with a half-axis of 0 is a flat strip: the eye is
// the one a thinning envelope tends to, on the fibre's line ahead of its
// point where the line leaves the strip within its plane, or where it
// crosses the plane on the strip. A line beside the plane meets no strip
// and keeps the eye on its point, as a line that misses any envelope does.
TEST(FlatEnvelopeEye, TheEyeIsWhereTheFibresLineLeavesTheStrip) {
  struct Case {
    std::array<double, 4> ellipse;  // half-axes Y and Z, centre Y and Z
    Vec3 p, d;
    bool at_edge;  // whether the line leaves the strip within its plane
    bool beside;   // whether the line runs beside the strip's plane
  } cases[] = {
      // Flat in Z: the strip |y| <= 70 in the plane z = 0, either way.
      {{70, 0, 0, 0}, {100, 20, 0}, {0.6, 0.8, 0}, true, false},
      {{70, 0, 0, 0}, {100, 20, 0}, {-0.6, -0.8, 0}, true, false},
      // Flat in Y about its centre: |z - 5| <= 15 in the plane y = 0.
      {{0, 15, 0, 5}, {50, 0, 8}, {0.8, 0, -0.6}, true, false},
      // Across the plane z = 0, on the strip.
      {{70, 0, 0, 0}, {100, 20, -3}, {0.6, 0, 0.8}, false, false},
      {{70, 0, 0, 0}, {100, 20, -3}, {0.6, 0.8, 0}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "P " << c.p[0] << " " << c.p[1] << " " << c.p[2] << ", D "
                                      << c.d[0] << " " << c.d[1] << " " << c.d[2]);
    Vec3 eye{};
    envelope_payout_point(eye, c.p, c.d, {-1000, 1000}, c.ellipse, 1e6);
    // What the rounding of the eye's arithmetic may leave: a few units in
    // the last place of the largest value involved.
    double scale = 0;
    for (const double v : c.ellipse) scale = std::max(scale, std::fabs(v));
    for (std::size_t i = 0; i < 3; ++i)
      scale = std::max({scale, std::fabs(c.p[i]), std::fabs(eye[i])});
    const double tolerance = 4 * std::numeric_limits<double>::epsilon() * scale;
    if (c.beside) {
      for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(eye[i], c.p[i], tolerance) << i;
      continue;
    }
    // The strip lies in the plane of the flat axis's centre, as wide as the
    // other half-axis about the other centre.
    const std::size_t flat = c.ellipse[1] == 0 ? 2 : 1;
    const std::size_t other = 3 - flat;
    EXPECT_NEAR(eye[flat], c.ellipse[flat + 1], tolerance);
    const double off = std::fabs(eye[other] - c.ellipse[other + 1]);
    if (c.at_edge) {
      EXPECT_NEAR(off, c.ellipse[other - 1], tolerance);
    } else {
      EXPECT_LE(off, c.ellipse[other - 1]);
    }
    // On the fibre's line ahead of its point: nothing of the span across D.
    const Vec3 span{eye[0] - c.p[0], eye[1] - c.p[1], eye[2] - c.p[2]};
    const double along = span[0] * c.d[0] + span[1] * c.d[1] + span[2] * c.d[2];
    EXPECT_GT(along, 0);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(span[i], along * c.d[i], tolerance);
  }
}

}  // namespace
}  // namespace wyndra
