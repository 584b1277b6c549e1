// The combined-winding editor driven through dialog 123 on the scripted
// host: control files in both variants opened, edited and saved.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../support/numbers.h"
#include "base/fixed_fields.h"
#include "payout/editors/combined_winding_editor.h"
#include "payout/editors/control_list.h"
#include "payout/editors/editor_dialog.h"
#include "payout/payout_commands.h"
#include "payout_file_fixture.h"

namespace wyndra::testing {
namespace {

using platform::Dialog;
using ::testing::Contains;
using ::testing::ElementsAre;

constexpr int kValueEntry = 1036;  // the "Enter Value" field

// A plain file is the item count, then for each item a line with its repeats and a line with its
// payout name. The folder holds PIPE.PAY, so loading pipe.pay depends on names being matched
// without regard to case.
const std::string kPlain = "   2\n   3\npipe.pay\n   1\nJOIN.PAY\n";
// The SPCTL form starts with that word and gives each item two more lines, the feed and its mode:
// pipe.pay has 2 repeats, feed 5000 and mode 1.
const std::string kSpctl =
    " SPCTL\n   3\n   2\npipe.pay\n   5000.00000    \n           1\n   1\njoin.pay\n"
    "   4000.00000    \n           1\n   1\nincr.pay\n   3000.00000    \n           2\n";

// Runs the editor without a user. The fake host answers dialogs and file choosers from queues, so
// a test queues its files in the order the editor will ask for them, stores the answers of the
// inner dialogs, and then calls run. That puts the editor's own script ahead of the inner ones and
// keeps the list as it stood at the end.
class CombinedWindingEditorTest : public PayoutFileFixture {
 protected:
  // The payout files the control files name must exist, since loading a control file with a
  // missing payout ends in a message instead of a list.
  CombinedWindingEditorTest() {
    copy_as("type15_pipe.pay", "PIPE.PAY");
    copy_as("type13_join.pay", "JOIN.PAY");
    copy_as("type40_increments.pay", "INCR.PAY");
  }
  void copy_as(const std::string& fixture, const std::string& name) {
    write_file(name, ScratchFolder::read(payout_data(fixture)));
  }
  std::string at(const std::string& name) const { return (folder / name).string(); }

  // Runs the editor with the script; the answers its inner dialogs need are
  // queued after it. Returns the dialog's end value.
  int run(std::function<void(Dialog&)> script) {
    // Queued ahead of the inner scripts because the editor's dialog opens first. The list is
    // copied before the dialog is ended here. The value -5 is this fixture's own mark, so a test
    // that gets it back knows the editor had not ended its dialog by itself.
    host.dialog_host.queue([this, script](Dialog& d) {
      script(d);
      lines = editor_lines(d);
      if (!d.ended()) d.end(-5);  // left open by the script
    });
    queue_inner();
    return run_combined_winding_editor(session);
  }
  // Scripts of the dialogs the editor opens, queued behind the editor's own.
  void later(platform::fake::FakeDialogs::Script script) { inner.push_back(std::move(script)); }
  // Empties inner as well, so a test that runs the editor several times does not answer a later
  // run with old scripts.
  void queue_inner() {
    for (auto& script : inner) host.dialog_host.queue(std::move(script));
    inner.clear();
  }
  void answer_value(double value) {
    later([value](Dialog& d) {
      d.user_set_text(kValueEntry, wyndra::testing::to_text(value));
      d.user_click(platform::id_ok);
    });
  }
  // Opens the control file through the file chooser.
  static void open(Dialog& d) { d.user_click(kEditorOpen); }
  // Adds a payout file, answering the repeats and position questions.
  void queue_add(const std::string& payout, double repeats, double position) {
    // The file chooser and the dialogs have separate queues. Among the dialogs the repeats must
    // come before the position, the order in which the editor asks.
    host.files.queue(at(payout));
    answer_value(repeats);
    answer_value(position);
  }
  // A field that does not read as a number becomes -1, so a shifted column shows up in the
  // comparison instead of being left out.
  static std::vector<int> column(const std::vector<std::string>& lines, int first, int width) {
    std::vector<int> values;
    for (const std::string& line : lines)
      values.push_back(static_cast<int>(read_int_field(line, first, width).value_or(-1)));
    return values;
  }
  // Has format_ctl_list_line, called with 0, take each line apart into v, so the names come back
  // without the blanks that fill their column.
  static std::vector<std::string> names(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (std::string line : lines) {
      CtlListValues v;
      EXPECT_GT(format_ctl_list_line(0, line, v), 0) << line;
      out.push_back(v.payout_name);
    }
    return out;
  }

