/*
 * Runs sphere_payout_generate on small paths laid over a pipe mesh and checks the payout text it
 * writes. The fixture builds the mesh once per test, and the helpers then put header keys and path
 * circuits into the shared session. Answers, typed values and the file name wait in queues, so a
 * test must queue them in the order the generator asks before it starts the run. parse_payout
 * turns the written file back into numbers, which are compared with the path, the stated count and
 * the messages shown. Tests that run the generator twice set path_count back to 0 before building
 * the next path.
 */
#include "payout/mesh/sphere_payout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "../path/path_test_support.h"
#include "base/free_form.h"
#include "base/header_variables.h"
#include "base/vector_math.h"
#include "payout/payout_commands.h"

namespace wyndra {
namespace {

using testing::PathFixture;

// The mesh and the path points share this radius, so the points lie at the pipe's nominal surface.
constexpr double kPipeRadius = 30;
constexpr int kTeeType = 41;
constexpr int kMeshType = 22;

// The records of a payout file: header count and the point records.
struct PayoutText {
  // Stays -1 when the file has no count line, which can never equal a number of records.
  int stated = -1;
  // Indexes 0 to 8 come from the first line and 9 to 13 from the second. The tests use 0 as the X
  // of the path point and 9 to 11 as the X, Y and Z of the eye.
  std::vector<std::vector<double>> records;  // the two lines of each, as numbers
  std::vector<std::string> annotations;      // ANR lines, in order
  std::vector<std::string> keys;             // "$" lines
};

// Splits the text into lines, skips the fixed header, collects the keys and the count, and gathers
// the rest into records. Text after the last newline is ignored, and a missing count line is
// tolerated while a count that is not a number makes std::stoi throw.
PayoutText parse_payout(const std::string& text) {
  PayoutText out;
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', start)) {
    lines.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  std::size_t i = 3;  // type record, mandrel name, parameter record
  while (i < lines.size() && lines[i].starts_with("$")) out.keys.push_back(lines[i++]);
  if (i < lines.size()) out.stated = std::stoi(lines[i++]);
  std::vector<double> pending;
  for (; i < lines.size(); ++i) {
    // Annotations are taken out before numbers are read, so one standing between the two lines of
    // a record does not break it up.
    if (lines[i].starts_with("ANR")) {
      out.annotations.push_back(lines[i]);
      continue;
    }
    std::istringstream in(lines[i]);
    for (double v; in >> v;) pending.push_back(v);
    // Line 1 of nine values and line 2 of five.
    if (pending.size() >= 14) {
      out.records.push_back(pending);
      pending.clear();
    }
  }
  return out;
}

// Prepares a pipe mesh and offers helpers for keys, circuits and queued dialog input. The circuits
// are written straight into the session's path tables, without computing a path first.
class MeshPayoutTest : public PathFixture {
 protected:
  void SetUp() override {
    // The main pipe along X as a mesh: rings every 10 from -150 to 150.
    std::vector<std::array<double, 2>> stations;
    for (int i = 0; i <= 30; ++i) stations.push_back({-150.0 + 10 * i, kPipeRadius});
    make_mesh(testing::surface_of_revolution(stations, 24));
    session.mandrel.mandrel_file_name = "  tee.mnd";
  }
  // Setting the count to 0 first keeps keys of an earlier case from staying in force. With all
  // false, T_PAR_MD is left out, which the missing-key test needs.
  void tee_keys(bool all = true) {
    session.program.reapay_count = 0;
    for (const char* line : {"$T_PAR_ED=100", "$T_PAR_EB=60", "$T_PAR_EC=150", "$BANDWIDTH=8"})
      store_header_line(session, line, 1);
    if (all) store_header_line(session, "$T_PAR_MD=60", 1);
  }
  // Circuit c of the points, each on element 1.
  void add_circuit(const std::vector<Vec3>& points, const Vec3& start = {1, 0, 0}) {
    PayoutState& path = session.payout;
    const int c = ++path.path_count;
    const CircuitRecord& before = path.circuit_table[static_cast<std::size_t>(c - 1)];
    // Circuits and points are both counted from 1, and a circuit starts right after the one before
    // it. After a first circuit of 6 points, the second starts at point 7.
    const int first = c == 1 ? 1 : before.first + before.count;
    path.circuit_table[static_cast<std::size_t>(c)] = {first, static_cast<int>(points.size())};
    path.circuit_start_dir[static_cast<std::size_t>(c)] = start;
    for (std::size_t i = 0; i < points.size(); ++i) {
      path.path_xyz[static_cast<std::size_t>(first) + i] = points[i];
      // The sign carries meaning: the generator makes it negative for a point that lifts off, so
      // points start with a positive element.
      path.path_element[static_cast<std::size_t>(first) + i] = 1;
      // The normal points straight away from the X axis, whatever the point's radius. A point on
      // the axis itself would have no such direction.
      path.path_normal[static_cast<std::size_t>(first) + i] =
          vec::unit({0, points[i][1], points[i][2]});
    }
  }
  // A helix on the main pipe: x from -100 by 10, the angle falling 0.3.
  std::vector<Vec3> pipe_helix(int n, double x0 = -100, double theta0 = 0) const {
    std::vector<Vec3> points;
    for (int k = 0; k < n; ++k) {
      const double theta = theta0 - 0.3 * k;
      points.push_back({x0 + 10 * k, kPipeRadius * std::cos(theta), kPipeRadius * std::sin(theta)});
    }
    return points;
  }
  // Clicks OK without typing, so the value the dialog offers is the one used.
  void accept_value() {
    host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_ok); });
  }
  // Queues the name of the file to save, runs the generator and reads the file back. Answers to
  // earlier questions must already be queued, and a run that writes no file should call the
  // generator directly.
  PayoutText run_to(const std::string& name, int expected_status = 0) {
    host.files.queue((folder / name).string());
    EXPECT_EQ(sphere_payout_generate(session), expected_status);
    return parse_payout(read_file(name));
  }
};

