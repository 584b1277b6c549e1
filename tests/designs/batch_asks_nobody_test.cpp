#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/numbers.h"
#include "design_bench.h"
#include "designs/axisymmetric/formwiz_commands.h"

namespace wyndra {
namespace {

using testing::DesignBench;
using testing::ScratchFolder;

// A batch that nobody watches: no entry opens a question, a file chooser or
// any other dialog, whatever it meets. Each entry left out says why under
// its name, in the text window and in the log, and the end list repeats it.
class BatchAsksNobodyTest : public DesignBench {
 protected:
  void SetUp() override {
    DesignBench::SetUp();
    ASSERT_TRUE(session.program.log.open(path_of("wyndra.log")));
    const std::string data = std::string(WYNDRA_TEST_DATA_DIR) + "/designs/";
    std::filesystem::copy_file(data + "autofib/cyl.mnd", folder / "cyl.mnd");
    std::filesystem::copy_file(data + "autofib/auto.par", folder / "auto.par");
  }

  // Runs the list; only the list itself was asked for.
  void run(const std::string& entries, const std::string& head = "$BAND-PAT-MODE=1\n") {
    host.files.requests.clear();
    ScratchFolder::write(folder / "list.par", "PBATCH \n" + head + entries);
    host.files.queue(path_of("list.par"));
    run_par_batch(session);
    for (const auto& box : host.dialog_host.boxes) ADD_FAILURE() << "a box: " << box.text;
    for (const int dialog : host.dialog_host.shown) ADD_FAILURE() << "a dialog: " << dialog;
    EXPECT_EQ(host.files.requests.size(), 1u) << "a file chooser opened";
    EXPECT_TRUE(host.dialog_host.faults.empty());
    EXPECT_EQ(host.dialog_host.pending(), 0u);
  }

  // The lines of the end list, after its head line.
  std::vector<std::string> left_out(std::size_t count) const {
    const std::vector<std::string> lines = host.text.lines();
    const auto head =
        std::find(lines.begin(), lines.end(), "Left out of the batch: " + std::to_string(count));
    if (head == lines.end() || static_cast<std::size_t>(lines.end() - head) <= count) return {};
    return {head + 1, head + 1 + static_cast<std::ptrdiff_t>(count)};
  }

  std::string log() const { return ScratchFolder::read(folder / "wyndra.log"); }