  // The editor's list as the last run left it; each run replaces it.
  std::vector<std::string> lines;
  // Filled by later() before run, which hands the scripts to the host in the same order.
  std::vector<platform::fake::FakeDialogs::Script> inner;
};

TEST_F(CombinedWindingEditorTest, PlainFileGivesOneLinePerItemWithItsRepeats) {
  write_file("TWO.CTL", kPlain);
  host.files.queue(at("TWO.CTL"));
  EXPECT_EQ(run(open), -5);
  ASSERT_EQ(lines.size(), 2u);
  // The repeats stand in four columns from column 36, counted from 0.
  EXPECT_EQ(column(lines, 36, 4), (std::vector<int>{3, 1}));
  EXPECT_EQ(lines[1],
            "   2 JOIN.PAY                         1      1     5.00 JOIN.MND                      "
            "A    0.0X   25.0");
  // The names were opened ignoring case; the first line is the pipe.
  EXPECT_EQ(names(lines), (std::vector<std::string>{"pipe.pay", "JOIN.PAY"}));
  EXPECT_EQ(host.files.requests[0].filters[0].caption, "Winding Combination Files");
}

TEST_F(CombinedWindingEditorTest, IncrementsLineShowsBlanksWhereOthersShowAX) {
  write_file("MIX.CTL", "2\n1\nincr.pay\n1\npipe.pay\n");
  host.files.queue(at("MIX.CTL"));
  run(open);
  ASSERT_EQ(lines.size(), 2u);
  // Type 40: the mandrel and carriage increment sums, blanks before them.
  EXPECT_EQ(lines[0].substr(86), "    44.8   100.0");
  // Here an A stands at column 86 and, after seven columns of number, an X at 94. The increments
  // line has two right-aligned sums of eight columns in the same space, so both places are blank.
  EXPECT_EQ(lines[1][86], 'A');
  EXPECT_EQ(lines[1][94], 'X');
}

TEST_F(CombinedWindingEditorTest, SpctlFileLoadsAndSavesBackIdentical) {
  write_file("LAYERS.CTL", kSpctl);
  host.files.queue(at("LAYERS.CTL"));
  // The first answer serves Open and this one the save at Finish. The file is written over itself,
  // and the comparison below covers every blank in it.
  host.files.queue(at("LAYERS.CTL"));
  const int result = run([](Dialog& d) {
    open(d);
    d.user_click(kEditorFinish);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(lines.size(), 3u);
  EXPECT_EQ(read_file("LAYERS.CTL"), kSpctl);
  EXPECT_EQ(host.files.requests[1].filters[0].caption, "Winding Combination Files");
  EXPECT_TRUE(host.files.requests[1].save);
}

TEST_F(CombinedWindingEditorTest, SpctlItemAddedTakesTheMachineDefaultFeed) {
  session.payout.feed_default_wind = 2500;
  session.payout.feed_default_mode = 3;
  write_file("LAYERS.CTL", kSpctl);
  host.files.queue(at("LAYERS.CTL"));
  // Queued between the file to open and the file to save, as the editor asks for it between the
  // two. Position 99 is past the end and appends the item.
  queue_add("JOIN.PAY", 1, 99);
  host.files.queue(at("OUT.CTL"));
  run([](Dialog& d) {
    open(d);
    d.user_click(kEditorAdd);
    d.user_click(kEditorFinish);
  });
  std::string expected = kSpctl;
  // The first match is the count line right after SPCTL, which goes from 3 to 4. Loaded items keep
  // the feed text they were read with, while the new one gets the default with three decimals,
  // 2500.000, and mode 3.
  expected.replace(expected.find("   3\n"), 5, "   4\n");
  expected += "   1\nJOIN.PAY\n2500.000\n3\n";
  EXPECT_EQ(read_file("OUT.CTL"), expected);
}

TEST_F(CombinedWindingEditorTest, PlainFileSavedReopenedAndSavedAgainIsIdentical) {
  write_file("TWO.CTL", kPlain);
  host.files.queue(at("TWO.CTL"));
  host.files.queue(at("A.CTL"));
  run([](Dialog& d) {
    open(d);
    d.user_click(kEditorFinish);
  });
  const std::string first = read_file("A.CTL");
  // The first save pads the names with blanks, so it differs from kPlain. That is why a second
  // round is needed: it shows that padded names still load and that saving them adds no more
  // blanks.
  EXPECT_EQ(first,
            "   2\n   3\npipe.pay                      \n   1\nJOIN.PAY                      \n");
  host.files.queue(at("A.CTL"));
  host.files.queue(at("B.CTL"));
  run([](Dialog& d) {
    open(d);
    d.user_click(kEditorFinish);
  });
  EXPECT_EQ(read_file("B.CTL"), first);
}

TEST_F(CombinedWindingEditorTest, AddInsertsWhereTheAnswerSaysAndRenumbers) {
  struct Case {
    double answer;
    std::vector<std::string> order;
  };
  // The answer is the number of the item the new one goes behind. 0 and -4 both put it first, 2.5
  // puts it behind item 2, and 99 puts it behind the last.
  const Case cases[] = {
      {0, {"INCR.PAY", "pipe.pay", "JOIN.PAY", "pipe.pay"}},
      {-4, {"INCR.PAY", "pipe.pay", "JOIN.PAY", "pipe.pay"}},
      {2.5, {"pipe.pay", "JOIN.PAY", "INCR.PAY", "pipe.pay"}},
      {99, {"pipe.pay", "JOIN.PAY", "pipe.pay", "INCR.PAY"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    write_file("T.CTL", "3\n1\npipe.pay\n1\nJOIN.PAY\n2\npipe.pay\n");
    host.files.queue(at("T.CTL"));
    queue_add("INCR.PAY", 2, c.answer);
    run([](Dialog& d) {
      open(d);
      d.user_click(kEditorAdd);
    });
    EXPECT_EQ(names(lines), c.order);
    EXPECT_EQ(column(lines, 1, 4), (std::vector<int>{1, 2, 3, 4}));
  }
}

TEST_F(CombinedWindingEditorTest, CancelledQuestionAddsNothing) {
  write_file("T.CTL", kPlain);
  host.files.queue(at("T.CTL"));
  host.files.queue(at("INCR.PAY"));
  // One script is enough: Cancel on the first question ends the adding, so no second dialog needs
  // an answer.
  later([](Dialog& d) { d.user_click(platform::id_cancel); });
  run([](Dialog& d) {
    open(d);
    d.user_click(kEditorAdd);
  });
  EXPECT_EQ(lines.size(), 2u);
}

TEST_F(CombinedWindingEditorTest, RemoveRenumbersAndButtonsFollowTheList) {
  write_file("T.CTL", "4\n1\npipe.pay\n1\nJOIN.PAY\n1\nINCR.PAY\n1\npipe.pay\n");
  host.files.queue(at("T.CTL"));
  std::vector<bool> open_enabled;
  std::vector<bool> join_enabled;
  // The list goes through 0, 4, 3, 2, 1 and 0 lines. Open is enabled at 0, disabled at 3 and
  // enabled again at 0. The join button is off at 0, on at 2 and off at 1, as a join takes two
  // lines. Remove stays on down to the last line and goes off with it.
  run([&](Dialog& d) {
    open_enabled.push_back(d.at(kEditorOpen).enabled);
    join_enabled.push_back(d.at(kEditorJoinOrEdit).enabled);
    open(d);
    d.user_select(kEditorList, 1);
    d.user_click(kEditorRemove);
    open_enabled.push_back(d.at(kEditorOpen).enabled);
    for (int i = 0; i < 2; ++i) {
      d.user_select(kEditorList, 0);
      d.user_click(kEditorRemove);
      join_enabled.push_back(d.at(kEditorJoinOrEdit).enabled);
    }
    EXPECT_TRUE(d.at(kEditorRemove).enabled);
    d.user_select(kEditorList, 0);
    d.user_click(kEditorRemove);
    EXPECT_FALSE(d.at(kEditorRemove).enabled);
    open_enabled.push_back(d.at(kEditorOpen).enabled);
  });
  EXPECT_EQ(open_enabled, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(join_enabled, (std::vector<bool>{false, true, false}));
}

TEST_F(CombinedWindingEditorTest, RemoveOfItemTwoOfFourRenumbers) {
  write_file("T.CTL", "4\n1\npipe.pay\n1\nJOIN.PAY\n1\nINCR.PAY\n1\npipe.pay\n");
  host.files.queue(at("T.CTL"));
  run([](Dialog& d) {
    open(d);
    // The list counts from 0, so this is item 2; the items behind it each move up by one number.
    d.user_select(kEditorList, 1);
    d.user_click(kEditorRemove);
  });
  EXPECT_EQ(column(lines, 1, 4), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(names(lines), (std::vector<std::string>{"pipe.pay", "INCR.PAY", "pipe.pay"}));
}

TEST_F(CombinedWindingEditorTest, JoinPathHandsTwoLinesToTheWizardAfterSaving) {
  write_file("T.CTL", "4\n1\npipe.pay\n1\nJOIN.PAY\n1\nINCR.PAY\n1\npipe.pay\n");
  host.files.queue(at("T.CTL"));
  host.files.queue(at("SAVED.CTL"));
  const int result = run([](Dialog& d) {
    open(d);
    // The last line has no next one to join with, so the click neither ends the dialog nor asks
    // for a file. The two requests counted at the end are the opening and the one save.
    d.user_select(kEditorList, 3);
    d.user_click(kEditorJoinOrEdit);  // the last line: nothing
    EXPECT_FALSE(d.ended());
    d.user_select(kEditorList, 1);
    d.user_click(kEditorJoinOrEdit);
  });
  EXPECT_EQ(result, kJoinPathResult);
  EXPECT_EQ(session.payout.joining_payout_names,
            (std::array<std::string, 2>{"JOIN.PAY", "INCR.PAY"}));
  EXPECT_TRUE(std::filesystem::exists(folder / "SAVED.CTL"));
  EXPECT_EQ(host.files.requests.size(), 2u);
}

TEST_F(CombinedWindingEditorTest,
       AfterJoinPathTheWizardRunsOtherwiseThePayoutNameIsTheControlFile) {
  write_file("T.CTL", kPlain);
  host.files.queue(at("T.CTL"));
  // Answers the save that comes before the join.
  host.files.queue(at("T.CTL"));
  host.dialog_host.queue([](Dialog& d) {
    d.user_click(kEditorOpen);
    d.user_select(kEditorList, 0);
    d.user_click(kEditorJoinOrEdit);
  });
  open_combined_winding_editor(session, 1);
  EXPECT_THAT(host.text.lines(), Contains("Joining Path Wizard is not available in this version"));

  // Another name is set first so that the change can be seen. The second editor is cancelled
  // without opening anything, and the control file of the first run still becomes the payout file
  // name.
  session.program.payout_file_name = "OTHER.PAY";
  host.dialog_host.queue(
      [](Dialog& d) { d.command(platform::id_cancel, platform::notify::clicked); });
  open_combined_winding_editor(session, 1);
  EXPECT_EQ(session.program.payout_file_name, "T.CTL");
}

// Opened by the design dispatcher: the current control file at once.
TEST_F(CombinedWindingEditorTest, OpenAtStartLoadsTheCurrentControlFile) {
  write_file("SPHERE.CTL", kPlain);
  session.payout.editor.control_file_name = "SPHERE.CTL";
  // The flag holds for one opening: the editor sets it back to 0, and with it set no file chooser
  // is shown.
  session.payout.editor.ctl_open_at_start = 1;
  run([](Dialog&) {});
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_EQ(session.payout.editor.ctl_open_at_start, 0);
  EXPECT_TRUE(host.files.requests.empty());
}

// Each bad control file ends the dialog with 0 after its message.
TEST_F(CombinedWindingEditorTest, BadControlFilesGiveTheirMessages) {
  struct Expected {
    int message;       // catalogue message shown, 0 for the text below
    std::string text;  // a box holding this text
  };
  const std::map<std::string, Expected> expected = {
      {"count_not_a_number.ctl", {249, ""}},
      {"empty_file.ctl", {249, ""}},
      {"item_cut_short.ctl", {249, ""}},
      {"repeats_not_a_number.ctl", {249, ""}},
      {"spctl_layer_line_missing.ctl", {249, ""}},
      {"payout_missing.ctl", {0, "NONE.PAY"}},
      {"payout_name_with_path.ctl", {0, "not a bare name: ../PIPE.PAY"}},
      {"payout_name_absolute.ctl", {0, "not a bare name: /tmp/PIPE.PAY"}},
  };
  int seen = 0;
  // Walks the folder and not the map: a file without an entry fails at the ASSERT, and an entry
  // without a file fails at the count after the loop.
  for (const auto& entry : std::filesystem::directory_iterator(payout_data("ctl/bad"))) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    ASSERT_TRUE(expected.contains(name)) << "no message expected for this file";
    ++seen;
    const Expected& e = expected.at(name);
    // Boxes of the file before would otherwise satisfy the checks for this one.
    host.dialog_host.boxes.clear();
    write_file(name, ScratchFolder::read(entry.path()));
    session.payout.editor.control_file_name = name;
    // Set again for every file, because the opening before it has used the flag up.
    session.payout.editor.ctl_open_at_start = 1;
    // The script does nothing, so a 0 instead of the fixture's -5 shows that the failed load
    // itself ended the dialog.
    EXPECT_EQ(run([](Dialog&) {}), 0);
    if (e.message != 0) {
      EXPECT_TRUE(message_shown(e.message));
    }
    if (!e.text.empty()) {
      const auto texts = box_texts();
      EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& t) {
        return t.find(e.text) != std::string::npos;
      }));
    }
  }
  EXPECT_EQ(seen, static_cast<int>(expected.size()));
}

TEST_F(CombinedWindingEditorTest, UnopenableControlFileLoadsNothing) {
  // The chooser names a file that is not there. Unlike a file with bad contents, this leaves the
  // dialog open with an empty list, hence the -5.
  host.files.queue(at("NONE.CTL"));
  EXPECT_EQ(run(open), -5);
  EXPECT_TRUE(message_shown(49));
  EXPECT_TRUE(lines.empty());
}

TEST_F(CombinedWindingEditorTest, FinishThatCannotOpenItsFileStays) {
  // A directory with the chosen name cannot be opened as a file for writing, which makes the save
  // fail at its first step. The dialog has to stay open then, so that the list is still there to
  // be saved elsewhere.
  std::filesystem::create_directories(folder / "DIR.CTL");
  write_file("T.CTL", kPlain);
  host.files.queue(at("T.CTL"));
  host.files.queue(at("DIR.CTL"));
  const int result = run([](Dialog& d) {
    open(d);
    d.user_click(kEditorFinish);
    EXPECT_FALSE(d.ended());
  });
  EXPECT_EQ(result, -5);
  EXPECT_TRUE(box_shown("Error opening CTL file DIR.CTL"));
}

}  // namespace
}  // namespace wyndra::testing
