/*
 * Runs create_payout from start to finish against a scripted host and checks its status, the
 * message boxes, the text lines and the files left in a scratch folder. A test first puts a path
 * into the session or writes a fibre file, then queues the answers to the dialogs it expects, and
 * only then calls run, because the dialogs are answered while create_payout is running. Most
 * failure cases ask for a negative status and for no payout file or no success message.
 */
#include "analysis/payout_creation/create_payout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../path/path_test_support.h"
#include "../support/folder_snapshot.h"
#include "base/header_variables.h"
#include "base/vector_math.h"

namespace wyndra {
namespace {

using testing::PathFixture;

class CreatePayoutTest : public PathFixture {
 protected:
  int run(int use_current, int read_fibre, int no_view = 1) {
    // A value no test expects from create_payout itself: 77 coming back means the status was left
    // alone, and as it is positive it also fails the checks for a negative one.
    int status = 77;
    create_payout(session, use_current, read_fibre, no_view, status);
    return status;
  }
  bool written(const std::string& name) const { return std::filesystem::exists(folder / name); }
  // Counts boxes whose whole text equals message n; boxes from earlier runs in the same test are
  // included.
  int boxes_of(int n) const {
    const auto texts = box_texts();
    return static_cast<int>(std::count(texts.begin(), texts.end(), get_message_utf8(session, n)));
  }
  // A straight path on a mesh mandrel: circuit 1 of n points along X.
  void mesh_path(int n) {
    std::vector<std::array<double, 2>> stations;
    // Eleven stations from x = 0 to 100 at radius 30. The path points at y = 0, z = 30 therefore
    // lie at the mandrel's radius, with +Z as the outward normal.
    for (int i = 0; i <= 10; ++i) stations.push_back({10.0 * i, 30});
    make_mesh(testing::surface_of_revolution(stations, 12));
    PayoutState& path = session.payout;
    session.program.winding_type = 22;
    path.path_count = 1;
    // Circuits and points count from 1; slot 0 of these tables is not filled.
    path.circuit_table[1] = {1, n};
    path.circuit_start_dir[1] = {1, 0, 0};
    for (int i = 1; i <= n; ++i) {
      path.path_xyz[static_cast<std::size_t>(i)] = {5.0 * i, 0, 30};
      path.path_element[static_cast<std::size_t>(i)] = 1;
      path.path_normal[static_cast<std::size_t>(i)] = {0, 0, 1};
    }
  }
};

TEST_F(CreatePayoutTest, AFibreFileThatDoesNotReadEndsWithTheReadersStatusAndWritesNothing) {
  struct Case {
    const char* name;
    bool cancel;
    const char* text;  // the fibre file, when there is one
  };
  const Case cases[] = {
      {"missing", false, nullptr},
      {"empty", false, ""},
      {"dialog cancelled", true, nullptr},
  };
  for (const Case& c : cases) {
    session.program.fibre_file_name = "GONE.FIB";
    // Clears what the previous case left: without this the file written for "empty" would still be
    // there in the next case.
    std::filesystem::remove(folder / "GONE.FIB");
    if (c.text) write_file("GONE.FIB", c.text);
    if (c.cancel) host.files.queue(std::nullopt);
    // The cancelled case passes 0 for use_current so that the file is asked for; the others take
    // the name already in the session.
    const int status = run(c.cancel ? 0 : 1, 1);
    EXPECT_LT(status, 0) << c.name;
    EXPECT_FALSE(written("GONE.PAY")) << c.name;
    EXPECT_FALSE(written("GONE.THK")) << c.name;
    // A dialog answer still queued would mean that an expected dialog never came up.
    EXPECT_EQ(host.dialog_host.pending(), 0u) << c.name;
  }
}

// A fibre path file that states no elements per revolution: its mandrel's
// element count is asked for, and cancelled. The path's points lie on
// elements that were never made, so the payout ends saying why, with nothing
// written.
TEST_F(CreatePayoutTest, ACancelledElementPromptEndsThePayoutWithNothingWritten) {
  const std::string data = std::string(WYNDRA_TEST_DATA_DIR) + "/path/";
  write_file("cyl.mnd", testing::ScratchFolder::read(data + "cyl.mnd"));
  std::string fibre = testing::ScratchFolder::read(data + "axisymmetric.fib");
  // The replacement has the same width, 60 giving way to a blank and a 0, so the columns after it
  // do not shift. The assertion before the replacement guards against a changed data file.
  const std::string counts = "          60          12";
  const std::size_t at = fibre.find(counts);
  ASSERT_NE(at, std::string::npos);
  fibre.replace(at, counts.size(), "           0          12");
  write_file("ZERO.FIB", fibre);
  session.program.fibre_file_name = "ZERO.FIB";
  // Taken after the input files are written, so that any difference at the end comes from the run.
  const auto before = testing::folder_snapshot(folder.path());
  std::vector<std::string> prompts;
  host.dialog_host.queue([&prompts](platform::Dialog& d) {
    // Records the caption before cancelling, which lets the test prove that this prompt, and no
    // other, was the one answered here.
    prompts.push_back(d.at(1037).caption);
    d.user_click(platform::id_cancel);
  });
  EXPECT_LT(run(1, 1), 0);
  EXPECT_EQ(prompts, std::vector<std::string>{"Number of elements per/rev"});
  EXPECT_EQ(host.dialog_host.pending(), 0u);
  EXPECT_EQ(
      lines_equal_to(
          "No elements per revolution chosen for mandrel cyl.mnd: the fibre path is not read"),
      1);
  EXPECT_EQ(session.mandrel.element_count, 0);
  EXPECT_EQ(testing::folder_snapshot(folder.path()), before);
  // Message 79 is the report of created payouts, which the successful mesh test expects exactly
  // once.
  EXPECT_EQ(lines_equal_to(get_message_utf8(session, 79)), 0);
}

// The names are cut at the first dot, not the last: "A.B.FIB" gives "A.PAY" and "A.THK". A name
// without a dot, such as "NAME", just gets the extension added.
TEST_F(CreatePayoutTest, TheOutputNamesKeepTheirExtensionWhateverTheFibreFileName) {
  struct Case {
    const char* fibre;
    const char* payout;
    const char* thickness;
  };
  const Case cases[] = {
      {"NAME", "NAME.PAY", "NAME.THK"},
      {"WIND.FIB", "WIND.PAY", "WIND.THK"},
      {"A.B.FIB", "A.PAY", "A.THK"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ12.F", "ABCDEFGHIJKLMNOPQRSTUVWXYZ12.PAY",
       "ABCDEFGHIJKLMNOPQRSTUVWXYZ12.THK"},
  };
  for (const Case& c : cases) {
    // Rebuilt for each case, so that a cancelled run does not pass its state on to the next.
    mesh_path(3);
    session.program.fibre_file_name = c.fibre;
    session.mandrel.symmetry_flag = 0;
    host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_cancel); });  // 137
    host.files.queue(std::nullopt);  // the payout file's name
    // The requests pile up over the cases; clearing them makes the count of one and the index 0
    // below refer to this run.
    host.files.requests.clear();
    // The status is of no interest here: the run is cancelled at the file dialog, and the names
    // have to be set by then.
    run(1, 0);
    ASSERT_EQ(host.files.requests.size(), 1u) << c.fibre;
    EXPECT_EQ(host.files.requests[0].default_name, c.payout) << c.fibre;
    EXPECT_EQ(session.payout.build_up.thickness_file_name, c.thickness) << c.fibre;
    // Dropping the four characters of ".PAY" leaves the expected work name, "WIND" for "WIND.PAY".
    EXPECT_EQ(session.payout.build_up.work_file_name,
              std::string(c.payout).substr(0, std::string(c.payout).size() - 4))
        << c.fibre;
  }
}

