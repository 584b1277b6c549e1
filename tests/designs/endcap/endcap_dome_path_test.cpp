#include "designs/axisymmetric/endcap/endcap_dome_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../support/numbers.h"
#include "../../support/text_lines.h"
#include "../design_bench.h"
#include "base/file_save.h"
#include "designs/axisymmetric/framework/scratch_payout.h"

namespace wyndra {
namespace {

using testing::DesignBench;
using testing::ScratchFolder;

class DomePath : public DesignBench {
 protected:
  void SetUp() override {
    DesignBench::SetUp();
    session.program.log.open(path_of("wyndra.log"));
    session.payout.emitter.settings.clearance_mode_word = 0;
    session.payout.emitter.settings.clearance_distance = 50;
  }
  // A hemisphere of radius 100 at the left end of a cylinder from -200.
  DomePathCall left_sphere(double opening, double angle, int mode) const {
    DomePathCall call;
    call.wind_angle = angle;
    call.opening_radius = opening;
    call.cap_type = kCapSpherical;
    call.cap = {100, 0, 0};
    call.mode = mode;
    call.mirror = 1;
    call.datum = {-200, 0, 0};
    return call;
  }
  // The fibre points written by one call.
  std::vector<Vec3> run(const DomePathCall& call, double& rotation, double& friction, int& status) {
    FileSave out(session);
    EXPECT_TRUE(out.open("dome.txt"));
    {
      EmitterChannel channel(session.payout.emitter, &EmitterState::payout_channel, out);
      status = endcap_dome_path(session, call, rotation, friction);
    }
    EXPECT_TRUE(out.commit());
    std::vector<Vec3> points;
    const auto lines = testing::text_lines(ScratchFolder::read(folder / "dome.txt"));
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2)
      points.push_back({testing::read_double(lines[i].substr(0, 13)),
                        testing::read_double(lines[i].substr(13, 13)),
                        testing::read_double(lines[i].substr(26, 13))});
    return points;
  }
};

double end_angle_degrees(const DomePathTable& t) {
  return t.alphar_l.back() * 180 / 3.14159265358979;
}

TEST_F(DomePath, GeodesicOpeningNeedsNoFriction) {
  DomePathTable table;
  const DomePathCall call = left_sphere(100 * std::sin(M_PI / 4), 45, kDomeOut);
  ASSERT_TRUE(dome_path_table(session, call, 0, table));
  EXPECT_EQ(table.rows(), kDomePathRows);
  EXPECT_EQ(table.alphar_l.front(), 1.570796326794895);  // the hoop
  EXPECT_NEAR(end_angle_degrees(table), 45, 1e-9);
  EXPECT_NEAR(table.r_l.back(), 100, 1e-9);
  EXPECT_NEAR(table.x_l.back(), 0, 1e-9);
  double rotation = 1;
  double friction = 9;
  int status = -9;
  const auto points = run(call, rotation, friction, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(friction, 0);
  EXPECT_NEAR(rotation, 1 + table.thetar_l.back(), 1e-12);
}

// Out of the dome: the table in the log, the path from the turn (mirrored
// onto the left end) to the cylinder end, on the sphere all the way.
TEST_F(DomePath, FrictionBringsTheWantedAngleToTheCylinder) {
  const DomePathCall call = left_sphere(60, 40, kDomeOut);
  double rotation = 0;
  double friction = 0;
  int status = -9;
  const auto points = run(call, rotation, friction, status);
  ASSERT_EQ(status, 0);
  EXPECT_NE(friction, 0);
  DomePathTable table;
  ASSERT_TRUE(dome_path_table(session, call, friction, table));
  EXPECT_NEAR(end_angle_degrees(table), 40, 1e-5);
  ASSERT_FALSE(points.empty());
  EXPECT_NEAR(points.front()[0], -280, 0.01);
  EXPECT_NEAR(std::hypot(points.front()[1], points.front()[2]), 60, 0.01);
  EXPECT_NEAR(points.back()[0], -200, 0.01);
  for (const Vec3& p : points)
    EXPECT_NEAR(std::hypot(p[0] + 200, std::hypot(p[1], p[2])), 100, 0.01);  // five digits
  const auto log = testing::text_lines(ScratchFolder::read(folder / "wyndra.log"));
  EXPECT_NE(
      std::find(log.begin(), log.end(), "l1,thetar_l(l1),alphar_l(l1),x_l(l1),r_l(l1),n_ang(l1)"),
      log.end());
}

// Through the dome: in to the turn, round it by the dwell, out again; the
// rotation moves by the table twice and the dwell.
TEST_F(DomePath, ThroughTheDomeTurnsByTheDwell) {
  DomePathCall call = left_sphere(100 * std::sin(M_PI / 4), 45, kDomeThrough);
  call.mirror = 0;
  call.datum = {200, 0, 0};
  call.dwell_flag = 1;
  call.dwell_angle = 1.0;
  DomePathTable table;
  ASSERT_TRUE(dome_path_table(session, call, 0, table));
  double rotation = 0;
  double friction = 0;
  int status = -9;
  const auto points = run(call, rotation, friction, status);
  ASSERT_EQ(status, 0);
  EXPECT_NEAR(rotation, 2 * table.thetar_l.back() + 1.0, 1e-9);
  EXPECT_NEAR(points.front()[0], 200, 0.01);
  EXPECT_NEAR(points.back()[0], 200, 0.01);
  double outermost = 0;
  for (const Vec3& p : points) outermost = std::max(outermost, p[0]);
  EXPECT_NEAR(outermost, 200 + 100 * std::sqrt(0.5), 0.01);
}

// The search for a friction value ends after its trials when no value
// brings the path to the cylinder at the wanted angle.
TEST_F(DomePath, AnAngleOutOfReachEndsTheSearch) {
  double rotation = 0;
  double friction = 0;
  int status = 0;
  run(left_sphere(10, 200, kDomeOut), rotation, friction, status);  // no path has it
  EXPECT_EQ(status, kDomeNoFriction);
  EXPECT_EQ(rotation, 0);
}

TEST_F(DomePath, AnOpeningOffTheCapIsRefused) {
  double rotation = 0;
  double friction = 0;
  int status = 0;
  run(left_sphere(120, 45, kDomeIn), rotation, friction, status);
  EXPECT_EQ(status, kDomeCapRefused);
  EXPECT_EQ(rotation, 0);
}

}  // namespace
}  // namespace wyndra
