// The payout increments editor: moves typed in dialog 140, listed in dialog
// 123 and stored as a type-40 payout file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/fixed_fields.h"
#include "payout/editors/editor_dialog.h"
#include "payout/editors/increments_editor.h"
#include "payout/payout_commands.h"
#include "payout_file_fixture.h"

namespace wyndra::testing {
namespace {

using platform::Dialog;
using Move = std::array<std::string, 7>;  // feed, A, X, Y, Z, B, C as typed

// The order matches the texts in Move: type_move uses one index for both, so changing either order
// alone would type values into the wrong controls.
constexpr std::array<int, 7> kFields{kIncrementFeed, kIncrementA, kIncrementX, kIncrementY,
                                     kIncrementZ,    kIncrementB, kIncrementC};

// Plays scripted clicks through the editor. The fake host hands queued scripts to dialogs in
// opening order, so a test fills inner through type_move or cancel_move first, and run then queues
// the editor's own script ahead of them. The list ends up in lines, and the texts found in dialog
// 140 in shown.
class IncrementsEditorTest : public PayoutFileFixture {
 protected:
  std::string at(const std::string& name) const { return (folder / name).string(); }

  // Runs the editor (open_combined_winding_editor with 0) with the script.
  void run(std::function<void(Dialog&)> script) {
    // The editor opens before any dialog 140, so its script must be first in the queue. The list
    // is read while the dialog object is still at hand, and a dialog the script left open is ended
    // with -5 so that the editor returns.
    host.dialog_host.queue([this, script](Dialog& d) {
      script(d);
      lines = editor_lines(d);
      if (!d.ended()) d.end(-5);
    });
    // Emptying inner lets a test call run again without replaying old scripts. shown is not
    // emptied, so its indexes count the typed moves of the whole test.
    for (auto& s : inner) host.dialog_host.queue(std::move(s));
    inner.clear();
    open_combined_winding_editor(session, 0);
    EXPECT_TRUE(host.dialog_host.faults.empty());
  }
  // The next dialog 140 takes these texts and OK.
  void type_move(const Move& move) {
    // The move is captured by value because the script runs later, inside run, when the caller's
    // argument may be gone. Each old text is read before it is overwritten, which lets a test
    // check what the dialog offered.
    inner.push_back([this, move](Dialog& d) {
      shown.push_back({});
      for (std::size_t i = 0; i < kFields.size(); ++i) {
        shown.back()[i] = d.text(kFields[i]);
        d.user_set_text(kFields[i], move[i]);
      }
      d.user_click(platform::id_ok);
    });
  }
  void cancel_move() {
    inner.push_back([](Dialog& d) { d.user_click(platform::id_cancel); });
  }
  // Reads the move number in columns 1 to 4 of each line. An unreadable number becomes -1, so a
  // comparison with 1, 2, 3 fails instead of throwing.
  static std::vector<int> numbers(const std::vector<std::string>& lines) {
    std::vector<int> out;
    for (const auto& line : lines)
      out.push_back(static_cast<int>(read_int_field(line, 1, 4).value_or(-1)));
    return out;
  }
  // Three moves typed into an empty list and listed.
  void three_moves(Dialog& d) {
    for (int i = 0; i < 3; ++i) d.user_click(kEditorAdd);
  }
  // The typed form of kThreeLines. The texts differ from the listed ones on purpose of the check:
  // 2500.5 must come back as 2500.50 and 90 as 90.00.
  void queue_three_moves() {
    type_move({"1000", "90", "12.5", "0", "0", "0", "0"});
    type_move({"2500.5", "-45.25", "100", "-7.75", "0", "1.5", "0"});
    type_move({"500", "0", "-12.5", "7.75", "0", "-1.5", "30"});
  }

