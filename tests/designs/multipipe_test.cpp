#include "../support/choice_buttons.h"
#include "designs/axisymmetric/multipipe_design.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "../post/post_run_fixture.h"
#include "../support/started_program.h"
#include "../support/text_lines.h"
#include "base/edit_format.h"
#include "design_bench.h"

namespace wyndra {
namespace {

using testing::text_lines;

using testing::DesignBench;
using testing::PayoutFile;
using testing::ScratchFolder;
using testing::StartedProgram;
namespace id = multipipe_id;

constexpr int kMultiPipeMenu = 307;
constexpr int kValueEntry = 1036;

// The axial length of a friction turn from angle a to the hoop.
double turn_fit(double a, double radius, double mu) {
  const double f = -0.8991425 * std::log(a) + 4.0664469;
  return (f * f - 0.00041929866230397503) * radius / mu;
}

class MultiPipeDialogTest : public ::testing::Test {
 protected:
  explicit MultiPipeDialogTest(std::string machine = {})
      : program({}, [&machine](const ScratchFolder& folder) {
          if (!machine.empty()) ScratchFolder::write(folder / "default.sm", machine);
        }) {
    std::filesystem::current_path(program.folder.path());
    program.clear_output();
  }
  MultiPipeDesign& pipe() { return program.session.designs.multipipe; }
  std::string read(const std::string& name) const {
    return ScratchFolder::read(program.folder / name);
  }
  PayoutFile payout(const std::string& name) const {
    return PayoutFile::read(program.folder / name);
  }
  // The pipe of the tests: radius 100, clearance 200, band 10 x 0.5, wound
  // from 0 over 500 with friction 0.2.
  static void type_header(platform::Dialog& d) {
    d.user_set_text(id::radius, "100");
    d.user_set_text(id::clearance, "200");
    d.user_set_text(id::band_width, "10");
    d.user_set_text(id::band_thickness, "0.5");
    d.user_set_text(id::start, "0");
    d.user_set_text(id::length, "500");
    d.user_set_text(id::friction, "0.2");
  }
  static int cell(int row, int column) {
    platform::fake::FakeHost host;
    Session session{host};
    return pw_get_rec_ids(session, row, column);
  }
  // Runs the dialog from the Formwiz menu with the script, then Exit.
  void run(std::function<void(platform::Dialog&)> script) {
    program.host.dialog_host.queue([script](platform::Dialog& d) {
      script(d);
      d.user_click(id::exit);
    });
    program.procedure.on_command(kMultiPipeMenu);
    EXPECT_TRUE(program.host.dialog_host.faults.empty());
  }

