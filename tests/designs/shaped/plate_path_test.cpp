#include "designs/shaped/plate/plate_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "../../support/folder_snapshot.h"
#include "../design_bench.h"
#include "payout/payout_reader.h"
#include "shaped_files.h"

namespace wyndra {
namespace {

using testing::DesignBench;
using testing::distance;
using testing::numbers_of;
using testing::PayoutRecords;
using testing::ScratchFolder;
using testing::text_lines;
using testing::Triple;

// A plate 100 high, 300 long and 10 thick, wound at 80 degrees on both
// faces from half a band width in: the fit makes the advance 4 band widths
// (wind angle 79.29), 4 circuits a pass.
PlateParameters plate() {
  PlateParameters p;
  p.NPT = 7;
  p.IADV = 2;
  p.THETA = 80;
  p.WLREQ = 100;
  p.BWID = 10;
  p.PHITE = 100;
  p.PWID = 300;
  p.PT = 10;
  p.CLRT = 20;
  p.CLRS = 15;
  p.CLREND = 10;
  p.XSTART = 5;  // the band's edge at the plate's end
  return p;
}

class PlatePathTest : public DesignBench {
 protected:
  int run(PlateParameters& p, const std::string& name = "plate.par") {
    return plate_path(session, name, p);
  }
  bool said(std::string_view start) const {
    const auto lines = host.text.lines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.starts_with(start); });
  }
  bool boxed(std::string_view text) const {
    const auto& boxes = host.dialog_host.boxes;
    return std::any_of(boxes.begin(), boxes.end(), [&](const auto& b) { return b.text == text; });
  }
};

// The plate's surface: the points at the edge radius from the segment of
// edge centres, and the outward normal there.
double off_surface(const Triple& p, const PlateParameters& plate) {
  const double half = (plate.PHITE - plate.PT) / 2;
  const double y = std::clamp(p[1], -half, half);
  return std::hypot(p[1] - y, p[2]) - plate.PT / 2;
}
Triple outward(const Triple& p, const PlateParameters& plate) {
  const double half = (plate.PHITE - plate.PT) / 2;
  const double y = std::clamp(p[1], -half, half);
  const double r = std::hypot(p[1] - y, p[2]);
  return {0, (p[1] - y) / r, p[2] / r};
}

