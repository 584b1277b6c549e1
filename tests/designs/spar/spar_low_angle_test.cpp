#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../support/folder_snapshot.h"
#include "../../support/numbers.h"
#include "../../support/started_program.h"
#include "../../support/text_lines.h"
#include "../design_bench.h"
#include "../shown_view.h"
#include "base/header_variables.h"
#include "designs/axisymmetric/designer_state.h"
#include "designs/shaped/shaped_designer_state.h"
#include "designs/shaped/spar/spar_dialogs.h"
#include "graphics/graphics_commands.h"
#include "shell/main_window_procedure.h"
#include "written_spar.h"

namespace wyndra {
namespace {

using testing::circle_mandrel;
using testing::DesignBench;
using testing::PayoutFile;
using testing::ScratchFolder;
using testing::ShownView;
using testing::StartedProgram;
namespace id = spar_id;

constexpr int kSparMenu = 317;
constexpr int kBandPatternDialog = 112;

// The section of the fixture: 16 points round an ellipse of half-axes 60
// (y) and 30 (z); its envelope the same round 240 and 180.
std::vector<std::array<double, 2>> polygon(double a, double b) {
  std::vector<std::array<double, 2>> points;
  for (int i = 0; i < 16; ++i) {
    const double t = 2 * M_PI * i / 16;
    points.push_back({a * std::sin(t), b * std::cos(t)});
  }
  return points;
}

int count_starting(const std::vector<std::string>& lines, std::string_view start) {
  return static_cast<int>(std::count_if(
      lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); }));
}

class SparMenuTest : public ::testing::Test {
 protected:
  SparMenuTest() {
    std::filesystem::current_path(program.folder.path());
    ScratchFolder::write(
        program.folder / "spar_pair.mnd",
        ScratchFolder::read(std::string(WYNDRA_TEST_DATA_DIR) + "/designs/spar/spar_pair.mnd"));
    program.clear_output();
  }
  // The sheet of the winding typed in and calculated as job.par; the first
  // band pattern taken, after at_pattern has looked at the run so far.
  void calculate(
      int button, const std::map<int, std::string>& fields,
      std::function<void()> at_pattern = [] {}) {
    program.host.dialog_host.queue([button](platform::Dialog& d) { d.user_click(button); });
    program.host.dialog_host.queue([this, fields](platform::Dialog& d) {
      for (const auto& [box, text] : fields) d.user_set_text(box, text);
      program.host.files.queue((program.folder / "job.par").string());
      d.user_click(id::calculate);
    });
    program.host.dialog_host.queue([at_pattern](platform::Dialog& d) {
      at_pattern();
      d.user_select(1046, 0);
      d.user_click(platform::id_ok);
    });
    program.host.dialog_host.queue([](platform::Dialog& d) { d.user_click(id::cancel); });
    program.procedure.on_command(kSparMenu);
  }
  std::map<int, std::string> common() const {
    return {{id::start_x, "0"},        {id::finish_x, "1000"},
            {id::min_arc, "20"},       {id::end_plane_1, "-10"},
            {id::end_plane_2, "1010"}, {id::band_width, "25"},
            {id::wind_angle, "12"},    {id::dxf_name, "spar_pair.mnd"},
            {id::dome_length, "40"},   {id::dwell_hold_radius, "100"}};
  }
  StartedProgram program;
};

// The end domes of the pair of sections turn a fibre from 53.4 degrees on:
// wound at 65.
TEST_F(SparMenuTest, EndDomeWindingFromTheSheet) {
  auto fields = common();
  fields[id::wind_angle] = "65";
  fields[id::dome_sections] = "3";
  fields[id::shaft_radius] = "10";
  fields[id::shaft_length] = "20";
  fields[id::speed_override] = "0.8";
  calculate(id::low_angle_end_plate, fields);
  EXPECT_TRUE(program.host.dialog_host.faults.empty());
  ASSERT_TRUE(program.wrote("Spar winding finished"));
  EXPECT_TRUE(program.wrote("Payout files(s) created"));
  EXPECT_TRUE(program.wrote("Number of bands = 6"));

  // A section mandrel closed at both ends by three sections.
  const auto mandrel = testing::text_lines(ScratchFolder::read(program.folder / "job.MND"));
  ASSERT_GE(mandrel.size(), 4u);
  EXPECT_TRUE(mandrel[0].starts_with("SECTION"));
  EXPECT_EQ(std::stoi(mandrel[2]), 2 * 3 + 4);

  const PayoutFile pay = PayoutFile::read(program.folder / "job.PAY");
  EXPECT_EQ(pay.type, 32);
  const int bands = 6;
  EXPECT_EQ(count_starting(pay.annotations, "ANR14 INSERT RESTART BLOCK"), bands - 1);
  EXPECT_EQ(count_starting(pay.annotations, "ANR01PRG job PROGRESS="), bands - 1);
  EXPECT_EQ(count_starting(pay.annotations, "ANR04   1.000 "), 2 * bands);
  EXPECT_EQ(count_starting(pay.annotations, "ANR04   0.800 "), 2 * bands);
  ASSERT_FALSE(pay.annotations.empty());
  EXPECT_EQ(pay.annotations[0], "ANR121");

  const auto section = polygon(60, 30);
  const auto envelope = polygon(70, 40);
  int on_section = 0;
  for (std::size_t i = 0; i < pay.fibre.size(); ++i) {
    const auto& p = pay.fibre[i];
    // Along the spar on the section; beyond it on the domes, within their length.
    if (p.x >= 0 && p.x <= 1000) {
      if (testing::off_outline(section, p.y, p.z) < 2e-3) ++on_section;
    } else {
      EXPECT_LE(std::min(std::fabs(p.x), std::fabs(p.x - 1000)), 40 + 1e-6) << i;
    }
    // The eye on the envelope, or held on an end plane; or beyond the
    // envelope where it holds the angle round the axis of the eye before.
    const auto& e = pay.eye[i];
    const bool on_plane = std::fabs(e.x + 10) < 1e-3 || std::fabs(e.x - 1010) < 1e-3;
    const bool held =
        i > 0 && testing::holds_angle_of(pay.eye[i - 1].y, pay.eye[i - 1].z, e.y, e.z);
    EXPECT_TRUE(on_plane || held || testing::off_outline(envelope, e.y, e.z) < 1e-2) << i;
  }
  EXPECT_GT(on_section, 2 * bands * 40);
  // The result is shown.
  EXPECT_EQ(program.session.program.payout_file_name, "job.PAY");
}