TEST_F(MeshPayoutTest, EachTeeClearanceGivesAPayoutWhoseCountIsItsRecords) {
  struct Case {
    const char* name;
    std::vector<int> answers;  // questions 700, 750 in order: 1 Yes, 0 No
    bool yaw;
  };
  const Case cases[] = {
      {"standard tee envelope", {0}, false},
      {"clearance sphere", {1, 0}, false},
      {"sphere of a yaw winder", {1, 1}, true},
  };
  for (const Case& c : cases) {
    // All cases share one session, so the path has to be emptied or the helix would be added as a
    // further circuit.
    session.payout.path_count = 0;
    session.program.winding_type = kTeeType;
    add_circuit(pipe_helix(20));
    tee_keys();
    answer(c.answers[0] == 1);
    if (c.answers[0] == 1) {
      // The radius dialog and question 750 come only after a Yes to 700. Queuing them for the
      // standard envelope would leave input over for the next case.
      accept_value();  // 587: the radius offered
      answer(c.answers[1] == 1);
      if (c.yaw) {
        enter("200");  // 751
        enter("50");   // 752
      }
    }
    const std::string name = std::string(c.yaw ? "YAW" : c.answers[0] ? "SPH" : "STD") + ".PAY";
    const PayoutText pay = run_to(name);
    // Without a lower bound, an empty payout with a stated count of 0 would pass the checks that
    // follow.
    EXPECT_GT(pay.records.size(), 10u) << c.name;
    EXPECT_EQ(pay.stated, static_cast<int>(pay.records.size())) << c.name;
    for (const auto& r : pay.records) EXPECT_EQ(r.back(), -1.0) << c.name;
    const bool has_yaw_keys = std::find(pay.keys.begin(), pay.keys.end(),
                                        "$MBD_YAW_RADIUS=   200.000") != pay.keys.end() &&
                              std::find(pay.keys.begin(), pay.keys.end(),
                                        "$MBD_YAW_CROSS_OFST=    50.000") != pay.keys.end();
    EXPECT_EQ(has_yaw_keys, c.yaw) << c.name;
    // Nothing may remain queued, which shows that the generator opened every dialog the case
    // prepared for.
    EXPECT_EQ(host.dialog_host.pending(), 0u) << c.name;
  }
  // The host's text is kept over the whole loop: the two sphere cases report the radius and the
  // standard envelope does not, hence 2.
  EXPECT_EQ(lines_equal_to("Rsphere  MAX(EB,EC)+ED >210.00"), 2);
}

