#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "../support/numbers.h"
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
  // A fresh file winding the +theta way, the text window cleared; the eye
  // of its first point, (500, 0, 10) along +y.
  Vec3 first_eye() {
    start_payout_emission(session_.payout.emitter);
    session_.payout.emitter.eye_sense = 1;
    host_.text = platform::fake::FakeTextWindow();
    Vec3 eye{};
    EXPECT_EQ(emit_path_point(session_, eye, kEmitWrite, {500, 0, 10}, {0, 1, 0}, {0, 0, 1},
                              {0, 0, 0}, {0, 0, 0}),
              kEmitWritten);
    return eye;
  }
};

// Why an eye cut from an envelope was not held, as the message ends.
constexpr std::string_view kUnheldFarOn =
    ": the fibre's line comes round to the angle of the eye before only further on than its "
    "free length beyond the envelope";
constexpr std::string_view kUnheldNeverRound =
    ": the fibre's line never comes round to the angle of the eye before";
constexpr std::string_view kUnheldWithin =
    ": at the angle of the eye before, the fibre's line is within the mandrel's clearance";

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
    // Or else: the slide to that ray, 5 long, as a share of the free length.
    double share = 0;
  };
  const std::vector<Case> cases{
      // Crossing that ray a tenth beyond the envelope.
      {"a tenth of a millimetre", 20 * kDegree, 0, true},
      {"five millimetres", 2 * kDegree, 2.2 * kDegree, true},
      {"five times its free length", 0.05 * kDegree, 0.3 * kDegree, false},
      // Either side of the bound, one free length.
      {"nine tenths of its free length", 30 * kDegree, 0, true, 0.9},
      {"eleven tenths of its free length", 30 * kDegree, 0, false, 1.1},
  };
  for (const int mode : {3, 6, 8}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", mode " + std::to_string(mode));
      envelope_for(mode);
      const Vec3 first = first_eye();
      const double last = angle_of(first);
      const double reach = std::hypot(first[1], first[2]);  // of the envelope along that ray
      const Vec3 d = ray(last + c.lean);
      Vec3 p = c.behind == 0
                   ? vec::sub(vec::add(Vec3{500, 0, 0}, vec::scale(ray(last), reach + 0.1)),
                              vec::scale(d, 5))
                   : vec::add(Vec3{500, 0, 0}, vec::scale(ray(last - c.behind), 50));
      if (c.share > 0) {
        // The point on that ray from which the line back along the fibre
        // meets the envelope 5 behind, and the fibre point the free length
        // behind that.
        constexpr double kSlide = 5;
        const Vec3 u = ray(last);
        const double out = mode == 3
                               ? kSlide * std::cos(c.lean) +
                                     std::sqrt(100 * 100 - std::pow(kSlide * std::sin(c.lean), 2))
                               : (100 + kSlide * d[1]) / u[1];
        p = vec::add(Vec3{500, 0, 0},
                     vec::sub(vec::scale(u, out), vec::scale(d, kSlide / c.share + kSlide)));
      }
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

      if (c.share > 0) EXPECT_NEAR((meets - cut) / cut, c.share, 1e-9);
      Vec3 eye{};
      ASSERT_EQ(emit_path_point(session_, eye, kEmitWrite, p, d, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}),
                kEmitWritten);
      const std::vector<std::string> said = host_.text.lines();
      const double t = vec::dot(vec::sub(eye, p), d);
      EXPECT_LT(vec::norm(vec::sub(eye, vec::add(p, vec::scale(d, t)))), 1e-9) << "off the line";
      EXPECT_GE(t, cut - 1e-9) << "nearer the mandrel than the envelope";
      const double turned = angle_of(eye) - last;
      if (c.holds) {
        EXPECT_GE(turned, 0) << "slide " << t - cut;
        EXPECT_LT(turned, 1e-4);
        EXPECT_NEAR(t, meets, 0.01 * (meets - cut) + 0.05);
        EXPECT_TRUE(said.empty()) << said.front();
      } else {
        EXPECT_NEAR(t, cut, 1e-9) << "slid " << t - cut << " with a free length of " << cut;
        EXPECT_LT(turned, 0);
        // Not without a word: the point and how far back, in degrees.
        const std::string opening = "Warning: the payout eye steps back round the axis by ";
        EXPECT_EQ(said.size(), 1u);
        if (said.size() == 1 && said[0].starts_with(opening)) {
          EXPECT_NEAR(testing::read_double(said[0].substr(opening.size())), -turned / kDegree,
                      2e-3);
          EXPECT_NE(said[0].find(" degrees at point 2: "), std::string::npos) << said[0];
          EXPECT_TRUE(said[0].ends_with(kUnheldFarOn)) << said[0];
        } else {
          ADD_FAILURE() << "the eye steps back without a word";
        }
      }
    }
  }
}

