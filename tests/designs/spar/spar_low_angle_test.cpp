#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "../../support/started_program.h"
#include "../../support/text_lines.h"
#include "../design_bench.h"
#include "designs/shaped/shaped_designer_state.h"
#include "designs/shaped/spar/spar_dialogs.h"
#include "graphics/graphics_commands.h"
#include "shell/main_window_procedure.h"

namespace wyndra {
namespace {

using testing::DesignBench;
using testing::PayoutFile;
using testing::ScratchFolder;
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

// Distance of (y, z) from the closed polygon.
double off_polygon(const std::vector<std::array<double, 2>>& p, double y, double z) {
  double best = 1e300;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const auto& a = p[i];
    const auto& b = p[(i + 1) % p.size()];
    const double dy = b[0] - a[0];
    const double dz = b[1] - a[1];
    const double t =
        std::clamp(((y - a[0]) * dy + (z - a[1]) * dz) / (dy * dy + dz * dz), 0.0, 1.0);
    best = std::min(best, std::hypot(y - a[0] - t * dy, z - a[1] - t * dz));
  }
  return best;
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
  // band pattern taken.
  void calculate(int button, const std::map<int, std::string>& fields) {
    program.host.dialog_host.queue([button](platform::Dialog& d) { d.user_click(button); });
    program.host.dialog_host.queue([this, fields](platform::Dialog& d) {
      for (const auto& [box, text] : fields) d.user_set_text(box, text);
      program.host.files.queue((program.folder / "job.par").string());
      d.user_click(id::calculate);
    });
    program.host.dialog_host.queue([](platform::Dialog& d) {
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

TEST_F(SparMenuTest, EndDomeWindingFromTheSheet) {
  auto fields = common();
  fields[id::dome_sections] = "3";
  fields[id::shaft_radius] = "10";
  fields[id::shaft_length] = "20";
  fields[id::speed_override] = "0.8";
  calculate(id::low_angle_end_plate, fields);
  EXPECT_TRUE(program.host.dialog_host.faults.empty());
  ASSERT_TRUE(program.wrote("Spar winding finished"));
  EXPECT_TRUE(program.wrote("Payout files(s) created"));
  EXPECT_TRUE(program.wrote("Number of bands = 12"));

  // A section mandrel closed at both ends by three sections.
  const auto mandrel = testing::text_lines(ScratchFolder::read(program.folder / "job.MND"));
  ASSERT_GE(mandrel.size(), 4u);
  EXPECT_TRUE(mandrel[0].starts_with("SECTION"));
  EXPECT_EQ(std::stoi(mandrel[2]), 2 * 3 + 4);

  const PayoutFile pay = PayoutFile::read(program.folder / "job.PAY");
  EXPECT_EQ(pay.type, 32);
  const int bands = 12;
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
      if (off_polygon(section, p.y, p.z) < 2e-3) ++on_section;
    } else {
      EXPECT_LE(std::min(std::fabs(p.x), std::fabs(p.x - 1000)), 40 + 1e-6) << i;
    }
    // The eye on the envelope, or held on an end plane.
    const auto& e = pay.eye[i];
    const bool on_plane = std::fabs(e.x + 10) < 1e-3 || std::fabs(e.x - 1010) < 1e-3;
    EXPECT_TRUE(on_plane || off_polygon(envelope, e.y, e.z) < 1e-2) << i;
  }
  EXPECT_GT(on_section, 2 * bands * 40);
  // The result is shown.
  EXPECT_EQ(program.session.program.payout_file_name, "job.PAY");
}

// What the winding view shows: the store it loaded and the first frame it
// paints, item by item.
struct ShownView {
  std::vector<Vec3> slots;
  Vec3 start_dir{};
  int path_count = 0;
  int count = 0;
  std::vector<std::string> frame;
};

ShownView shown_view(StartedProgram& program) {
  auto& canvas = program.host.window.canvas();
  canvas.clear();
  paint_main_window(program.session);
  ShownView v;
  const PayoutState& store = program.session.payout;
  v.path_count = store.path_count;
  v.count = store.circuit_table[1].count;
  v.start_dir = store.circuit_start_dir[1];
  for (int s = 1; s <= v.count; ++s) {
    v.slots.push_back(store.path_xyz[s]);
    v.slots.push_back(store.path_normal[s]);
  }
  for (const auto& item : canvas.items()) {
    std::string text = std::to_string(static_cast<int>(item.kind)) + " " +
                       std::to_string(item.pen) + " " + item.text;
    for (const auto& p : item.points) text += " " + std::to_string(p.x) + "," + std::to_string(p.y);
    v.frame.push_back(text);
  }
  return v;
}

// The view after the winding takes the points it wrote from memory: what it
// shows is what viewing the file shows, to the last bit.
TEST_F(SparMenuTest, TheViewAfterTheWindingShowsWhatTheFileHolds) {
  auto fields = common();
  fields[id::dome_sections] = "3";
  fields[id::shaft_radius] = "10";
  fields[id::shaft_length] = "20";
  calculate(id::low_angle_end_plate, fields);
  ASSERT_TRUE(program.wrote("Spar winding finished"));
  const ShownView from_memory = shown_view(program);
  ASSERT_GT(from_memory.count, 2 * 12 * 40);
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
    std::vector<std::string> lines{"SPAR2", "0",   "1000", "20",       "-10", "0.0",
                                   "1010",  "0.0", "25",   "0.0",      "12",  "spar_pair.mnd",
                                   "200.0", "0",   "0.0",  "-1",       "40",  "0",
                                   "0.0",   "0.0", "100",  "   1.000", " "};
    for (const auto& [record, text] : changed) lines[static_cast<std::size_t>(record - 1)] = text;
    std::string text;
    for (std::size_t i = 0; i < records; ++i) text += lines[i] + "\n";
    ScratchFolder::write(folder / "run.PAR", text);
    session.program.design_file_name = "run.PAR";
  }
};

// Every file of the bad-input folder is refused with its message, and no
// mandrel or payout file is left.
TEST_F(SparGeneratorTest, BadFilesAreRefusedWithTheirMessage) {
  const std::map<std::string, std::string> said{
      {"feed_override_above_two.par", "Error: 0.01>end feed over-ride> 2.0, value 1.0 set"},
      {"start_before_end_plane_1.par",
       "Error: end plane 1< xstart < xfinish < end plane 2 , not true"},
      {"zero_arc_step.par", "Error: Minimum arc length around Section must be above 0"},
      {"zero_band_width.par", "Error: Band Width must be above 0"},
      {"hoop_wind_angle.par", "Error: 0 <= Wind Angle < 90, not true"},
      {"drawing_in_another_folder.par", "DXF file name is not a bare name: ..\\sec.dxf"},
      {"ends_before_wind_angle.par", "Error Reading .PAR file"},
      {"letters_in_start_x.par", "Error Reading .PAR file"},
      {"band_too_narrow_for_the_path_store.par",
       "Error: too many points for the fibre path store, widen the band or the arc"},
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
    EXPECT_TRUE(wrote(said.at(name)) || in_box) << name;
    EXPECT_TRUE(wrote("Spar winding finished")) << name;
    EXPECT_FALSE(std::filesystem::exists(folder / "run.PAY")) << name;
    EXPECT_FALSE(std::filesystem::exists(folder / "run.MND")) << name;
  }
  EXPECT_EQ(seen, static_cast<int>(said.size()));
  // The feed over-ride is set back when it is out of range.
  EXPECT_EQ(shaped_designer_state(session).spar.end_zone_feed, 1.0);
}

TEST_F(SparGeneratorTest, FilesThatCannotBeWound) {
  session.program.design_file_name = "none.PAR";
  spar_low_angle_generate(session, 4);
  ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
  EXPECT_EQ(host.dialog_host.boxes[0].text, "Error opening .PAR file");
  EXPECT_TRUE(wrote("Spar winding finished"));

  host.text = platform::fake::FakeTextWindow();
  spar_low_angle_generate(session, 3);
  EXPECT_EQ(host.text.lines(),
            (std::vector<std::string>{"Spar winding started", "IOPT INVALID IN SPAR, la"}));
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
  par({{12, "SPAR_PAIR.MND"}, {14, "3"}, {18, "40"}, {19, "20"}, {20, "150"}}, 22);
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
  // A constant free length: the dwell hold radius.
  for (double length : pay.free_length) EXPECT_NEAR(length, 100, 1e-3);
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
  par({{12, "slot.dxf"}, {14, "6"}});
  take_first_pattern();
  spar_low_angle_generate(session, 4);
  EXPECT_TRUE(wrote("Payout files(s) created"));
  EXPECT_TRUE(ScratchFolder::read(folder / "run.MND").starts_with("SECTION"));
  const PayoutFile pay = PayoutFile::read(folder / "run.PAY");
  EXPECT_EQ(pay.type, 32);
  ASSERT_FALSE(pay.eye.empty());
  // The eyes stay between the end planes, but where the fibre runs round
  // a polar opening, square to the axis, and cannot reach a plane.
  for (std::size_t i = 0; i < pay.eye.size(); ++i) {
    const double x = pay.eye[i].x;
    EXPECT_TRUE((x >= -10 - 1e-3 && x <= 1010 + 1e-3) || std::fabs(x - pay.fibre[i].x) < 1e-3) << i;
  }
}

}  // namespace
}  // namespace wyndra