  StartedProgram program;
};

TEST_F(MultiPipeDialogTest, LayersWoundOneOverTheOtherAndListedInTheControlFile) {
  std::vector<std::string> hoop_row;
  program.host.files.queue((program.folder / "pipe7.par").string());
  run([&](platform::Dialog& d) {
    type_header(d);
    for (int i = 0; i < 3; ++i) d.user_click(id::add_layer);
    d.user_click(cell(1, kColumnHoop));
    EXPECT_FALSE(d.at(cell(1, kColumnAngle)).enabled);
    EXPECT_FALSE(d.at(cell(1, kColumnHelical)).checked);
    d.user_set_text(cell(1, kColumnRepeats), "3");
    d.user_set_text(cell(2, kColumnAngle), "45");
    d.user_set_text(cell(3, kColumnAngle), "60");
    d.user_click(id::calculate);
    for (int c : {kColumnAngle, kColumnCircuits, kColumnWaste})
      hoop_row.push_back(d.text(cell(1, c)));
    EXPECT_TRUE(d.at(id::generate_nc).enabled);
    d.user_set_text(id::radius, "101");  // a changed header asks for a new calculation
    EXPECT_FALSE(d.at(id::generate_nc).enabled);
  });

  // The hoop layer's angle and turn length came back into its row.
  const double angle = std::atan(2 * M_PI * 100 / 10) * 180 / M_PI;
  const double turns = 2 * turn_fit(angle, 100, 0.2) - 2 * turn_fit(90, 100, 0.2);
  EXPECT_EQ(hoop_row[0], format_real("(F0.3)", angle).value_or(""));
  EXPECT_EQ(hoop_row[1], "1");
  EXPECT_NEAR(pipe().pipe_layer_table[0].layer_waste_length, turns, 1e-9);

  const auto control = text_lines(read("pipe7.ctl"));
  ASSERT_EQ(control.size(), 2u + 4 * 3);
  EXPECT_EQ(control[0], " SPCTL");
  EXPECT_EQ(control[1], "   3");
  EXPECT_EQ((std::vector<std::string>{control[2], control[3], control[6], control[7], control[10],
                                      control[11], control[13]}),
            (std::vector<std::string>{"   1", "pipe701.pay", "   1", "pipe702.pay", "   1",
                                      "pipe703.pay", " 0"}));
  EXPECT_EQ(pipe().pipe_layer_table[2].layer_pay_name, "pipe703.pay");
  EXPECT_TRUE(read("pipe7.par").starts_with("MPIPE2 \n 3\n"));
  // Each saved file is named as what it is.
  const auto shown = program.lines();
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Control file saved as pipe7.ctl"), shown.end());
  for (const std::string& line : shown)
    EXPECT_FALSE(line.starts_with("Parameter file saved as pipe7.ctl")) << line;

  // Three hoop courses: 0, 500, 0, 500; the helical layers then start at
  // 500 and wind towards 0, each on the radius built up below it.
  const PayoutFile hoop = payout("pipe701.PAY");
  EXPECT_EQ(hoop.type, 30);
  EXPECT_NEAR(hoop.fibre.back().x, 500, 1e-3);
  EXPECT_EQ(hoop.vars.at("$PW-MANDREL-RAD="), "   100.000");
  const PayoutFile second = payout("pipe702.PAY");
  EXPECT_EQ(second.type, 23);
  EXPECT_EQ(second.vars.at("$PW-START-POS="), "   500.000");
  EXPECT_EQ(second.vars.at("$PW-MANDREL-RAD="), "   101.500");
  EXPECT_EQ(second.vars.at("$PW-WIND-LAYER-NO="), "     2");
  EXPECT_EQ(payout("pipe703.PAY").vars.at("$PW-MANDREL-RAD="), "   102.500");
  EXPECT_FALSE(std::filesystem::exists(program.folder / "pipe702J.PAY"));
}

// Each Calculate saves the parameter file with the layers it describes: ten
// of them leave the files of the last, and no hidden or temporary file.
TEST_F(MultiPipeDialogTest, TenCalculationsLeaveNoHiddenFile) {
  program.host.files.queue((program.folder / "ten.par").string());
  run([&](platform::Dialog& d) {
    type_header(d);
    d.user_click(id::add_layer);
    for (int i = 0; i < 10; ++i) {
      d.user_set_text(cell(1, kColumnAngle), std::to_string(50 + i));
      d.user_click(id::calculate);
      EXPECT_TRUE(d.at(id::generate_nc).enabled) << i;
    }
  });
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(program.folder.path()))
    names.push_back(entry.path().filename().string());
  for (const std::string& name : names)
    EXPECT_FALSE(name.starts_with(".") || name.find("wyndra-") != std::string::npos) << name;
  for (const char* file : {"ten.par", "ten.ctl", "ten01.PAY", "ten01.MND"})
    EXPECT_NE(std::find(names.begin(), names.end(), file), names.end()) << file;
  EXPECT_NEAR(pipe().pipe_layer_table[0].layer_wind_angle, 59, 1e-12);
  // The file holds the last calculation.
  EXPECT_NE(read("ten.par").find("\n 59.000000000000000\n"), std::string::npos) << read("ten.par");
}

TEST_F(MultiPipeDialogTest, ConstantGoodLengthCentresTheSameGoodLengthOnThePipe) {
  program.host.files.queue((program.folder / "good.par").string());
  run([&](platform::Dialog& d) {
    type_header(d);
    d.user_click(id::good_length);
    d.user_click(id::add_layer);
    d.user_click(id::add_layer);
    d.user_set_text(cell(1, kColumnAngle), "60");
    d.user_click(cell(2, kColumnHoop));
    d.user_click(id::calculate);
  });
  const PipeLayer& helical = pipe().pipe_layer_table[0];
  const PipeLayer& hoop = pipe().pipe_layer_table[1];
  ASSERT_GT(helical.layer_waste_length, hoop.layer_waste_length);
  EXPECT_DOUBLE_EQ(helical.layer_total_length, 500);
  EXPECT_DOUBLE_EQ(helical.layer_min_position, 0);
  EXPECT_NEAR(hoop.layer_total_length - hoop.layer_waste_length, 500 - helical.layer_waste_length,
              1e-9);
  EXPECT_DOUBLE_EQ(hoop.layer_min_position, (500 - hoop.layer_total_length) / 2);
  // The hoop layer starts inside the helical one's end: a join leads to it.
  EXPECT_TRUE(std::filesystem::exists(program.folder / "good02J.PAY"));
  const auto control = text_lines(read("good.ctl"));
  ASSERT_GE(control.size(), 2u + 4 * 3);
  EXPECT_EQ(control[1], "   3");
  EXPECT_EQ(control[7], "good02J.pay");
  EXPECT_EQ(control[11], "good02.pay");
}

// With a constant good length a calculation winds the layers twice; a disk
// that fills during the second winding leaves every file of the calculation
// before, the parameter file among them, and adds none.
TEST_F(MultiPipeDialogTest, ConstantGoodLengthRunsStandOrFallTogether) {
  program.host.files.queue((program.folder / "good.par").string());
  std::map<std::string, std::string> before;
  run([&](platform::Dialog& d) {
    type_header(d);
    d.user_click(id::good_length);
    d.user_click(id::add_layer);
    d.user_click(id::add_layer);
    d.user_set_text(cell(1, kColumnAngle), "60");
    d.user_click(cell(2, kColumnHoop));
    d.user_click(id::calculate);
    long long written = 0;
    for (const auto& entry : std::filesystem::directory_iterator(program.folder.path())) {
      const std::string name = entry.path().filename().string();
      before[name] = read(name);
      if (name.ends_with(".PAY") || name.ends_with(".ctl")) written += entry.file_size();
    }
    // Room for one winding of the layers, not for two.
    program.host.disk.fill_after(program.folder.str(), written * 3 / 2);
    d.user_set_text(id::radius, "150");
    program.host.dialog_host.boxes.clear();
    d.user_click(id::calculate);
  });
  ASSERT_TRUE(before.count("good01.PAY"));
  ASSERT_TRUE(before.count("good.par"));
  std::vector<std::string> boxes;
  for (const auto& box : program.host.dialog_host.boxes) boxes.push_back(box.text);
  EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Data *Not* saved"), boxes.end());
  for (const auto& [name, text] : before) {
    if (name == "wyndra.log") continue;
    EXPECT_EQ(read(name), text) << name;
  }
  for (const auto& entry : std::filesystem::directory_iterator(program.folder.path()))
    EXPECT_TRUE(before.count(entry.path().filename().string()))
        << "new file " << entry.path().filename();
}

TEST_F(MultiPipeDialogTest, LayersAddedInsertedAndDeleted) {
  std::vector<std::string> seen;
  run([&](platform::Dialog& d) {
    type_header(d);
    for (int i = 0; i < 3; ++i) d.user_click(id::add_layer);
    d.user_set_text(cell(3, kColumnRepeats), "7");
    // Delete layer 2: layer 3 moves up, row 3 is left blank and greyed.
    program.host.dialog_host.queue([](platform::Dialog& v) {
      v.user_set_text(kValueEntry, "2");
      v.user_click(platform::id_ok);
    });
    d.user_click(id::delete_layer);
    seen.push_back(d.text(cell(2, kColumnRepeats)));
    seen.push_back(d.text(cell(3, kColumnRepeats)));
    EXPECT_FALSE(d.at(cell(3, kColumnRepeats)).enabled);
    // A cancelled prompt changes nothing.
    program.host.dialog_host.queue([](platform::Dialog& v) { v.user_click(platform::id_cancel); });
    d.user_click(id::insert_layer);
    EXPECT_EQ(pipe().pipe_layer_count, 2);
    while (d.at(id::add_layer).enabled) d.user_click(id::add_layer);
    EXPECT_EQ(pipe().pipe_layer_count, 10);
    EXPECT_FALSE(d.at(id::insert_layer).enabled);
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"7", " "}));
}