TEST_F(PlatePathTest, WindsThePlateFaceByFaceIntoItsFiles) {
  PlateParameters p = plate();
  ASSERT_EQ(run(p), 1);
  EXPECT_TRUE(boxed("Payout files(s) created"));
  EXPECT_TRUE(said("Number of cycles/layer        4.0000"));
  // 90 - atan(4 BWID / (2 ((PHITE - PT) + pi PT / 2))): the run over a
  // face and round an edge.
  EXPECT_TRUE(said("THETA1 (front face)          79.286"));
  EXPECT_EQ(session.program.payout_file_name, "PLATE.PAY");

  const PayoutRecords pay = PayoutRecords::read(folder / "PLATE.PAY");
  EXPECT_TRUE(pay.header[0].starts_with("    19"));
  EXPECT_EQ(numbers_of(pay.header[2])[0], 4);  // passes: band widths per cycle
  EXPECT_EQ(pay.header[1], " PLATE.MND");
  // 4 circuits of 14 points out and back, the two half circuits, the start.
  ASSERT_EQ(pay.count, 4 * 4 * 7 + 2 * 7 + 1);
  ASSERT_EQ(pay.records.size(), static_cast<std::size_t>(pay.count));

  const std::vector<std::string> fib = text_lines(ScratchFolder::read(folder / "PLATE.FIB"));
  ASSERT_EQ(fib.size(), pay.records.size() + 4);
  const std::size_t n = pay.records.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto& r = pay.records[i];
    SCOPED_TRACE(i);
    EXPECT_NEAR(off_surface(r.p, p), 0, 0.01);
    EXPECT_NEAR(distance(r.v, outward(r.p, p)), 0, 1e-4);
    // The first and last records have no step; the others step from the
    // point before.
    if (i == 0 || i == n - 1) {
      EXPECT_EQ(r.d, (Triple{0, 0, 1}));
      EXPECT_EQ(r.last, 0);
    } else {
      const auto& q = pay.records[i - 1].p;
      const double step = distance(r.p, q);
      EXPECT_NEAR(r.last, step, 0.01);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(r.d[k], (r.p[k] - q[k]) / step, 0.01);
    }
    // The eye lies on the clearance ellipse or an end plane, the free
    // length away.
    const double on_ellipse = std::pow(r.eye[1] / 70, 2) + std::pow(r.eye[2] / 20, 2);
    const bool on_end = std::fabs(r.eye[0] + 10) < 0.01 || std::fabs(r.eye[0] - 310) < 0.01;
    EXPECT_TRUE(std::fabs(on_ellipse - 1) < 1e-3 || on_end) << on_ellipse;
    EXPECT_NEAR(r.free_length, distance(r.eye, r.p), 0.01);
    // The fibre path record: element 30 on the front half, 42 on the rear.
    const std::vector<double> f = numbers_of(fib[i + 4]);
    EXPECT_EQ(f[0], r.p[2] >= 0 ? 30 : 42);
    EXPECT_NEAR(distance({f[1], f[2], f[3]}, r.p), 0, 0.01);
  }
  // A circuit: three edge steps to the front face, a crossing to the bottom
  // edge, three steps, three to the rear face, a crossing, three.
  EXPECT_NEAR(pay.records[4].p[1], -45, 1e-3);
  EXPECT_NEAR(pay.records[4].p[2], 5, 1e-3);
  EXPECT_NEAR(pay.records[11].p[1], 45, 1e-3);
  EXPECT_NEAR(pay.records[11].p[2], -5, 1e-3);
  EXPECT_NEAR(pay.records[14].p[1], 50, 1e-3);
}

TEST_F(PlatePathTest, MandrelIsTheSlotSectionAtBothEnds) {
  PlateParameters p = plate();
  ASSERT_EQ(run(p), 1);
  const std::vector<std::string> mnd = text_lines(ScratchFolder::read(folder / "PLATE.MND"));
  ASSERT_EQ(mnd.size(), 4u + 2 * 14 + 2);
  EXPECT_EQ(std::vector<std::string>(mnd.begin(), mnd.begin() + 4),
            (std::vector<std::string>{"SECTIONS", "   1", "   2", "  14"}));
  for (int i = 0; i < 28; ++i) {
    const std::vector<double> v = numbers_of(mnd[static_cast<std::size_t>(4 + i)]);
    EXPECT_EQ(v[1], i < 14 ? 0 : 300);
    EXPECT_NEAR(off_surface({v[1], v[2], v[3]}, p), 0, 1e-4) << i;
  }
  EXPECT_EQ(numbers_of(mnd[32]), (std::vector<double>{0, 50}));
  EXPECT_EQ(numbers_of(mnd[33]), (std::vector<double>{300, 50}));
}

TEST_F(PlatePathTest, CorrectionsAreReportedAndTheRunGoesOn) {
  struct Case {
    int npt, iadv;
    float theta;
    int npt_after, iadv_after;
    float theta_after;
    std::vector<std::string_view> said;
  };
  const Case cases[] = {
      {6, 2, 80, 7, 2, 80, {"NPT must be odd, 1 added, NPT= 7"}},
      {4,
       2,
       80,
       7,
       2,
       80,
       {"NPT must be odd, 1 added, NPT= 5", "NPT too small, increased to 7. NPT=  5"}},
      {9, 3, 80, 9, 1, 80, {"Invalid Iadv, Must Be 1 Or 2, Set To 1"}},
      {7, 1, -89.995f, 7, 2, -89.99f, {}},
  };
  for (const Case& c : cases) {
    host.text = platform::fake::FakeTextWindow();
    PlateParameters p = plate();
    p.NPT = c.npt;
    p.IADV = c.iadv;
    p.THETA = c.theta;
    run(p);
    EXPECT_EQ(p.NPT, c.npt_after);
    EXPECT_EQ(p.IADV, c.iadv_after);
    EXPECT_EQ(p.THETA, c.theta_after);
    for (std::string_view line : c.said) EXPECT_TRUE(said(line)) << line;
    EXPECT_EQ(said("NPT too small"), c.said.size() == 2) << c.npt;
  }
}