ShownView shown_view(StartedProgram& program) {
  return testing::shown_view(program.session, program.host);
}

// The view after the winding takes the points it wrote from memory: what it
// shows is what viewing the file shows, to the last bit.
// The sheet saved on Calculate is the run's parameter file: a run that
// fails (its band pattern cancelled) puts the earlier file back.
TEST_F(SparMenuTest, AFailedRunKeepsTheEarlierParameterFile) {
  ScratchFolder::write(program.folder / "job.par", "earlier job.par\n");
  auto fields = common();
  fields[id::wind_angle] = "65";
  fields[id::dome_sections] = "3";
  program.host.dialog_host.queue(
      [](platform::Dialog& d) { d.user_click(id::low_angle_end_plate); });
  program.host.dialog_host.queue([this, fields](platform::Dialog& d) {
    for (const auto& [box, text] : fields) d.user_set_text(box, text);
    program.host.files.queue((program.folder / "job.par").string());
    d.user_click(id::calculate);
  });
  program.host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_cancel); });
  program.host.dialog_host.queue([](platform::Dialog& d) { d.user_click(id::cancel); });
  program.procedure.on_command(kSparMenu);
  EXPECT_EQ(std::count(program.host.dialog_host.shown.begin(), program.host.dialog_host.shown.end(),
                       kBandPatternDialog),
            1);
  EXPECT_FALSE(program.wrote("Spar winding finished"));
  EXPECT_EQ(ScratchFolder::read(program.folder / "job.par"), "earlier job.par\n");
  EXPECT_FALSE(std::filesystem::exists(program.folder / "job.PAY"));
  for (const auto& entry : std::filesystem::directory_iterator(program.folder.path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
}

TEST_F(SparMenuTest, TheViewAfterTheWindingShowsWhatTheFileHolds) {
  auto fields = common();
  fields[id::wind_angle] = "65";
  fields[id::dome_sections] = "3";
  fields[id::shaft_radius] = "10";
  fields[id::shaft_length] = "20";
  calculate(id::low_angle_end_plate, fields);
  ASSERT_TRUE(program.wrote("Spar winding finished"));
  EXPECT_EQ(program.session.payout.file.points_from_memory, 1);
  const ShownView from_memory = shown_view(program);
  ASSERT_GT(from_memory.count, 2 * 6 * 100);
  ASSERT_FALSE(from_memory.frame.empty());

  ASSERT_EQ(program.session.program.payout_file_name, "job.PAY");
  view_pay_file(program.session, 1);
  const ShownView from_file = shown_view(program);
  EXPECT_EQ(from_memory.count, from_file.count);
  EXPECT_EQ(from_memory.path_count, from_file.path_count);
  EXPECT_EQ(from_memory.start_dir, from_file.start_dir);
  EXPECT_TRUE(from_memory.slots == from_file.slots);
  EXPECT_EQ(from_memory.frame, from_file.frame);
}

// The records the view takes from memory are kept in room taken once for
// a whole payout before the first of them is written: room grown record by
// record copies them and touches their pages again, which made the view
// cost more than reading the file back. Some 64,000 records here; the band
// pattern is asked for between the setting up of the kept records and the
// first record. The view takes nine numbers of a record (fibre point, third
// vector and eye) and the direction of the first record alone: no more is
// kept of each.
TEST_F(SparMenuTest, TheKeptRecordsTakeTheirRoomOnceForTheWholePayout) {
  auto fields = common();
  fields[id::min_arc] = "0.45";
  fields[id::wind_angle] = "65";
  fields[id::dome_sections] = "3";
  fields[id::shaft_radius] = "10";
  fields[id::shaft_length] = "20";
  const WrittenPayout& written = designer_state(program.session).written_payout;
  std::size_t room = 0;
  std::size_t kept_before = 1;
  calculate(id::low_angle_end_plate, fields, [&] {
    room = written.records.records.capacity();
    kept_before = written.records.records.size();
  });
  ASSERT_TRUE(program.wrote("Spar winding finished"));
  EXPECT_EQ(program.session.payout.file.points_from_memory, 1);
  const std::size_t records = PayoutFile::read(program.folder / "job.PAY").fibre.size();
  ASSERT_GT(records, 60000u);
  EXPECT_EQ(kept_before, 0u);
  EXPECT_GE(room, records) << "room for " << room << " records before the first of " << records;
  // The view holds each record's fibre point and eye.
  EXPECT_EQ(program.session.payout.circuit_table[1].count, static_cast<int>(2 * records));
  EXPECT_LE(sizeof(KeptPayRecord), 9 * sizeof(double));
}

// Where the eye would go back round the axis in a dome turn and no point
// further along the fibre's line stands at the angle of the eye before, the
// winding is refused whole: the folder, earlier files of the same name
// among them, is as it was, byte for byte. The circle of radius 30 over
// X 0 to 200 wound at 30 degrees, its domes 5 long closing on a shaft of
// 0.5, the dwell hold radius 5, the box unticked.
TEST_F(SparMenuTest, AnEyeThatWouldStepBackInADomeTurnRefusesTheWinding) {
  ScratchFolder::write(program.folder / "circle.mnd", circle_mandrel(30, 1));
  for (const char* earlier : {"job.par", "job.PAY", "job.MND"})
    ScratchFolder::write(program.folder / earlier, std::string("earlier ") + earlier + "\n");
  const auto before = testing::folder_snapshot(program.folder.path());
  auto fields = common();
  fields[id::finish_x] = "200";
  fields[id::end_plane_2] = "210";
  fields[id::wind_angle] = "30";
  fields[id::dxf_name] = "circle.mnd";
  fields[id::dome_length] = "5";
  fields[id::dome_sections] = "6";
  fields[id::shaft_radius] = "0.5";
  fields[id::dwell_hold_radius] = "5";
  program.host.dialog_host.queue(
      [](platform::Dialog& d) { d.user_click(id::low_angle_end_plate); });
  program.host.dialog_host.queue([this, fields](platform::Dialog& d) {
    for (const auto& [box, text] : fields) d.user_set_text(box, text);
    d.user_check(id::rotation_plus, false);
    program.host.files.queue((program.folder / "job.par").string());
    d.user_click(id::calculate);
  });
  program.host.dialog_host.queue([](platform::Dialog& d) {
    d.user_select(1046, 0);
    d.user_click(platform::id_ok);
  });
  program.host.dialog_host.queue([](platform::Dialog& d) { d.user_click(id::cancel); });
  program.procedure.on_command(kSparMenu);
  EXPECT_TRUE(program.host.dialog_host.faults.empty());
  const auto lines = program.lines();
  const auto refused = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.starts_with(
        "Error: the spar winding is refused, nothing written: the payout eye steps back round "
        "the axis by ");
  });
  ASSERT_NE(refused, lines.end()) << ::testing::PrintToString(lines);
  EXPECT_TRUE(
      refused->ends_with("the fibre's line never comes round to the angle of the eye before"))
      << *refused;
  EXPECT_FALSE(program.wrote("Payout files(s) created"));
  EXPECT_EQ(testing::folder_snapshot(program.folder.path()), before);
}