TEST_F(MultiPipeDialogTest, OpenedFileShowsItsLayersTimesAndTotals) {
  ScratchFolder::write(
      program.folder / "old.par",
      ScratchFolder::read(std::string(WYNDRA_TEST_DATA_DIR) + "/designs/mpipe2.par"));
  program.host.files.queue((program.folder / "old.par").string());
  std::vector<std::string> shown;
  run([&](platform::Dialog& d) {
    d.user_click(id::open);
    for (int box : {cell(1, kColumnWindTime), cell(2, kColumnWindTime), cell(1, kColumnGood),
                    id::final_thickness, id::wind_time, id::final_diameter})
      shown.push_back(d.text(box));
    EXPECT_TRUE(d.checked(cell(2, kColumnHoop)));
    EXPECT_FALSE(d.at(cell(2, kColumnAngle)).enabled);
  });
  // A helical layer counts twice in the thickness; times above 9999.999
  // show in engineering notation.
  EXPECT_EQ(shown, (std::vector<std::string>{"12.0E+03", "9000.0", "380.0", "4.500", "21.0E+03",
                                             "209.0"}));
  EXPECT_EQ(pipe().pipe_point_spacing, 5);
  EXPECT_EQ(pipe().pipe_job_name, "old");
}

// A radius of 0.0005 in a file is shown as it is and refused by its label,
// not taken for the 0.001 that three decimals show.
TEST_F(MultiPipeDialogTest, AFilesRadiusIsReadBackAsItGaveIt) {
  std::string text = ScratchFolder::read(std::string(WYNDRA_TEST_DATA_DIR) + "/designs/mpipe2.par");
  text.replace(text.find("\n 100\n"), 6, "\n 0.0005\n");
  ScratchFolder::write(program.folder / "tiny.par", text);
  program.host.files.queue((program.folder / "tiny.par").string());
  std::string shown;
  run([&](platform::Dialog& d) {
    d.user_click(id::open);
    shown = d.text(id::radius);
    d.user_click(id::calculate);
  });
  EXPECT_EQ(shown, "0.0005");
  ASSERT_FALSE(program.host.dialog_host.boxes.empty());
  EXPECT_TRUE(
      program.host.dialog_host.boxes.back().text.starts_with("Value error: Cylinder Radius"))
      << program.host.dialog_host.boxes.back().text;
  EXPECT_FALSE(std::filesystem::exists(program.folder / "tiny.PAY"));
}

