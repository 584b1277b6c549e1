// The machine configuration that ships with the program, run on real design
// payouts and replayed by a small NC interpreter of the test's own: what a
// winder would do with the program, circuit by circuit.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../designs/design_bench.h"
#include "../support/nc_replay.h"
#include "../support/numbers.h"
#include "designs/axisymmetric/formwiz_commands.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "designs/axisymmetric/pipe_winding.h"
#include "nc_chain_check.h"
#include "post_run_fixture.h"

namespace wyndra {
namespace {

using testing::NcReplay;

const std::string kDefaultMachine =
    std::string(WYNDRA_TEST_DATA_DIR) + "/../../data/program/default.sm";

constexpr int kThreeAxisType = 5;  // A-X-Y
constexpr int kDomeVesselType = 7;

class DefaultMachine : public testing::PostRunFixture {
 protected:
  // The pipe of the design tests: radius 50, 45 degrees, 1000 long, band 10.
  PipeWinding pipe(const std::string& base, double angle) {
    PipeWinding w;
    w.base = base;
    w.cylinder_radius = 50;
    w.clearance_radius = 100;
    w.wind_angle = angle;
    w.length = 1000;
    w.friction = 0.2;
    w.band_width = 10;
    w.band_pattern_mode = 0;
    EXPECT_EQ(pipe_winding_generate(session, w), 0);
    return w;
  }
  // Runs the shipped machine on a payout or control file (the mandrel datum
  // and the payout eye length both 10) and replays the NC program it wrote.
  NcReplay replay(const std::string& input, const std::string& settings = "") {
    EXPECT_EQ(read_config(read_text(kDefaultMachine) + settings), 0);
    // The input, the program, the datum and the eye length, the feed rates
    // as configured, the summary, no editor.
    host.files.queue(path(input));
    host.files.queue(path("RUN.PRG"));
    answer_value(kDatum);
    answer_value(kEyeLength);
    host.dialog_host.queue([](platform::Dialog& d) { d.end(platform::id_cancel); });
    host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_ok); });
    host.dialog_host.queue([](platform::Dialog& d) { d.user_click(testing::kNoButton); });
    run(kThreeAxisType);
    EXPECT_TRUE(host.dialog_host.faults.empty());
    const auto& outputs = session.post.run.output_file_list;
    EXPECT_EQ(outputs.size(), 1u);
    NcReplay nc(outputs.empty() ? std::vector<std::string>{} : lines_of(outputs.back()));
    std::string fault;
    EXPECT_TRUE(nc.run(fault)) << fault;
    return nc;
  }
  static testing::ChainMachine machine() {
    testing::ChainMachine m;
    m.datum = kDatum;
    m.eye_length = kEyeLength;
    return m;
  }

  static constexpr double kDatum = 10;
  static constexpr double kEyeLength = 10;
};

constexpr std::size_t kA = 0;
constexpr std::size_t kX = 1;

// Out to the far end and back is one circuit: count the outward crossings
// of the middle of the winding.
int circuits(const std::vector<NcReplay::Move>& moves, double middle) {
  int count = 0;
  for (const auto& move : moves)
    if (move.from[kX] < middle && move.to[kX] >= middle) ++count;
  return count;
}

double turned(const std::vector<NcReplay::Move>& moves, int first_call) {
  double sum = 0;
  for (const auto& move : moves)
    if (move.call >= first_call) sum += move.to[kA] - move.from[kA];
  return sum;
}

TEST_F(DefaultMachine, ItsProgramWindsEveryCircuitOfAPipe) {
  const PipeWinding w = pipe("pipe", 45);
  const auto pay = testing::PayoutFile::read(path("pipe.PAY"));
  ASSERT_EQ(pay.passes, 22);
  const double per_circuit = pay.summed_rotation();  // degrees, from the points written
  ASSERT_GT(per_circuit, 360.0);

  const NcReplay nc = replay("pipe.PAY");
  const auto& moves = nc.moves();
  ASSERT_FALSE(moves.empty());
  // The carriage's middle lies halfway along the payout's own travel.
  const double middle = moves.front().to[kX] + 0.5 * w.length;
  EXPECT_EQ(circuits(moves, middle), 22);
  EXPECT_NEAR(turned(moves, 1), 22 * per_circuit, 22 * 0.002);
  // A closed circuit: every other axis ends where the winding started.
  for (std::size_t j = 1; j < 6; ++j)
    EXPECT_NEAR(moves.back().to[j], moves.front().to[j], 0.002) << j;
}