  std::vector<std::string> lines;
  std::vector<Move> shown;                                 // what dialog 140 showed before typing
  std::vector<platform::fake::FakeDialogs::Script> inner;  // dialogs the editor opens
};

// A line is a number in four columns and seven values of ten columns with two decimals, 74
// characters in all. The same text is expected in the list and in the file, so blanks count.
const std::vector<std::string> kThreeLines = {
    "   1   1000.00     90.00     12.50      0.00      0.00      0.00      0.00",
    "   2   2500.50    -45.25    100.00     -7.75      0.00      1.50      0.00",
    "   3    500.00      0.00    -12.50      7.75      0.00     -1.50     30.00"};

TEST_F(IncrementsEditorTest, MovesSavedAndOpenedAgainShowTheSameLines) {
  queue_three_moves();
  host.files.queue(at("MOVES.PAY"));
  run([this](Dialog& d) {
    EXPECT_EQ(d.title(), "Increments - manual input NC");
    EXPECT_EQ(d.at(kEditorJoinOrEdit).caption, "Edit");
    three_moves(d);
    d.user_click(kEditorFinish);
    EXPECT_EQ(d.result(), kEditorFinish);
  });
  // run has stored the list after Finish ended the dialog, so these are the lines as they were
  // saved.
  EXPECT_EQ(lines, kThreeLines);
  // The file: the type-40 header and the lines as they stand.
  const std::string file = read_file("MOVES.PAY");
  EXPECT_TRUE(
      file.starts_with("    40 0 0 0 0 0 0\n NULL.MND\n     1    24  0.100000E+01  0.100000E+01  "
                       "0.000000E+00\n$PAY-VERSION=9.31\n"))
      << file;
  EXPECT_TRUE(file.ends_with("          3\n" + kThreeLines[0] + "\n" + kThreeLines[1] + "\n" +
                             kThreeLines[2] + "\n"))
      << file;
  EXPECT_EQ(session.program.payout_file_name, "MOVES.PAY");

  // The name is queued a second time because Open asks for a file too. run overwrites lines, so
  // the match below comes from the file and not from the first run.
  host.files.queue(at("MOVES.PAY"));
  run([](Dialog& d) { d.user_click(kEditorOpen); });
  EXPECT_EQ(lines, kThreeLines);
}

TEST_F(IncrementsEditorTest, AddWithALineSelectedInsertsBeforeItAndRenumbers) {
  queue_three_moves();
  type_move({"7", "7", "7", "7", "7", "7", "7"});
  run([this](Dialog& d) {
    three_moves(d);
    // List indexes start at 0, so this selects move 2. The new move must take index 1 and push the
    // old move 2 to index 2.
    d.user_select(kEditorList, 1);
    d.user_click(kEditorAdd);
  });
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(numbers(lines), (std::vector<int>{1, 2, 3, 4}));
  // substr(4) drops the number column, which lets the values be compared although renumbering has
  // changed the number in front of them.
  EXPECT_EQ(lines[1].substr(4),
            "      7.00      7.00      7.00      7.00      7.00      7.00      7.00");
  EXPECT_EQ(lines[2].substr(4), kThreeLines[1].substr(4));
  // A new move starts from the values of the move last entered.
  EXPECT_EQ(shown[3][0], "500.00");
}

TEST_F(IncrementsEditorTest, CancelAfterAddOrEditLeavesTheListAsItWas) {
  queue_three_moves();
  // One cancel is for the dialog opened by Add, the other for the one opened by Edit; both must be
  // queued before run.
  cancel_move();
  cancel_move();
  run([this](Dialog& d) {
    three_moves(d);
    d.user_click(kEditorAdd);
    d.user_select(kEditorList, 1);
    d.user_click(kEditorJoinOrEdit);
  });
  EXPECT_EQ(lines, kThreeLines);
}

TEST_F(IncrementsEditorTest, EditReplacesTheSelectedMoveEvenWhenItIsTheOnlyOne) {
  type_move({"1000", "90", "12.5", "0", "0", "0", "0"});
  type_move({"1234.567", "1", "2", "3", "4", "5", "6"});
  run([](Dialog& d) {
    d.user_click(kEditorAdd);
    // Checked before any line is selected: one move in the list is enough to enable Edit.
    EXPECT_TRUE(d.at(kEditorJoinOrEdit).enabled);
    d.user_select(kEditorList, 0);
    d.user_click(kEditorJoinOrEdit);
  });
  // 1234.567 is listed as 1234.57, rounded to the two decimals of the line.
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "   1   1234.57      1.00      2.00      3.00      4.00      5.00      6.00"}));
  // The edit dialog showed the selected move.
  EXPECT_EQ(shown[1], (Move{"1000.00", "90.00", "12.50", "0.00", "0.00", "0.00", "0.00"}));
}