  int times_written(const std::string& line) const {
    const std::vector<std::string> lines = host.text.lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
};

// A pipe whose earlier mandrel file may not be replaced would ask for
// another name, then whether to retry; an automated design whose mandrel is
// missing would ask whether to retry. In a batch each is left out at once.
TEST_F(BatchAsksNobodyTest, AnUnwritableOrMissingMandrelLeavesTheEntryOutWithoutAsking) {
  use_fixture("pipe1.par");
  ScratchFolder::write(folder / "pipe1.MND", "earlier\n");
  host.disk.make_read_only(path_of("pipe1.MND"));
  ScratchFolder::write(folder / "gone.par",
                       "AUTOFIB\ngone.mnd\n60\n0.3\n10.0\n3\n 20.0 90.0\n150.0 45.0\n280.0 90.0\n");
  run("pipe1.par\ngone.par\nauto.par\n");

  EXPECT_EQ(ScratchFolder::read(folder / "list.ctl"), "   1\n1\nauto.PAY\n");
  EXPECT_EQ(ScratchFolder::read(folder / "pipe1.MND"), "earlier\n");
  EXPECT_FALSE(std::filesystem::exists(folder / "pipe1.PAY"));
  EXPECT_FALSE(std::filesystem::exists(folder / "gone.PAY"));
  const std::vector<std::string> out = left_out(2);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_TRUE(out[0].starts_with("pipe1.par: Error opening mandrel file")) << out[0];
  EXPECT_NE(out[0].find("Mandrel Data has not been saved, Retry? No"), std::string::npos) << out[0];
  EXPECT_TRUE(out[1].starts_with("gone.par: Mandrel File Not Found gone.mnd")) << out[1];
  for (const char* line : {"pipe1.par: Error opening mandrel file",
                           "pipe1.par: Mandrel Data has not been saved, Retry? No",
                           "gone.par: Mandrel File Not Found gone.mnd"})
    EXPECT_NE(log().find(line), std::string::npos) << line;
}

// The refusals a design lists itself (the automated design's data checks,
// the pipe's input checks, the multi-hoop radius) and a file that does not
// read are told under the entry's name as they happen and in the log, and
// the end list gives the real reason, not a pointer to the text window.
TEST_F(BatchAsksNobodyTest, EveryListedRefusalIsToldUnderItsEntryAndLogged) {
  ScratchFolder::write(folder / "band0.par",
                       "AUTOFIB\ncyl.mnd\n60\n0.3\n0\n3\n 20.0 90.0\n150.0 45.0\n280.0 90.0\n");
  ScratchFolder::write(folder / "letter.par",
                       "AUTOFIB\ncyl.mnd\n60\nmu\n10\n3\n 20.0 90.0\n150.0 45.0\n280.0 90.0\n");
  ScratchFolder::write(folder / "pipe0.par",
                       "PIPE1  \n 50.0\n 100.0\n 45.0\n 1000.0\n 0.2\n 0\n 12.0\n 1\n 0.0\n");
  ScratchFolder::write(folder / "hoop0.par", "MHOOP  \n 0\n 100\n 10\n 12\n 1\n 1\n 100\n 0\n");
  run("band0.par\nletter.par\npipe0.par\nhoop0.par\nauto.par\n");

  EXPECT_EQ(ScratchFolder::read(folder / "list.ctl"), "   1\n1\nauto.PAY\n");
  const std::vector<std::string> out = left_out(4);
  ASSERT_EQ(out.size(), 4u);
  const std::string unread =
      "letter.par: Error Reading .PAR file letter.par: Maximum Friction Coefficient (record 4) is "
      "not a "
      "number";
  EXPECT_EQ(out[0],
            "band0.par: invalid bandwidth: .00 - Band Width must be above 0 and at most 1000000");
  EXPECT_EQ(out[1], unread);
  EXPECT_TRUE(out[2].starts_with("pipe0.par: ")) << out[2];
  EXPECT_EQ(out[2].find("no payout file written"), std::string::npos) << out[2];
  EXPECT_EQ(out[3], "hoop0.par: Invalid RAD Value - Cylinder Radius must be at least 0.001");
  // As it happened and in the end list; and in the log.
  for (const std::string& line :
       {std::string(
            "band0.par: invalid bandwidth: .00 - Band Width must be above 0 and at most 1000000"),
        unread, out[2], out[3]}) {
    EXPECT_EQ(times_written(line), 2) << line;
    EXPECT_NE(log().find(line), std::string::npos) << line;
  }
}

// With no band pattern mode in the list each winding would show the band
// pattern dialog. Nobody answers it in a batch: the entry takes the pattern
// the automatic mode (mode 0) takes, and says which, under its name in the
// text window and the log; the payout holds the pattern and the progression
// named, and is the one the entry writes alone in a list of mode 0.
TEST_F(BatchAsksNobodyTest, WithNoBandPatternModeEachWindingTakesItsPatternWithoutAsking) {
  use_fixture("pipe1.par");
  use_fixture("mhoop.par");
  ScratchFolder::write(folder / "tpipe.par",
                       "TPIPE1 \n -10.0\n 40.0\n 1000.0\n 55.0\n 150.0\n 5.0\n 0.0\n 30.0\n"
                       " 900.0\n 0.2\n 8.0\n 10.0\n 1\n 1\n");
  ScratchFolder::write(folder / "jpipe.par",
                       "JPIPE  \n 50.0\n 100.0\n 400.0\n 100.0\n 0.2\n 12.0\n 1\n");
  run("pipe1.par\ntpipe.par\njpipe.par\nauto.par\nmhoop.par\n", "");

  EXPECT_EQ(ScratchFolder::read(folder / "list.ctl"),
            "   5\n1\npipe1.PAY\n1\ntpipe.PAY\n1\njpipe.PAY\n1\nauto.PAY\n1\nmhoop.PAY\n")
      << host.text.raw;
  EXPECT_TRUE(left_out(0).empty());
  for (const char* entry : {"pipe1", "tpipe"}) {
    SCOPED_TRACE(entry);
    const std::string head = std::string(entry) + ".par: Band pattern ";
    const std::vector<std::string> lines = host.text.lines();
    const auto told = std::find_if(lines.begin(), lines.end(),
                                   [&](const std::string& l) { return l.starts_with(head); });
    ASSERT_NE(told, lines.end()) << host.text.raw;
    EXPECT_TRUE(told->ends_with(": nobody is asked in a batch")) << *told;
    EXPECT_NE(log().find(*told), std::string::npos) << *told;
    // "Band pattern m of N circuits, progression D, ..." as the payout has it.
    const std::string pattern =
        told->substr(head.size(), told->find(' ', head.size()) - head.size());
    const testing::PayoutFile pay =
        testing::PayoutFile::read(folder / (std::string(entry) + ".PAY"));
    EXPECT_EQ(pay.vars.at("$BAND-PAT-NO="), pattern);
    const std::string circuits = " of " + std::to_string(pay.passes) + " circuits, ";
    EXPECT_NE(told->find(circuits), std::string::npos) << *told;
    const std::string progression = ", progression ";
    const auto at = told->find(progression);
    ASSERT_NE(at, std::string::npos) << *told;
    const auto from = at + progression.size();
    const double said = testing::read_double(told->substr(from, told->find(',', from) - from));
    const double wound = testing::read_double(pay.vars.at("$PROGRESSION="));
    EXPECT_NEAR(said, wound, 1e-5 * wound) << *told;
  }

  // Each entry alone, in a folder without the batch's outputs, with mode 0:
  // the same pattern, circuits and rotation.
  const std::vector<std::string> entries = {"pipe1", "tpipe", "jpipe", "auto", "mhoop"};
  const auto wound = [&](const std::string& entry) {
    const testing::PayoutFile pay = testing::PayoutFile::read(folder / (entry + ".PAY"));
    std::vector<std::string> keys = {std::to_string(pay.passes)};
    for (const char* key : {"$BAND-PAT-NO=", "$PROGRESSION=", "$ROTATION-POST-PATTERN="})
      keys.push_back(pay.vars.count(key) ? pay.vars.at(key) : "none");
    return keys;
  };
  std::vector<std::vector<std::string>> in_the_batch;
  for (const std::string& entry : entries) in_the_batch.push_back(wound(entry));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(entries[i]);
    std::vector<std::filesystem::path> outputs;
    for (const auto& file : std::filesystem::directory_iterator(folder.path())) {
      std::string ext = file.path().extension().string();
      for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      const bool output = ext == ".pay" || ext == ".mnd" || ext == ".fib" || ext == ".ctl";
      if (output && file.path().filename() != "cyl.mnd") outputs.push_back(file.path());
    }
    for (const auto& file : outputs) std::filesystem::remove(file);
    host.text = {};
    run(entries[i] + ".par\n", "$BAND-PAT-MODE=0\n");
    EXPECT_EQ(wound(entries[i]), in_the_batch[i]) << "the batch wound another pattern than mode 0";
  }
}

// An entry left out before its design runs (a file that does not open, a tag
// the batch does not run, a first record that does not read, a name longer
// than a design's name holds) is told under its name in the text window and
// the log, and in the end list.
TEST_F(BatchAsksNobodyTest, AnEntryLeftOutBeforeItsDesignRunsIsLogged) {
  use_fixture("pipe1.par");
  use_fixture("emhoop.par");
  ScratchFolder::write(folder / "empty.par", "");
  const std::string long_name = "pipe_of_the_first_layer_wound_now.par";  // 37 characters
  ScratchFolder::write(folder / long_name, ScratchFolder::read(folder / "pipe1.par"));
  run("missing.par\nemhoop.par\nempty.par\n" + long_name + "\npipe1.par\n");

  EXPECT_EQ(ScratchFolder::read(folder / "list.ctl"), "   1\n1\npipe1.PAY\n");
  const std::vector<std::string> expected = {
      "missing.par: failed to open file",
      "emhoop.par: unsupport parameter file type:EMHOOP ",
      "empty.par: its first record does not read",
      long_name + ": a parameter file's name holds at most 30 characters",
  };
  std::vector<std::string> out = left_out(4);
  for (std::string& line : out)
    while (!line.empty() && line.back() == ' ') line.pop_back();
  std::vector<std::string> wanted = expected;
  for (std::string& line : wanted)
    while (!line.empty() && line.back() == ' ') line.pop_back();
  EXPECT_EQ(out, wanted);
  for (const std::string& line : wanted) EXPECT_NE(log().find(line), std::string::npos) << line;
  // Nothing was written under the long name, nor under its first 30
  // characters.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_FALSE(name.starts_with("pipe_of_the_first") && name != long_name) << name;
  }
}

}  // namespace
}  // namespace wyndra
