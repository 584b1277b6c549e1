#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include "../support/folder_snapshot.h"
#include "post/run/velocity_spill.h"
#include "post_run_fixture.h"

namespace wyndra {
namespace {

using testing::Helix;

// Sub and main programs of small windings, so that every file of a layout
// can be read as a whole.
std::string layout_machine(int mode, const std::string& settings = {}) {
  return "Layout test machine\n"
         "$CONFIG=LAYOUT\n"
         "$MPF-FIRST-IN-NC=" +
         std::to_string(mode) + "\n" + settings +
         "$ASK-MPF-NUMBER=0\n"
         "$DEFAULT-MPF-NUMBER=7\n"
         "$ASK-FOR-PAYOUT-EYE-LEN=0\n"
         "$KILL-WHITE-SPACE=1\n"
         "$FEED-DEFAULT-WIND=5000\n"
         "$FORMAT-LINE-NO=(I4)\n"
         "$LINE-NO-START-SPF=10\n"
         "$LINE-NO-INCREMENT-SPF=10\n"
         "$LINE-NO-START-MPF=1\n"
         "$FORMAT-AXIS-1=(F9.2)\n"
         "$FORMAT-AXIS-4=(F9.2)\n"
         "$BLOCK-NC-TOP=%\n"
         "$BLOCK-MAIN-PROGRAM=O@@MPF-NAME@@ (@@NO-PAYOUT-FILES@@ FILES @@TOTAL-NO-PASSES@@ "
         "PASSES)\n"
         "$BLOCK-MAIN-PROGRAM=@@BLOCK-START-POSN@@\n"
         "$BLOCK-START-POSN=N@@LINE-NUMBER-MPF@@ G90 A@@SPOS-1@@ X@@SPOS-4@@\n"
         "$BLOCK-START-POSN=N@@LINE-NUMBER-MPF@@ M98 P@@SPF-NAME@@ L@@NO-LAYER-REPEATS@@\n"
         "$BLOCK-SPF-START=O@@SPF-NAME@@ (@@PAY-FILE-NAME@@ FROM LINE @@SPF-FIRST-LINE-NO@@)\n"
         "$BLOCK-SPF-START=N@@LINE-NUMBER-SPF@@ G91 A@@AX-INC-1@@ X@@AX-INC-4@@\n"
         "$BLOCK-SPF-MIDDLE=N@@LINE-NUMBER-SPF@@ A@@AX-INC-1@@ X@@AX-INC-4@@\n"
         "$BLOCK-SPF-END=N@@LINE-NUMBER-SPF@@ A@@AX-INC-1@@ X@@AX-INC-4@@\n"
         "$BLOCK-SPF-END=M99\n"
         "$BLOCK-NC-BOT=M30\n"
         "$BLOCK-NC-BOT=\n"
         "$BLOCK-NC-BOT=%\n";
}

class ProgramAssembly : public testing::PostRunFixture {
 protected:
  // Two payout files and a control file listing A, B, A.
  void write_control_run() {
    Helix a;
    a.points = 4;
    Helix b = a;
    b.dphi = -0.2;
    b.pitch = -3;
    b.passes = 2;
    write("HOOPA.PAY", a.text());
    write("HOOPB.PAY", b.text());
    write("WIND.CTL", "3\n 1\nHOOPA.PAY\n 2\n  HOOPB.PAY\n 1\nHOOPA.PAY\n");
  }
  // Every file the run left beside its inputs, by name.
  std::map<std::string, std::string> outputs() const {
    static const std::set<std::string> inputs{"HOOPA.PAY", "HOOPB.PAY",  "WIND.CTL", "TUBE.MND",
                                              "config.sm", "wyndra.log", "WIND.PAY"};
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(path("")))
      if (!inputs.count(entry.path().filename().string()))
        files[entry.path().filename().string()] = read_text(entry.path().string());
    return files;
  }
  // Compares with the golden files of the folder (rewritten when
  // WYNDRA_UPDATE_GOLDEN is set).
  void expect_golden(const std::string& folder, const std::map<std::string, std::string>& files) {
    const std::filesystem::path golden =
        std::string(WYNDRA_TEST_DATA_DIR) + "/post/assembly/" + folder;
    if (std::getenv("WYNDRA_UPDATE_GOLDEN")) {
      std::filesystem::remove_all(golden);
      std::filesystem::create_directories(golden);
      for (const auto& [name, text] : files) {
        std::ofstream out(golden / name, std::ios::binary);
        out << text;
      }
    }
    std::map<std::string, std::string> expected;
    for (const auto& entry : std::filesystem::directory_iterator(golden))
      expected[entry.path().filename().string()] = read_text(entry.path().string());
    EXPECT_EQ(files, expected) << folder;
  }
};

TEST_F(ProgramAssembly, ControlFileLayoutsMatchTheirGoldenFiles) {
  for (int mode = 0; mode <= 4; ++mode) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    for (const auto& [name, text] : outputs()) std::filesystem::remove(path(name));
    ASSERT_EQ(read_config(layout_machine(mode)), 0);
    write_control_run();
    answer_run("WIND.CTL", "WIND.PRG", 0.0);
    run(5);
    EXPECT_TRUE(host.dialog_host.faults.empty());
    const PostRunState& state = session.post.run;
    ASSERT_EQ(state.items.size(), 3u);
    // A, B, A: the third item calls A's sub program, the counter stays at 9.
    EXPECT_EQ(state.items[0].spf_number, 8);
    EXPECT_EQ(state.items[1].spf_number, 9);
    EXPECT_EQ(state.items[2].spf_number, 8);
    EXPECT_EQ(state.items[2].repeated, 1);
    EXPECT_EQ(state.spf_counter, 9);
    expect_golden("mode" + std::to_string(mode), outputs());
  }
}