// Values too wide for F9.2 are refused in dialog 140, which stays open.
TEST_F(IncrementsEditorTest, ValuesThatDoNotFitTheFileAreRefused) {
  struct Case {
    std::string typed;
    bool taken;
  };
  // The limit is nine characters after rounding. 999999.996 becomes 1000000.00 and -100000 becomes
  // -100000.00, ten characters each, while 999999.99 and -99999.99 take exactly nine.
  const Case cases[] = {{"1000000", false}, {"999999.996", false}, {"-100000", false},
                        {"Inf", false},     {"999999.99", true},   {"-99999.99", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    host.dialog_host.boxes.clear();
    bool stayed = false;
    // Capturing c and stayed by reference works because run plays this script before the loop turn
    // ends. stayed is taken before the cancel, which ends the dialog; without that cancel a
    // refused dialog would remain open.
    inner.push_back([&](Dialog& d) {
      d.user_set_text(kIncrementFeed, c.typed);
      d.user_click(platform::id_ok);
      stayed = !d.ended();
      if (stayed) d.user_click(platform::id_cancel);
    });
    run([](Dialog& d) { d.user_click(kEditorAdd); });
    EXPECT_EQ(stayed, !c.taken);
    // A count of 1 for both accepted values also shows that the list starts empty at each opening,
    // since the second would otherwise give 2.
    EXPECT_EQ(lines.size(), c.taken ? 1u : 0u);
    EXPECT_EQ(host.dialog_host.boxes.empty(), c.taken);
  }
}

TEST_F(IncrementsEditorTest, EmptyOrUnreadableFieldsEnterZero) {
  struct Case {
    std::string text;
    double value;
    int status;
  };
  // Status -1 stands for a blank field, 1 for text that is no number and 0 for a value read.
  // Reading stops at a comma, so "1,2" gives 1.
  const Case cases[] = {{"", 0, -1},          {"   ", 0, -1}, {"abc", 0, 1},
                        {" 12.5  ", 12.5, 0}, {"1,2", 1, 0},  {"-3e2", -300, 0}};
  Dialog dialog(140, "");
  dialog.add({.id = kIncrementFeed, .kind = platform::ControlKind::edit});
  for (const Case& c : cases) {
    dialog.user_set_text(kIncrementFeed, c.text);
    // Starting both at 99, which no case expects, proves that the function sets value and status
    // even when there is nothing to read.
    double value = 99;
    int status = 99;
    read_increment_field(dialog, kIncrementFeed, value, status);
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(status, c.status) << c.text;
  }
  // The same rule through the editor: blank fields and the unreadable "x" are taken as 0.00 and do
  // not keep the dialog open.
  type_move({"", "x", "", "", "", "", ""});
  run([](Dialog& d) { d.user_click(kEditorAdd); });
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "   1      0.00      0.00      0.00      0.00      0.00      0.00      0.00"}));
}

// A payout of another type, or one the reader refuses, shows an empty list.
TEST_F(IncrementsEditorTest, BadIncrementsFilesShowAnEmptyList) {
  // The number is the message the box must start with; 0 means that no box may appear.
  const std::map<std::string, int> expected = {
      {"type15_not_increments.pay", 0},
      {"count_zero.pay", 98},
      {"letter_in_feed.pay", 259},
      {"count_above_moves.pay", 259},
  };
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(payout_data("increments/bad"))) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    // Stops the test at a file without an entry, because expected.at below would throw for it. A
    // new bad file therefore needs a line in the map.
    ASSERT_TRUE(expected.contains(name)) << "no message expected for this file";
    ++seen;
    host.dialog_host.boxes.clear();
    write_file(name, ScratchFolder::read(entry.path()));
    host.files.queue(at(name));
    run([](Dialog& d) { d.user_click(kEditorOpen); });
    EXPECT_TRUE(lines.empty());
    const int message = expected.at(name);
    if (message == 0) {
      EXPECT_TRUE(host.dialog_host.boxes.empty());
    } else {
      ASSERT_FALSE(host.dialog_host.boxes.empty());
      // Only the first 12 characters of the message are compared, so the rest of the box text is
      // not checked.
      EXPECT_TRUE(host.dialog_host.boxes[0].text.starts_with(
          get_message_utf8(session, message).substr(0, 12)));
    }
  }
  // The loop catches files missing from the map; this catches map entries whose file is missing
  // from the folder.
  EXPECT_EQ(seen, static_cast<int>(expected.size()));
}

TEST_F(IncrementsEditorTest, EmptyListSavesAHeaderWithCountZero) {
  host.files.queue(at("EMPTY.PAY"));
  run([](Dialog& d) { d.user_click(kEditorFinish); });
  const std::string file = read_file("EMPTY.PAY");
  EXPECT_TRUE(file.starts_with("    40 0 0 0 0 0 0\n NULL.MND\n"));
  // The count line follows the last header line directly and ends the file, so no move line is
  // written.
  EXPECT_TRUE(file.ends_with("$MASS=.000\n          0\n")) << file;
}

TEST_F(IncrementsEditorTest, SaveThatCannotOpenItsFileStays) {
  // A folder that already has the chosen name makes opening it as a file fail.
  std::filesystem::create_directories(folder / "DIR.PAY");
  type_move({"1", "1", "1", "1", "1", "1", "1"});
  host.files.queue(at("DIR.PAY"));
  run([](Dialog& d) {
    d.user_click(kEditorAdd);
    d.user_click(kEditorFinish);
    // This has to be checked inside the script, since run ends any dialog that is still open.
    EXPECT_FALSE(d.ended());
  });
  EXPECT_TRUE(box_shown("Error opening file > DIR.PAY"));
}

TEST_F(IncrementsEditorTest, OpenAtStartLoadsTheCurrentPayout) {
  write_file("INCR.PAY", ScratchFolder::read(payout_data("type40_increments.pay")));
  // No file name is queued and the script clicks nothing: the payout must be found through the
  // name in the session alone.
  session.program.payout_file_name = "INCR.PAY";
  session.payout.editor.ctl_open_at_start = 1;
  run([](Dialog&) {});
  EXPECT_EQ(lines, kThreeLines);
  // The request holds for one opening; the editor clears the flag once it has used it.
  EXPECT_EQ(session.payout.editor.ctl_open_at_start, 0);
}

}  // namespace
}  // namespace wyndra::testing