TEST_F(MeshPayoutTest, AYawWinderTooSmallForTheSphereFallsBackToTheStandardEnvelope) {
  session.program.winding_type = kTeeType;
  add_circuit(pipe_helix(20));
  tee_keys();
  answer(true);
  accept_value();
  answer(true);
  // 100 + 50 = 150 is less than the sphere radius of 210, so the yaw winder is refused and
  // question 700 is asked again. The 200 and 50 of the test above give 250 and pass.
  enter("100");
  enter("50");
  answer(false);  // 700 again: No
  const PayoutText pay = run_to("T.PAY");
  EXPECT_EQ(lines_equal_to(" error ( mbd_yaw_rad + mbd_yaw_cross_ofst) <  rsphere )"), 1);
  // The three questions are 700, 750 and 700 once more.
  EXPECT_EQ(questions.size(), 3u);
  EXPECT_EQ(pay.stated, static_cast<int>(pay.records.size()));
  EXPECT_TRUE(std::none_of(pay.keys.begin(), pay.keys.end(),
                           [](const std::string& k) { return k.starts_with("$MBD_YAW"); }));
  // The standard envelope: every eye at radius 39 (1.3 x 60 / 2) from the axis.
  int checked = 0;
  // Only eyes with X below -60 are measured. The counter makes the test fail if there are none, as
  // the loop would then check nothing.
  for (const auto& r : pay.records)
    if (r[9] < -60) {
      EXPECT_NEAR(std::hypot(r[10], r[11]), 39, 0.01);
      ++checked;
    }
  EXPECT_GT(checked, 0);
}

TEST_F(MeshPayoutTest, TheSkipDistanceFilterKeepsEveryFourthInteriorPoint) {
  for (const bool with_key : {false, true}) {
    session.payout.path_count = 0;
    session.program.winding_type = kMeshType;
    std::vector<Vec3> points;
    // The points lie 1 apart along X, so distances can be read off as differences of their
    // numbers.
    for (int k = 0; k < 14; ++k) points.push_back({-50.0 + k, 0, kPipeRadius});
    add_circuit(points, {1, 0, 0});
    session.program.reapay_count = 0;
    if (with_key) store_header_line(session, "$SKIPDIST=3.5", 1);
    enter("100");
    const PayoutText pay = run_to(with_key ? "S.PAY" : "N.PAY");
    // Interior points 2 .. 13: 2, 3, 4 out, 5 kept, 6 .. 8 out, 9 kept, ...
    EXPECT_EQ(pay.records.size(), with_key ? 5u : 14u);
    EXPECT_EQ(lines_equal_to("length filter = 3.50"), with_key ? 1 : 0);
    if (with_key) {
      EXPECT_EQ(lines_equal_to("no filter points is = 9"), 1);
    }
  }
}

TEST_F(MeshPayoutTest, APointPressedInTowardTheAxisLiftsOffButAHoopStays) {
  session.program.winding_type = kTeeType;
  std::vector<Vec3> hoop;
  for (int k = 0; k < 12; ++k)
    hoop.push_back({-60, kPipeRadius * std::cos(0.3 * k), kPipeRadius * std::sin(0.3 * k)});
  // These are points 1 to 12. They curve around the pipe at one X, so no point lies inward of the
  // surface and all must stay.
  add_circuit(hoop, {0, 0, 1});
  std::vector<Vec3> line;
  for (int k = 0; k < 5; ++k) line.push_back({-120.0 + 10 * k, 0, kPipeRadius});
  // The neighbours stand at Z 30 and this point at 28, so a strand stretched between them passes
  // above it.
  line[2][2] -= 2;  // pressed in toward the axis
  add_circuit(line);
  tee_keys();
  answer(false);
  run_to("L.PAY");
  // The line follows the hoop's 12 points, so its third point is number 15 in the path tables.
  EXPECT_LT(session.payout.path_element[15], 0);
  for (int i = 1; i <= 12; ++i)
    EXPECT_GT(session.payout.path_element[static_cast<std::size_t>(i)], 0);
  // A pass that removed one point, then one that removed none.
  const auto lines = host.text.lines();
  // Collects the line printed after each message 697, which is the number of points removed in
  // that pass. The final 0 shows that passes repeat until one removes nothing.
  std::vector<std::string> counts;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i] == get_message_utf8(session, 697)) counts.push_back(lines[i + 1]);
  EXPECT_EQ(counts, (std::vector<std::string>{"1", "0"}));
}