TEST_F(ProgramAssembly, SubProgramsNamedAfterTheirPayoutFilesAreWrittenOnce) {
  ASSERT_EQ(read_config(layout_machine(3, "$SPF-NAMED-AS-PAYFILE=1\n$SPF-FILE-NAME-PREFIX=SP\n")),
            0);
  write_control_run();
  answer_run("WIND.CTL", "WIND.PRG", 0.0);
  run(5);
  EXPECT_TRUE(host.dialog_host.faults.empty());
  // A, B, A: the third item calls A's sub program and writes none.
  EXPECT_EQ(session.post.run.output_file_list,
            (std::vector<std::string>{"SPHOOPA.SPF", "SPHOOPB.SPF", "WIND.MPF"}));
  EXPECT_TRUE(read_text(path("SPHOOPA.SPF")).starts_with("OHOOPA (HOOPA.PAY FROM LINE 10)\n"));
  EXPECT_TRUE(read_text(path("SPHOOPB.SPF")).starts_with("OHOOPB (HOOPB.PAY FROM LINE 40)\n"));
  std::vector<std::string> calls;
  for (const std::string& line : lines_of("WIND.MPF"))
    if (line.find("M98") != std::string::npos) calls.push_back(line.substr(line.find("M98")));
  EXPECT_EQ(calls, (std::vector<std::string>{"M98 PHOOPA L1", "M98 PHOOPB L2", "M98 PHOOPA L1"}));
}

TEST_F(ProgramAssembly, AnItemNamingAnEarlierFileInOtherLettersCallsItsSubProgram) {
  ASSERT_EQ(read_config(layout_machine(3, "$SPF-NAMED-AS-PAYFILE=1\n$SPF-FILE-NAME-PREFIX=SP\n")),
            0);
  write_control_run();
  write("WIND.CTL", "3\n 1\nHOOPA.PAY\n 2\n  HOOPB.PAY\n 1\nhoopa.pay\n");
  answer_run("WIND.CTL", "WIND.PRG", 0.0);
  run(5);
  EXPECT_TRUE(host.dialog_host.faults.empty());
  const PostRunState& state = session.post.run;
  ASSERT_EQ(state.items.size(), 3u);
  EXPECT_EQ(state.items[2].repeated, 1);
  EXPECT_EQ(state.items[2].spf_number, 8);
  EXPECT_EQ(state.spf_counter, 9);
  EXPECT_EQ(state.output_file_list,
            (std::vector<std::string>{"SPHOOPA.SPF", "SPHOOPB.SPF", "WIND.MPF"}));
  std::vector<std::string> calls;
  for (const std::string& line : lines_of("WIND.MPF"))
    if (line.find("M98") != std::string::npos) calls.push_back(line.substr(line.find("M98")));
  EXPECT_EQ(calls, (std::vector<std::string>{"M98 PHOOPA L1", "M98 PHOOPB L2", "M98 PHOOPA L1"}));
}

