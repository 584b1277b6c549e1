/*
 * Checks the profile view by drawing on a fake host's canvas and reading back the items it
 * recorded, so no real window is needed. A test fills the mandrel tables and flags in the session,
 * calls set_profile_view, DRWPNT or a paint function, then compares pens, texts and device points.
 * set_profile_view fixes the mapping from world to device, which is why the tests that call DRWPNT
 * for its drawing call it first. Later tests cover the small drawing primitives, a complete
 * drawing against a stored list, and the reporting of rows that cannot be expanded.
 */
#include "graphics/profile_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/pick_request.h"
#include "base/session.h"
#include "graphics/drawing_primitives.h"
#include "graphics/profile_paint.h"
#include "platform/fake/fake_host.h"
#include "shell/startup.h"

namespace wyndra {
namespace {

using platform::CanvasItem;
using platform::PenStyle;
using platform::rgb;

// Lines are found by exact colour, so these values must equal the pens the view itself uses: red
// for the profile and grey for the axis.
constexpr platform::Colour kRed = rgb(255, 0, 0);
constexpr platform::Colour kBlue = rgb(0, 0, 255);
constexpr platform::Colour kGrey = rgb(128, 128, 128);

class ProfileViewTest : public ::testing::Test {
 protected:
  // A new fixture is built for each test, so flags and tables set in one test do not carry over to
  // the next.
  ProfileViewTest() {
    startup_init(session);
    set_client(1000, 500);
  }
  void set_client(int width, int height) {
    session.program.window.client_rect = {0, 0, width, height};
  }
  // Copies rows over the start of each table without growing it, so the tables must have room for
  // them. Older rows beyond the new count stay in place, and only the counts end the tables.
  // Leaving out the envelope sets its count to 0.
  void rows(std::vector<ProfileRow> profile, std::vector<ProfileRow> envelope = {}) {
    auto& m = session.mandrel;
    std::copy(profile.begin(), profile.end(), m.MAN.begin());
    m.NOPNT = static_cast<int>(profile.size());
    std::copy(envelope.begin(), envelope.end(), m.envelope_profile.begin());
    m.envelope_count = static_cast<int>(envelope.size());
  }
  const std::vector<CanvasItem>& items() { return host.window.canvas().items(); }
  // Keeps the drawing order, which the tests rely on when they index the result. The pointers
  // refer to the canvas's own list, so use them before anything more is drawn or cleared.
  std::vector<const CanvasItem*> lines_in(platform::Colour colour) {
    std::vector<const CanvasItem*> out;
    for (const auto& item : items())
      if (item.kind == CanvasItem::Kind::polyline && item.pen == colour) out.push_back(&item);
    return out;
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const auto& item : items())
      if (item.kind == CanvasItem::Kind::text) out.push_back(item.text);
    return out;
  }
  // The device point of a world point under the mapping in force.
  platform::Point device(double x, double y) {
    return host.window.canvas().to_device(logical_units(x), logical_units(y));
  }