TEST_F(PlatePathTest, EveryFaultyValueIsReportedBeforeTheRunStops) {
  PlateParameters p = plate();
  p.THETA = 95;
  p.WLREQ = -1;
  p.BWID = -2;
  p.PHITE = -3;
  p.PWID = -4;
  p.PT = -5;
  p.CLRS = -6;
  EXPECT_EQ(run(p), -1);
  for (std::string_view line :
       {"Wind Angle Must Be In -90:+90 Degrees Range",
        "Invalid WLREQ, cannot be negative. WLREQ=      -1.00",
        "Invalid BWID, cannot be negative. BWID=      -2.00",
        "Plate height cannot be negative. PHITE=      -3.00",
        "Plate width cannot be negative. PWID=      -4.00",
        "Plate thickness cannot be negative. PT=      -5.00",
        "Clearance cannot be negative. CLR=      -6.00", "Control data read"})
    EXPECT_TRUE(said(line)) << line;
  EXPECT_TRUE(files().empty());

  // Zero height, band width and angle would divide by zero.
  for (auto zero : {&PlateParameters::BWID, &PlateParameters::PHITE, &PlateParameters::THETA}) {
    p = plate();
    p.*zero = 0;
    EXPECT_EQ(run(p), -1);
  }
  EXPECT_TRUE(files().empty());
}

// Called directly, the generator takes no value that is not a finite
// number: each is named, and nothing is written.
TEST_F(PlatePathTest, ValuesThatAreNoFiniteNumberAreRefusedByName) {
  const struct {
    float PlateParameters::*value;
    const char* said;
  } cases[] = {
      {&PlateParameters::WLREQ, "Required wind length is not a finite number. WLREQ="},
      {&PlateParameters::BWID, "Band width is not a finite number. BWID="},
      {&PlateParameters::PHITE, "Plate height is not a finite number. PHITE="},
      {&PlateParameters::PWID, "Plate width is not a finite number. PWID="},
      {&PlateParameters::PT, "Plate thickness is not a finite number. PT="},
      {&PlateParameters::CLRT, "Top clearance is not a finite number. CLRT="},
      {&PlateParameters::CLRS, "Side clearance is not a finite number. CLRS="},
      {&PlateParameters::CLREND, "End clearance is not a finite number. CLREND="},
      {&PlateParameters::XSTART, "Start position is not a finite number. XSTART="},
      {&PlateParameters::THETA, "Wind Angle Must Be In -90:+90 Degrees Range"},
  };
  for (const auto& c : cases) {
    for (const float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
      SCOPED_TRACE(std::string(c.said) + " " + std::to_string(bad));
      host.text = platform::fake::FakeTextWindow();
      host.dialog_host.boxes.clear();
      PlateParameters p = plate();
      p.*c.value = bad;
      EXPECT_EQ(run(p), -1);
      EXPECT_TRUE(said(c.said) || boxed(c.said));
      EXPECT_TRUE(files().empty());
    }
  }
}