TEST_F(SparMenuTest, BossWindingFromTheSheet) {
  auto fields = common();
  fields[id::dome_sections] = "40";  // the boss ellipse
  fields[id::shaft_radius] = "20";
  fields[id::shaft_length] = "150";
  fields[id::boss_rotation] = "0";
  calculate(id::low_angle_boss, fields);
  EXPECT_TRUE(program.host.dialog_host.faults.empty());
  ASSERT_TRUE(program.wrote("Spar winding finished"));
  EXPECT_TRUE(program.wrote("Boss parms 40.0 20.0 .0 12.0"));
  const auto lines = program.lines();
  EXPECT_EQ(count_starting(lines, "Modified Wind Angle "), 1);
  EXPECT_EQ(count_starting(lines, "end2 max/min angle deviation "), 1);

  const PayoutFile pay = PayoutFile::read(program.folder / "job.PAY");
  EXPECT_EQ(pay.type, 32);
  EXPECT_EQ(count_starting(pay.annotations, "ANR04"), 0);
  for (const auto& p : pay.fibre) {
    // The transfer arcs reach out at most the dome length beyond the ends.
    EXPECT_GE(p.x, -40 - 1e-6);
    EXPECT_LE(p.x, 1040 + 1e-6);
  }
  // Clearance mode 8: no eye is left beyond the envelope's end caps' vertices.
  for (const auto& e : pay.eye) {
    EXPECT_GE(e.x, -10 - 150 - 1e-3);
    EXPECT_LE(e.x, 1010 + 150 + 1e-3);
  }
}

// The generator run on a parameter file written here.
class SparGeneratorTest : public DesignBench {
 protected:
  void SetUp() override {
    DesignBench::SetUp();
    ScratchFolder::write(
        folder / "spar_pair.mnd",
        ScratchFolder::read(std::string(WYNDRA_TEST_DATA_DIR) + "/designs/spar/spar_pair.mnd"));
  }
  // The 23 records of a mode 4 file, some replaced; a record given as "" is
  // left out, so that the file ends there.
  void par(std::map<int, std::string> changed, std::size_t records = 23) {
    ScratchFolder::write(folder / "run.PAR", par_text(changed, records));
    session.program.design_file_name = "run.PAR";
  }
  static std::string par_text(std::map<int, std::string> changed, std::size_t records = 23) {
    std::vector<std::string> lines{"SPAR2", "0",   "1000", "20",       "-10", "0.0",
                                   "1010",  "0.0", "25",   "0.0",      "65",  "spar_pair.mnd",
                                   "200.0", "0",   "0.0",  "-1",       "40",  "0",
                                   "0.0",   "0.0", "100",  "   1.000", " "};
    for (const auto& [record, text] : changed) lines[static_cast<std::size_t>(record - 1)] = text;
    std::string text;
    for (std::size_t i = 0; i < records; ++i) text += lines[i] + "\n";
    return text;
  }
  // A mode 4 run of the file in a folder of its own holding only the
  // outline (and the files given); the payout it wrote, empty when none.
  std::string run_fresh(const std::string& name, const std::string& text,
                        const std::map<std::string, std::string>& more = {}, int mode = 4) {
    const std::filesystem::path here = folder / name;
    std::filesystem::create_directory(here);
    std::filesystem::copy_file(folder / "spar_pair.mnd", here / "spar_pair.mnd");
    for (const auto& [file, contents] : more) ScratchFolder::write(here / file, contents);
    ScratchFolder::write(here / "run.PAR", text);
    std::filesystem::current_path(here);
    host.text = platform::fake::FakeTextWindow();
    session.program.design_file_name = "run.PAR";
    // A run that stops early leaves the band pattern's answer for the next.
    if (host.dialog_host.pending() == 0) take_first_pattern();
    spar_low_angle_generate(session, mode);
    std::filesystem::current_path(folder.path());
    return std::filesystem::exists(here / "run.PAY") ? ScratchFolder::read(here / "run.PAY") : "";
  }
};

// A blank record stands for its own value only: the values after it stay
// on their lines. Blanked, a value with a default winds as that default
// typed in; one without ends the run, naming the field, and writes nothing.
TEST_F(SparGeneratorTest, ABlankRecordNeverShiftsTheValuesAfterIt) {
  // The file's values of these records are their defaults.
  const std::string full = run_fresh("full", par_text({}));
  ASSERT_FALSE(full.empty());
  ASSERT_TRUE(wrote("Payout files(s) created"));
  for (int record : {6, 8, 10, 13, 15, 18, 19, 20, 22}) {
    SCOPED_TRACE(record);
    const std::string pay =
        run_fresh("default" + std::to_string(record), par_text({{record, " "}}));
    EXPECT_TRUE(wrote("Payout files(s) created"));
    EXPECT_TRUE(pay == full) << "the payout differs from the one of the full file";
  }
  const std::map<int, std::string> without_default{
      {2, "Mandrel Start X"},   {3, "Mandrel Finish X"},  {4, "Minimum arc length around Section"},
      {5, "End Plane X Pos 1"}, {7, "End Plane X Pos 2"}, {9, "Band Width"},
      {11, "Wind Angle"},       {12, "DXF File name"},    {17, "Dome length"},
      {21, "Dwell Hold radius"}};
  for (const auto& [record, field] : without_default) {
    SCOPED_TRACE(record);
    const std::string name = "blank" + std::to_string(record);
    EXPECT_EQ(run_fresh(name, par_text({{record, " "}})), "");
    EXPECT_TRUE(wrote("Error: no value for " + field + " on line " + std::to_string(record)));
    EXPECT_TRUE(wrote("Spar winding finished"));
    EXPECT_FALSE(wrote("Payout files(s) created"));
    EXPECT_FALSE(std::filesystem::exists(folder / name / "run.MND"));
  }
}