TEST_F(ProgramAssembly, TheMainProgramNeverReplacesASubProgramOfTheRun) {
  // Mode 4 names the main program with the sub-program extension; a sub
  // program named after the payout file then has the very same name.
  ASSERT_EQ(read_config(layout_machine(4, "$SPF-NAMED-AS-PAYFILE=1\n")), 0);
  Helix helix;
  helix.points = 4;
  write("WIND.PAY", helix.text());
  answer_run("WIND.PAY", "WIND.PRG", 0.0);
  run(5);
  EXPECT_EQ(session.post.run.output_file_list, (std::vector<std::string>{"WIND.SPF", "WIND.PRG"}));
  EXPECT_NE(read_text(path("WIND.SPF")).find("OWIND (WIND.PAY"), std::string::npos);
  EXPECT_NE(read_text(path("WIND.PRG")).find("M98 PWIND"), std::string::npos);
}

TEST_F(ProgramAssembly, AProgramThatKeepsItsNameIsOfferedToTheEditor) {
  ASSERT_EQ(read_config(layout_machine(1, "$MPF-FILE-EXT=prg\n")), 0);
  host.sys.env["VISUAL"] = "myedit -w";
  Helix helix;
  helix.points = 3;
  write("WIND.PAY", helix.text());
  answer_run("WIND.PAY", "WIND.PRG", 0.0, testing::kYesButton);
  run(5);
  ASSERT_TRUE(exists("WIND.PRG"));
  ASSERT_EQ(host.process_host.started.size(), 1u);
  EXPECT_EQ(host.process_host.started[0], (std::vector<std::string>{"myedit", "-w", "WIND.PRG"}));
}

// The user picks VESSEL.PRG; the machine's extension may give the program
// another name. What the text window says after the choice names the file
// that is there, even when the editor is declined.
TEST_F(ProgramAssembly, TheTextWindowNamesTheProgramAsSaved) {
  struct Case {
    int mode;
    const char* settings;
    const char* saved;
  };
  const Case cases[] = {{0, "", "VESSEL.MPF"},
                        {1, "$MPF-FILE-EXT=prg\n", "VESSEL.PRG"},
                        {1, "$MPF-FILE-EXT=NCP\n", "VESSEL.NCP"},
                        {2, "", "VESSEL.MPF"}};
  Helix helix;
  helix.points = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved + std::string(" in mode ") + std::to_string(c.mode));
    for (const auto& [name, text] : outputs()) std::filesystem::remove(path(name));
    host.text = platform::fake::FakeTextWindow();
    ASSERT_EQ(read_config(layout_machine(c.mode, c.settings)), 0);
    write("WIND.PAY", helix.text());
    answer_run("WIND.PAY", "VESSEL.PRG", 0.0, testing::kNoButton);
    run(5);
    EXPECT_TRUE(host.dialog_host.faults.empty());
    ASSERT_TRUE(exists(c.saved));
    for (const char* other : {"VESSEL.PRG", "VESSEL.MPF", "VESSEL.NCP"})
      if (std::string(other) != c.saved) {
        EXPECT_FALSE(exists(other)) << other;
      }
    const std::vector<std::string> lines = host.text.lines();
    const auto echo = std::find(lines.rbegin(), lines.rend(), "VESSEL.PRG");
    ASSERT_NE(echo, lines.rend());
    std::vector<std::string> named;
    for (auto line = lines.begin() + (lines.rend() - echo); line != lines.end(); ++line)
      if (line->find("VESSEL.") != std::string::npos) named.push_back(*line);
    ASSERT_FALSE(named.empty());
    for (const std::string& line : named) EXPECT_NE(line.find(c.saved), std::string::npos) << line;
  }
}

