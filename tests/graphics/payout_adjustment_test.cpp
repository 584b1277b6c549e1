/*
 * Checks how a payout point is moved and how the moves reach a copy of the payout file.
 * adjust_payout_point notes a move in the table of selected points; apply_pay_adjustments then
 * reads the file, matches its records to the pending moves by position and writes a copy with _A
 * added to the name. The session's points and the file's text have to agree, so the fixture sets
 * up both from the same numbers. An entry's adjusted flag carries the state between the two calls:
 * 1 while the move is pending, 0 once it is written. The last two tests fill the table through the
 * menu command and queued dialogue answers.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "graphics/tools3d/tools3d.h"
#include "tools3d_fixture.h"

namespace wyndra {
namespace {

using testing::Tools3dFixture;

// Three payout records along x: fibre point (5 (k - 1), 0, 0), payout point
// 10 above it, in the store and in the payout file A.pay.
class PayoutAdjustmentTest : public Tools3dFixture {
 protected:
  PayoutAdjustmentTest() {
    for (int k = 1; k <= 3; ++k) {
      const double x = 5.0 * (k - 1);
      session.payout.path_xyz[static_cast<std::size_t>(2 * k - 1)] = {x, 0, 0};
      session.payout.path_xyz[static_cast<std::size_t>(2 * k)] = {x, 0, 10};
    }
    // Entries 1 to 6 are the ones just filled: record k has its fibre point at 2k - 1 and its
    // payout point at 2k, so the last of record 3 is 6.
    session.payout.circuit_table[1] = {1, 6};
    session.payout.path_count = 1;
    // apply_pay_adjustments accepts mode 4 and refuses mode 2, so a test that applies moves relies
    // on this value.
    session.program.display_mode = 4;
    session.program.payout_file_name = "A.pay";
    write_payout("A.pay", 0.0);
  }
  // A number written with six decimals whatever the locale.
  static std::string fixed(double v) {
    // Enough for the small coordinates written here; the result is used without a check, so a
    // value has to fit in 64 characters.
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6);
    return std::string(buffer, end.ptr);
  }
  // Six header lines, the sixth with the record count, then two lines per record: the fibre point
  // first, the payout point second. Some lines end in blanks so that a test can see them trimmed
  // in the copy.
  void write_payout(const std::string& name, double first_x_offset) {
    std::string text = "PAYOUT FILE   \nSECOND\nTHIRD\n$KEY=1\n$OTHER=2   \n     3\n";
    for (int k = 1; k <= 3; ++k) {
      // The offset shifts the payout point of record 1 in the file while the store keeps x = 0,
      // which sets how far apart the two are when they are matched.
      const double x = 5.0 * (k - 1) + (k == 1 ? first_x_offset : 0.0);
      text += "  " + fixed(5.0 * (k - 1)) + " 0 0 0 0 1 0 0 1   \n";
      text += "  " + fixed(x) + " 0.0 10.0 10.0 5.0\n";
      // An annotation between records 1 and 2: a reader that took the records for adjoining pairs
      // of lines would go wrong here.
      if (k == 1) text += "ANR01 START\n";
    }
    write(name, text);
  }
  // Replaces whole entries from slot 0, so a move left from an earlier round is dropped along with
  // its flag and distance.
  void select(std::initializer_list<int> points) {
    int i = 0;
    for (const int p : points)
      tools().selected_points[static_cast<std::size_t>(i++)] = {.point = p};
    tools().selected_point_count = i;
  }
  // Binary, so that line ends are compared as they were written.
  std::string read(const std::string& name) const {
    std::ifstream in(folder / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

TEST_F(PayoutAdjustmentTest, APointMovesAcrossItsFreeFibreAndThePayoutPath) {
  select({1, 2, 3});
  // u = (5, 0, 0), w = (0, 0, 10): u x w points along -y.
  EXPECT_EQ(adjust_payout_point(session, 1, 2.0), 0);
  // The argument 1 is a point number, while the table counts from 0, so point 1 stands in slot 0
  // here.
  const SelectedPoint& s = tools().selected_points[0];
  EXPECT_EQ(s.adjusted, 1);
  EXPECT_EQ(s.distance, 2.0);
  EXPECT_NEAR(s.adjusted_xyz[0], 0, 1e-12);
  EXPECT_NEAR(s.adjusted_xyz[1], -2, 1e-12);
  EXPECT_NEAR(s.adjusted_xyz[2], 10, 1e-12);
  // A negative distance goes the other way along the normal: from (5, 0, 10) by -1 against -y
  // gives y = 1.
  EXPECT_EQ(adjust_payout_point(session, 2, -1.0), 0);
  EXPECT_NEAR(tools().selected_points[1].adjusted_xyz[1], 1, 1e-12);
  // The last record has no next payout point; an unknown point no record.
  EXPECT_EQ(adjust_payout_point(session, 3, 1.0), -1);
  EXPECT_EQ(adjust_payout_point(session, 4, 1.0), -2);
  // The next payout point straight above the free fibre: no normal.
  session.payout.path_xyz[4] = {0, 0, 20};
  // u runs from payout point 1 at z 10 to payout point 2 at z 20 and is parallel to w, so u x w is
  // zero.
  EXPECT_EQ(adjust_payout_point(session, 1, 1.0), -1);
  // The refused call leaves the earlier move of point 1 as it was.
  EXPECT_NEAR(tools().selected_points[0].adjusted_xyz[1], -2, 1e-12);
}

TEST_F(PayoutAdjustmentTest, TheAdjustedFileCarriesTheMovedPointsAfterAnnotations) {
  // Point 1 is put in the second slot, so the move has to be found by its number and not by its
  // place in the table.
  select({2, 1});
  ASSERT_EQ(adjust_payout_point(session, 1, 2.0), 0);
  // Neither 0 nor -1, so the value checked below must have been set by the call.
  int status = 1;
  apply_pay_adjustments(session, status);
  EXPECT_EQ(status, 0);
  // The moved record gets an ANR16 line in front with the old and the new payout point, y going
  // from 0 to -2. Its second line is written afresh with the last two numbers, 10 and 5, kept.
  // Other lines keep their text and lose just the blanks at their ends.
  const std::string expected =
      "PAYOUT FILE\nSECOND\nTHIRD\n$KEY=1\n$OTHER=2\n     3\n"
      "ANR16  0.00000E+00  0.00000E+00  0.10000E+02  0.00000E+00 -0.20000E+01  0.10000E+02\n"
      "  0.000000 0 0 0 0 1 0 0 1\n"
      "  0.00000E+00 -0.20000E+01  0.10000E+02  0.10000E+02  0.50000E+01\n"
      "ANR01 START\n"
      "  5.000000 0 0 0 0 1 0 0 1\n  5.000000 0.0 10.0 10.0 5.0\n"
      "  10.000000 0 0 0 0 1 0 0 1\n  10.000000 0.0 10.0 10.0 5.0\n";
  EXPECT_EQ(read("A_A.pay"), expected);
  EXPECT_EQ(tools().selected_points[1].adjusted, 0);
  // Nothing is left pending: a second apply writes nothing.
  std::filesystem::remove(folder / "A_A.pay");
  apply_pay_adjustments(session, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(text_lines_equal_to("no adjustment points defined"), 1);
  EXPECT_FALSE(std::filesystem::exists(folder / "A_A.pay"));
}

TEST_F(PayoutAdjustmentTest, APointMatchesWithinLessThanFiveHundredths) {
  struct Case {
    double offset;
    bool matched;
  } cases[] = {{0.049, true}, {0.05, false}};
  // Both rounds write the same A_A.pay, so the second has to replace the first's copy; otherwise
  // its ANR16 line would still be found.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    write_payout("A.pay", c.offset);
    select({1});
    ASSERT_EQ(adjust_payout_point(session, 1, 2.0), 0);
    int status = 1;
    apply_pay_adjustments(session, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read("A_A.pay").find("ANR16") != std::string::npos, c.matched);
    // A move that finds no record is no failure: the status is 0 and a copy is written, but the
    // entry stays pending.
    EXPECT_EQ(tools().selected_points[0].adjusted, c.matched ? 0 : 1);
  }
}

// A second line that does not read as five numbers, and a record cut short
// by the end of the file, are copied as they are.
TEST_F(PayoutAdjustmentTest, UnreadableRecordsAreCopiedUnchanged) {
  std::ifstream in(
      std::string(WYNDRA_TEST_DATA_DIR) + "/graphics/adjusted/bad_second_line_and_cut_record.pay",
      std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  // A sample that cannot be opened reads as empty text, which would leave the test with nothing to
  // check.
  ASSERT_FALSE(text.empty());
  write("A.pay", text);
  select({1});
  ASSERT_EQ(adjust_payout_point(session, 1, 2.0), 0);
  int status = 1;
  apply_pay_adjustments(session, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read("A_A.pay"), text);
  EXPECT_EQ(tools().selected_points[0].adjusted, 1);
}

TEST_F(PayoutAdjustmentTest, TwoMovesOfOnePointApplyTheFirstAndKeepTheSecondPending) {
  select({1, 1});
  ASSERT_EQ(adjust_payout_point(session, 1, 2.0), 0);
  // The second entry becomes a pending move of the same point with the same target. Record 1 can
  // take one move, and the entry earlier in the table gets it.
  tools().selected_points[1] = tools().selected_points[0];
  tools().selected_points[1].distance = 3;
  int status = 1;
  apply_pay_adjustments(session, status);
  EXPECT_EQ(tools().selected_points[0].adjusted, 0);
  EXPECT_EQ(tools().selected_points[1].adjusted, 1);
}

TEST_F(PayoutAdjustmentTest, RefusedFilesAreNamedAndNothingIsWritten) {
  select({1});
  ASSERT_EQ(adjust_payout_point(session, 1, 2.0), 0);
  // The mode and a blank name are refused with one message, a name with no stem, no extension or
  // no file behind it with the other.
  struct Case {
    const char* name;
    int display_mode;
    const char* message;
  } cases[] = {{".pay", 4, "Invalid PAY file name"},
               {"missing.pay", 4, "Invalid PAY file name"},
               {"NODOT", 4, "Invalid PAY file name"},
               {"A.pay", 2, "Option only for PAY file"},
               {"   ", 4, "Option only for PAY file"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session.program.payout_file_name = c.name;
    session.program.display_mode = c.display_mode;
    int status = 1;
    apply_pay_adjustments(session, status);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(host.text.lines().back(), c.message);
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "A_A.pay"));
  // The name that adding _A to the empty stem of .pay would give.
  EXPECT_FALSE(std::filesystem::exists(folder / "_A.pay"));
  EXPECT_EQ(tools().selected_points[0].adjusted, 1);
}

// A payout that cannot be read (a folder of that name) is reported and no
// adjusted copy is made; the move stays pending.
TEST_F(PayoutAdjustmentTest, AnUnreadablePayoutGivesNoAdjustedFile) {
  select({1});
  ASSERT_EQ(adjust_payout_point(session, 1, 2.0), 0);
  // The name exists, so it is not refused as an invalid name; the failure comes when the contents
  // are read.
  std::filesystem::create_directory(folder / "D.pay");
  session.program.payout_file_name = "D.pay";
  session.program.display_mode = 4;
  int status = 1;
  apply_pay_adjustments(session, status);
  EXPECT_NE(status, 0);
  EXPECT_EQ(host.text.lines().back(), "Error reading PAY file > D.pay");
  EXPECT_FALSE(std::filesystem::exists(folder / "D_A.pay"));
  EXPECT_EQ(tools().selected_points[0].adjusted, 1);
}

// An adjusted copy the disk will not take (read-only, or full before the
// copy is whole) is named, nothing is left behind, and the move stays
// pending.
TEST_F(PayoutAdjustmentTest, AnAdjustedCopyThatCannotBeSavedIsNamed) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full ? "full" : "read-only");
    // Selecting again starts the second round without the move left pending by the first.
    select({1});
    ASSERT_EQ(adjust_payout_point(session, 1, 2.0), 0);
    if (full)
      host.disk.fill_after(folder.str(), 20);
    else
      host.disk.make_read_only(folder.str());
    int status = 1;
    apply_pay_adjustments(session, status);
    // A fresh fake disk ends the failure before the next round sets its own.
    host.disk = platform::fake::FakeFileSystem();
    EXPECT_NE(status, 0);
    EXPECT_EQ(host.text.lines().back(), "Errror Opening new PAY file A_A.pay");
    // Whatever is in the folder is listed, apart from the log, so a partial copy left under any
    // other name is caught as well.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
      if (entry.path().filename() != "wyndra.log")
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"A.pay"});
    EXPECT_EQ(tools().selected_points[0].adjusted, 1);
  }
}

TEST_F(PayoutAdjustmentTest, TheAdjustDialogueMovesRemovesAndRedrawsTheMarkers) {
  advanced_graphics_build(session, 0);
  session.program.display_mode = 4;
  select({1, 2});
  // The answers are queued before the command runs and are taken in this order. Point 1 gets a
  // move of 2.5, naming it again and answering yes removes that move, then point 2 gets -1 and the
  // cancel ends the dialogue.
  answer_value("7");    // no record: asked again
  answer_value("1");    // point 1
  answer_value("2.5");  // distance
  answer_value("1");    // point 1 again: it has a move
  answer_question(true);
  answer_value("2");
  answer_value("-1");
  cancel_value();
  options().user_menu(options_id::adjust_points);
  EXPECT_EQ(tools().selected_points[0].adjusted, 0);
  EXPECT_EQ(tools().selected_points[0].point, 1);
  EXPECT_EQ(tools().selected_points[1].adjusted, 1);
  // The last distance and point number entered stay in the tools after the command has ended.
  EXPECT_DOUBLE_EQ(tools().adjust_distance, -1);
  EXPECT_EQ(tools().adjust_point_number, 2);
  const DisplayListEntry& marks = entry("AdjPts Pay Mark");
  EXPECT_EQ(marks.line_width, 3);
  EXPECT_EQ(marks.colour, (GlColour{0.15f, 0.7f, 0.4f}));
  EXPECT_EQ(marks.shown, 1);
  EXPECT_TRUE(host.dialog_host.faults.empty());

  // With an empty table the command only says so.
  tools().selected_point_count = 0;
  options().user_menu(options_id::adjust_points);
  EXPECT_EQ(host.text.lines().back(), "No Points to adjust");
  // Neither part leaves a queued answer unused.
  EXPECT_EQ(host.dialog_host.pending(), 0u);
}

TEST_F(PayoutAdjustmentTest, TheMarkersShowEachMoveFromItsPayoutPoint) {
  advanced_graphics_build(session, 0);
  session.program.display_mode = 4;
  select({1, 2});
  // Point 2 goes from (5, 0, 10) by -1 to (5, 1, 10); point 1 stays without a move.
  answer_value("2");
  answer_value("-1");
  cancel_value();
  options().user_menu(options_id::adjust_points);
  // The sphere shows at the moved point, in the list's green.
  EXPECT_EQ(entry("AdjPts Pay Mark").shown, 1);
  // The list's colour is about (38, 178, 102) in bytes, which passes as 178 > 80 and 178 > 76. The
  // margins leave room for shading.
  const auto green = [](const std::array<int, 3>& c) { return c[1] > 80 && c[1] > 2 * c[0]; };
  // y = 6 is 5 from the moved point and still on the sphere; y = 30 is 29 from it and clear of it.
  EXPECT_TRUE(list_shows_near("AdjPts Pay Mark", {5, 0, 10}, 40, {5, 6, 10}, green));
  EXPECT_FALSE(list_shows_near("AdjPts Pay Mark", {5, 0, 10}, 40, {5, 30, 10}, green));
}

}  // namespace
}  // namespace wyndra
