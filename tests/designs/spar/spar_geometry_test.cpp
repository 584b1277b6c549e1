#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "../../support/text_lines.h"
#include "../design_bench.h"
#include "designs/axisymmetric/framework/scratch_payout.h"
#include "designs/shaped/spar/spar_geometry.h"
#include "mandrel/mandrel_writer.h"
#include "mandrel/plane_section_cut.h"
#include "payout/payout_emitter.h"
#include "written_spar.h"

namespace wyndra {
namespace {

using testing::DesignBench;
using testing::ScratchFolder;

struct CutCase {
  const char* name;
  std::vector<Vec3> outline;
  int closed;
  Vec3 d;
  int status;
  int edge;
  Vec3 x;  // checked when an edge was found, or given for a rejected crossing
};

const std::vector<Vec3> kSquare{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};

TEST(PlaneSectionCut, CutsTheOutlineAheadOfThePoint) {
  const std::vector<CutCase> cases{
      {"one point", {{1, 0, 0}}, 1, {1, 0, 0}, kSectionCutTooFewPoints, 0, {9, 9, 9}},
      {"two points in line with Q",
       {{1, 0, 0}, {2, 0, 0}},
       1,
       {0, 1, 0},
       kSectionCutNoPlaneTwoPoints,
       0,
       {9, 9, 9}},
      {"all points in line with Q",
       {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}},
       1,
       {0, 1, 0},
       kSectionCutNoPlane,
       0,
       {9, 9, 9}},
      // P1, P2 and Q in line: the plane comes from P1, Pn and Q.
      {"plane from the last point",
       {{1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {-1, 1, 0}},
       1,
       {0, 1, 0},
       kSectionCutFound,
       3,
       {0, 4.0 / 3, 0}},
      {"square towards +x", kSquare, 1, {1, 0, 0}, kSectionCutFound, 2, {1, 0, 0}},
      {"square towards -x", kSquare, 1, {-1, 0, 0}, kSectionCutFound, 4, {-1, 0, 0}},
      // Open, the closing edge is not tried; X keeps the crossing rejected last.
      {"open square towards -x", kSquare, 0, {-1, 0, 0}, kSectionCutNoEdge, 0, {1, 0, 0}},
      {"along the section normal", kSquare, 1, {0, 0, 1}, kSectionCutNoEdge, 0, {9, 9, 9}},
      // A vertex on the cutting plane: the crossing is moved just inside the edge.
      {"through a vertex", kSquare, 1, {1, 1, 0}, kSectionCutFound, 2, {1, 0.99998, 0}},
      // No y component: crossings on either side in y pass the test.
      {"straight up", kSquare, 1, {0, 1, 0}, kSectionCutFound, 3, {0, 1, 0}},
  };
  for (const CutCase& c : cases) {
    Vec3 x{9, 9, 9};
    int edge = -1;
    int status = 1;
    plane_section_cut(c.outline, {0, 0, 0}, c.d, c.closed, x, edge, status);
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_EQ(edge, c.edge) << c.name;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(x[i], c.x[i], 1e-7) << c.name;
  }
}

// A session whose section is a square of half-width h about the axis, with
// a payout file open for the points.
class SparGeometryTest : public DesignBench {
 protected:
  void section(const std::vector<std::array<float, 2>>& points) {
    MandrelState& m = session.mandrel;
    m.NOPNT = static_cast<int>(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) m.MAN[i] = {points[i][0], points[i][1], 0, 0};
  }
  void square(float h) { section({{h, h}, {h, -h}, {-h, -h}, {-h, h}}); }
  void open_payout(int clearance_mode) {
    pay = std::make_unique<FileSave>(session);
    pay->open((folder / "t.PAY").string());
    channel = std::make_unique<EmitterChannel>(session.payout.emitter,
                                               &EmitterState::payout_channel, *pay);
    EmitterSettings& s = session.payout.emitter.settings;
    s.clearance_mode_word = clearance_mode;
    s.clearance_distance = 50;
    s.end_plane_x = {-1e6, 1e6};
    start_payout_emission(session.payout.emitter);
  }
  // The fibre points written so far; annotations go to notes.
  std::vector<std::array<double, 3>> written(std::vector<std::string>* notes = nullptr) {
    channel.reset();
    pay->commit();
    std::vector<std::array<double, 3>> points;
    const auto lines = testing::text_lines(ScratchFolder::read(folder / "t.PAY"));
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
      if (lines[i].starts_with("ANR")) {
        if (notes != nullptr) notes->push_back(lines[i]);
        --i;
        continue;
      }
      points.push_back({testing::read_double(lines[i].substr(0, 13)),
                        testing::read_double(lines[i].substr(13, 13)),
                        testing::read_double(lines[i].substr(26, 13))});
    }
    return points;
  }

