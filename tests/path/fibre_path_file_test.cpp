/*
 * Checks how fibre path files are read into the session and written from it. A test either copies
 * a path file and its mandrel into the folder or traces a path. It then calls read or write, which
 * put the name on the shared session and hand back the status. The checks compare session.payout,
 * session.path, the winding type, the message boxes or the bytes on disk. A read or write changes
 * that session, so tests that need the earlier state copy it first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../support/text_lines.h"
#include "base/vector_math.h"
#include "path/fibre_path_file.h"
#include "path/friction_step.h"
#include "path/path_start.h"
#include "path/start_angle_dialog.h"
#include "path_test_support.h"

namespace wyndra {
namespace {

using testing::text_lines;

using testing::expect_near;
using testing::path_data;
using testing::PathFixture;

// Path numbers and point indexes in the payout tables count from 1, which is why the tests loop
// from 1 or use k + 1. GoogleTest builds a new fixture object for each test, but the session
// carries over between the rounds of a loop inside one test.
class FibrePathFileTest : public PathFixture {
 protected:
  void copy_fixture(const std::string& name) {
    std::filesystem::copy_file(path_data(name), folder / name,
                               std::filesystem::copy_options::overwrite_existing);
  }
  // The status starts at 99 so that a reader that never sets it can't pass for success, which is
  // 0. The 0 argument takes the file name from the session; write does the same.
  int read(const std::string& name) {
    session.program.fibre_file_name = name;
    int status = 99;
    read_fib_file(session, 0, status);
    return status;
  }
  int write(const std::string& name) {
    session.program.fibre_file_name = name;
    int status = 99;
    write_fib_file(session, 0, status);
    return status;
  }
  // A mesh path file on the tube: the header, then per path its points.
  std::string mesh_file(const std::vector<std::vector<std::string>>& paths, int type = 22) {
    // The point count is the number of strings, not of lines, so one string may hold a line break
    // and still count as one point. A point is its element, X Y Z and direction, with an optional
    // normal after them.
    std::string text =
        "    " + std::to_string(type) + "\n tube.mnd\n" + std::to_string(paths.size()) + "\n";
    for (std::size_t k = 0; k < paths.size(); ++k) {
      text += std::to_string(k + 1) + "\n" + std::to_string(paths[k].size()) + "\n";
      for (const auto& p : paths[k]) text += p + "\n";
    }
    return text;
  }
  // A path on the X,R cylinder from X 20 at 35 degrees, stepped to its end.
  void trace_on_cylinder() {
    read_cylinder(60);
    session.payout.path_count = 1;
    session.payout.circuit_table[1] = {1, 0};
    double x = 20;
    int status = 0;
    mesh_start_point_at_x(session, x, status);
    // The angle has to be waiting before the command that asks for it. The stepping loop is first
    // tested on the status the start point left, so a start that gave anything but kStepAdded
    // would trace no steps.
    enter("35");
    ASSERT_EQ(start_angle_command(session, 5, kStartAngleAutomatic), 0);
    while (status == kStepAdded) FRICTN(session, status);
  }
  // A joining path of two circuits on the tube.
  void trace_on_tube() {
    copy_fixture("tube.mnd");
    copy_fixture("mesh.fib");
    ASSERT_EQ(read("mesh.fib"), 0);
    // Set after the read, because reading takes the winding type from the file, 22 here. With 13
    // the writer asks about a reversed copy.
    session.program.winding_type = 13;
  }
};

TEST_F(FibrePathFileTest, GoldenFilesReadBackAndWriteByteForByte) {
  struct Case {
    const char* fib;
    const char* mandrel;
    int type;
    int paths;
    int normals;
  } cases[] = {{"axisymmetric.fib", "cyl.mnd", 15, 1, 0}, {"mesh.fib", "tube.mnd", 22, 2, 1}};
  for (const auto& c : cases) {
    copy_fixture(c.fib);
    copy_fixture(c.mandrel);
    ASSERT_EQ(read(c.fib), 0) << c.fib;
    EXPECT_EQ(session.program.winding_type, c.type) << c.fib;  // 44 reads back as 15
    EXPECT_EQ(session.payout.path_count, c.paths) << c.fib;
    EXPECT_EQ(session.path.file_normals_present, c.normals) << c.fib;
    EXPECT_EQ(session.mandrel.mandrel_file_name, c.mandrel);
    ASSERT_EQ(write("again.fib"), 0) << c.fib;
    // Equal bytes also show that type 15 goes out as 44 again, the number the X,R file came with.
    EXPECT_EQ(read_file("again.fib"), read_file(c.fib)) << c.fib;
  }
  EXPECT_EQ(lines_equal_to("Reading file >"), 2);
  // The X,R layout: NOELEM and the count, then 7 values a point; the mesh
  // layout: 10 values, 176 characters.
  const auto axisymmetric = text_lines(read_file("axisymmetric.fib"));
  EXPECT_EQ(axisymmetric[0], "    44");
  EXPECT_EQ(axisymmetric[2], "          60          12");
  EXPECT_EQ(axisymmetric[3].size(), 119u);
  EXPECT_EQ(text_lines(read_file("mesh.fib"))[5].size(), 176u);
}

TEST_F(FibrePathFileTest, AWrittenPathReadsBackToTheSameCircuit) {
  trace_on_cylinder();
  const PayoutState before_state = session.payout;  // the store as traced
  session.program.winding_type = 15;
  ASSERT_EQ(write("traced.fib"), 0);
  EXPECT_EQ(session.program.winding_type, 44);
  // Cleared so that the count of 1 below can only come from the read.
  session.payout.path_count = 0;
  ASSERT_EQ(read("traced.fib"), 0);
  const PathState& after = session.path;
  ASSERT_EQ(session.payout.path_count, 1);
  ASSERT_EQ(session.payout.circuit_table[1].count, before_state.circuit_table[1].count);
  for (int i = 1; i <= session.payout.circuit_table[1].count; ++i) {
    expect_near(session.payout.path_xyz[static_cast<std::size_t>(i)],
                before_state.path_xyz[static_cast<std::size_t>(i)], 1e-9);
    EXPECT_EQ(session.payout.path_element[static_cast<std::size_t>(i)],
              before_state.path_element[static_cast<std::size_t>(i)]);
  }
  expect_near(session.payout.circuit_start_dir[1], before_state.circuit_start_dir[1], 1e-11);
  // The final direction is that of the last chord. Both sides are worked out from the points just
  // read, not the traced ones, so the tolerance can be far tighter than the 1e-9 allowed for the
  // points.
  const int last = session.payout.circuit_table[1].count;
  expect_near(after.step.path_direction,
              vec::unit(vec::sub(session.payout.path_xyz[static_cast<std::size_t>(last)],
                                 session.payout.path_xyz[static_cast<std::size_t>(last - 1)])),
              1e-15);
  // Once read, the file it writes is the file it reads.
  ASSERT_EQ(write("once.fib"), 0);
  ASSERT_EQ(read("once.fib"), 0);
  ASSERT_EQ(write("twice.fib"), 0);
  EXPECT_EQ(read_file("twice.fib"), read_file("once.fib"));
}

TEST_F(FibrePathFileTest, AJoiningPathMaySaveAReversedCopyCutAtTheFirstDot) {
  trace_on_tube();
  const PathState forward_path = session.path;
  const PayoutState forward = session.payout;
  const int forward_type = session.program.winding_type;
  const std::string forward_name = session.program.fibre_file_name;
  struct Case {
    const char* name;
    bool yes;
    const char* copy;  // nullptr: none
  } cases[] = {{"P.fib", true, "PRV.fib"}, {"a.b.fib", true, "aRV.fib"}, {"Q.fib", false, nullptr}};
  for (const auto& c : cases) {
    // Each write turns the winding type into 45, so without this reset the next round would not
    // start from the joining path of type 13.
    session.path = forward_path;
    session.payout = forward;
    session.program.winding_type = forward_type;
    session.program.fibre_file_name = forward_name;
    answer(c.yes);
    questions.clear();
    ASSERT_EQ(write(c.name), 0) << c.name;
    EXPECT_EQ(questions,
              std::vector<std::string>{"Save a Reverse Copy of the Fibre path <name>RV.fib ?"});
    EXPECT_EQ(session.program.fibre_file_name, c.name);
    EXPECT_EQ(session.program.winding_type, 45);
    // Checked in every round, since Q is the case answered no and must leave no copy behind.
    EXPECT_EQ(std::filesystem::exists(folder / "QRV.fib"), false);
    if (c.copy) {
      EXPECT_TRUE(std::filesystem::exists(folder / c.copy)) << c.copy;
    }
  }

  // The copy holds each path from its end, entering the patches the forward
  // path left; its start directions lie in their patches and point back
  // along the path.
  ASSERT_EQ(read("PRV.fib"), 0);
  // A reference to the live session, which now holds the copy, while forward is a saved value.
  // Another read here would change what reversed shows.
  const PayoutState& reversed = session.payout;
  EXPECT_EQ(session.program.winding_type, 13);
  ASSERT_EQ(reversed.path_count, forward.path_count);
  for (int k = 1; k <= forward.path_count; ++k) {
    const CircuitRecord f = forward.circuit_table[static_cast<std::size_t>(k)];
    const CircuitRecord r = reversed.circuit_table[static_cast<std::size_t>(k)];
    ASSERT_EQ(r.count, f.count);
    for (int j = 0; j < f.count; ++j) {
      // Walks the forward path backwards. With first 1 and count 4, j = 0 pairs forward point 4
      // with the first reversed point, and j = 3 pairs point 1 with the last.
      const auto fi = static_cast<std::size_t>(f.first + f.count - 1 - j);
      const auto ri = static_cast<std::size_t>(r.first + j);
      expect_near(reversed.path_xyz[ri], forward.path_xyz[fi], 1e-9);
      // A point carries the patch the path enters from it, so going back from point 4 to 3 uses
      // the element stored at 3. The last reversed point has no such neighbour: fi - 1 would fall
      // outside the path.
      if (j < f.count - 1) {
        EXPECT_EQ(reversed.path_element[ri], forward.path_element[fi - 1]);
      }
    }
    const Vec3& d = reversed.circuit_start_dir[static_cast<std::size_t>(k)];
    const int e = reversed.path_element[static_cast<std::size_t>(r.first)];
    // The element must be a real patch before its normal is asked for below.
    ASSERT_GE(e, 1);
    EXPECT_NEAR(vec::dot(d, patch_normal(session, e)), 0, 1e-9);
    EXPECT_NEAR(vec::norm(d), 1, 1e-9);
    EXPECT_GT(vec::dot(d, vec::sub(reversed.path_xyz[static_cast<std::size_t>(r.first + 1)],
                                   reversed.path_xyz[static_cast<std::size_t>(r.first)])),
              0);
  }
  // The first point of the forward path enters the patch beyond its edge.
  const int last = reversed.circuit_table[1].first + reversed.circuit_table[1].count - 1;
  EXPECT_NE(reversed.path_element[static_cast<std::size_t>(last)], forward.path_element[1]);
  EXPECT_GE(reversed.path_element[static_cast<std::size_t>(last)], 1);
}

TEST_F(FibrePathFileTest, ACancelledOrFailedSaveSaysSo) {
  trace_on_cylinder();
  host.dialog_host.boxes.clear();  // the end of the mandrel
  // An empty answer stands for a cancelled file dialog, which the 1 passed to the writer below
  // brings up.
  host.files.queue(std::nullopt);
  session.program.fibre_file_name = "kept.fib";
  int status = 0;
  write_fib_file(session, 1, status);
  EXPECT_EQ(status, -1);
  // A directory of that name can't be opened as a file for writing, so the save fails.
  std::filesystem::create_directory(folder / "busy.fib");
  EXPECT_EQ(write("busy.fib"), -1);
  EXPECT_EQ(write("../up.fib"), -1);
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"Fibre Data Not Written",
                                                   "Unable To Write To .FIB File busy.fib",
                                                   "Unable To Write To .FIB File ../up.fib"}));
}

TEST_F(FibrePathFileTest, PointsAreDroppedMergedAndSlottedAsTheReaderRules) {
  copy_fixture("tube.mnd");
  const std::string p1 = "9 15 0 20 1 0 0";
  const std::string p2 = "9 16 0 20 1 0 0";
  const std::string p3 = "9 17 0 20 1 0 0";
  struct Case {
    const char* what;
    std::string file;
    std::vector<int> counts;
  } cases[] = {
      {"a point within 1e-4 of the one before is dropped",
       mesh_file({{p1, "9 15.00005 0 20 1 0 0", p2}}),
       {2}},
      {"a point's numbers may run over lines", mesh_file({{p1, "9 16 0\n20 1 0 0", p3}}), {3}},
      {"a path of one point is overwritten by the next", mesh_file({{p1}, {p1, p2, p3}}), {3}},
      {"the third of three paths takes the place of a one-point second",
       mesh_file({{p1, p2}, {p1}, {p1, p2, p3}}),
       {2, 3}},
  };
  for (const auto& c : cases) {
    write_file("rules.fib", c.file);
    ASSERT_EQ(read("rules.fib"), 0) << c.what;
    ASSERT_EQ(session.payout.path_count, static_cast<int>(c.counts.size())) << c.what;
    for (std::size_t k = 0; k < c.counts.size(); ++k)
      EXPECT_EQ(session.payout.circuit_table[k + 1].count, c.counts[k]) << c.what;
    EXPECT_EQ(session.payout.circuit_table[1].first, 1);
  }
  // These two look at the last case, so it must stay last. Its first path fills points 1 and 2,
  // and the one-point path gives up its place, so the three points of the third land in 3 to 5.
  EXPECT_EQ(session.payout.circuit_table[2].first, 3);
  EXPECT_EQ(point(5), (Vec3{17, 0, 20}));

  // No paths written still reads one; a path of one point goes on in its
  // start direction.
  write_file("rules.fib", "    22\n tube.mnd\n0\n1\n1\n9 15 0 20 0 1 0 0 0 1\n");
  ASSERT_EQ(read("rules.fib"), 0);
  EXPECT_EQ(session.payout.path_count, 1);
  EXPECT_EQ(session.path.step.path_direction, (Vec3{0, 1, 0}));
  EXPECT_EQ(session.payout.path_normal[1], (Vec3{0, 0, 1}));
}

TEST_F(FibrePathFileTest, PointsWithoutNormalsTakeThoseOfTheirPatchesOnPatchMeshTypes) {
  copy_fixture("tube.mnd");
  // Type 41 goes first, so the 22 round starts with a patch normal still stored at point 1 and
  // passes only if the read clears it. Point 2 names element 0, which is no patch, so its normal
  // is zero under both types.
  for (int type : {41, 22}) {
    write_file("plain.fib", mesh_file({{"9 15 0 20 1 0 0", "0 16 0 20 1 0 0"}}, type));
    ASSERT_EQ(read("plain.fib"), 0);
    EXPECT_EQ(session.path.file_normals_present, 0);
    EXPECT_EQ(session.payout.path_normal[2], (Vec3{}));
    if (type == 41)
      EXPECT_EQ(session.payout.path_normal[1], patch_normal(session, 9));
    else
      EXPECT_EQ(session.payout.path_normal[1], (Vec3{}));
  }
}

}  // namespace
}  // namespace wyndra