TEST_F(PlatePathTest, ValuesThatWouldBreakTheWindingAreRefused) {
  // A winding so long that it would take millions of points.
  PlateParameters p = plate();
  p.NPT = 19;
  p.WLREQ = 1e6f;
  EXPECT_EQ(run(p), -1);
  EXPECT_TRUE(said("Too many payout points for one plate winding:"));
  // No name to call the files by.
  p = plate();
  EXPECT_EQ(run(p, ""), -1);
  EXPECT_TRUE(boxed("No parametric file name loaded"));
  EXPECT_TRUE(files().empty());

  // A plate of no thickness puts its edge points on one another: the fibre
  // keeps its direction.
  p = plate();
  p.PT = 0;
  ASSERT_EQ(run(p), 1);
  const PayoutRecords pay = PayoutRecords::read(folder / "PLATE.PAY");
  for (const auto& r : pay.records)
    EXPECT_NEAR(std::hypot(r.d[0], r.d[1], r.d[2]), 1, 1e-5) << r.p[0];
}

// A plate of no thickness wound without side clearance has a flat envelope,
// the strip of half-height PHITE / 2 + CLRT in the plate's plane: the eye of
// each fibre along the plate's plane lies on the fibre's line where it
// leaves that strip, as for an envelope however thin; before, it sat on its
// point. A fibre taken across the plate (the first and last, and those on
// an edge before the fibre has a way along the plate) meets the strip at its
// point.
TEST_F(PlatePathTest, APlateWithoutThicknessOrSideClearanceHasItsEyesOnTheStripsEdge) {
  PlateParameters p = plate();
  p.PT = 0;
  p.CLRS = 0;
  ASSERT_EQ(run(p), 1);
  const PayoutRecords pay = PayoutRecords::read(folder / "PLATE.PAY");
  const double edge = p.PHITE / 2 + p.CLRT;
  int along_the_plate = 0;
  for (std::size_t i = 0; i < pay.records.size(); ++i) {
    const auto& r = pay.records[i];
    SCOPED_TRACE(i);
    // A value that is 0 in the geometry may come out as a few units in the
    // last place of the largest value it is formed from: the unit direction
    // for its components, the point, eye and free length for the eye's.
    constexpr double eps = std::numeric_limits<double>::epsilon();
    double scale = r.free_length;
    for (std::size_t k = 0; k < 3; ++k)
      scale = std::max({scale, std::fabs(r.p[k]), std::fabs(r.eye[k])});
    const double tolerance = 4 * eps * scale;
    if (std::fabs(r.d[2]) > 4 * eps) {
      for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(r.eye[k], r.p[k], tolerance) << k;
      EXPECT_NEAR(r.free_length, 0, tolerance);
      continue;
    }
    ++along_the_plate;
    // Five significant digits as written.
    EXPECT_NEAR(std::fabs(r.eye[1]), edge, 1e-3);
    EXPECT_NEAR(r.eye[2], 0, tolerance);
    EXPECT_GT(r.free_length, 0);
    for (std::size_t k = 0; k < 3; ++k)
      EXPECT_NEAR(r.eye[k], r.p[k] + r.free_length * r.d[k], 0.01) << k;
  }
  EXPECT_GT(along_the_plate, 0);
}

// The least and greatest X of a payout's fibre points.
std::array<double, 2> x_reach(const PayoutRecords& pay) {
  std::array<double, 2> reach{1e300, -1e300};
  for (const auto& r : pay.records) {
    reach[0] = std::min(reach[0], r.p[0]);
    reach[1] = std::max(reach[1], r.p[0]);
  }
  return reach;
}

TEST_F(PlatePathTest, NegativeStartCentresTheWinding) {
  for (const int iadv : {1, 2}) {
    SCOPED_TRACE(iadv);
    PlateParameters p = plate();
    p.IADV = iadv;
    p.XSTART = -1;
    ASSERT_EQ(run(p), 1);
    EXPECT_TRUE(wrote("XSTART (     -1.00)"));
    const PayoutRecords pay = PayoutRecords::read(folder / "PLATE.PAY");
    // The fibre's reach lies in the middle of the plate, from the start.
    const auto reach = x_reach(pay);
    EXPECT_NEAR(reach[0] + reach[1], p.PWID, 2e-3);
    EXPECT_NEAR(pay.records[0].p[0], p.XSTART, 1e-3);
    EXPECT_NEAR(pay.records[0].p[0], reach[0], 1e-3);
    EXPECT_NEAR(pay.records[0].p[1], 50, 1e-3);
    EXPECT_NEAR(pay.records[0].p[2], 0, 1e-3);
  }
}

