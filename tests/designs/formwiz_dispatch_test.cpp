/*
 * Runs design commands through the menu procedure of a started program and checks the files,
 * message boxes and session state they leave. A run is scripted beforehand: the answer to each
 * expected dialog and the file name are queued on the host, and on_command then plays them, so
 * queueing has to come first. The host's list of boxes and the session live as long as the
 * fixture, so later runs in one test see what earlier ones left. Several checks lean on that, by
 * counting boxes over the whole test or by resetting one value before a rerun.
 */
#include <gtest/gtest.h>

#include "../support/started_program.h"
#include "base/help_topics.h"
#include "design_bench.h"
#include "shell/menu_commands.h"

namespace wyndra {
namespace {

using testing::PayoutFile;
using testing::ScratchFolder;
using testing::StartedProgram;

constexpr int kPipeWinding = 304;
constexpr int kHoopWinding = 305;
constexpr int kBandPatternDialog = 112;
constexpr int kViewPanel = 145;
constexpr std::string_view kGoOn = "Now NC Post-Process from main menu";

class FormwizMenuTest : public ::testing::Test {
 protected:
  // The current directory belongs to the whole process, so it is moved to this program's scratch
  // folder for every test. Start-up output is cleared so that later checks concern the test's own
  // commands.
  FormwizMenuTest() {
    std::filesystem::current_path(program.folder.path());
    program.clear_output();
  }
  // The script runs later, when a command opens the sheet, so rows and button are captured by
  // value. Rows missing from the map keep what the sheet shows.
  void sheet(std::map<int, std::string> rows, int button) {
    program.host.dialog_host.queue([rows, button](platform::Dialog& d) {
      for (const auto& [row, text] : rows) d.user_set_text(formwiz_row_edit(row), text);
      d.user_click(button);
    });
  }
  // Queues a full path, whereas the session is later expected to hold the bare name, such as
  // job.PAY.
  void save_as(const std::string& name) {
    program.host.files.queue((program.folder / name).string());
  }
  // Counts boxes whose whole text matches, since the start of the test; the list is not emptied
  // between runs.
  int boxes_saying(std::string_view text) const {
    int n = 0;
    for (const auto& box : program.host.dialog_host.boxes) n += box.text == text ? 1 : 0;
    return n;
  }
  // Row 1 is the radius and row 5 the band width; row 2 is the clearance, which must not lie
  // inside the cylinder.
  void hoop(const std::string& radius, const std::string& name) {
    sheet({{1, radius}, {2, "80"}, {3, "0"}, {4, "100"}, {5, "10"}}, kSheetCalculate);
    save_as(name);
    program.procedure.on_command(kHoopWinding);
  }