// A layer's angle and cover from a file are wound and saved as the file gave
// them, not as the row's three and one decimals show them.
TEST_F(MultiPipeDialogTest, AFilesLayerValuesAreWoundAsItGaveThem) {
  std::string text = ScratchFolder::read(std::string(WYNDRA_TEST_DATA_DIR) + "/designs/mpipe2.par");
  text.replace(text.find("hl\n 3\n 45\n"), 11, "hl\n 3\n 45.0004\n");
  text.replace(text.find("hp\n 3\n 89\n 100\n"), 16, "hp\n 3\n 89\n 33.33\n");
  ScratchFolder::write(program.folder / "fine.par", text);
  program.host.files.queue((program.folder / "fine.par").string());
  run([&](platform::Dialog& d) {
    d.user_click(id::open);
    d.user_click(id::calculate);
    EXPECT_TRUE(d.at(id::generate_nc).enabled);
  });
  EXPECT_EQ(pipe().pipe_layer_table[0].layer_wind_angle, 45.0004);
  EXPECT_EQ(pipe().pipe_layer_table[1].layer_cover_percent, 33.33);
  // The hoop's band is the material's over its cover: 10 / 0.3333.
  EXPECT_EQ(payout("fine02.PAY").vars.at("$BANDWIDTH="),
            format_real("(f10.3)", 10 / 0.3333).value_or(""));
  // The saved records read back as the file's values.
  const auto saved = text_lines(read("fine.par"));
  const auto holds = [&saved](double value) {
    return std::any_of(saved.begin(), saved.end(), [value](const std::string& line) {
      // Read as the file writes it, whatever the test's locale.
      const std::size_t first = line.find_first_not_of(' ');
      double read = 0;
      return first != std::string::npos && line.find('.') != std::string::npos &&
             std::from_chars(line.data() + first, line.data() + line.size(), read).ec ==
                 std::errc() &&
             read == value;
    });
  };
  EXPECT_TRUE(holds(45.0004)) << read("fine.par");
  EXPECT_TRUE(holds(33.33)) << read("fine.par");
}

