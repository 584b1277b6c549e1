/*
 * Feeds faulty post inputs from the test data folder to the configuration reader and to whole
 * runs, and checks the exact messages that result. Two tables drive two parameterized suites, each
 * row naming its file or folder on disk. A separate test per folder compares the directory with
 * its table, so data added without a row fails.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "post_run_fixture.h"

namespace wyndra {
namespace {

namespace fs = std::filesystem;

fs::path post_data(const std::string& name) {
  return fs::path(WYNDRA_TEST_DATA_DIR) / "post" / name;
}

// Every entry of a folder of tests/data/post has its case.
void expect_every_entry_listed(const std::string& folder, const std::set<std::string>& listed) {
  // Looks one way only: an entry without a row fails here, while a row without its entry has to
  // show up in the parameterized test.
  for (const auto& entry : fs::directory_iterator(post_data(folder)))
    EXPECT_TRUE(listed.count(entry.path().filename().string())) << entry.path();
}

template <class Case>
std::string case_name(const ::testing::TestParamInfo<Case>& c) {
  // GoogleTest allows only letters, digits and underscores in these names, so
  // "thickness_step_too_fine.sm" becomes "thickness_step_too_fine_sm". Names must still differ
  // after the change.
  std::string name = c.param.name;
  std::replace(name.begin(), name.end(), '.', '_');
  return name;
}

// A configuration of tests/data/post/bad and the diagnostics its read logs.
struct BadConfiguration {
  const char* name;
  // Compared as a whole list, so order matters, and its size is also the expected return value of
  // the read.
  std::vector<std::string> diagnostics;
};

void PrintTo(const BadConfiguration& bad, std::ostream* out) {
  *out << bad.name;
}

const BadConfiguration kBadConfigurations[] = {
    {"counter_step_past_nine_digits.sm", {"Error, Invalid integer Number for $K1-STEP"}},
    {"line_increment_at_int_limit.sm",
     {"Error, Invalid integer Number for $LINE-NO-INCREMENT-SPF"}},
    {"counter_start_and_line_maximum_out_of_range.sm",
     {"Error, Invalid integer Number for $LINE-NO-MAX",
      "Error, Invalid integer Number for $K3-START"}},
    {"thickness_step_too_fine.sm", {"Error, Invalid real Number for $THK2-XSTEP"}},
};

// The leading colons reach GoogleTest's namespace; plain testing here means the one inside wyndra
// that holds the fixtures.
class BadConfigurationTest : public testing::PostFixture,
                             public ::testing::WithParamInterface<BadConfiguration> {};

TEST_P(BadConfigurationTest, LogsItsDiagnosticsAndLeavesNoMachine) {
  const BadConfiguration& bad = GetParam();
  EXPECT_EQ(read_config_file(post_data(std::string("bad/") + bad.name).string()),
            static_cast<int>(bad.diagnostics.size()));
  EXPECT_EQ(diagnostics(), bad.diagnostics);
  EXPECT_EQ(session.post.sm.axis_present, (std::array<int, 6>{}));
}

INSTANTIATE_TEST_SUITE_P(Folder, BadConfigurationTest, ::testing::ValuesIn(kBadConfigurations),
                         case_name<BadConfiguration>);

TEST(BadConfigurationFolder, EveryFileThereHasItsCase) {
  std::set<std::string> listed;
  for (const auto& bad : kBadConfigurations) listed.insert(bad.name);
  expect_every_entry_listed("bad", listed);
}

// A run of tests/data/post/bad_runs: a folder holding the configuration
// RUN.SM, the payout RUN.PAY (and a control file RUN.CTL) with its mandrel.
// The run must end with its message before the program is finished.
struct BadRun {
  const char* name;
  std::string message;
};

void PrintTo(const BadRun& bad, std::ostream* out) {
  *out << bad.name;
}

// The first product, 4294574080, is past the int maximum of 2147483647 and would wrap to -393216
// in 32 bits. The second case has exactly the 99999999 passes allowed, so it gets by that limit
// and meets the one on blocks.
const BadRun kBadRuns[] = {
    // 65,536 repeats of 65,530 passes.
    {"repeats_times_passes_past_int_range",
     "Too many passes for one NC program: 4294574080 (at most 99999999)"},
    // 99,999,999 passes of three points, every one written out.
    {"expanded_loops_without_bound",
     "NC loops too long to write out: 299999997 blocks (at most 10000000)"},
};

class BadRunTest : public testing::PostRunFixture, public ::testing::WithParamInterface<BadRun> {};

TEST_P(BadRunTest, EndsWithItsMessageBeforeTheProgramIsFinished) {
  const BadRun& bad = GetParam();
  // The run works on copies, so RUN.PRG is written beside them and not into the test data.
  for (const auto& entry : fs::directory_iterator(post_data(std::string("bad_runs/") + bad.name)))
    fs::copy_file(entry.path(), path(entry.path().filename().string()),
                  fs::copy_options::overwrite_existing);
  // The configuration itself must read without diagnostics, so that the failure comes from the
  // run.
  ASSERT_EQ(read_config_file(path("RUN.SM")), 0);
  answer_run("RUN.PAY", "RUN.PRG", 0.0);
  run(4);
  std::vector<std::string> boxes;
  for (const auto& box : host.dialog_host.boxes) boxes.push_back(box.text);
  // Other boxes may appear too; one must carry exactly this text.
  EXPECT_NE(std::find(boxes.begin(), boxes.end(), bad.message), boxes.end())
      << (boxes.empty() ? "no box" : boxes.back());
  EXPECT_TRUE(session.post.run.output_file_list.empty());
  // M30 is the NC code that ends a program, so a partly written file passes but a finished one
  // does not.
  EXPECT_EQ(read_text(path("RUN.PRG")).find("M30"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Folder, BadRunTest, ::testing::ValuesIn(kBadRuns), case_name<BadRun>);

TEST(BadRunFolder, EveryFolderThereHasItsCase) {
  std::set<std::string> listed;
  for (const auto& bad : kBadRuns) listed.insert(bad.name);
  expect_every_entry_listed("bad_runs", listed);
}

}  // namespace
}  // namespace wyndra
