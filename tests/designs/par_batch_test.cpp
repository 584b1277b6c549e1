#include <gtest/gtest.h>

#include "../support/folder_snapshot.h"
#include "design_bench.h"
#include "designs/axisymmetric/formwiz_commands.h"

namespace wyndra {
namespace {

using testing::DesignBench;
using testing::PayoutFile;
using testing::ScratchFolder;

class ParBatchTest : public DesignBench {
 protected:
  void SetUp() override {
    DesignBench::SetUp();
    for (const char* name : {"batch.par", "pipe1.par", "pipe2.par", "short.par", "emhoop.par"})
      use_fixture(name);
  }
};

TEST_F(ParBatchTest, RunsTheListedPipesAndListsTheirPayouts) {
  host.files.queue(path_of("batch.par"));
  // pipe1 runs with the dialog, pipe2 after "$BAND-PAT-MODE=1" without it.
  std::string asked_for;
  host.dialog_host.queue([this, &asked_for](platform::Dialog& d) {
    asked_for = session.program.payout_file_name;
    d.user_select(1046, 0);
    d.user_click(platform::id_ok);
  });
  run_par_batch(session);

  EXPECT_EQ(count_shown(112), 1);
  EXPECT_EQ(asked_for, "pipe1.PAY");
  EXPECT_EQ(count_shown(kFormwizSheet), 0);
  EXPECT_EQ(host.dialog_host.pending(), 0u);
  EXPECT_TRUE(host.dialog_host.faults.empty());
  EXPECT_EQ(ScratchFolder::read(folder / "batch.ctl"), "   2\n1\npipe1.pay\n1\npipe2.pay\n");
  EXPECT_TRUE(wrote("File Created"));
  EXPECT_TRUE(wrote("batch.ctl"));
  EXPECT_TRUE(wrote("$NO-EQUALS"));
  EXPECT_TRUE(wrote("unsupport parameter file type:EMHOOP emhoop.par"));
  EXPECT_TRUE(wrote("failed to open file >>>../pipe1.par"));
  EXPECT_TRUE(wrote("Wind Length Is Too Short"));
  EXPECT_FALSE(std::filesystem::exists(folder / "short.PAY"));

  const PayoutFile second = PayoutFile::read(folder / "pipe2.PAY");
  EXPECT_EQ(second.vars.at("$PW-MANDREL-RAD="), "    60.000");
  EXPECT_EQ(second.vars.at("$PW-START-POS="), "     0.000");
  EXPECT_EQ(second.vars.at("$BAND-PAT-NO="), "1");  // mode 1: the best adjacent pattern
  EXPECT_TRUE(std::filesystem::exists(folder / "pipe1.PAY"));
  // Batch runs open nothing.
  for (const auto& box : host.dialog_host.boxes)
    EXPECT_NE(box.text, "Now NC Post-Process from main menu");
}

TEST_F(ParBatchTest, ControlFileIsWrittenWhenEveryDesignFails) {
  ScratchFolder::write(folder / "bad.par", "pbatch\nshort.par\nmissing.par\n");
  ScratchFolder::write(folder / "broken.par", "TPIPE1 \n 1\n 2\n");
  ScratchFolder::write(folder / "bad.par", "pbatch\nshort.par\nmissing.par\nbroken.par\n");
  host.files.queue(path_of("bad.par"));
  run_par_batch(session);
  EXPECT_EQ(ScratchFolder::read(folder / "bad.ctl"), "   0\n");
  EXPECT_TRUE(wrote("failed to open file >>>missing.par"));
  EXPECT_EQ(host.dialog_host.boxes.back().text, "Error Reading .PAR file");
}

TEST_F(ParBatchTest, AControlFileThatFailsKeepsTheEarlierOne) {
  ScratchFolder::write(folder / "bad.par", "pbatch\nmissing.par\n");
  ScratchFolder::write(folder / "bad.ctl", "   1\n1\nold.pay\n");
  const auto before = testing::folder_snapshot(folder.path());
  host.disk.fill_after(folder.str(), 2);
  host.files.queue(path_of("bad.par"));
  run_par_batch(session);
  EXPECT_EQ(host.dialog_host.boxes.back().text, "Error writing CTL file bad.ctl");
  EXPECT_FALSE(wrote("File Created"));
  EXPECT_EQ(testing::folder_snapshot(folder.path()), before);
}

TEST_F(ParBatchTest, MultiHoopFilesRunWithoutTheirDialog) {
  use_fixture("mhoop.par");
  ScratchFolder::write(folder / "hoops.par", "PBATCH \nmhoop.par\n");
  host.files.queue(path_of("hoops.par"));
  run_par_batch(session);
  EXPECT_EQ(count_shown(213), 0);
  EXPECT_EQ(ScratchFolder::read(folder / "hoops.ctl"), "   1\n1\nmhoop.pay\n");
  const PayoutFile pay = PayoutFile::read(folder / "mhoop.PAY");
  EXPECT_EQ(pay.type, 30);
  EXPECT_NEAR(pay.fibre.back().x, 400, 1e-3);
}

}  // namespace
}  // namespace wyndra
