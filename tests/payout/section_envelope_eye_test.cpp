#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "emitter_fixture.h"

namespace wyndra {
namespace {

// Modes 6 and 8 on a section mandrel whose envelope is the square of
// half-width 100 about the axis, between the end planes X = 0 and 1000; the
// end caps of mode 8 run to the vertices 50 beyond them.
class SectionEnvelopeEyeTest : public testing::EmitterFixture {
 protected:
  void SetUp() override {
    EmitterFixture::SetUp();
    MandrelState& m = session_.mandrel;
    const std::vector<std::array<float, 2>> square{
        {100, 100}, {100, -100}, {-100, -100}, {-100, 100}};
    for (std::size_t i = 0; i < square.size(); ++i)
      m.envelope_profile[i] = {square[i][0], square[i][1], 0, 0};
    m.envelope_count = 4;
    settings().clearance_distance = 30;
    settings().end_plane_x = {0, 1000};
    settings().end_cap_centre = {Vec3{-50, 0, 0}, Vec3{1050, 0, 0}};
  }
};

TEST_F(SectionEnvelopeEyeTest, TheEyeStandsOnTheEnvelopeThePlaneOrTheCap) {
  struct Case {
    const char* name;
    int mode;
    Vec3 p, d, eye;
  };
  const std::vector<Case> cases{
      {"across the section", 6, {500, 0, 10}, {0, 1, 0}, {500, 100, 10}},
      {"along and across", 6, {500, 0, 0}, {0.6, 0.8, 0}, {575, 100, 0}},
      // The eye would pass the end plane: it stays where the fibre meets it.
      {"beyond the plane", 6, {990, 0, 5}, {0.6, 0.8, 0}, {1000, 40.0 / 3, 5}},
      // Mode 8 takes the cap from the plane's square to the vertex: the side
      // y = 2 (1050 - x) is met at t = 60.
      {"on the end cap", 8, {990, 0, 5}, {0.6, 0.8, 0}, {1026, 48, 5}},
      {"on the first cap", 8, {10, 0, 5}, {-0.6, 0.8, 0}, {-26, 48, 5}},
      // Outside the envelope no crossing lies ahead: the fixed clearance.
      {"outside the envelope", 6, {500, 200, 0}, {0, 1, 0}, {500, 230, 0}},
  };
  for (const Case& c : cases) {
    settings().clearance_mode_word = c.mode;
    Vec3 eye{};
    EXPECT_EQ(
        emit_path_point(session_, eye, kEmitComputeOnly, c.p, c.d, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}),
        kEmitComputed)
        << c.name;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(eye[i], c.eye[i], 1e-6) << c.name;
  }
  EXPECT_TRUE(host_.dialog_host.boxes.empty());
}

// Beyond an end plane the eye ends the fibre's free span, so it lies on the
// fibre's line ahead of the point: on the plane where the line crosses it
// outside the section (the square of half-width 20) and before the
// envelope; where it does not, as on an end dome raised beyond the plane,
// at the envelope on that line.
TEST_F(SectionEnvelopeEyeTest, BeyondAnEndPlaneTheEyeStaysOnTheFibreLineAheadOutsideTheSection) {
  MandrelState& m = session_.mandrel;
  const std::vector<std::array<float, 2>> section{{20, 20}, {20, -20}, {-20, -20}, {-20, 20}};
  for (std::size_t i = 0; i < section.size(); ++i) m.MAN[i] = {section[i][0], section[i][1], 0, 0};
  m.NOPNT = 4;
  settings().clearance_mode_word = 6;
  struct Case {
    const char* name;
    Vec3 p, d, eye;
  };
  const double s = std::sqrt(1 - 0.1 * 0.1);
  const std::vector<Case> cases{
      // Off the section's face towards the plane: the line meets the plane
      // at t = 10 / 0.6, 13.3 further out.
      {"the pass's end", {990, 20, 5}, {0.6, 0.8, 0}, {1000, 20 + 40.0 / 3, 5}},
      // The line meets the plane behind the point: the envelope at t = 125.
      {"climbing the dome", {1020, 0, 10}, {0.6, 0.8, 0}, {1095, 100, 10}},
      // Round the polar opening the line never meets it.
      {"round the pole", {1030, 0, 5}, {0, 1, 0}, {1030, 100, 5}},
      // It meets it 300 along, beyond the envelope at t = 100 / s.
      {"leaving the pole", {1030, 0, 5}, {-0.1, s, 0}, {1030 - 10 / s, 100, 5}},
      // Short of the plane the line meets it ahead, but inside the section,
      // at y = 6.7.
      {"up the dome to the plane", {995, 0, 5}, {0.6, 0.8, 0}, {1070, 100, 5}},
  };
  for (const Case& c : cases) {
    Vec3 eye{};
    EXPECT_EQ(
        emit_path_point(session_, eye, kEmitComputeOnly, c.p, c.d, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}),
        kEmitComputed)
        << c.name;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(eye[i], c.eye[i], 1e-6) << c.name << " " << i;
  }
}

}  // namespace
}  // namespace wyndra