// Whatever the plate's width, start or wind angle, every band lies on the
// plate with both its edges, half a band width (along X, the way the bands
// lie side by side) either side of its fibre, as written; or the winding is
// refused as too long, naming where the edges would reach, and no payout
// is written. The winding's reach is measured on a plate wide enough for it
// (its fibre from lo to hi), and the widths tried are those where it comes
// to fit: a millimetre either side of hi + BWID / 2 (of hi - lo + BWID,
// centred), and starts at the band's half width, within it and beyond.
TEST_F(PlatePathTest, TheBandNeverRunsOffThePlate) {
  int made = 0;
  int wound = 0;
  int refused = 0;
  const auto in_fresh_folder = [&](PlateParameters& p) {
    const std::filesystem::path fresh = folder / ("w" + std::to_string(++made));
    std::filesystem::create_directory(fresh);
    std::filesystem::current_path(fresh);
    host.dialog_host.boxes.clear();
    host.text = platform::fake::FakeTextWindow();
    const int status = run(p);
    std::filesystem::current_path(folder.path());
    return std::pair{status, fresh};
  };
  for (const float theta : {45.0f, -45.0f, 70.0f, -70.0f}) {
    for (const int iadv : {1, 2}) {
      for (const float start : {20.0f, 5.0f, 3.0f, 0.0f, -1.0f}) {
        PlateParameters wide = plate();
        wide.THETA = theta;
        wide.IADV = iadv;
        wide.WLREQ = 200;
        wide.PWID = 5000;
        wide.XSTART = start;
        const auto [wide_status, wide_folder] = in_fresh_folder(wide);
        const float half = wide.BWID / 2;
        if (start >= 0 && start < half) {
          // The first band's edge lies before the plate's end on any plate.
          EXPECT_EQ(wide_status, -1) << theta << " " << iadv << " " << start;
          EXPECT_FALSE(std::filesystem::exists(wide_folder / "PLATE.PAY"));
          continue;
        }
        ASSERT_EQ(wide_status, 1) << theta << " " << iadv << " " << start;
        const auto wide_reach = x_reach(PayoutRecords::read(wide_folder / "PLATE.PAY"));
        const double fits =
            start < 0 ? wide_reach[1] - wide_reach[0] + wide.BWID : wide_reach[1] + half;
        for (const double width : {fits - 1, fits + 1, fits + 200}) {
          SCOPED_TRACE(::testing::Message()
                       << theta << " " << iadv << " " << start << " " << width);
          PlateParameters p = wide;
          p.XSTART = start;
          p.PWID = static_cast<float>(width);
          const auto [status, fresh] = in_fresh_folder(p);
          EXPECT_EQ(status == 1, width > fits);
          if (status == 1) {
            ++wound;
            // As far as single precision places the points.
            const auto reach = x_reach(PayoutRecords::read(fresh / "PLATE.PAY"));
            EXPECT_GE(reach[0] - half, -1e-5 * width);
            EXPECT_LE(reach[1] + half, width * (1 + 1e-5));
          } else {
            ++refused;
            EXPECT_TRUE(boxed("Winding Is Too Long For The Plate, Generation Aborted"));
            EXPECT_TRUE(said("The band's edges reach from X "));
            EXPECT_FALSE(std::filesystem::exists(fresh / "PLATE.PAY"));
            EXPECT_FALSE(std::filesystem::exists(fresh / "PLATE.FIB"));
          }
        }
      }
    }
  }
  EXPECT_GT(wound, 0);
  EXPECT_GT(refused, 0);
}