// The scratch sections in a folder of the test's own, outside the working
// folder, so that a fault can be put on either.
class FailedRuns : public ProgramAssembly {
 protected:
  FailedRuns() {
    const char* old = std::getenv("TMPDIR");
    if (old) saved_tmpdir_ = old;
    std::filesystem::create_directories(scratch_);
    ::setenv("TMPDIR", scratch_.c_str(), 1);
  }
  ~FailedRuns() override {
    if (saved_tmpdir_)
      ::setenv("TMPDIR", saved_tmpdir_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    std::filesystem::remove_all(scratch_);
  }
  // A fresh start for the next run: no fault, no answers left.
  void reset() {
    host.disk = platform::fake::FakeFileSystem();
    host.dialog_host = platform::fake::FakeDialogs();
    host.files = platform::fake::FakeFileChooser();
    host.text = platform::fake::FakeTextWindow();
  }
  std::string last_box() const {
    return host.dialog_host.boxes.empty() ? "" : host.dialog_host.boxes.back().text;
  }

  std::string scratch_ = folder().string() + "-tmp";
  std::optional<std::string> saved_tmpdir_;
};

TEST_F(FailedRuns, AFailedRunKeepsTheEarlierProgramAndLeavesNoScratch) {
  write("HELIX.PAY", Helix{}.text());
  write("HELIX.PRG", "%\n(the program the machine runs today)\nM30\n%\n");
  write("dump.csv", " the kinematics table of the run before\n");
  // Sub programs behind the main program are held in a save of their own
  // beside the program until the main program is known.
  const std::string behind_main = "$MPF-FIRST-IN-NC=1\n";
  struct Case {
    const char* what;
    std::string settings;
    std::function<void()> fault;
    std::string message;
  } cases[] = {
      {"working folder fills", "", [&] { host.disk.fill_after(folder().string(), 300); },
       "Error writing NC file HELIX.PRG"},
      {"working folder fills, sub programs held", behind_main,
       [&] { host.disk.fill_after(folder().string(), 300); }, "Error writing NC file HELIX.PRG"},
      {"held sub programs do not read back", behind_main,
       [&] { host.disk.break_files_named(".HELIX.PRG.wyndra-", -1, 0); },
       "Error writing NC file HELIX.PRG"},
      {"read-only working folder", "", [&] { host.disk.make_read_only(folder().string()); },
       "Error opening NC file HELIX.PRG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    ASSERT_EQ(read_config(testing::gcode_machine(c.settings)), 0);
    session.post.kinematics.dump_kinematics = 1;
    const auto before = testing::folder_snapshot(folder());
    c.fault();
    host.files.queue(path("HELIX.PAY"));
    host.files.queue(path("HELIX.PRG"));
    // "Program file exists.": replace it.
    host.dialog_host.queue([](platform::Dialog& d) { d.user_click(testing::kYesButton); });
    answer_value(0.0);
    host.dialog_host.queue([](platform::Dialog& d) { d.end(platform::id_cancel); });
    host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_ok); });
    run(5);
    EXPECT_EQ(last_box(), c.message);
    EXPECT_GT(host.disk.faults, 0);
    EXPECT_TRUE(session.post.run.output_file_list.empty());
    EXPECT_EQ(testing::folder_snapshot(folder()), before);
    EXPECT_TRUE(std::filesystem::is_empty(scratch_));
  }
}

