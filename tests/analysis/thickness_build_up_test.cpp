#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "analysis/thickness/point_records.h"
#include "base/edit_format.h"
#include "base/free_form.h"
#include "graphics/drawing_primitives.h"
#include "graphics/profile_view.h"
#include "thickness_fixture.h"

namespace wyndra {
namespace {

using testing::kPi;

class ThicknessBuildUpTest : public testing::ThicknessTest {
 protected:
  // The records of the scratch file the build-up left.
  std::vector<std::string> scratch_lines() {
    ScratchTextFile& scratch = session.analysis.thickness_scratch;
    std::vector<std::string> lines;
    if (!scratch.rewind()) return lines;
    for (std::string line; scratch.read_line(line) == 1;) lines.push_back(line);
    return lines;
  }
  std::vector<PointRecord> scratch_points() {
    const auto lines = scratch_lines();
    std::vector<PointRecord> points;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i)
      points.push_back(read_point_fields(lines[i]).value());
    return points;
  }
  double path_length() {
    const PayoutState& p = session.payout;
    double length = 0;
    for (int i = 1; i < p.circuit_table[1].count; ++i) {
      const Vec3& a = p.path_xyz[static_cast<std::size_t>(i)];
      const Vec3& b = p.path_xyz[static_cast<std::size_t>(i) + 1];
      length += std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
    }
    return length;
  }
};

// A helix on a cylinder covers it in N = round(2 pi R cos a / BW) cycles,
// each laying the band twice: the thickness N BW t0 / (pi R cos a) is
// about two plies everywhere.
TEST_F(ThicknessBuildUpTest, HelixOnACylinderNeedsTheCyclesThatCoverItTwice) {
  struct Case {
    double radius, angle, band_width, ply;
  } cases[] = {{50, 60, 5, 0.5}, {50, 30, 8, 0.25}, {120, 45, 10, 0.4}, {80, 75, 3, 0.2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    cylinder(c.radius);
    helix(c.radius, c.angle);
    answer_options({kThkWriteThk}, {{kThkBandWidth, format_real("(G0)", c.band_width).value()},
                                    {kThkPlyThickness, format_real("(G0)", c.ply).value()}});
    host.dialog_host.boxes.clear();
    ASSERT_EQ(build_up(), 0);
    EXPECT_EQ(flags[0], 1);
    const double q = c.radius * std::cos(c.angle * kPi / 180.0);
    const int passes = static_cast<int>(std::lround(2 * kPi * q / c.band_width));
    const double t_min = passes * c.band_width * c.ply / (kPi * q);
    EXPECT_EQ(session.payout.no_passes, passes);
    EXPECT_FLOAT_EQ(session.payout.band_width, static_cast<float>(c.band_width));
    EXPECT_NEAR(session.payout.build_up.circuit_fibre_length, 2 * path_length(), 1e-9);
    EXPECT_NEAR(t_min / c.ply, 2.0, 0.2);

    host.files.queue(path("CYL.THK"));
    int status = 99;
    write_thickness_files(session, flags[0], flags[1], flags[2], status);
    ASSERT_EQ(status, 0);
    const auto thk = lines_of("CYL.THK");
    ASSERT_EQ(thk.size(), session.payout.circuit_table[1].count + 4u);
    for (std::size_t i = 4; i < thk.size(); ++i)
      EXPECT_NEAR(read_point_fields(thk[i])->value, t_min, 2e-3 * t_min) << thk[i];

    // The summary: cycles, band width, thickness, N and the fibre length.
    ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
    const std::string& summary = host.dialog_host.boxes[0].text;
    const double cycles = 2 * kPi * q / c.band_width;
    EXPECT_EQ(summary.substr(0, summary.find("Total")),
              format_real("(F5.1)", cycles).value() + " cycles needed for complete coverage.\n" +
                  "Band width is" + format_real("(F8.2)", c.band_width).value() + "\n" +
                  "Minimum layer thickness =" + format_real("(F8.2)", t_min).value() + "\n" +
                  "Number of cycles=" + format_int("(I5)", passes).value());
    double total = 0;
    ASSERT_EQ(parse_free_form(summary.substr(summary.find('=', summary.find("Total")) + 1), total),
              ReadStatus::ok);
    EXPECT_NEAR(total, passes * 2 * path_length(), 1e-4 * total);
  }
}

TEST_F(ThicknessBuildUpTest, CompletePathsAreOnePassWithNoDialogPlotOrFile) {
  cylinder(50);
  helix(50, 60);
  for (int type : {13, 47}) {
    session.program.winding_type = type;
    session.payout.no_passes = 9;
    const auto drawn = items().size();
    EXPECT_EQ(build_up(), 0);
    EXPECT_EQ(session.payout.no_passes, 1);
    EXPECT_EQ(flags[0] + flags[1] + flags[2], 0);
    EXPECT_NEAR(session.payout.build_up.circuit_fibre_length, 2 * path_length(), 1e-9);
    EXPECT_EQ(items().size(), drawn);
  }
  EXPECT_TRUE(host.dialog_host.shown.empty());
  EXPECT_TRUE(host.dialog_host.boxes.empty());
  EXPECT_FALSE(scratch_left());
}

// Called from a design: nothing shown or written, the results all the same.
TEST_F(ThicknessBuildUpTest, RunWithoutTheDialogWritesNothingAndSetsTheResults) {
  for (const bool inch : {false, true}) {
    SCOPED_TRACE(inch);
    session.program.inch_units = inch;
    cylinder(50);
    helix(50, 60);
    session.payout.band_width = 4;
    session.payout.build_up.ply_thickness = 0.5f;
    const auto drawn = items().size();
    EXPECT_EQ(build_up(0, 0), 0);
    EXPECT_EQ(flags[0] + flags[1] + flags[2], 0);
    EXPECT_EQ(session.payout.no_passes, static_cast<int>(std::lround(2 * kPi * 25 / 4)));
    EXPECT_EQ(session.payout.band_width, 4.0f);
    EXPECT_NEAR(session.payout.build_up.circuit_fibre_length, 2 * path_length(), 1e-9);
    EXPECT_EQ(session.payout.build_up.clearance, inch ? 2.0f : 50.0f);
    EXPECT_EQ(items().size(), drawn);
    EXPECT_TRUE(host.dialog_host.shown.empty());
    EXPECT_TRUE(host.dialog_host.boxes.empty());
    EXPECT_FALSE(scratch_left());
  }
  // Interactive, but told to show no dialog: plot and summary, no files.
  EXPECT_EQ(build_up(1, 1), 0);
  EXPECT_TRUE(host.dialog_host.shown.empty());
  EXPECT_EQ(host.dialog_host.boxes.size(), 1u);
  EXPECT_FALSE(scratch_left());
}

// A band width never set would make the cycles infinite: the default
// width stands in for it.
TEST_F(ThicknessBuildUpTest, BandWidthNotSetTakesTheDefaultWidth) {
  struct Case {
    bool inch;
    float width;
  } cases[] = {{false, 5.0f}, {true, 0.2f}};
  for (const Case& c : cases) {
    session.program.inch_units = c.inch;
    cylinder(50);
    helix(50, 60);
    session.payout.band_width = 0;
    session.payout.build_up.band_width = 0;
    EXPECT_EQ(build_up(0, 0), 0);
    EXPECT_EQ(session.payout.band_width, c.width);
    EXPECT_EQ(session.payout.no_passes, static_cast<int>(std::lround(2 * kPi * 25 / c.width)));
  }
}

// Within 7 degrees of the hoop the winding angle says little: q comes from
// the axial share of the path's length at the next point that moves along
// the axis.
TEST_F(ThicknessBuildUpTest, NearHoopPointsTakeTheAxialShareOfThePath) {
  cylinder(50);
  std::vector<Vec3> points;
  for (int i = 0; i < 3; ++i)
    points.push_back({10, 50 * std::sin(0.1 * i), 50 * std::cos(0.1 * i)});
  for (const Vec3& p : helix_points(50, 60, 10, 20, 2.0))
    points.push_back({p[0], 50 * std::sin(0.2 + std::asin(p[1] / 50)),
                      50 * std::cos(0.2 + std::asin(p[1] / 50))});
  points.erase(points.begin() + 3);  // the helix's first point is the last hoop point
  set_path(points, {0, 1, 0});
  answer_options({kThkWriteThk});
  ASSERT_EQ(build_up(), 0);
  const auto records = scratch_points();
  ASSERT_EQ(records.size(), points.size());
  const auto length = [&](int a, int b) {
    const Vec3& p = points[static_cast<std::size_t>(a)];
    const Vec3& q = points[static_cast<std::size_t>(b)];
    return std::hypot(q[0] - p[0], q[1] - p[1], q[2] - p[2]);
  };
  // Point 3 (index 2) is the first whose neighbours move along X.
  const double share = (points[3][0] - points[2][0]) / (length(1, 2) + length(2, 3));
  for (int i = 0; i < 3; ++i) {
    EXPECT_GT(records[static_cast<std::size_t>(i)].angle, 83.0);
    EXPECT_NEAR(records[static_cast<std::size_t>(i)].value, 50 * share, 1e-4);
  }
  EXPECT_NEAR(records[5].value, 25.0, 0.01);
}

// On a cone wound along its meridians q = R runs from 5 to 100: the plot
// shows at most a tenfold range, the records the whole.
TEST_F(ThicknessBuildUpTest, PlotShowsATenfoldRangeAndRecordsTheWhole) {
  MandrelState& m = session.mandrel;
  m.MAN[0] = {0, 5, 0, 0};
  m.MAN[1] = {100, 100, 0, 0};
  m.NOPNT = 2;
  std::vector<Vec3> points;
  for (int i = 0; i <= 50; ++i) points.push_back({2.0 * i, 0, 5 + 0.95 * 2.0 * i});
  set_path(points, {1, 0, 0.95});
  answer_options({kThkWriteThk});
  ASSERT_EQ(build_up(), 0);
  const auto records = scratch_points();
  EXPECT_NEAR(records.front().value, 5.0, 1e-4);
  EXPECT_NEAR(records.back().value, 100.0, 1e-4);

  std::array<double, 2> x_window{};
  std::array<double, 2> y_window{};
  int status = 0;
  set_profile_view(session, x_window, y_window, status);
  const double h = (y_window[1] - y_window[0]) / 2;
  const auto& canvas = host.window.canvas();
  const int top = canvas.to_device(0, logical_units(y_window[0] + 0.05 * h + 0.9 * h)).y;
  // Device Y grows downward: the points with q up to a tenth of the largest
  // (5, 6.9 and 8.8) all stand at the top, none above it.
  std::set<int> at_top;
  int highest = INT_MAX;
  for (const auto& item : items()) {
    if (item.kind != platform::CanvasItem::Kind::polyline ||
        item.pen != session.graphics.path_colour)
      continue;
    for (const auto& p : item.points) {
      highest = std::min(highest, p.y);
      if (p.y == top) at_top.insert(p.x);
    }
  }
  EXPECT_EQ(highest, top);
  EXPECT_EQ(at_top.size(), 3u);
}

TEST_F(ThicknessBuildUpTest, PointOffTheProfileIsLoggedAndEndsTheCommand) {
  cylinder(50);
  auto points = helix_points(50, 60, 10, 80, 2.0);
  points[7][0] = 150;
  set_path(points, helix_start(60));
  session.payout.no_passes = 77;
  answer_options({kThkWriteThk});
  EXPECT_EQ(build_up(), -1);
  const auto log = log_lines();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], " STOP 20 BILDUP : FIBRE POINT NOT ON MANDREL");
  EXPECT_EQ(log.back().substr(0, 14), " L1,FIBPOS(L1)");
  int number = 0;
  double x = 0;
  ASSERT_EQ(parse_free_form(log.back().substr(14), number, x), ReadStatus::ok);
  EXPECT_EQ(number, 8);
  EXPECT_EQ(x, 150.0);
  EXPECT_EQ(session.payout.no_passes, 77);
  EXPECT_EQ(flags[0], 0);
  EXPECT_FALSE(scratch_left());
}

