/*
 * Plays a user at the configuration viewer: scripts queued on the test host stand for the dialogs,
 * the questions and the choice of a file name, and each is used up in the order in which the
 * program asks. The viewer edits the registry's value texts and block lines, not the
 * post-processor's own values; those change when a saved file is read back. The tests therefore
 * compare the registry, the session values and the files on disk separately. Scripts must be
 * queued before the dialog call that uses them, and a save needs its answers in the order confirm,
 * file name, read back.
 */
#include "../support/choice_buttons.h"
#include "post/viewer/sm_data_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../support/folder_snapshot.h"
#include "post/post_commands.h"
#include "post/viewer/block_lines.h"
#include "post_fixture.h"

namespace wyndra {
namespace {

using platform::Dialog;
using testing::PostFixture;

class SmViewer : public PostFixture {
 protected:
  // Finds the first row that begins with the given text; rows are tab-separated, so a start ending
  // in a tab matches whole columns. Without a match the test fails and -1 is returned.
  static int row_of(const Dialog& d, int list, const std::string& start) {
    const auto& items = d.at(list).items;
    for (std::size_t r = 0; r < items.size(); ++r)
      if (items[r].starts_with(start)) return static_cast<int>(r);
    ADD_FAILURE() << "no row " << start;
    return -1;
  }

