#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>

#include "../../support/started_program.h"
#include "../../support/text_lines.h"
#include "../design_bench.h"
#include "base/header_variables.h"
#include "designs/shaped/cam/cam_hoop.h"
#include "designs/shaped/cam/cam_section.h"
#include "mandrel/mandrel_reader.h"

namespace wyndra {
namespace {

using testing::ScratchFolder;
using testing::StartedProgram;
using testing::text_lines;

constexpr int kCamMenu = 326;

// Circles (0, 0) radius 50 and (100, 0) radius 20, length 200 about 0,
// clearance 10, 36 points a turn.
std::string cam_file(const std::string& tag = "cam01", const std::string& r1 = "50",
                     const std::string& n = "36", const std::string& order = "first") {
  const std::string big = "0\n0\n" + r1 + "\n";
  const std::string small = "100\n0\n20\n";
  return tag + "\n" + (order == "first" ? big + small : small + big) + "200\n0\n10\n" + n +
         "\n6.5\n1\n";
}

double cross_z(const std::array<double, 2>& a, const std::array<double, 2>& b,
               const std::array<double, 2>& c) {
  return (b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0]);
}

// The outline is convex, counter-clockwise, through the outer tangent
// points, the same whichever circle is given first.
TEST(CamSection, OutlineIsTheConvexHullOfTheCircles) {
  CamValues v;
  v.centre1 = {0, 0};
  v.radius1 = 50;
  v.centre2 = {100, 0};
  v.radius2 = 20;
  v.clearance = 10;
  CamOutline first;
  ASSERT_TRUE(cam_outline(v, first));
  for (int k = 0; k < kCamOutlinePoints; ++k) {
    const auto& a = first.point[static_cast<std::size_t>(k)];
    const auto& b = first.point[static_cast<std::size_t>((k + 1) % kCamOutlinePoints)];
    const auto& c = first.point[static_cast<std::size_t>((k + 2) % kCamOutlinePoints)];
    EXPECT_GE(cross_z(a, b, c), -1e-9) << k;
  }
  // Leftmost point of the big circle and rightmost of the small are on it.
  double least_x = 1e9, most_x = -1e9;
  for (const auto& p : first.point) {
    least_x = std::min(least_x, p[0]);
    most_x = std::max(most_x, p[0]);
  }
  EXPECT_NEAR(least_x, -50, 0.5);
  EXPECT_NEAR(most_x, 120, 0.5);
  // Points 20 and 1 start the tangent stretches: e = 30, d = 100.
  EXPECT_NEAR(first.point[19][0], 15, 1e-9);
  EXPECT_NEAR(std::hypot(first.envelope[0][0], first.envelope[0][1]), 60, 1e-9);

  std::swap(v.centre1, v.centre2);
  std::swap(v.radius1, v.radius2);
  CamOutline swapped;
  ASSERT_TRUE(cam_outline(v, swapped));
  for (int k = 0; k < kCamOutlinePoints; ++k)
    for (int i = 0; i < 2; ++i)
      EXPECT_NEAR(swapped.point[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)],
                  first.point[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)], 1e-9);
}

// Whichever way the small circle lies from the big one, both arcs are the
// outer ones: the outline stays convex and counter-clockwise.
TEST(CamSection, OuterArcsInEveryPosition) {
  struct Case {
    std::array<double, 2> small_centre;
    double small_radius;
  };
  const Case cases[] = {
      {{100, 0}, 20}, {{-100, 0}, 20}, {{0, 100}, 20},   {{0, -100}, 20},
      {{-70, 70}, 5}, {{60, -80}, 45}, {{30, 40}, 49.9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.small_centre[0] << "," << c.small_centre[1]);
    CamValues v;
    v.centre1 = {0, 0};
    v.radius1 = 50;
    v.centre2 = c.small_centre;
    v.radius2 = c.small_radius;
    v.clearance = 10;
    CamOutline outline;
    ASSERT_TRUE(cam_outline(v, outline));
    for (int k = 0; k < kCamOutlinePoints; ++k) {
      const auto& a = outline.point[static_cast<std::size_t>(k)];
      const auto& b = outline.point[static_cast<std::size_t>((k + 1) % kCamOutlinePoints)];
      const auto& n = outline.point[static_cast<std::size_t>((k + 2) % kCamOutlinePoints)];
      EXPECT_GE(cross_z(a, b, n), -1e-9) << k;
    }
  }
}