// Every file of the bad-input folder is refused with its message, and no
// mandrel or payout file is left.
TEST_F(SparGeneratorTest, BadFilesAreRefusedWithTheirMessage) {
  const std::map<std::string, std::string> said{
      {"feed_override_above_two.par", "Error: 0.01>end feed over-ride> 2.0, value 1.0 set"},
      {"start_before_end_plane_1.par",
       "Error: end plane 1< xstart < xfinish < end plane 2 , not true"},
      {"zero_arc_step.par",
       "Error: Minimum arc length around Section must be a number above 0 and at most 1000000"},
      {"zero_band_width.par", "Error: Band Width must be a number above 0 and at most 1000000"},
      {"hoop_wind_angle.par", "Error: Wind Angle must be a number from 0 to below 90"},
      {"drawing_in_another_folder.par", "DXF file name is not a bare name: ..\\sec.dxf"},
      {"drawing_is_the_runs_own_mandrel.par",
       "The DXF file run.mnd is this design's own output file: name another outline"},
      {"drawing_that_is_not_there.par", "DXF file not found: missing.dxf"},
      {"dwell_hold_radius_below_zero.par",
       "Error: Dwell Hold radius must be a number from 0 to 1000000"},
      {"shaft_radius_of_1e300.par", "Error: Shaft Radius must be a number from 0 to 1000000"},
      {"start_x_beyond_any_machine.par",
       "Error: Mandrel Start X must be a number from -1000000 to 1000000"},
      {"ends_before_wind_angle.par", "Error Reading .PAR file run.PAR"},
      {"blank_dwell_hold_radius.par", "Error: no value for Dwell Hold radius on line 21"},
      {"blank_dome_length.par", "Error: no value for Dome length on line 17"},
      {"drawing_name_longer_than_its_field.par",
       "Error: DXF File name on line 12 is longer than 30 characters"},
      {"letters_in_start_x.par", "Error Reading .PAR file run.PAR"},
      {"band_too_narrow_for_the_path_store.par",
       "Error: too many points for the fibre path store, widen the band or the arc"},
      {"dome_length_below_zero.par", "Error: Dome length must be a number from 0 to 1000000"},
      {"shaft_radius_below_zero.par", "Error: Shaft Radius must be a number from 0 to 1000000"},
      {"shaft_length_below_zero.par", "Error: Shaft Length must be a number from 0 to 1000000"},
      {"dome_sections_below_zero.par",
       "Error: No. Dome sections must be a whole number from 0 to 62"},
      {"dome_sections_beyond_the_mandrel_file.par",
       "Error: No. Dome sections must be a whole number from 0 to 62"},
      {"band_width_not_a_number.par",
       "Error: Band Width is no number: it must be a number above 0 and at most 1000000"},
      {"feed_override_not_a_number.par",
       "Error: End zone speed over-ride is no number: it must be a number from 0.01 to 2.0"},
      {"shaft_radius_beyond_the_outline.par",
       "Error: Shaft Radius must be below the section's nearest point to the axis, 30.000"},
      {"wind_angle_turning_on_the_shaft.par",
       "Error: at Wind Angle 12.000 the fibre does not turn on the dome: it reaches the shaft or "
       "runs back round the axis; the smallest wind angle that turns on the dome is 53.35"},
  };
  const std::filesystem::path bad = std::string(WYNDRA_TEST_DATA_DIR) + "/designs/spar/bad";
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(bad)) {
    const std::string name = entry.path().filename().string();
    ASSERT_TRUE(said.contains(name)) << name << " has no expected message";
    ++seen;
    host.text = platform::fake::FakeTextWindow();
    host.dialog_host.boxes.clear();
    ScratchFolder::write(folder / "run.PAR", ScratchFolder::read(entry.path()));
    session.program.design_file_name = "run.PAR";
    spar_low_angle_generate(session, 4);
    const bool in_box =
        !host.dialog_host.boxes.empty() && host.dialog_host.boxes.back().text == said.at(name);
    EXPECT_TRUE(wrote(said.at(name)) || in_box)
        << name << ::testing::PrintToString(host.text.lines());
    EXPECT_TRUE(wrote("Spar winding finished")) << name;
    EXPECT_FALSE(std::filesystem::exists(folder / "run.PAY")) << name;
    EXPECT_FALSE(std::filesystem::exists(folder / "run.MND")) << name;
  }
  EXPECT_EQ(seen, static_cast<int>(said.size()));
  // The feed over-ride is set back when it is out of range.
  EXPECT_EQ(shaped_designer_state(session).spar.end_zone_feed, 1.0);
}

