#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "../support/folder_snapshot.h"
#include "../support/text_lines.h"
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

// The files a control file lists, one after each "1" record.
std::vector<std::string> listed_files(const std::string& control) {
  std::vector<std::string> names;
  std::istringstream in(control);
  std::string line;
  std::getline(in, line);  // the count
  while (std::getline(in, line) && std::getline(in, line)) names.push_back(line);
  return names;
}

TEST_F(ParBatchTest, RunsTheListedPipesAndListsTheirPayouts) {
  host.files.queue(path_of("batch.par"));
  // pipe1 runs with no band pattern mode, pipe2 after "$BAND-PAT-MODE=1":
  // neither asks.
  run_par_batch(session);

  EXPECT_EQ(count_shown(112), 0);
  EXPECT_EQ(count_shown(kFormwizSheet), 0);
  EXPECT_EQ(host.dialog_host.pending(), 0u);
  EXPECT_TRUE(host.dialog_host.faults.empty());
  // The payouts by the names they have on disk.
  const std::string control = ScratchFolder::read(folder / "batch.ctl");
  EXPECT_EQ(control, "   2\n1\npipe1.PAY\n1\npipe2.PAY\n");
  for (const std::string& name : listed_files(control))
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / name)) << name;
  EXPECT_TRUE(wrote("File Created"));
  EXPECT_TRUE(wrote("batch.ctl"));
  EXPECT_TRUE(wrote("$NO-EQUALS"));
  EXPECT_TRUE(wrote("unsupport parameter file type:EMHOOP emhoop.par"));
  EXPECT_TRUE(wrote("failed to open file >>>../pipe1.par"));
  // The batch shows no box: a refusal goes to the text window by its entry.
  EXPECT_TRUE(wrote("short.par: Wind Length Is Too Short"));
  EXPECT_TRUE(wrote("Left out of the batch: 3"));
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
  EXPECT_TRUE(host.dialog_host.boxes.empty());
  EXPECT_TRUE(
      wrote("broken.par: Error Reading .PAR file broken.par: Mandrel End2 Position (record 4) is "
            "missing"));
  EXPECT_TRUE(wrote("missing.par: failed to open file"));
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
  EXPECT_EQ(ScratchFolder::read(folder / "hoops.ctl"), "   1\n1\nmhoop.PAY\n");
  const PayoutFile pay = PayoutFile::read(folder / "mhoop.PAY");
  EXPECT_EQ(pay.type, 30);
  EXPECT_NEAR(pay.fibre.back().x, 400, 1e-3);
}

