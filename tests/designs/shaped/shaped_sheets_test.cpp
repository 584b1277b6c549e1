/*
 * Drives the plate and elbow commands from menu to finished files with nobody at the screen. Each
 * test queues what the user would do, in the order the dialogs will open, and then issues one menu
 * command that uses the queue up. What is left behind is checked afterwards: the dialogs shown,
 * the message boxes, the program's output and the files in the scratch folder. Anything queued
 * after the command call comes too late to be used.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "../../support/choice_buttons.h"
#include "../../support/started_program.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "shaped_files.h"
#include "shaped_sheets.h"

namespace wyndra {
namespace {

using testing::numbers_of;
using testing::PayoutRecords;
using testing::ScratchFolder;
using testing::StartedProgram;
using testing::text_lines;

// The two commands go to on_command; the other two are dialog ids, compared with the entries of
// shown().
constexpr int kPlateCommand = 309;
constexpr int kElbowCommand = 310;
constexpr int kQuestion = 109;
constexpr int kViewPanel = 145;

// Shared with the test that carries both designs on to an NC program, so a changed value there
// changes the expectations here too.
const std::map<int, std::string>& kPlateRows = testing::kPlateSheet;
const std::map<int, std::string>& kElbowRows = testing::kElbowSheet;

std::filesystem::path shaped_data(const std::string& name) {
  return std::filesystem::path(WYNDRA_TEST_DATA_DIR) / "designs" / "shaped" / name;
}

class ShapedSheetTest : public ::testing::Test {
 protected:
  // The working directory belongs to the whole process, so files named without a folder land in
  // this test's scratch folder. Clearing the output keeps start-up messages out of the later
  // checks.
  ShapedSheetTest() {
    std::filesystem::current_path(program.folder.path());
    program.clear_output();
  }
  // The rows are captured by value because the action runs during on_command, after this call has
  // returned.
  void sheet(const std::map<int, std::string>& rows, int button) {
    program.host.dialog_host.queue([rows, button](platform::Dialog& d) {
      for (const auto& [row, text] : rows) d.user_set_text(formwiz_row_edit(row), text);
      d.user_click(button);
    });
  }
  // The next sheet's row texts as shown, then the button clicked.
  void capture(std::vector<std::string>& shown, int button) {
    // The vector is captured by reference, so it must outlive the command. Hidden rows are
    // skipped: the plate yields 12 texts and the elbow 14 of the 18 looked at, and row n is found
    // at index n - 1.
    program.host.dialog_host.queue([&shown, button](platform::Dialog& d) {
      for (int row = 1; row <= 18; ++row)
        if (d.at(formwiz_row_edit(row)).visible) shown.push_back(d.text(formwiz_row_edit(row)));
      d.user_click(button);
    });
  }
  void answer(int button) {
    program.host.dialog_host.queue([button](platform::Dialog& d) { d.user_click(button); });
  }
  // File choices wait in a queue separate from the dialogs', so they need to be in order only
  // among themselves.
  void choose(const std::string& name) {
    program.host.files.queue((program.folder / name).string());
  }
  // Works on a copy, so a command that writes beside its input leaves the test data alone.
  void fixture(const std::string& name) {
    std::filesystem::copy_file(shaped_data(name), program.folder / name);
  }
  // The whole text must match; a box that merely begins with it does not count.
  bool boxed(std::string_view text) const {
    const auto& boxes = program.host.dialog_host.boxes;
    return std::any_of(boxes.begin(), boxes.end(), [&](const auto& b) { return b.text == text; });
  }
  // One entry per opening, in order, so comparing the whole list also catches a dialog that should
  // not have opened.
  const std::vector<int>& shown() const { return program.host.dialog_host.shown; }

  StartedProgram program;
};

TEST_F(ShapedSheetTest, PlateFromTheSheetToItsFilesShownInTheViewer) {
  sheet(kPlateRows, kSheetCalculate);
  answer(testing::kYesButton);  // "Save Plate Data?"
  choose("job.par");
  program.procedure.on_command(kPlateCommand);

  EXPECT_TRUE(program.host.dialog_host.faults.empty());
  EXPECT_EQ(shown(), (std::vector<int>{kFormwizSheet, kQuestion, kViewPanel}));
  // The name was chosen as job.par: the parameter file keeps the stem and gets a capital
  // extension, while the plate's working files are capitals throughout.
  const std::vector<std::string> par = text_lines(ScratchFolder::read(program.folder / "job.PAR"));
  // One line naming the design, then one for each of the 12 rows.
  ASSERT_EQ(par.size(), 13u);
  EXPECT_EQ(par[0], "PLATES1");
  const std::vector<double> expected{7, 2, 80, 100, 10, 100, 300, 10, 20, 15, 10, 5};
  // Comparing whole lists of numbers leaves the format free but still fails if a line holds a
  // second value.
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(numbers_of(par[i + 1]), std::vector<double>{expected[i]}) << i;
  for (const char* name : {"JOB.PAY", "JOB.FIB", "JOB.MND"})
    EXPECT_TRUE(std::filesystem::exists(program.folder / name)) << name;
  EXPECT_EQ(program.session.program.payout_file_name, "JOB.PAY");
  EXPECT_EQ(program.session.program.display_mode, 4);
  EXPECT_TRUE(boxed("Now NC Post-Process from main menu"));
}

TEST_F(ShapedSheetTest, PlateReadsItsFileAndWriteWithoutSavingCalculates) {
  fixture("plate1.par");
  program.host.dialog_host.queue([](platform::Dialog& d) { d.user_click(kSheetReadParams); });
  answer(testing::kYesButton);  // "Load Existing Plate Data?"
  choose("plate1.par");
  std::vector<std::string> rows;
  // Reading a file brings the sheet up a second time, and this action serves that second opening.
  capture(rows, kSheetWriteParams);
  answer(testing::kNoButton);  // "Save Plate Data?": calculate as CALCULATE does
  program.procedure.on_command(kPlateCommand);

  // The first two rows are shown as whole numbers, the others with seven significant digits.
  EXPECT_EQ(rows, (std::vector<std::string>{"7", "2", "80.00000", "100.0000", "10.00000",
                                            "100.0000", "300.0000", "10.00000", "20.00000",
                                            "15.00000", "10.00000", "5.000000"}));
  // With nothing saved, the design takes its name from the file that was read.
  EXPECT_EQ(program.session.program.payout_file_name, "PLATE1.PAY");
  const PayoutRecords pay = PayoutRecords::read(program.folder / "PLATE1.PAY");
  EXPECT_EQ(pay.records.size(), 127u);
  EXPECT_EQ(shown(),
            (std::vector<int>{kFormwizSheet, kQuestion, kFormwizSheet, kQuestion, kViewPanel}));
}

TEST_F(ShapedSheetTest, PlateLoadDeclinedOrOfAnotherDesignKeepsTheSheet) {
  // The first line names the design; a plate's own file has PLATES1 there.
  ScratchFolder::write(program.folder / "pipe.par", "PIPE1  \n 50.0\n");
  program.host.dialog_host.queue([](platform::Dialog& d) {
    d.user_set_text(formwiz_row_edit(1), "9");
    d.user_click(kSheetReadParams);
  });
  answer(testing::kNoButton);
  std::vector<std::string> declined;
  capture(declined, kSheetReadParams);
  answer(testing::kYesButton);
  choose("pipe.par");
  std::vector<std::string> other;
  capture(other, kSheetCancel);
  program.procedure.on_command(kPlateCommand);
  EXPECT_TRUE(boxed("Invalid parametric file type"));
  // Nothing was read: the sheet shows the values it had (a typed value is
  // taken over only by Write Param's and CALCULATE).
  EXPECT_EQ(declined.at(0), "0");
  EXPECT_EQ(other, declined);
  EXPECT_FALSE(boxed("Now NC Post-Process from main menu"));
  EXPECT_FALSE(std::filesystem::exists(program.folder / "PIPE.PAY"));
}

TEST_F(ShapedSheetTest, PlateCalculatedWithNoFieldTakenSkipsTheSaveQuestion) {
  // Every row emptied: the sheet takes no field, and the fresh values (all
  // zero) go to the winding, which corrects the counts and refuses the rest.
  std::map<int, std::string> empty;
  for (int row = 1; row <= 12; ++row) empty[row] = "";
  sheet(empty, kSheetCalculate);
  program.procedure.on_command(kPlateCommand);
  EXPECT_EQ(shown(), (std::vector<int>{kFormwizSheet}));
  const std::vector<std::string> lines = program.lines();
  // NPT starts at 0: being even it becomes 1, and being too small it then becomes 7, so the second
  // message still prints the 1.
  for (const char* line :
       {"NPT must be odd, 1 added, NPT= 1", "NPT too small, increased to 7. NPT=  1",
        "Invalid Iadv, Must Be 1 Or 2, Set To 1", "Control data read"})
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.starts_with(line);
    })) << line;
  EXPECT_FALSE(boxed("Now NC Post-Process from main menu"));
}

TEST_F(ShapedSheetTest, ElbowFromTheSheetToItsFilesShownInTheViewer) {
  sheet(kElbowRows, kSheetCalculate);
  // Unlike the plate, the elbow asks no question first; CALCULATE leads straight to the file name.
  choose("bend.par");
  program.procedure.on_command(kElbowCommand);

  EXPECT_TRUE(program.host.dialog_host.faults.empty());
  EXPECT_EQ(shown(), (std::vector<int>{kFormwizSheet, kViewPanel}));
  const std::vector<std::string> par = text_lines(ScratchFolder::read(program.folder / "bend.PAR"));
  ASSERT_EQ(par.size(), 15u);
  EXPECT_EQ(par[0], "ELBOW0" + std::string(74, ' '));
  // The values as the single-precision rows gave them.
  const std::vector<float> expected{50, 200, 90, 300, -100, 24, 20, 1, 100, 0.2f, 60, 1, 0, 30};
  // Each float widens to double before an exact comparison, so 0.2f is expected as about
  // 0.200000003 and the file must carry enough digits to give that back.
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(numbers_of(par[i + 1]), std::vector<double>{expected[i]}) << i;
  EXPECT_EQ(program.session.program.payout_file_name, "bend.PAY");
  // The band count is reported twice, first as the fraction 7.9 and then as the whole number 8.
  EXPECT_TRUE(program.wrote("Number of bands                 7.9"));
  EXPECT_TRUE(program.wrote("Number of bands                   8"));
  // The fibre path file holds its header only.
  EXPECT_EQ(text_lines(ScratchFolder::read(program.folder / "bend.FIB")).size(), 4u);
  const PayoutRecords pay = PayoutRecords::read(program.folder / "bend.PAY");
  EXPECT_TRUE(pay.header[0].starts_with("    17"));
  EXPECT_EQ(pay.records.size(), static_cast<std::size_t>(pay.count));
}

TEST_F(ShapedSheetTest, ElbowReadsItsFileIntoTheSheet) {
  fixture("elbow1.par");
  program.host.dialog_host.queue([](platform::Dialog& d) { d.user_click(kSheetReadParams); });
  choose("elbow1.par");
  std::vector<std::string> rows;
  capture(rows, kSheetCalculate);
  // The second name is for saving: CALCULATE asks for one even when the values came from a file.
  choose("elbow2.par");
  program.procedure.on_command(kElbowCommand);
  EXPECT_EQ(rows, (std::vector<std::string>{"50.00000", "200.0000", "90.00000", "300.0000",
                                            "-100.0000", "24", "20.00000", "1", "100.0000",
                                            "0.2000000", "60.00000", "1", "0.000000", "30.00000"}));
  // Saved under the name chosen, the design named after it.
  EXPECT_EQ(program.session.program.payout_file_name, "elbow2.PAY");
  EXPECT_EQ(shown(), (std::vector<int>{kFormwizSheet, kFormwizSheet, kViewPanel}));
}

TEST_F(ShapedSheetTest, ElbowChecksItsValuesBeforeItSavesOrCalculates) {
  // Each case spoils one row of a sheet that otherwise winds. The angle of 90 is refused although
  // the label's range ends there.
  const struct {
    int row;
    const char* text;
    const char* label;
  } cases[] = {{6, "9", "Number of points per rotation"},
               {6, "41", "Number of points per rotation"},
               {11, "90", "Wind Angle (Degrees 40-90)"},
               {10, "0", "Friction Coefficient e.g.0.2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // All cases share one program, so an earlier case's messages must go or they would satisfy the
    // checks below.
    program.clear_output();
    std::map<int, std::string> rows = kElbowRows;
    rows[c.row] = c.text;
    sheet(rows, kSheetCalculate);
    // The refused sheet opens again, and this Cancel ends the command.
    program.host.dialog_host.queue([](platform::Dialog& d) { d.user_click(kSheetCancel); });
    program.procedure.on_command(kElbowCommand);
    EXPECT_TRUE(program.wrote(c.label));
    EXPECT_TRUE(program.wrote("Parameters listed above have data errors"));
    EXPECT_EQ(shown(), (std::vector<int>{kFormwizSheet, kFormwizSheet}));
    // No file name was asked for, so the check came before the save.
    EXPECT_TRUE(program.host.files.requests.empty());
  }
}

}  // namespace
}  // namespace wyndra