// An input the run cannot find or read ends it with its message and the
// file's name, and no program is made.
TEST_F(FailedRuns, AnInputThatCannotBeReadIsNamed) {
  Helix helix;
  helix.points = 4;
  helix.mandrel = "GONE.MND";
  write("GONE.PAY", helix.text());
  const struct {
    const char* input;
    const char* control;
    const char* message;
  } cases[] = {
      {"GONE.PAY", "", "Mandrel File Not Found GONE.MND"},
      {"WIND.CTL", "many\n", "Error opening/reading .ctl data WIND.CTL"},
      {"WIND.CTL", "1\n 1\nX\n", "Error opening/reading .ctl data WIND.CTL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    reset();
    ASSERT_EQ(read_config(layout_machine(0)), 0);
    if (*c.control) write("WIND.CTL", c.control);
    answer_run(c.input, "OUT.PRG", 0.0);
    run(5);
    EXPECT_EQ(last_box(), c.message);
    EXPECT_FALSE(std::filesystem::exists(path("OUT.PRG")));
  }
}

// Point pairs are gathered in files of their own, made at the first point:
// one that cannot be made would leave its axis out of the program.
TEST_F(FailedRuns, APointPairFileThatCannotBeMadeEndsTheRun) {
  ASSERT_EQ(read_config(testing::gcode_machine("$MCCLEAN-PPAIR-ON=1\n")), 0);
  Helix helix;
  helix.points = 8;
  write("HELIX.PAY", helix.text());
  write("HELIX.PRG", "%\n(the program the machine runs today)\nM30\n%\n");
  const auto before = testing::folder_snapshot(folder());
  host.files.queue(path("HELIX.PAY"));
  host.files.queue(path("HELIX.PRG"));
  host.dialog_host.queue([](platform::Dialog& d) { d.user_click(testing::kYesButton); });
  // Once the datum is given (the sections are open by then), no pair file
  // can be made beside the program: the name they are made under is closed.
  host.dialog_host.queue([this](platform::Dialog& d) {
    d.user_set_text(testing::kValueEntry, "0");
    d.user_click(platform::id_ok);
    host.disk.make_read_only(path("wyndra_nc_XXXXXX"));
  });
  host.dialog_host.queue([](platform::Dialog& d) { d.end(platform::id_cancel); });
  host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_ok); });
  run(5);
  EXPECT_GT(host.disk.faults, 0);
  EXPECT_EQ(last_box(), "Error writing NC file HELIX.PRG");
  EXPECT_TRUE(session.post.run.output_file_list.empty());
  EXPECT_EQ(testing::folder_snapshot(folder()), before);
}

// Nothing a run makes for its programs goes to the temporary folder,
// whatever their layout: with that folder closed, every layout is written as
// before and the folder stays empty. So is an MCL machine's point pairs.
// (Velocity records past those memory holds do go there: see
// VelocityRecordsAreSetAsideInTheTemporaryFolderAndLeaveNothing.)
TEST_F(FailedRuns, NoRunUsesTheTemporaryFolder) {
  host.disk.make_read_only(scratch_);
  for (int mode = 0; mode <= 4; ++mode) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    for (const auto& [name, text] : outputs()) std::filesystem::remove(path(name));
    ASSERT_EQ(read_config(layout_machine(mode)), 0);
    write_control_run();
    answer_run("WIND.CTL", "WIND.PRG", 0.0);
    run(5);
    EXPECT_TRUE(host.dialog_host.boxes.empty()) << last_box();
    expect_golden("mode" + std::to_string(mode), outputs());
  }
  const struct {
    const char* what;
    std::string machine;
    int points;
  } singles[] = {
      {"MCL point pairs", testing::gcode_machine("$MCCLEAN-PPAIR-ON=1\n"), 8},
  };
  for (const auto& c : singles) {
    SCOPED_TRACE(c.what);
    host.text = platform::fake::FakeTextWindow();
    std::filesystem::remove(path("HELIX.PRG"));
    ASSERT_EQ(read_config(c.machine), 0);
    Helix helix;
    helix.points = c.points;
    helix.pitch = 0.01;
    write("HELIX.PAY", helix.text());
    answer_run("HELIX.PAY", "HELIX.PRG", 0.0);
    run(5);
    EXPECT_TRUE(host.dialog_host.boxes.empty()) << last_box();
    EXPECT_EQ(session.post.run.output_file_list, std::vector<std::string>{"HELIX.PRG"});
    for (const std::string& line : host.text.lines())
      EXPECT_EQ(line.find("incomplete"), std::string::npos) << line;
  }
  EXPECT_EQ(host.disk.faults, 0);
  EXPECT_TRUE(std::filesystem::is_empty(scratch_));
}