TEST_F(MultiPipeDialogTest, EarlierFormIsConvertedOnlyWhenAsked) {
  ScratchFolder::write(
      program.folder / "v1.par",
      ScratchFolder::read(std::string(WYNDRA_TEST_DATA_DIR) + "/designs/mpipe1.par"));
  for (int answer : {testing::kNoButton, testing::kYesButton}) {
    SCOPED_TRACE(answer);
    program.host.files.queue((program.folder / "v1.par").string());
    run([&](platform::Dialog& d) {
      program.host.dialog_host.queue([answer](platform::Dialog& q) { q.user_click(answer); });
      d.user_click(id::open);
    });
    EXPECT_EQ(pipe().pipe_layer_count, answer == testing::kYesButton ? 1 : 0);
  }
  const PipeLayer& layer = pipe().pipe_layer_table[0];
  EXPECT_EQ(layer.layer_total_length, 800);
  EXPECT_EQ(layer.layer_min_position, -50);
  EXPECT_EQ(pipe().constant_good_length, 0);
  EXPECT_EQ(pipe().pipe_job_name, "v1");
}

// Generation without the dialog: one design record, hand made.
class MultiPipeGenerateTest : public DesignBench {
 protected:
  MultiPipeGenerateTest() {
    MultiPipeDesign& p = session.designs.multipipe;
    p.pipe_mandrel_radius = 1000;
    p.pipe_clearance_radius = 1200;
    p.pipe_band_width = 10;
    p.pipe_band_thickness = 0.5;
    p.pipe_point_spacing = 12;
    p.pipe_friction = 1.0;
    p.pipe_rotation_direction = 1;
    p.pipe_layer_count = 2;
    for (PipeLayer& layer : p.pipe_layer_table) {
      layer.layer_kind = "hl";
      layer.layer_repeats = 1;
      layer.layer_wind_angle = 45;
      layer.layer_cover_percent = 100;
      layer.layer_feed_rate = 1000;
      layer.layer_total_length = 2000;
    }
  }
  MultiPipeDesign& pipe() { return session.designs.multipipe; }
};