// A value its field cannot take is refused with one line naming the field
// and the range the field takes (not a wider one), and saying so of a value
// that is no number; nothing is written. The end domes' sections are held to
// what the mandrel file has room for: 127 bands, of which the body and the
// two shafts take three, leave 62 for each dome.
TEST_F(SparGeneratorTest, AValueItsFieldCannotTakeIsRefusedNamingTheFieldAndItsRange) {
  const struct {
    int mode;
    int record;
    const char* value;
    const char* said;
  } cases[] = {
      {4, 18, "99999", "Error: No. Dome sections must be a whole number from 0 to 62"},
      {4, 18, "63", "Error: No. Dome sections must be a whole number from 0 to 62"},
      {4, 9, "nan",
       "Error: Band Width is no number: it must be a number above 0 and at most 1000000"},
      {4, 9, "-25", "Error: Band Width must be a number above 0 and at most 1000000"},
      {4, 4, "nan",
       "Error: Minimum arc length around Section is no number: it must be a number above 0 and at "
       "most 1000000"},
      {4, 11, "nan", "Error: Wind Angle is no number: it must be a number from 0 to below 90"},
      {4, 11, "90", "Error: Wind Angle must be a number from 0 to below 90"},
      {4, 17, "-inf", "Error: Dome length is no number: it must be a number from 0 to 1000000"},
      {4, 19, "nan", "Error: Shaft Radius is no number: it must be a number from 0 to 1000000"},
      {4, 21, "nan",
       "Error: Dwell Hold radius is no number: it must be a number from 0 to 1000000"},
      {4, 22, "nan",
       "Error: End zone speed over-ride is no number: it must be a number from 0.01 to 2.0"},
      {5, 19, "inf",
       "Error: Elliptal boss Dim B is no number: it must be a number from -1000000 to 1000000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " on line " + std::to_string(c.record));
    std::map<int, std::string> changed{{c.record, c.value}};
    if (c.mode == 5 && c.record != 18) changed[18] = "40";
    const std::string name = "field" + std::to_string(c.record) + "_" + c.value;
    EXPECT_EQ(run_fresh(name, par_text(changed), {}, c.mode), "");
    std::vector<std::string> errors;
    for (const auto& line : host.text.lines())
      if (line.starts_with("Error")) errors.push_back(line);
    EXPECT_EQ(errors, std::vector<std::string>{c.said});
    EXPECT_TRUE(wrote("Spar winding finished"));
    EXPECT_FALSE(std::filesystem::exists(folder / name / "run.MND"));
  }
  // The most sections the file holds room for are written.
  EXPECT_NE(run_fresh("sections62", par_text({{18, "62"}})), "");
  const auto mandrel = testing::text_lines(ScratchFolder::read(folder / "sections62" / "run.MND"));
  ASSERT_GE(mandrel.size(), 3u);
  EXPECT_EQ(std::stoi(mandrel[2]), 2 * 62 + 4);
}

// A run never reads its outline from the mandrel it is about to replace: the
// mandrel of the run before (outline and envelope) stays as it was.
// The boss of mode 5 takes only finite values of a size a machine winds.
TEST_F(SparGeneratorTest, ABossOfNoFiniteSizeIsRefused) {
  const struct {
    int record;
    const char* value;
    const char* line;
  } cases[] = {
      {23, "nan",
       "Error: Boss Rotation Angle is no number: it must be a number from -1000000 to 1000000"},
      {18, "1e300", "Error: Elliptal boss Dim A must be a number from -1000000 to 1000000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    host.text = platform::fake::FakeTextWindow();
    par({{c.record, c.value}, {18, c.record == 18 ? c.value : "40"}, {19, "20"}, {20, "150"}});
    spar_low_angle_generate(session, 5);
    EXPECT_TRUE(wrote(c.line));
    EXPECT_TRUE(wrote("Spar winding finished"));
    EXPECT_FALSE(std::filesystem::exists(folder / "run.PAY"));
    EXPECT_FALSE(std::filesystem::exists(folder / "run.MND"));
  }
}

TEST_F(SparGeneratorTest, TheOwnMandrelIsNoOutline) {
  std::filesystem::copy_file(folder / "spar_pair.mnd", folder / "run.mnd");
  const std::string before = ScratchFolder::read(folder / "run.mnd");
  par({{12, "run.mnd"}});
  spar_low_angle_generate(session, 4);
  EXPECT_TRUE(wrote("The DXF file run.mnd is this design's own output file: name another outline"));
  EXPECT_EQ(ScratchFolder::read(folder / "run.mnd"), before);
  EXPECT_FALSE(std::filesystem::exists(folder / "run.PAY"));
}

// An X,R mandrel file named as the outline is used as read: its rows are
// the outline, the element count it asks for is not needed (cancelled), and
// a section mandrel read by a run before it changes nothing.
TEST_F(SparGeneratorTest, AnXrOutlineIsUsedAsReadWithoutItsGrid) {
  const std::string xr =
      "XRDATA\n0\n4\n-20 -20 0 0\n20 -20 0 0\n20 20 0 0\n-20 20 0 0\n"
      "4\n-40 -40 0 0\n40 -40 0 0\n40 40 0 0\n-40 40 0 0\n";
  const double square[4][2] = {{-20, -20}, {20, -20}, {20, 20}, {-20, 20}};
  for (const bool pair_before : {false, true}) {
    SCOPED_TRACE(pair_before ? "after a section pair" : "fresh");
    if (pair_before) {
      ASSERT_FALSE(run_fresh("pair", par_text({})).empty());
    }
    session.mandrel.NOELEM = 0;
    std::vector<std::string> prompts;
    host.dialog_host.queue([&prompts](platform::Dialog& d) {
      prompts.push_back(d.at(1037).caption);
      d.user_click(platform::id_cancel);
    });
    take_first_pattern();
    const std::string here = pair_before ? "xr_after_pair" : "xr";
    EXPECT_FALSE(run_fresh(here, par_text({{12, "outline.mnd"}}), {{"outline.mnd", xr}}).empty());
    EXPECT_EQ(prompts, std::vector<std::string>{"Number of elements per/rev"});
    // The section mandrel written: one duct, its sections of four points,
    // the first outline at the start X (0) the square.
    const auto mandrel = testing::text_lines(ScratchFolder::read(folder / here / "run.MND"));
    ASSERT_GE(mandrel.size(), 4u);
    EXPECT_EQ(std::stoi(mandrel[3]), 4);
    int found = 0;
    for (const std::string& line : mandrel) {
      std::istringstream in(line);
      int k = 0;
      double x = 0, y = 0, z = 0;
      if (!(in >> k >> x >> y >> z) || x != 0 || k < 1 || k > 4) continue;
      EXPECT_NEAR(y, square[k - 1][0], 1e-6) << line;
      EXPECT_NEAR(z, square[k - 1][1], 1e-6) << line;
      ++found;
    }
    EXPECT_EQ(found, 4);
  }
}

// A clearance that needs an envelope the outline lacks: the run says why it
// stops, and claims no mandrel it does not leave.
TEST_F(SparGeneratorTest, AMissingEnvelopeClaimsNoMandrel) {
  ScratchFolder::write(folder / "single.mnd",
                       "SECTIONS\n   1\n   1\n   4\n"
                       "   1  0.0  0.0  30.0\n   2  0.0  30.0  0.0\n"
                       "   3  0.0  0.0 -30.0\n   4  0.0 -30.0  0.0\n");
  par({{12, "single.mnd"}, {14, "6"}});
  spar_low_angle_generate(session, 4);
  EXPECT_TRUE(wrote("No envelope data from dxf file"));
  const auto lines = host.text.lines();
  EXPECT_EQ(count_starting(lines, "Created Mandrel File"), 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "run.mnd"));
  EXPECT_FALSE(std::filesystem::exists(folder / "run.PAY"));
}

// A winding of more points than a payout holds (58 bands of passes of
// over a thousand points) is refused with its count, and leaves no file.
TEST_F(SparGeneratorTest, AWindingOverThePayoutLimitWritesNothing) {
  EXPECT_EQ(run_fresh("over", par_text({{4, "1"}, {9, "5"}})), "");
  const auto lines = host.text.lines();
  const auto said = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.starts_with("Too many payout points for the spar winding: ");
  });
  ASSERT_NE(said, lines.end());
  const long long count = std::stoll(said->substr(said->find(": ") + 2));
  EXPECT_GT(count, 99999);
  EXPECT_LT(count, 130000);
  EXPECT_TRUE(said->ends_with(" (at most 99999)"));
  EXPECT_TRUE(wrote("Spar winding finished"));
  EXPECT_EQ(count_starting(lines, "Created Mandrel File"), 0);
  EXPECT_FALSE(wrote("Payout files(s) created"));
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "over"))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"run.PAR", "spar_pair.mnd"}));
}