// A run of more moves than memory holds sets their velocity records aside in
// the temporary folder, in a file with no name there: after the run the
// temporary folder holds nothing and the working folder only the program.
// Where the temporary folder's disk is full, the graph says it lacks them
// and the program is the same, byte for byte.
TEST_F(FailedRuns, VelocityRecordsAreSetAsideInTheTemporaryFolderAndLeaveNothing) {
  ASSERT_EQ(read_config(testing::gcode_machine("")), 0);
  Helix helix;
  helix.points = 3 * static_cast<int>(kVelocityRecordsInMemory) + 100;
  helix.pitch = 0.1;  // on the 400-long tube
  write("HELIX.PAY", helix.text());
  const std::string incomplete =
      "Velocity graph incomplete: its records set aside in the temporary folder did not write "
      "or read whole";
  struct Case {
    const char* what;
    bool temporary_full;
    std::vector<std::string> told;
  };
  const Case cases[] = {{"room in the temporary folder", false, {}},
                        {"the temporary folder's disk is full", true, {incomplete}}};
  std::optional<std::string> first_program;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    std::filesystem::remove(path("HELIX.PRG"));
    const auto before = testing::folder_snapshot(folder());
    if (c.temporary_full) host.disk.fill_after(scratch_, 0);
    host.files.queue(path("HELIX.PAY"));
    host.files.queue(path("HELIX.PRG"));
    answer_value(0.0);
    host.dialog_host.queue([](platform::Dialog& d) { d.end(platform::id_cancel); });
    host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_ok); });
    host.dialog_host.queue([](platform::Dialog& d) { d.user_click(testing::kNoButton); });
    run(5);
    EXPECT_TRUE(host.dialog_host.boxes.empty()) << last_box();
    std::vector<std::string> told;
    for (const std::string& line : host.text.lines())
      if (line.starts_with("Velocity graph")) told.push_back(line);
    EXPECT_EQ(told, c.told);
    EXPECT_TRUE(std::filesystem::is_empty(scratch_));
    auto after = testing::folder_snapshot(folder());
    ASSERT_EQ(after.erase("HELIX.PRG"), 1u);
    EXPECT_EQ(after, before);
    const std::string program = read_text(path("HELIX.PRG"));
    EXPECT_GT(std::count(program.begin(), program.end(), '\n'), helix.points);
    if (!first_program) first_program = program;
    EXPECT_EQ(program, *first_program);
  }
}

// The payout is read twice, once by the scan and once by the point loop, and
// nothing of it is kept between: each annotation is acted on once, in its
// place, and the temporary folder is left empty.
TEST_F(FailedRuns, EachAnnotationOfAPayoutReadTwiceActsOnce) {
  ASSERT_EQ(read_config(testing::gcode_machine("$BLOCK-ANR01=(ANR01 BLOCK @@ANR-TXT@@)\n"
                                               "$BLOCK-ANR02=(ANR02 BLOCK @@ANR-TXT@@)\n")),
            0);
  Helix helix;
  helix.points = 60;
  helix.annotations = {{3, "ANR01THREE"},
                       {5, "ANR08"},
                       {9, "ANR01NINE"},
                       {17, "ANR02SEVENTEEN"},
                       {40, "ANR01FORTY"}};
  write("HELIX.PAY", helix.text());
  host.files.queue(path("HELIX.PAY"));
  host.files.queue(path("HELIX.PRG"));
  answer_value(0.0);
  host.dialog_host.queue([](platform::Dialog& d) { d.end(platform::id_cancel); });
  host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_ok); });
  host.dialog_host.queue([](platform::Dialog& d) { d.user_click(testing::kNoButton); });
  run(5);
  EXPECT_TRUE(host.dialog_host.boxes.empty()) << last_box();
  EXPECT_TRUE(std::filesystem::is_empty(scratch_));
  const std::string program = read_text(path("HELIX.PRG"));
  for (const char* text : {"THREE)", "NINE)", "SEVENTEEN)", "FORTY)"}) {
    const auto at = program.find(text);
    EXPECT_NE(at, std::string::npos) << text;
    EXPECT_EQ(program.find(text, at + 1), std::string::npos) << text;
  }
}

