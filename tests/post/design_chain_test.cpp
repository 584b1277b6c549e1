// Every designer down the whole chain as a user meets it: the part designed
// through the program's own commands in a folder of its own, its payout (or
// control file) post-processed with the machine configuration that ships,
// the NC program replayed by the tests' own winder and held, point by point,
// to what the payout demands of the machine (nc_chain_check.h).
#include <gtest/gtest.h>
#include <cctype>
#include <clocale>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../designs/shaped/shaped_sheets.h"
#include "../support/folder_snapshot.h"
#include "../support/nc_replay.h"
#include "../support/numbers.h"
#include "../support/text_lines.h"
#include "base/edit_format.h"
#include "design_chain_fixture.h"
#include "designs/axisymmetric/endcap/endcap_profiles.h"
#include "designs/axisymmetric/endcap/vessel_endcap_dialog.h"
#include "designs/axisymmetric/formwiz_commands.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "designs/axisymmetric/multihoop_design.h"
#include "designs/axisymmetric/multipipe_design.h"
#include "designs/axisymmetric/reducer/reducer.h"
#include "designs/shaped/formwiz_shaped.h"
#include "designs/shaped/shaped_commands.h"
#include "designs/shaped/spar/spar_dialogs.h"
#include "designs/shaped/tee/pipe_payout_conversion.h"
#include "designs/shaped/tee/tee_mandrel.h"
#include "machine_cases.h"
#include "nc_chain_check.h"
#include "post_run_fixture.h"
#include "shell/connect_layers.h"
#include "shell/menu_commands.h"

