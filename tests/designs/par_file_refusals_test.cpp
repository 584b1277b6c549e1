#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "../support/folder_snapshot.h"
#include "../support/text_lines.h"
#include "design_bench.h"
#include "designs/axisymmetric/endcap/vessel_endcap_dialog.h"
#include "designs/axisymmetric/formwiz_commands.h"
#include "designs/axisymmetric/multihoop_design.h"
#include "designs/axisymmetric/multipipe_design.h"
#include "designs/axisymmetric/reducer/reducer.h"
#include "designs/shaped/duct/mbd_parameters.h"
#include "designs/shaped/formwiz_shaped.h"
#include "designs/shaped/shaped_commands.h"
#include "designs/shaped/spar/spar_dialogs.h"
#include "designs/shaped/tee/tee_mandrel.h"

namespace wyndra {
namespace {

using platform::Dialog;
using testing::DesignBench;
using testing::ScratchFolder;

constexpr int kYes = 3;  // the buttons of the "Select Choice" question
constexpr int kNo = 2;

std::filesystem::path refused_file(const std::string& name) {
  return std::filesystem::path(WYNDRA_TEST_DATA_DIR) / "designs" / "refused" / name;
}

// How the user reads a design's parameter file and calculates it.
enum class Route {
  sheet,      // Read Param's on the Formwiz sheet, then CALCULATE saved as OUT.PAR
  javelin,    // the same after "Load Existing parameter Data?", not saved again
  tee,        // the tee's sheet, its mesh saved as OUT.MND
  multihoop,  // Open and Calculate in the multi-hoop dialog
  multipipe,  // Open and Calculate (Update) in the multi-layer pipe dialog
  vessel,     // Open and Calculate in the vessel dialog, errors not viewed
  reducer,    // Open and Calculate (Update) in the reducer dialog, saved as OUT.PAR
  batch,      // named in a batch list
  plate,      // the plate's sheet after "Load Existing Plate Data?", not saved again
  duct,       // Read Param's and CALCULATE in the duct dialog, saved as OUT.PAR
  spar,       // a spar run of the file as its design file
};

// A parameter file of tests/data/designs/refused with one value out of its
// field's range or unreadable, the design that reads it, and the message
// that refuses it (a box, a text-window line or a log line).
struct Refused {
  const char* file;
  int type;  // the design type of the Formwiz dispatcher
  Route route;
  const char* message;
};

void PrintTo(const Refused& r, std::ostream* out) {
  *out << r.file;
}

const Refused kRefused[] = {
    // Pipes and hoops: the sheet's range with its label, as when typed.
    {"pipe_length_too_long.par", 4, Route::sheet,
     "Total Length of Winding: Value out of range    -1000000.     :     1000000.    "},
    {"pipe_band_width_nan.par", 4, Route::sheet,
     "Error Reading .PAR file: Fibre Band Width (record 7) is not a number"},
    {"jpipe_spacing_too_fine.par", 13, Route::sheet,
     "Angular Point Spacing(Deg.): Value out of range     5.000000     :     175.0000    "},
    {"jpipe_finish_infinite.par", 13, Route::sheet,
     "Error Reading .PAR file: Finish Position Along Mandrel (record 5) is not a number"},
    {"tpipe_wind_angle_95.par", 18, Route::sheet,
     "Wind Angle (Degrees 0-90): Value out of range     1.000000     :     89.99000    "},
    {"tpipe_radius_overflows.par", 18, Route::sheet,
     "Error Reading .PAR file: Mandrel Radius End1 (record 3) is not a number"},
    {"hoop_dwell_negative.par", 10, Route::sheet,
     "Dwell Rotation 1st end (Deg): Value out of range     0.000000     :     1000000."},
    {"hoop_dir_not_whole.par", 10, Route::sheet,
     "Error Reading .PAR file: Mandrel Direction +1/-1 (record 10) is not a whole number"},
    {"mhoop_band_minus.par", 11, Route::multihoop,
     "Invalid BWID, cannot be negative. BWID=    -10.000"},
    {"mhoop_band_nan.par", 11, Route::multihoop,
     "Error Reading .PAR file: Fibre Band Width (record 4) is not a number"},
    {"mpipe_radius_negative.par", 19, Route::multipipe, "Value error: Cylinder Radius"},
    {"mpipe_angle_nan.par", 19, Route::multipipe,
     "Error Reading .PAR file: Wind Angle (record 19) is not a number"},
    // Vessels and spheres.
    {"vessel1_length_minus.par", 7, Route::sheet,
     "Cylinder Length (L): Value out of range    0.1000000E-03 :     1000000.    "},
    {"vessel1_angle_nan.par", 7, Route::sheet,
     "Error Reading .PAR file: Wind Angle (A 0-90) (record 5) is not a number"},
    {"sphere1_radius_minus.par", 3, Route::sheet,
     "Sphere radius: Value out of range    0.1000000E-02 :     1000000."},
    {"sphere1_layers_frac.par", 3, Route::sheet,
     "Error Reading .PAR file: Number of layers/angles, Number of points/circuit (record 6) is "
     "not a whole number"},
    {"sphere2_angle_negative.par", 6, Route::sheet,
     " Wind Angle Sequence: Value out of range     0.000000     :     89.99000"},
    {"vessal3_length_minus.par", 0, Route::vessel, "Error: Cylinder Length zero or negative"},
    {"vessal3_band_tiny.par", 0, Route::vessel,
     "Error: Band Width too small for a single-precision field"},
    {"vessal3_angle_nan.par", 0, Route::vessel, "Error reading parametric file line   14"},
    {"autofib_band_zero.par", 23, Route::batch, "invalid bandwidth: .00"},
    {"autofib_friction_nan.par", 23, Route::batch, "Error reading parametric file line    4"},
    // Javelin, tape cone, reducer and tee.
    {"javelin_wind_angle_95.par", 15, Route::javelin,
     "A1: 1st wind angle: Value out of range     0.000000     :     89.90000"},
    {"javelin_band_nan.par", 15, Route::javelin,
     "Error Reading .PAR file: BW: Band Width (record 15) is not a number"},
    {"tcone_thickness_minus.par", 21, Route::sheet,
     "Tape Thickness: Value out of range    0.1000000E-03 :     1000000."},
    {"tcone_circuits_frac.par", 21, Route::sheet,
     "Error Reading .PAR file: Rotations before cooling on (record 12) is not a whole number"},
    {"reduce2_radius_minus.par", 20, Route::reducer, "Invalid R1"},
    {"reduce2_band_nan.par", 20, Route::reducer,
     "Error Reading .PAR file: Bandwidth BW (record 9) is not a number"},
    {"teegen_band_minus.par", 0, Route::tee,
     "BWID: Bandwidth: Value out of range    0.1000000E-03 :     1000000."},
    {"teegen_diameter_nan.par", 0, Route::tee,
     "Error Reading .PAR file: MD  : Cylinder Diameter (record 2) is not a number"},
    // Plates, elbows, ducts and spars.
    {"plates_angle_95.par", 2, Route::plate,
     "Wind angle (degrees): Value out of range    -90.00000     :     90.00000"},
    {"plates_band_nan.par", 2, Route::plate, "Error reading parametric file line 6"},
    {"elbow0_bend_100.par", 1, Route::sheet,
     "Bend Angle (Degrees 0-90): Value out of range     1.000000     :     90.01000"},
    {"elbow0_points_frac.par", 1, Route::sheet, "Error reading parametric file line 7"},
    {"mbduct_dwell_negative.par", 0, Route::duct, "MBD_END1_DWELL cannot be negative"},
    {"mbduct_band_nan.par", 0, Route::duct, "MBD_BANDWIDTH must be a finite number"},
    {"spar2_hold_minus.par", 0, Route::spar,
     "Error: Dwell Hold radius must be a number from 0 to 1000000"},
    {"spar2_start_nan.par", 0, Route::spar,
     "Error: Mandrel Start X must be a number from -1000000 to 1000000"},
};

class ParFileRefusal : public DesignBench, public ::testing::WithParamInterface<Refused> {
 protected:
  void SetUp() override {
    DesignBench::SetUp();
    session.program.log_path = path_of("wyndra.log");
    session.program.log.open(session.program.log_path);
    connect_shaped_designers(session);
  }

