/*
 * Runs the elbow generator on small parameter sets and checks the files, session settings and text
 * window lines it leaves, then calls one bend crossing, elbow_helix_step, on its own. A test
 * usually starts from elbow(), alters the field it is about, runs elbow_calculate and reads the
 * results back from the scratch folder. Points are judged by their distance from a centre line
 * rebuilt here from the same values. Session settings and window text carry over between runs in
 * one test, so some tests replace the window before a further run.
 */
#include "designs/shaped/elbow/elbow_winding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "../design_bench.h"
#include "base/file_save.h"
#include "designs/axisymmetric/framework/scratch_payout.h"
#include "payout/payout_emitter.h"
#include "shaped_files.h"

namespace wyndra {
namespace {

using testing::DesignBench;
using testing::numbers_of;
using testing::PayoutRecords;
using testing::ScratchFolder;
using testing::text_lines;
using testing::Triple;

// Literals in the tests follow from these values, among them the 3660 nodes, the tube distance 50,
// the eye distance 100 and the reach of 300. A change here means working those out again, so a
// test alters its own copy instead.
ElbowValues elbow() {
  ElbowValues v;
  v.R = 50;
  v.Rb = 200;
  v.bend = 90;
  v.L = 300;
  v.Xw = -100;
  v.NPR = 24;
  v.band_width = 20;
  v.clearance_method = 1;
  v.clearance = 100;
  v.mu = 0.2;
  v.theta_w = 60;
  v.direction = 1;
  v.phase = 0;
  v.end_dwell = 30;
  return v;
}

double segment_distance(const Triple& p, double ax, double ay, double bx, double by) {
  const double dx = bx - ax;
  const double dy = by - ay;
  // The clamp keeps the nearest point on the segment: from (0,0) to (10,0), the point (13,4,0)
  // gives t = 1.3, cut to 1, and a distance of 5 from the end. The two ends must differ, or this
  // divides by zero.
  const double t =
      std::clamp(((p[0] - ax) * dx + (p[1] - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(p[0] - ax - t * dx, p[1] - ay - t * dy, p[2]);
}

// The distance of p from the elbow's centre line: leg A, the bend arc about
// (0, Xw) and leg B, all in the plane Z = 0.
double from_centre_line(const Triple& p, const ElbowValues& v) {
  const double h = v.bend / 2 * M_PI / 180;
  // The bend ends at (-ex, ey) and (ex, ey), and each leg drops away from there by (lx, ly). With
  // the values of elbow(), ex is 141.42, ey is 41.42, and lx and ly are both 212.13.
  const double ex = v.Rb * std::sin(h);
  const double ey = v.Xw + v.Rb * std::cos(h);
  const double lx = v.L * std::cos(h);
  const double ly = v.L * std::sin(h);
  double d = std::min(segment_distance(p, -ex - lx, ey - ly, -ex, ey),
                      segment_distance(p, ex, ey, ex + lx, ey - ly));
  // The angle is taken from the +Y direction about the bend centre, hence atan2 with x first.
  // Outside plus or minus h the arc does not exist, and measuring to its full circle could give a
  // distance that is too small.
  if (std::fabs(std::atan2(p[0], p[1] - v.Xw)) <= h)
    d = std::min(d, std::hypot(std::hypot(p[0], p[1] - v.Xw) - v.Rb, p[2]));
  return d;
}

class ElbowWindingTest : public DesignBench {
 protected:
  bool said(std::string_view start) const {
    const auto lines = host.text.lines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.starts_with(start); });
  }
};

TEST_F(ElbowWindingTest, MandrelAndPathLieOnTheElbow) {
  ElbowValues v = elbow();
  ASSERT_EQ(elbow_calculate(session, "bend.PAR", v), 0);
  EXPECT_TRUE(wrote("****Nstep=60,nsect1=15,nsect2=30*****"));

  const std::vector<std::string> mnd = text_lines(ScratchFolder::read(folder / "bend.MND"));
  // Four header lines come before 61 x 60 = 3660 nodes. Nodes count from 1, so node i stands at
  // index 3 + i.
  ASSERT_EQ(mnd.size(), 4u + 3660);
  EXPECT_EQ(std::vector<std::string>(mnd.begin(), mnd.begin() + 4),
            (std::vector<std::string>{"SECTIONS", "   1", "  61", "  60"}));
  for (int i = 1; i <= 3660; ++i) {
    const std::vector<double> node = numbers_of(mnd[static_cast<std::size_t>(3 + i)]);
    ASSERT_EQ(node[0], i);
    ASSERT_NEAR(from_centre_line({node[1], node[2], node[3]}, v), 50, 1e-3) << i;
  }

  const PayoutRecords pay = PayoutRecords::read(folder / "bend.PAY");
  EXPECT_EQ(pay.header[1], " bend.MND");
  ASSERT_EQ(pay.records.size(), static_cast<std::size_t>(pay.count));
  ASSERT_GT(pay.count, 1000);
  // Along each leg from the end at the bend: the turns and dwells reach the
  // far ends.
  const double h = M_PI / 4;
  const Triple end_a{-200 * std::sin(h), -100 + 200 * std::cos(h), 0};
  const Triple end_b{200 * std::sin(h), -100 + 200 * std::cos(h), 0};
  double reach_a = 0;
  double reach_b = 0;
  for (std::size_t i = 0; i < pay.records.size(); ++i) {
    const auto& r = pay.records[i];
    ASSERT_NEAR(from_centre_line(r.p, v), 50, 0.02) << i;
    // Clearance method 1: the eye 100 along the fibre.
    ASSERT_NEAR(testing::distance(r.eye, r.p), 100, 0.02) << i;
    // Leg A runs outwards along (-cos h, -sin h), so its far end is the smallest projection, -300;
    // leg B runs along (cos h, -sin h) and its far end is the largest. The tube radius is square
    // to the leg and adds nothing to either.
    reach_a =
        std::min(reach_a, (r.p[0] - end_a[0]) * std::cos(h) + (r.p[1] - end_a[1]) * std::sin(h));
    reach_b =
        std::max(reach_b, (r.p[0] - end_b[0]) * std::cos(h) - (r.p[1] - end_b[1]) * std::sin(h));
  }
  EXPECT_NEAR(reach_a, -300, 0.01);
  EXPECT_NEAR(reach_b, 300, 0.01);
}

TEST_F(ElbowWindingTest, AMandrelDirectionOfZeroWindsAsMinusOne) {
  ElbowValues v = elbow();
  v.direction = 0;
  ASSERT_EQ(elbow_calculate(session, "zero.PAR", v), 0);
  // The generator writes the direction it used back into the caller's values.
  EXPECT_EQ(v.direction, -1);
  v.direction = -1;
  ASSERT_EQ(elbow_calculate(session, "minus.PAR", v), 0);
  // The first three lines are left out because the header names the run's own mandrel file, which
  // differs between runs that wind the same points.
  const auto points = [&](const char* name) {
    const auto lines = text_lines(ScratchFolder::read(folder / name));
    return std::vector<std::string>(lines.begin() + 3, lines.end());
  };
  EXPECT_EQ(points("zero.PAY"), points("minus.PAY"));
  // The comma runs the winding before its file is read, and resets v to direction 1 on the way.
  EXPECT_NE(points("minus.PAY"),
            (elbow_calculate(session, "plus.PAR", v = elbow()), points("plus.PAY")));
}

TEST_F(ElbowWindingTest, RefusalsWriteNoPayout) {
  ElbowValues v = elbow();
  v.L = 30;
  EXPECT_EQ(elbow_calculate(session, "short.PAR", v), -1);
  EXPECT_TRUE(said("Cylinder too short, to turn fibre minumum is      36.96"));
  EXPECT_EQ(host.dialog_host.boxes.back().text, "Error(s), Read text window");

  // The cylindrical axis of method 3 with its centre above the axis.
  v = elbow();
  v.clearance_method = 3;
  // A centre at Y 20 is refused here, while the test of the arc below winds with one at Y -50.
  session.post.sm.t11_centre_coords = {0, 20, 0};
  host.text = platform::fake::FakeTextWindow();
  EXPECT_EQ(elbow_calculate(session, "axis.PAR", v), -1);
  const auto lines = host.text.lines();
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
            (std::vector<std::string>{"Error!!!!!", "$T11-CENTRE-AX5-COORD", ">0"}));
  EXPECT_EQ(files(), std::vector<std::string>{});
}

// Called directly, the generator takes no value that is not a finite
// number (nor a negative dwell): the field is named by its label, and
// nothing is written.
TEST_F(ElbowWindingTest, ValuesThatAreNoFiniteNumberAreRefusedByName) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double ElbowValues::*value;
    double bad;
    const char* label;
  } cases[] = {
      {&ElbowValues::R, inf, "Mandrel Radius"},
      {&ElbowValues::Rb, nan, "Centre Line Bend Radius"},
      {&ElbowValues::L, inf, "Parallel Length (Both ends)"},
      {&ElbowValues::Xw, nan, "Wind Axis Position"},
      {&ElbowValues::Xw, -inf, "Wind Axis Position"},
      {&ElbowValues::band_width, inf, "Fibre Band Width"},
      {&ElbowValues::clearance, inf, "Machine Clearance Distance"},
      {&ElbowValues::mu, inf, "Friction Coefficient e.g.0.2"},
      {&ElbowValues::theta_w, nan, "Wind Angle (Degrees 40-90)"},
      {&ElbowValues::phase, nan, "Band Phase Adjustment (degrees)"},
      {&ElbowValues::end_dwell, nan, "End Dwell (degrees)"},
      {&ElbowValues::end_dwell, -30, "End Dwell (degrees)"},
  };
  for (const auto& c : cases) {
    // The bad value is part of the trace because two labels occur twice in the table.
    SCOPED_TRACE(std::string(c.label) + " " + std::to_string(c.bad));
    // A fresh window for each case, so that a label or message left by an earlier case cannot
    // satisfy the checks.
    host.text = platform::fake::FakeTextWindow();
    ElbowValues v = elbow();
    v.*c.value = c.bad;
    EXPECT_EQ(elbow_calculate(session, "bad.PAR", v), -1);
    EXPECT_TRUE(said(c.label));
    EXPECT_TRUE(said("Parameters listed above have data errors"));
    EXPECT_EQ(files(), std::vector<std::string>{});
  }
}