  // Empty lines are kept, and a newline at the end of the text adds no extra line.
  static std::vector<std::string> lines_of(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

TEST_F(SmViewer, EditsChangeValueTextsOnlyAndSurviveCancel) {
  ASSERT_EQ(read_config("$CONFIG=ONE\n"), 0);
  session.post.machine_file_path = path("config.sm");
  // This script runs for the main dialog. Its row clicks open the value editor while it is still
  // running, so the two scripts queued after it serve the axis row first and "$CONFIG" second.
  host.dialog_host.queue([&](Dialog& d) {
    EXPECT_EQ(d.title(), "Post-Processor Configuration - SM File Data");
    EXPECT_EQ(d.text(kIdNameText), " Active Machine (SM) Data from - " + path("config.sm") + " ");
    EXPECT_TRUE(d.at(kIdFamilyList).visible);
    EXPECT_FALSE(d.at(kIdScalarList).visible);
    EXPECT_EQ(d.at(kIdScalarList).items.size(), 115u);
    EXPECT_EQ(d.at(kIdFamilyList).items[0], "Axis Label\tText\tA\tB\tC\tX\tY\tZ");

    d.user_select(kIdFamilyList, 1);     // moving the selection opens nothing
    d.user_click_row(kIdFamilyList, 0);  // a click opens the value editor on "Axis Label"
    EXPECT_EQ(d.at(kIdFamilyList).items[0], "Axis Label\tText\tA\tB\tC\tXX\tY\tZ");
    d.user_click(kIdNextPage);
    EXPECT_TRUE(d.at(kIdScalarList).visible);
    EXPECT_FALSE(d.at(kIdFamilyList).visible);
    d.user_click_row(kIdScalarList, 0);  // "$CONFIG"
    EXPECT_EQ(d.at(kIdScalarList).items[0], "$CONFIG\tText\tCHANGED");
    d.user_click(platform::id_cancel);
  });
  host.dialog_host.queue([](Dialog& d) {
    EXPECT_EQ(d.number(), kEditValueDialog);
    EXPECT_EQ(d.title(), "Wyndra  >Edit Value");
    EXPECT_TRUE(d.at(kIdHelp).enabled);  // help topic 15
    EXPECT_FALSE(d.at(kIdCopyLine).enabled);
    EXPECT_FALSE(d.at(kIdValueEdit).visible);
    // The six axis edits have consecutive ids, so an offset of 3 is the fourth axis, the one
    // labelled X.
    EXPECT_EQ(d.text(kIdAxisEdit1 + 3), "X");
    d.user_set_text(kIdAxisEdit1 + 3, "XX");
    d.user_click(platform::id_ok);
  });
  host.dialog_host.queue([](Dialog& d) {
    EXPECT_EQ(d.text(kIdValueEdit), "ONE");
    EXPECT_TRUE(d.at(kIdValueEdit).visible);
    d.user_set_text(kIdValueEdit, "CHANGED");
    d.user_click(platform::id_ok);
  });
  // Cancel closes the dialog but does not take back edits already confirmed in the value editor.
  EXPECT_EQ(sm_data_dialog_proc(session, 117), platform::id_cancel);
  EXPECT_TRUE(host.dialog_host.faults.empty());
  EXPECT_EQ(session.post.sm_registry.G_PPVAR[0].value_text, "CHANGED");
  EXPECT_EQ(session.post.sm_registry.axis_families[0].members[3].value_text, "XX");
  // The post-processor still has what the file said.
  EXPECT_EQ(session.post.sm.machine_name, "ONE");
  EXPECT_EQ(session.post.sm.axis_labels[3], "X");
}

TEST_F(SmViewer, TemplateLinesAreCopiedDeletedAndEditedInPlace) {
  ASSERT_EQ(read_config("$BLOCK-NC-BOT=M30\n$BLOCK-SPF-END=M17\n$BLOCK-SPF-END=M2\n"), 0);
  // Queues the editor's answer for one row and hands back the row's start, so that a click and its
  // answer can be written as one list entry.
  auto click_row = [this](const std::string& start, int button, const std::string& text = "") {
    host.dialog_host.queue([button, text](Dialog& d) {
      EXPECT_TRUE(d.at(kIdCopyLine).enabled);
      EXPECT_FALSE(d.at(kIdHelp).enabled);
      if (!text.empty()) d.user_set_text(kIdValueEdit, text);
      d.user_click(button);
    });
    return start;
  };
  host.dialog_host.queue([&](Dialog& d) {
    // The pages run from axis families over single keys to blocks.
    d.user_click(kIdNextPage);
    d.user_click(kIdNextPage);
    EXPECT_TRUE(d.at(kIdBlockList).visible);
    for (const std::string& start :
         {click_row("$BLOCK-ANR01\t0\t", kIdCopyLine),
          click_row("$BLOCK-NC-BOT\t1\t", kIdDeleteLine),
          click_row("$BLOCK-ANR02\t0\t", platform::id_ok, "ignored"),
          click_row("$BLOCK-SPF-END\t1\t", kIdCopyLine),
          click_row("$BLOCK-SPF-END\t3\t", platform::id_ok, "M30 (new)")})
      d.user_click_row(kIdBlockList, row_of(d, kIdBlockList, start));
    EXPECT_GE(row_of(d, kIdBlockList, "$BLOCK-ANR01\t1\t(EDIT ME)"), 0);
    d.user_click(platform::id_cancel);
  });
  sm_data_dialog_proc(session, 117);
  EXPECT_TRUE(host.dialog_host.faults.empty());
  const auto& blocks = session.post.sm_registry.blocks;
  EXPECT_EQ(blocks[6].lines, std::vector<std::string>{"(EDIT ME)"});
  // The delete had no effect, since a block's only line cannot be removed.
  EXPECT_EQ(blocks[9].lines, std::vector<std::string>{"M30"});
  EXPECT_TRUE(blocks[7].lines.empty());
  EXPECT_EQ(blocks[5].lines, (std::vector<std::string>{"M17", "M17", "M30 (new)"}));
}

TEST_F(SmViewer, ResizingRefusesLinesThatDoNotExist) {
  ASSERT_EQ(read_config("$BLOCK-NC-TOP=G90\n$BLOCK-NC-TOP=G94\n"), 0);
  const auto& lines = session.post.sm_registry.blocks[8].lines;
  EXPECT_EQ(resize_block_lines(session, 9, 0, false), -1);
  EXPECT_EQ(resize_block_lines(session, 9, 3, true), -1);
  EXPECT_EQ(resize_block_lines(session, 0, 1, false), -1);
  EXPECT_EQ(resize_block_lines(session, 12, 1, false), -1);
  EXPECT_EQ(lines, (std::vector<std::string>{"G90", "G94"}));
  EXPECT_EQ(resize_block_lines(session, 9, 1, true), 0);
  // G94 is now the only line, and deleting it is refused.
  EXPECT_EQ(resize_block_lines(session, 9, 1, true), -1);
  EXPECT_EQ(lines, std::vector<std::string>{"G94"});
}

TEST_F(SmViewer, SaveAsWritesAFileThatReadsBackToTheSameValues) {
  ASSERT_EQ(read_config_file(fixture("reference.sm")), 0);
  const auto before = loaded_settings();
  host.dialog_host.queue([](Dialog& d) { d.user_click(platform::id_ok); });
  host.dialog_host.queue([](Dialog& d) { d.user_click(testing::kYesButton); });  // save?
  host.files.queue(path("saved.sm"));
  host.dialog_host.queue([](Dialog& d) { d.user_click(testing::kYesButton); });  // read back?
  EXPECT_EQ(sm_data_dialog_proc(session, 117), 1);
  EXPECT_TRUE(host.dialog_host.faults.empty());
  EXPECT_EQ(host.text.lines().back(), "File Read with No errors");
  EXPECT_EQ(session.post.machine_file_path, path("saved.sm"));
  // loaded_settings() leaves out the comment block, so the header lines that saving adds do not
  // upset this comparison.
  EXPECT_EQ(loaded_settings(), before);

  const auto saved = lines_of(read_text(path("saved.sm")));
  ASSERT_GE(saved.size(), 8u);
  EXPECT_EQ(saved[0], "; SM data generated by Wyndra Version 9.31");
  EXPECT_EQ(saved[1], "; Date Created 14-DEC-26   09:30:00");
  EXPECT_EQ(saved[2], ";");
  EXPECT_EQ(saved[3], "Reference machine configuration: every key, family and block.");
  // Three generated header lines and four comment lines come before the first key: 3 + 4 = 7.
  EXPECT_EQ(saved[7], "$CONFIG=REF-WINDER");
  const auto& comments = session.post.sm_registry.blocks[0].lines;
  ASSERT_EQ(comments.size(), 7u);
  EXPECT_EQ(comments[0], saved[0]);
  EXPECT_EQ(comments[6], "explicit comment line");
}

TEST_F(SmViewer, ABlockWithoutLinesIsSavedAsItsSeparatorAloneAndStaysEmpty) {
  ASSERT_EQ(read_config("$CONFIG=EMPTY-BLOCKS\n"), 0);
  host.dialog_host.queue([](Dialog& d) { d.user_click(platform::id_ok); });
  host.dialog_host.queue([](Dialog& d) { d.user_click(testing::kYesButton); });
  host.files.queue(path("blocks.sm"));
  host.dialog_host.queue([](Dialog& d) { d.user_click(testing::kYesButton); });
  sm_data_dialog_proc(session, 117);
  const auto saved = lines_of(read_text(path("blocks.sm")));
  EXPECT_EQ(std::vector<std::string>(saved.end() - 3, saved.end()),
            (std::vector<std::string>{";", ";", ";"}));
  // One bare ";" closes the header, 13 belong to the axis families and 10 to the blocks numbered 1
  // to 10 in the registry.
  EXPECT_EQ(std::count(saved.begin(), saved.end(), ";"), 1 + 13 + 10);
  EXPECT_EQ(std::count_if(saved.begin(), saved.end(),
                          [](const std::string& line) { return line.starts_with("$BLOCK"); }),
            0);
  EXPECT_EQ(session.post.machine_file_path, path("blocks.sm"));
  // Starts at 1 because block 0 takes up the saved header as head comments when the file is read
  // back.
  for (int b = 1; b < 11; ++b) EXPECT_TRUE(session.post.sm_registry.blocks[b].lines.empty());
}

TEST_F(SmViewer, AFailedSaveKeepsTheEarlierFileAndIsNotReadBack) {
  ASSERT_EQ(read_config("$CONFIG=KEEP\n"), 0);
  write("saved.sm", "; the earlier configuration\n$CONFIG=EARLIER\n");
  const auto before = testing::folder_snapshot(folder());
  // Makes the disk run full during the save, after the snapshot of the folder was taken.
  host.disk.fill_after(folder().string(), 40);
  host.dialog_host.queue([](Dialog& d) { d.user_click(platform::id_ok); });
  host.dialog_host.queue([](Dialog& d) { d.user_click(testing::kYesButton); });
  host.files.queue(path("saved.sm"));
  // The result tells how the dialog was closed, not whether a file was written: it is 1 here,
  // after a declined save and after a refused name alike.
  EXPECT_EQ(sm_data_dialog_proc(session, 117), 1);
  EXPECT_EQ(host.dialog_host.pending(), 0u);  // no offer to read it back
  ASSERT_FALSE(host.dialog_host.boxes.empty());
  EXPECT_EQ(host.dialog_host.boxes.back().text, "Error Writing Config File saved.sm");
  EXPECT_EQ(testing::folder_snapshot(folder()), before);
}

TEST_F(SmViewer, NoFileIsWrittenWhenSavingIsDeclinedOrTheNameIsTooShort) {
  ASSERT_EQ(read_config("$CONFIG=KEEP\n"), 0);
  host.dialog_host.queue([](Dialog& d) { d.user_click(platform::id_ok); });
  host.dialog_host.queue([](Dialog& d) { d.user_click(testing::kNoButton); });
  EXPECT_EQ(sm_data_dialog_proc(session, 117), 1);
  // Declining ends the save before a file name is asked for.
  EXPECT_TRUE(host.files.requests.empty());

  host.dialog_host.queue([](Dialog& d) { d.user_click(platform::id_ok); });
  host.dialog_host.queue([](Dialog& d) { d.user_click(testing::kYesButton); });
  host.files.queue(path("abc"));
  EXPECT_EQ(sm_data_dialog_proc(session, 117), 1);
  EXPECT_FALSE(std::filesystem::exists(path("abc")));
  EXPECT_TRUE(host.dialog_host.faults.empty());
}

}  // namespace
}  // namespace wyndra
