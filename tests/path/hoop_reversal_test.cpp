/*
 * Checks how hoop points, the places where a wound path reverses along the axis, are found and
 * refined. GETRWA reads a radius and wind angle from a profile table, TRHOOP fits a parabola
 * through five points and moves one of them to its vertex, and test_hoop_points scans the current
 * circuit and fills session.path.hoops. Tests of the scan load the mandrel and path into the
 * session first, then read the table and whatever was reported in boxes, text lines or the log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "path/hoop_reversal.h"
#include "path_test_support.h"

namespace wyndra {
namespace {

using testing::expect_near;
using testing::PathFixture;

// A profile table of (X, R) rows.
ProfileTable profile(std::initializer_list<std::array<float, 2>> rows) {
  // Rows not given stay zero, and nothing in the table says how many are real, so callers pass the
  // row count separately.
  ProfileTable table{};
  std::size_t i = 0;
  for (const auto& [x, r] : rows) table[i++] = {x, r, 0, 0};
  return table;
}

// The point at axial position x, radius rho and angle phi about the axis
// (measured from +Y towards +Z, as the hoop fit takes it).
Vec3 at(double x, double rho, double phi) {
  return {x, rho * std::cos(phi), rho * std::sin(phi)};
}

class HoopReversalTest : public PathFixture {
 protected:
  // One circuit through the points, starting in direction d.
  void set_path(const std::vector<Vec3>& points, const Vec3& d = {1, 0, 0}) {
    // Path and circuit arrays are filled from index 1, so circuit 1 is {first point 1, count} and
    // points[0] lands in path_xyz[1]. The element number 7 is a recognisable value whose sign the
    // mesh test checks later.
    PayoutState& path = session.payout;
    path.path_count = 1;
    path.circuit_table[1] = {1, static_cast<int>(points.size())};
    path.circuit_start_dir[1] = d;
    for (std::size_t i = 0; i < points.size(); ++i) {
      path.path_xyz[i + 1] = points[i];
      path.path_element[i + 1] = 7;
    }
  }
  void set_profile(const ProfileTable& table, int rows) {
    session.mandrel.MAN = table;
    session.mandrel.NOPNT = rows;
    // Selects the axisymmetric case; the mesh test sets this flag to 1 itself and needs no
    // profile.
    session.mandrel.mesh_mandrel = 0;
  }
};

TEST_F(HoopReversalTest, RadiusAndWindAngleFollowTheProfile) {
  const ProfileTable cylinder = profile({{0, 50}, {100, 50}});
  const ProfileTable cone = profile({{0, 50}, {100, 0}});
  // Lies outside 0 to pi, so an angle that was not written can be told from a computed one.
  const float unset = 9;
  struct Case {
    const ProfileTable* table;
    Vec3 point;
    Vec3 direction;
    float radius;
    float angle;  // `unset`: left as it was
  } cases[] = {
      {&cylinder, {50, 0, 50}, {0, -1, 0}, 50, static_cast<float>(M_PI / 2)},
      {&cylinder, {50, 0, 50}, {1, 0, 0}, 50, 0},
      {&cylinder, {50, 0, 50}, {-1, 0, 0}, 50, static_cast<float>(M_PI)},
      {&cylinder, {100, 50, 0}, {1, 0, 0}, 50, 0},   // the last row's X is inside
      {&cylinder, {0, 50, 0}, {1, 0, 0}, 0, unset},  // the first row's is not
      {&cylinder, {50, 0, 50}, {2, 0, 0}, 50, unset},
      // Along the cone's meridian at a quarter turn.
      {&cone, {50, 0, 25}, {2 / std::sqrt(5.0), 0, -1 / std::sqrt(5.0)}, 25, 0},
  };
  for (const auto& c : cases) {
    float radius = unset;
    float angle = unset;
    // The angle is measured from the profile's meridian: along +X on the cylinder gives 0, round
    // it pi / 2, back along it pi. The direction {2, 0, 0} is not a unit vector and would give a
    // cosine of 2, so the radius is found but the angle stays. The cone falls 50 over 100, hence a
    // meridian along (2, -1) / sqrt 5.
    GETRWA(session, radius, angle, c.point, c.direction, *c.table, 2);
    EXPECT_FLOAT_EQ(radius, c.radius) << c.point[0];
    EXPECT_NEAR(angle, c.angle, 2e-7) << c.point[0] << " " << c.direction[0];
  }
  EXPECT_EQ(log_count(" GETRWA: RADIUS NOT FOUND"), 1);

  // A radius below the axis is logged and taken as 0; the angle stands.
  const ProfileTable crossing = profile({{0, 10}, {10, -10}});
  // At X 6 the line from 10 to -10 has reached 10 - 20 * 0.6 = -2, which is the radius reported as
  // negative.
  float radius = unset;
  float angle = unset;
  GETRWA(session, radius, angle, {6, 0, 1}, {-1, 0, 0}, crossing, 2);
  EXPECT_EQ(radius, 0.0f);
  EXPECT_EQ(log_count(" -VE RADIUS IN GETRWA"), 1);
  EXPECT_NE(angle, unset);
}

// The five points at angles 0 .. 0.4 on rho = 10 + 50 (phi - 0.25)^2.
std::array<Vec3, 5> parabola_window(double vertex = 0.25, double offset = 0) {
  // With the default vertex the radii are 13.125, 11.125, 10.125, 10.125 and 11.125, so the
  // minimum of 10 lies midway between the third and fourth points, at X 30 and 40.
  std::array<Vec3, 5> w{};
  for (int k = 0; k < 5; ++k) {
    const double phi = 0.1 * k + offset;
    w[static_cast<std::size_t>(k)] =
        at(10.0 * (k + 1), 10 + 50 * (phi - vertex) * (phi - vertex), phi);
  }
  return w;
}

TEST_F(HoopReversalTest, TrhoopPutsTheHoopPointOnTheVertexOfTheFittedParabola) {
  const ProfileTable slope_half = profile({{0, 10}, {100, 60}});
  std::array<Vec3, 5> w = parabola_window();
  const std::array<Vec3, 5> before = w;
  int hoop = 0;
  int status = 9;
  // Kind 2 moves the point after the vertex, and hoop is its 1-based number, so 4 means w[3].
  // Angle and radius come from the fit (0.25 and 10), while X is copied from the neighbour across
  // the vertex, 30 here. It is not looked up by radius: the table has radius 10 at X 0.
  TRHOOP(session, w, hoop, slope_half, 2, 2, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(hoop, 4);
  expect_near(w[3], {before[2][0], 10 * std::cos(0.25), 10 * std::sin(0.25)}, 1e-9);
  for (std::size_t k : {0u, 1u, 2u, 4u}) expect_near(w[k], before[k], 1e-9);

  // IHP 1 takes the point before the vertex, with the x of the one after.
  w = before;
  TRHOOP(session, w, hoop, slope_half, 2, 1, status);
  EXPECT_EQ(hoop, 3);
  expect_near(w[2], {before[3][0], 10 * std::cos(0.25), 10 * std::sin(0.25)}, 1e-9);
}

TEST_F(HoopReversalTest, TrhoopRefusesFlatFitsCylindersAndVerticesOffThePoints) {
  struct Case {
    const char* what;
    std::array<Vec3, 5> window;
    ProfileTable table;
    int status;
    int hoop;  // 0: not set
  } cases[] = {
      {"equal radii",
       {at(10, 50, 0), at(20, 50, 0.1), at(30, 50, 0.2), at(40, 50, 0.3), at(50, 50, 0.4)},
       profile({{0, 10}, {100, 60}}),
       1,
       0},
      {"nearly cylindrical", parabola_window(), profile({{0, 10}, {100, 11}}), 1, 4},
      {"vertex beyond the points", parabola_window(1.0), profile({{0, 10}, {100, 60}}), 2, 0},
      {"point after the vertex off the mandrel", parabola_window(), profile({{0, 10}, {35, 60}}),
       kHoopOffMandrel, 0},
  };
  // Status 1 covers a fit without curvature and a profile that is almost a cylinder (slope 0.01);
  // the second still reports hoop 4. Status 2 means the vertex, at angle 1.0, is outside the
  // window's 0 to 0.4. In the last case the table ends at X 35 and the point after the vertex is
  // at X 40. The window must come back unchanged in each case, and the error line and beep belong
  // to status 2 alone.
  for (const auto& c : cases) {
    std::array<Vec3, 5> w = c.window;
    int hoop = 0;
    int status = 9;
    TRHOOP(session, w, hoop, c.table, 2, 2, status);
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(hoop, c.hoop) << c.what;
    for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(w[k], c.window[k]) << c.what;
  }
  EXPECT_EQ(lines_equal_to("***ERROR**** UNBOUNDED TRHOOP SOLUTION"), 1);
  EXPECT_EQ(host.sys.beeps.size(), 1u);
  EXPECT_EQ(log_count(" STOP 30 TRHOOP: OUT OF MANDREL RANGE"), 1);
  EXPECT_EQ(lines_equal_to("STOP 30 TRHOOP: OUT OF MANDREL RANGE"), 1);
}

TEST_F(HoopReversalTest, TrhoopWithAnInvalidHoopKindStopsTheProgram) {
  std::array<Vec3, 5> w = parabola_window();
  int hoop = 0;
  int status = 0;
  // EXPECT_EXIT runs the call in a child process, so the exit does not end the test program
  // itself.
  EXPECT_EXIT(TRHOOP(session, w, hoop, profile({{0, 10}, {100, 60}}), 2, 3, status),
              ::testing::ExitedWithCode(3), "");
}

TEST_F(HoopReversalTest, HoopPointsAreTheAxialReversalsOfTheCurrentCircuit) {
  set_profile(profile({{0, 50}, {100, 50}}), 2);
  set_path(
      {at(0, 50, 0), at(10, 50, 1), at(20, 50, 2), at(15, 50, 3), at(5, 50, 4), at(10, 50, 5)});
  // X runs 0, 10, 20, 15, 5, 10 and reverses at points 3 and 5. Both count as too close to an end
  // for refinement, point 3 even with two points before it, so the traced X and radius are stored
  // as they are. The second argument 0 asks for reports, 1 for silence.
  test_hoop_points(session, 0);
  const HoopTable& hoops = session.path.hoops;
  ASSERT_EQ(hoops.hoop_count, 2);
  EXPECT_EQ(hoops.hoop_point_index[1], 3);
  EXPECT_EQ(hoops.hoop_point_index[2], 5);
  EXPECT_EQ(hoops.hoop_point_x[1], 20);
  EXPECT_EQ(hoops.hoop_point_x[2], 5);
  EXPECT_NEAR(hoops.hoop_point_r[2], 50, 1e-12);
  EXPECT_EQ(box_texts(),
            (std::vector<std::string>{
                "1st hoop point too close to start of path, re-starting at hoop",
                "Last hoop point too close path end, generate 3 more fibre segments"}));
  EXPECT_EQ(lines_equal_to("There are    2 Hoop Positions"), 1);
  EXPECT_EQ(lines_equal_to("Hoop No.    1,  X=    20.00  R=    50.00"), 1);
  EXPECT_EQ(lines_equal_to("Hoop No.    2,  X=     5.00  R=    50.00"), 1);

  // Quiet: the same table, nothing said.
  host.dialog_host.boxes.clear();
  const std::size_t lines = host.text.lines().size();
  test_hoop_points(session, 1);
  EXPECT_EQ(hoops.hoop_count, 2);
  EXPECT_EQ(host.text.lines().size(), lines);
  EXPECT_TRUE(host.dialog_host.boxes.empty());
}

TEST_F(HoopReversalTest, AHoopAwayFromThePathEndsIsRefinedOnACopy) {
  set_profile(profile({{0, 10}, {100, 60}}), 2);
  const std::array<Vec3, 5> w = parabola_window();
  // x rises to the window's middle point and falls after it.
  std::vector<Vec3> points = {at(0, 20, -0.2), at(5, 15, -0.1), w[0], w[1], w[2]};
  // The window's own X would go on rising to 40 and 50. Replacing it by 20 and 10 makes X turn at
  // point 5, while Y and Z keep the radii and angles the parabola needs.
  points.push_back({20, w[3][1], w[3][2]});
  points.push_back({10, w[4][1], w[4][2]});
  points.push_back(at(5, 15, 0.5));
  points.push_back(at(0, 20, 0.6));
  set_path(points);
  test_hoop_points(session, 1);
  const HoopTable& hoops = session.path.hoops;
  ASSERT_EQ(hoops.hoop_count, 1);
  EXPECT_EQ(hoops.hoop_point_index[1], 5);
  // The traced radius at point 5 is 10.125, so 10 shows that the fitted vertex was used. X 30 is
  // what a kind 2 fit gives, and that fit moves point 6, which is why point 6 of the stored path
  // is checked below.
  EXPECT_NEAR(hoops.hoop_point_x[1], 30, 1e-9);
  EXPECT_NEAR(hoops.hoop_point_r[1], 10, 1e-9);
  EXPECT_EQ(point(6), points[5]);  // the path itself stays
}

// A hoop whose fit has no vertex among its points takes the traced point;
// asked quietly (as a design asks), nothing is said of it, and asked with
// reports the text window has the fit's line.
TEST_F(HoopReversalTest, AHoopWithoutAVertexIsTheTracedPointAndQuietlySo) {
  set_profile(profile({{0, 10}, {100, 60}}), 2);
  const std::array<Vec3, 5> w = parabola_window(1.0);
  std::vector<Vec3> points = {at(0, 20, -0.2), at(5, 15, -0.1), w[0], w[1], w[2]};
  points.push_back({20, w[3][1], w[3][2]});
  points.push_back({10, w[4][1], w[4][2]});
  points.push_back(at(5, 15, 0.5));
  points.push_back(at(0, 20, 0.6));
  for (const int quiet : {1, 0}) {
    SCOPED_TRACE(quiet);
    host.sys.beeps.clear();
    // Text lines add up over both passes, so the fit's line is counted as a difference; beeps are
    // cleared instead.
    const int said = lines_equal_to("***ERROR**** UNBOUNDED TRHOOP SOLUTION");
    set_path(points);
    test_hoop_points(session, quiet);
    const HoopTable& hoops = session.path.hoops;
    ASSERT_EQ(hoops.hoop_count, 1);
    EXPECT_EQ(hoops.hoop_point_x[1], points[4][0]);
    EXPECT_EQ(hoops.hoop_point_r[1], std::hypot(points[4][1], points[4][2]));
    EXPECT_EQ(lines_equal_to("***ERROR**** UNBOUNDED TRHOOP SOLUTION") - said, quiet ? 0 : 1);
    EXPECT_EQ(host.sys.beeps.size(), quiet ? 0u : 1u);
  }
}

TEST_F(HoopReversalTest, APathStartedRoundTheHoopCountsItsFirstPoint) {
  set_profile(profile({{0, 50}, {100, 50}}), 2);
  // The start direction has no axial part, which makes point 1 a hoop. X rises from 40 to 43
  // without turning back, so no other reversal is found.
  set_path({at(40, 50, 0), at(41, 50, 1), at(42, 50, 2), at(43, 50, 3)}, {0, 1, 0});
  test_hoop_points(session, 1);
  ASSERT_EQ(session.path.hoops.hoop_count, 1);
  EXPECT_EQ(session.path.hoops.hoop_point_index[1], 1);
  EXPECT_EQ(session.path.hoops.hoop_point_x[1], 40);
  EXPECT_NEAR(session.path.hoops.hoop_point_r[1], 50, 1e-12);
}

TEST_F(HoopReversalTest, OnlyTheFirstTenHoopsAreKept) {
  set_profile(profile({{0, 50}, {100, 50}}), 2);
  std::vector<Vec3> zigzag;
  // X alternates between 10 and 20, so points 2 to 29 are reversals: 28 hoops for a table that
  // keeps 10.
  for (int i = 0; i < 30; ++i) zigzag.push_back(at(i % 2 == 0 ? 10 : 20, 50, 0.1 * i));
  set_path(zigzag);
  test_hoop_points(session, 0);
  EXPECT_EQ(session.path.hoops.hoop_count, 10);
  EXPECT_EQ(lines_equal_to("Only the 1st 10 hoop points displayed"), 1);
  EXPECT_EQ(lines_equal_to("There are   10 Hoop Positions"), 1);
}

TEST_F(HoopReversalTest, OnAMeshTheLengthFilterExcludesPointsCloserThanSkipdist) {
  session.mandrel.mesh_mandrel = 1;
  std::vector<Vec3> line;
  for (int i = 0; i < 12; ++i) line.push_back({static_cast<double>(i), 0, 0});
  struct Case {
    const char* header;  // nullptr: none
    std::vector<int> kept;
    const char* lines[2];
  } cases[] = {
      {nullptr, {1, 5, 9, 12}, {"length filter = 3.50", "no filter points is = 8"}},
      {"$SKIPDIST=2", {1, 3, 5, 7, 9, 11, 12}, {"length filter = 2.00", "no filter points is = 5"}},
  };
  for (const auto& c : cases) {
    session.program.reapay_count = 0;
    if (c.header) {
      session.program.reapay_vars[0] = c.header;
      session.program.reapay_count = 1;
    }
    // Reloading the path sets the element numbers back to +7, since the filter marks an excluded
    // point by negating its number.
    set_path(line);
    test_hoop_points(session, 0);
    // Points are 1 apart. With 3.50 the next point kept after 1 is 5, at distance 4, then 9; point
    // 12 stays as the path's end although it is only 3 further on, leaving 8 excluded. With 2.00 a
    // distance of exactly 2 is enough, so 7 stay and 5 are excluded.
    for (int i = 1; i <= 12; ++i) {
      const bool kept = std::find(c.kept.begin(), c.kept.end(), i) != c.kept.end();
      EXPECT_EQ(element(i), kept ? 7 : -7) << i;
    }
    EXPECT_EQ(lines_equal_to(c.lines[0]), 1);
    EXPECT_EQ(lines_equal_to(c.lines[1]), 1);
  }
  EXPECT_EQ(lines_equal_to("Option not available for non-axisymetric winding"), 2);
}

}  // namespace
}  // namespace wyndra