  StartedProgram program;
};

TEST_F(FormwizMenuTest, PipeFromTheMenuToMandrelAndPayoutFiles) {
  sheet({{1, "50"}, {2, "100"}, {3, "0"}, {4, "1000"}, {5, "45"}, {6, "0.2"}, {7, "10"}},
        kSheetCalculate);
  save_as("job.par");
  // Answers the second dialog of the run, the band pattern list, by taking its first entry. A
  // failing ASSERT leaves just this script, not the test.
  program.host.dialog_host.queue([](platform::Dialog& d) {
    ASSERT_GT(d.at(1046).items.size(), 0u);
    d.user_select(1046, 0);
    d.user_click(platform::id_ok);
  });
  program.procedure.on_command(kPipeWinding);

  // The payout is shown under the view panel.
  EXPECT_EQ(program.host.dialog_host.shown,
            (std::vector<int>{kFormwizSheet, kBandPatternDialog, kViewPanel}));
  EXPECT_TRUE(program.host.dialog_host.faults.empty());
  EXPECT_TRUE(program.wrote("Created Mandrel File>>> job.MND"));
  const PayoutFile pay = PayoutFile::read(program.folder / "job.PAY");
  EXPECT_EQ(pay.type, 23);
  EXPECT_EQ(pay.passes, 22);
  // The count stated in the file must agree with the fibre records read from it.
  EXPECT_EQ(pay.stated_count, static_cast<long long>(pay.fibre.size()));
  EXPECT_TRUE(ScratchFolder::read(program.folder / "job.PAR").starts_with("PIPE1  \n 50"));
  EXPECT_EQ(program.session.program.payout_file_name, "job.PAY");
  EXPECT_EQ(boxes_saying(kGoOn), 1);

  // The next design does not repeat the hint.
  hoop("50", "hoop7.par");
  EXPECT_TRUE(std::filesystem::exists(program.folder / "hoop7.PAY"));
  EXPECT_EQ(program.session.program.payout_file_name, "hoop7.PAY");
  EXPECT_EQ(boxes_saying(kGoOn), 1);
}

TEST_F(FormwizMenuTest, ADesignThatGeneratesNothingOpensNothing) {
  // A radius of 0 winds nothing, and says so by the field; the parameter
  // file of the run goes with it.
  hoop("0", "flat.par");
  EXPECT_EQ(boxes_saying("Cylinder Radius: Value out of range    0.1000000E-02 :     1000000.    "),
            1);
  EXPECT_FALSE(std::filesystem::exists(program.folder / "flat.PAR"));
  EXPECT_FALSE(std::filesystem::exists(program.folder / "flat.PAY"));
  EXPECT_TRUE(program.session.program.payout_file_name.empty());
  EXPECT_EQ(boxes_saying(kGoOn), 0);

  // A band so wide that the hoop would hardly turn (atan(2 pi 0.01 / 1e6),
  // some 3.6e-6 degrees): no longer a silent end.
  sheet({{1, "0.01"}, {2, "80"}, {3, "0"}, {4, "100"}, {5, "1000000"}}, kSheetCalculate);
  save_as("wide.par");
  program.procedure.on_command(kHoopWinding);
  EXPECT_EQ(boxes_saying("Fibre Band Width: 1000000.000 is too wide for a hoop on radius .010: "
                         "its wind angle lies below 0.001 degrees"),
            1);
  EXPECT_FALSE(std::filesystem::exists(program.folder / "wide.PAR"));
  EXPECT_FALSE(std::filesystem::exists(program.folder / "wide.PAY"));

  // A pipe of no radius likewise.
  sheet({{1, "0"}, {2, "100"}, {3, "0"}, {4, "1000"}, {5, "45"}, {6, "0.2"}, {7, "10"}},
        kSheetCalculate);
  save_as("nopipe.par");
  program.procedure.on_command(kPipeWinding);
  // One box comes from the hoop of radius 0 above and one from this pipe.
  EXPECT_EQ(boxes_saying("Cylinder Radius: Value out of range    0.1000000E-02 :     1000000.    "),
            2);
  EXPECT_FALSE(std::filesystem::exists(program.folder / "nopipe.PAR"));
  EXPECT_EQ(boxes_saying(kGoOn), 0);

  // A wind angle of 0 left by the sheet is refused in the sheet's own
  // range, not in another.
  sheet({{1, "50"}, {2, "100"}, {3, "0"}, {4, "1000"}, {5, "0"}, {6, "0.2"}, {7, "10"}},
        kSheetCalculate);
  save_as("flatpipe.par");
  program.procedure.on_command(kPipeWinding);
  // An angle of 0 lies below both 0.001 and 1, so the refusal alone does not tell which check made
  // it; the range in the text does.
  for (const auto& box : program.host.dialog_host.boxes)
    EXPECT_EQ(box.text.find("0.1000000E-02 :     89.99000"), std::string::npos) << box.text;
  EXPECT_GE(boxes_saying("Wind Angle (Degrees 0-90): Value out of range     1.000000     :     "
                         "89.99000    "),
            1);
  EXPECT_FALSE(std::filesystem::exists(program.folder / "flatpipe.PAY"));

  // A failed design neither.
  sheet({{1, "50"}, {2, "100"}, {3, "0"}, {4, "100"}, {5, "45"}, {6, "0.2"}, {7, "10"}},
        kSheetCalculate);
  save_as("short.par");
  program.procedure.on_command(kPipeWinding);
  // Only row 4 differs from the pipe that winds in the first test: 100 in place of 1000.
  EXPECT_EQ(boxes_saying("Wind Length Is Too Short"), 1);
  EXPECT_FALSE(std::filesystem::exists(program.folder / "short.PAY"));
  // The count runs over the whole test, so this covers all five designs.
  EXPECT_EQ(boxes_saying(kGoOn), 0);
}

TEST_F(FormwizMenuTest, TheResultOpenedIsTheFileTheDesignWrote) {
  // A file at the name's first full stop, left from an earlier design.
  ScratchFolder::write(program.folder / "a.PAY", "stale");
  // Cutting this name at its first full stop would give a.PAY, the stale file; cutting at the last
  // gives a.par.PAY.
  hoop("50", "a.par.par");
  EXPECT_TRUE(std::filesystem::exists(program.folder / "a.par.PAY"));
  EXPECT_EQ(program.session.program.payout_file_name, "a.par.PAY");
  // Shown: the payout view of the file's records.
  const auto viewed = [&] {
    // The circuit table may still be filled from an earlier view, so the mode has to be part of
    // the test.
    return program.session.program.display_mode == 4 &&
           program.session.payout.circuit_table[1].count > 0;
  };
  EXPECT_TRUE(viewed());
  EXPECT_EQ(ScratchFolder::read(program.folder / "a.PAY"), "stale");

  // The same design failing (clearance inside the cylinder) leaves the
  // earlier payout file where it is, unopened.
  sheet({{1, "50"}, {2, "40"}, {3, "0"}, {4, "100"}, {5, "10"}}, kSheetCalculate);
  save_as("a.par.par");
  // The first run left the mode at 4; without this reset a failed second run would still look
  // viewed.
  program.session.program.display_mode = 0;
  program.procedure.on_command(kHoopWinding);
  EXPECT_EQ(boxes_saying("Read Wyndra Text Window for errors and warnings"), 1);
  EXPECT_TRUE(std::filesystem::exists(program.folder / "a.par.PAY"));
  EXPECT_FALSE(viewed());
}

TEST_F(FormwizMenuTest, HoopWindingStartsAfreshInEveryRun) {
  const std::map<int, std::string> rows{{1, "50"}, {2, "80"}, {3, "0"}, {4, "100"},
                                        {5, "10"}, {6, "30"}, {7, "45"}};
  // Both slots exist before the loop, so the references the scripts hold stay valid.
  std::vector<std::vector<std::string>> shown(2);
  std::vector<std::string> pay;
  std::vector<std::string> mnd;
  for (auto& texts : shown) {
    program.host.dialog_host.queue([&texts, rows](platform::Dialog& d) {
      // The texts are read before the script types its own, and two rows further than it types, so
      // they are what the sheet opened with.
      for (int row = 1; row <= 9; ++row) texts.push_back(d.text(formwiz_row_edit(row)));
      for (const auto& [row, text] : rows) d.user_set_text(formwiz_row_edit(row), text);
      d.user_click(kSheetCalculate);
    });
    save_as("hoop.par");
    program.procedure.on_command(kHoopWinding);
    pay.push_back(ScratchFolder::read(program.folder / "hoop.PAY"));
    mnd.push_back(ScratchFolder::read(program.folder / "hoop.MND"));
    // Only between the two runs, once the first result is stored.
    if (pay.size() == 1) {
      // Another design between the two runs leaves its pattern, header
      // variables and emitter counts behind.
      sheet({{1, "60"}, {2, "120"}, {3, "-20"}, {4, "800"}, {5, "30"}, {6, "0.25"}, {7, "12"}},
            kSheetCalculate);
      save_as("pipe.par");
      program.host.dialog_host.queue([](platform::Dialog& d) {
        d.user_select(1046, 0);
        d.user_click(platform::id_ok);
      });
      program.procedure.on_command(kPipeWinding);
      // If the pipe had failed, nothing would be left behind and the comparison below would prove
      // little.
      ASSERT_TRUE(std::filesystem::exists(program.folder / "pipe.PAY"));
    }
  }
  EXPECT_TRUE(program.host.dialog_host.faults.empty());
  EXPECT_EQ(shown[1], shown[0]);  // the sheet shows the defaults again
  // Two empty files would also compare equal.
  ASSERT_FALSE(pay[0].empty());
  EXPECT_EQ(pay[1], pay[0]);
  EXPECT_EQ(mnd[1], mnd[0]);
}

TEST_F(FormwizMenuTest, SheetHelpOpensTheTopicOfTheDesign) {
  const struct {
    int command;
    int topic;
  } cases[] = {{kPipeWinding, 29}, {308, 30}, {303, 31}, {kHoopWinding, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const std::filesystem::path page =
        program.folder / "help" / "html" / std::string(help_page_name(c.topic));
    ScratchFolder::write(page, "<html></html>");
    // Each case must see its own launch only.
    program.host.process_host.started.clear();
    bool open_after_help = false;
    // The flag starts as false, so a sheet that never opens fails too. Cancel then ends the run,
    // and no file name is needed.
    program.host.dialog_host.queue([&open_after_help](platform::Dialog& d) {
      d.user_click(kSheetHelp);
      open_after_help = !d.ended();
      d.user_click(kSheetCancel);
    });
    program.procedure.on_command(c.command);
    EXPECT_TRUE(open_after_help);
    EXPECT_EQ(program.host.process_host.started,
              (std::vector<std::vector<std::string>>{{"xdg-open", page.string()}}));
  }
  EXPECT_TRUE(program.host.dialog_host.faults.empty());
}

}  // namespace
}  // namespace wyndra
