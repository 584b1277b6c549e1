#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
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
       "Error Reading .PAR file vessel_no_geodesic.par: Geodesic (1) or Non-Geodesic (0) (record "
       "13) is missing"},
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
      // A value of the records older files lack that is there but does not
      // read is refused, never taken for the end of an older file: the
      // vessel would be wound geodesic, or with another friction or
      // direction.
      {"vessel_two_axis_abc.par",
       "Error Reading .PAR file vessel_two_axis_abc.par: 2 Axis Mode (record 11) is not a "
       "whole number"},
      {"vessel_joining_letters.par",
       "Error Reading .PAR file vessel_joining_letters.par: Joining Path (record 15) is not a "
       "whole "
       "number"},
      {"vessel_points_frac.par",
       "Error Reading .PAR file vessel_points_frac.par: Number of Data Points on Dome "
       "(record 18) is not a whole number"},
      {"vessel_friction_nan.par",
       "Error Reading .PAR file vessel_friction_nan.par: Friction Coefficent (record 19) is not a "
       "number"},
      {"vessel_direction_x.par",
       "Error Reading .PAR file vessel_direction_x.par: Mandrel Rotation Direction +1/-1 "
       "(record 20) is not a whole number"},
      // The boxes' flags are 0 or 1.
      {"vessel_two_axis_2.par", "2 Axis Mode: Value out of range       0 :       1"},
      {"vessel_geodesic_neg.par",
       "Geodesic (1) or Non-Geodesic (0): Value out of range       0 :       1"},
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

// The records older files lack (11, 15, 18, 19 and 20), each swept: a file
// that ends before it keeps the defaults of it and of every record after it;
// one whose value is there but does not read is refused naming the record
// and its field, and CALCULATE then writes nothing.
TEST_F(DomeVesselFileTest, RecordsOlderFilesLackKeepTheirDefaultsOnlyWhenTheFileEnds) {
  // A non-geodesic vessel with openings 30 and 40, direction -1: records 2
  // to 20.
  const std::vector<std::string> full = {"200.0", "300.0", "40.0", "30.0", "10.0", "0",    "50.0",
                                         "20.0",  "10.0",  "0",    "30.0", "0",    "40.0", "0",
                                         "0.0",   "0.0",   "12",   "0.25", "-1"};
  // What the sheet holds for a record a file lacks: the reading's defaults,
  // else the sheet's own (geodesic).
  const std::map<int, double> lacking = {{11, 0}, {12, 0}, {13, 1}, {14, 0},   {15, 0},
                                         {16, 0}, {17, 0}, {18, 8}, {19, 0.2}, {20, 1}};
  struct Field {
    int record;
    const char* label;
    bool real;
  };
  const Field fields[] = {{11, "2 Axis Mode", false},
                          {15, "Joining Path", false},
                          {18, "Number of Data Points on Dome", false},
                          {19, "Friction Coefficent", true},
                          {20, "Mandrel Rotation Direction +1/-1", false}};
  for (const Field& f : fields) {
    SCOPED_TRACE(f.record);
    // Missing: the file ends before the record.
    {
      const std::vector<std::string> kept(full.begin(), full.begin() + (f.record - 2));
      std::string text = "VESSEL1 \n";
      for (const std::string& value : kept) text += value + "\n";
      std::filesystem::create_directories(folder / "made");
      ScratchFolder::write(folder / "made" / "older.par", text);
      std::filesystem::remove(folder / "out.PAR");
      host.dialog_host.boxes.clear();
      const std::vector<double> saved = open_and_save(folder / "made" / "older.par");
      ASSERT_EQ(saved.size(), full.size());
      for (int r = 2; r <= 20; ++r) {
        const double expected = r < f.record
                                    ? testing::read_double(full[static_cast<std::size_t>(r - 2)])
                                    : lacking.at(r);
        EXPECT_NEAR(saved[static_cast<std::size_t>(r - 2)], expected, 1e-6) << "record " << r;
      }
      EXPECT_TRUE(host.dialog_host.boxes.empty());
    }
    // There but unreadable.
    const std::string whole = "is not a whole number";
    const std::string number = "is not a number";
    const std::vector<std::pair<std::string, std::string>> unreadable = {
        {"abc", f.real ? number : whole},
        {"nan", f.real ? number : whole},
        {"-inf", f.real ? number : whole},
        {f.real ? "1e400" : "1.5", f.real ? "is out of range, too large to read" : whole}};
    for (const auto& [value, why] : unreadable) {
      SCOPED_TRACE(value);
      std::vector<std::string> values = full;
      values[static_cast<std::size_t>(f.record - 2)] = value;
      std::string text = "VESSEL1 \n";
      for (const std::string& v : values) text += v + "\n";
      ScratchFolder::write(folder / "garbled.par", text);
      for (const std::string& name : files())
        if (name != "garbled.par") std::filesystem::remove_all(folder / name);
      host.dialog_host.boxes.clear();
      click_next_dialog(kSheetReadParams);
      host.files.queue(path_of("garbled.par"));
      click_next_dialog(kSheetCalculate);
      take_first_pattern();
      std::string name(30, ' ');
      int length = 0;
      formwiz_dispatch(session, 7, name, length, 0, 30);
      ASSERT_FALSE(host.dialog_host.boxes.empty());
      EXPECT_EQ(host.dialog_host.boxes.back().text,
                "Error Reading .PAR file garbled.par: " + std::string(f.label) + " (record " +
                    std::to_string(f.record) + ") " + why);
      EXPECT_EQ(files(), std::vector<std::string>{"garbled.par"});
      host.dialog_host.drop_pending();
      host.files.drop_pending();
    }
  }
}

}  // namespace
}  // namespace wyndra