TEST_F(ElbowWindingTest, CylindricalAxisPlacesTheEyeOnItsArc) {
  ElbowValues v = elbow();
  v.clearance_method = 3;
  v.clearance = 800;
  session.post.sm.t11_centre_coords = {0, -50, 0};
  ASSERT_EQ(elbow_calculate(session, "arc.PAR", v), 0);
  EXPECT_EQ(session.mandrel.envelope_count, 64);
  EXPECT_EQ(session.payout.emitter.settings.clearance_mode_word, 3);
}

TEST_F(ElbowWindingTest, HelixStepCrossesTheBendEndToEnd) {
  const double R = 50, Rb = 200, h = M_PI / 4, theta = 60;
  FileSave out(session);
  ASSERT_TRUE(out.open(path_of("step.PAY")));
  session.payout.emitter.settings.clearance_mode_word = 0;
  session.payout.emitter.settings.clearance_distance = 10;
  // The step is given no file of its own, so the open file is tied to the emitter's payout channel
  // before the first call.
  EmitterChannel channel(session.payout.emitter, &EmitterState::payout_channel, out);
  for (int pass : {1, -1}) {
    double phi = 0.3;
    // Both phi and step are changed by the call. The bend needs 10.883 radians, which is 41.57 of
    // these steps, so step must be adjusted before a whole number of them fits.
    double step = 2 * M_PI / 24;
    ASSERT_EQ(elbow_helix_step(session, R, Rb, h, Vec3{0, 0, 0}, Vec3{0, 0, 0}, pass, theta, phi,
                               step, 1),
              0);
    // The rotation that crosses the bend, in whole steps.
    const double rotation = 2 * h * std::tan(theta * M_PI / 180) * Rb / R;
    EXPECT_NEAR(phi - 0.3, rotation, 1e-9);
    EXPECT_NEAR(rotation / step, std::round(rotation / step), 1e-9);
  }
  // A bend crossed in less than half a step still takes one.
  double phi = 0;
  double step = 2 * M_PI / 24;
  ASSERT_EQ(
      elbow_helix_step(session, R, Rb, 0.001, Vec3{0, 0, 0}, Vec3{0, 0, 0}, 1, theta, phi, step, 1),
      0);
  // The whole rotation is 0.0139 radians against a half step of 0.131, so the single step becomes
  // the rotation itself.
  EXPECT_NEAR(step, 0.002 * std::tan(theta * M_PI / 180) * Rb / R, 1e-12);
  ASSERT_TRUE(out.commit());
  const auto lines = text_lines(ScratchFolder::read(folder / "step.PAY"));
  ASSERT_GE(lines.size(), 4u);
  // Out from the end at -h, back from the end at +h.
  const std::vector<double> first = numbers_of(lines[0]);
  // Going round the tube does not alter a point's angle about the bend centre, so x and y alone
  // tell where along the bend it lies.
  EXPECT_NEAR(std::atan2(first[0], first[1]), -h, 1e-4);
}