TEST_F(MeshPayoutTest, OnlyPointsInsideTheSphereAndNoFirstPointOfALaterCircuitAreWritten) {
  session.program.winding_type = kTeeType;
  add_circuit(pipe_helix(6));
  std::vector<Vec3> second;
  // Six points, of which -40 is the circuit's first and 250 lies outside the sphere of radius 210.
  // Four are left, and with the 6 of the helix that makes 10 records.
  for (const double x : {-40.0, -30.0, -20.0, -10.0, 0.0, 250.0})  // the last beyond the sphere
    second.push_back({x, 0, kPipeRadius});
  add_circuit(second);
  tee_keys();
  answer(true);
  accept_value();
  answer(false);
  const PayoutText pay = run_to("C.PAY");
  // Circuit 1: 6 records; circuit 2: not its first, not the outside point.
  ASSERT_EQ(pay.records.size(), 10u);
  EXPECT_EQ(pay.stated, 10);
  for (const auto& r : pay.records) {
    // The helix runs from X -100 to -50, so a record at -40 could only come from the second
    // circuit.
    EXPECT_NE(r[0], -40.0);
    EXPECT_NE(r[0], 250.0);
  }
}

TEST_F(MeshPayoutTest, ASecondRunDoesNotMarkItsFirstRecordFromTheFirstRunsLastEye) {
  // The first run ends with an eye at +Y; the second starts with one at -Y,
  // below, where the path ahead crosses Y = 0 on top.
  session.program.winding_type = kTeeType;
  std::vector<Vec3> first_run;
  for (int k = 0; k < 4; ++k) {
    // Angles from 0.2 to 1.1 keep Y positive, from about 29 down to 14, so the first run stays on
    // the +Y side to its end.
    const double theta = 0.2 + 0.3 * k;
    first_run.push_back(
        {-20.0 + 5 * k, kPipeRadius * std::cos(theta), kPipeRadius * std::sin(theta)});
  }
  add_circuit(first_run, {0, 0, 1});
  tee_keys();
  answer(true);
  accept_value();
  answer(false);
  run_to("R1.PAY");
  // Only the path is emptied. The session stays the same, so anything the first run left behind in
  // it could still reach the second.
  session.payout.path_count = 0;
  std::vector<Vec3> second_run;
  for (int k = 0; k < 6; ++k) {
    // The first point is at about Y -18 and Z -24, on the other side from where the first run
    // ended. If that old eye counted as the one before it, the change of side could be taken for a
    // crossing and marked.
    const double theta = -2.2 + 0.6 * k;  // from below -Y round to the top
    second_run.push_back(
        {-20.0 + 5 * k, kPipeRadius * std::cos(theta), kPipeRadius * std::sin(theta)});
  }
  add_circuit(second_run, {0, 0.1, -1});
  tee_keys();
  answer(true);
  accept_value();
  answer(false);
  const PayoutText pay = run_to("R2.PAY");
  EXPECT_TRUE(std::find(pay.annotations.begin(), pay.annotations.end(), "ANR15") ==
              pay.annotations.end());
}

TEST_F(MeshPayoutTest, AMissingTeeKeyOrACancelledDialogEndsWithoutAPayout) {
  session.program.winding_type = kTeeType;
  add_circuit(pipe_helix(6));
  tee_keys(false);
  // No answer and no file name are queued here: the run has to end on the missing key, with one
  // box that names it.
  EXPECT_LT(sphere_payout_generate(session), 0);
  EXPECT_EQ(host.dialog_host.boxes.size(), 1u);
  EXPECT_NE(host.dialog_host.boxes[0].text.find("T_PAR_MD"), std::string::npos);
  tee_keys();
  answer(false);
  // An empty entry stands for a file dialog that was cancelled. The generator is called directly
  // because there is no file to parse afterwards.
  host.files.queue(std::nullopt);
  EXPECT_LT(sphere_payout_generate(session), 0);
}

}  // namespace
}  // namespace wyndra