// A design whose eye may not go back, in a mode that keeps the free length
// it asked: the eye goes where the mode puts it, and is said to go back.
TEST_F(HeldEyeTest, AConstantFreeLengthThatGoesBackIsSaid) {
  settings().clearance_mode_word = 0;
  settings().clearance_distance = 30;
  Vec3 eye = first_eye();
  const double last = angle_of(eye);
  ASSERT_EQ(emit_path_point(session_, eye, kEmitWrite, {500, 0, 20}, {0, 1, 0}, {0, 0, 1},
                            {0, 0, 0}, {0, 0, 0}),
            kEmitWritten);
  EXPECT_NEAR(eye[1], 30, 1e-12);
  EXPECT_NEAR(eye[2], 20, 1e-12);
  const double back = (std::atan2(30, 10) - std::atan2(30, 20)) * 180 / M_PI;
  ASSERT_NEAR(last - angle_of(eye), back * M_PI / 180, 1e-12);
  // The degrees with three decimals, however the test's locale writes numbers.
  const std::string opening = "Warning: the payout eye steps back round the axis by ";
  const std::string closing = " degrees at point 2: its clearance mode puts it there";
  const std::vector<std::string> said = host_.text.lines();
  ASSERT_EQ(said.size(), 1u);
  ASSERT_TRUE(said[0].starts_with(opening) && said[0].ends_with(closing)) << said[0];
  const std::string degrees =
      said[0].substr(opening.size(), said[0].size() - opening.size() - closing.size());
  EXPECT_EQ(degrees.size() - degrees.find('.'), 4u) << degrees;
  EXPECT_NEAR(testing::read_double(degrees), back, 5e-4 + 1e-9) << degrees;
}

// An envelope with a tab: the square of half-width 100 and, on +y, a tab
// 40 wide out to y = 200. A line leaving the square behind the eye before
// runs into the tab, and meets the ray to that eye inside it.
const std::vector<std::array<double, 2>> kTabbed{{100, 100},   {100, 20},  {200, 20},
                                                 {200, -20},   {100, -20}, {100, -100},
                                                 {-100, -100}, {-100, 100}};

// Whether (y, z) lies inside the outline drawn in by `share` towards the axis.
bool inside_drawn_in(const std::vector<std::array<double, 2>>& o, double share, double y,
                     double z) {
  bool in = false;
  for (std::size_t i = 0, j = o.size() - 1; i < o.size(); j = i++) {
    const double yi = share * o[i][0], zi = share * o[i][1];
    const double yj = share * o[j][0], zj = share * o[j][1];
    if ((zi > z) != (zj > z) && y < (yj - yi) * (z - zi) / (zj - zi) + yi) in = !in;
  }
  return in;
}

