/*
 * Reads small mandrel files of several layouts and checks the mesh, the profile and the messages
 * that result. A test writes a file or copies a fixture, sets the inputs in the session (elements
 * per ring, display mode, header flag), queues answers for any dialog, and calls read() or
 * read_mnd(). It then looks at session.mandrel, at nodes through the point database, and at the
 * boxes and text lines the host recorded. The session lives for the whole test, so a second read
 * starts from the state the first one left, and several tests depend on that.
 */
#include "mandrel/mandrel_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "../support/numbers.h"
#include "base/header_variables.h"
#include "mandrel/fe_mesh_reader.h"
#include "mandrel/point_database.h"
#include "mandrel_test_support.h"

namespace wyndra {
namespace {

using testing::distance;
using testing::expect_closed_consistent_mesh;
using testing::MandrelFixture;

class MandrelReaderTest : public MandrelFixture {
 protected:
  // An X,R mandrel file of the given rows (X, R pairs) with a short envelope.
  void write_xr(const std::string& name, std::initializer_list<std::pair<double, double>> rows,
                int symmetry = 0) {
    // The order is fixed: keyword, symmetry flag, row count, rows, then the envelope's own count
    // and rows. The two zeros after X and R are the extra points and the fit radius, so the reader
    // adds no points between these rows.
    std::string text = "  XRDATA   (WYNDRA AXISYMMETRIC)\n";
    text += std::to_string(symmetry) + "  (SYMMETRY FLAG)\n";
    text += std::to_string(rows.size()) + "  (NO. OF MANDREL DATA POINTS)\n";
    for (const auto& [x, r] : rows)
      text += testing::to_text(x) + "," + testing::to_text(r) + ",0,0\n";
    text += "2\n-10 90 0 0\n500 90 0 0\n";
    write_file(name, text);
  }
};

TEST_F(MandrelReaderTest, XrProfileGivesTheCountedGrid) {
  struct Case {
    std::initializer_list<std::pair<double, double>> rows;
    int nodes, elements;
  };
  // With 60 elements per ring, n rings and two end nodes make 60n + 2 nodes. The first profile
  // starts and ends on the axis: 2 rings and 3 bands, so 122 nodes and 180 elements. The second
  // starts at radius 5, which adds a ring and a band for the end disc: 182 and 240.
  const Case cases[] = {
      {{{0, 0}, {10, 20}, {30, 20}, {40, 0}}, 122, 180},
      {{{0, 5}, {10, 20}, {30, 20}, {40, 0}}, 182, 240},
  };
  for (const auto& c : cases) {
    write_xr("part.mnd", c.rows);
    session.mandrel.NOELEM = 60;
    ASSERT_EQ(read("part.mnd"), 0);
    const auto& m = session.mandrel;
    EXPECT_EQ(m.IPTOT, c.nodes);
    EXPECT_EQ(m.element_count, c.elements);
    EXPECT_EQ(m.mesh_mandrel, 0);
    EXPECT_EQ(m.mesh_nodes_direct, 1);
  }
  // The open first end is closed by a flat disc at its X.
  for (int e = 0; e < 60; ++e)
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(node(session.mandrel.element_nodes[static_cast<std::size_t>(e)]
                                                  [static_cast<std::size_t>(k)])[0],
                0.0);
}

TEST_F(MandrelReaderTest, XrGridIsClosedAndItsRingsLieAtTheProfileRadius) {
  copy_fixture("xr_profile.mnd");
  session.mandrel.NOELEM = 24;
  ASSERT_EQ(read("xr_profile.mnd"), 0);
  const auto& m = session.mandrel;
  // Four rows with 4 arc points and 2 straight points.
  ASSERT_EQ(m.NOPNT, 10);
  // The first and last of the 10 rows each become a single node, which leaves 8 rings and 9 bands
  // of 24.
  EXPECT_EQ(m.IPTOT, 24 * 8 + 2);
  EXPECT_EQ(m.element_count, 24 * 9);
  expect_closed_consistent_mesh(m);
  for (int ring = 1; ring <= 8; ++ring) {
    const ProfileRow& row = m.MAN[static_cast<std::size_t>(ring)];
    for (int k = 1; k <= 24; ++k) {
      // Node 1 is the first end's single node, so ring 1 holds nodes 2 to 25 and ring 8 nodes 170
      // to 193.
      const Vec3 p = node((ring - 1) * 24 + 1 + k);
      EXPECT_FLOAT_EQ(static_cast<float>(p[0]), row.x);
      EXPECT_NEAR(std::hypot(p[1], p[2]), row.r, 1e-4);
    }
  }
  // The arc points lie on the dome's circle about (50, 0).
  for (int i = 1; i <= 4; ++i)
    EXPECT_NEAR(std::hypot(m.MAN[static_cast<std::size_t>(i)].x - 50.0,
                           m.MAN[static_cast<std::size_t>(i)].r),
                50.0, 1e-3);
}

TEST_F(MandrelReaderTest, FewElementsPerRingWarnAndTooFewAsk) {
  write_xr("part.mnd", {{0, 0}, {10, 20}, {30, 20}, {40, 0}});
  session.mandrel.NOELEM = 10;
  ASSERT_EQ(read("part.mnd"), 0);
  EXPECT_TRUE(box_shown(71));
  // 3 bands of 10: the warning does not stop the grid from being built.
  EXPECT_EQ(session.mandrel.element_count, 30);

  // Two per ring: warned, then asked (dialog 108).
  session.mandrel.NOELEM = 2;
  // The dialog opens inside read(), so its answer has to be queued before the call.
  host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_cancel); });
  ASSERT_EQ(read("part.mnd"), 0);
  EXPECT_EQ(host.dialog_host.shown.back(), 108);

  // Too many elements: warned, and the prompt proposes 32000 div (n + 1).
  session.mandrel.NOELEM = 20000;
  host.dialog_host.queue([](platform::Dialog& d) {
    // The profile has 4 rows, so the proposal is 32000 div 5 = 6400. The 48 typed instead replaces
    // NOELEM and gives 3 bands of 48, 144 elements.
    EXPECT_NE(d.text(1036).find("6400"), std::string::npos);
    d.user_set_text(1036, "48");
    d.user_click(platform::id_ok);
  });
  ASSERT_EQ(read("part.mnd"), 0);
  EXPECT_TRUE(box_shown(72));
  EXPECT_EQ(session.mandrel.NOELEM, 48);
  EXPECT_EQ(session.mandrel.element_count, 144);
}