TEST_F(CreatePayoutTest, AMeshMandrelGoesToTheMeshRouteAndSaysWhenItIsDone) {
  mesh_path(6);
  session.program.fibre_file_name = "MESH.FIB";
  enter("50");
  // The file dialog's answer is a full path in the scratch folder, which is where written looks
  // for the payout.
  host.files.queue((folder / "MESH.PAY").string());
  EXPECT_EQ(run(1, 0), 77);  // a mesh payout leaves the caller's status
  EXPECT_TRUE(written("MESH.PAY"));
  EXPECT_EQ(lines_equal_to(get_message_utf8(session, 110)), 1);
  EXPECT_EQ(lines_equal_to(get_message_utf8(session, 79)), 1);
  EXPECT_EQ(session.program.display_mode, 3);
}

// Covers two separate failures in one session: a tee path whose keys are missing, and a good path
// whose file dialog is cancelled.
TEST_F(CreatePayoutTest, AFailingMeshRouteIsAFailureAndNeverSaysPayoutsWereCreated) {
  mesh_path(6);
  session.program.winding_type = 41;  // a tee path, without its tee keys
  session.program.reapay_count = 0;
  EXPECT_LT(run(1, 0), 0);
  EXPECT_EQ(lines_equal_to(get_message_utf8(session, 79)), 0);
  EXPECT_EQ(host.dialog_host.boxes.size(), 1u);
  // Sets the winding type back to 22, so the second run gets past the tee failure and ends at the
  // cancelled file dialog instead.
  mesh_path(6);
  host.dialog_host.boxes.clear();
  enter("50");
  host.files.queue(std::nullopt);
  EXPECT_LT(run(1, 0), 0);
  // Text lines are not cleared between the two runs, so a zero here covers both.
  EXPECT_EQ(lines_equal_to(get_message_utf8(session, 79)), 0);
}