// Nobody watches a batch: an entry that is refused or fails opens no box.
// Its message goes to the text window and the log under its name, the batch
// goes on,
// and at its end the text window lists every entry left out and why; the
// others are written and listed in the control file.
TEST_F(ParBatchTest, RunsUnattendedToItsEndAndListsTheEntriesLeftOut) {
  ASSERT_TRUE(session.program.log.open(path_of("wyndra.log")));
  const std::string data = std::string(WYNDRA_TEST_DATA_DIR) + "/designs/";
  std::filesystem::copy_file(data + "refused/pipe_length_too_long.par", folder / "refused.par");
  ScratchFolder::write(folder / "huge.par",
                       "PIPE1  \n 50\n 100\n 45\n 900000\n 0.2\n 10\n 5\n 1\n 0\n");
  // The automated design with a band of 200 on R 50 at 45 degrees:
  // 2 pi 50 cos 45 / 200 = 1.1, one circuit, too few for a pattern.
  ScratchFolder::write(folder / "wide.par",
                       "AUTOFIB\ncyl.mnd\n60\n0.3\n200.0\n3\n 20.0 90.0\n150.0 45.0\n280.0 90.0\n");
  std::filesystem::copy_file(data + "autofib/cyl.mnd", folder / "cyl.mnd");
  std::filesystem::copy_file(data + "autofib/auto.par", folder / "auto.par");
  ScratchFolder::write(folder / "repeated.par",
                       "AUTOFIB\ncyl.mnd\n60\n0.3\n10.0\n3\n 20.0 90.0\n150.0 45.0\n150.0 90.0\n");
  std::filesystem::copy_file(data + "refused/autofib_band_zero.par", folder / "band0.par");
  ScratchFolder::write(folder / "list.par",
                       "PBATCH \n$BAND-PAT-MODE=1\npipe1.par\nrefused.par\nhuge.par\n"
                       "wide.par\nrepeated.par\nband0.par\nauto.par\n");
  host.files.queue(path_of("list.par"));
  run_par_batch(session);

  for (const auto& box : host.dialog_host.boxes) ADD_FAILURE() << "a box: " << box.text;
  EXPECT_EQ(host.dialog_host.pending(), 0u);
  EXPECT_EQ(ScratchFolder::read(folder / "list.ctl"),
            "   3\n1\npipe1.PAY\n1\nwide.PAY\n1\nauto.PAY\n");
  EXPECT_TRUE(std::filesystem::exists(folder / "pipe1.PAY"));
  EXPECT_TRUE(std::filesystem::exists(folder / "auto.PAY"));
  // The entries written are whole: each payout's records as many as its
  // header states (PayoutFile::read holds them to it), the pipe's helix on
  // R 50 at 45 degrees (lead 2 pi 50 / tan 45, 2 pi 50 cos 45 / 10 = 22.2
  // circuits of band 10) over its 1000, the automated design's from its
  // first X position to its last on the mandrel of R 50.
  const auto span = [](const PayoutFile& pay) {
    double lo = 1e300, hi = -1e300, r_lo = 1e300, r_hi = 0;
    for (const auto& q : pay.fibre) {
      lo = std::min(lo, q.x);
      hi = std::max(hi, q.x);
      r_lo = std::min(r_lo, std::hypot(q.y, q.z));
      r_hi = std::max(r_hi, std::hypot(q.y, q.z));
    }
    return std::array<double, 4>{lo, hi, r_lo, r_hi};
  };
  const PayoutFile pipe = PayoutFile::read(folder / "pipe1.PAY");
  ASSERT_GT(pipe.fibre.size(), 100u);
  EXPECT_EQ(pipe.passes, 22);
  const auto [p_lo, p_hi, p_rlo, p_rhi] = span(pipe);
  EXPECT_NEAR(p_lo, 0, 1e-3);
  EXPECT_NEAR(p_hi, 1000, 1e-3);
  EXPECT_NEAR(p_rlo, 50, 1e-3);
  EXPECT_NEAR(p_rhi, 50, 1e-3);
  for (const double lead : pipe.leads(100, 900)) EXPECT_NEAR(lead, 2 * M_PI * 50, 0.01);
  EXPECT_GT(std::filesystem::file_size(folder / "pipe1.MND"), 0u);
  const PayoutFile automated = PayoutFile::read(folder / "auto.PAY");
  ASSERT_GT(automated.fibre.size(), 20u);
  const auto [a_lo, a_hi, a_rlo, a_rhi] = span(automated);
  EXPECT_NEAR(a_lo, 20, 0.1);
  EXPECT_NEAR(a_hi, 280, 0.1);
  EXPECT_NEAR(a_rlo, 50, 0.05);
  EXPECT_NEAR(a_rhi, 50, 1e-3);
  EXPECT_TRUE(std::filesystem::exists(folder / "auto.fib"));
  // "No pattern possibilities" is a warning: told under its entry's name,
  // with no box, and its one circuit wound over the stations.
  EXPECT_TRUE(wrote("wide.par: No pattern possibilities,less than 2 cycles"));
  const PayoutFile wide = PayoutFile::read(folder / "wide.PAY");
  EXPECT_EQ(wide.passes, 1);
  ASSERT_GT(wide.fibre.size(), 2u);
  const auto [w_lo, w_hi, w_rlo, w_rhi] = span(wide);
  EXPECT_NEAR(w_lo, 20, 0.1);
  EXPECT_NEAR(w_hi, 280, 0.1);
  // Nothing set aside or half-written is left behind.
  for (const auto& name : files()) EXPECT_NE(name[0], '.') << name;
  for (const char* left : {"refused.PAY", "huge.PAY", "repeated.PAY", "band0.PAY"})
    EXPECT_FALSE(std::filesystem::exists(folder / left)) << left;

  // The refusals as they happened, each under its entry's name.
  EXPECT_TRUE(
      wrote("refused.par: Total Length of Winding: Value out of range    -1000000.     : "
            "    1000000."));
  const std::vector<std::string> lines = host.text.lines();
  const auto summary = std::find(lines.begin(), lines.end(), "Left out of the batch: 4");
  ASSERT_NE(summary, lines.end());
  ASSERT_GE(lines.end() - summary, 5);
  EXPECT_EQ(summary[1],
            "refused.par: Total Length of Winding: Value out of range    -1000000.     :     "
            "1000000.");
  EXPECT_TRUE(summary[2].starts_with("huge.par: Too many payout points for the pipe winding: "))
      << summary[2];
  EXPECT_TRUE(summary[2].ends_with(" (at most 99999)")) << summary[2];
  EXPECT_EQ(summary[3], "repeated.par: Error - repeated X positions: point number 3 X 150.0000");
  EXPECT_EQ(summary[4],
            "band0.par: invalid bandwidth: .00 - Band Width must be above 0 and at most 1000000");
  // The summary comes last, after the control file.
  EXPECT_LT(std::find(lines.begin(), lines.end(), "list.ctl"), summary);
  // Each refusal is in the log too, as it was told under its entry's name.
  const std::vector<std::string> logged =
      testing::text_lines(ScratchFolder::read(folder / "wyndra.log"));
  for (int k = 1; k <= 4; ++k)
    EXPECT_NE(std::find(logged.begin(), logged.end(), summary[k]), logged.end()) << summary[k];
}