// Whichever prompt is cancelled, the profile is read and no grid built: no
// count is taken as chosen, and the point database holds no nodes.
TEST_F(MandrelReaderTest, ACancelledElementPromptReadsTheProfileWithoutAGrid) {
  write_xr("part.mnd", {{0, 0}, {10, 20}, {30, 20}, {40, 0}});
  const struct {
    const char* what;
    int elements;
  } cases[] = {{"none given", 0}, {"too few", 2}, {"too many", 20000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MandrelState& m = session.mandrel;
    // A grid of the mandrel before, which must not be left in place.
    m.NOELEM = 24;
    ASSERT_EQ(read("part.mnd"), 0);
    ASSERT_GT(m.element_count, 0);
    m.NOELEM = c.elements;
    // Counts the handler's calls: without it, a read that never asked could pass for a cancelled
    // one.
    int prompts = 0;
    host.dialog_host.queue([&prompts](platform::Dialog& d) {
      ++prompts;
      d.user_click(platform::id_cancel);
    });
    // The text window keeps the lines of earlier reads, and the grid built just above may have
    // reported its mesh there, so only lines added from here on are searched.
    const std::size_t lines_before = host.text.lines().size();
    EXPECT_EQ(read("part.mnd"), 0);
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(m.NOPNT, 4);
    EXPECT_EQ(m.MAN[2].x, 30);
    EXPECT_EQ(m.element_count, 0);
    EXPECT_EQ(m.NOELEM, 0);
    EXPECT_EQ(m.IPTOT, 0);
    // No mesh was calculated, and none is said to be.
    const std::vector<std::string> lines = host.text.lines();
    for (std::size_t k = lines_before; k < lines.size(); ++k)
      EXPECT_NE(lines[k], "Mesh calculation finished");
    // Node 5 of the grid before, on the ring at X 10 (radius 20), is no
    // node of this read: the point database serves none.
    Vec3 p{-1, -1, -1};
    // The lookup must leave p at its preset -1. Zeros would not do as a preset, since a gap in the
    // node numbers reads as the origin.
    double value = 0;
    dNODPT(session, 5, p, value);
    EXPECT_EQ(p, (Vec3{-1, -1, -1}));
    EXPECT_EQ(host.text.lines().back(), "Point database- out of range");
  }
}

// A read that builds no grid (the X,R editor's rows, the post run's and the
// edge winding's profile, a file that fails) leaves none of the mandrel
// before: no elements, no nodes, and no node at the old grid's place.
TEST_F(MandrelReaderTest, AReadWithoutAGridServesNoneOfTheMandrelBefore) {
  write_xr("big.mnd", {{0, 0}, {10, 20}, {30, 20}, {40, 0}});
  write_xr("small.mnd", {{0, 0}, {5, 8}, {25, 8}, {30, 0}});
  // broken.mnd promises 4 rows, but its third row is not a number, so the read fails after two
  // good ones.
  write_file("broken.mnd", "XRDATA\n0\n4\n0,0,0,0\n5,8,0,0\nx\n");
  // Modes 1, 5 and 6 read the profile without building a grid. Mode 4 does build one, so in the
  // last case it is the failure that must leave nothing of the old grid.
  const struct {
    const char* file;
    int mode;
    int status;
  } cases[] = {
      {"small.mnd", 1, 0}, {"small.mnd", 5, 0}, {"small.mnd", 6, 0}, {"broken.mnd", 4, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " in display mode " + std::to_string(c.mode));
    MandrelState& m = session.mandrel;
    session.program.display_mode = 4;
    m.NOELEM = 24;
    ASSERT_EQ(read("big.mnd"), 0);
    ASSERT_GT(m.element_count, 0);
    // Node 5 of that grid lies on the ring at X 10, radius 20.
    ASSERT_EQ(node(5)[0], 10);
    session.program.display_mode = c.mode;
    EXPECT_EQ(read(c.file), c.status);
    EXPECT_EQ(m.element_count, 0);
    EXPECT_EQ(m.IPTOT, 0);
    const Vec3 p = node(5);
    // What node() gives without a grid is left open here. It must only not be the old point, so X
    // and radius have to match together before the node counts as left over.
    EXPECT_FALSE(p[0] == 10 && std::fabs(std::hypot(p[1], p[2]) - 20) < 1e-3);
  }
}

TEST_F(MandrelReaderTest, SymmetricProfilesAreMirroredForPayoutViewsOnly) {
  write_xr("half.mnd", {{0, 20}, {30, 20}, {40, 0}}, 1);
  session.mandrel.NOELEM = 60;
  ASSERT_EQ(read("half.mnd"), 0);
  EXPECT_EQ(session.mandrel.NOPNT, 3);
  session.program.display_mode = 4;
  ASSERT_EQ(read("half.mnd"), 0);
  // The row at X 0 belongs to both halves, so 3 rows become 2 * 3 - 1 = 5, running from X -40 to
  // 40. The two envelope rows become three.
  EXPECT_EQ(session.mandrel.NOPNT, 5);
  EXPECT_FLOAT_EQ(session.mandrel.MAN[0].x, -40.0f);
  EXPECT_EQ(session.mandrel.envelope_count, 3);
}

TEST_F(MandrelReaderTest, AMirroredProfileTooLongForTheTableIsRefused) {
  // 70 rows mirrored about the one at X 0 make 2 * 70 - 1 = 139, more than the table's 127.
  // Unmirrored, the same 70 rows fit, so the limit applies to the expanded count.
  std::string text = "XRDATA\n1\n70\n";
  for (int i = 0; i < 70; ++i) text += std::to_string(i) + " 10 0 0\n";
  text += "2\n-5 20 0 0\n80 20 0 0\n";
  write_file("long.mnd", text);
  session.program.display_mode = 4;
  EXPECT_EQ(read("long.mnd"), -1);
  EXPECT_EQ(host.dialog_host.boxes.back().text,
            "Max Data points  127. No. after expansion is    139, aborted.");
  session.program.display_mode = 2;  // not mirrored: read as it stands
  session.mandrel.NOELEM = 24;
  EXPECT_EQ(read("long.mnd"), 0);
}

TEST_F(MandrelReaderTest, XrDetailsOfTheFileLayout) {
  // A symmetry flag out of range is reported and read as none.
  write_xr("sym.mnd", {{0, 0}, {10, 20}, {20, 0}}, 3);
  session.mandrel.NOELEM = 20;
  ASSERT_EQ(read("sym.mnd"), 0);
  EXPECT_EQ(session.mandrel.symmetry_flag, 0);
  EXPECT_EQ(box_texts().back(), "Invalid symmetry flag in file. No Symmetry assumed");

  // The editor reads the raw rows and builds no grid.
  write_file("raw.mnd", "XRDATA\n0\n2\n0 10 4 25\n20 10 0 0\n1\n0 30 0 0\n");
  // The first row asks for 4 extra points and a fit radius of 25. Mode 1 keeps both as fields of
  // the row instead of working them into points, so the count stays at 2.
  session.program.display_mode = 1;
  ASSERT_EQ(read("raw.mnd"), 0);
  EXPECT_EQ(session.mandrel.NOPNT, 2);
  EXPECT_FLOAT_EQ(session.mandrel.MAN[0].extra_points, 4.0f);
  EXPECT_FLOAT_EQ(session.mandrel.MAN[0].fit_radius, 25.0f);
}

TEST_F(MandrelReaderTest, MandrelNamesAreFoundIgnoringCaseAndMustBeBare) {
  // Written in capitals and read in small letters, so the match cannot come from the file system
  // where that tells case apart.
  write_xr("PART.MND", {{0, 0}, {10, 20}, {20, 0}});
  session.mandrel.NOELEM = 20;
  EXPECT_EQ(read("part.mnd"), 0);
  EXPECT_EQ(read("../PART.MND"), -1);  // refused, the retry question answered No
  EXPECT_EQ(host.dialog_host.shown.back(), 109);
  EXPECT_EQ(read("missing.mnd"), -1);
  EXPECT_EQ(message_lines(54), 1);
}

TEST_F(MandrelReaderTest, AMissingFileCanBeChosenAgain) {
  copy_fixture("mesh_morva.fle");
  // Two answers are queued before the call: button 3 accepts the retry, and the path answers the
  // chooser that follows. The chooser gives a full path, but the session must end up with the bare
  // name.
  host.dialog_host.queue([](platform::Dialog& d) { d.user_click(3); });  // Yes, retry
  host.files.queue((folder / "mesh_morva.fle").string());
  session.mandrel.mandrel_file_name = "gone.FLE";
  int ask_name = 0;
  int status = 99;
  read_mnd(session, 0, ask_name, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ask_name, 1);
  EXPECT_EQ(session.mandrel.mandrel_file_name, "mesh_morva.fle");
  ASSERT_EQ(host.files.requests.size(), 1u);
  EXPECT_EQ(host.files.requests[0].filters.at(0).caption, "MORVA Fill time Files");

  // A cancelled chooser returns its own status at once.
  read_mnd(session, 0, ask_name, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(host.files.requests.size(), 2u);
}

TEST_F(MandrelReaderTest, ClassifyingReadsOnlyTheFirstWord) {
  copy_fixture("sections.mnd");
  copy_fixture("xr_profile.mnd");
  int ask = 0;
  // With 1 as its second argument read_mnd sets mesh_mandrel and leaves status at this 5. The mesh
  // file goes first, so the 0 expected for the X,R file is a real change.
  int status = 5;
  session.mandrel.mandrel_file_name = "sections.mnd";
  read_mnd(session, 1, ask, status);
  EXPECT_EQ(session.mandrel.mesh_mandrel, 1);
  session.mandrel.mandrel_file_name = "xr_profile.mnd";
  read_mnd(session, 1, ask, status);
  EXPECT_EQ(session.mandrel.mesh_mandrel, 0);
  EXPECT_EQ(status, 5);
  EXPECT_EQ(session.mandrel.element_count, 0);
}

TEST_F(MandrelReaderTest, TwoDuctSectionsNumberTheirNodesContinuously) {
  copy_fixture("sections.mnd");
  session.program.header_var_add_flag = 1;
  ASSERT_EQ(read("sections.mnd"), 0);
  const auto& m = session.mandrel;
  // Each duct has 30 section points and 3 section centres, 33 nodes. Its 2 bands and 2 caps of 10
  // elements make 40, and 2 beams join its 3 centres.
  EXPECT_EQ(m.IPTOT, 66);
  EXPECT_EQ(m.element_count, 80);
  EXPECT_EQ(m.beam_count, 4);
  EXPECT_EQ(m.duct_count, 2);
  EXPECT_EQ(session.program.winding_type, 41);  // from its "$IFTYPE=41" line
  // Duct 2: points are nodes 34..63, its section centres 64..66.
  EXPECT_NEAR(node(34)[0], 100.0, 1e-9);
  EXPECT_NEAR(distance(node(64), {100, 0, 0}), 0.0, 1e-6);
  // In a mesh mandrel a MAN row holds the two end nodes of a beam, in x and r. Beams 2 and 3,
  // counted from 0, belong to duct 2 and run from node 64 to node 66.
  EXPECT_EQ(m.MAN[2].x, 64.0f);
  EXPECT_EQ(m.MAN[3].r, 66.0f);
  // Band 3 is duct 2's first band; caps carry -1.
  EXPECT_EQ(m.element_property[40], 3);
  EXPECT_EQ(m.element_property[79], -1);
  expect_closed_consistent_mesh(m);
}

TEST_F(MandrelReaderTest, SpineOfThreePointsWithATwentyDegreeBend) {
  const double bend = 20.0 * 3.14159265358979 / 180.0;
  write_file("bend.mnd", "SPINE_PTS\n10\n3\n0 0 0\n100 0 0\n" +
                             testing::to_text(100 + 100 * std::cos(bend)) + " " +
                             testing::to_text(100 * std::sin(bend)) + " 0\n");
  ASSERT_EQ(read("bend.mnd"), 0);
  const auto& m = session.mandrel;
  // Each spine point is a node with a ring of 60 around it, and both ends have a second ring: 3 +
  // 60 * 5 = 303. The 4 bands between the rings and the 2 caps make 6 * 60 = 360 elements.
  EXPECT_EQ(m.IPTOT, 303);
  EXPECT_EQ(m.element_count, 360);
  EXPECT_EQ(m.beam_count, 2);
  // The bend is reported once, and a line of its own gives the number of the point where it lies,
  // 2.
  EXPECT_EQ(message_lines(772), 1);
  EXPECT_EQ(lines_equal_to("2"), 1);
  expect_closed_consistent_mesh(m);
}

TEST_F(MandrelReaderTest, StraightSpineRingsStartOnPlusZ) {
  write_file("straight.mnd", "SPINE_PTS\n10\n2\n0 0 0\n100 0 0\n");
  ASSERT_EQ(read("straight.mnd"), 0);
  const auto& m = session.mandrel;
  EXPECT_EQ(m.IPTOT, 242);
  EXPECT_EQ(m.element_count, 300);
  // At both ends the outermost ring is 0.1 smaller than the tube radius of 10, and the full-size
  // ring comes next.
  const double radii[] = {9.9, 10, 10, 9.9};
  for (int ring = 0; ring < 4; ++ring) {
    // Nodes 1 and 2 are the spine points, so the rings start at nodes 3, 63, 123 and 183.
    const Vec3 first = node(2 + 60 * ring + 1);
    EXPECT_NEAR(first[1], 0.0, 1e-12);
    EXPECT_NEAR(first[2], radii[ring], 1e-12);
  }
}

TEST_F(MandrelReaderTest, SpineRingsAreCirclesSquareToTheSpineAlsoAlongZ) {
  copy_fixture("spine_pts.mnd");
  ASSERT_EQ(read("spine_pts.mnd"), 0);
  const auto& m = session.mandrel;
  const int points = 5;
  ASSERT_EQ(m.IPTOT, points + 60 * (points + 2));
  expect_closed_consistent_mesh(m);
  int ring = 0;
  for (int i = 0; i < points; ++i) {
    const Vec3 centre = node(i + 1);
    // The first three entries of a frame are the spine's direction at that point. A ring is square
    // to the spine when the offset from the centre to each ring node has no part along it.
    const Mat3& frame = m.spine_frames[static_cast<std::size_t>(i)];
    const Vec3 t{frame[0], frame[1], frame[2]};
    // The end points have two rings about the same centre, so ring numbers run ahead of point
    // numbers: the first point has rings 0 and 1, the second has ring 2. This is why ring is
    // counted across the outer loop.
    const int rings_here = (i == 0 || i == points - 1) ? 2 : 1;
    for (int r = 0; r < rings_here; ++r, ++ring) {
      for (int k = 1; k <= 60; ++k) {
        const Vec3 p = node(points + 60 * ring + k);
        const double rho = distance(p, centre);
        EXPECT_TRUE(std::fabs(rho - 10.0) < 1e-9 || std::fabs(rho - 9.9) < 1e-9) << rho;
        const Vec3 d{p[0] - centre[0], p[1] - centre[1], p[2] - centre[2]};
        EXPECT_NEAR(d[0] * t[0] + d[1] * t[1] + d[2] * t[2], 0.0, 1e-9);
      }
    }
  }
  // The last station is the length along the whole spine, the sum of its segments.
  EXPECT_NEAR(m.spine_stations.back(), 100 + std::hypot(10.0, 49.0) + std::hypot(15.0, 8.0, 46.0),
              1e-9);
}

TEST_F(MandrelReaderTest, SpineCentreLineWithItsFilletForTheEditorAndAsATube) {
  copy_fixture("spine_mnd.mnd");
  // Mode 1 leaves the fillet as a negative fit radius on the middle row. Mode 2, further down,
  // turns it into points: 12 centre points joined by 11 beams.
  session.program.display_mode = 1;
  ASSERT_EQ(read("spine_mnd.mnd"), 0);
  EXPECT_EQ(session.mandrel.NOPNT, 3);
  EXPECT_FLOAT_EQ(session.mandrel.MAN[1].fit_radius, -100.0f);
  EXPECT_EQ(session.mandrel.element_count, 0);

  session.program.display_mode = 2;
  ASSERT_EQ(read("spine_mnd.mnd"), 0);
  const auto& m = session.mandrel;
  EXPECT_EQ(m.beam_count, 11);  // 3 rows and a fillet of 9 points
  EXPECT_EQ(m.envelope_count, 2);
  EXPECT_EQ(message_lines(771) + message_lines(772), 0);  // a smooth fillet
  // The fillet runs round (100, 100) at radius 100.
  for (int i = 2; i <= 12; ++i) EXPECT_NEAR(distance(node(i), {100, 100, 0}), 100.0, 1e-3);
  expect_closed_consistent_mesh(m);
}

TEST_F(MandrelReaderTest, MeshElementLinesFollowTheOrientationFlag) {
  const std::string nodes = "1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\n";
  // The leading number on an element line is not a node, and a triangle is stored with 0 in the
  // fourth place. The -1.0 flag keeps a quad as written but swaps a triangle's last two nodes.
  // With 0.0 the quad 1 2 3 4 is stored as 1 2 4 3, and with 1.0 the triangle stays as written.
  struct Case {
    const char* flag;
    const char* line;
    std::array<int, 4> stored;
  } cases[] = {
      {"-1.0", "7 1 2 3 4", {1, 2, 3, 4}}, {"0.0", "7 1 2 3 4", {1, 2, 4, 3}},
      {"-1.0", "3,1,2,3", {1, 3, 2, 0}},   {"1.0", "3,1,2,3", {1, 2, 3, 0}},
      {"-1.0", "3 1 0 2 4", {1, 4, 2, 0}},  // a zero among the nodes only leaves a gap
  };
  for (const auto& c : cases) {
    write_file("mesh.mnd", std::string(" FETXT\n4 1 ") + c.flag + "\n" + nodes + c.line + "\n");
    ASSERT_EQ(read("mesh.mnd"), 0) << c.line;
    EXPECT_EQ(session.mandrel.element_nodes[0], c.stored) << c.line;
    EXPECT_EQ(session.mandrel.element_count, 1);
  }
}

TEST_F(MandrelReaderTest, MeshWithGapsBeamsAndValues) {
  copy_fixture("mesh_fetxt.mnd");
  session.program.header_var_add_flag = 1;
  ASSERT_EQ(read("mesh_fetxt.mnd"), 0);
  const auto& m = session.mandrel;
  // Only 5 nodes are held although their numbers go up to 50, so the count must not be used as the
  // highest number. The single beam runs from node 10 to node 30.
  EXPECT_EQ(m.NOPNT, 5);
  EXPECT_EQ(m.IPTOT, 5);
  EXPECT_EQ(m.node_max, 50);
  EXPECT_EQ(m.element_count, 3);
  EXPECT_EQ(m.beam_count, 1);
  EXPECT_EQ(m.MAN[0].x, 10.0f);
  EXPECT_EQ(m.MAN[0].r, 30.0f);
  EXPECT_EQ(session.program.winding_type, 22);
  Vec3 xyz{};
  double value = 0;
  dNODPT(session, 30, xyz, value);
  EXPECT_EQ(xyz, (Vec3{10, 10, 0}));
  EXPECT_EQ(value, 3.5);
}

TEST_F(MandrelReaderTest, NodeNumbersFarBeyondTheNodeCountTakeStorageForTheNodesHeld) {
  // The node numbers are far apart and out of order. A table indexed by number would need almost
  // ten million places for these four nodes, so the capacity must stay within its starting size,
  // and the numbers held are expected in ascending order.
  write_file("far.mnd",
             " FETXT\n4 1 1\n5 0 0 0\n9999999 10 0 0 2.5\n1000000 10 10 0\n7 0 10 0\n"
             "1 5 9999999 1000000 7\n");
  ASSERT_EQ(read("far.mnd"), 0);
  const auto& m = session.mandrel;
  EXPECT_EQ(m.node_max, 9999999);
  EXPECT_LE(m.node_capacity, kStartNodeCapacity);
  ASSERT_EQ(m.element_count, 1);
  EXPECT_EQ(m.element_nodes[0], (std::array<int, 4>{5, 9999999, 7, 1000000}));
  Vec3 xyz{};
  double value = 0;
  dNODPT(session, 9999999, xyz, value);
  EXPECT_EQ(xyz, (Vec3{10, 0, 0}));
  EXPECT_EQ(value, 2.5);
  dNODPT(session, 1000000, xyz, value);
  EXPECT_EQ(xyz, (Vec3{10, 10, 0}));
  // A number in a gap reads as the origin, quietly, as a gap always has.
  xyz = {1, 1, 1};
  dNODPT(session, 6, xyz, value);
  EXPECT_EQ(xyz, (Vec3{0, 0, 0}));
  EXPECT_EQ(lines_equal_to("Error getting node inode/max="), 0);
  EXPECT_EQ(stored_mesh_node_numbers(m), (std::vector<int>{5, 7, 1000000, 9999999}));
}

TEST_F(MandrelReaderTest, PayTransformTurnsTheMeshOnlyForPayoutViewing) {
  // The reader takes the key in exactly this spelling, so keep it as it stands.
  const std::string file =
      " FETXT\n$PAYTRANFORM=1\n3 1 -1.0\n1 10 0 0\n2 0 10 0\n3 0 0 10\n0 1 2 3\n";
  write_file("turned.mnd", file);
  session.program.header_var_add_flag = 1;
  session.program.display_mode = 2;
  ASSERT_EQ(read("turned.mnd"), 0);
  EXPECT_EQ(session.mandrel.pay_transform_on, 1);
  EXPECT_EQ(node(1), (Vec3{10, 0, 0}));
  session.program.display_mode = 4;
  ASSERT_EQ(read("turned.mnd"), 0);
  EXPECT_EQ(lines_equal_to("pay_transform SET IN PAYVEW [0 45 0]"), 1);
  // Turning by 45 degrees about Y takes (10, 0, 0) to about (7.07, 0, -7.07).
  const double h = 10 * std::sqrt(0.5);
  EXPECT_NEAR(node(1)[0], h, 1e-9);
  EXPECT_NEAR(node(1)[2], -h, 1e-9);
  const Mat3& t = session.mandrel.pay_transform;
  const Mat3& inverse = session.mandrel.pay_transform_inverse;
  // The inverse of a rotation is its transpose, so entry 1 of the one equals entry 3 of the other.
  EXPECT_EQ(inverse[1], t[3]);
  EXPECT_EQ(inverse[2], t[6]);
}

TEST_F(MandrelReaderTest, MorvaMeshKeepsItsValues) {
  copy_fixture("mesh_morva.fle");
  ASSERT_EQ(read("mesh_morva.fle"), 0);
  const auto& m = session.mandrel;
  EXPECT_EQ(m.element_count, 2);
  EXPECT_EQ(m.element_nodes[0], (std::array<int, 4>{1, 2, 4, 3}));
  EXPECT_EQ(m.element_property[1], 7);
  Vec3 xyz{};
  double value = 0;
  dNODPT(session, 4, xyz, value);
  EXPECT_EQ(value, 0.5);
}

// A cross-section mandrel whose bands and caps need more elements than the
// table holds: the mesh stops at the table's end, the read stands, and the
// text window says so.
TEST_F(MandrelReaderTest, SectionMeshCutAtTheElementTableIsReported) {
  constexpr int kSections = 101;  // 100 bands and two caps of 400 elements: 40,800
  constexpr int kPoints = 400;
  std::string file = "SECTION  (one duct)\n     1\n" + std::to_string(kSections) + "\n" +
                     std::to_string(kPoints) + "\n";
  for (int s = 0; s < kSections; ++s)
    for (int k = 0; k < kPoints; ++k) {
      const double a = 2 * 3.14159265358979 * k / kPoints;
      file += std::to_string(k + 1) + " " + testing::to_text(10.0 * s) + " " +
              testing::to_text(50 * std::sin(a)) + " " + testing::to_text(50 * std::cos(a)) + "\n";
    }
  write_file("long.mnd", file);
  EXPECT_EQ(read("long.mnd"), 0);
  // A section mesh that overflows is cut and still returns 0, with a line in the text window and
  // no box. A mesh file with too many elements, as in the next test, is refused.
  EXPECT_EQ(session.mandrel.element_count, kMaxElements);
  EXPECT_EQ(message_lines(72), 1);
  EXPECT_TRUE(host.dialog_host.boxes.empty());
}

TEST_F(MandrelReaderTest, MoreThanTheElementTableHoldsIsRefused) {
  std::string file = " FETXT\n3 32001 -1.0\n1 0 0 0\n2 1 0 0\n3 0 1 0\n";
  for (int i = 0; i < 32001; ++i) file += "0 1 2 3\n";
  write_file("huge.mnd", file);
  EXPECT_EQ(read("huge.mnd"), -1);
  EXPECT_TRUE(box_shown(72));
  EXPECT_TRUE(box_shown(125));
  // The table is already full when the read gives up, so the count stands at the limit in spite of
  // the -1.
  EXPECT_EQ(session.mandrel.element_count, kMaxElements);
}

// Element lines are read by their numbers, whatever blanks (runs shorter and longer than eight)
// and commas stand between them.
TEST_F(MandrelReaderTest, ElementLinesReadTheirNumbersWhateverTheSpacing) {
  // Places the line has no number for become 0, and numbers after the fifth are dropped.
  // 2147483647 is the largest 32-bit int, so one more fails the line, as do a letter, a fraction
  // and a sign without digits behind it.
  struct Case {
    std::string line;
    bool ok;
    std::array<int, 5> numbers;
  } cases[] = {
      {"      0      1      2    402    401", true, {0, 1, 2, 402, 401}},
      {"7 1 2 3 4", true, {7, 1, 2, 3, 4}},
      {"                 12                   -3", true, {12, -3, 0, 0, 0}},
      {"1,2,,3 , 4        ", true, {1, 2, 3, 4, 0}},
      {"        +5        6        7        8        9       10", true, {5, 6, 7, 8, 9}},
      {"1" + std::string(70, ' ') + "2", true, {1, 2, 0, 0, 0}},
      {"1 2 3 4 5 6 7", true, {1, 2, 3, 4, 5}},
      {"2147483647 1", true, {2147483647, 1, 0, 0, 0}},
      {"2147483648 1", false, {}},
      {"        ", false, {}},
      {"", false, {}},
      {"1        x", false, {}},
      {"1         1.5", false, {}},
      {"12-         3", false, {}},
      {"         -", false, {}},
  };
  for (const Case& c : cases) {
    // Preset to -9 so that a place the parser leaves unwritten cannot pass for a 0. After a failed
    // line the contents are not checked.
    std::array<int, 5> numbers{-9, -9, -9, -9, -9};
    EXPECT_EQ(parse_element_line(c.line, numbers), c.ok) << '"' << c.line << '"';
    if (c.ok) {
      EXPECT_EQ(numbers, c.numbers) << '"' << c.line << '"';
    }
  }
}

// A tube mesh larger than one read of the file, its numbers written out in full: every node
// lands on the ring it was written for, the last ones too.
TEST_F(MandrelReaderTest, AMeshLargerThanOneReadOfTheFileIsReadWhole) {
  constexpr int kAround = 200;
  constexpr int kRings = 80;  // 16,000 node lines of about 100 bytes
  constexpr double kRadius = 100;
  std::string text = " FETXT\n$IFTYPE=22\n";
  text += std::to_string(kAround * kRings) + " " + std::to_string(kAround) + " -1.0\n";
  char line[200];
  for (int r = 0; r < kRings; ++r)
    for (int k = 0; k < kAround; ++k) {
      const double a = 2 * std::numbers::pi * k / kAround;
      // Everything written for a node follows from its number n: X is twice the ring, the value is
      // n / 4. The check at the end can therefore work it all out again from n.
      const int n = r * kAround + k + 1;
      // Written with the C locale's point whatever the test's locale is.
      text += std::to_string(n);
      for (double v : {2.0 * r, kRadius * std::sin(a), kRadius * std::cos(a), 0.25 * n}) {
        // 16 digits after the point make 17 significant digits, enough to get the same double
        // back. That is what allows X and the value to be compared exactly below.
        const auto end =
            std::to_chars(line, line + sizeof line, v, std::chars_format::scientific, 16);
        text += ' ';
        text.append(line, end.ptr);
      }
      text += '\n';
    }
  for (int k = 0; k < kAround; ++k) {
    const int a = k + 1;
    // The last element closes the ring: k = 199 gives a = 200 and b = 1.
    const int b = (k + 1) % kAround + 1;
    std::snprintf(line, sizeof line, "%7d%7d%7d%7d%7d\n", 0, a, b, b + kAround, a + kAround);
    text += line;
  }
  // 3 << 19 is 1,572,864 bytes. A shorter file might fit into a single read and then show nothing
  // about lines that fall across two.
  ASSERT_GT(text.size(), std::size_t{3} << 19);  // half as much again as one read
  write_file("tube.mnd", text);
  ASSERT_EQ(read("tube.mnd"), 0);
  const auto& m = session.mandrel;
  ASSERT_EQ(m.IPTOT, kAround * kRings);
  EXPECT_EQ(m.element_count, kAround);
  EXPECT_EQ(session.program.winding_type, 22);
  for (int n = 1; n <= kAround * kRings; ++n) {
    Vec3 xyz{};
    double value = 0;
    dNODPT(session, n, xyz, value);
    // Integer division puts nodes 1 to 200 on ring 0 and node 201 on ring 1. The checks use ASSERT
    // so that one misplaced node ends the test instead of thousands being listed.
    const int ring = (n - 1) / kAround;
    ASSERT_EQ(xyz[0], 2.0 * ring) << n;
    ASSERT_NEAR(std::hypot(xyz[1], xyz[2]), kRadius, 1e-12) << n;
    ASSERT_EQ(value, 0.25 * n) << n;
  }
  EXPECT_EQ(m.element_nodes[kAround - 1],
            (std::array<int, 4>{kAround, 1, kAround + 1, 2 * kAround}));  // orientation < 0
}

}  // namespace
}  // namespace wyndra