// With its loops written out ("$EXPAND-NC-LOOPS") a sub program holds every
// pass of its item, and the main program runs it once: each circuit is
// wound once, not once for every pass. An item that names the payout again
// runs that sub program as often as its passes make whole runs of it; where
// they do not, nothing is written.
TEST_F(DefaultMachine, WithItsLoopsWrittenOutItWindsEveryCircuitOnce) {
  const PipeWinding w = pipe("pipe", 45);
  const auto pay = testing::PayoutFile::read(path("pipe.PAY"));
  ASSERT_EQ(pay.passes, 22);
  const double per_circuit = pay.summed_rotation();
  struct Case {
    const char* name;
    const char* control;  // the control file's text, none for the payout alone
    std::vector<int> calls;
    int circuits;
  };
  const Case cases[] = {
      {"alone", "", {1}, 22},
      {"twice, then four times", "2\n 2\npipe.PAY\n 4\npipe.PAY\n", {1, 2}, 6 * 22},
      {"twice, then three times", "2\n 2\npipe.PAY\n 3\npipe.PAY\n", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string input = "pipe.PAY";
    if (*c.control) {
      input = "LAYERS.CTL";
      write(input, c.control);
    }
    std::filesystem::remove(path("RUN.MPF"));
    host.dialog_host.boxes.clear();
    if (c.calls.empty()) {
      ASSERT_EQ(read_config(read_text(kDefaultMachine) + "$EXPAND-NC-LOOPS=1\n"), 0);
      answer_run(input, "RUN.PRG", kDatum);
      answer_value(kEyeLength);
      run(kThreeAxisType);
      host.dialog_host.drop_pending();
      EXPECT_TRUE(session.post.run.output_file_list.empty());
      EXPECT_FALSE(exists("RUN.MPF"));
      ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
      EXPECT_EQ(host.dialog_host.boxes[0].text,
                "Item 2: 66 passes of pipe.PAY are no whole number of runs of its sub program, "
                "which holds 44 passes written out; no NC program written");
      continue;
    }
    const NcReplay nc = replay(input, "$EXPAND-NC-LOOPS=1\n");
    const auto& moves = nc.moves();
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(nc.call_counts(), c.calls);
    const double middle = moves.front().to[kX] + 0.5 * w.length;
    EXPECT_EQ(circuits(moves, middle), c.circuits);
    EXPECT_NEAR(turned(moves, 1), c.circuits * per_circuit, 0.002 * nc.calls());
  }
}

// Helical payouts at other stations along the mandrel and on mandrels of
// other radii, one after another: each item is wound where its payout has
// it, whatever the item before it left, and the mandrel turns on to it
// without turning back.
TEST_F(DefaultMachine, AControlFileWindsEachItemWhereItsPayoutIs) {
  write("TUBE70.MND",
        "XRDATA   (WYNDRA AXISYMMETRIC)\n     0          (SYMMETRY FLAG)\n"
        "     2          (NO. OF MANDREL DATA POINTS)\n    0.0    70.0   0     0.0\n"
        "  400.0    70.0   0     0.0\n     2          (NO. OF ENVELOPE DATA POINTS)\n"
        "  -20.0   100.0   0     0.0\n  420.0   100.0   0     0.0\n");
  testing::Helix first;  // eye from X 15, two circuits
  first.passes = 2;
  testing::Helix second;  // eye from X 215 on the radius-70 mandrel, its first angle kept
  second.x0 = 210;
  second.radius = 70;
  second.eye_radius = 95;
  second.mandrel = "TUBE70.MND";
  second.type = 22;
  second.normal = true;
  second.dphi = 0.2;
  second.lag = 0.25;
  second.passes = 3;
  testing::Helix third;  // eye from X 15 again, another pitch
  third.pitch = 1.5;
  third.dphi = 0.12;
  write("H1.PAY", first.text());
  write("H2.PAY", second.text());
  write("H3.PAY", third.text());
  write("HELIX.CTL", "3\n 2\nH1.PAY\n 1\nH2.PAY\n 3\nH3.PAY\n");

  const NcReplay nc = replay("HELIX.CTL");
  int runs = 0;  // the items' runs, called in one stretch or more
  for (const int count : nc.call_counts()) runs += count;
  ASSERT_EQ(runs, 2 * first.passes + second.passes + 3 * third.passes);
  const std::vector<testing::ChainItem> items{
      {testing::ChainPayout::read(path("H1.PAY")), 2 * first.passes},
      {testing::ChainPayout::read(path("H2.PAY")), second.passes},
      {testing::ChainPayout::read(path("H3.PAY")), 3 * third.passes}};
  const testing::ChainReport report = testing::check_chain(nc, items, machine());
  EXPECT_EQ(report.fault_count, 0) << ::testing::PrintToString(report.faults);
  EXPECT_GT(report.points_checked, 300);
}

// The rotation of the points about the axis, summed step by step, degrees.
double summed_rotation(const std::vector<testing::PayoutFile::Point>& points) {
  double sum = 0;
  for (std::size_t i = 1; i < points.size(); ++i)
    sum += std::remainder(
        std::atan2(points[i].y, points[i].z) - std::atan2(points[i - 1].y, points[i - 1].z),
        2 * M_PI);
  return sum * 180 / M_PI;
}

// A dome vessel's joining path (D 200, cylinder 400, domes to X +-300) runs
// once, from the cylinder to near a pole: its two ends are unlike, the eye
// standing further round the axis from the fibre near the pole than on the
// cylinder. The machine's mandrel follows the eye to the last point: the
// program turns it by the eye's rotation, whatever the fibre turned.
TEST_F(DefaultMachine, AJoiningPathTurnsTheMandrelAsItsEyeToTheLastPoint) {
  struct Case {
    const char* start;
    const char* end;
  };
  for (const Case& c : {Case{"150", "-299.5"}, Case{"0", "250"}}) {
    SCOPED_TRACE(std::string(c.start) + " to " + c.end);
    const std::map<int, std::string> rows{{1, "200"}, {2, "400"},  {3, "20"},     {4, "30"},
                                          {5, "10"},  {6, "50"},   {7, "20"},     {8, "10"},
                                          {9, "30"},  {10, "30"},  {11, c.start}, {12, c.end},
                                          {13, "8"},  {14, "0.2"}, {15, "1"}};
    host.dialog_host.queue([rows](platform::Dialog& d) {
      d.user_check(kSheetJoiningPath, true);
      for (const auto& [row, text] : rows) d.user_set_text(formwiz_row_edit(row), text);
      d.user_click(kSheetCalculate);
    });
    const std::string name = std::string("join") + (c.start[0] == '0' ? "0" : "150");
    host.files.queue(path(name + ".par"));
    std::string design(30, ' ');
    int length = 0;
    formwiz_dispatch(session, kDomeVesselType, design, length, 0, 30);
    ASSERT_TRUE(exists(name + ".PAY"));
    const auto pay = testing::PayoutFile::read(path(name + ".PAY"));
    ASSERT_EQ(pay.type, 34);
    ASSERT_GT(pay.eye.size(), 10u);
    const double eye_turn = summed_rotation(pay.eye);
    // The ends are unlike: the eye's lead round the axis changes by degrees.
    ASSERT_GT(std::fabs(eye_turn - pay.summed_rotation()), 2.0);

    const NcReplay nc = replay(name + ".PAY");
    const auto& moves = nc.moves();
    ASSERT_FALSE(moves.empty());
    EXPECT_NEAR(turned(moves, 1), eye_turn, 0.05);
    host.dialog_host.boxes.clear();
  }
}

// Read at every start: the shipped file gives no notice, only its units.
TEST_F(DefaultMachine, ReadsWithoutNotices) {
  host.text = {};
  ASSERT_EQ(read_config_file(kDefaultMachine), 0);
  EXPECT_EQ(host.text.lines(), (std::vector<std::string>{"$LEN_UNIT_NAME=MM"}));
}

}  // namespace
}  // namespace wyndra
