#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "base/vector_math.h"
#include "emitter_fixture.h"

namespace wyndra {
namespace {

// An eye held to the angle of the eye before, in every mode whose eye is
// cut from an envelope: the envelope profile (mode 3, the cylinder of
// radius 100 about X) and the section envelope (modes 6 and 8, the square
// of half-width 100 between the end planes X = 0 and 1000).
class HeldEyeTest : public testing::EmitterFixture {
 protected:
  void envelope_for(int mode) {
    MandrelState& m = session_.mandrel;
    settings().clearance_mode_word = mode;
    settings().clearance_distance = 30;
    if (mode == 3) {
      m.envelope_profile[0] = {-1000, 100, 0, 0};
      m.envelope_profile[1] = {2000, 100, 0, 0};
      m.envelope_count = 2;
      return;
    }
    const std::vector<std::array<float, 2>> square{
        {100, 100}, {100, -100}, {-100, -100}, {-100, 100}};
    for (std::size_t i = 0; i < square.size(); ++i)
      m.envelope_profile[i] = {square[i][0], square[i][1], 0, 0};
    m.envelope_count = 4;
    settings().end_plane_x = {0, 1000};
    settings().end_cap_centre = {Vec3{-50, 0, 0}, Vec3{1050, 0, 0}};
  }
};

Vec3 ray(double angle) {
  return {0, std::sin(angle), std::cos(angle)};
}
double angle_of(const Vec3& v) {
  return std::atan2(v[1], v[2]);
}

// The fibre goes on round the axis while its line, swung back, meets the
// envelope behind the eye before. The eye then slides on along that line,
// out beyond the envelope, to the angle of the eye before, as long as the
// slide is no longer than the free length to the envelope; further out it
// stays on its cut. One rule for every mode: the eye stays on the fibre's
// line, never nearer the mandrel than the envelope, and the free length at
// most doubles.
TEST_F(HeldEyeTest, EveryEnvelopeModeSlidesTheEyeAtMostItsFreeLengthBeyondTheEnvelope) {
  constexpr double kDegree = M_PI / 180;
  struct Case {
    const char* name;
    double lean;    // of the fibre's line from the ray to the eye before
    double behind;  // angle back round the axis of a fibre point at radius 50
    bool holds;     // at the angle of the eye before, or else left on its cut
  };
  const std::vector<Case> cases{
      // Crossing that ray a tenth beyond the envelope.
      {"a tenth of a millimetre", 20 * kDegree, 0, true},
      {"five millimetres", 2 * kDegree, 2.2 * kDegree, true},
      {"five times its free length", 0.05 * kDegree, 0.3 * kDegree, false},
  };
  for (const int mode : {3, 6, 8}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", mode " + std::to_string(mode));
      envelope_for(mode);
      start_payout_emission(session_.payout.emitter);
      session_.payout.emitter.eye_sense = 1;
      Vec3 first{};
      ASSERT_EQ(emit_path_point(session_, first, kEmitWrite, {500, 0, 10}, {0, 1, 0}, {0, 0, 1},
                                {0, 0, 0}, {0, 0, 0}),
                kEmitWritten);
      const double last = angle_of(first);
      const double reach = std::hypot(first[1], first[2]);  // of the envelope along that ray
      const Vec3 d = ray(last + c.lean);
      const Vec3 p = c.behind == 0
                         ? vec::sub(vec::add(Vec3{500, 0, 0}, vec::scale(ray(last), reach + 0.1)),
                                    vec::scale(d, 5))
                         : vec::add(Vec3{500, 0, 0}, vec::scale(ray(last - c.behind), 50));
      // Where the line leaves the envelope: the cylinder, or the square's
      // side y = 100.
      const double pd = p[1] * d[1] + p[2] * d[2];
      const double cut = mode == 3
                             ? -pd + std::sqrt(pd * pd - (p[1] * p[1] + p[2] * p[2] - 100 * 100))
                             : (100 - p[1]) / d[1];
      // Where it meets the ray to the eye before.
      const double meets = -(p[1] * std::cos(last) - p[2] * std::sin(last)) /
                           (d[1] * std::cos(last) - d[2] * std::sin(last));
      ASSERT_GT(meets, cut);
      EXPECT_EQ(meets - cut <= cut, c.holds) << "slide " << meets - cut << ", free " << cut;

      Vec3 eye{};
      ASSERT_EQ(
          emit_path_point(session_, eye, kEmitComputeOnly, p, d, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}),
          kEmitComputed);
      const double t = vec::dot(vec::sub(eye, p), d);
      EXPECT_LT(vec::norm(vec::sub(eye, vec::add(p, vec::scale(d, t)))), 1e-9) << "off the line";
      EXPECT_GE(t, cut - 1e-9) << "nearer the mandrel than the envelope";
      const double turned = angle_of(eye) - last;
      if (c.holds) {
        EXPECT_GE(turned, 0) << "slide " << t - cut;
        EXPECT_LT(turned, 1e-4);
        EXPECT_NEAR(t, meets, 0.01 * (meets - cut) + 0.05);
      } else {
        EXPECT_NEAR(t, cut, 1e-9) << "slid " << t - cut << " with a free length of " << cut;
        EXPECT_LT(turned, 0);
      }
    }
  }
}

}  // namespace
}  // namespace wyndra
