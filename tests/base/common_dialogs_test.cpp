/*
 * Drives the question, value and warning dialogs against a fake host, with scripted handlers in
 * place of a user. A handler has to be queued before the call that opens its dialog; it then
 * checks the controls, types and clicks, after which the test looks at the returned values, the
 * message boxes, the beeps and the lines echoed to the text window. Value prompts are reached
 * either through ask_value, which takes its settings as arguments, or through
 * run_enter_value_dialog, which works from the fields of session.program.value_prompt. That state
 * lives in the session, so settings and results carry over from one dialog to the next within a
 * test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/choice_buttons.h"
#include "base/question_dialog.h"
#include "base/session.h"
#include "base/value_dialog.h"
#include "base/warnings.h"
#include "platform/fake/fake_host.h"

namespace wyndra {
namespace {

using platform::Dialog;
using Lines = std::vector<std::string>;

// Control ids: the first three belong to the value dialog, number 108, and the last to the
// question dialog, number 109.
constexpr int kEntry = 1036;
constexpr int kPrompt = 1037;
constexpr int kValueHelp = 1055;
constexpr int kQuestionHelp = 4;

class CommonDialogsTest : public ::testing::Test {
 protected:
  // Runs after each test, so a fault the fake dialog host recorded fails the test even when its
  // own checks pass.
  void TearDown() override { EXPECT_TRUE(host.dialog_host.faults.empty()); }
  // Types the entries in turn, pressing OK after each, then Cancel.
  void type_entries(std::vector<std::string> entries, bool cancel_at_end = false) {
    // The entries are captured by copy because the handler runs later, when the dialog opens and
    // type_entries has already returned.
    host.dialog_host.queue([this, entries, cancel_at_end](Dialog& d) {
      field_at_start = d.text(kEntry);
      for (const auto& entry : entries) {
        d.user_set_text(kEntry, entry);
        d.user_click(platform::id_ok);
        // An accepted entry ends the dialog, so the remaining entries and the Cancel are skipped;
        // a refused one leaves it open for the next.
        if (d.ended()) return;
      }
      if (cancel_at_end) d.user_click(platform::id_cancel);
    });
  }

  // The host is declared before the session because the session is constructed from it, and
  // members are built in declaration order.
  platform::fake::FakeHost host;
  Session session{host};
  // What the entry field held when the dialog opened, before anything was typed.
  std::string field_at_start;
};

TEST_F(CommonDialogsTest, QuestionAnswersYesOrNoAndReopensWhereItWasLeft) {
  host.dialog_host.queue([](Dialog& d) {
    EXPECT_EQ(d.number(), 109);
    EXPECT_EQ(d.title(), "Select Choice");
    EXPECT_EQ(d.at(1007).caption, "File exists, Overwrite?");
    EXPECT_FALSE(d.at(kQuestionHelp).enabled);
    EXPECT_FALSE(d.at(1008).visible);
    EXPECT_EQ(d.placement.left, 100);
    EXPECT_EQ(d.placement.top, 100);
    d.placement = {340, 220, 806, 328};  // the user moves it
    d.user_click(testing::kYesButton);
  });
  host.dialog_host.queue([](Dialog& d) {
    EXPECT_EQ(d.placement.left, 340);
    EXPECT_EQ(d.placement.top, 220);
    d.user_click(testing::kNoButton);  // also what Escape and the close box send
  });
  // Zero is neither answer: Yes gives 1 and No gives 2, so a call that sets nothing would fail
  // below.
  int first = 0;
  int second = 0;
  // Both calls use the same session, which is how the second dialog can open where the first was
  // moved to. The last argument is the help topic; 0 leaves the help button disabled.
  ask_yes_no(session, 170, first, 0);
  ask_yes_no(session, 170, second, 0);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  EXPECT_TRUE(host.text.lines().empty());
}

TEST_F(CommonDialogsTest, QuestionHelpOpensItsTopicAndKeepsTheDialogOpen) {
  session.program.web_help = 1;
  host.dialog_host.queue([](Dialog& d) {
    ASSERT_TRUE(d.at(kQuestionHelp).enabled);
    d.user_click(kQuestionHelp);
    EXPECT_FALSE(d.ended());
    d.user_click(testing::kYesButton);
  });
  int answer = 0;
  ask_yes_no(session, 486, answer, 21);
  EXPECT_EQ(answer, 1);
  ASSERT_EQ(host.process_host.started.size(), 1u);
  EXPECT_EQ(host.process_host.started[0][1], session.program.web_help_address + "wynh_updates.htm");
}

TEST_F(CommonDialogsTest, RealPromptShowsTheCurrentValueAndReadsExponentForm) {
  host.dialog_host.queue([](Dialog& d) {
    EXPECT_EQ(d.number(), 108);
    EXPECT_EQ(d.title(), "Enter Value");
    EXPECT_EQ(d.at(kPrompt).caption, "Enter band width");
    EXPECT_EQ(d.text(kEntry), "    10.00000    ");
    EXPECT_FALSE(d.at(kValueHelp).enabled);
    d.user_set_text(kEntry, "2.5e1");
    d.user_click(platform::id_ok);
  });
  double value = 10.0;
  // Starts at a value no outcome here uses, so the 0 below must have been written by the call.
  int status = 99;
  ask_value(session, 0, 147, 0, 1, value, status, 0);
  EXPECT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(value, 25.0);
  // A real prompt echoes the entry as typed, 2.5e1 and not 25; an integer prompt echoes the
  // rounded number instead.
  EXPECT_EQ(host.text.lines(), (Lines{"Enter band width", "2.5e1"}));
}

TEST_F(CommonDialogsTest, IntegerPromptReturnsTheWholeNumberItShows) {
  struct Case {
    std::string entry;
    double value;
    // Halves round away from zero, so -2.5 gives -3, and text after the number is ignored, so " 12
    // mm" gives 12.
    std::string echo;
  } cases[] = {{"2.6", 3, "3"}, {"-2.5", -3, "-3"}, {"7", 7, "7"}, {" 12 mm", 12, "12"}};
  for (const auto& c : cases) {
    // Emptied for each case, since the echoed lines are compared as a whole.
    host.text = {};
    type_entries({c.entry});
    double value = 41.5;
    int status = -1;
    ask_value(session, 1, 710, 1, 1, value, status, 0);
    EXPECT_EQ(field_at_start, "     42");  // 41.5 rounded half away from zero
    EXPECT_EQ(status, 0) << c.entry;
    EXPECT_EQ(value, c.value) << c.entry;
    EXPECT_EQ(host.text.lines(), (Lines{"Enter Tool Number", c.echo})) << c.entry;
  }
}

TEST_F(CommonDialogsTest, EntryWithoutANumberIsRefusedAndAskedAgain) {
  // Letters, a blank entry where one is required, and an emptied field (which
  // OK ignores) keep the dialog open; Cancel then leaves the value as it was.
  type_entries({"abc", " ", "", "nan"}, true);
  double value = 4.0;
  int status = 0;
  ask_value(session, 0, 150, 1, 1, value, status, 0);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(value, 4.0);
  // Four entries but three boxes and three beeps: "abc", " " and "nan" are refused, while OK on
  // the emptied field does nothing.
  EXPECT_EQ(host.dialog_host.boxes.size(), 3u);
  EXPECT_EQ(host.dialog_host.boxes[0].text, "Value out of range");
  EXPECT_EQ(host.sys.beeps.size(), 3u);
  EXPECT_EQ(session.program.value_prompt.status, -1);

  // Refused first, the next entry is taken.
  host.dialog_host.boxes.clear();
  type_entries({"ten", "10"});
  ask_value(session, 0, 150, 0, 0, value, status, 0);
  // With the show-current argument 0 the field opens with a single blank rather than the value 4.
  EXPECT_EQ(field_at_start, " ");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(value, 10.0);
  EXPECT_EQ(host.dialog_host.boxes.size(), 1u);
}

TEST_F(CommonDialogsTest, BlankEntryCountsAsZeroWhereNoEntryIsRequired) {
  // Blanks rather than an empty string, because OK ignores an emptied field and the dialog would
  // stay open.
  type_entries({"   "});
  double value = 4.0;
  int status = -1;
  ask_value(session, 0, 136, 0, 0, value, status, 45);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(value, 0.0);
  EXPECT_TRUE(host.dialog_host.boxes.empty());
}

TEST_F(CommonDialogsTest, ListPromptReadsIntegersUpToTheFirstOtherItem) {
  struct Case {
    std::string entry;
    std::vector<int> list;
    // The count runs to the last nonzero item: "3 7 0" counts 2, but the zero inside 3,7,0,9,5 is
    // counted and gives 5. The sixth number, 8, is past the list size and is dropped.
    int count;
  } cases[] = {
      {"3 7 0", {3, 7, 0, 0, 0}, 2}, {"3,7,0,9,5,8", {3, 7, 0, 9, 5}, 5},
      {"3 x 7", {3, 0, 0, 0, 0}, 1}, {"0", {0, 0, 0, 0, 0}, 0},
      {" ", {0, 0, 0, 0, 0}, 0},
  };
  auto& prompt = session.program.value_prompt;
  for (const auto& c : cases) {
    // Filled with a value that no case expects, so that slots the dialog leaves untouched show up
    // in the comparison.
    prompt.list.fill(-9);
    prompt.type = 2;
    prompt.message = 642;
    prompt.list_size = 5;
    prompt.show_current = 0;
    prompt.status = 0;
    type_entries({c.entry});
    run_enter_value_dialog(session);
    EXPECT_EQ(prompt.status, 0) << c.entry;
    EXPECT_EQ(std::vector<int>(prompt.list.begin(), prompt.list.begin() + 5), c.list) << c.entry;
    EXPECT_EQ(prompt.list_count, c.count) << c.entry;
    EXPECT_EQ(prompt.list[5], 0) << "entries past the list size are cleared";
  }

  // No integer at all: refused; Cancel leaves.
  type_entries({"first"}, true);
  run_enter_value_dialog(session);
  EXPECT_EQ(prompt.status, -1);
  // The boxes are not cleared in this test, so a count of 1 also shows that no entry in the loop
  // raised one, the blank included.
  EXPECT_EQ(host.dialog_host.boxes.size(), 1u);

  // A list size past the capacity reads 24 integers at most.
  prompt.list_size = 40;
  type_entries({"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26"});
  run_enter_value_dialog(session);
  EXPECT_EQ(prompt.list_count, 24);
  EXPECT_EQ(prompt.list[23], 24);
}

TEST_F(CommonDialogsTest, TextPromptShowsAndReturnsTheText) {
  auto& prompt = session.program.value_prompt;
  prompt.type = 3;
  prompt.message = 150;
  prompt.show_current = 1;
  prompt.text = "Caf\xe9 start   ";
  prompt.help_topic = 12;
  host.dialog_host.queue([](Dialog& d) {
    // The prompt text is held in a single-byte encoding and shown as UTF-8, so \xe9 becomes
    // \xc3\xa9; its trailing blanks are dropped.
    EXPECT_EQ(d.text(kEntry), "Caf\xc3\xa9 start");
    EXPECT_TRUE(d.at(kValueHelp).enabled);
    d.user_set_text(kEntry, "  node 12  ");
    d.user_click(platform::id_ok);
  });
  run_enter_value_dialog(session);
  EXPECT_EQ(prompt.status, 0);
  // The text comes back padded with blanks to 80 characters, 9 typed and 71 added. Leading blanks
  // are kept here but dropped in the echo.
  EXPECT_EQ(prompt.text, "  node 12" + std::string(71, ' '));
  EXPECT_EQ(host.text.lines(), (Lines{"node 12"}));
}

TEST_F(CommonDialogsTest, CustomPromptTextIsShownForMessageMinusOne) {
  // Message number -1 takes its prompt from this catalogue field, so it has to be set before the
  // call; the trailing blanks are not shown.
  session.program.catalogue.custom_message_text = "Enter spindle speed      ";
  host.dialog_host.queue([](Dialog& d) {
    EXPECT_EQ(d.at(kPrompt).caption, "Enter spindle speed");
    d.user_click(platform::id_cancel);
  });
  double value = 3;
  int status = 0;
  ask_value(session, 0, -1, 0, 0, value, status, 0);
  EXPECT_EQ(status, -1);
}

TEST_F(CommonDialogsTest, WarningBoxesEchoToTheTextWindow) {
  warning_box_by_number(session, 400);
  session.program.catalogue.custom_message_text = "Own text";
  warning_box_by_number(session, -1);
  show_error_text(session, "  Curve 3 has 2 points  ");
  show_error_text(session, "Ends in a line end\r\n");
  // Four boxes but three echoed lines, as the box for message -1 leaves no line.
  ASSERT_EQ(host.dialog_host.boxes.size(), 4u);
  EXPECT_EQ(host.dialog_host.boxes[1].text, "Own text");
  EXPECT_EQ(host.dialog_host.boxes[2].text, "  Curve 3 has 2 points  ");
  for (const auto& box : host.dialog_host.boxes) EXPECT_EQ(box.caption, "Wyndra Message");
  // Message -1 is not echoed; a built text keeps its blanks.
  EXPECT_EQ(host.text.lines(),
            (Lines{"Name too long", "  Curve 3 has 2 points  ", "Ends in a line end"}));
  // The 18 characters and their own line end make exactly 20, so a second line end added by the
  // echo would shift this tail and fail.
  EXPECT_EQ(host.text.raw.substr(host.text.raw.size() - 20), "Ends in a line end\r\n");
  EXPECT_TRUE(host.sys.beeps.empty());
}

}  // namespace
}  // namespace wyndra
