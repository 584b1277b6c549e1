/*
 * Drives select_file with a fake file dialog whose answers are queued beforehand: a path is a
 * pick, nullopt a cancel. choose packs the in-out arguments into a Choice, calls select_file once
 * and hands back what it left there. The tests then compare that result with the requests, boxes
 * and text window lines the host recorded. A name refused for its extension or length brings the
 * dialog up again, so such a test queues a second answer. The working folder belongs to the whole
 * process, and an accepted name moves it.
 */
#include "base/select_file.h"

#include "base/file_kinds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/scratch_folder.h"
#include "base/session.h"
#include "platform/fake/fake_host.h"

namespace wyndra {
namespace {

using testing::ScratchFolder;
namespace fs = std::filesystem;

struct Choice {
  std::string file_name;
  int name_length = 0;
  int status = 0;
};

class SelectFileTest : public ::testing::Test {
 protected:
  // The program and working folders are kept apart so that a dialog's start folder tells which one
  // a kind uses. Setting the current path also undoes any move made by an earlier test in the same
  // process.
  void SetUp() override {
    fs::create_directories(folder / "program");
    fs::create_directories(folder / "work");
    session.program.program_folder = (folder / "program").string();
    fs::current_path(folder / "work");
  }
  // status carries a value in as well as out: entry_status -99 switches the length check off.
  Choice choose(int kind, int mode, std::string_view extension, int capacity = 30,
                int entry_status = 0, std::string offered = {}, int preset = 0) {
    Choice c;
    // Taken before the move below, which leaves offered without a dependable size.
    c.name_length = static_cast<int>(offered.size());
    c.file_name = std::move(offered);
    c.status = entry_status;
    select_file(session, kind, mode, c.file_name, capacity, c.name_length, extension, preset,
                c.status);
    return c;
  }
  std::string in_work(const std::string& name) const { return (folder / "work" / name).string(); }