// A scratch file that cannot be made or written fails the build-up with a
// message; no_passes is not left half set.
TEST_F(ThicknessBuildUpTest, ScratchFileThatCannotBeWrittenFailsWithAMessage) {
  const std::function<void()> faults[] = {
      [this] { host.disk.make_read_only(scratch_dir()); },
      [this] { host.disk.fill_after(scratch_dir(), 300); },
  };
  int folder_number = 0;
  for (const auto& fault : faults) {
    use_scratch_dir("tmp" + std::to_string(++folder_number));
    cylinder(50);
    helix(50, 60);
    fault();
    session.payout.no_passes = 77;
    host.dialog_host.boxes.clear();
    answer_options({kThkWriteThk});
    EXPECT_EQ(build_up(), -1);
    EXPECT_EQ(session.payout.no_passes, 77);
    EXPECT_EQ(flags[0], 0);
    EXPECT_EQ(boxes(),
              std::vector<std::string>{"Error writing thickness file (its scratch file in " +
                                       scratch_dir() + ")"});
    EXPECT_FALSE(scratch_left());
  }
}

// A band so wide that the path covers the mandrel in less than half a cycle
// would make a payout of no cycles, one so narrow a payout of more cycles
// than its file holds: either is refused by its name, typed in the dialog or
// set by the design that calls the build-up, and nothing is left.
TEST_F(ThicknessBuildUpTest, ABandTooWideOrTooNarrowForAPayoutIsRefusedByName) {
  struct Case {
    const char* typed;  // in the dialog; else set by the caller
    float width;
  } cases[] = {{"1e30", 0},
               {"400", 0},
               {nullptr, 1e30f},
               {nullptr, 400},
               {nullptr, std::numeric_limits<float>::infinity()},
               // so narrow that it needs more cycles than a payout file holds
               {nullptr, 1e-3f},
               {nullptr, 1e-30f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed ? c.typed : std::to_string(c.width));
    cylinder(50);
    helix(50, 60);  // q = 25: 2 pi q / BW is 0.39 cycles at 400
    session.payout.no_passes = 77;
    host.dialog_host.boxes.clear();
    int status = 0;
    if (c.typed) {
      answer_options({kThkWriteThk}, {{kThkBandWidth, c.typed}});
      status = build_up();
    } else {
      session.payout.band_width = c.width;
      status = build_up(0, 0);
    }
    EXPECT_LT(status, 0);
    EXPECT_EQ(session.payout.no_passes, 77);
    ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
    EXPECT_TRUE(host.dialog_host.boxes[0].text.starts_with("Band-Width (BW)"))
        << host.dialog_host.boxes[0].text;
    EXPECT_FALSE(scratch_left());
  }
}

// A path on the axis has no coverage radius: no cycles can be worked out.
TEST_F(ThicknessBuildUpTest, PathWithNoCoverageRadiusFailsWithAMessage) {
  MandrelState& m = session.mandrel;
  m.MAN[0] = {0, 0, 0, 0};
  m.MAN[1] = {100, 0, 0, 0};
  m.NOPNT = 2;
  std::vector<Vec3> points;
  for (int i = 1; i < 10; ++i) points.push_back({10.0 * i, 0, 0});
  set_path(points, {1, 0, 0});
  session.payout.no_passes = 77;
  answer_options({kThkWriteThk});
  EXPECT_EQ(build_up(), -1);
  EXPECT_EQ(session.payout.no_passes, 77);
  ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
  EXPECT_NE(host.dialog_host.boxes[0].text.find("no coverage radius"), std::string::npos);
  EXPECT_FALSE(scratch_left());
}

}  // namespace
}  // namespace wyndra
