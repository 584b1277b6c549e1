/*
 * Puts parameter files that must be refused through the design route that reads them, one test
 * case to a row of a table. The fixture copies the row's file into a scratch folder beside older
 * output files, runs the route, then looks for the expected text in what the run said and compares
 * the folder with a snapshot taken just before. A second test walks the data folder and fails for
 * a file that no row names. A new case therefore takes both a file in that folder and a row in the
 * table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "../support/folder_snapshot.h"
#include "design_routes.h"

namespace wyndra {
namespace {

using testing::Route;
using testing::ScratchFolder;

// WYNDRA_TEST_DATA_DIR has to be defined by the build as a string. An empty name gives the folder
// itself with a trailing separator, and the folder test at the end relies on that to list it.
std::filesystem::path refused_file(const std::string& name) {
  return std::filesystem::path(WYNDRA_TEST_DATA_DIR) / "designs" / "refused" / name;
}

// A parameter file of tests/data/designs/refused with one value out of its
// field's range or unreadable, the design that reads it, and the message
// that refuses it (a box, a text-window line or a log line).
struct Refused {
  // A bare name, with no folder in front. It picks the source in the refused folder, names the
  // copy in the scratch folder, is the name handed to run, and up to its first dot becomes the
  // name of the test case. That leading part must therefore be unique in the table and hold only
  // letters, digits and underscores, as GoogleTest asks of parameter names.
  const char* file;
  // Rows that go by the vessel, tee, duct, spar or cam route carry 0 here; the others carry a
  // number above 0.
  int type;  // the design type of the Formwiz dispatcher
  // Stated in each row because the type does not settle it: type 4 is run by the sheet in
  // pipe_length_too_long.par and by the batch route in pipe_friction_huge.par.
  Route route;
  // Holds the padding around the numbers too, in some rows with blanks at the end. Where the text
  // is split over several literals the compiler joins them with nothing between, so the blank at a
  // break has to stand inside one of the quotes.
  const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Refused. Without it a failing case would show the struct as raw bytes, pointers included,
// instead of the file's name.
void PrintTo(const Refused& r, std::ostream* out) {
  *out << r.file;
}

// Messages that begin "Error Reading .PAR file" quote the file's own name, so renaming such a file
// means changing its message as well. The numbers in the single-precision messages have a mantissa
// below 1: 0.100000E-299 is 1e-300, which a float turns into 0, and 0.100000E+301 is 1e300, far
// above the float maximum of about 3.4e38. 0.100000E-39 is 1e-40, which a float does not turn into
// 0 but holds only as a subnormal, with fewer digits, since normal floats start near 1.2e-38.
const Refused kRefused[] = {
    // Pipes and hoops: the sheet's range with its label, as when typed.
    {"pipe_length_too_long.par", 4, Route::sheet,
     "Total Length of Winding: Value out of range    -1000000.     :     1000000.    "},
    {"pipe_friction_huge.par", 4, Route::batch,
     "Friction Coefficient e.g.0.2: Value out of range     0.000000     :     1000000."},
    {"pipe_band_width_nan.par", 4, Route::sheet,
     "Error Reading .PAR file pipe_band_width_nan.par: Fibre Band Width (record 7) is not a "
     "number"},
    {"jpipe_spacing_too_fine.par", 13, Route::sheet,
     "Angular Point Spacing(Deg.): Value out of range     5.000000     :     175.0000    "},
    {"jpipe_finish_infinite.par", 13, Route::sheet,
     "Error Reading .PAR file jpipe_finish_infinite.par: Finish Position Along Mandrel (record 5) "
     "is not a number"},
    {"tpipe_wind_angle_95.par", 18, Route::sheet,
     "Wind Angle (Degrees 0-90): Value out of range     1.000000     :     89.99000    "},
    // The tapered shaft's last record is the "2 Axis Mode" box, which no row
    // shows.
    {"tpipe_two_axis_letters.par", 18, Route::sheet,
     "Error Reading .PAR file tpipe_two_axis_letters.par: 2 Axis Mode (record 15) is not a whole "
     "number"},
    // A number past any value's range is named as such; inf and nan as
    // written are no number.
    {"tpipe_radius_overflows.par", 18, Route::sheet,
     "Error Reading .PAR file tpipe_radius_overflows.par: Mandrel Radius End1 (record 3) is out of "
     "range, too large to read"},
    {"jpipe_finish_minus_inf.par", 13, Route::sheet,
     "Error Reading .PAR file jpipe_finish_minus_inf.par: Finish Position Along Mandrel "
     "(record 5) is not a number"},
    {"hoop_dwell_negative.par", 10, Route::sheet,
     "Dwell Rotation 1st end (Deg): Value out of range     0.000000     :     1000000."},
    // A band that would leave the hoop no wind angle is past the sheet's
    // range already.
    {"hoop_band_1e300.par", 10, Route::sheet,
     "Fibre Band Width: Value out of range     0.000000     :     1000000."},
    // One above 0 that the sheet's single-precision field would hold as 0,
    // refused for what it is rather than as no band width.
    {"hoop_band_tiny.par", 10, Route::sheet,
     "Fibre Band Width too small for a single-precision field: 0.100000E-299"},
    {"hoop_dir_not_whole.par", 10, Route::sheet,
     "Error Reading .PAR file hoop_dir_not_whole.par: Mandrel Direction +1/-1 (record 10) is not a "
     "whole number"},
    {"mhoop_band_minus.par", 11, Route::multihoop,
     "Fibre Band Width: Invalid BWID, cannot be negative. BWID=    -10.000"},
    {"mhoop_radius_minus.par", 11, Route::multihoop,
     "Invalid RAD Value - Cylinder Radius must be at least 0.001"},
    {"mhoop_band_nan.par", 11, Route::multihoop,
     "Error Reading .PAR file mhoop_band_nan.par: Fibre Band Width (record 4) is not a number"},
    {"mhoop_band_neg_1e400.par", 11, Route::multihoop,
     "Error Reading .PAR file mhoop_band_neg_1e400.par: Fibre Band Width (record 4) is out "
     "of range, too large to read"},
    {"emhoop_datum_nan.par", 22, Route::multihoop,
     "Error Reading .PAR file emhoop_datum_nan.par: Pipe Datum X Position (record 8) is not a "
     "number"},
    {"emhoop_dwell_negative.par", 22, Route::multihoop,
     "Initial Dwell (Deg) 2: Value out of range     0.000000     :     1000000."},
    {"mhoop2_spacing_2.par", 11, Route::multihoop,
     "Angular Point Spacing(Deg.): Value out of range     5.000000     :     175.0000"},
    {"mhoop2_count_not_whole.par", 11, Route::multihoop,
     "Error Reading .PAR file mhoop2_count_not_whole.par: No. of X positions (record 7) is not a "
     "whole number"},
    {"mpipe_radius_negative.par", 19, Route::multipipe,
     "Value error: Cylinder Radius: Value out of range    0.1000000E-02 :     1000000."},
    {"mpipe_friction_huge.par", 19, Route::multipipe,
     "Value error: Friction Coefficient e.g.0.2: Value out of range    0.1000000E-02 :     "
     "1000000."},
    {"mpipe_angle_nan.par", 19, Route::multipipe,
     "Error Reading .PAR file mpipe_angle_nan.par: Wind Angle (record 19) is not a number"},
    // The material block's flag, which an older file lacks: there but
    // unreadable, or neither 0 nor 1.
    {"mpipe_material_abc.par", 19, Route::multipipe,
     "Error Reading .PAR file mpipe_material_abc.par: Material data set (1) or not (0) "
     "(record 41) is not a whole number"},
    {"mpipe_material_2.par", 19, Route::multipipe,
     "Material data set (1) or not (0): Value out of range       0 :       1"},
    // Vessels and spheres.
    {"vessel1_length_minus.par", 7, Route::sheet,
     "Cylinder Length (L): Value out of range    0.1000000E-03 :     1000000.    "},
    {"vessel1_angle_nan.par", 7, Route::sheet,
     "Error Reading .PAR file vessel1_angle_nan.par: Wind Angle (A 0-90) (record 5) is not a "
     "number"},
    {"sphere1_radius_minus.par", 3, Route::sheet,
     "Sphere radius: Value out of range    0.1000000E-02 :     1000000."},
    {"sphere1_layers_frac.par", 3, Route::sheet,
     "Error Reading .PAR file sphere1_layers_frac.par: Number of layers/angles, Number of "
     "points/circuit (record 6) is "
     "not a whole number"},
    {"sphere2_angle_negative.par", 6, Route::sheet,
     " Wind Angle Sequence: Value out of range     0.000000     :     89.99000"},
    {"sphere3_clearance_neg.par", 8, Route::sheet,
     "Spherical clearance radius: Value out of range    0.1000000E-02 :     1000000."},
    {"sphere3_band_nan.par", 8, Route::sheet,
     "Error Reading .PAR file sphere3_band_nan.par: Band Width (record 3) is not a number"},
    {"sphere3_band_neg_1e400.par", 8, Route::sheet,
     "Error Reading .PAR file sphere3_band_neg_1e400.par: Band Width (record 3) is out of range, "
     "too large to read"},
    {"vessal3_length_minus.par", 0, Route::vessel, "Error: Cylinder Length zero or negative"},
    {"vessal3_band_tiny.par", 0, Route::vessel,
     "Error: Band Width too small for a single-precision field"},
    {"vessal3_friction_huge.par", 0, Route::vessel,
     "Error: FRiction Coefficient: Value out of range     0.000000     :     1000000."},
    {"vessal3_angle_nan.par", 0, Route::vessel,
     "Error Reading .PAR file vessal3_angle_nan.par: Wind Angle (A 0-90) (record 14) is not a "
     "number"},
    {"vessal3_angle_1e400.par", 0, Route::vessel,
     "Error Reading .PAR file vessal3_angle_1e400.par: Wind Angle (A 0-90) (record 14) is out "
     "of range, too large to read"},
    // The material block's flag after a vessel that would wind: the file is
    // refused as it is opened, and the sheet, with no design named, winds
    // nothing.
    {"vessal3_material_abc.par", 0, Route::vessel,
     "Error Reading .PAR file vessal3_material_abc.par: Material data set (1) or not (0) "
     "(record 29) is not a whole number"},
    {"vessal3_material_2.par", 0, Route::vessel,
     "Material data set (1) or not (0): Value out of range       0 :       1"},
    {"autofib_band_zero.par", 23, Route::batch,
     "invalid bandwidth: .00 - Band Width must be above 0 and at most 1000000"},
    // A station's angle beyond the hoop is refused as the file is read,
    // before the search would try every friction for it.
    {"autofib_angle_95.par", 23, Route::batch,
     "Station 2 Required Wind Angle: Value out of range     0.000000     :     90.00000"},
    {"autofib_friction_nan.par", 23, Route::batch,
     "Error Reading .PAR file autofib_friction_nan.par: Maximum Friction Coefficient (record 4) is "
     "not a number"},
    {"autofib_friction_1e400.par", 23, Route::batch,
     "Error Reading .PAR file autofib_friction_1e400.par: Maximum Friction Coefficient (record "
     "4) is out of range, too large to read"},
    // Javelin, tape cone, reducer and tee.
    {"javelin_wind_angle_95.par", 15, Route::javelin,
     "A1: 1st wind angle: Value out of range     0.000000     :     89.90000"},
    {"javelin_band_nan.par", 15, Route::javelin,
     "Error Reading .PAR file javelin_band_nan.par: BW: Band Width (record 15) is not a number"},
    {"javelin_band_neg_1e400.par", 15, Route::javelin,
     "Error Reading .PAR file javelin_band_neg_1e400.par: BW: Band Width (record 15) is out of "
     "range, too large to read"},
    {"tcone_thickness_minus.par", 21, Route::sheet,
     "Tape Thickness: Value out of range    0.1000000E-03 :     1000000."},
    {"tcone_circuits_frac.par", 21, Route::sheet,
     "Error Reading .PAR file tcone_circuits_frac.par: Rotations before cooling on (record 12) is "
     "not a whole number"},
    {"tcone_thickness_1e400.par", 21, Route::sheet,
     "Error Reading .PAR file tcone_thickness_1e400.par: Tape Thickness (record 7) is out of "
     "range, too large to read"},
    {"reduce2_radius_minus.par", 20, Route::reducer,
     "Invalid R1 - Mandrel Radius R1 must be above 0"},
    {"reduce2_length_huge.par", 20, Route::reducer,
     "Length L3 too large for a single-precision field: 0.100000E+301"},
    {"reduce2_clearance_huge.par", 20, Route::reducer,
     "Clearance on Diameter C1 too large for a single-precision field: 0.100000E+301"},
    // Beyond the pipe's largest friction: turns of nothing.
    {"reduce2_friction_huge.par", 20, Route::reducer,
     "Friction Coefficient MU: Value out of range     0.000000     :     1000000."},
    // Above 0, below what a single-precision field holds as itself.
    {"reduce2_friction_tiny.par", 20, Route::reducer,
     "Friction Coefficient MU too small for a single-precision field: 0.100000E-299"},
    {"reduce2_mu_subnormal.par", 20, Route::reducer,
     "Friction Coefficient MU too small for a single-precision field: 0.100000E-39"},
    {"reduce2_band_nan.par", 20, Route::reducer,
     "Error Reading .PAR file reduce2_band_nan.par: Bandwidth BW (record 9) is not a number"},
    {"reduce2_band_1e400.par", 20, Route::reducer,
     "Error Reading .PAR file reduce2_band_1e400.par: Bandwidth BW (record 9) is out of range, "
     "too large to read"},
    {"teegen_band_minus.par", 0, Route::tee,
     "BWID: Bandwidth: Value out of range    0.1000000E-03 :     1000000."},
    {"teegen_diameter_nan.par", 0, Route::tee,
     "Error Reading .PAR file teegen_diameter_nan.par: MD  : Cylinder Diameter (record 2) is not a "
     "number"},
    {"teegen_diameter_1e400.par", 0, Route::tee,
     "Error Reading .PAR file teegen_diameter_1e400.par: MD  : Cylinder Diameter (record 2) is out "
     "of range, too large to read"},
    // Plates, elbows, ducts and spars.
    {"plates_angle_95.par", 2, Route::plate,
     "Wind angle (degrees): Value out of range    -90.00000     :     90.00000"},
    {"plates_band_nan.par", 2, Route::plate,
     "Error Reading .PAR file plates_band_nan.par: Fibre Band Width (record 6) is not a number"},
    {"plates_band_neg_1e400.par", 2, Route::plate,
     "Error Reading .PAR file plates_band_neg_1e400.par: Fibre Band Width (record 6) is out "
     "of range, too large to read"},
    // A band width a payout's single-precision field would hold as 0.
    {"plates_band_tiny.par", 2, Route::plate,
     "Fibre Band Width too small for a single-precision field: 0.100000E-299"},
    {"elbow0_bend_100.par", 1, Route::sheet,
     "Bend Angle (Degrees 0-90): Value out of range     1.000000     :     90.01000"},
    {"elbow0_points_frac.par", 1, Route::sheet,
     "Error Reading .PAR file elbow0_points_frac.par: Number of points per rotation (record 7) is "
     "not a whole number"},
    {"elbow0_band_tiny.par", 1, Route::sheet,
     "Fibre Band Width too small for a single-precision field: 0.100000E-299"},
    {"mbduct_dwell_negative.par", 0, Route::duct, "MBD_END1_DWELL must be a number of 0 or more"},
    {"mbduct_friction_huge.par", 0, Route::duct, "MBD_FRIC_COEF must be a number above 0 and at most 1000000"},
    {"mbduct_band_nan.par", 0, Route::duct, "MBD_BANDWIDTH is no number: it must be a number above 0"},
    {"mbduct_band_1e400.par", 0, Route::duct, "MBD_BANDWIDTH is out of range, too large to read"},
    {"mbduct_start_neg_1e400.par", 0, Route::duct,
     "MBD_POS_START is out of range, too large to read"},
    {"mbduct_fibre_1e400.par", 0, Route::duct,
     "MBD_FIBRE_LENGTH is out of range, too large to read"},
    {"mbduct_band_tiny.par", 0, Route::duct,
     "MBD_BANDWIDTH too small for a single-precision field: 0.100000E-299"},
    {"mbduct_band_huge.par", 0, Route::duct,
     "MBD_BANDWIDTH too large for a single-precision field: 0.100000E+301"},
    // One way only, the payout still states a band width, which its reader
    // takes only above 0.
    {"mbduct_band0_one_way.par", 0, Route::duct,
     "MBD_BANDWIDTH must be a number above 0"},
    {"spar2_hold_minus.par", 0, Route::spar,
     "Error: Dwell Hold radius must be a number from 0 to 1000000"},
    {"spar2_start_nan.par", 0, Route::spar,
     "Error: Mandrel Start X is no number: it must be a number from -1000000 to 1000000"},
    {"spar2_band_tiny.par", 0, Route::spar,
     "Error: Band Width must be a number above 0 and at most 1000000"},
    {"spar2_band_1e400.par", 0, Route::spar,
     "Error: Band Width on line 9 is out of range, too large to read"},
    {"spar2_start_neg_1e400.par", 0, Route::spar,
     "Error: Mandrel Start X on line 2 is out of range, too large to read"},
    // The cam, read only.
    {"cam_radius2_letter.par", 0, Route::cam,
     "Error Reading .PAR file cam_radius2_letter.par: Radius 2 (record 7) is not a number"},
    {"cam_band_nan.par", 0, Route::cam,
     "Error Reading .PAR file cam_band_nan.par: Band width (record 12) is not a number"},
    {"cam_clearance_1e400.par", 0, Route::cam,
     "Error Reading .PAR file cam_clearance_1e400.par: Clearance (record 10) is out of range, too "
     "large to read"},
    {"cam_points_not_whole.par", 0, Route::cam,
     "Error Reading .PAR file cam_points_not_whole.par: Payout points per revolution (record 11) "
     "is not a whole number"},
    {"cam_length_minus.par", 0, Route::cam, "error - mandrel length <= 0"},
};

// WithParamInterface adds GetParam to a bench that already derives from GoogleTest's Test;
// TestWithParam would bring in that base a second time. The leading :: is needed because plain
// testing:: inside wyndra means wyndra::testing, where the bench and the snapshot live.
class ParFileRefusal : public testing::DesignRouteBench,
                       public ::testing::WithParamInterface<Refused> {};

// The steps depend on their order: everything the run may read or overwrite is put in place first,
// the snapshot follows, and only then does the route run, so a difference at the end can come from
// the run alone.
TEST_P(ParFileRefusal, NamesTheFieldAndWritesNothing) {
  const Refused& r = GetParam();
  // The run works on a copy, so the test data stays as it is whatever the design does. This
  // overload of copy_file throws when the source is missing, so a row whose file does not exist
  // fails here instead of going on to a misleading message.
  std::filesystem::copy_file(refused_file(r.file), folder / r.file);
  // Earlier files of the names a run writes, which a refused run leaves.
  const std::string stem = std::filesystem::path(r.file).stem().string();
  // For pipe_length_too_long.par these are OUT.PAR, pipe_length_too_long.PAY and
  // pipe_length_too_long.MND. Each holds its own name as text, so no two are alike and real output
  // would not match what was put there.
  for (const std::string& earlier : {std::string("OUT.PAR"), stem + ".PAY", stem + ".MND"})
    ScratchFolder::write(folder / earlier, "earlier " + earlier + "\n");
  // The mandrels the designs name: the automated design's, the duct's
  // spine and the spar's outline.
  const std::string data = std::string(WYNDRA_TEST_DATA_DIR);
  // All three mandrels are copied for every row, whichever route it takes, which keeps the setup
  // free of cases by design. With them present, a run has the refused value to complain of and not
  // an absent mandrel.
  std::filesystem::copy_file(data + "/designs/autofib/cyl.mnd", folder / "cyl.mnd");
  // Renamed on the way: the source is spine_mnd.mnd, the copy spine.mnd.
  std::filesystem::copy_file(data + "/mandrel/spine_mnd.mnd", folder / "spine.mnd");
  std::filesystem::copy_file(data + "/designs/spar/spar_pair.mnd", folder / "spar_pair.mnd");
  // Must stay below the last file put into the folder; taken earlier, it would lack the later ones
  // and the comparison at the end would fail for every row.
  const auto before = testing::folder_snapshot(folder.path());

  // Gives back nothing that is used here, so a refusal is judged only by what was said and by the
  // state of the folder.
  run(r.file, r.type, r.route);

  // An EXPECT and not an ASSERT, so that the folder is still compared when the wording is wrong.
  // On failure the whole of what was said is printed, which shows the message that came instead.
  EXPECT_TRUE(said(r.message)) << everything_said();
  // Covers more than new files: the older outputs, the mandrels and the parameter file itself must
  // all be as they were.
  EXPECT_EQ(testing::folder_snapshot(folder.path()), before);
}

// Makes pipe_length_too_long.par run as
// EveryDesign/ParFileRefusal.NamesTheFieldAndWritesNothing/pipe_length_too_long, so one case can
// be picked with a filter; without it the cases would be numbered by position and shift whenever a
// row is inserted. Two files that differ only after the first dot would get the same name, which
// GoogleTest rejects.
std::string case_name(const ::testing::TestParamInfo<Refused>& r) {
  std::string name = r.param.file;
  // A name without a dot is kept whole, as find then returns npos and substr takes everything.
  return name.substr(0, name.find('.'));
}

// ValuesIn copies the rows; the pointers inside them stay good because they point to string
// literals, which last as long as the program.
INSTANTIATE_TEST_SUITE_P(EveryDesign, ParFileRefusal, ::testing::ValuesIn(kRefused), case_name);

// Checks one direction only, from the folder to the table. The other direction, a row whose file
// is gone, shows up as a failed copy in the parameterised test, so between them the two tests keep
// folder and table in step.
TEST(RefusedParFolder, EveryFileThereHasItsCase) {
  std::set<std::string> listed;
  for (const Refused& r : kRefused) listed.insert(r.file);
  // The iterator does not descend, but it does return whatever lies directly in the folder, so a
  // subfolder or a stray backup file fails the test too. Names are compared whole, with extension
  // and letter case.
  for (const auto& entry : std::filesystem::directory_iterator(refused_file("")))
    EXPECT_TRUE(listed.count(entry.path().filename().string())) << entry.path();
}

}  // namespace
}  // namespace wyndra