// The end list names the entries written with a warning too, each with its
// warnings, apart from those left out; an entry written without one is in
// neither.
TEST_F(ParBatchTest, TheEndListNamesTheEntriesWrittenWithAWarning) {
  const std::string data = std::string(WYNDRA_TEST_DATA_DIR) + "/designs/";
  std::filesystem::copy_file(data + "refused/pipe_length_too_long.par", folder / "refused.par");
  std::filesystem::copy_file(data + "autofib/cyl.mnd", folder / "cyl.mnd");
  // Band 200 on R 50 at 45 degrees: one circuit, too few for a pattern.
  ScratchFolder::write(folder / "wide.par",
                       "AUTOFIB\ncyl.mnd\n60\n0.3\n200.0\n3\n 20.0 90.0\n150.0 45.0\n280.0 90.0\n");
  ScratchFolder::write(folder / "list.par",
                       "PBATCH \n$BAND-PAT-MODE=1\npipe1.par\nwide.par\nrefused.par\n");
  host.files.queue(path_of("list.par"));
  run_par_batch(session);

  EXPECT_EQ(ScratchFolder::read(folder / "list.ctl"), "   2\n1\npipe1.PAY\n1\nwide.PAY\n");
  const std::vector<std::string> lines = host.text.lines();
  const auto left_out = std::find(lines.begin(), lines.end(), "Left out of the batch: 1");
  ASSERT_NE(left_out, lines.end());
  ASSERT_GE(lines.end() - left_out, 4);
  EXPECT_TRUE(left_out[1].starts_with("refused.par: ")) << left_out[1];
  EXPECT_EQ(left_out[2], "Written with a warning: 1");
  EXPECT_EQ(left_out[3], "wide.par: No pattern possibilities,less than 2 cycles");
  EXPECT_EQ(lines.end() - left_out, 4);
}

}  // namespace
}  // namespace wyndra