TEST_F(PlatePathTest, AWindingLongerThanThePlateLeavesOnlyTheMandrel) {
  PlateParameters p = plate();
  p.PWID = 100;
  EXPECT_EQ(run(p), -1);
  EXPECT_TRUE(boxed("Winding Is Too Long For The Plate, Generation Aborted"));
  EXPECT_EQ(files(), (std::vector<std::string>{"PLATE.MND"}));
  EXPECT_FALSE(session.designs.formwiz.result_written);
}

TEST_F(PlatePathTest, HoopWindingTakesTwoPayoutFiles) {
  PlateParameters p = plate();
  p.THETA = 90;  // the fit ends at one band width a cycle
  host.files.queue(path_of("back.pay"));
  ASSERT_EQ(run(p), 1);
  EXPECT_EQ(p.IADV, 2);
  EXPECT_TRUE(boxed("Hoop Winding, 2 Payout Files Will Be Created"));
  EXPECT_TRUE(boxed("FIRST (OUTWARD) PATH IS:  PLATE.PAY"));
  EXPECT_EQ(files(), (std::vector<std::string>{"PLATE.FIB", "PLATE.MND", "PLATE.PAY", "back.FIB",
                                               "back.pay"}));
  const PayoutRecords out = PayoutRecords::read(folder / "PLATE.PAY");
  const PayoutRecords back = PayoutRecords::read(folder / "back.pay");
  for (const PayoutRecords* pay : {&out, &back}) {
    EXPECT_TRUE(pay->header[0].starts_with("    18"));
    EXPECT_EQ(numbers_of(pay->header[2])[0], 11);  // passes: circuits
    ASSERT_EQ(pay->count, 15);
    ASSERT_EQ(pay->records.size(), 15u);
  }
  // The return pass starts where the outward one ended.
  EXPECT_EQ(back.records.front().p, out.records.back().p);
  EXPECT_EQ(back.records.front().d, (Triple{0, 0, 1}));

  // Hoop winding with the angle on one face only is refused.
  host.dialog_host.boxes.clear();
  p = plate();
  p.THETA = 89.9f;
  p.IADV = 1;
  EXPECT_EQ(run(p, "one.par"), -1);
  for (std::string_view line :
       {"Wind angles on front and rear faces cannot", "be different when hoop winding.",
        "iadv parameter in the control file to 2.", "Program creation aborted."})
    EXPECT_TRUE(said(line)) << line;
  EXPECT_FALSE(std::filesystem::exists(folder / "ONE.PAY"));

  // A second file that cannot be made stops the run and takes the first
  // with it: the two passes are one winding.
  p = plate();
  p.THETA = 90;
  EXPECT_EQ(run(p, "again"), -1);  // the save dialog is cancelled
  EXPECT_TRUE(boxed("Error Opening 2nd .PAY File"));
  EXPECT_FALSE(std::filesystem::exists(folder / "AGAIN.PAY"));
  EXPECT_FALSE(std::filesystem::exists(folder / "AGAIN.MND"));
}

// The X of the points at the top of the edge (Y PHITE/2, Z 0), where every
// circuit of the outward pass begins, as long as the winding moves on along
// X one way.
std::vector<double> circuit_starts(const PayoutRecords& pay, const PlateParameters& p) {
  std::vector<double> x;
  for (const auto& r : pay.records) {
    if (std::fabs(r.p[1] - p.PHITE / 2) > 1e-3 || std::fabs(r.p[2]) > 1e-3) continue;
    if (x.size() >= 2 && (r.p[0] - x.back()) * (x[1] - x[0]) <= 0) break;
    x.push_back(r.p[0]);
  }
  return x;
}