  void run(const Refused& r) {
    const std::string file = path_of(r.file);
    std::string name;
    int name_length = 0;
    switch (r.route) {
      case Route::sheet:
      case Route::javelin:
        click_next_dialog(kSheetReadParams);
        if (r.route == Route::javelin) click_next_dialog(kYes);
        host.files.queue(file);
        click_next_dialog(kSheetCalculate);
        if (r.route == Route::javelin) click_next_dialog(kNo);  // "Save Plate Data?"
        host.files.queue(path_of("OUT.PAR"));
        take_first_pattern();
        break;
      case Route::tee:
        click_next_dialog(kSheetReadParams);
        host.files.queue(file);
        click_next_dialog(kSheetCalculate);
        host.files.queue(path_of("OUT.PAR"));
        host.files.queue(path_of("OUT.MND"));
        tee_design_dialog(session, name);
        return;
      case Route::multihoop:
        host.dialog_host.queue([](Dialog& d) {
          d.user_click(multihoop_id::open);
          d.user_click(multihoop_id::calculate);
        });
        host.files.queue(file);
        break;
      case Route::multipipe:
        host.dialog_host.queue([](Dialog& d) {
          d.user_click(multipipe_id::open);
          d.user_click(multipipe_id::calculate);
          d.user_click(multipipe_id::exit);
        });
        host.files.queue(file);
        break;
      case Route::vessel:
        host.dialog_host.queue([](Dialog& d) {
          d.user_click(vessel_id::open);
          d.user_click(vessel_id::calculate);
        });
        host.files.queue(file);
        click_next_dialog(kNo);  // "View Errors"
        click_next_dialog(vessel_id::exit);
        vessel_endcap_command(session);
        return;
      case Route::reducer:
        host.files.queue(file);
        host.files.queue(path_of("OUT.PAR"));
        host.dialog_host.queue([](Dialog& d) {
          d.user_click(reducer_id::open);
          d.user_click(reducer_id::calculate);
          if (!d.ended()) d.user_click(reducer_id::exit);
        });
        break;
      case Route::batch:
        name = r.file;
        name_length = static_cast<int>(name.size());
        formwiz_dispatch(session, r.type, name, name_length, 1, 30);
        return;
      case Route::plate:
        click_next_dialog(kSheetReadParams);
        click_next_dialog(kYes);  // "Load Existing Plate Data?"
        host.files.queue(file);
        click_next_dialog(kSheetCalculate);
        click_next_dialog(kNo);  // "Save Plate Data?"
        break;
      case Route::duct:
        host.dialog_host.queue([](Dialog& d) {
          d.user_click(mbd_id::read_params);
          d.user_click(mbd_id::calculate);
        });
        host.files.queue(file);
        host.files.queue(path_of("OUT.PAR"));
        click_next_dialog(platform::id_cancel);  // the dialog shown again
        take_first_pattern();
        mbd_winding(session);
        return;
      case Route::spar:
        session.program.design_file_name = r.file;
        take_first_pattern();
        spar_low_angle_generate(session, 4);
        return;
    }
    formwiz_dispatch(session, r.type, name, name_length, 0, 30);
  }