  ScratchFolder folder;
  platform::fake::FakeHost host;
  Session session{host};
};

TEST_F(SelectFileTest, EveryKindOffersItsFilterFolderAndExtensionRule) {
  // Codes in one row share every expectation. Code 0 and the last row both show All Files, but of
  // these two only the last row checks the extension.
  struct Kind {
    std::vector<int> codes;
    std::string caption;
    std::string pattern;
    bool program_folder;
    bool checks_extension;
  } kinds[] = {
      {{0}, "All Files", "*.*", false, false},
      {{1, 2, 9}, "Mandrel Files", "*.mnd", false, true},
      {{3, 4}, "Fibre Path Files", "*.fib", false, true},
      {{5, 15}, "Payout Path Files", "*.pay", false, true},
      {{6}, "Post-Proc. input Files", "*.pay;*.ctl", false, false},
      {{7}, "Thickness Files", "*.thk", false, true},
      {{8}, "NC Start Model files", "*.sm", true, true},
      {{10}, "Parameter Files", "*.par", false, true},
      {{12, 13}, "NC output Files", "*.prg", false, true},
      {{18}, "PATRAN Neutral Files", "*.ptn", false, true},
      {{19}, "MORVA Fill time Files", "*.fle", false, true},
      {{20}, "MORVA dat Files", "*.dat", false, true},
      {{21, 22, 23}, "MORVA result Files", "*.pr;*.st;*.cn", false, false},
      {{24, 25}, "Material property Files", "*.cnf", false, true},
      {{26, 27}, "Winding Combination Files", "*.ctl", false, true},
      {{28}, "DXF Cad Files", "*.dxf", false, true},
      {{30}, "File to transfer to Winder", "*.prg;*.txt;*.mpf;*.spf", false, false},
      {{31}, "Thickness Files", "*.th2", false, true},
      {{32}, "Nastran Bulk Data File", "*.bdf", false, true},
      {{33}, "Stress Input File", "*.txt", false, true},
      {{34}, "IGES File", "*.txt;*.igs", false, false},
      {{35}, "Text File", "*.txt", false, true},
      {{36}, "Language File (Unicode text)", "lang_*.txt", true, true},
      {{37}, "STL File", "*.stl", false, true},
      {{38}, "STL File", "*.stl", true, true},
      {{39}, "Payout Head File", "*payhead_def.txt", true, true},
      {{40}, "Comma separated Value File (CSV)", "*.csv", false, true},
      {{41}, "Entec MCL format File", "*.mcl", false, true},
      {{11, 14, 16, 17, 29, -1, 42, 99}, "All Files", "*.*", false, true},
  };
  // Counts the codes 0 to 41; -1, 42 and 99 in the last row stand for numbers outside that range
  // and are left out.
  int covered = 0;
  for (const auto& k : kinds) {
    for (int code : k.codes) {
      SCOPED_TRACE("kind " + std::to_string(code));
      if (code >= 0 && code <= 41) ++covered;
      // A name with another extension than the caller's: the kinds that check
      // it ask again without a message, and the scripted user then cancels.
      host.files.requests.clear();
      host.dialog_host.boxes.clear();
      host.files.queue(in_work("part.zzz"));
      // Queued only where a second request comes; elsewhere the answer would stay behind for the
      // next code.
      if (k.checks_extension) host.files.queue(std::nullopt);
      const Choice c = choose(code, 1, ".abc");
      ASSERT_GE(host.files.requests.size(), 1u);
      const platform::FileRequest& request = host.files.requests[0];
      ASSERT_EQ(request.filters.size(), 1u);
      EXPECT_EQ(request.filters[0].caption, k.caption);
      EXPECT_EQ(file_kind(code).pattern, k.pattern);
      // The request may hold upper-case copies between the patterns, so only the first one is
      // compared: for *.pay;*.ctl that is *.pay, which has to stand at position 0. Without a
      // semicolon find gives npos and substr takes the whole pattern.
      EXPECT_EQ(request.filters[0].patterns.find(k.pattern.substr(0, k.pattern.find(';'))), 0u);
      EXPECT_EQ(request.start_folder,
                k.program_folder ? session.program.program_folder : (folder / "work").string());
      EXPECT_FALSE(request.save);
      EXPECT_EQ(host.files.requests.size(), k.checks_extension ? 2u : 1u);
      EXPECT_EQ(c.status, k.checks_extension ? -1 : 0);
      EXPECT_EQ(c.file_name, k.checks_extension ? "" : "part.zzz");
      EXPECT_TRUE(host.dialog_host.boxes.empty());
    }
  }
  EXPECT_EQ(covered, 42);
}

TEST_F(SelectFileTest, PatternsAlsoMatchUpperCaseNamesMadeOnWindows) {
  host.files.queue(std::nullopt);
  choose(6, 1, ".PAY");
  EXPECT_EQ(host.files.requests[0].filters[0].patterns, "*.pay;*.PAY;*.ctl;*.CTL");
  host.files.queue(std::nullopt);
  // The pattern *.* has no letters, so no second copy is added.
  choose(0, 1, "");
  EXPECT_EQ(host.files.requests[1].filters[0].patterns, "*.*");
}

TEST_F(SelectFileTest, ExtensionIsComparedFromTheFirstDotIgnoringCase) {
  // The extension starts at the first dot and has to begin with the caller's: .mndx begins with
  // .mnd and passes, .rev.mnd and .mn do not. A name without a dot passes too.
  struct Case {
    std::string name;
    bool accepted;
  } cases[] = {
      {"part.MND", true}, {"part.mnd", true},      {"part.mndx", true},
      {"part", true},     {"part.rev.mnd", false}, {"part.mn", false},
  };
  for (const auto& c : cases) {
    host.files.queue(in_work(c.name));
    if (!c.accepted) host.files.queue(std::nullopt);
    const Choice result = choose(1, 1, ".MND");
    EXPECT_EQ(result.status, c.accepted ? 0 : -1) << c.name;
    EXPECT_EQ(result.file_name, c.accepted ? c.name : "") << c.name;
  }
}

TEST_F(SelectFileTest, NameTooLongForTheCallerIsRefusedUnlessTheCheckIsOff) {
  const std::string fits(26, 'a');
  const std::string too_long(27, 'b');
  // With a capacity of 30 the longest name taken is 26 characters, so the 27 are refused with a
  // message and the 26 taken at the second request.
  host.files.queue(in_work(too_long));
  host.files.queue(in_work(fits));
  Choice c = choose(0, 0, "");
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.file_name, fits);
  EXPECT_EQ(c.name_length, 26);
  ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
  EXPECT_EQ(host.dialog_host.boxes[0].text,
            "Name too long: " + too_long + " (27 characters, at most 26)");
  EXPECT_EQ(host.dialog_host.boxes[0].caption, "Wyndra Message");
  // Asked again, the dialog shows the refused name.
  ASSERT_EQ(host.files.requests.size(), 2u);
  EXPECT_EQ(host.files.requests[1].default_name, in_work(too_long));
  EXPECT_TRUE(host.sys.beeps.empty());