// The kinematics table of a run that went through is saved with its program:
// a header and a row for each point of the last payout file.
TEST_F(ProgramAssembly, TheKinematicsTableIsSavedWithTheProgram) {
  ASSERT_EQ(read_config(layout_machine(1)), 0);
  session.post.kinematics.dump_kinematics = 1;
  write("dump.csv", " the kinematics table of the run before\n");
  Helix helix;
  helix.points = 5;
  write("WIND.PAY", helix.text());
  answer_run("WIND.PAY", "WIND.PRG", 0.0);
  run(5);
  ASSERT_EQ(session.post.run.output_file_list, std::vector<std::string>{"WIND.MPF"});
  const std::vector<std::string> table = lines_of("dump.csv");
  ASSERT_EQ(table.size(), 6u);
  EXPECT_TRUE(table[0].starts_with(" l1,rot1,"));
  EXPECT_TRUE(table[5].starts_with(" 5,"));
}

// Mode 3 saves a sub program per payout file, then the main program: when
// the main program fails, the sub programs saved before it are undone too.
TEST_F(FailedRuns, SubProgramsGoBackWhenTheMainProgramFails) {
  ASSERT_EQ(read_config(layout_machine(3)), 0);
  write_control_run();
  write("0008.SPF", "earlier 8\n");
  write("0009.SPF", "earlier 9\n");
  write("WIND.MPF", "earlier main\n");
  const auto before = testing::folder_snapshot(folder());
  const std::string golden = std::string(WYNDRA_TEST_DATA_DIR) + "/post/assembly/mode3/";
  const auto sub_programs = std::filesystem::file_size(golden + "0008.SPF") +
                            std::filesystem::file_size(golden + "0009.SPF");
  host.disk.fill_after(folder().string(), static_cast<long long>(sub_programs) + 20);
  answer_run("WIND.CTL", "WIND.PRG", 0.0);
  run(5);
  EXPECT_EQ(last_box(), "Error writing NC file WIND.MPF");
  EXPECT_EQ(testing::folder_snapshot(folder()), before);
}

// A run refused at a later item writes nothing: in modes 3 and 4 the first
// item's sub program, saved when that item ended, goes again. The second
// item names the payout whose passes the first wrote out, four of them, and
// its six make no whole number of runs of them.
TEST_F(FailedRuns, AnItemRefusedLaterLeavesNoSubProgramBehind) {
  Helix helix;
  helix.points = 4;
  helix.passes = 2;
  write("LOOP.PAY", helix.text());
  write("LOOPS.CTL", "2\n 2\nLOOP.PAY\n 3\nLOOP.PAY\n");
  for (const int mode : {3, 4}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    reset();
    ASSERT_EQ(read_config(layout_machine(mode, "$EXPAND-NC-LOOPS=1\n")), 0);
    const auto before = testing::folder_snapshot(folder());
    answer_run("LOOPS.CTL", "LOOPS.PRG", 0.0);
    run(5);
    host.dialog_host.drop_pending();
    EXPECT_EQ(last_box(),
              "Item 2: 6 passes of LOOP.PAY are no whole number of runs of its sub program, "
              "which holds 4 passes written out; no NC program written");
    EXPECT_EQ(session.post.run.output_file_list, std::vector<std::string>{});
    EXPECT_EQ(testing::folder_snapshot(folder()), before);
  }
}

}  // namespace
}  // namespace wyndra