// A mandrel the run saves and then takes back with a payout that cannot be
// saved, or an outline that has no envelope, is never announced.
TEST_F(SparGeneratorTest, AMandrelTakenBackIsNotAnnounced) {
  par({});
  take_first_pattern();
  spar_low_angle_generate(session, 4);
  ASSERT_EQ(count_starting(host.text.lines(), "Created Mandrel File>>> "), 1);
  const std::string mandrel = ScratchFolder::read(folder / "run.MND");
  const std::string payout = ScratchFolder::read(folder / "run.PAY");

  // Room for the mandrel, not for the payout.
  host.text = platform::fake::FakeTextWindow();
  host.disk.fill_after(folder.str(), static_cast<long long>(mandrel.size()) + 4000);
  par({{17, "30"}});
  take_first_pattern();
  spar_low_angle_generate(session, 4);
  ASSERT_FALSE(host.dialog_host.boxes.empty());
  EXPECT_EQ(host.dialog_host.boxes.back().text, "Error writing to payout file run.PAY");
  EXPECT_EQ(count_starting(host.text.lines(), "Created Mandrel File"), 0);
  EXPECT_FALSE(wrote("Payout files(s) created"));
  EXPECT_EQ(ScratchFolder::read(folder / "run.MND"), mandrel);
  EXPECT_EQ(ScratchFolder::read(folder / "run.PAY"), payout);
  host.disk.fill_after(folder.str(), 1LL << 40);

  // A drawing of the section alone: the envelope clearance has nothing to
  // keep the eye on, and the drawing is refused before a mandrel is made.
  host.text = platform::fake::FakeTextWindow();
  std::string bare =
      ScratchFolder::read(std::string(WYNDRA_TEST_DATA_DIR) + "/mandrel/dxf/sec_snv_r12_slot.dxf");
  const std::size_t envelope = bare.rfind("POLYLINE", bare.find("\nSNV", bare.find("ENTITIES")));
  const std::size_t from = bare.rfind('\n', envelope - 2) + 1;
  const std::size_t to = bare.rfind('\n', bare.find("ENDSEC", envelope) - 2) + 1;
  bare.erase(from, to - from);
  ASSERT_EQ(bare.find("SNV", from), std::string::npos);
  ScratchFolder::write(folder / "bare.dxf", bare);
  par({{12, "bare.dxf"}, {14, "6"}});
  spar_low_angle_generate(session, 4);
  EXPECT_TRUE(wrote("Layers SEC  SNV are essential"));
  EXPECT_TRUE(wrote("Spar winding finished"));
  EXPECT_EQ(count_starting(host.text.lines(), "Created Mandrel File"), 0);
  EXPECT_EQ(ScratchFolder::read(folder / "run.MND"), mandrel);
  EXPECT_EQ(ScratchFolder::read(folder / "run.PAY"), payout);
}

using Point3 = std::array<double, 3>;

Point3 minus(const Point3& a, const Point3& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
double length(const Point3& v) {
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}
// The angle between two directions, degrees.
double turned(const Point3& u, const Point3& v) {
  const double c = (u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / (length(u) * length(v));
  return std::acos(std::clamp(c, -1.0, 1.0)) * 180 / M_PI;
}

// The angle a step turns round the spar axis, radians.
double around(const Point3& p, const Point3& q) {
  return std::remainder(std::atan2(q[1], q[2]) - std::atan2(p[1], p[2]), 2 * M_PI);
}

// The fibre runs on from each pass over the end dome and back into the next
// pass: each pass starts within one of its steps of where the turn came
// down, and the fibre goes round the axis the same way on both sides. On a
// round section it does so without a kink: at each end plane its
// direction, as the records write it, changes across the junction no more
// than twice as far as from one record to the next beside it (the dome
// bends the fibre most where it meets the section). On the others the
// geodesic comes down at an angle of its own, which the pass's wind angle
// takes up there. Whichever way the outline is numbered, and with the
// rotation box ticked or not.
TEST_F(SparGeneratorTest, EndDomeTurnsContinueThePassesWithoutAKink) {
  const std::string slot =
      ScratchFolder::read(std::string(WYNDRA_TEST_DATA_DIR) + "/mandrel/dxf/sec_snv_r12_slot.dxf");
  const struct {
    const char* name;
    std::map<int, std::string> records;
    std::map<std::string, std::string> files;
    bool round;
  } outlines[] = {
      {"circle", {{11, "20"}, {12, "circle.mnd"}}, {{"circle.mnd", circle_mandrel(30, 1)}}, true},
      {"circle_numbered_back",
       {{11, "20"}, {12, "circle.mnd"}},
       {{"circle.mnd", circle_mandrel(30, -1)}},
       true},
      {"pair", {}, {}, false},
      {"slot", {{11, "75"}, {12, "slot.dxf"}, {14, "6"}}, {{"slot.dxf", slot}}, false},
  };
  for (const auto& outline : outlines) {
    for (const char* box : {"+1", "-1"}) {
      SCOPED_TRACE(std::string(outline.name) + " rotation " + box);
      auto records = outline.records;
      records[16] = box;
      const std::string pay =
          run_fresh(std::string(outline.name) + box, par_text(records), outline.files);
      ASSERT_FALSE(pay.empty());
      const auto runs = testing::spar_turns_and_passes(pay);
      ASSERT_GE(runs.size(), 4u);
      for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& a = runs[i];
        const auto& b = runs[i + 1];
        ASSERT_GE(a.fibre.size(), 3u);
        ASSERT_GE(b.fibre.size(), 3u);
        const std::size_t n = a.fibre.size();
        // The written directions on either side of the junction, and how
        // far they turn from one record to the next beside it; the dome
        // bends the fibre most where it meets the section, so the step
        // across may turn up to twice as far.
        const Point3& before = a.direction[n - 1];
        const Point3& after = b.direction[0];
        const double step_turn =
            std::max(turned(a.direction[n - 2], before), turned(after, b.direction[1]));
        if (outline.round) {
          EXPECT_LE(turned(before, after), 2 * step_turn + 0.05);
        }
        // The fibre goes round the axis the same way on both sides.
        EXPECT_GT(around(a.fibre[n - 2], a.fibre[n - 1]) * around(b.fibre[0], b.fibre[1]), 0);
        // From a turn into a pass: the pass starts where the turn came
        // down, within one of the pass's steps.
        if (i % 2 == 0) {
          EXPECT_LE(length(minus(b.fibre[0], a.fibre[n - 1])), 1.01 * 20);
        }
      }
    }
  }
}

// The boss turn comes down from the boss onto the section where the next
// pass starts: the pass's first point lies within one of its steps of the
// turn's last, whichever way the outline is numbered and the mandrel turns.
TEST_F(SparGeneratorTest, BossTurnsLeadEachPassFromWhereTheyCameDown) {
  const struct {
    const char* name;
    std::map<int, std::string> records;
    std::map<std::string, std::string> files;
  } outlines[] = {
      {"circle", {{11, "20"}, {12, "circle.mnd"}}, {{"circle.mnd", circle_mandrel(30, 1)}}},
      {"circle_numbered_back",
       {{11, "20"}, {12, "circle.mnd"}},
       {{"circle.mnd", circle_mandrel(30, -1)}}},
      {"pair", {}, {}},
  };
  for (const auto& outline : outlines) {
    for (const char* box : {"+1", "-1"}) {
      SCOPED_TRACE(std::string(outline.name) + " rotation " + box);
      auto records = outline.records;
      records[16] = box;
      records[18] = "10";  // the boss's half-axes
      records[19] = "5";
      records[20] = "0";
      records[23] = "0";
      const std::string name = std::string("boss_") + outline.name + box;
      ASSERT_FALSE(run_fresh(name, par_text(records), outline.files, 5).empty());
      const PayoutFile pay = PayoutFile::read(folder / name / "run.PAY");
      const auto on_spar = [](const PayoutFile::Point& p) {
        return p.x >= -1e-6 && p.x <= 1000 + 1e-6;
      };
      const auto apart = [](const PayoutFile::Point& a, const PayoutFile::Point& b) {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                         (a.z - b.z) * (a.z - b.z));
      };
      int landings = 0;
      for (std::size_t i = 0; i + 2 < pay.fibre.size(); ++i) {
        // The turn's last point beyond the end plane, the pass's first on it.
        if (on_spar(pay.fibre[i]) || !on_spar(pay.fibre[i + 1])) continue;
        ++landings;
        EXPECT_LE(apart(pay.fibre[i], pay.fibre[i + 1]),
                  1.01 * apart(pay.fibre[i + 1], pay.fibre[i + 2]))
            << "pass starting at point " << i + 1;
      }
      EXPECT_GE(landings, 4);
    }
  }
}