TEST_F(MultiPipeGenerateTest, ALayerStartingElsewhereIsJoinedToTheOneBefore) {
  for (double gap : {40.0, 100.0}) {
    SCOPED_TRACE(gap);
    pipe().pipe_layer_table[1].layer_min_position = gap;
    ASSERT_EQ(multilayer_pipe_generate(session, "pipe7"), 0);
    const auto control = text_lines(ScratchFolder::read(folder / "pipe7.ctl"));
    if (gap < 50) {
      EXPECT_EQ(control[1], "   2");
      continue;
    }
    ASSERT_EQ(control.size(), 2u + 4 * 3);
    EXPECT_EQ(control[1], "   3");
    EXPECT_EQ(control[7], "pipe702J.pay");
    EXPECT_EQ(control[11], "pipe702.pay");
    const PayoutFile join = PayoutFile::read(folder / "pipe702J.PAY");
    EXPECT_EQ(join.type, 27);
    EXPECT_NEAR(join.fibre.front().x, 0, 1e-6);
    EXPECT_NEAR(join.fibre.back().x, 100, 1e-2);
  }
}

TEST_F(MultiPipeGenerateTest, TwelveDegreeLayersTurnWithFrictionHalf) {
  pipe().pipe_layer_count = 1;
  pipe().pipe_layer_table[0].layer_wind_angle = 12.05;
  pipe().pipe_layer_table[0].layer_total_length = 20000;
  multilayer_pipe_generate(session, "low");
  EXPECT_NEAR(pipe().pipe_layer_table[0].layer_waste_length, 2 * turn_fit(12.05, 1000, 0.5), 1e-6);
}

// A layer that fails ends the run: nothing after it is wound, and no
// control file names a payout the run did not write.
TEST_F(MultiPipeGenerateTest, AFailedLayerEndsTheRunWithoutAControlFile) {
  pipe().pipe_layer_table[0].layer_kind = "hp";
  pipe().pipe_layer_table[0].layer_repeats = 120;  // more courses than a hoop layer holds
  EXPECT_EQ(multilayer_pipe_generate(session, "bad"), -1);
  EXPECT_TRUE(wrote("Value error: Number of Repeats: Value out of range 0 : 99"));
  EXPECT_TRUE(files().empty());

  // A hoop layer whose positions lie closer than its turns: message 92, and
  // the good layer after it is not wound.
  pipe().pipe_layer_table[0].layer_repeats = 1;
  pipe().pipe_layer_table[0].layer_total_length = 0;
  host.dialog_host.boxes.clear();
  EXPECT_EQ(multilayer_pipe_generate(session, "pipe9"), -1);
  ASSERT_FALSE(host.dialog_host.boxes.empty());
  EXPECT_EQ(host.dialog_host.boxes.front().text, "X Positions Closer Than Turn Length");
  EXPECT_TRUE(files().empty());

  // A band wider than a circuit advances round the pipe: no circuit, no
  // pattern, refused by its field's name, and no payout of no passes.
  pipe().pipe_layer_count = 1;
  pipe().pipe_mandrel_radius = 0.005;
  pipe().pipe_layer_table[0].layer_kind = "hl";
  pipe().pipe_layer_table[0].layer_wind_angle = 45;
  host.dialog_host.boxes.clear();
  EXPECT_EQ(multilayer_pipe_generate(session, "thin"), -1);
  ASSERT_FALSE(host.dialog_host.boxes.empty());
  EXPECT_EQ(host.dialog_host.boxes.front().text,
            "Fibre Band Width: 10.000 is too wide for one circuit on radius .005 at 45.00 degrees");
  EXPECT_TRUE(files().empty());
  pipe().pipe_layer_count = 2;
  pipe().pipe_mandrel_radius = 1000;

  // No cover: refused by its field's name.
  pipe().pipe_layer_table[0].layer_total_length = 2000;
  pipe().pipe_layer_table[0].layer_cover_percent = 0;
  EXPECT_EQ(multilayer_pipe_generate(session, "bad"), -1);
  EXPECT_TRUE(wrote("Value error: % Cover Factor: Value out of range, above 0 up to 1000"));
  EXPECT_TRUE(files().empty());
}

// The whole pipe to one NC program on the test machine; the post-processor
// hands each layer's wind time back into its row.
class MultiPipeNcTest : public MultiPipeDialogTest {
 protected:
  MultiPipeNcTest() : MultiPipeDialogTest(testing::gcode_machine()) {}
};