  // The session is built on the host, so the host must be declared first; it is then also
  // destroyed last.
  platform::fake::FakeHost host;
  Session session{host};
};

// The window of the view, from the extent of the tables (client 1000 x 500:
// aspect 0.5).
TEST_F(ProfileViewTest, FramesTheTablesInTheClientArea) {
  struct Case {
    const char* what;
    std::vector<ProfileRow> profile;
    std::vector<ProfileRow> envelope;
    int symmetry;
    std::array<double, 2> x_window;
    std::array<double, 2> y_window;
  } cases[] = {
      // H = 0.6 L = 60 and a H = 30 > 1.2 Rmax = 12: the length decides.
      {"length decides", {{0, 10}, {100, 10}}, {}, 0, {-10, 110}, {-30, 30}},
      // H = 6, Rm = 120: the radius decides, x = C -+ Rm / a.
      {"radius decides", {{0, 100}, {10, 100}}, {}, 0, {-235, 245}, {-120, 120}},
      // Twice the length about the first point, or about the last.
      {"symmetric about X-", {{0, 10}, {100, 10}}, {}, 1, {-120, 120}, {-60, 60}},
      {"symmetric about X+", {{0, 10}, {100, 10}}, {}, 2, {-20, 220}, {-60, 60}},
      // The envelope widens the extent: L = 120, Rm = 24.
      {"envelope wider", {{0, 10}, {100, 10}}, {{-10, 0}, {110, 20}}, 0, {-22, 122}, {-36, 36}},
      // Framed from the envelope's first and last X alone.
      {"envelope only", {}, {{-20, 0}, {120, 30}}, 0, {-34, 134}, {-42, 42}},
      // One row on the axis: no length, no radius, a window of 1 unit.
      {"one row on the axis", {{0, 0}}, {}, 0, {-2, 2}, {-1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    rows(c.profile, c.envelope);
    session.mandrel.symmetry_flag = c.symmetry;
    // The canvas keeps adding items, so without this the axis of the case before would be counted
    // too.
    host.window.canvas().clear();
    std::array<double, 2> x{}, y{};
    // A value the call does not return here, so a status of 0 proves that it was written.
    int status = 7;
    set_profile_view(session, x, y, status);
    ASSERT_EQ(status, 0);
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(x[i], c.x_window[i], 1e-9);
      EXPECT_NEAR(y[i], c.y_window[i], 1e-9);
    }
    // The grey dash-dotted axis covers 96 % of the width, at mid height.
    const auto axis = lines_in(kGrey);
    ASSERT_EQ(axis.size(), 1u);
    EXPECT_EQ(axis[0]->pen_style, PenStyle::dash_dot);
    // 96 % of 1000 is 960, which leaves 20 pixels at each side; the height 500 halves to 250.
    EXPECT_EQ(axis[0]->points, (std::vector<platform::Point>{{20, 250}, {980, 250}}));
  }
}

TEST_F(ProfileViewTest, NothingToFrameSetsNothingUp) {
  struct Case {
    const char* what;
    int rows;
    int width;
    int height;
  } cases[] = {{"no tables", 0, 1000, 500}, {"no width", 2, 0, 500}, {"no height", 2, 1000, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    rows(std::vector<ProfileRow>(static_cast<std::size_t>(c.rows), {1, 1}));
    set_client(c.width, c.height);
    session.program.display_mode = 1;
    // Recognisable values, to show that a refused call leaves the caller's x window as it was.
    std::array<double, 2> x{5, 6}, y{7, 8};
    int status = 0;
    set_profile_view(session, x, y, status);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(x, (std::array<double, 2>{5, 6}));
    paint_profile_view(session);
    // The canvas is not cleared between cases, so one stray item would fail this case and those
    // after it.
    EXPECT_TRUE(items().empty());
  }
}

TEST_F(ProfileViewTest, PointsAreLabelledByTheirNumbers) {
  std::array<double, 2> x{}, y{};
  int status = 0;
  rows({{0, 10}, {100, 10}});
  set_profile_view(session, x, y, status);
  // X and R in pairs: four points at X 0, 20, 40 and 60, all at radius 10.
  const std::vector<float> points{0, 10, 20, 10, 40, 10, 60, 10};
  struct Case {
    std::vector<int> map;
    std::vector<std::string> labels;
  } cases[] = {
      {{-1}, {"1", "2", "3", "4"}},
      {{99, 0, 1000, -3}, {"99", "***"}},
  };
  for (const auto& c : cases) {
    host.window.canvas().clear();
    DRWPNT(session, 1, 1, 0, kRed, kGrey, points, 4, 2, c.map);
    EXPECT_EQ(texts(), c.labels);
  }
  // Labels stand centred on the point, above it, in the text colour.
  const CanvasItem& label = items().back();
  EXPECT_EQ(label.align, platform::TextAlign::bottom_centre);
  EXPECT_EQ(label.pen, kGrey);
  EXPECT_EQ(label.points[0], device(40, 10));
}

TEST_F(ProfileViewTest, StrideAndMirrorChooseTheLines) {
  std::array<double, 2> x{}, y{};
  int status = 0;
  rows({{0, 10}, {100, 10}});
  set_profile_view(session, x, y, status);
  // Stride 4: X and R first of each four; three points make two segments.
  const std::vector<float> rows4{0, 10, 9, 9, 50, 20, 9, 9, 100, 10, 9, 9};
  struct Case {
    int mirror;
    int radial;
    std::size_t segments;
    platform::Point station_end;  // where the first station line ends
  } cases[] = {{0, 0, 2, {}}, {1, 0, 4, {}}, {0, 1, 5, device(0, 0)}, {1, 1, 7, device(0, -10)}};
  for (const auto& c : cases) {
    host.window.canvas().clear();
    DRWPNT(session, c.mirror, 0, c.radial, kRed, kGrey, rows4, 3, 4, {});
    const auto red = lines_in(kRed);
    ASSERT_EQ(red.size(), c.segments);
    EXPECT_EQ(red[0]->points, (std::vector<platform::Point>{device(0, 10), device(50, 20)}));
    if (c.radial) {
      // The three station lines are drawn last, so the first of them is third from the end: index
      // 2 of 5, or 4 of 7.
      const auto& station = red[red.size() - 3]->points;
      EXPECT_EQ(station, (std::vector<platform::Point>{device(0, 10), c.station_end}));
    }
  }
}

TEST_F(ProfileViewTest, AStrideOtherThanTwoOrFourStopsTheRun) {
  const std::vector<float> points{0, 10, 1, 100, 10, 1};
  // The call ends the process, so the test framework runs it in a child process and checks for
  // exit code 3. The empty pattern accepts whatever is written to the error stream.
  EXPECT_EXIT(DRWPNT(session, 1, 0, 0, kRed, kGrey, points, 2, 3, {}), ::testing::ExitedWithCode(3),
              "");
}

TEST_F(ProfileViewTest, ASpineIsDrawnWithoutItsMirrorButWithItsStations) {
  // The middle radius is negative on purpose: a spine may cross the axis, and its point must be
  // drawn on its own side, with the station line coming back to 0.
  rows({{0, 10}, {100, -20}, {200, 5}});
  session.mandrel.spine_mandrel = 1;
  session.mandrel.draw_expanded = 1;
  paint_profile_view(session);
  const auto red = lines_in(kRed);
  // Two profile segments and three station lines to the axis.
  ASSERT_EQ(red.size(), 5u);
  EXPECT_EQ(red[2]->points, (std::vector<platform::Point>{device(0, 10), device(0, 0)}));
  EXPECT_EQ(red[3]->points, (std::vector<platform::Point>{device(100, -20), device(100, 0)}));
}

TEST_F(ProfileViewTest, PrimitivesDrawAsTheirCallersExpect) {
  auto& canvas = host.window.canvas();
  // Of the styles tried, 2 and 4 alone give a broken line; the others, 7 included, fall back to
  // solid.
  for (const auto& [style, drawn] : std::vector<std::pair<int, PenStyle>>{{0, PenStyle::solid},
                                                                          {1, PenStyle::solid},
                                                                          {2, PenStyle::dash},
                                                                          {3, PenStyle::solid},
                                                                          {4, PenStyle::dash_dot},
                                                                          {7, PenStyle::solid}}) {
    select_pen(session, style, kBlue);
    canvas.move_to(0, 0);
    canvas.line_to(1000, 1000);
    EXPECT_EQ(canvas.items().back().pen_style, drawn) << "style " << style;
  }
  // Drops the lines drawn for the pen styles, so that the markers are items 0 and 1.
  canvas.clear();
  draw_square_marker(session, kBlue, 10, 20, 2, 1);
  draw_square_marker(session, kBlue, 10, 20, 2, 2);
  ASSERT_EQ(canvas.items().size(), 2u);
  EXPECT_EQ(canvas.items()[0].points, canvas.items()[1].points);
  EXPECT_TRUE(canvas.items()[0].filled);
  EXPECT_EQ(canvas.items()[0].fill, kBlue);
  // The first corner lies one size below the centre on both axes: (10 - 2) and (20 - 2), times
  // 1000 logical units, give 8000 and 18000.
  EXPECT_EQ(canvas.items()[0].points[0], canvas.to_device(8000, 18000));

  EXPECT_EQ(set_pick_request(169, 4), (PickRequest{169, 1, 4, 0, 0, 0, 0, 0}));
  EXPECT_EQ(clear_pick_request(), PickRequest{});
  int count = 4;
  set_text_red(session, count);
  // The counter is passed by reference and goes up by one with the call.
  EXPECT_EQ(count, 5);
  EXPECT_EQ(canvas.text_colour(), kRed);

  int invalidated = 0;
  canvas.on_invalidate = [&] { ++invalidated; };
  redraw_main_window(session);
  EXPECT_EQ(invalidated, 1);
}

// The drawing list of a sample mandrel, one line per item: kind, pen, style,
// device points, text.
std::string drawing_list(const std::vector<CanvasItem>& items) {
  std::ostringstream out;
  for (const auto& item : items) {
    // Whatever is not text is written as a line. Only the pen is in hexadecimal; the style is the
    // number of its enumerator, so reordering PenStyle changes the stored list.
    out << (item.kind == CanvasItem::Kind::text ? "text" : "line") << ' ' << std::hex << item.pen
        << std::dec << ' ' << static_cast<int>(item.pen_style);
    for (const auto& p : item.points) out << ' ' << p.x << ',' << p.y;
    if (!item.text.empty()) out << " \"" << item.text << '"';
    out << '\n';
  }
  return out.str();
}

TEST_F(ProfileViewTest, SampleMandrelDrawsItsGoldenList) {
  // A vessel half: a shoulder arc of 4 extra points, symmetric about X+,
  // with its envelope; labels on.
  rows({{0, 0, 0, 0}, {0.5f, 30, 4, 40}, {40, 50, 0, 0}, {150, 50, 0, 0}},
       {{-20, 0}, {-10, 70}, {150, 70}});
  session.mandrel.symmetry_flag = 2;
  session.mandrel.draw_expanded = 1;
  session.mandrel.show_point_labels = 1;
  set_client(800, 400);
  session.program.display_mode = 1;
  paint_display_mode(session);
  const std::filesystem::path golden =
      std::filesystem::path(WYNDRA_TEST_DATA_DIR) / "graphics" / "profile_view.txt";
  std::ifstream in(golden);
  std::stringstream expected;
  // If the file cannot be opened, the expected text stays empty and the comparison fails with the
  // whole list shown.
  expected << in.rdbuf();
  // The lists are compared as one string, so a change in drawing order or a shift of one pixel
  // fails as well.
  EXPECT_EQ(drawing_list(items()), expected.str());
}

TEST_F(ProfileViewTest, ExpansionFaultsAreWrittenOnceForEachChange) {
  // The fit radius is smaller than half the chord: no arc fits.
  rows({{0, 10, 3, 1}, {100, 10, 0, 0}});
  session.program.display_mode = 1;
  const auto fault_lines = [&] {
    const auto lines = host.text.lines();
    return std::count(lines.begin(), lines.end(), "Radius too small, input ignored");
  };
  paint_display_mode(session);
  // The rows are the same as in the first paint, so this repaint must not write the message again.
  paint_display_mode(session);
  EXPECT_EQ(fault_lines(), 1);
  // Still far below 50, so the fault remains, but the changed row is reported afresh.
  session.mandrel.MAN[0].fit_radius = 2;
  paint_display_mode(session);
  EXPECT_EQ(fault_lines(), 2);
  // The fault goes to the text output only; painting must not open a message box.
  EXPECT_TRUE(host.dialog_host.boxes.empty());
}

}  // namespace
}  // namespace wyndra