// An outline numbered against growing theta, wound with the rotation box
// ticked (which once wound it unsoundly), keeps its fibre: every record's
// fibre point, direction and normal as written since the end turns follow
// the geodesic of the dome the mandrel file holds, kept in the data file
// (the eyes, which end the free spans, are not part of it).
TEST_F(SparGeneratorTest, AnOutlineNumberedBackWithTheBoxTickedKeepsItsFibre) {
  const std::string pay = run_fresh(
      "back", par_text({{3, "200"}, {7, "210"}, {11, "20"}, {12, "circle.mnd"}, {16, "1"}}),
      {{"circle.mnd", circle_mandrel(30, -1)}});
  ASSERT_FALSE(pay.empty());
  std::vector<std::string> fibre;
  std::istringstream in(pay);
  std::string line;
  while (std::getline(in, line) && !line.starts_with("ANR121") && !line.starts_with("ANR131")) {
  }
  while (std::getline(in, line)) {
    if (line.starts_with("ANR")) continue;
    fibre.push_back(line);
    std::getline(in, line);  // the eye
  }
  const auto kept = testing::text_lines(ScratchFolder::read(
      std::string(WYNDRA_TEST_DATA_DIR) + "/designs/spar/circle_back_ticked.fibre"));
  ASSERT_EQ(fibre.size(), kept.size());
  int off = 0;
  for (std::size_t i = 0; i < fibre.size(); ++i)
    if (fibre[i] != kept[i] && off++ < 5)
      ADD_FAILURE() << i << ": " << fibre[i] << " against " << kept[i];
}

// The mirror image of an outline (y negated) is numbered the other way
// round; wound with the same rotation box, it gives the mirror image of the
// winding.
TEST_F(SparGeneratorTest, AnOutlineNumberedTheOtherWayWindsTheMirrorImage) {
  for (const char* box : {"+1", "-1"}) {
    SCOPED_TRACE(box);
    const auto wound = [&](const std::string& name, int sense) {
      const std::string text =
          run_fresh(name + box, par_text({{11, "20"}, {12, "circle.mnd"}, {16, box}}),
                    {{"circle.mnd", circle_mandrel(30, sense)}});
      EXPECT_FALSE(text.empty());
      return PayoutFile::read(folder / (name + box) / "run.PAY");
    };
    const PayoutFile plus = wound("plus", 1);
    const PayoutFile minus = wound("minus", -1);
    ASSERT_EQ(plus.fibre.size(), minus.fibre.size());
    ASSERT_GT(plus.fibre.size(), 100u);
    const auto near = [](double a, double b) {
      return std::fabs(a - b) <= 2e-4 * std::max(std::fabs(a), 1.0);
    };
    int off = 0;
    for (std::size_t i = 0; i < plus.fibre.size(); ++i) {
      const auto& p = plus.fibre[i];
      const auto& m = minus.fibre[i];
      if (!(near(p.x, m.x) && near(p.y, -m.y) && near(p.z, m.z)) && off++ < 5)
        ADD_FAILURE() << i << ": " << p.x << " " << p.y << " " << p.z << " against " << m.x << " "
                      << m.y << " " << m.z;
    }
  }
}

// The payout holds the spar's own header keys only: the keys an earlier
// design left in the header table are not carried into it.
TEST_F(SparGeneratorTest, ThePayoutCarriesNoKeysOfAnEarlierDesign) {
  for (const char* line : {"$T_PAR_RADIUS=40", "$PAY-TYPE=17", "$MBD_WIND_ANG=45"})
    store_header_line(session, line, 1);
  par({});
  take_first_pattern();
  spar_low_angle_generate(session, 4);
  ASSERT_TRUE(wrote("Payout files(s) created"));
  std::vector<std::string> keys;
  for (const auto& line : testing::text_lines(ScratchFolder::read(folder / "run.PAY")))
    if (line.starts_with("$")) keys.push_back(line.substr(0, line.find('=')));
  EXPECT_EQ(keys, (std::vector<std::string>{"$PAY-VERSION", "$TOT-FIB-LEN", "$MASS-FIBRE",
                                            "$MASS-RESIN", "$MASS"}));
}

