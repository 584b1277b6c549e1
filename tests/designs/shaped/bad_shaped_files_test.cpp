/*
 * Feeds a folder of faulty or unusual parameter files to the plate and elbow designs and checks
 * how each run ends. A table pairs each file with its expected last box and text-window line, and
 * one parameterised test plays every row. The clicks and file names are queued first, in the order
 * the run will ask for them, and only then is the design dispatched. A separate test walks the
 * folder, so a file added without a row fails.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>

#include "../design_bench.h"
#include "designs/axisymmetric/formwiz_commands.h"
#include "designs/shaped/formwiz_shaped.h"

namespace wyndra {
namespace {

using testing::DesignBench;

// An empty name gives the folder itself, which the folder walk relies on.
std::filesystem::path bad_file(const std::string& name) {
  return std::filesystem::path(WYNDRA_TEST_DATA_DIR) / "designs" / "shaped" / "sheet_bad" / name;
}

// A parameter file of tests/data/designs/shaped/sheet_bad loaded on its design's
// sheet and calculated: the last box shown ("" for none) and a line the
// text window must hold.
struct BadFile {
  const char* name;
  // Compared whole with the last box.
  std::string box;
  // Compared as a prefix, so the run of blanks inside "Length          130.00" counts but text
  // after it does not.
  std::string line;
};

// GoogleTest finds this by argument-dependent lookup and shows the file name in failure messages.
void PrintTo(const BadFile& bad, std::ostream* out) {
  *out << bad.name;
}

const BadFile kBadFiles[] = {
    // A value that does not read is named with its record.
    {"plate_fifth_missing.par",
     "Error Reading .PAR file plate_fifth_missing.par: Fibre Band Width (record 6) is missing",
     "Error Reading .PAR file plate_fifth_missing.par: Fibre Band Width (record 6) is missing"},
    {"plate_letter_in_angle.par",
     "Error Reading .PAR file plate_letter_in_angle.par: Wind angle (degrees) (record 4) is not a "
     "number",
     "Error Reading .PAR file plate_letter_in_angle.par: Wind angle (degrees) (record 4) is not a "
     "number"},
    {"plate_too_long.par", "Winding Is Too Long For The Plate, Generation Aborted",
     "Length          130.00"},
    {"plate_npt_above_sheet.par",
     "No. of points on turn radius: Value out of range       7 :      20",
     "No. of points on turn radius: Value out of range"},
    {"elbow_legs_too_short.par", "Error(s), Read text window",
     "Cylinder too short, to turn fibre minumum is      36.96"},
    {"elbow_ninth_missing.par",
     "Error Reading .PAR file elbow_ninth_missing.par: Machine Clearance Distance (record 10) is "
     "missing",
     "Error Reading .PAR file elbow_ninth_missing.par: Machine Clearance Distance (record 10) is "
     "missing"},
    {"elbow_npr_9.par", "", "Number of points per rotation"},
    {"elbow_hoop_angle.par", "", "Wind Angle (Degrees 40-90)"},
};

class BadShapedFilesTest : public DesignBench, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadShapedFilesTest, LoadedAndCalculatedOnTheSheet) {
  const BadFile& bad = GetParam();
  // The file name's prefix picks the design: "elbow_npr_9.par" dispatches 1, anything not starting
  // with "elbow" dispatches 2.
  const bool elbow = std::string_view(bad.name).starts_with("elbow");
  std::filesystem::copy_file(bad_file(bad.name), folder / bad.name);
  connect_shaped_designers(session);
  click_next_dialog(kSheetReadParams);
  if (!elbow) click_next_dialog(3);  // Yes to loading
  host.files.queue(path_of(bad.name));
  click_next_dialog(kSheetCalculate);
  if (elbow) {
    host.files.queue(path_of("out.par"));
  } else {
    click_next_dialog(2);  // No to saving
  }
  click_next_dialog(kSheetCancel);
  std::string name(30, ' ');
  int length = 0;
  formwiz_dispatch(session, elbow ? 1 : 2, name, length, 0, 30);
  // back() on an empty list is undefined, so no box at all is read as "".
  EXPECT_EQ(host.dialog_host.boxes.empty() ? "" : host.dialog_host.boxes.back().text, bad.box);
  const auto lines = host.text.lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.starts_with(bad.line);
  })) << bad.line;
  EXPECT_FALSE(session.designs.formwiz.result_written);
}

// GoogleTest takes only letters, digits and underscores here: "plate_too_long.par" becomes
// "plate_too_long_par".
std::string case_name(const ::testing::TestParamInfo<BadFile>& bad) {
  std::string name = bad.param.name;
  std::replace(name.begin(), name.end(), '.', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Folder, BadShapedFilesTest, ::testing::ValuesIn(kBadFiles), case_name);

TEST(BadShapedFolder, EveryFileThereHasItsCase) {
  std::set<std::string> listed;
  for (const auto& bad : kBadFiles) listed.insert(bad.name);
  // The opposite gap, a row without its file, fails in copy_file above.
  for (const auto& entry : std::filesystem::directory_iterator(bad_file("")))
    EXPECT_TRUE(listed.count(entry.path().filename().string())) << entry.path();
}

}  // namespace
}  // namespace wyndra