TEST(CamSection, ImpossibleCirclesAreRefused) {
  struct Case {
    const char* what;
    double r1, x2, r2;
    bool ok;
  };
  const Case cases[] = {
      {"tiny radius", 0.0005, 100, 20, false}, {"same centre", 50, 0.0001, 20, false},
      {"one inside", 50, 20, 20, false},       {"equal radii", 20, 100, 20, true},
      {"touching outside", 50, 70, 20, true},
  };
  for (const Case& c : cases) {
    CamValues v;
    v.radius1 = c.r1;
    v.centre2 = {c.x2, 0};
    v.radius2 = c.r2;
    CamOutline outline;
    EXPECT_EQ(cam_outline(v, outline), c.ok) << c.what;
  }
}

// The hoop: equal arc-length steps, the last on the first, hoop directions.
TEST(CamHoop, ClosedHoopAtTheMiddle) {
  ProfileTable square{};
  const float corners[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  for (int k = 0; k < 5; ++k)
    square[static_cast<std::size_t>(k)] = {corners[k][0], corners[k][1], 10.0f * k, 0};
  const auto hoop = cam_hoop(square, 4, 40, 7, 8);
  ASSERT_EQ(hoop.size(), 9u);
  EXPECT_EQ(hoop.front().point, hoop.back().point);
  EXPECT_EQ(hoop[1].point, (Vec3{7, 5, 0}));
  EXPECT_EQ(hoop[1].tangent, (Vec3{0, 1, 0}));
  EXPECT_EQ(hoop[3].point, (Vec3{7, 10, 5}));
  // The normal is the axis crossed with the hoop direction.
  EXPECT_EQ(hoop[3].normal, (Vec3{0, -1, 0}));
}

class CamWindingTest : public ::testing::Test {
 protected:
  CamWindingTest() {
    std::filesystem::current_path(program.folder.path());
    program.clear_output();
  }
  void run(const std::string& text) {
    ScratchFolder::write(program.folder / "cam.par", text);
    program.host.files.queue((program.folder / "cam.par").string());
    program.procedure.on_command(kCamMenu);
  }
  StartedProgram program;
};

TEST_F(CamWindingTest, ParameterFileToMandrelAndPayout) {
  run(cam_file());
  const auto mnd = text_lines(ScratchFolder::read(program.folder / "cam.mnd"));
  ASSERT_EQ(mnd.size(), 4u + 80u);
  EXPECT_EQ(mnd[0], "SECTIONS");
  EXPECT_EQ(mnd[3], "    40");
  EXPECT_EQ(mnd[4].substr(0, 16), "   1   -100.0000");
  EXPECT_EQ(mnd[83].substr(0, 16), "  80    100.0000");
  const Session& s = program.session;
  EXPECT_EQ(s.mandrel.NOPNT, 40);
  EXPECT_EQ(s.mandrel.envelope_count, 40);
  EXPECT_EQ(s.payout.emitter.settings.end_plane_x, (std::array<double, 2>{-200, 200}));
  EXPECT_EQ(s.payout.emitter.settings.clearance_mode_word, 6);
  EXPECT_FLOAT_EQ(s.mandrel.MAN[40].extra_points,
                  s.mandrel.MAN[39].extra_points +
                      static_cast<float>(std::hypot(s.mandrel.MAN[0].x - s.mandrel.MAN[39].x,
                                                    s.mandrel.MAN[0].r - s.mandrel.MAN[39].r)));
  EXPECT_TRUE(program.wrote("Section Perimeter Value"));
  const auto pay = text_lines(ScratchFolder::read(program.folder / "cam.pay"));
  ASSERT_GE(pay.size(), 3u);
  EXPECT_EQ(std::stoi(pay[0]), 31);
  // The 37 hoop points of the turn follow the header, which states their
  // count, each a record of two lines.
  std::size_t count_line = 3;
  while (count_line < pay.size() && pay[count_line].starts_with("$")) ++count_line;
  ASSERT_LT(count_line, pay.size());
  EXPECT_EQ(std::stoi(pay[count_line]), 37);
  const auto records =
      std::count_if(pay.begin() + static_cast<std::ptrdiff_t>(count_line) + 1, pay.end(),
                    [](const std::string& l) { return !l.starts_with("ANR"); });
  EXPECT_EQ(records, 2 * 37);
  EXPECT_EQ(s.program.design_file_name, "cam.par");

  // The mandrel reader takes the file back as one duct of two sections.
  Session& read_back = program.session;
  int ask = 0;
  int status = -9;
  read_mnd(read_back, 0, ask, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_back.mandrel.duct_count, 1);
  EXPECT_EQ(read_back.mandrel.sections_per_duct[0], 2);
  EXPECT_EQ(read_back.mandrel.points_per_section[0], 40);
}

// The cam's payout holds the cam's keys alone, whatever a tee, a
// conversion or the post-processor left in the session before it.
TEST_F(CamWindingTest, PayoutHoldsOnlyTheCamsKeys) {
  const auto keys = [&] {
    std::vector<std::string> found;
    for (const std::string& line : text_lines(ScratchFolder::read(program.folder / "cam.pay")))
      if (line.starts_with("$")) found.push_back(line);
    return found;
  };
  run(cam_file());
  const std::vector<std::string> own = keys();
  ASSERT_FALSE(own.empty());

  Session& s = program.session;
  for (const char* left : {"$T_PAR_MD=   100.000", "$SKIPDIST=     2.000", "$PAYTRANFORM= 1",
                           "$SYM-X= 0.0", "$SYM-Y= 0.0", "$IFTYPE=    41", "$PAY-TYPE=31",
                           "$PW-ANGLE-OFFSET=     0.000", "$TOT-FIB-LEN=999.000"})
    store_header_line(s, left, 1);
  std::filesystem::remove(program.folder / "cam.pay");
  run(cam_file());
  EXPECT_EQ(keys(), own);
}

// A disk that fills while the cam is saved: the message names the file that
// could not be written, and the mandrel and payout of an earlier run stay
// as they were, neither replaced without the other.
TEST_F(CamWindingTest, FilesThatCannotBeWrittenLeaveTheEarlierPair) {
  struct Case {
    long long room;  // bytes the disk takes
    const char* message;
  };
  // The mandrel file takes 3,146 bytes, the payout some thousands more.
  const Case cases[] = {{1000, "Error writing mandrel file"},
                        {4200, "Error writing to payout file"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ScratchFolder::write(program.folder / "cam.mnd", "earlier mandrel\n");
    ScratchFolder::write(program.folder / "cam.pay", "earlier payout\n");
    program.host.dialog_host.boxes.clear();
    program.host.disk.fill_after(program.folder.str(), c.room);
    run(cam_file());
    bool named = false;
    for (const auto& box : program.host.dialog_host.boxes) {
      named = named || box.text.starts_with(c.message);
      EXPECT_FALSE(box.text.starts_with("Error opening mandrel file"));
    }
    EXPECT_TRUE(named);
    EXPECT_EQ(ScratchFolder::read(program.folder / "cam.mnd"), "earlier mandrel\n");
    EXPECT_EQ(ScratchFolder::read(program.folder / "cam.pay"), "earlier payout\n");
  }
}

// Twenty points a turn, an upper-case tag and the circles in the other
// order are taken (the refused files are in the bad-input folder).
TEST_F(CamWindingTest, LimitsOfWhatIsTaken) {
  run(cam_file("CAM01", "50", "20", "second"));
  EXPECT_TRUE(std::filesystem::exists(program.folder / "cam.mnd"));
  EXPECT_EQ(program.session.mandrel.MAN[0].x, program.session.mandrel.MAN[40].x);
}

}  // namespace
}  // namespace wyndra