// A winding of more points than a payout holds is refused with the count it
// would lay, and writes no file; three circuits fewer (band width 0.475 for
// 0.47: 2 pi 50 cos 60 / width circuits) still wind, under the limit.
TEST_F(ElbowWindingTest, AWindingOverThePayoutLimitWritesNothing) {
  ElbowValues v = elbow();
  // The two widths straddle the limit only while a circuit takes 300 to 302 points: 334 x 300 is
  // over 99999, and 331 x 302 + 1 = 99963 is under it. Changing the step or the dwell in elbow()
  // can call for new widths.
  v.band_width = 0.47;
  EXPECT_EQ(elbow_calculate(session, "over.PAR", v), -1);
  const auto lines = host.text.lines();
  const auto line = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.starts_with("Too many payout points for one elbow winding: ");
  });
  ASSERT_NE(line, lines.end());
  const long long refused = std::stoll(line->substr(line->find(": ") + 2));
  EXPECT_GT(refused, 99999);
  EXPECT_TRUE(line->ends_with(" (at most 99999)"));
  EXPECT_EQ(files(), std::vector<std::string>{});

  v = elbow();
  v.band_width = 0.475;
  ASSERT_EQ(elbow_calculate(session, "under.PAR", v), 0);
  const PayoutRecords pay = PayoutRecords::read(folder / "under.PAY");
  EXPECT_LE(pay.count, 99999);
  // The same circuits, 334 of them against 331, after the one start point.
  const int circuits_over = static_cast<int>(std::lround(M_PI * 50 / 0.47));
  const int circuits_under = static_cast<int>(std::lround(M_PI * 50 / 0.475));
  ASSERT_EQ((pay.count - 1) % circuits_under, 0);
  // Points per circuit, exact because of the remainder check above, times the refused run's
  // circuits must give the count in its message, less the start point.
  EXPECT_EQ(refused - 1, (pay.count - 1) / circuits_under * circuits_over);
}

}  // namespace
}  // namespace wyndra