  const std::string ninety(90, 'c');
  host.files.queue(in_work(ninety));
  // With -99 on entry the 90 characters are cut to the capacity of 80 without a message, while
  // name_length still tells the full 90, so it can exceed the size of file_name.
  c = choose(0, 0, "", 80, -99);
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.file_name, ninety.substr(0, 80));
  EXPECT_EQ(c.name_length, 90);
  EXPECT_EQ(host.dialog_host.boxes.size(), 1u);
}

TEST_F(SelectFileTest, ChosenFileFolderBecomesTheWorkingFolder) {
  // The folder has to exist, since select_file enters it; the file itself is never created.
  fs::create_directories(folder / "jobs" / "tube");
  const fs::path chosen = folder / "jobs" / "tube" / "Tube.MND";
  host.files.queue(chosen.string());
  const Choice c = choose(2, 0, ".MND");
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.file_name, "Tube.MND");
  EXPECT_EQ(c.name_length, 8);
  EXPECT_EQ(fs::current_path(), folder / "jobs" / "tube");
  EXPECT_EQ(session.program.current_folder, (folder / "jobs" / "tube").string());
  EXPECT_EQ(session.program.current_folder_length,
            static_cast<int>(session.program.current_folder.size()));
  EXPECT_EQ(host.text.lines(), (std::vector<std::string>{chosen.string(), "Tube.MND"}));
  // Mode 0 asks for a save dialog; mode 1, in the table test, for an open one.
  EXPECT_TRUE(host.files.requests[0].save);

  // The next working-folder dialog opens there; the program-folder kinds
  // open on the program folder all the same, and move the working folder
  // to wherever the user picks.
  host.files.queue(std::nullopt);
  choose(1, 1, ".MND");
  EXPECT_EQ(host.files.requests[1].start_folder, (folder / "jobs" / "tube").string());
  host.files.queue((folder / "work" / "winder.sm").string());
  const Choice machine = choose(8, 1, ".SM");
  EXPECT_EQ(host.files.requests[2].start_folder, session.program.program_folder);
  EXPECT_EQ(machine.file_name, "winder.sm");
  EXPECT_EQ(fs::current_path(), folder / "work");
}

TEST_F(SelectFileTest, CancelLeavesNoNameAndTheWorkingFolderAsItWas) {
  host.files.queue(std::nullopt);
  // Preset 1 offers the caller's name, with the blanks at both ends cut. Cancelling clears name
  // and length, even though a name was passed in.
  const Choice c = choose(1, 1, ".MND", 30, 0, "  old.mnd  ", 1);
  EXPECT_EQ(c.status, -1);
  EXPECT_EQ(c.file_name, "");
  EXPECT_EQ(c.name_length, 0);
  EXPECT_EQ(host.files.requests[0].default_name, "old.mnd");
  EXPECT_EQ(host.text.lines(), (std::vector<std::string>{"old.mnd", "No file name specified"}));
  EXPECT_EQ(fs::current_path(), folder / "work");

  // Without preset 1 the caller's name is not offered.
  host.files.queue(std::nullopt);
  choose(1, 1, ".MND", 30, 0, "old.mnd", 0);
  EXPECT_EQ(host.files.requests[1].default_name, "");
}

TEST_F(SelectFileTest, FolderThatCannotBeEnteredFailsTheChoice) {
  // The folder gone is never created, so entering it fails although the name itself is acceptable;
  // the call then ends as a cancel does, with status -1 and no name, but with a message.
  host.files.queue((folder / "gone" / "part.mnd").string());
  const Choice c = choose(1, 0, ".MND");
  EXPECT_EQ(c.status, -1);
  EXPECT_EQ(c.file_name, "");
  EXPECT_EQ(fs::current_path(), folder / "work");
  // A name was given: the user is told why it was not taken.
  ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
  // Only the start is compared; what follows the last colon is left open.
  EXPECT_TRUE(host.dialog_host.boxes[0].text.starts_with(
      "Folder cannot be opened: " + (folder / "gone").string() + ": "))
      << host.dialog_host.boxes[0].text;
  EXPECT_EQ(host.text.lines().back(), host.dialog_host.boxes[0].text);
}

}  // namespace
}  // namespace wyndra
