#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "../support/numbers.h"
#include "base/vector_math.h"
#include "base/written_digits.h"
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
  // of its first point, (x, 0, 10) along +y.
  Vec3 first_eye(double x = 500) {
    start_payout_emission(session_.payout.emitter);
    session_.payout.emitter.eye_sense = 1;
    host_.text = platform::fake::FakeTextWindow();
    Vec3 eye{};
    EXPECT_EQ(emit_path_point(session_, eye, kEmitWrite, {x, 0, 10}, {0, 1, 0}, {0, 0, 1},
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
constexpr std::string_view kUnheldThrough =
    ": the fibre's line to the angle of the eye before runs through the mandrel";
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

      if (c.share > 0) {
        EXPECT_NEAR((meets - cut) / cut, c.share, 1e-9);
      }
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

// A design whose eye may not go back, with a constant free length (mode 0,
// 30): where the eye would go back it slides on along the fibre's line to
// the angle of the eye before, its free length growing, as long as the
// slide is no longer than the free length, the eye stays off the section
// mandrel and the span to it runs through none of it. Else it goes where
// the mode puts it, and is said to go back, and why. The first eye stands
// at (500, 30, 10); a fibre point at (500, 0, z) with its line along +y
// comes round to that angle at y = 3 z.
TEST_F(HeldEyeTest, AConstantFreeLengthSlidesOnUnlessItMayNot) {
  const std::string opening = "Warning: the payout eye steps back round the axis by ";
  const struct {
    const char* name;
    double z;
    // A block of the section mandrel over y (from, to), z 11 to 13.
    double block_from = 0, block_to = 0;
    std::string_view why = {};  // said, or held where empty
    double x = 500;             // of the fibre point
  } cases[] = {
      {"held", 12},
      {"too far on", 20, 0, 0,
       "the fibre's line comes round to the angle of the eye before only further on than twice "
       "its free length"},
      {"the span through the mandrel, the eye clear of it", 12, 32, 34,
       "the fibre's line to the angle of the eye before runs through the mandrel"},
      {"the eye inside the mandrel", 12, 35, 37, kUnheldWithin.substr(2)},
      {"the mandrel beyond the eye", 12, 37, 39},
      // The held eye at y 36 lies 0.05 inside the block, deeper than its
      // written digits, though within a ten-thousandth of its distance.
      {"the eye just inside the mandrel far out along X", 12, 35.95, 37, kUnheldWithin.substr(2),
       1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    settings().clearance_mode_word = 0;
    settings().clearance_distance = 30;
    MandrelState& m = session_.mandrel;
    m.mesh_mandrel = 1;
    m.spar_start_x = 0;
    m.spar_end_x = 2000;
    m.NOPNT = 0;
    if (c.block_to > 0) {
      const float a = static_cast<float>(c.block_from), b = static_cast<float>(c.block_to);
      m.MAN[0] = {a, 11, 0, 0};
      m.MAN[1] = {b, 11, 0, 0};
      m.MAN[2] = {b, 13, 0, 0};
      m.MAN[3] = {a, 13, 0, 0};
      m.NOPNT = 4;
    }
    Vec3 eye = first_eye();
    const double last = angle_of(eye);
    const Vec3 p{c.x, 0, c.z};
    if (c.x > 500) {
      // How deep the eye on the line at the angle of the eye before lies in
      // the block, against what its five digits may move it and a
      // ten-thousandth of its distance from the origin.
      const Vec3 held{c.x, 3 * c.z, c.z};
      const double depth =
          std::min({held[1] - c.block_from, c.block_to - held[1], c.z - 11, 13 - c.z});
      ASSERT_GT(depth, std::hypot(half_last_digit(held[1], 5), half_last_digit(held[2], 5)));
      ASSERT_LT(depth, 1e-4 * vec::norm(held));
    }
    ASSERT_EQ(
        emit_path_point(session_, eye, kEmitWrite, p, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}),
        kEmitWritten);
    EXPECT_EQ(eye[0], c.x);
    EXPECT_EQ(eye[2], c.z) << "off the line";
    const std::vector<std::string> said = host_.text.lines();
    if (c.why.empty()) {
      // At the angle of the eye before, or a rounding on.
      EXPECT_NEAR(eye[1], 3 * c.z, 1e-2);
      EXPECT_GE(angle_of(eye), last - 1e-12);
      EXPECT_TRUE(said.empty()) << said.front();
      continue;
    }
    EXPECT_NEAR(eye[1], 30, 1e-12);
    const double back = (last - angle_of(eye)) * 180 / M_PI;
    ASSERT_EQ(said.size(), 1u);
    const std::string closing = " degrees at point 2: " + std::string(c.why);
    ASSERT_TRUE(said[0].starts_with(opening) && said[0].ends_with(closing)) << said[0];
    // The degrees with three decimals, however the test's locale writes numbers.
    const std::string degrees =
        said[0].substr(opening.size(), said[0].size() - opening.size() - closing.size());
    EXPECT_EQ(degrees.size() - degrees.find('.'), 4u) << degrees;
    EXPECT_NEAR(testing::read_double(degrees), back, 5e-4 + 1e-9) << degrees;
  }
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
// the plane (X = 0) to the end's centre (X = -50), and in mode 6, which has
// only the plane there, inside the mandrel: the end dome of length L the
// section (the envelope drawn in to 0.9) is drawn in along to the axis,
// its section at X the section drawn in to sqrt(1 - (X / L)^2). Where it
// would, no eye on the fibre's line goes on round, and the eye left behind
// is said. Beyond the plane, where the line comes to the eye before's angle
// out in the tab beyond the cap (mode 8), beyond the section (mode 6), or
// inside the section but clear of a short dome (mode 6), though inside the
// envelope's own outline, the eye is held there, unsaid.
TEST_F(HeldEyeTest, AHeldEyeNeverStandsInsideTheClearanceBetweenOrBeyondTheEndPlanes) {
  const struct {
    const char* name;
    int mode;
    double x;   // of the fibre point
    double z;   // of the fibre point, on y = 0
    double dx;  // of the fibre's direction, for 1 across y and -0.4 in z
    bool held;
    double dome = 1000;  // its length L
  } cases[] = {
      {"between the planes", 6, 500, 80, 0, false},
      {"between the planes", 8, 500, 80, 0, false},
      {"beyond the plane, on the cap", 8, -1, 80, -0.02, false},
      {"beyond the plane, on the dome", 6, -1, 80, -0.02, false},
      {"beyond the plane, in the section, clear of a short dome", 6, -1, 80, -0.02, true, 5},
      {"beyond the plane, beyond the cap", 8, -0.5, 83.25, -0.025, true, 0.2},
      {"beyond the plane, beyond the section", 6, -0.5, 83.25, -0.025, true, 0.2},
      // Its line runs through the dome's tab (out to 180) on its way.
      {"beyond the plane, beyond the dome, through it", 6, -0.5, 83.25, -0.025, false}};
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
    m.mesh_mandrel = 1;
    m.spar_start_x = 0;
    m.spar_end_x = 1000;
    m.spar_end_steps = 6;
    m.spar_end_length = c.dome;
    m.spar_core_radius = 0;
    m.spar_end_extension = 0;
    // What the eye may not stand in at X (by more than rounding: the cut
    // of an eye on the envelope may fall a last bit inside it).
    const auto inside = [&](const Vec3& e) {
      constexpr double kBit = 1 - 1e-9;
      if (e[0] >= 0) return inside_drawn_in(kTabbed, kBit, e[1], e[2]);
      return c.mode == 8
                 ? e[0] > -50 && inside_drawn_in(kTabbed, kBit * (e[0] + 50) / 50, e[1], e[2])
                 : e[0] > -c.dome &&
                       inside_drawn_in(kTabbed,
                                       kBit * 0.9 * std::sqrt(1 - std::pow(e[0] / c.dome, 2)), e[1],
                                       e[2]);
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
    // Where the eye is not held, it is within the clearance, or else the
    // line to it runs through the dome's tab (at y = 170).
    const bool through = !c.held && !inside(on_ray);
    if (c.held || through) {
      ASSERT_FALSE(inside(on_ray));
    }
    if (through) {
      ASSERT_TRUE(inside(vec::add(p, vec::scale(d, (170 - p[1]) / d[1]))));
    }
    if (!through) {
      ASSERT_EQ(inside(on_ray), !c.held);
    }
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
      EXPECT_TRUE(line.ends_with(through ? kUnheldThrough : kUnheldWithin)) << line;
    }
  }
}

// Where the fibre's line turns away from the ray to the eye before, no eye
// on it comes round: the eye stays on its cut, and is said to go back for
// that reason; a design that refuses such a winding is told the same, in
// place of the warning.
TEST_F(HeldEyeTest, ALineThatNeverComesRoundIsSaidSo) {
  constexpr double kDegree = M_PI / 180;
  for (const int mode : {3, 6, 8})
    for (const bool refused : {false, true}) {
      SCOPED_TRACE("mode " + std::to_string(mode) + (refused ? ", refused" : ", warned"));
      envelope_for(mode);
      const double last = angle_of(first_eye());
      session_.payout.emitter.refuse_step_back = refused;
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
      auto said = host_.text.lines();
      if (refused) {
        EXPECT_TRUE(said.empty()) << said.front();
        said = {"Warning: " + session_.payout.emitter.step_back};
      }
      ASSERT_EQ(said.size(), 1u);
      EXPECT_TRUE(said[0].starts_with("Warning: the payout eye steps back round the axis by "))
          << said[0];
      EXPECT_TRUE(said[0].ends_with(kUnheldNeverRound)) << said[0];
    }
}

// Mode 3 beyond the envelope profile's X range (the cylinder of radius 100
// from X 0 to 1000): the held eye keeps clear of the mandrel's X,R profile
// there, radius 102, 110 or 130 beyond X -1. The fibre point (30, 0, 12),
// its line leaning back 0.3 in X for 1 across y, leaves the envelope at
// X 0.2 and meets the angle of the first eye (30, 99.5, 10) at
// y = 11.95 * 10, X -5.8 and radius 120; on its way it crosses X -1 at a
// radius of 104, through a mandrel of radius 110 there.
TEST_F(HeldEyeTest, BeyondTheEnvelopeProfileTheHeldEyeKeepsClearOfTheMandrel) {
  for (const double beyond : {102.0, 110.0, 130.0}) {
    SCOPED_TRACE(beyond);
    envelope_for(3);
    MandrelState& m = session_.mandrel;
    m.envelope_profile[0] = {0, 100, 0, 0};
    m.envelope_profile[1] = {1000, 100, 0, 0};
    m.mesh_mandrel = 0;
    m.MAN[0] = {-200, static_cast<float>(beyond), 0, 0};
    m.MAN[1] = {-1, static_cast<float>(beyond), 0, 0};
    m.MAN[2] = {0, 50, 0, 0};
    m.MAN[3] = {1000, 50, 0, 0};
    m.NOPNT = 4;
    const Vec3 first = first_eye(30);
    const double last = angle_of(first);
    const Vec3 p{30, 0, 12};
    const Vec3 d = vec::scale(Vec3{-0.3, 1, 0}, 1 / std::hypot(0.3, 1));
    const double y = 12 * first[1] / first[2];
    const Vec3 on_ray = vec::add(p, vec::scale(d, y / d[1]));
    ASSERT_LT(on_ray[0], 0);
    const double radius = std::hypot(on_ray[1], on_ray[2]);
    ASSERT_GT(radius, 100);
    const Vec3 at_step = vec::add(p, vec::scale(d, 31 / 0.3 / d[1]));
    ASSERT_NEAR(at_step[0], -1, 1e-9);
    const bool through = std::hypot(at_step[1], at_step[2]) < beyond;
    Vec3 eye{};
    ASSERT_EQ(emit_path_point(session_, eye, kEmitWrite, p, d, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}),
              kEmitWritten);
    const auto said = host_.text.lines();
    if (radius > beyond && !through) {
      EXPECT_NEAR(eye[1], on_ray[1], 0.05);
      EXPECT_GE(angle_of(eye), last - 1e-9);
      EXPECT_TRUE(said.empty()) << said.front();
    } else {
      EXPECT_NEAR(std::hypot(eye[1], eye[2]), 100, 1e-6);
      EXPECT_LT(angle_of(eye), last);
      ASSERT_EQ(said.size(), 1u);
      EXPECT_TRUE(said[0].ends_with(radius > beyond ? kUnheldThrough : kUnheldWithin)) << said[0];
    }
  }
}

// Mode 3 over a mandrel of X,R rows, radius 12 about X with a ring or a
// cone on it: the fibre point (500, 0, 12), its line leaning on 0.5 in X
// for 1 across y, meets the angle of the first eye (500, 99.5, 10) at
// y = 12 * 99.5 / 10, beyond the envelope (the cylinder of radius 100) by
// less than its free length. The held eye stands there unless the span to
// it cuts through the profile; a ring whose top is an arc drawn towards
// the axis is held to the arc, not to its chord.
TEST_F(HeldEyeTest, AHeldSpanMayNotCutThroughTheXRProfile) {
  struct Row {
    double x, r, fit = 0;
  };
  const struct {
    const char* name;
    std::vector<Row> bump;  // between the rows at radius 12
  } cases[] = {
      {"a step up to a ring", {{510, 12}, {510, 60}, {520, 60}, {520, 12}}},
      {"a cone", {{505, 12}, {515, 60}, {2000, 60}}},
      {"a low ring", {{510, 12}, {510, 20}, {520, 20}, {520, 12}}},
      // The line passes a tenth above its ends and 0.15 below its chord.
      {"a ring whose top is drawn in", {{515, 12}, {515, 32.21}, {535, 70.92, -30}, {535, 12}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    envelope_for(3);
    MandrelState& m = session_.mandrel;
    m.mesh_mandrel = 0;
    std::vector<Row> rows{{-1000, 12}};
    rows.insert(rows.end(), c.bump.begin(), c.bump.end());
    if (rows.back().x < 2000) rows.push_back({2000, 12});
    for (std::size_t i = 0; i < rows.size(); ++i)
      m.MAN[i] = {static_cast<float>(rows[i].x), static_cast<float>(rows[i].r), 0,
                  static_cast<float>(i + 1 < rows.size() ? rows[i + 1].fit : 0)};
    m.NOPNT = static_cast<int>(rows.size());
    const Vec3 first = first_eye();
    const double last = angle_of(first);
    const Vec3 p{500, 0, 12};
    const Vec3 d = vec::scale(Vec3{0.5, 1, 0}, 1 / std::hypot(0.5, 1));
    // The radius of the profile at X: its rows, and on a segment with a fit
    // radius the arc of that radius through them, centred away from the axis.
    const auto profile = [&](double x) {
      double radius = 0;
      for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        const Row& a = rows[i];
        const Row& b = rows[i + 1];
        if (a.x == b.x || x < a.x || x > b.x) continue;
        double at = a.r + (x - a.x) / (b.x - a.x) * (b.r - a.r);
        if (b.fit < 0) {
          const double half = std::hypot(b.x - a.x, b.r - a.r) / 2;
          const double rise = std::sqrt(b.fit * b.fit - half * half);
          const double cx = (a.x + b.x) / 2 - rise * (b.r - a.r) / (2 * half);
          const double cr = (a.r + b.r) / 2 + rise * (b.x - a.x) / (2 * half);
          at = cr - std::sqrt(b.fit * b.fit - (x - cx) * (x - cx));
        }
        radius = std::max(radius, at);
      }
      return radius;
    };
    // Where the line meets the angle of the eye before, and whether the
    // span to there runs into the profile, looked at every hundredth.
    const double meets = 12 * first[1] / first[2] / d[1];
    bool through = false;
    for (double t = 0.01; t < meets; t += 0.01) {
      const Vec3 q = vec::add(p, vec::scale(d, t));
      through = through || std::hypot(q[1], q[2]) < profile(q[0]) - 0.01;
    }
    Vec3 eye{};
    ASSERT_EQ(emit_path_point(session_, eye, kEmitWrite, p, d, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}),
              kEmitWritten);
    const auto said = host_.text.lines();
    if (!through) {
      EXPECT_NEAR(vec::dot(vec::sub(eye, p), d), meets, 0.05);
      EXPECT_GE(angle_of(eye), last - 1e-9);
      EXPECT_TRUE(said.empty()) << said.front();
      continue;
    }
    EXPECT_LT(angle_of(eye), last);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_TRUE(said[0].ends_with(kUnheldThrough)) << said[0];
  }
}

}  // namespace
}  // namespace wyndra