// Calculated once, then again with a larger radius and a layer of no
// cover: the second run ends with a message, saves nothing, leaves the
// first run's files as they were, and makes no NC program.
TEST_F(MultiPipeNcTest, AFailedRunKeepsTheRunBeforeAndMakesNoNcProgram) {
  ASSERT_EQ(program.start_status, 0);
  program.host.files.queue((program.folder / "nc.par").string());
  std::map<std::string, std::string> before;
  bool nc_enabled = true;
  run([&](platform::Dialog& d) {
    type_header(d);
    d.user_click(id::add_layer);
    d.user_click(id::add_layer);
    d.user_click(cell(1, kColumnHoop));
    d.user_set_text(cell(2, kColumnAngle), "60");
    d.user_click(id::calculate);
    for (const auto& entry : std::filesystem::directory_iterator(program.folder.path()))
      before[entry.path().filename().string()] = read(entry.path().filename().string());
    d.user_set_text(id::radius, "150");
    d.user_set_text(cell(1, kColumnCover), "0");
    program.host.dialog_host.boxes.clear();
    d.user_click(id::calculate);
    nc_enabled = d.at(id::generate_nc).enabled;
    d.user_click(id::generate_nc);
  });
  ASSERT_TRUE(before.count("nc01.PAY"));
  ASSERT_TRUE(before.count("nc.par"));
  EXPECT_FALSE(nc_enabled);
  std::vector<std::string> boxes;
  for (const auto& box : program.host.dialog_host.boxes) boxes.push_back(box.text);
  EXPECT_NE(std::find(boxes.begin(), boxes.end(),
                      "Value error: % Cover Factor: Value out of range, above 0 up to 1000"),
            boxes.end());
  EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Data *Not* saved"), boxes.end());
  for (const auto& [name, text] : before) {
    if (name == "wyndra.log") continue;
    EXPECT_EQ(read(name), text) << name;
  }
  for (const auto& entry : std::filesystem::directory_iterator(program.folder.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(before.count(name)) << "new file " << name;
  }
  EXPECT_TRUE(program.session.post.run.items.empty());
}

TEST_F(MultiPipeNcTest, GenerateNcDataFillsTheWindTimes) {
  ASSERT_EQ(program.start_status, 0);
  program.host.files.queue((program.folder / "nc.par").string());
  std::vector<std::string> times;
  run([&](platform::Dialog& d) {
    type_header(d);
    d.user_click(id::add_layer);
    d.user_click(id::add_layer);
    d.user_click(cell(1, kColumnHoop));
    d.user_set_text(cell(2, kColumnAngle), "60");
    d.user_click(id::calculate);
    // The machine positions of the run, then no editor.
    program.host.dialog_host.queue([](platform::Dialog& s) { s.user_click(platform::id_ok); });
    program.host.dialog_host.queue([](platform::Dialog& q) { q.user_click(testing::kNoButton); });
    d.user_click(id::generate_nc);
    for (int box : {cell(1, kColumnWindTime), cell(2, kColumnWindTime), id::wind_time})
      times.push_back(d.text(box));
  });
  const auto& run_items = program.session.post.run.items;
  ASSERT_EQ(run_items.size(), 2u);
  for (int k = 0; k < 2; ++k) {
    EXPECT_GT(pipe().pipe_layer_table[k].layer_wind_time, 0);
    EXPECT_EQ(pipe().pipe_layer_table[k].layer_wind_time, run_items[k].winding_time);
  }
  EXPECT_EQ(pipe().pipe_total_wind_time, run_items[0].winding_time + run_items[1].winding_time);
  EXPECT_NE(times[0], "0.0");
  EXPECT_TRUE(program.host.dialog_host.boxes.empty());
  EXPECT_TRUE(std::filesystem::exists(program.folder / "NC.PRG") ||
              std::filesystem::exists(program.folder / "nc.PRG"));
}

}  // namespace
}  // namespace wyndra