namespace wyndra {
namespace {

using testing::ChainItem;
using testing::ChainPayout;
using testing::NcAxes;
using testing::NcReplay;

using DesignChain = testing::DesignChain;
using testing::Family;

const Family kFamilies[] = {
    {"pipe", [](DesignChain& t) { return pipe(t, "job", "50", "0"); }},
    {"hoop", [](DesignChain& t) { return hoop(t, "hoop", "50", "0"); }},
    {"multi_hoop",
     [](DesignChain& t) {
       t.host.dialog_host.queue([](platform::Dialog& d) {
         d.user_set_text(multihoop_id::radius, "50");
         d.user_set_text(multihoop_id::clearance, "100");
         d.user_set_text(multihoop_id::band_width, "10");
         d.user_set_text(multihoop_id::count, "3");
         d.user_click(multihoop_id::page_down);
         d.user_click(multihoop_id::page_up);
         const char* positions[] = {"0", "200", "400"};
         const char* dwells[] = {"90", "0", "180"};
         for (int r = 0; r < 3; ++r) {
           d.user_set_text(multihoop_position_box(r + 1), positions[r]);
           d.user_set_text(multihoop_dwell_box(r + 1), dwells[r]);
         }
         d.user_click(multihoop_id::calculate);
       });
       t.click(testing::kYesButton);  // "Save Multi-Hoop Data?"
       t.save_as("mh.par");
       t.formwiz(11);
       return std::string("mh.PAY");
     }},
    {"dome_circuit", [](DesignChain& t) { return dome_circuit(t, "vessel"); }},
    {"joining_path",
     [](DesignChain& t) {
       auto rows = testing::kDomeVessel;
       rows[11] = "0";
       rows[12] = "240";
       t.sheet(rows, {kSheetJoiningPath});
       t.save_as("join.par");
       t.formwiz(7);
       return std::string("join.PAY");
     }},
    {"sphere_layer",
     [](DesignChain& t) {
       t.sheet({{1, "100"},
                {2, "10"},
                {3, "20"},
                {4, "30"},
                {5, "3"},
                {6, "24"},
                {7, "150"},
                {8, "40"},
                {9, "50"}});
       t.host.dialog_host.queue([](platform::Dialog& d) { d.end(platform::id_cancel); });
       t.save_as("sph.par");
       t.formwiz(3);
       return std::string("sph01.PAY");
     }},
    {"open_end_cap_vessel", [](DesignChain& t) { return vessel(t, kCapSpherical, kCapNone); }},
    {"closed_end_cap_vessel",
     [](DesignChain& t) { return vessel(t, kCapSpherical, kCapSpherical); }},
    {"javelin",
     [](DesignChain& t) {
       t.copy_design_data("javelin.par", "javelin.par");
       t.click(kSheetReadParams);
       t.click(testing::kYesButton);  // "Load Existing parameter Data?"
       t.save_as("javelin.par");
       t.click(kSheetCalculate);
       t.click(testing::kNoButton);  // "Save Plate Data?"
       t.first_pattern();
       t.formwiz(15);
       return std::string("javelin.PAY");
     }},
    {"reducer",
     [](DesignChain& t) {
       const char* texts[] = {"40", "50",  "100", "150", "300", "20", "10", "10",
                              "1",  "250", "30",  "40",  "0.3", "60", "5"};
       t.host.dialog_host.queue([texts](platform::Dialog& d) {
         for (std::size_t i = 0; i < kReducerFieldIds.size(); ++i)
           d.user_set_text(kReducerFieldIds[i], texts[i]);
         d.user_click(reducer_id::calculate);
       });
       t.save_as("red.par");
       t.formwiz(20);
       return std::string("red.pay");
     }},
    {"tape_cone",
     [](DesignChain& t) {
       t.sheet({{1, "10"},
                {2, "50"},
                {3, "110"},
                {4, "40"},
                {5, "10"},
                {6, "2"},
                {7, "20"},
                {11, "1"}});
       t.save_as("cone.par");
       t.formwiz(21);
       return std::string("cone.pay");
     }},
    {"edge_winding",
     [](DesignChain& t) {
       t.copy_design_data("javelin.MND", "javelin.MND");
       t.save_as("javelin.MND");
       t.values({"390", "1050", "30", "4", "2", "30", "8"});
       t.click(testing::kNoButton);  // "Change data?"
       t.formwiz(12);
       return std::string("javelin.PAY");
     }},
    {"automated_design",
     [](DesignChain& t) {
       t.copy_design_data("autofib/cyl.mnd", "cyl.mnd");
       t.copy_design_data("autofib/auto.par", "auto.par");
       t.save_as("auto.par");
       t.first_pattern();
       EXPECT_TRUE(dispatch_menu_command(t.session, 321));
       return std::string("auto.PAY");
     }},
    {"spar_rotation_plus", [](DesignChain& t) { return spar(t, testing::kCircleSpar, true); }},
    {"spar_rotation_minus", [](DesignChain& t) { return spar(t, testing::kCircleSpar, false); }},
    {"spar_pair_rotation_plus", [](DesignChain& t) { return spar(t, testing::kPairSpar, true); }},
    {"spar_pair_rotation_minus", [](DesignChain& t) { return spar(t, testing::kPairSpar, false); }},
    {"spar_slot_rotation_plus", [](DesignChain& t) { return spar(t, testing::kSlotSpar, true); }},
    {"spar_slot_rotation_minus", [](DesignChain& t) { return spar(t, testing::kSlotSpar, false); }},
    {"plate",
     [](DesignChain& t) {
       t.sheet(testing::kPlateSheet);
       t.click(testing::kNoButton);  // "Save Plate Data?"
       std::string name = "PLATE.par";
       int length = static_cast<int>(name.size());
       formwiz_dispatch(t.session, 2, name, length, 0, 30);
       return std::string("PLATE.PAY");
     }},
    {"elbow", [](DesignChain& t) { return elbow(t); }},
    {"duct",
     [](DesignChain& t) {
       t.write("spine.mnd",
               "SPINE_MND\n 50.0\n 2\n 0.0 0.0 0 0.0\n 400.0 0.0 0 0.0\n 2\n"
               " -50.0 90.0 0 0.0\n 450.0 90.0 0 0.0\n");
       const std::map<std::string, std::string> values{
           {"$MBD_GMAN", "spine.mnd"},  {"$MBD_WIND_ANG", "45"},    {"$MBD_FRIC_COEF", "0.2"},
           {"$MBD_BANDWIDTH", "10"},    {"$MBD_ANGLE_STEP", "10"},  {"$MBD_START_ORIEN", "0"},
           {"$MBD_POS_START", "20"},    {"$MBD_POS_END", "380"},    {"$MBD_END1_DWELL", "30"},
           {"$MBD_END2_DWELL", "40"},   {"$MBD_BPAT_CALC", "1"},    {"$MBD_MANDREL_DIR", "1"},
           {"$MBD_CLEARANCE_TYP", "0"}, {"$MBD_YAW_RADIUS", "600"}, {"$MBD_YAW_CROSS_OFST", ""},
           {"$MBD_FIBRE_LENGTH", "50"}, {"$MBD_RETURN_PATH", "0"}};
       t.host.dialog_host.queue([values](platform::Dialog& d) {
         testing::type_duct_values(d, values);
         d.user_click(mbd_id::calculate);
       });
       t.save_as("duct.par");
       t.first_pattern();
       EXPECT_TRUE(dispatch_menu_command(t.session, 325));
       return std::string("duct.pay");
     }},
    {"tee", [](DesignChain& t) { return tee_pipe(t, testing::Helix{}); }},
    {"cam",
     [](DesignChain& t) {
       t.write("cam.par", "cam01\n0\n0\n50\n100\n0\n20\n200\n0\n10\n36\n6.5\n1\n");
       t.save_as("cam.par");
       EXPECT_TRUE(dispatch_menu_command(t.session, 326));
       return std::string("cam.pay");
     }},
};

class DesignFamilyChain : public DesignChain, public ::testing::WithParamInterface<Family> {};

int cell(int row, int column) {
  platform::fake::FakeHost host;
  Session session{host};
  return pw_get_rec_ids(session, row, column);
}

// The multi-layer pipe's own "Generate NC Data": its control file, layers
// starting at either end on the radius built up below them, posted in one
// run with the shipped machine.
TEST_F(DesignChain, AMultiLayerPipeWindsEachLayerWhereItsPayoutIs) {
  ASSERT_EQ(read_config_file(kShippedMachine), 0);
  save_as("pipe7.par");
  host.dialog_host.queue([this](platform::Dialog& d) {
    d.user_set_text(multipipe_id::radius, "100");
    d.user_set_text(multipipe_id::clearance, "200");
    d.user_set_text(multipipe_id::band_width, "10");
    d.user_set_text(multipipe_id::band_thickness, "0.5");
    d.user_set_text(multipipe_id::start, "0");
    d.user_set_text(multipipe_id::length, "500");
    d.user_set_text(multipipe_id::friction, "0.2");
    for (int i = 0; i < 3; ++i) d.user_click(multipipe_id::add_layer);
    d.user_click(cell(1, kColumnHoop));
    d.user_set_text(cell(1, kColumnRepeats), "3");
    d.user_set_text(cell(2, kColumnAngle), "45");
    d.user_set_text(cell(3, kColumnAngle), "60");
    d.user_click(multipipe_id::calculate);
    // The summary of the run, then no editor.
    click(platform::id_ok);
    click(testing::kNoButton);
    d.user_click(multipipe_id::generate_nc);
    d.user_click(multipipe_id::exit);
  });
  formwiz(19);
  EXPECT_TRUE(host.dialog_host.faults.empty());
  ASSERT_TRUE(exists("pipe7.ctl"));
  const testing::ChainReport report = check_program("pipe7.ctl");
  RecordProperty("largest_difference", report.summary());
  EXPECT_EQ(report.fault_count, 0) << ::testing::PrintToString(report.faults);
  EXPECT_GT(report.points_checked, 100);
}

// Items of different designs, at other stations along the mandrel and on
// other radii, each repeated, one of them twice in the list.
TEST_F(DesignChain, AControlFileOfDesignsWindsEachItemWhereItsPayoutIs) {
  pipe(*this, "job", "50", "0");
  hoop(*this, "band", "60", "300");
  dome_circuit(*this, "vessel");
  write("MIXED.CTL", "4\n 2\njob.PAY\n 3\nband.PAY\n 2\nvessel.PAY\n 2\njob.PAY\n");
  const testing::ChainReport report = post_and_check("MIXED.CTL");
  RecordProperty("largest_difference", report.summary());
  EXPECT_EQ(report.fault_count, 0) << ::testing::PrintToString(report.faults);
  EXPECT_GT(report.points_checked, 100);
}

// A pipe, then a payout of moves typed in (type 40) in one control file, on
// the shipped machine: the moves' item has no start of its own, so its start
// line carries no axis value (every axis counts as absent), nothing of the
// pipe's start move is written again, and no value stands without its axis
// letter; its moves run on from where the pipe's runs leave the machine.
TEST_F(DesignChain, AnItemOfTypedMovesAfterAPipeStartsWithNoAxisValues) {
  const std::string pipe_pay = pipe(*this, "job", "50", "0");
  write("MOVES.PAY",
        "    40 0 1 1 1 1 1\n NULL.MND\n     1     1      1.0000      1.0000      0.0000\n"
        "          2\n   1   1500.00     10.00      2.00      0.00      0.00      0.00      0.00\n"
        "   2   2000.00      5.00     -1.00      0.50      0.00      0.00      0.00\n");
  write("MIXED.CTL", "2\n 1\n" + pipe_pay + "\n 1\nMOVES.PAY\n");
  ASSERT_EQ(read_config_file(kShippedMachine), 0);
  post("MIXED.CTL", "MIXED.PRG");
  EXPECT_EQ(host.dialog_host.pending(), 0u);
  ASSERT_EQ(session.post.run.output_file_list.size(), 1u);
  const std::vector<std::string> program = lines_of(session.post.run.output_file_list.back());
  NcReplay nc(program);
  std::string fault;
  ASSERT_TRUE(nc.run(fault)) << fault;
  ASSERT_GE(nc.calls(), 2);
  // The main program's lines between the pipe's last call and the moves'
  // call: no word of them moves an axis.
  const auto main_at = std::find_if(program.begin(), program.end(),
                                    [](const std::string& l) { return l.ends_with("_MPF"); });
  ASSERT_NE(main_at, program.end());
  std::vector<std::vector<std::string>::const_iterator> calls;
  for (auto line = main_at; line != program.end(); ++line)
    if (line->find(" L") != std::string::npos) calls.push_back(line);
  ASSERT_EQ(static_cast<int>(calls.size()), nc.calls());
  for (auto line = calls[calls.size() - 2] + 1; line != calls.back(); ++line) {
    const auto words = testing::nc_word_texts(*line);
    ASSERT_TRUE(words) << *line;
    for (const auto& [letter, text] : *words)
      EXPECT_EQ(std::string("AXYZBC").find(letter), std::string::npos) << *line;
  }
  // The moves as typed, from where the pipe left the machine.
  std::vector<NcReplay::Move> typed;
  NcAxes pipe_end{};
  for (const NcReplay::Move& move : nc.moves()) {
    if (move.call == nc.calls())
      typed.push_back(move);
    else
      pipe_end = move.to;
  }
  ASSERT_EQ(typed.size(), 2u);
  EXPECT_EQ(typed[0].from, pipe_end);
  const NcAxes first{10, 2, 0, 0, 0, 0};
  const NcAxes second{5, -1, 0.5, 0, 0, 0};
  for (std::size_t j = 0; j < 6; ++j) {
    EXPECT_NEAR(typed[0].to[j] - typed[0].from[j], first[j], 1e-9) << j;
    EXPECT_NEAR(typed[1].to[j] - typed[1].from[j], second[j], 1e-9) << j;
  }
}

// On a machine that writes four decimals, a later item whose start lies less
// than a thousandth along the mandrel from where the item before it ended is
// brought there: the start move is written, not left out and counted.
TEST_F(DesignChain, AStartMoveBelowAThousandthIsWritten) {
  testing::Helix helix;
  helix.return_flags = " 0 1 1 1 1 1";
  write("ONE.PAY", helix.text());
  helix.x0 += 0.0004;
  write("TWO.PAY", helix.text());
  write("TWO.CTL", "2\n 1\nONE.PAY\n 1\nTWO.PAY\n");
  std::string four_decimals = read_text(kShippedMachine);
  for (int n = 1; n <= 6; ++n) four_decimals += "$FORMAT-AXIS-" + std::to_string(n) + "=(F10.4)\n";
  ASSERT_EQ(read_config(four_decimals), 0);
  post("TWO.CTL", "TWO.PRG");
  EXPECT_EQ(host.dialog_host.pending(), 0u);
  ASSERT_EQ(session.post.run.output_file_list.size(), 1u);
  NcReplay nc(lines_of(session.post.run.output_file_list.back()));
  std::string fault;
  ASSERT_TRUE(nc.run(fault)) << fault;
  testing::ChainMachine m = machine();
  m.step.fill(0.0001);
  m.tolerance = testing::NcAxes{};
  m.tolerance->fill(0.001);  // a move below a thousandth waits for the next
  const testing::ChainReport report = testing::check_chain(nc, items_of("TWO.CTL"), m);
  EXPECT_EQ(report.fault_count, 0) << ::testing::PrintToString(report.faults);
  for (std::size_t j = 0; j < 6; ++j) EXPECT_LE(report.largest_start[j], 0.00005) << j;
}

// Where each run of a program's first item starts (A), and the A each ends on.
struct RunTurns {
  std::vector<double> starts;
  std::vector<double> ends;
};
RunTurns run_turns(const NcReplay& nc) {
  RunTurns turns;
  const std::vector<NcReplay::Move>& moves = nc.moves();
  for (std::size_t i = 0; i < moves.size(); ++i) {
    if (moves[i].call == 0) continue;
    if (moves[i].block == 0) turns.starts.push_back(moves[i].from[0]);
    if (i + 1 == moves.size() || moves[i + 1].call == 0 || moves[i + 1].block == 0)
      turns.ends.push_back(moves[i].to[0]);
  }
  return turns;
}

// A pipe payout converted onto a tee, run ten times from a control file.
// On a mesh the file ends where its last eye asks, not on a scanned
// rotation. Its start lies 0.42 of a step before the output grid and its
// turn 0.37 of a step short of it: a run that ended where its unrounded
// start plus its turn rounds to would turn the mandrel a step less than its
// turn on the grid, every run. Each run turns it by its turn on the grid,
// and the main program makes up between runs for what the grid leaves of
// the turn: every run starts, and the last ends, within half a step of the
// exact start and as many exact turns on.
TEST_F(DesignChain, ARepeatedTeePayoutTurnsTheMandrelByItsOwnTurnEachRun) {
  testing::Helix helix;
  helix.lag = 0.31003;  // radians
  const std::string input = tee_pipe(*this, helix);
  write("REPEAT.CTL", "1\n 10\n" + input + "\n");
  const testing::ChainReport report = post_and_check("REPEAT.CTL");
  EXPECT_EQ(report.fault_count, 0) << ::testing::PrintToString(report.faults);

  // The mandrel's turn a run: the eye's turn round the axis, first point to
  // last.
  const ChainPayout pay = ChainPayout::read(path(input));
  ASSERT_GT(pay.points.size(), 2u);
  double eye_turn = 0;
  for (std::size_t i = 1; i < pay.points.size(); ++i) {
    const Vec3& a = pay.points[i - 1].eye;
    const Vec3& b = pay.points[i].eye;
    eye_turn += std::remainder(std::atan2(a[2], a[1]) - std::atan2(b[2], b[1]), 2 * M_PI);
  }
  const double turn = eye_turn * 180 / M_PI;
  // On the grid: the nearest step, or a step short where that would pass
  // the turn, so that the corrections between runs turn the mandrel on.
  const double grid_turn = testing::chain_detail::lagging_turn(turn, 0.001);
  ASSERT_EQ(session.post.run.output_file_list.size(), 1u);
  NcReplay nc(lines_of(session.post.run.output_file_list.back()));
  std::string fault;
  ASSERT_TRUE(nc.run(fault)) << fault;
  const RunTurns runs = run_turns(nc);
  ASSERT_EQ(runs.starts.size(), 10u);
  ASSERT_EQ(runs.ends.size(), 10u);
  const double first = testing::chain_detail::demand_of(pay, machine()).start_angle;
  const double start = runs.starts[0] + std::remainder(first - runs.starts[0], 360.0);
  for (std::size_t run = 0; run < runs.starts.size(); ++run) {
    EXPECT_NEAR(runs.ends[run] - runs.starts[run], grid_turn, 1e-6) << "run " << run;
    EXPECT_NEAR(runs.starts[run], start + turn * static_cast<double>(run), 0.0005 + 1e-9)
        << "run " << run;
  }
  EXPECT_NEAR(nc.position()[0], start + 10 * turn, 0.0005 + 1e-9);
}

// A helix of `passes` circuits whose first point sets the mandrel's angle,
// 0.27 of a step past the grid, each circuit turning the mandrel by `turn`
// degrees (39 points a circuit) and bringing every other axis back.
testing::Helix helix_of_circuits(double turn, int passes) {
  testing::Helix helix;
  helix.type = 22;
  helix.normal = true;
  helix.passes = passes;
  helix.dphi = turn / 39 / 57.29577951308232;
  helix.turn_at = 20;
  helix.return_flags = " 0 1 1 1 1 1";
  return helix;
}
// Where its first point asks the mandrel to stand (degrees of A): the first
// eye lies `lag` round from the fibre, a quarter turn from the machine's plane.
double helix_start_angle(const testing::Helix& helix) {
  return helix.lag * 57.29577951308232 - 90;
}

// A hundred circuits of a helix whose start angle lies 0.27 of a step past
// the grid, turning the mandrel either way: a turn 0.6 of a step past the
// grid would round 0.4 of a step beyond itself, so each circuit turns the
// mandrel a step short of that, and the main program calls the circuits in
// stretches with a step's correction forward between, so that every circuit
// starts, and the last ends, within half a step of the exact start and as
// many exact turns on, the mandrel never turning back. A turn on the grid
// leaves nothing to make up: one call winds every circuit.
TEST_F(DesignChain, AHundredCircuitsEndAHundredDemandedTurnsOn) {
  for (const double turn : {335.1826, -335.1826, 335.182}) {
    SCOPED_TRACE(turn);
    const testing::Helix helix = helix_of_circuits(turn, 100);
    write("HUNDRED.PAY", helix.text());
    const testing::ChainReport report = post_and_check("HUNDRED.PAY");
    EXPECT_EQ(report.fault_count, 0) << ::testing::PrintToString(report.faults);

    // The fibre turns 39 dphi a circuit, the mandrel the same way.
    const double start = helix_start_angle(helix);
    ASSERT_EQ(session.post.run.output_file_list.size(), 1u);
    NcReplay nc(lines_of(session.post.run.output_file_list.back()));
    std::string fault;
    ASSERT_TRUE(nc.run(fault)) << fault;
    ASSERT_FALSE(nc.moves().empty());
    EXPECT_NEAR(nc.moves().front().to[0], std::round(start * 1000) / 1000, 1e-9);
    const RunTurns runs = run_turns(nc);
    ASSERT_EQ(runs.starts.size(), 100u);
    for (std::size_t run = 0; run < runs.starts.size(); ++run)
      EXPECT_NEAR(runs.starts[run], start + turn * static_cast<double>(run), 0.0005 + 1e-9)
          << "run " << run;
    EXPECT_NEAR(nc.position()[0], start + 100 * turn, 0.0005 + 1e-9);
    if (turn == 335.182) {
      EXPECT_EQ(nc.call_counts(), std::vector<int>{100});
    }
    host.dialog_host.boxes.clear();
  }
}

// A control file whose first item turns the mandrel backwards, then a
// pipe on another radius further along, each repeated: the pipe is reached
// by the least turn the same backward way that brings the mandrel onto its
// start angle, so the fibre held from the helix never slackens.
TEST_F(DesignChain, AnItemAfterOneTurningBackwardsIsReachedTurningBackwards) {
  testing::Helix helix = helix_of_circuits(-335.1826, 3);
  write("BACK.PAY", helix.text());
  const std::string pipe_pay = pipe(*this, "job", "60", "200");
  write("BACK.CTL", "2\n 2\nBACK.PAY\n 2\n" + pipe_pay + "\n");
  const testing::ChainReport report = post_and_check("BACK.CTL");
  EXPECT_EQ(report.fault_count, 0) << ::testing::PrintToString(report.faults);

  ASSERT_EQ(session.post.run.output_file_list.size(), 1u);
  NcReplay nc(lines_of(session.post.run.output_file_list.back()));
  std::string fault;
  ASSERT_TRUE(nc.run(fault)) << fault;
  // The helix winds its six circuits in the main program's first calls.
  int call = 0;
  for (int runs = 0; runs < 6 && call < nc.calls(); ++call)
    runs += nc.call_counts()[static_cast<std::size_t>(call)];
  ASSERT_LT(call, nc.calls());
  const int pipe_call = call + 1;
  double helix_end = 0;
  double pipe_start = 0;
  bool found = false;
  for (const NcReplay::Move& move : nc.moves()) {
    if (move.call != 0 && move.call < pipe_call) helix_end = move.to[0];
    if (move.call == 0 && helix_end != 0 && !found) {
      EXPECT_LE(move.to[0] - move.from[0], 1e-9) << move.line;
    }
    if (move.call == pipe_call && !found) {
      pipe_start = move.from[0];
      found = true;
    }
  }
  ASSERT_TRUE(found);
  // The pipe's start angle, the least backward turn from the helix's end.
  const ChainPayout pay = ChainPayout::read(path(pipe_pay));
  const double angle = testing::chain_detail::demand_of(pay, machine()).start_angle;
  double back = std::fmod(helix_end - angle, 360.0);
  if (back < 0) back += 360;
  EXPECT_NEAR(helix_end - pipe_start, back, 0.0005 + 1e-9);
  EXPECT_GT(std::fabs(helix_end - pipe_start), 0.001);  // the mandrel does turn
}

// Circuits whose turn is 0.4 of a step off the grid need a correction
// every two or three: past 100,000 corrections the main program would
// grow without bound, and the run is refused by the item's name, writing
// nothing.
TEST_F(DesignChain, CircuitsNeedingTooManyCorrectionsAreRefused) {
  write("MANY.PAY", helix_of_circuits(335.1826, 300'000).text());
  const auto before = testing::folder_snapshot(folder());
  ASSERT_EQ(read_config_file(kShippedMachine), 0);
  post("MANY.PAY", "MANY.PRG");
  host.dialog_host.drop_pending();  // no summary, no editor
  EXPECT_TRUE(host.dialog_host.faults.empty());
  ASSERT_FALSE(host.dialog_host.boxes.empty());
  EXPECT_EQ(host.dialog_host.boxes.back().text,
            "Item 1: 300000 runs of MANY.PAY need more than 100000 corrections of their "
            "rounding to the output grid; no NC program written");
  EXPECT_EQ(session.post.run.output_file_list, std::vector<std::string>{});
  EXPECT_EQ(testing::folder_snapshot(folder()), before);
}

// A template that moves to the first item's start by one incremental line
// and to every later item's by another, each marked for its items: a
// correction between stretches of circuits is a later move, written once by
// the later items' line, not by both.
TEST_F(DesignChain, TwoStartLinesCorrectTheCircuitsOnce) {
  std::string config = read_text(kShippedMachine);
  const std::string first = "$BLOCK-START-POSN=@@FIRST-SPF-ONLY@@";
  const std::string later = "$BLOCK-START-POSN=@@FIRST-SPF-EXCLUDE@@";
  const std::size_t first_at = config.find(first);
  const std::size_t later_at = config.find(later);
  ASSERT_NE(first_at, std::string::npos);
  ASSERT_NE(later_at, std::string::npos);
  const std::string moves =
      config.substr(later_at + later.size(), config.find('\n', later_at) - later_at - later.size());
  ASSERT_NE(moves.find("@@SPOS-INC-1@@"), std::string::npos);
  config.replace(first_at, config.find('\n', first_at) - first_at, first + moves);
  write("HUNDRED.PAY", helix_of_circuits(335.1826, 100).text());
  NcReplay nc(post_on(config, "HUNDRED.PAY", "ONCE.PRG"));
  std::string fault;
  ASSERT_TRUE(nc.run(fault)) << fault;
  EXPECT_GT(nc.calls(), 1);  // called in stretches
  const testing::ChainReport report = testing::check_chain(nc, items_of("HUNDRED.PAY"), machine());
  EXPECT_EQ(report.fault_count, 0) << ::testing::PrintToString(report.faults);
  EXPECT_LE(report.end_error[0], 0.0005);
}

// The check's faults write their numbers with a decimal point under a
// locale that writes a decimal comma: a program held to a carriage a
// quarter millimetre off is reported at values a reader can parse back.
TEST_F(DesignChain, TheChainCheckWritesItsFaultsWithADecimalPoint) {
  write("TWO.PAY", helix_of_circuits(335.182, 2).text());
  post_and_check("TWO.PAY");
  ASSERT_EQ(session.post.run.output_file_list.size(), 1u);
  NcReplay nc(lines_of(session.post.run.output_file_list.back()));
  std::string fault;
  ASSERT_TRUE(nc.run(fault)) << fault;
  testing::ChainMachine shifted = machine();
  shifted.offsets[1] = 0.25;
  const std::string before = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "scripts/setup.sh makes it";
  const testing::ChainReport report = testing::check_chain(nc, items_of("TWO.PAY"), shifted);
  std::setlocale(LC_ALL, before.c_str());
  ASSERT_FALSE(report.faults.empty());
  const std::string& first = report.faults.front();
  for (std::size_t i = 1; i + 1 < first.size(); ++i)
    EXPECT_FALSE(first[i] == ',' && std::isdigit(static_cast<unsigned char>(first[i - 1])) &&
                 std::isdigit(static_cast<unsigned char>(first[i + 1])))
        << first;
  // "... starts with X at <written>, not <demanded>": a quarter apart.
  const std::size_t at = first.find(" at ");
  const std::size_t other = first.find(", not ");
  ASSERT_NE(at, std::string::npos) << first;
  ASSERT_NE(other, std::string::npos) << first;
  const double written = testing::read_double(first.substr(at + 4, other - at - 4));
  const double demanded = testing::read_double(first.substr(other + 6));
  EXPECT_NEAR(demanded - written, 0.25, 1e-6) << first;
}

// A template whose start-position block moves to no start incrementally
// cannot make up between circuits for what the grid leaves of their turn:
// the program stays one call, and the run says in the text window by how
// many output steps the item leaves each axis off its exact sum, naming the
// item, its payout and the axis. A turn on the grid drifts nowhere and
// says nothing.
TEST_F(DesignChain, CircuitsATemplateCannotCorrectAreReported) {
  std::string config = read_text(kShippedMachine);
  const std::size_t at = config.find("$BLOCK-START-POSN=@@FIRST-SPF-EXCLUDE@@");
  ASSERT_NE(at, std::string::npos);
  config.erase(at, config.find('\n', at) + 1 - at);
  ASSERT_EQ(config.find("@@SPOS-INC-"), std::string::npos);
  for (const double turn : {335.1826, -335.1826, 335.182}) {
    SCOPED_TRACE(turn);
    const testing::Helix helix = helix_of_circuits(turn, 100);
    write("HUNDRED.PAY", helix.text());
    host.text = {};
    NcReplay nc(post_on(config, "HUNDRED.PAY", "DRIFT.PRG"));
    std::string fault;
    ASSERT_TRUE(nc.run(fault)) << fault;
    EXPECT_EQ(nc.call_counts(), std::vector<int>{100});
    // Steps of a thousandth the mandrel ends off a hundred exact turns.
    const double steps = (nc.position()[0] - (helix_start_angle(helix) + 100 * turn)) / 0.001;
    std::vector<std::string> said;
    for (const std::string& line : host.text.lines())
      if (line.starts_with("Item 1")) said.push_back(line);
    if (turn == 335.182) {
      EXPECT_LE(std::fabs(steps), 0.5);
      EXPECT_EQ(said, std::vector<std::string>{});
      continue;
    }
    EXPECT_GT(std::fabs(steps), 30);
    EXPECT_EQ(said, std::vector<std::string>{
                        "Item 1: 100 runs of HUNDRED.PAY leave axis A " +
                        std::to_string(std::lround(steps)) +
                        " output steps off their exact sum; the start-position block has no "
                        "incremental start move to correct them"});
  }
}

// The text gives the true reason the template cannot correct the circuits:
// a start-position block without an incremental start move, one that calls
// no sub program, or none written at all. Each says the same drift, the
// one the replayed program without the start move ends on.
TEST_F(DesignChain, CircuitsATemplateCannotCorrectAreReportedWithTheirReason) {
  const std::string shipped = read_text(kShippedMachine);
  const auto without = [&shipped](const std::vector<std::string>& starts, std::string added) {
    std::string config = shipped;
    for (const std::string& start : starts) {
      const std::size_t at = config.find(start);
      EXPECT_NE(at, std::string::npos) << start;
      if (at != std::string::npos) config.erase(at, config.find('\n', at) + 1 - at);
    }
    return config + added;
  };
  const std::string no_move = "$BLOCK-START-POSN=@@FIRST-SPF-EXCLUDE@@";
  const std::string first = "$BLOCK-START-POSN=@@FIRST-SPF-ONLY@@";
  const std::string call = "$BLOCK-START-POSN=N@@LINE-NUMBER-MPF@@ L@@SPF-NAME@@";
  const struct {
    std::string config;
    std::string reason;
  } rows[] = {
      {without({no_move}, ""),
       "the start-position block has no incremental start move to correct them"},
      {without({call}, ""),
       "the start-position block has no sub-program call to correct them between"},
      {without({no_move, first, call}, ""),
       "the template writes no start-position block to correct them"},
      {without({no_move, first, call}, "$BLOCK-START-POSN=\n"),
       "the template writes no start-position block to correct them"},
  };
  const testing::Helix helix = helix_of_circuits(335.1826, 100);
  write("HUNDRED.PAY", helix.text());
  long long steps = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.reason);
    host.text = {};
    const std::vector<std::string> program = post_on(row.config, "HUNDRED.PAY", "DRIFT.PRG");
    if (&row == &rows[0]) {
      NcReplay nc(program);
      std::string fault;
      ASSERT_TRUE(nc.run(fault)) << fault;
      steps = std::lround((nc.position()[0] - (helix_start_angle(helix) + 100 * 335.1826)) / 0.001);
      EXPECT_GT(std::abs(steps), 30);
    }
    std::vector<std::string> said;
    for (const std::string& line : host.text.lines())
      if (line.starts_with("Item 1")) said.push_back(line);
    EXPECT_EQ(said, std::vector<std::string>{"Item 1: 100 runs of HUNDRED.PAY leave axis A " +
                                             std::to_string(steps) +
                                             " output steps off their exact sum; " + row.reason});
  }
}

// A vessel of 45 circuits: the sub program's moves add up, circuit after
// circuit, to what the payout demands, so that after the last circuit
// every axis stands where the demanded motion puts it.
TEST_F(DesignChain, TheCircuitsOfAVesselAddUpWithoutCreep) {
  const std::string input = vessel(*this, kCapSpherical, kCapNone);
  ASSERT_EQ(ChainPayout::read(path(input)).passes, 45);
  const testing::ChainReport report = post_and_check(input);
  EXPECT_EQ(report.fault_count, 0) << ::testing::PrintToString(report.faults);
  for (std::size_t j = 0; j < 6; ++j) EXPECT_LE(report.end_error[j], 0.0005) << j;

  // A machine that writes four decimals leaves out the moves below a
  // thousandth: they go into the next move written, and the circuits still
  // add up. Its small-move filter holds them back first; with the filter
  // off the moves the program would leave out are held back all the same.
  for (const std::string small_moves : {"", "0"}) {
    SCOPED_TRACE("small-move limits " + small_moves);
    std::string four_decimals = read_text(kShippedMachine);
    for (int n = 1; n <= 6; ++n) {
      four_decimals += "$FORMAT-AXIS-" + std::to_string(n) + "=(F10.4)\n";
      if (!small_moves.empty())
        four_decimals += "$SMALL-MOVE-AX-" + std::to_string(n) + "=" + small_moves + "\n";
    }
    ASSERT_EQ(read_config(four_decimals), 0);
    post(input, "FOUR.PRG");
    ASSERT_EQ(session.post.run.output_file_list.size(), 1u);
    NcReplay nc(lines_of(session.post.run.output_file_list.back()));
    std::string fault;
    ASSERT_TRUE(nc.run(fault)) << fault;
    testing::ChainMachine m = machine();
    m.step.fill(0.0001);
    m.tolerance = testing::NcAxes{};
    m.tolerance->fill(0.001);
    const testing::ChainReport four = testing::check_chain(nc, items_of(input), m);
    EXPECT_EQ(four.fault_count, 0) << ::testing::PrintToString(four.faults);
    for (std::size_t j = 0; j < 6; ++j) EXPECT_LE(four.end_error[j], 0.00005) << j;
  }
}

// Every written point within half an output step of what the payout
// demands, the mandrel turning back only where the payout does, and every
// axis at the end where the sum of the demanded motion puts it.
TEST_P(DesignFamilyChain, TheShippedMachineWindsWhatThePayoutSays) {
  const Family& family = GetParam();
  const std::string input = family.design(*this);
  ASSERT_TRUE(exists(input)) << "the design wrote no " << input;
  const testing::ChainReport report = post_and_check(input);
  RecordProperty("largest_difference", report.summary());
  EXPECT_EQ(report.fault_count, 0) << ::testing::PrintToString(report.faults);
  EXPECT_GT(report.points_checked, 3);
}

INSTANTIATE_TEST_SUITE_P(Families, DesignFamilyChain, ::testing::ValuesIn(kFamilies),
                         [](const auto& instance) { return std::string(instance.param.name); });

// The test machines of the sixteen kinematics, each on the shipped machine's
// templates.
const testing::MachineCase kMachines[] = {
    {.name = "two_axis", .machine_type = 1},
    {.name = "three_plane",
     .machine_type = 2,
     .answers = {{"Enter end plane clearance", 20}},
     .control_plane = true},
    {.name = "yaw_across_the_fibre",
     .machine_type = 3,
     .settings = "$AX-3-ROTN-OFFSET=5\n",
     .yaw_arm = 15},
    {.name = "geared_axes_with_offsets",
     .machine_type = 4,
     .gearing = {1.5, 1.25, 0.5, 2, 1.5, 1},
     .offsets = {-30, 250, 40, -12, 15, -7},
     .eye_length = 4,
     .datum = 3,
     .settings = "$AX5-ZOFFSET=7\n"},
    {.name = "three_axis", .machine_type = 5},
    {.name = "six_axis_from_the_fibre",
     .machine_type = 6,
     .answers = {{"Enter 6 axis transform angle deg.", 60}},
     .yaw_arm = 10},
    {.name = "six_axis",
     .machine_type = 7,
     .answers = {{"Enter 6 axis transform angle deg.", 45}},
     .yaw_arm = 10},
    {.name = "feed_ring",
     .machine_type = 8,
     .answers = {{"Enter payout ring radius", 20}},
     .ring_radius = 20},
    {.name = "feed_ring_two_axis",
     .machine_type = 9,
     .answers = {{"Enter payout ring radius", 12}},
     .ring_radius = 12},
    {.name = "yaw", .machine_type = 10, .yaw_arm = 10},
    {.name = "cylindrical_axis",
     .machine_type = 11,
     .settings = "$T11-CENTRE-AX4-COORD=40\n$T11-CENTRE-AX5-COORD=30\n",
     .centre = {40, 30}},
    {.name = "inclined_plane",
     .machine_type = 12,
     .answers = {{"Enter plane inclination angle (deg.)", 10}}},
    {.name = "yaw_across_the_normal", .machine_type = 13, .yaw_arm = 10},
    {.name = "roll_across", .machine_type = 14},
    {.name = "cylindrical_axis_with_eye_yaw",
     .machine_type = 15,
     .gearing = {2, 1, 2, 1, 1, 1.5},
     .settings = "$T11-CENTRE-AX4-COORD=-20\n$T11-CENTRE-AX5-COORD=50\n$AX-3-ROTN-OFFSET=5\n",
     .centre = {-20, 25},
     .yaw_arm = 15},
    {.name = "from_the_fibre_with_yaw", .machine_type = 16, .yaw_arm = 10},
};

// The payouts the machines are run on.
const Family kMachinePayouts[] = {
    {"pipe", [](DesignChain& t) { return pipe(t, "job", "50", "0"); }},
    {"open_end_cap_vessel", [](DesignChain& t) { return vessel(t, kCapSpherical, kCapNone); }},
};

// The X of the first and the last point of an X,R mandrel's profile.
std::array<double, 2> profile_ends(const std::string& text) {
  const std::vector<std::string> lines = testing::text_lines(text);
  const int count = std::stoi(lines.at(2));
  return {testing::read_double(lines.at(3)),
          testing::read_double(lines.at(static_cast<std::size_t>(2 + count)))};
}

class MachineChain
    : public DesignChain,
      public ::testing::WithParamInterface<std::tuple<testing::MachineCase, Family>> {};

// Each machine puts the payout eye where the payout has it, at every written
// point, and turns the mandrel on by the demanded rotation, circuit after
// circuit.
TEST_P(MachineChain, EveryKinematicsHoldsTheEyeWhereThePayoutHasIt) {
  const auto& [c, family] = GetParam();
  const std::string input = family.design(*this);
  ASSERT_TRUE(exists(input));
  // One move a point: the steps a yaw split writes between payout points
  // are held to their eyes by the post-processor's path tests.
  const std::string machine = read_text(kShippedMachine) + c.keys() +
                              "$ASK-FOR-PAYOUT-EYE-LEN=0\n$MAX-AX-3-INCR=360\n"
                              "$BLOCK-MAIN-PROGRAM=(RCLR @@RCLR@@)\n";
  const std::vector<std::string> program = post_on_case(c, machine, input, "CHAIN.PRG");
  ASSERT_FALSE(program.empty());
  NcReplay nc(program);
  std::string fault;
  ASSERT_TRUE(nc.run(fault)) << fault;

  std::vector<ChainItem> items = items_of(input);
  ASSERT_EQ(items.size(), 1u);
  testing::EyeDemand demand;
  for (const std::string& line : program)
    if (line.starts_with("(RCLR ")) demand.clearance = testing::read_double(line.substr(6));
  const auto ends = profile_ends(read_text(path(items[0].pay.mandrel)));
  demand.end_planes = {ends[0] - 20, ends[1] + 20};
  const testing::ChainReport report = testing::check_chain_eyes(nc, items[0], c, demand, 0.001);
  RecordProperty("largest_eye_difference", std::to_string(report.largest[1]));
  EXPECT_EQ(report.fault_count, 0) << ::testing::PrintToString(report.faults);
  EXPECT_GT(report.points_checked, 100);
}

INSTANTIATE_TEST_SUITE_P(Machines, MachineChain,
                         ::testing::Combine(::testing::ValuesIn(kMachines),
                                            ::testing::ValuesIn(kMachinePayouts)),
                         [](const auto& instance) {
                           return std::string(std::get<0>(instance.param).name) + "_" +
                                  std::get<1>(instance.param).name;
                         });

// A copy of the shipped machine with its loops written out
// ("$EXPAND-NC-LOOPS"), as a user makes it: each sub program holds every
// circuit of its item and is called once, every circuit written after the
// one before, each on its own demand, none carrying the last one's rounding
// on. A helix of a hundred circuits whose first point sets the mandrel's
// angle, an open vessel of 45, and a control file of layers: a helix of
// thirty circuits twice, the vessel, and the helix named again.
TEST_F(DesignChain, CircuitsWrittenOutAddUpWithoutCreep) {
  testing::Helix helix = helix_of_circuits(335.1826, 100);
  write("HUNDRED.PAY", helix.text());
  helix.passes = 30;  // twice as layers, in fewer lines than the program numbers
  write("THIRTY.PAY", helix.text());
  const std::string vessel_payout = vessel(*this, kCapSpherical, kCapNone);
  write("LAYERS.CTL", "3\n 2\nTHIRTY.PAY\n 1\n" + vessel_payout + "\n 2\nTHIRTY.PAY\n");
  const std::string written_out = read_text(kShippedMachine) + "$EXPAND-NC-LOOPS=1\n";
  for (const std::string& input :
       {std::string("HUNDRED.PAY"), vessel_payout, std::string("LAYERS.CTL")}) {
    SCOPED_TRACE(input);
    NcReplay nc(post_on(written_out, input, input.substr(0, 4) + ".PRG"));
    std::string fault;
    ASSERT_TRUE(nc.run(fault)) << fault;
    std::vector<ChainItem> items = items_of(input);
    for (ChainItem& item : items) {
      ASSERT_GT(item.runs, 40);
      item.written_out = true;
    }
    EXPECT_EQ(nc.call_counts(), std::vector<int>(items.size(), 1));
    const testing::ChainReport report = testing::check_chain(nc, items, machine());
    EXPECT_EQ(report.fault_count, 0) << ::testing::PrintToString(report.faults);
    int wound = 0;  // the moves of the sub programs
    for (const NcReplay::Move& move : nc.moves()) wound += move.call > 0;
    EXPECT_EQ(report.points_checked, wound);
    for (std::size_t j = 0; j < 6; ++j) EXPECT_LE(report.end_error[j], 0.0005) << j;
  }
}

}  // namespace
}  // namespace wyndra
