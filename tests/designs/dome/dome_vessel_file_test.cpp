#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../../support/numbers.h"
#include "../design_bench.h"
#include "designs/axisymmetric/formwiz_commands.h"

namespace wyndra {
namespace {

using testing::DesignBench;
using testing::ScratchFolder;

std::filesystem::path dome_data(const std::string& name) {
  return std::filesystem::path(WYNDRA_TEST_DATA_DIR) / "designs" / "dome" / name;
}

class DomeVesselFileTest : public DesignBench {
 protected:
  // Opens the file on the sheet, saves what the sheet then holds as
  // out.par and leaves; the values saved, record by record.
  std::vector<double> open_and_save(const std::filesystem::path& file, bool reads = true) {
    std::filesystem::copy_file(file, folder / file.filename(),
                               std::filesystem::copy_options::overwrite_existing);
    click_next_dialog(kSheetReadParams);
    host.files.queue(path_of(file.filename().string()));
    if (reads) {
      click_next_dialog(kSheetWriteParams);
      host.files.queue(path_of("out.par"));
      click_next_dialog(kSheetCancel);
    }
    std::string name(30, ' ');
    int length = 0;
    formwiz_dispatch(session, 7, name, length, 0, 30);
    std::vector<double> values;
    if (!std::filesystem::exists(folder / "out.PAR")) return values;
    std::istringstream in(ScratchFolder::read(folder / "out.PAR"));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "VESSEL1 ");
    while (std::getline(in, line)) values.push_back(testing::read_double(line));
    return values;
  }
};

TEST_F(DomeVesselFileTest, OlderAndNewerFilesReadWithTheirDefaults) {
  struct Case {
    const char* file;
    std::vector<double> saved;  // records 2 to 20
  };
  const Case cases[] = {
      {"vessel.par", {200, 300, 40, 30, 10, 7, 50, 20, 10, 0, 30, 0, 40, 0, 0, 200, 10, 0.3, -1}},
      // Ends after the clearances: the later values as a new design has them.
      {"vessel_ten_records.par",
       {200, 300, 40, 30, 10, 0, 50, 20, 10, 0, 0, 1, 0, 0, 0, 0, 8, 0.2, 1}},
      {"vessel_no_joining.par",
       {200, 300, 40, 30, 10, 0, 50, 20, 10, 1, 30, 1, 40, 0, 0, 0, 8, 0.2, 1}},
      // An unreadable direction keeps the default; a joining path is
      // geodesic on the sheet.
      {"vessel_bad_direction.par",
       {200, 300, 40, 30, 10, 0, 50, 20, 10, 0, 30, 1, 40, 1, -200, 0, 12, 0.25, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::filesystem::remove(folder / "out.PAR");
    const std::vector<double> saved = open_and_save(dome_data(c.file));
    ASSERT_EQ(saved.size(), c.saved.size());
    for (std::size_t i = 0; i < saved.size(); ++i)
      EXPECT_NEAR(saved[i], c.saved[i], 1e-6) << "record " << i + 2;
    EXPECT_TRUE(host.dialog_host.boxes.empty());
  }
}

// Each file of the bad folder with the message it gives; the design then
// ends without saving anything.
TEST_F(DomeVesselFileTest, BadFilesAreRefusedWithTheirMessage) {
  struct Case {
    const char* file;
    const char* box;
  };
  const Case cases[] = {
      // A value that does not read names its record, and its field where a
      // row of the sheet shows it.
      {"vessel_no_geodesic.par",
       "Error Reading .PAR file vessel_no_geodesic.par: record 13 is missing"},
      {"vessel_no_joining_end.par",
       "Error Reading .PAR file vessel_no_joining_end.par: Joining Path End   X (record 17) is "
       "missing"},
      {"vessel_letter_in_angle.par",
       "Error Reading .PAR file vessel_letter_in_angle.par: Wind Angle (A 0-90) (record 5) is not "
       "a number"},
      // One outside its range names its field, as when typed.
      {"vessel_wind_angle_95.par",
       "Wind Angle (A 0-90): Value out of range    0.1000000     :     89.99000    "},
      {"vessel_dome_points_200.par",
       "Number of Data Points on Dome: Value out of range       8 :      50"},
  };
  std::vector<std::string> listed;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    host.dialog_host.boxes.clear();
    listed.push_back(c.file);
    EXPECT_TRUE(open_and_save(dome_data("bad") / c.file, false).empty());
    ASSERT_FALSE(host.dialog_host.boxes.empty());
    EXPECT_EQ(host.dialog_host.boxes.back().text, c.box);
  }
  for (const auto& entry : std::filesystem::directory_iterator(dome_data("bad")))
    EXPECT_NE(std::find(listed.begin(), listed.end(), entry.path().filename().string()),
              listed.end())
        << entry.path();
}

}  // namespace
}  // namespace wyndra
