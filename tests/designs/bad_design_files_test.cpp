#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "design_bench.h"
#include "designs/axisymmetric/formwiz_commands.h"

namespace wyndra {
namespace {

using testing::DesignBench;
using testing::ScratchFolder;

std::filesystem::path bad_design(const std::string& name) {
  return std::filesystem::path(WYNDRA_TEST_DATA_DIR) / "designs" / "bad" / name;
}

// A parameter file of tests/data/designs/bad, run by a batch list naming it
// (the first band pattern taken where one is asked for): the message its
// design refuses it with (the batch shows no box: the message goes to the
// text window under the file's name) and the control file the batch writes.
struct BadDesign {
  const char* name;
  std::string message;
  std::string control = "   0\n";  // the design refused
};

void PrintTo(const BadDesign& bad, std::ostream* out) {
  *out << bad.name;
}

const BadDesign kBadDesigns[] = {
    // The sheet's ranges hold for a file as for typed values.
    {"point_spacing_too_fine.par",
     "Angular Point Spacing(Deg.): Value out of range     5.000000     :     175.0000    "},
    {"length_too_long.par",
     "Total Length of Winding: Value out of range    -1000000.     :     1000000.    "},
    // Inside the sheet's range, but more circuits than a payout records:
    // one band of advance a circuit round the mandrel's radius 50 at 45
    // degrees, 222,144 for a band of 0.001.
    {"band_width_fine.par", "Too many circuits, a payout file holds at most 99999: 222144"},
    // A band of 1e-40 the sheet's single-precision field would not hold as
    // itself, refused for what it is before it is counted into circuits.
    {"band_width_vanishing.par",
     "Fibre Band Width too small for a single-precision field: 0.100000E-39"},
    // Multi-hoop files.
    {"mhoop_count_zero.par", "Point count is less than 1"},
    {"mhoop_letter_in_dwell.par",
     "Error Reading .PAR file mhoop_letter_in_dwell.par: Initial Dwell (Deg) 2 (record 11) is not "
     "a number"},
    {"mhoop2_mandrel_path.par", "Mandrel file name is not a bare name: ../vessel.MND"},
    // A file's spacing, positions and dwells are held to the sheets' ranges,
    // each named.
    {"mhoop_dwell_without_end.par",
     "Initial Dwell (Deg) 1: Value out of range     0.000000     :     1000000."},
    {"mhoop_point_spacing_zero.par",
     "Angular Point Spacing(Deg.): Value out of range     5.000000     :     175.0000"},
};

class BadDesignFilesTest : public DesignBench, public ::testing::WithParamInterface<BadDesign> {};

TEST_P(BadDesignFilesTest, RunsInABatchWithinTheSheetsRanges) {
  const BadDesign& bad = GetParam();
  std::filesystem::copy_file(bad_design(bad.name), folder / bad.name);
  ScratchFolder::write(folder / "list.par", std::string("PBATCH \n") + bad.name + "\n");
  host.files.queue(path_of("list.par"));
  take_first_pattern();
  run_par_batch(session);
  EXPECT_TRUE(host.dialog_host.boxes.empty());
  std::string said = bad.message;
  while (!said.empty() && said.back() == ' ') said.pop_back();
  std::string all;
  for (const std::string& line : host.text.lines()) all += line + "\n";
  EXPECT_TRUE(wrote(std::string(bad.name) + ": " + said)) << said << "\nwritten:\n" << all;
  EXPECT_EQ(ScratchFolder::read(folder / "list.ctl"), bad.control);
}

std::string case_name(const ::testing::TestParamInfo<BadDesign>& bad) {
  std::string name = bad.param.name;
  std::replace(name.begin(), name.end(), '.', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Folder, BadDesignFilesTest, ::testing::ValuesIn(kBadDesigns), case_name);

TEST(BadDesignFolder, EveryFileThereHasItsCase) {
  std::set<std::string> listed;
  for (const auto& bad : kBadDesigns) listed.insert(bad.name);
  for (const auto& entry : std::filesystem::directory_iterator(bad_design("")))
    EXPECT_TRUE(listed.count(entry.path().filename().string())) << entry.path();
}

}  // namespace
}  // namespace wyndra