TEST_F(SparGeneratorTest, FilesThatCannotBeWound) {
  session.program.design_file_name = "none.PAR";
  spar_low_angle_generate(session, 4);
  ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
  EXPECT_EQ(host.dialog_host.boxes[0].text, "Error opening .PAR file none.PAR");
  EXPECT_TRUE(wrote("Spar winding finished"));

  host.text = platform::fake::FakeTextWindow();
  spar_low_angle_generate(session, 3);
  EXPECT_EQ(host.text.lines(),
            (std::vector<std::string>{"Spar winding started", "IOPT INVALID IN SPAR, la"}));
}

// The mandrel a drawing's outline is saved to while the drawing is read
// goes with a run that stops after it, and is not announced.
TEST_F(SparGeneratorTest, AMandrelFromADrawingTakenBackIsNotAnnounced) {
  ScratchFolder::write(
      folder / "slot.dxf",
      ScratchFolder::read(std::string(WYNDRA_TEST_DATA_DIR) + "/mandrel/dxf/sec_snv_r12_slot.dxf"));
  par({{11, "75"}, {12, "slot.dxf"}, {14, "6"}});
  click_next_dialog(platform::id_cancel);
  spar_low_angle_generate(session, 4);
  EXPECT_EQ(count_shown(kBandPatternDialog), 1);
  EXPECT_EQ(count_starting(host.text.lines(), "Created Mandrel File"), 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "run.mnd"));
  EXPECT_FALSE(std::filesystem::exists(folder / "run.PAY"));
}

TEST_F(SparGeneratorTest, ACancelledBandPatternKeepsNoFile) {
  par({});
  click_next_dialog(platform::id_cancel);
  spar_low_angle_generate(session, 4);
  EXPECT_EQ(count_shown(kBandPatternDialog), 1);
  EXPECT_FALSE(wrote("Spar winding finished"));
  EXPECT_FALSE(std::filesystem::exists(folder / "run.PAY"));
  EXPECT_FALSE(std::filesystem::exists(folder / "run.MND"));
}

TEST_F(SparGeneratorTest, ShortFileTakesDefaultsAndModeNamesInCapitals) {
  // Mode 5 without the boss rotation; the mandrel file named in capitals;
  // an unknown clearance mode falls back to a constant free length, until
  // the boss mode's own takes its place.
  std::filesystem::rename(folder / "spar_pair.mnd", folder / "SPAR_PAIR.MND");
  par({{11, "12"}, {12, "SPAR_PAIR.MND"}, {14, "3"}, {18, "40"}, {19, "20"}, {20, "150"}}, 22);
  take_first_pattern();
  spar_low_angle_generate(session, 5);
  EXPECT_TRUE(wrote("Spar winding finished"));
  EXPECT_TRUE(wrote("Boss parms 40.0 20.0 .0 12.0"));
  EXPECT_FALSE(wrote("Invalid clearance mode, const. fib. len assumed"));
  EXPECT_EQ(session.payout.emitter.settings.clearance_mode_word, 8);
  EXPECT_TRUE(std::filesystem::exists(folder / "run.PAY"));

  // In the end-plate mode the same unknown clearance mode is reported.
  host.text = platform::fake::FakeTextWindow();
  par({{12, "SPAR_PAIR.MND"}, {14, "3"}});
  take_first_pattern();
  spar_low_angle_generate(session, 4);
  EXPECT_TRUE(wrote("Invalid clearance mode, const. fib. len assumed"));
  const PayoutFile pay = PayoutFile::read(folder / "run.PAY");
  // A constant free length, the dwell hold radius, but where the eye is
  // held at the angle of the eye before: there it slid on along the line.
  for (std::size_t i = 0; i < pay.free_length.size(); ++i) {
    const double length = pay.free_length[i];
    if (i > 0 && length > 100 + 1e-3) {
      EXPECT_TRUE(
          testing::holds_angle_of(pay.eye[i - 1].y, pay.eye[i - 1].z, pay.eye[i].y, pay.eye[i].z))
          << i;
      EXPECT_LE(length, 200) << i;
    } else {
      EXPECT_NEAR(length, 100, 1e-3) << i;
    }
  }
}

TEST_F(SparGeneratorTest, ARotationOtherThanMinusOneWindsTheWayOfPlusOne) {
  // A rotation of 0 or 40 once left the outline walk standing on one point
  // for ever; the sheet reads every value but -1 as the + direction.
  const auto wound = [&](const std::string& rotation) {
    host.text = platform::fake::FakeTextWindow();
    par({{16, rotation}});
    take_first_pattern();
    spar_low_angle_generate(session, 4);
    EXPECT_TRUE(wrote("Payout files(s) created")) << rotation;
    return ScratchFolder::read(folder / "run.PAY");
  };
  const std::string plus = wound("1");
  EXPECT_NE(plus, wound("-1"));
  EXPECT_EQ(wound("40"), plus);
  EXPECT_EQ(wound("0"), plus);
}

TEST_F(SparGeneratorTest, SectionAndEnvelopeFromADrawing) {
  ScratchFolder::write(
      folder / "slot.dxf",
      ScratchFolder::read(std::string(WYNDRA_TEST_DATA_DIR) + "/mandrel/dxf/sec_snv_r12_slot.dxf"));
  par({{11, "75"}, {12, "slot.dxf"}, {14, "6"}});
  take_first_pattern();
  spar_low_angle_generate(session, 4);
  EXPECT_TRUE(wrote("Payout files(s) created"));
  EXPECT_TRUE(ScratchFolder::read(folder / "run.MND").starts_with("SECTION"));
  const PayoutFile pay = PayoutFile::read(folder / "run.PAY");
  EXPECT_EQ(pay.type, 32);
  ASSERT_FALSE(pay.eye.empty());
  // The eyes stay between the end planes, but where the fibre is on the
  // end dome beyond the spar's end on that side: its free span runs on
  // past the plane to the envelope.
  for (std::size_t i = 0; i < pay.eye.size(); ++i) {
    const double x = pay.eye[i].x;
    const double fibre_x = pay.fibre[i].x;
    EXPECT_TRUE(x < -10 - 1e-3 ? fibre_x < 0 : x > 1010 + 1e-3 ? fibre_x > 1000 : true) << i;
  }
}

}  // namespace
}  // namespace wyndra