// Each circuit moves the fibre on by a whole number n of band widths (the
// passes of the header), over the slot's faces and round its edges alike.
TEST_F(PlatePathTest, EachCircuitAdvancesAWholeNumberOfBandWidths) {
  const struct {
    float theta;
    int iadv;
    float pt;
  } cases[] = {{80, 2, 10}, {60, 1, 40},  {45, 2, 2},  {70, 1, 20},
               {75, 2, 30}, {-80, 2, 10}, {-60, 1, 40}};
  int made = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.theta << " " << c.iadv << " " << c.pt);
    const std::filesystem::path fresh = folder / ("case" + std::to_string(++made));
    std::filesystem::create_directory(fresh);
    std::filesystem::current_path(fresh);
    PlateParameters p = plate();
    p.THETA = c.theta;
    p.IADV = c.iadv;
    p.PT = c.pt;
    p.WLREQ = 300;
    p.PWID = 900;
    p.XSTART = 20;
    ASSERT_EQ(run(p), 1);
    const PayoutRecords pay = PayoutRecords::read(fresh / "PLATE.PAY");
    const double n = numbers_of(pay.header[2])[0];
    ASSERT_GE(n, 1);
    const std::vector<double> x = circuit_starts(pay, p);
    ASSERT_GE(x.size(), 3u);
    for (std::size_t i = 1; i < x.size(); ++i)
      EXPECT_NEAR(std::fabs(x[i] - x[i - 1]), n * p.BWID, 0.001 * p.BWID + 0.011) << i;
    std::filesystem::current_path(folder.path());
  }
}

// A negative angle winds the mirror image of the positive one over the
// very same stretch of the plate: the same circuits and points, the same Y
// and Z, X reflected in the middle of the positive winding's reach.
TEST_F(PlatePathTest, ANegativeAngleWindsTheMirrorImage) {
  const struct {
    float theta;
    int iadv;
    float wlreq;
  } cases[] = {{45, 2, 500}, {70, 2, 100}, {70, 1, 100}, {45, 1, 200}};
  int made = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.theta << " " << c.iadv);
    PayoutRecords wound[2];
    for (int sign : {0, 1}) {
      const std::filesystem::path fresh = folder / ("case" + std::to_string(++made));
      std::filesystem::create_directory(fresh);
      std::filesystem::current_path(fresh);
      PlateParameters p = plate();
      p.THETA = sign == 0 ? c.theta : -c.theta;
      p.IADV = c.iadv;
      p.WLREQ = c.wlreq;
      p.PWID = 900;
      p.XSTART = 20;
      ASSERT_EQ(run(p), 1);
      EXPECT_TRUE(boxed("Payout files(s) created"));
      wound[sign] = PayoutRecords::read(fresh / "PLATE.PAY");
      EXPECT_EQ(read_pay(session, kReadPayAll), 0);
      std::filesystem::current_path(folder.path());
    }
    const PayoutRecords& plus = wound[0];
    const PayoutRecords& minus = wound[1];
    EXPECT_EQ(minus.header[0].substr(0, 6), plus.header[0].substr(0, 6));
    const double n = numbers_of(minus.header[2])[0];
    EXPECT_EQ(n, numbers_of(plus.header[2])[0]);
    ASSERT_GE(n, 1);
    ASSERT_EQ(minus.count, plus.count);
    ASSERT_EQ(minus.records.size(), plus.records.size());
    // The positive winding starts at XSTART; both reach over one stretch.
    const auto reach = x_reach(plus);
    EXPECT_NEAR(reach[0], 20, 1e-3);
    const auto mirrored = x_reach(minus);
    EXPECT_NEAR(mirrored[0], reach[0], 0.02);
    EXPECT_NEAR(mirrored[1], reach[1], 0.02);
    for (std::size_t i = 0; i < plus.records.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(minus.records[i].p[0] + plus.records[i].p[0], reach[0] + reach[1], 0.02);
      EXPECT_NEAR(minus.records[i].p[1], plus.records[i].p[1], 1e-3);
      EXPECT_NEAR(minus.records[i].p[2], plus.records[i].p[2], 1e-3);
    }
  }
}