  std::unique_ptr<FileSave> pay;
  std::unique_ptr<EmitterChannel> channel;
  SparRun run;
};

TEST_F(SparGeometryTest, SquareCutFromTheAxis) {
  square(10);
  SectionCut cut;
  ASSERT_TRUE(MAN_SEC_DIST_IP(session, run, 0, 5, cut));
  EXPECT_NEAR(cut.s, 70, 1e-4);
  EXPECT_EQ(cut.k, 4);
  EXPECT_NEAR(cut.rho, 10, 1e-4);
  EXPECT_NEAR(cut.p[0], 5, 0);
  EXPECT_NEAR(cut.p[1], 0, 1e-3);
  EXPECT_NEAR(cut.p[2], 10, 1e-9);
  ASSERT_TRUE(MAN_SEC_DIST_IP(session, run, M_PI / 2, 5, cut));
  EXPECT_NEAR(cut.s, 10, 1e-3);
  EXPECT_EQ(cut.k, 1);
  // The walk finds the cut point back at that arc position.
  const auto [y, z] = outline_point_at(session, 70, 1);
  EXPECT_NEAR(y, 0, 1e-4);
  EXPECT_NEAR(z, 10, 1e-4);
  // Numbered the other way, the arc still runs from point 1 towards +y:
  // along the top to (10, 10), then down to (10, 0).
  section({{-10, 10}, {-10, -10}, {10, -10}, {10, 10}});
  ASSERT_TRUE(MAN_SEC_DIST_IP(session, run, M_PI / 2, 5, cut));
  EXPECT_NEAR(cut.s, 30, 1e-3);
  EXPECT_EQ(cut.k, 3);
}

TEST_F(SparGeometryTest, AnOutlineBesideTheAxisIsAnOrderlyFailure) {
  section({{100, 10}, {120, 10}, {120, -10}, {100, -10}});
  SectionCut cut;
  EXPECT_FALSE(MAN_SEC_DIST_IP(session, run, 0, 0, cut));
  EXPECT_TRUE(run.failed);
  ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
  EXPECT_EQ(host.dialog_host.boxes[0].text, "Spar section does not surround the spar axis");
}

TEST_F(SparGeometryTest, HelicalPassStepsAlongTheFibre) {
  struct PassCase {
    double length, angle, min_arc;
    int points;
  };
  // F = 115.47: NINT(11.547) + 1 = 13 steps; a step longer than twice the
  // pass still makes two.
  for (const PassCase c :
       {PassCase{100, 30, 10, 14}, PassCase{100, 30, 500, 3}, PassCase{-100, 30, 10, 14}}) {
    square(10);
    open_payout(0);
    run = SparRun{};
    run.min_arc = c.min_arc;
    spar_section_helix(session, run, 0, c.length, 3, c.angle);
    const auto points = written();
    EXPECT_EQ(run.point_index, c.points) << c.min_arc;
    ASSERT_EQ(static_cast<int>(points.size()), c.points) << c.min_arc;
    EXPECT_NEAR(points.front()[0], 0, 1e-9);
    EXPECT_NEAR(points.back()[0], c.length, 1e-3);
    // Every point on the square, advancing round it by sin(a) per unit of fibre.
    for (const auto& p : points) EXPECT_NEAR(std::max(std::fabs(p[1]), std::fabs(p[2])), 10, 1e-3);
    // From 3 along the first side (y = 10, z from 10 down), sin(a) of a step on.
    const double step = std::fabs(c.length) / std::cos(M_PI / 6) / (c.points - 1);
    EXPECT_NEAR(points[0][2], 7, 1e-4);
    if (c.points > 3) {
      EXPECT_NEAR(points[1][2], 7 - 0.5 * step, 1e-4);
    }
  }
}

// A pass winds step by step to its end whether or not its eye stands on an
// end plane (from its first point, or running ahead onto the far plane):
// one straight move to the end would cut through the section.
TEST_F(SparGeometryTest, APassWindsEveryStepWithTheEyeOnAnEndPlane) {
  const struct {
    const char* name;
    int mode;
    std::array<double, 2> planes;
  } cases[] = {{"starting on a plane", 7, {0, 100}}, {"eye ahead onto the plane", 6, {-10, 110}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    run = SparRun{};
    square(10);
    MandrelState& m = session.mandrel;
    const std::array<std::array<float, 2>, 4> envelope{
        {{30, 30}, {30, -30}, {-30, -30}, {-30, 30}}};
    for (std::size_t i = 0; i < envelope.size(); ++i)
      m.envelope_profile[i] = {envelope[i][0], envelope[i][1], 0, 0};
    m.envelope_count = 4;
    open_payout(c.mode);
    session.payout.emitter.settings.end_plane_x = c.planes;
    run.min_arc = 5;
    spar_section_helix(session, run, 0, 100, 0, 30);
    const auto points = written();
    // Fibre 100 / cos 30 = 115.47 in NINT(115.47 / 5) + 1 = 24 steps.
    const double fibre = 100 / std::cos(M_PI / 6);
    ASSERT_EQ(points.size(), 25u);
    const double step = fibre / 24;
    for (std::size_t i = 1; i < points.size(); ++i) {
      const double chord =
          std::hypot(points[i][0] - points[i - 1][0], points[i][1] - points[i - 1][1],
                     points[i][2] - points[i - 1][2]);
      EXPECT_LE(chord, step + 1e-3) << i;  // as written, to 4 places
    }
    // The end: X of the far end, and the arc position the full fibre length
    // reaches, sin(30) x 115.47 = 57.7 round the square from (10, 10): two
    // sides and 17.7 up the third.
    const auto& last = points.back();
    EXPECT_NEAR(last[0], 100, 1e-9);
    EXPECT_NEAR(last[1], -10, 1e-4);
    EXPECT_NEAR(last[2], -10 + (fibre / 2 - 40), 1e-3);
  }
}

// The end dome the turns run on is the one the mandrel file holds: at
// every outline point and dome section its surface passes through the
// file's node, as written (a shaft of 4 beyond a dome of length 40 in five
// sections, both ends).
TEST_F(SparGeometryTest, TheDomeIsTheOneTheMandrelFileHolds) {
  section({{20, 10}, {25, -12}, {-18, -15}, {-22, 14}, {0, 30}});
  MandrelState& m = session.mandrel;
  m.spar_start_x = 0;
  m.spar_end_x = 500;
  m.spar_end_length = 40;
  m.spar_end_steps = 5;
  m.spar_core_radius = 4;
  m.spar_end_extension = 20;
  session.program.design_file_name = "dome.PAR";
  int ask = 0;
  ASSERT_TRUE(write_mnd(session, ask, 2));
  const testing::WrittenMandrel written =
      testing::WrittenMandrel::read(ScratchFolder::read(folder / "dome.MND"));
  for (const int dir : {1, -1}) {
    const SparDome dome = spar_dome(m, dir, 4, 40);
    ASSERT_EQ(dome.vertex.size(), 5u);
    for (int j = 1; j <= 5; ++j) {
      const double u = j * M_PI / 2 / 5;
      for (long k = 0; k < 5; ++k) {
        // Vertex k of the walk is outline point 1 + dir k.
        const std::size_t point = static_cast<std::size_t>(((dir * k) % 5 + 5) % 5);
        const DomePoint at = dome_point(dome, {k, u, 0, 1, 0});
        for (const int end : {1, 2}) {
          const double x = end == 1 ? -at.point[0] : 500 + at.point[0];
          const auto section = std::find_if(
              written.sections.begin(), written.sections.end(),
              [&](const auto& s) { return std::fabs(s.x - x) < 1e-6 * std::max(1.0, x); });
          ASSERT_NE(section, written.sections.end()) << x;
          EXPECT_NEAR(section->outline[point][0], at.point[1], 1e-6) << j << " " << k;
          EXPECT_NEAR(section->outline[point][1], at.point[2], 1e-6) << j << " " << k;
        }
      }
    }
  }
}

// On a flat end plate (a dome of no length) the geodesic is the straight
// line over the plate: from the middle of the square's side y = 10, the
// pass arriving at 30 degrees to the axis round the outline towards -z,
// the fibre leaves the fold at 30 degrees to its normal, along
// (-cos 30, -sin 30), and comes down on the side z = -10 at
// y = 10 - 10 / tan 30, after 10 / sin 30 of fibre.
TEST_F(SparGeometryTest, AFlatEndPlateTurnsAlongAStraightLine) {
  square(10);
  const SparDome dome = spar_dome(session.mandrel, 1, 2, 0);
  // Point 1 is (10, 10), walked towards (10, -10): the side's middle at 10.
  const double alpha = 30 * M_PI / 180;
  const DomeTurn turn = dome_turn(dome, 10, alpha);
  ASSERT_TRUE(turn.landed);
  const double y_land = 10 - 10 / std::tan(alpha);  // where z reaches -10
  const double landing = 20 + (10 - y_land);        // along the bottom from (10, -10)
  EXPECT_NEAR(turn.landing_arc, landing, 1e-5);
  EXPECT_NEAR(turn.length, std::hypot(10 - y_land, 10), 1e-5);
  for (const DomeSample& sample : turn.samples) {
    const DomePoint p = dome_point(dome, sample.place);
    EXPECT_NEAR(p.point[0], 0, 1e-12);
    // On the line from (10, 0) to (y_land, -10).
    const double f = -p.point[2] / 10;
    EXPECT_NEAR(p.point[1], 10 + f * (y_land - 10), 1e-5);
  }
}

// The turns as written: the first of the run from the crown of its turn
// down to where the first pass starts (left to the pass), each later one
// on from the last pass point to where it comes down, which the next pass
// starts from; at end 1 towards -X, at end 2 towards +X, every point on
// the dome within the file's digits.
TEST_F(SparGeometryTest, DomeTurnsRunFromThePassOverTheDomeBackToTheSection) {
  square(10);
  open_payout(7);  // the eye on the fibre point
  run.xstart = 0;
  run.xfinish = 500;
  run.dir = 1;
  run.min_arc = 5;
  run.dome = spar_dome(session.mandrel, 1, 2, 40);
  run.end_arc[1] = 70;  // (0, 10): point 4 (-10, 10) and on 10 along the top
  spar_end_dome_turn(session, run, 1, true, 30);
  auto points = written();
  ASSERT_GE(points.size(), 10u);
  for (const auto& p : points) EXPECT_LE(p[0], 1e-9);
  const DomeTurn half = dome_half_turn(run.dome, 70, 30 * M_PI / 180);
  const DomePoint crown = dome_point(run.dome, half.samples.front().place);
  EXPECT_NEAR(points.front()[0], -crown.point[0], 1e-3);
  // The last point one step short of (0, 10).
  EXPECT_LE(std::hypot(points.back()[0], points.back()[1], points.back()[2] - 10), 5 + 1e-6);
  EXPECT_EQ(run.end_arc[1], 70);

  // A later turn at end 2 from the pass's last point, at arc 13.
  open_payout(7);
  run.last_arc = 13;
  spar_end_dome_turn(session, run, 2, false, 30);
  points = written();
  const DomeTurn turn = dome_turn(run.dome, 13, 30 * session.program.pi_value / 180);
  EXPECT_EQ(run.end_arc[2], turn.landing_arc);
  EXPECT_GT(turn.landing_arc, 13);
  ASSERT_EQ(static_cast<double>(points.size()), std::max(20.0, std::ceil(turn.length / 5)) - 1);
  for (const auto& p : points) EXPECT_GE(p[0], 500 - 1e-9);
  // Evenly along the fibre, none further apart than the pass's step.
  for (std::size_t i = 1; i < points.size(); ++i)
    EXPECT_LE(std::hypot(points[i][0] - points[i - 1][0], points[i][1] - points[i - 1][1],
                         points[i][2] - points[i - 1][2]),
              5 + 1e-3);
}

TEST_F(SparGeometryTest, TangentToTheBoss) {
  struct TangentCase {
    double a, b, psi, py, pz;
  };
  for (const TangentCase c : {TangentCase{100, 50, 0, 0, 200}, TangentCase{100, 50, 0.3, 150, -80},
                              TangentCase{40, 90, -1.0, -60, 120}}) {
    std::array<std::array<double, 2>, 2> found{};
    for (int side = 0; side < 2; ++side) {
      double ty = 0;
      double tz = 0;
      ASSERT_EQ(itan_to_ellipse(session, ty, tz, c.a, c.b, c.psi, c.py, c.pz, side == 0 ? 1 : -1),
                0);
      found[static_cast<std::size_t>(side)] = {ty, tz};
      // On the turned ellipse, and the line from the point touches it there.
      const double u = ty * std::cos(c.psi) - tz * std::sin(c.psi);
      const double v = tz * std::cos(c.psi) + ty * std::sin(c.psi);
      EXPECT_NEAR(u * u / (c.a * c.a) + v * v / (c.b * c.b), 1, 1e-9);
      const double pu = c.py * std::cos(c.psi) - c.pz * std::sin(c.psi);
      const double pv = c.pz * std::cos(c.psi) + c.py * std::sin(c.psi);
      EXPECT_NEAR((pu - u) * u / (c.a * c.a) + (pv - v) * v / (c.b * c.b), 0, 1e-9);
    }
    EXPECT_GT(std::hypot(found[0][0] - found[1][0], found[0][1] - found[1][1]), 1);
  }
}

TEST_F(SparGeometryTest, FailedTangentLeavesTheAxisAndALogBlock) {
  session.program.log.open((folder / "wyndra.log").string());
  struct FailCase {
    double a, b, py, pz;
    int idir, status;
    const char* text;
  };
  const std::vector<FailCase> cases{
      {100, 50, 10, 10, 1, -1, " point P is on or inside ellipse"},
      {100, 50, 300, 10, 0, -2, " dir must be + or - NOT zero"},
      {1e-7, 50, 300, 10, 1, -3, " a nearly zero or zero - invalid data"}};
  for (const FailCase& c : cases) {
    double ty = 5;
    double tz = 5;
    EXPECT_EQ(itan_to_ellipse(session, ty, tz, c.a, c.b, 0, c.py, c.pz, c.idir), c.status);
    EXPECT_EQ(ty, 0);
    EXPECT_EQ(tz, 0);
  }
  session.program.log.close();
  const auto log = testing::text_lines(ScratchFolder::read(folder / "wyndra.log"));
  std::size_t block = 0;
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i] != " ****start itan_to_ellipse diagnostic***") continue;
    ASSERT_LT(block, cases.size());
    ASSERT_LE(i + 11, log.size());
    const FailCase& c = cases[block++];
    EXPECT_EQ(log[i + 5].substr(0, 6), "idir  ");
    EXPECT_NEAR(testing::read_double(log[i + 5].substr(6)), c.idir, 0);
    EXPECT_EQ(log[i + 7], c.text);
    EXPECT_EQ(log[i + 8], " ****end   itan_to_ellipse diagnostic***");
    // Two blank records keep the blocks apart.
    EXPECT_EQ(log[i + 9], " ");
    EXPECT_EQ(log[i + 10], " ");
    if (block == 1) {
      EXPECT_EQ(log[i + 4], "px,py      10.000     10.000");
    }
  }
  EXPECT_EQ(block, cases.size());
}

}  // namespace
}  // namespace wyndra
