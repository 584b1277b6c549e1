#include "path/payout_preparation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../payout/payout_creation_support.h"
#include "base/header_variables.h"
#include "base/help_topics.h"

namespace wyndra {
namespace {

using testing::expect_near;
using testing::PayoutCreationFixture;

constexpr double kDeg = 1 / 57.2957795130823;

class PayoutPreparationTest : public PayoutCreationFixture {
 protected:
  // Points at the axial positions given, the angle falling 0.05 a point.
  void set_xs(const std::vector<double>& xs, int type = 15, double start_x = -1,
              double end_x = -1) {
    std::vector<Vec3> points;
    for (std::size_t k = 0; k < xs.size(); ++k) points.push_back(at(xs[k], -0.05 * k));
    set_path(points, type, {start_x, 0, 0});
    session.path.step.path_direction = {end_x, 0, 0};
  }
  std::vector<double> stored_xs() const {
    std::vector<double> xs;
    for (int i = 1; i <= circuit().count; ++i) xs.push_back(point(i)[0]);
    return xs;
  }
};

struct CutCase {
  const char* name;
  int symmetry;
  std::vector<double> xs;
  int message;  // 0: none, the path is cut to `kept`
  bool help;
  std::vector<double> kept;
  double end_x = -1;  // X of the direction at the path's end
};

TEST_F(PayoutPreparationTest, TheHoopsAndSymmetryPlaneDecideWhereThePathIsCut) {
  const CutCase cases[] = {
      {"symmetry flag 3", 3, {10, 20, 30}, 2, false, {}},
      // On a cylinder the fit finds no curvature: the path ends on the
      // point furthest out, where it turns.
      {"0.0149 from the plane is on it",
       1,
       {0.0149, 10, 20, 30, 40, 50, 60, 70, 60, 50, 40},
       0,
       false,
       {0.0149, 10, 20, 30, 40, 50, 60, 70}},
      {"0.015 from the plane is not",
       1,
       {0.015, 10, 20, 30, 40, 50, 60, 70, 60, 50, 40},
       31,
       false,
       {}},
      {"reversal at the third step",
       0,
       {30, 20, 10, 20, 30, 40, 50, 60, 70, 60, 50},
       33,
       false,
       {}},
      {"reversal at the fourth step is cut",
       0,
       {40, 30, 20, 10, 20, 30, 40, 50, 60, 70, 60, 50, 40},
       0,
       false,
       {20, 30, 40, 50, 60, 70}},
      {"no reversal", 0, {70, 60, 50, 40, 30, 20, 10}, 32, false, {}},
      {"last reversal next to the end",
       0,
       {40, 30, 20, 10, 20, 30, 40, 50, 60, 70, 60},
       34,
       true,
       {}},
      {"last reversal at point 4", 0, {40, 30, 20, 10, 20, 30, 40, 50, 40, 30, 20}, 35, true, {}},
      {"no last reversal", 0, {40, 30, 20, 10, 20, 30, 40, 50, 60, 70, 80}, 35, true, {}, 1},
  };
  session.program.web_help = 1;
  session.program.web_help_address = "http://help/";
  for (const CutCase& c : cases) {
    host.dialog_host.boxes.clear();
    host.process_host.started.clear();
    session.mandrel.symmetry_flag = c.symmetry;
    set_xs(c.xs, 15, -1, c.end_x);
    PreparedPath prepared;
    const int status = cut_payout_path(session, prepared);
    if (c.message == 0) {
      EXPECT_EQ(status, 0) << c.name;
      EXPECT_EQ(stored_xs(), c.kept) << c.name;
      EXPECT_TRUE(host.dialog_host.boxes.empty()) << c.name;
    } else {
      EXPECT_LT(status, 0) << c.name;
      EXPECT_EQ(boxes_of(c.message), 1) << c.name;
      const std::vector<std::vector<std::string>> help{
          {"xdg-open", "http://help/" + std::string(help_page_name(24))}};
      EXPECT_EQ(host.process_host.started == help, c.help) << c.name;
    }
  }
}

// A first reversal on a cone: the radius falls to 10 at angle 0.42, between
// points 5 and 6, and the path goes back. The fitted hoop starts the path;
// a mandrel that ends before the point by the vertex ends the command.
TEST_F(PayoutPreparationTest, TheFirstHoopIsCutAtTheFittedVertexOrEndsOffTheMandrel) {
  const std::vector<double> xs{50, 40, 30, 20, 15, 20, 30, 40, 50, 60, 70, 60, 50, 40};
  std::vector<Vec3> points;
  for (std::size_t k = 0; k < xs.size(); ++k) {
    const double phi = 0.1 * static_cast<double>(k);
    const double rho = k < 8 ? 10 + 50 * (phi - 0.42) * (phi - 0.42) : 30;
    points.push_back(at(xs[k], phi, rho));
  }
  struct Case {
    const char* name;
    float profile_end;  // X of the cone's last row
    bool off_mandrel;
  } cases[] = {{"cone over the path", 100, false}, {"cone ending at X 12", 12, true}};
  for (const Case& c : cases) {
    MandrelState& m = session.mandrel;
    m.MAN[0] = {0, 5};
    m.MAN[1] = {c.profile_end, 5 + 0.5f * c.profile_end};
    m.NOPNT = 2;
    set_path(points, 15, {-1, 0, 0});
    session.path.step.path_direction = {-1, 0, 0};
    PreparedPath prepared;
    const int status = cut_payout_path(session, prepared);
    if (c.off_mandrel) {
      EXPECT_LT(status, 0) << c.name;
      EXPECT_EQ(lines_equal_to("STOP 30 TRHOOP: OUT OF MANDREL RANGE"), 1) << c.name;
    } else {
      ASSERT_EQ(status, 0) << c.name;
      // The point after the vertex was moved onto it: the parabola's least
      // radius, where the unfitted cut would keep radius 10.32.
      EXPECT_NEAR(std::hypot(point(1)[1], point(1)[2]), 10, 1e-6) << c.name;
    }
  }
}

// A first reversal whose radius still falls beyond the fitted points has no
// vertex among them: the path starts after the reversal point unfitted. The
// radius of this path falls through its last reversal too, and the path
// ends on its traced reversal point. Neither is an error, and the payout is
// made: the text window tells where each cut fell, with no beep and no
// line that calls it an error.
TEST_F(PayoutPreparationTest, AFirstHoopWithoutAVertexInItsPointsIsReported) {
  const std::vector<double> xs{50, 40, 30, 20, 15, 20, 30, 40, 50, 60, 70, 60, 50, 40};
  std::vector<Vec3> points;
  for (std::size_t k = 0; k < xs.size(); ++k) {
    const double phi = 0.1 * static_cast<double>(k);
    points.push_back(at(xs[k], phi, 10 + 50 * (phi - 1.5) * (phi - 1.5)));
  }
  MandrelState& m = session.mandrel;
  m.MAN[0] = {0, 5};
  m.MAN[1] = {100, 55};
  m.NOPNT = 2;
  set_path(points, 15, {-1, 0, 0});
  session.path.step.path_direction = {-1, 0, 0};
  PreparedPath prepared;
  ASSERT_EQ(cut_payout_path(session, prepared), 0);
  EXPECT_EQ(lines_equal_to("***ERROR**** UNBOUNDED TRHOOP SOLUTION"), 0);
  EXPECT_TRUE(host.sys.beeps.empty());
  EXPECT_EQ(lines_equal_to("Info: Hoop not fitted, path cut at traced point X= 20.0000"), 1);
  EXPECT_EQ(lines_equal_to("Info: Hoop not fitted, path cut at traced point X= 70.0000"), 1);
  EXPECT_EQ(point(1), points[5]);
  EXPECT_EQ(point(circuit().count), points[10]);
}

// The last reversal on a cone: the radius falls to 10 at angle 0.94, between
// the point furthest out (9, at 0.9) and the first on the way back. The fit
// over two points either side of point 9 finds that vertex, and the path
// ends on it: at the least radius, where the return half mirrors about it.
TEST_F(PayoutPreparationTest, TheLastHoopIsCutAtTheVertexBeyondItsFurthestPoint) {
  const std::vector<double> xs{40, 30, 20, 10, 20, 30, 40, 50, 60, 70, 60, 50, 40};
  std::vector<Vec3> points;
  for (std::size_t k = 0; k < xs.size(); ++k) {
    const double phi = 0.1 * static_cast<double>(k);
    const double vertex = k < 6 ? 0.3 : 0.94;
    points.push_back(at(xs[k], phi, 10 + 50 * (phi - vertex) * (phi - vertex)));
  }
  MandrelState& m = session.mandrel;
  m.MAN[0] = {0, 5};
  m.MAN[1] = {100, 55};
  m.NOPNT = 2;
  set_path(points, 15, {-1, 0, 0});
  session.path.step.path_direction = {-1, 0, 0};
  PreparedPath prepared;
  ASSERT_EQ(cut_payout_path(session, prepared), 0);
  const Vec3& last = point(circuit().count);
  EXPECT_NEAR(std::hypot(last[1], last[2]), 10, 1e-6);
  EXPECT_NEAR(std::atan2(last[2], last[1]), 0.94, 1e-6);
  EXPECT_EQ(lines_equal_to("***ERROR**** UNBOUNDED TRHOOP SOLUTION"), 0);
}

TEST_F(PayoutPreparationTest, AStepShorterThanTheFragmentLimitLosesItsLaterPointButNeverTheLast) {
  // Limit: (50 x 2 pi / 60) / 10 = 0.5236; no hoops to cut (a joining path
  // started and ended round the hoop).
  const double half = 0.5 * (50 * 6.28318530717958 / 60) / 10;
  struct Case {
    const char* name;
    std::vector<Vec3> points;
    std::vector<int> kept;  // indexes of the points left
  };
  const Case cases[] = {
      {"in the middle",
       {at(10, 0), at(20, -0.1), at(20 + half, -0.1), at(30, -0.2), at(40, -0.3)},
       {0, 1, 3, 4}},
      {"at the end",
       {at(10, 0), at(20, -0.1), at(30, -0.2), at(40, -0.3), at(40 + half, -0.3)},
       {0, 1, 2, 4}},
  };
  for (const Case& c : cases) {
    const int limits = lines_equal_to("Info: Fragment limit = .5236");
    const int fragments = lines_equal_to("Info: Fragments = 1");
    set_path(c.points, 47, {0, 0, 1});
    session.path.step.path_direction = {0, 0, 1};
    PreparedPath prepared;
    ASSERT_EQ(cut_payout_path(session, prepared), 0) << c.name;
    ASSERT_EQ(circuit().count, static_cast<int>(c.kept.size())) << c.name;
    for (std::size_t i = 0; i < c.kept.size(); ++i)
      expect_near(point(static_cast<int>(i) + 1), c.points[static_cast<std::size_t>(c.kept[i])], 0);
    EXPECT_EQ(lines_equal_to("Info: Fragment limit = .5236"), limits + 1) << c.name;
    EXPECT_EQ(lines_equal_to("Info: Fragments = 1"), fragments + 1) << c.name;
  }
}

class PathFitTest : public PayoutPreparationTest {
 protected:
  // A helix of n points, falling 5 degrees a point, prepared for the fit.
  PreparedPath helix_path(int n) {
    std::vector<Vec3> points;
    for (int k = 0; k < n; ++k) points.push_back(at(20 + 5 * k, -5 * kDeg * k));
    set_path(points, 15, {0, 0, 1});
    PreparedPath prepared;
    prepared.points = points;
    prepared.elements.assign(points.size(), 1);
    prepared.fitted = true;
    return prepared;
  }
};

TEST_F(PathFitTest, DwellModeOneAddsTheExtraTurnAsDwellPointsAtBothEnds) {
  // E = (2 x 80 - 80) / 2 = 40 degrees; 20 at each end as 2 points of 10.
  PreparedPath prepared = helix_path(5);
  const std::vector<Vec3> before = prepared.points;
  prepared.rotation = 80 * kDeg;
  prepared.factor = 2;
  prepared.split = 0.5;
  prepared.dwell_mode = 1;
  ASSERT_EQ(fit_payout_path(session, prepared), 0);
  ASSERT_EQ(circuit().count, 9);
  const double first = axis_angle(before.front());
  const double last = axis_angle(before.back());
  const double expected[] = {first + 20 * kDeg, first + 10 * kDeg};
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(axis_angle(point(i + 1)), expected[i], 1e-12);
    EXPECT_EQ(point(i + 1)[0], before.front()[0]);
    EXPECT_NEAR(axis_angle(point(8 + i)), last - 10 * kDeg * (i + 1), 1e-12);
    EXPECT_NEAR(std::hypot(point(8 + i)[1], point(8 + i)[2]), kRadius, 1e-12);
  }
  for (int i = 0; i < 5; ++i) expect_near(point(i + 3), before[static_cast<std::size_t>(i)], 0);
}

TEST_F(PathFitTest, OtherDwellModesScaleTheTurnByTheFactor) {
  PreparedPath prepared = helix_path(7);
  const double turn = path_turn(prepared.points);
  prepared.rotation = 2 * turn;
  prepared.factor = 1.25;
  prepared.dwell_mode = 0;
  ASSERT_EQ(fit_payout_path(session, prepared), 0);
  ASSERT_EQ(circuit().count, 7);
  EXPECT_NEAR(path_turn(prepared.points), 1.25 * turn, 1e-12);
  for (int i = 2; i <= 7; ++i)
    EXPECT_NEAR(axis_angle(point(i)) - axis_angle(point(1)), -1.25 * 5 * kDeg * (i - 1), 1e-12);
}

TEST_F(PathFitTest, WithoutDwellModeTheBandPatternScalesAndJoiningPathsKeepTheirTurn) {
  for (const int type : {15, 47, 13}) {
    PreparedPath prepared = helix_path(7);
    session.program.winding_type = type;
    session.payout.no_passes = 12;
    session.program.reapay_count = 0;
    store_header_line(session, "$BAND-PAT-MODE=0", 1);  // the best pattern, no dialog
    const std::vector<Vec3> before = prepared.points;
    const double turn = path_turn(before);
    PayoutRun run;
    ASSERT_EQ(choose_path_pattern(session, prepared, run), 0) << type;
    ASSERT_EQ(fit_payout_path(session, prepared), 0) << type;
    if (type == 15) {
      EXPECT_TRUE(prepared.fitted);
      EXPECT_EQ(prepared.dwell_mode, 0);
      EXPECT_NEAR(path_turn(prepared.points), prepared.factor * turn, 1e-9);
      EXPECT_FLOAT_EQ(run.rotation_per_circuit, static_cast<float>(prepared.factor * 2 * turn));
    } else {
      EXPECT_FALSE(prepared.fitted) << type;
      EXPECT_FLOAT_EQ(run.rotation_per_circuit, static_cast<float>(turn)) << type;
      for (int i = 1; i <= 7; ++i)
        expect_near(point(i), before[static_cast<std::size_t>(i - 1)], 0);
    }
  }
}

TEST_F(PathFitTest, ASymmetryEndMirrorsThePathThroughThePlaneAndMakesTheProfilesFull) {
  session.mandrel.symmetry_flag = 2;  // plane at X 200
  PreparedPath prepared = helix_path(4);
  for (Vec3& p : prepared.points) p[0] += 165;  // 185 .. 200
  prepared.mode = kEndsOnPlane;
  prepared.plane_x = 200;
  prepared.factor = 1;
  ASSERT_EQ(fit_payout_path(session, prepared), 0);
  ASSERT_EQ(circuit().count, 7);
  for (int j = 1; j <= 3; ++j) {
    EXPECT_NEAR(point(4 + j)[0], 400 - point(4 - j)[0], 1e-9);
    EXPECT_NEAR(std::hypot(point(4 + j)[1], point(4 + j)[2]), kRadius, 1e-9);
    EXPECT_NEAR(vec::distance(point(4 + j), point(4 + j - 1)),
                vec::distance(point(4 - j), point(4 - j + 1)), 1e-9);
  }
  EXPECT_EQ(session.mandrel.NOPNT, 3);
  EXPECT_EQ(session.mandrel.MAN[2].x, 400.0f);
}

TEST_F(PathFitTest, DwellPointsOrAMirrorBeyondTheStoreGiveMessage99) {
  PreparedPath dwell = helix_path(5);
  dwell.points.resize(kPathCapacity - 1, dwell.points.back());
  dwell.elements.resize(dwell.points.size(), 1);
  dwell.rotation = 80 * kDeg;
  dwell.factor = 2;
  dwell.dwell_mode = 1;
  EXPECT_LT(fit_payout_path(session, dwell), 0);
  PreparedPath mirror = helix_path(5);
  mirror.points.resize(kPathCapacity / 2 + 1, mirror.points.back());
  mirror.elements.resize(mirror.points.size(), 1);
  mirror.mode = kEndsOnPlane;
  EXPECT_LT(fit_payout_path(session, mirror), 0);
  EXPECT_EQ(boxes_of(99), 2);
}

}  // namespace
}  // namespace wyndra