// The mandrel and the payout stand or fall together: when the payout cannot
// be saved, the files of the run before stay as they were.
TEST_F(PlatePathTest, APayoutThatCannotBeSavedTakesTheNewMandrelWithIt) {
  PlateParameters p = plate();
  ASSERT_EQ(run(p), 1);
  const auto before = testing::folder_snapshot(folder.path());
  host.disk.fill_after(folder.str(), static_cast<long long>(before.at("PLATE.MND").size()) + 2000);
  host.dialog_host.boxes.clear();
  p = plate();
  p.PWID = 400;  // a new mandrel
  EXPECT_EQ(run(p), -1);
  EXPECT_TRUE(boxed("Error writing to payout file PLATE.PAY"));
  EXPECT_FALSE(boxed("Payout files(s) created"));
  EXPECT_EQ(testing::folder_snapshot(folder.path()), before);
}

// A hoop winding's return pass that cannot be saved takes the outward pass
// and the new mandrel with it: the files of the run before stay as they were.
TEST_F(PlatePathTest, AHoopReturnPassThatCannotBeSavedTakesTheWholeRunWithIt) {
  PlateParameters p = plate();
  p.THETA = 90;
  host.files.queue(path_of("back.pay"));
  ASSERT_EQ(run(p), 1);
  const auto before = testing::folder_snapshot(folder.path());
  // Room for the mandrel and the outward pass, not for the return pass.
  long long room = 100;
  for (const char* name : {"PLATE.MND", "PLATE.PAY", "PLATE.FIB"})
    room += static_cast<long long>(before.at(name).size());
  host.disk.fill_after(folder.str(), room);
  host.dialog_host.boxes.clear();
  p = plate();
  p.THETA = 90;
  p.PWID = 400;  // a new mandrel
  host.files.queue(path_of("back.pay"));
  EXPECT_EQ(run(p), -1);
  EXPECT_TRUE(boxed("Error writing to payout file back.pay"));
  EXPECT_FALSE(boxed("Payout files(s) created"));
  EXPECT_EQ(testing::folder_snapshot(folder.path()), before);
}

// A return pass whose payout or fibre path file cannot be made (a folder
// stands in its place) is refused by that file's name, and the files of the
// run before stay as they were.
TEST_F(PlatePathTest, AReturnPassFileThatCannotBeMadeIsNamed) {
  const struct {
    const char* in_the_way;
    const char* message;
  } cases[] = {
      {"back.pay", "Error Opening 2nd .PAY File back.pay"},
      {"back.FIB", "Error Opening 2nd .FIB File back.FIB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in_the_way);
    std::filesystem::create_directory(folder / c.in_the_way);
    const auto before = testing::folder_snapshot(folder.path());
    host.dialog_host.boxes.clear();
    PlateParameters p = plate();
    p.THETA = 90;
    host.files.queue(path_of("back.pay"));
    EXPECT_EQ(run(p), -1);
    EXPECT_TRUE(boxed(c.message));
    EXPECT_FALSE(boxed("Payout files(s) created"));
    EXPECT_EQ(testing::folder_snapshot(folder.path()), before);
    std::filesystem::remove(folder / c.in_the_way);
  }
}

// A winding of more points than a payout holds is refused before anything
// is written: 1316 circuits of 38 points each way, two half turns of 19 and
// the start make 100055.
TEST_F(PlatePathTest, AWindingOverThePayoutLimitWritesNothing) {
  PlateParameters p = plate();
  p.NPT = 19;
  p.THETA = 45;
  p.PT = 0;
  p.PWID = 300000;
  p.WLREQ = 262950;  // 1316 circuits a pass at 200 a circuit
  EXPECT_EQ(run(p), -1);
  EXPECT_TRUE(said("Too many payout points for one plate winding: 100055 (at most 99999)"));
  EXPECT_TRUE(files().empty());
}

}  // namespace
}  // namespace wyndra