  // Whether the message was given: in a box, the text window or the log
  // (trailing blanks aside).
  bool said(const std::string& message) const {
    std::string wanted = message;
    while (!wanted.empty() && wanted.back() == ' ') wanted.pop_back();
    const auto same = [&wanted](std::string text) {
      while (!text.empty() && text.back() == ' ') text.pop_back();
      return text == wanted;
    };
    for (const auto& box : host.dialog_host.boxes)
      if (same(box.text)) return true;
    for (const auto& line : host.text.lines())
      if (same(line)) return true;
    for (const auto& line : testing::text_lines(ScratchFolder::read(folder / "wyndra.log")))
      if (same(line)) return true;
    return false;
  }
  std::string everything_said() const {
    std::string all;
    for (const auto& box : host.dialog_host.boxes) all += "box: " + box.text + "\n";
    for (const auto& line : host.text.lines()) all += "text: " + line + "\n";
    for (const auto& line : testing::text_lines(ScratchFolder::read(folder / "wyndra.log")))
      all += "log: " + line + "\n";
    return all;
  }
};

TEST_P(ParFileRefusal, NamesTheFieldAndWritesNothing) {
  const Refused& r = GetParam();
  std::filesystem::copy_file(refused_file(r.file), folder / r.file);
  // Earlier files of the names a run writes, which a refused run leaves.
  const std::string stem = std::filesystem::path(r.file).stem().string();
  for (const std::string& earlier : {std::string("OUT.PAR"), stem + ".PAY", stem + ".MND"})
    ScratchFolder::write(folder / earlier, "earlier " + earlier + "\n");
  // The mandrels the designs name: the automated design's, the duct's
  // spine and the spar's outline.
  const std::string data = std::string(WYNDRA_TEST_DATA_DIR);
  std::filesystem::copy_file(data + "/designs/autofib/cyl.mnd", folder / "cyl.mnd");
  std::filesystem::copy_file(data + "/mandrel/spine_mnd.mnd", folder / "spine.mnd");
  std::filesystem::copy_file(data + "/designs/spar/spar_pair.mnd", folder / "spar_pair.mnd");
  const auto before = testing::folder_snapshot(folder.path());

  run(r);

  EXPECT_TRUE(said(r.message)) << everything_said();
  EXPECT_EQ(testing::folder_snapshot(folder.path()), before);
}

std::string case_name(const ::testing::TestParamInfo<Refused>& r) {
  std::string name = r.param.file;
  return name.substr(0, name.find('.'));
}

INSTANTIATE_TEST_SUITE_P(EveryDesign, ParFileRefusal, ::testing::ValuesIn(kRefused), case_name);

TEST(RefusedParFolder, EveryFileThereHasItsCase) {
  std::set<std::string> listed;
  for (const Refused& r : kRefused) listed.insert(r.file);
  for (const auto& entry : std::filesystem::directory_iterator(refused_file("")))
    EXPECT_TRUE(listed.count(entry.path().filename().string())) << entry.path();
}

}  // namespace
}  // namespace wyndra