// The held eye never stands where the mandrel's clearance forbids it:
// between the end planes, inside the section envelope (modes 6 and 8);
// beyond an end plane, inside mode 8's cap, drawn in from the envelope on
// the plane (X = 0) to the end's centre (X = -50), and inside the section
// outline in mode 6, which has only the plane there. Where it would, no
// eye on the fibre's line goes on round, and the eye left behind is said.
// Beyond the plane, where the line comes to the eye before's angle out in
// the tab beyond the cap (mode 8) or beyond the section (mode 6), though
// inside the envelope's own outline, the eye is held there, unsaid.
TEST_F(HeldEyeTest, AHeldEyeNeverStandsInsideTheClearanceBetweenOrBeyondTheEndPlanes) {
  const struct {
    const char* name;
    int mode;
    double x;   // of the fibre point
    double z;   // of the fibre point, on y = 0
    double dx;  // of the fibre's direction, for 1 across y and -0.4 in z
    bool held;
  } cases[] = {{"between the planes", 6, 500, 80, 0, false},
               {"between the planes", 8, 500, 80, 0, false},
               {"beyond the plane, on the cap", 8, -1, 80, -0.02, false},
               {"beyond the plane, on the section", 6, -1, 80, -0.02, false},
               {"beyond the plane, beyond the cap", 8, -0.5, 83.25, -0.025, true},
               {"beyond the plane, beyond the section", 6, -0.5, 83.25, -0.025, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", mode " + std::to_string(c.mode));
    envelope_for(c.mode);
    MandrelState& m = session_.mandrel;
    for (std::size_t i = 0; i < kTabbed.size(); ++i) {
      m.envelope_profile[i] = {static_cast<float>(kTabbed[i][0]), static_cast<float>(kTabbed[i][1]),
                               0, 0};
      m.MAN[i] = {static_cast<float>(0.9 * kTabbed[i][0]), static_cast<float>(0.9 * kTabbed[i][1]),
                  0, 0};
    }
    m.envelope_count = m.NOPNT = static_cast<int>(kTabbed.size());
    // What the eye may not stand in at X (by more than rounding: the cut
    // of an eye on the envelope may fall a last bit inside it).
    const auto inside = [&](const Vec3& e) {
      constexpr double kBit = 1 - 1e-9;
      if (e[0] >= 0) return inside_drawn_in(kTabbed, kBit, e[1], e[2]);
      return c.mode == 8
                 ? e[0] > -50 && inside_drawn_in(kTabbed, kBit * (e[0] + 50) / 50, e[1], e[2])
                 : inside_drawn_in(kTabbed, kBit * 0.9, e[1], e[2]);
    };
    const Vec3 first = first_eye();
    ASSERT_NEAR(first[1], 200, 1e-6);  // on the tab's end
    const double last = angle_of(first);
    const Vec3 p{c.x, 0, c.z};
    const Vec3 d = vec::scale(Vec3{c.dx, 1, -0.4}, 1 / vec::norm(Vec3{c.dx, 1, -0.4}));
    // The line leaves the square at y = 100, or mode 8's cap beyond the
    // plane where its side y = 2 (50 + X) comes, and meets the ray to the
    // eye before in the tab, less than that on.
    const double cut = c.mode == 8 && c.x < 0 ? 2 * (50 + p[0]) / (d[1] - 2 * d[0]) : 100 / d[1];
    const double meets = -(p[1] * std::cos(last) - p[2] * std::sin(last)) /
                         (d[1] * std::cos(last) - d[2] * std::sin(last));
    const Vec3 on_ray = vec::add(p, vec::scale(d, meets));
    ASSERT_EQ(inside(on_ray), !c.held);
    ASSERT_TRUE(inside_drawn_in(kTabbed, 1, on_ray[1], on_ray[2]));
    ASSERT_LE(meets - cut, cut);

    Vec3 eye{};
    ASSERT_EQ(emit_path_point(session_, eye, kEmitWrite, p, d, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}),
              kEmitWritten);
    const double t = vec::dot(vec::sub(eye, p), d);
    EXPECT_LT(vec::norm(vec::sub(eye, vec::add(p, vec::scale(d, t)))), 1e-9) << "off the line";
    EXPECT_GT(t, 0);
    EXPECT_FALSE(inside(eye)) << eye[0] << " " << eye[1] << " " << eye[2];
    const auto said = host_.text.lines();
    if (c.held) {
      EXPECT_NEAR(t, meets, 0.01 * (meets - cut) + 0.05) << "slide " << t - cut << ", free " << cut;
      EXPECT_GE(angle_of(eye), last - 1e-9);
      EXPECT_TRUE(said.empty()) << said.front();
      continue;
    }
    EXPECT_LT(angle_of(eye), last);
    EXPECT_EQ(said.size(), 1u);
    for (const auto& line : said) {
      EXPECT_TRUE(line.starts_with("Warning: the payout eye steps back round the axis by "))
          << line;
      EXPECT_TRUE(line.ends_with(kUnheldWithin)) << line;
    }
  }
}

// Where the fibre's line turns away from the ray to the eye before, no eye
// on it comes round: the eye stays on its cut, and is said to go back for
// that reason.
TEST_F(HeldEyeTest, ALineThatNeverComesRoundIsSaidSo) {
  constexpr double kDegree = M_PI / 180;
  for (const int mode : {3, 6, 8}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    envelope_for(mode);
    const double last = angle_of(first_eye());
    // A fibre point 2.2 degrees behind, at radius 50, its line running out
    // 20 degrees further back round.
    const Vec3 p = vec::add(Vec3{500, 0, 0}, vec::scale(ray(last - 2.2 * kDegree), 50));
    const Vec3 d = ray(last - 20 * kDegree);
    Vec3 eye{};
    ASSERT_EQ(emit_path_point(session_, eye, kEmitWrite, p, d, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}),
              kEmitWritten);
    // On the envelope: the cylinder of radius 100, or the square's side.
    const double t = vec::dot(vec::sub(eye, p), d);
    EXPECT_LT(vec::norm(vec::sub(eye, vec::add(p, vec::scale(d, t)))), 1e-9) << "off the line";
    if (mode == 3)
      EXPECT_NEAR(std::hypot(eye[1], eye[2]), 100, 1e-6);
    else
      EXPECT_NEAR(std::max(std::fabs(eye[1]), std::fabs(eye[2])), 100, 1e-6);
    EXPECT_LT(angle_of(eye), last - 2.2 * kDegree);
    const auto said = host_.text.lines();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_TRUE(said[0].starts_with("Warning: the payout eye steps back round the axis by "))
        << said[0];
    EXPECT_TRUE(said[0].ends_with(kUnheldNeverRound)) << said[0];
  }
}

}  // namespace
}  // namespace wyndra