// Each case must end in its own message box. The x values alone shape the path: 70 down to 10
// never turns back, while 30, 20, 10, 20 turns at point 3, too near the start. In the case for
// message 34 the last turn is at point 10 of 11.
TEST_F(CreatePayoutTest, TheMessageEndsOfThePreparationAreFailuresWithoutAPayout) {
  struct Case {
    const char* name;
    int symmetry;
    std::vector<double> xs;
    int message;
  };
  const Case cases[] = {
      {"symmetry flag 5", 5, {10, 20, 30}, 2},
      {"neither end on the plane", 1, {10, 20, 30}, 31},
      {"no reversal", 0, {70, 60, 50, 40, 30, 20, 10}, 32},
      {"reversal too near the start", 0, {30, 20, 10, 20, 30, 40, 50, 60, 70, 60, 50}, 33},
      {"last reversal next to the end", 0, {40, 30, 20, 10, 20, 30, 40, 50, 60, 70, 60}, 34},
      {"last reversal at point 4", 0, {40, 30, 20, 10, 20, 30, 40, 50, 40, 30, 20}, 35},
  };
  read_cylinder(60, 50, 200);
  for (const Case& c : cases) {
    session.mandrel.symmetry_flag = c.symmetry;
    PathState& path = session.path;
    session.program.winding_type = 15;
    session.payout.path_count = 1;
    session.payout.circuit_table[1] = {1, static_cast<int>(c.xs.size())};
    // Points towards -X, the way the four reversal cases set out.
    session.payout.circuit_start_dir[1] = {-1, 0, 0};
    path.step.path_direction = {-1, 0, 0};
    // Puts the points on radius 50, turning 0.05 rad per point, and shifts the index by one
    // because path points count from 1.
    for (std::size_t k = 0; k < c.xs.size(); ++k)
      session.payout.path_xyz[k + 1] = {c.xs[k], 50 * std::cos(-0.05 * k),
                                        50 * std::sin(-0.05 * k)};
    session.program.fibre_file_name = "ENDS.FIB";
    // Boxes from earlier cases stay in the list, so the check is for one more than before and not
    // for a total.
    const int before = boxes_of(c.message);
    EXPECT_LT(run(1, 0), 0) << c.name;
    EXPECT_EQ(boxes_of(c.message), before + 1) << c.name;
    EXPECT_FALSE(written("ENDS.PAY")) << c.name;
  }
}

}  // namespace
}  // namespace wyndra
