#include <gtest/gtest.h>

#include "../shell/started_program.h"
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
constexpr std::string_view kGoOn = "Now NC Post-Process from main menu";

class FormwizMenuTest : public ::testing::Test {
 protected:
  FormwizMenuTest() {
    std::filesystem::current_path(program.folder.path());
    program.clear_output();
  }
  void sheet(std::map<int, std::string> rows, int button) {
    program.host.dialog_host.queue([rows, button](platform::Dialog& d) {
      for (const auto& [row, text] : rows) d.user_set_text(formwiz_row_edit(row), text);
      d.user_click(button);
    });
  }
  void save_as(const std::string& name) {
    program.host.files.queue((program.folder / name).string());
  }
  int boxes_saying(std::string_view text) const {
    int n = 0;
    for (const auto& box : program.host.dialog_host.boxes) n += box.text == text ? 1 : 0;
    return n;
  }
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
  program.host.dialog_host.queue([](platform::Dialog& d) {
    ASSERT_GT(d.at(1046).items.size(), 0u);
    d.user_select(1046, 0);
    d.user_click(platform::id_ok);
  });
  program.procedure.on_command(kPipeWinding);

  EXPECT_EQ(program.host.dialog_host.shown, (std::vector<int>{kFormwizSheet, kBandPatternDialog}));
  EXPECT_TRUE(program.host.dialog_host.faults.empty());
  EXPECT_TRUE(program.wrote("Created Mandrel File>>> job.MND"));
  const PayoutFile pay = PayoutFile::read(program.folder / "job.PAY");
  EXPECT_EQ(pay.type, 23);
  EXPECT_EQ(pay.passes, 22);
  EXPECT_EQ(pay.stated_count, static_cast<long long>(pay.fibre.size()));
  EXPECT_TRUE(ScratchFolder::read(program.folder / "job.PAR").starts_with("PIPE1  \n 50"));
  EXPECT_EQ(program.session.payout.file.payout_file_name, "job.PAY");
  EXPECT_EQ(boxes_saying(kGoOn), 1);

  // The next design does not repeat the hint.
  hoop("50", "hoop7.par");
  EXPECT_TRUE(std::filesystem::exists(program.folder / "hoop7.PAY"));
  EXPECT_EQ(program.session.payout.file.payout_file_name, "hoop7.PAY");
  EXPECT_EQ(boxes_saying(kGoOn), 1);
}

TEST_F(FormwizMenuTest, ADesignThatGeneratesNothingOpensNothing) {
  hoop("0", "flat.par");  // a radius of 0 winds nothing
  EXPECT_TRUE(std::filesystem::exists(program.folder / "flat.PAR"));
  EXPECT_FALSE(std::filesystem::exists(program.folder / "flat.PAY"));
  EXPECT_TRUE(program.session.payout.file.payout_file_name.empty());
  EXPECT_EQ(boxes_saying(kGoOn), 0);

  // A failed design neither.
  sheet({{1, "50"}, {2, "100"}, {3, "0"}, {4, "100"}, {5, "45"}, {6, "0.2"}, {7, "10"}},
        kSheetCalculate);
  save_as("short.par");
  program.procedure.on_command(kPipeWinding);
  EXPECT_EQ(boxes_saying("Wind Length Is Too Short"), 1);
  EXPECT_FALSE(std::filesystem::exists(program.folder / "short.PAY"));
  EXPECT_EQ(boxes_saying(kGoOn), 0);
}

}  // namespace
}  // namespace wyndra
