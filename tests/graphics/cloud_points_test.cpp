/*
 * Feeds small cloud-point texts to read_csv_frame and checks what the mandrel then holds. A text
 * goes into the scratch folder, its path is queued as the answer to the file prompt, and the
 * reader runs in mode 0 (replace) or 1 (append). Results come back through the session: IPTOT
 * counts the nodes, dNODPT gives a node's position and value, and the text window holds echoed
 * lines and messages. The path has to be queued before the reader runs, as an empty queue counts
 * as a cancel.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/tools3d/tools3d.h"
#include "mandrel/point_database.h"
#include "tools3d_fixture.h"

namespace wyndra {
namespace {

using testing::Tools3dFixture;

class CloudPointsTest : public Tools3dFixture {
 protected:
  // Reads the text as a cloud-point file in the mode; the status.
  int import(const std::string& text, int mode, const std::string& name = "points.csv") {
    // The file must exist and its path be queued before the reader asks. The 99 matches no
    // expected status, so a reader that leaves status alone fails the test.
    write(name, text);
    host.files.queue((folder / name).string());
    int status = 99;
    read_csv_frame(session, mode, status);
    return status;
  }
  // Nodes number from 1, so node(IPTOT) is the last one.
  Vec3 node(int n) {
    Vec3 p{};
    double value = 0;
    dNODPT(session, n, p, value);
    return p;
  }
  // For an imported point this is its identifier, the first field of the line.
  double value(int n) {
    Vec3 p{};
    double v = 0;
    dNODPT(session, n, p, v);
    return v;
  }
  static void expect_near(const Vec3& a, const Vec3& b) {
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-9) << i;
  }
};

// Two axes are enough: they are brought to unit length and the third follows by cross product.
// With Y = 0,0,1 and Z = 1,0,0, X is Y x Z = 0,1,0. The origin is added before scaling: (1 + 100)
// * 2 = 202. A repeated key takes its last value, 1 + 7 = 8.
TEST_F(CloudPointsTest, TheFrameKeysPlaceThePoints) {
  struct Case {
    const char* keys;
    Vec3 expected;  // where (1, 0, 0) goes
  } cases[] = {
      {"", {1, 0, 0}},
      {"$XAXIS 0,1,0\n", {1, 0, 0}},  // one axis alone is not used
      {"$XAXIS 0,1,0\n$YAXIS -1,0,0\n", {0, 1, 0}},
      {"$XAXIS 0,2,0\n$ZAXIS 0,0,5\n", {0, 1, 0}},
      {"$YAXIS 0,0,1\n$ZAXIS 1,0,0\n", {0, 1, 0}},
      {"$ORIGIN 100,0,0\n$SCALE 2,2,2\n", {202, 0, 0}},
      {"$ORIGIN 1,2\n", {1, 0, 0}},      // two numbers: not taken
      {"$origin 100,0,0\n", {1, 0, 0}},  // keys are case sensitive
      {"$ORIGIN 5,0,0\n$ORIGIN 7,0,0\n", {8, 0, 0}},
  };
  // Each import starts from a default frame and replaces the nodes: the origin and scale of one
  // case must not reach the next, and IPTOT stays 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(import(std::string(c.keys) + "7,1,0,0\n", 0), 0);
    EXPECT_EQ(session.mandrel.IPTOT, 1);
    expect_near(node(1), c.expected);
    EXPECT_EQ(value(1), 7);
  }
  // The frame kept maps a stored point back to the file's frame.
  EXPECT_EQ(import("$XAXIS 0,1,0\n$YAXIS -1,0,0\n$ORIGIN 1,2,3\n$SCALE 2,3,4\n4,5,6,7\n", 0), 0);
  const CsvFrame& f = tools().csv_frame;
  const Vec3 W = node(1);
  Vec3 P{};
  // Undoes the import in reverse order: divide by the scale, project on each axis, subtract the
  // origin. Here 5,6,7 plus the origin is 6,8,10, turned to -8,6,10 and stored as -16,18,40.
  for (std::size_t k = 0; k < 3; ++k)
    P[k] = f.axes[3 * k] * W[0] / f.scale[0] + f.axes[3 * k + 1] * W[1] / f.scale[1] +
           f.axes[3 * k + 2] * W[2] / f.scale[2] - f.origin[k];
  expect_near(P, {5, 6, 7});
}

TEST_F(CloudPointsTest, TheFirstDataLineChoosesTheSeparator) {
  // The comment line has no separator, so the choice falls to the line after it. Fields past the
  // fourth are ignored, as the 9;9 shows.
  EXPECT_EQ(import("# semicolons\n1;2,5;3;4\n2,1,1,1\n3;1;1;1;9;9\n", 0), 0);
  // "2,5" reads as 2 in free form; the comma line has no ";" and is echoed.
  EXPECT_EQ(session.mandrel.IPTOT, 2);
  expect_near(node(1), {2, 3, 4});
  expect_near(node(2), {1, 1, 1});
  EXPECT_EQ(text_lines_equal_to("# semicolons"), 1);
  EXPECT_EQ(text_lines_equal_to("2,1,1,1"), 1);
  EXPECT_EQ(session.mandrel.mesh_mandrel, 1);
  EXPECT_EQ(session.mandrel.mesh_nodes_direct, 1);
}

// Too few fields, a letter in a coordinate or an empty identifier each drop the line. Halves round
// away from zero: 2.5 gives 3 and -1.5 gives -2.
TEST_F(CloudPointsTest, ShortLinesAreSkippedAndIdentifiersRounded) {
  EXPECT_EQ(import("2.5,1,2,3\n1,2,3\n-2.5,4,x,6\n,1,2,3\n-1.5,7,8,9\n", 0), 0);
  EXPECT_EQ(session.mandrel.IPTOT, 2);
  EXPECT_EQ(value(1), 3);
  EXPECT_EQ(value(2), -2);
  expect_near(node(2), {7, 8, 9});
}

TEST_F(CloudPointsTest, AppendedImportsNumberAfterTheNodesThere) {
  read_cylinder_mandrel();
  const int generated = session.mandrel.IPTOT;
  ASSERT_GT(generated, 2);
  // Taken before the imports, to compare with the same node afterwards.
  const Vec3 last_generated = node(generated);
  EXPECT_EQ(import("1,1,1,1\n2,2,2,2\n", 1), 0);
  EXPECT_EQ(import("3,3,3,3\n", 1, "more.csv"), 0);
  EXPECT_EQ(session.mandrel.IPTOT, generated + 3);
  expect_near(node(generated + 1), {1, 1, 1});
  expect_near(node(generated + 3), {3, 3, 3});
  // The profile's nodes are still served.
  expect_near(node(generated), last_generated);
}

TEST_F(CloudPointsTest, CancelsShortNamesMissingAndEmptyFiles) {
  int status = 0;
  read_csv_frame(session, 0, status);  // no answer queued: cancelled
  EXPECT_EQ(status, -1);
  EXPECT_EQ(session.mandrel.mesh_mandrel, 0);
  // The queued path is longer than six characters, so the limit applies to the bare file name.
  // Status is 0 although no node is stored.
  EXPECT_EQ(import("1,1,1,1\n", 0, "a.csv"), 0);  // five characters: nothing read
  EXPECT_EQ(session.mandrel.mesh_mandrel, 0);
  EXPECT_EQ(text_lines_starting("Cloud point file name shorter than 6 characters"), 1);
  host.files.queue((folder / "absent.csv").string());
  read_csv_frame(session, 0, status);
  EXPECT_EQ(status, ENOENT);
}

// A file without a point changes nothing and says so: an X,R mandrel keeps
// serving its nodes (a later clash check still tests them), in either mode.
TEST_F(CloudPointsTest, AFileWithoutPointsLeavesTheNodesAndSaysSo) {
  read_cylinder_mandrel();
  // A full copy, since the session's own state is what the imports could change.
  const MandrelState before = session.mandrel;
  ASSERT_GT(before.IPTOT, 0);
  ASSERT_EQ(before.mesh_mandrel, 0);
  const Vec3 last = node(before.IPTOT);
  int reported = 0;
  for (int mode : {0, 1})
    for (const char* text : {"# only comments\n$ORIGIN 1,1,1\nno separator\n", "1,2\nx,1,2,3\n"}) {
      SCOPED_TRACE(::testing::Message() << mode << " " << text);
      EXPECT_EQ(import(text, mode), kCsvNoDataLine);
      // The count runs over all the text so far, so it must grow by one with each of the four
      // imports.
      EXPECT_EQ(text_lines_starting("No data line in cloud point file > points.csv"), ++reported);
      EXPECT_EQ(session.mandrel.mesh_mandrel, before.mesh_mandrel);
      EXPECT_EQ(session.mandrel.mesh_nodes_direct, before.mesh_nodes_direct);
      EXPECT_EQ(session.mandrel.node_max, before.node_max);
      EXPECT_EQ(session.mandrel.IPTOT, before.IPTOT);
      expect_near(node(before.IPTOT), last);
    }
}

// The files of tests/data/graphics: what each stores, or how it is refused.
TEST_F(CloudPointsTest, TheFilesOfTheDataFolderReadAsExpected) {
  const std::string data = std::string(WYNDRA_TEST_DATA_DIR) + "/graphics/";
  struct Case {
    const char* file;
    int status;
    int points;
    Vec3 last;
  } cases[] = {
      {"cloud/turned_semicolons.csv", 0, 3, {-40, 221, 0}},
      {"cloud/plain_commas.csv", 0, 3, {100, 100, 0}},
      {"bad_cloud/no_data_line.csv", kCsvNoDataLine, 0, {}},
      {"bad_cloud/short_and_letter_lines.csv", kCsvNoDataLine, 0, {}},
      {"bad_cloud/parallel_axes.csv", 0, 1, {1, 2, 3}},
      {"bad_cloud/huge_values.csv", 0, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // A refused file leaves IPTOT as it was, so without this the points of the case before would
    // be counted.
    session.mandrel.IPTOT = 0;
    std::ifstream in(data + c.file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(import(text, 0), c.status);
    EXPECT_EQ(session.mandrel.IPTOT, c.points);
    // An all-zero last means the position is not compared, as for huge_values.csv, where the count
    // alone is checked.
    if (c.points > 0 && c.last != Vec3{}) expect_near(node(c.points), c.last);
  }
}

TEST_F(CloudPointsTest, TheImportCommandDrawsMarkersAndConnectors) {
  load_payout(4);
  advanced_graphics_build(session, 4);
  const int before = session.mandrel.IPTOT;
  write("cloud.csv", "1,0,0,0\n2,100,0,0\n3,100,100,0\n");
  host.files.queue((folder / "cloud.csv").string());
  options().user_menu(options_id::cloud_points);
  // The range covers just the new points, numbered on from the nodes already there.
  EXPECT_EQ(tools().point_range_first, before + 1);
  EXPECT_EQ(tools().point_range_last, before + 3);
  const DisplayListEntry& connectors = entry("Cloud Pt Connectors");
  EXPECT_EQ(connectors.shown, 1);
  // The vertices come back as floats through GL feedback, hence a tolerance far wider than 1e-9.
  const auto box = extent(list_vertices(connectors.list));
  EXPECT_NEAR(box[1][0], 100, 0.05);
  EXPECT_NEAR(box[1][1], 100, 0.05);
  EXPECT_EQ(entry("Cloud Point Markers").shown, 1);
  EXPECT_TRUE(
      options().at(list_check_box_id(find_display_list(session, "Cloud Pt Connectors"))).visible);
}

}  // namespace
}  // namespace wyndra
