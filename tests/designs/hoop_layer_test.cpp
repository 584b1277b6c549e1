#include "designs/axisymmetric/hoop_layer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/header_variables.h"
#include "design_bench.h"
#include "mandrel/mandrel_reader.h"

namespace wyndra {
namespace {

using testing::DesignBench;
using testing::PayoutFile;
using testing::ScratchFolder;

// The turn length of the hoop generator from its fit, for R = 50, mu = 0.2.
double turn_fit(double angle) {
  const double f = -0.8991425 * std::log(angle) + 4.0664469;
  return (f * f - 0.00041929866230397503) * 50 / 0.2;
}
const double kHoopAngle = std::atan(2 * M_PI * 50 / 10) * 180 / M_PI;  // w = 10
const double kTurns = 2 * turn_fit(kHoopAngle) - 2 * turn_fit(90);

// The rotation (degrees) of the run of records that stand at x at the start
// (or the end) of the payout: the dwell there.
double dwell_at(const PayoutFile& pay, double x, bool at_end) {
  const std::size_t n = pay.fibre.size();
  std::size_t first = 0;
  std::size_t last = 0;
  if (at_end) {
    first = last = n - 1;
    while (first > 0 && std::fabs(pay.fibre[first - 1].x - x) < 1e-3) --first;
  } else {
    while (last + 1 < n && std::fabs(pay.fibre[last + 1].x - x) < 1e-3) ++last;
  }
  double sum = 0;
  for (std::size_t i = first + 1; i <= last; ++i) {
    double d = pay.phi(i) - pay.phi(i - 1);
    while (d > M_PI) d -= 2 * M_PI;
    while (d < -M_PI) d += 2 * M_PI;
    sum += d;
  }
  return sum * 180 / M_PI;
}

class HoopLayerTest : public DesignBench {
 protected:
  HoopLayerTest() {
    MultihoopData& m = hoop();
    m.cylinder_radius = 50;
    m.clearance_radius = 100;
    m.hoop_band_width = 10;
    m.point_spacing = 12;
    m.hoop_friction = 0.2;
    m.mandrel_direction = 1;
    m.hoop_variant = kHoopVariantMultiHoop;
    m.hoop_design_name = "hoop.PAR";
    positions({{0, 360}, {500, 180}});
  }
  MultihoopData& hoop() { return session.designs.multihoop; }
  void positions(std::vector<std::pair<double, double>> at) {
    MultihoopData& m = hoop();
    m.position_count = static_cast<int>(at.size());
    for (std::size_t i = 0; i < at.size(); ++i) {
      m.hoop_positions[i] = at[i].first;
      m.hoop_dwells[i] = at[i].second;
    }
  }
  int generate(int mandrel_mode = 0, int layer = 0) {
    run = HoopLayerRun{};
    run.mandrel_mode = mandrel_mode;
    run.layer_number = layer;
    return hoop_layer_generate(session, run);
  }
  PayoutFile payout() const { return PayoutFile::read(folder / "hoop.PAY"); }

  HoopLayerRun run;
};

TEST_F(HoopLayerTest, TwoPositionsDwellTurnTraverseTurnAndDwell) {
  ASSERT_EQ(generate(0, 3), 0);
  EXPECT_EQ(files(), (std::vector<std::string>{"hoop.MND", "hoop.PAY"}));
  EXPECT_NEAR(run.wind_angle, kHoopAngle, 1e-9);
  EXPECT_NEAR(run.turn_length, kTurns, 1e-9);
  EXPECT_EQ(run.passes, 1);
  EXPECT_EQ(hoop().hoop_mandrel_name, "hoop.MND");

  const PayoutFile pay = payout();
  EXPECT_EQ(pay.type, 30);
  EXPECT_EQ(pay.passes, 1);
  EXPECT_EQ(pay.stated_count, static_cast<long long>(pay.fibre.size()));
  EXPECT_EQ(pay.vars.at("$PW-WIND-ANGLE="), "    88.177");
  EXPECT_EQ(pay.vars.at("$PW-WIND-LENGTH="), "   500.000");
  EXPECT_EQ(pay.vars.at("$PW-START-POS="), "     0.000");
  EXPECT_EQ(pay.vars.at("$PW-CLEARANCE-RAD="), "   100.000");
  EXPECT_EQ(pay.vars.at("$BANDWIDTH="), "    10.000");
  EXPECT_EQ(pay.vars.at("$PW-WIND-LAYER-NO="), "     3");

  // A dwell at each end; between them the band advances one band width a turn.
  EXPECT_NEAR(pay.fibre.front().x, 0, 1e-6);
  EXPECT_NEAR(pay.fibre.back().x, 500, 1e-3);
  EXPECT_NEAR(dwell_at(pay, 0, false), 360, 1e-3);
  EXPECT_NEAR(dwell_at(pay, 500, true), 180, 1e-3);
  const auto helix = pay.leads(kTurns / 2 + 1, 500 - kTurns / 2 - 1);
  ASSERT_EQ(helix.size(), 1u);
  EXPECT_NEAR(helix[0], 10.0, 1e-3);
  // The eye runs on the clearance cylinder.
  for (const auto& e : pay.eye) EXPECT_NEAR(std::hypot(e.y, e.z), 100, 1e-2);

  // The cylinder runs a tenth of the span beyond the positions.
  session.mandrel.mandrel_file_name = "hoop.MND";
  int ask = 0;
  int status = -1;
  read_mnd(session, 0, ask, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(session.mandrel.NOPNT, 2);
  EXPECT_FLOAT_EQ(session.mandrel.MAN[0].x, -50);
  EXPECT_FLOAT_EQ(session.mandrel.MAN[1].x, 550);
  EXPECT_FLOAT_EQ(session.mandrel.MAN[1].r, 50);
}

TEST_F(HoopLayerTest, OnePositionIsOneDwellOnACylinderOfItsOwn) {
  positions({{100, 90}});
  ASSERT_EQ(generate(), 0);
  const PayoutFile pay = payout();
  EXPECT_EQ(pay.vars.count("$PW-WIND-LENGTH="), 0u);
  for (const auto& p : pay.fibre) EXPECT_NEAR(p.x, 100, 1e-6);
  EXPECT_NEAR(dwell_at(pay, 100, false), 90, 1e-3);
  // No span: the cylinder still has a length, a band width each side.
  session.mandrel.mandrel_file_name = "hoop.MND";
  int ask = 0;
  int status = -1;
  read_mnd(session, 0, ask, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(session.mandrel.NOPNT, 2);
  EXPECT_FLOAT_EQ(session.mandrel.MAN[0].x, 90);
  EXPECT_FLOAT_EQ(session.mandrel.MAN[1].x, 110);
}

TEST_F(HoopLayerTest, DescendingPositionsOneTurnLengthApartWindLeftwards) {
  ASSERT_EQ(generate(), 0);
  const double turns = run.turn_length;
  positions({{500, 0}, {turns, 0}, {0, 0}});  // the last two exactly one turn length apart
  ASSERT_EQ(generate(), 0);
  const PayoutFile pay = payout();
  EXPECT_NEAR(pay.fibre.front().x, 500, 1e-6);
  EXPECT_NEAR(pay.fibre.back().x, 0, 1e-3);
  for (std::size_t i = 1; i < pay.fibre.size(); ++i)
    EXPECT_LE(pay.fibre[i].x, pay.fibre[i - 1].x + 1e-9);
  EXPECT_EQ(pay.vars.count("$PW-WIND-LENGTH="), 0u);
}

struct Refusal {
  const char* what;
  void (*set)(MultihoopData&);
  std::string message;
};

TEST_F(HoopLayerTest, RefusedInputWritesNothing) {
  const Refusal cases[] = {
      {"clearance inside", [](MultihoopData& m) { m.clearance_radius = 40; },
       "Error, clearance radius smaller than mandrel"},
      {"no position", [](MultihoopData& m) { m.position_count = 0; }, "Error less than 1 point"},
      {"negative count", [](MultihoopData& m) { m.position_count = -3; },
       "Error less than 1 point"},
      {"negative band", [](MultihoopData& m) { m.hoop_band_width = -1; },
       "Fibre Band Width: Invalid BWID, cannot be negative. BWID=     -1.000"},
      {"no band", [](MultihoopData& m) { m.hoop_band_width = 0; },
       "Error: Band width zero or negative"},
      {"closer than the turns", [](MultihoopData& m) { m.hoop_positions[1] = m.hoop_positions[0]; },
       "X Positions Closer Than Turn Length"},
      {"more than a hundred", [](MultihoopData& m) { m.position_count = 101; },
       "More than 100 positions"},
      {"points without end", [](MultihoopData& m) { m.point_spacing = 1e-300; },
       "Too many payout points for one hoop layer: 0.1852E+305 (at most 99999)"},
      {"dwell without end", [](MultihoopData& m) { m.hoop_dwells[0] = 1e12; },
       "Too many payout points for one hoop layer: 83333334856 (at most 99999)"},
      // The header keys are written (F10.3): more places would be asterisks.
      {"radius beyond its header key",
       [](MultihoopData& m) {
         m.cylinder_radius = 1000000;
         m.clearance_radius = 1000100;
       },
       "Cylinder Radius: Value out of range -99999.999 : 999999.999"},
      {"position beyond its header key", [](MultihoopData& m) { m.hoop_positions[0] = -100000; },
       "Position 1: Value out of range -99999.999 : 999999.999"},
      {"length between positions beyond its header key",
       [](MultihoopData& m) {
         m.hoop_positions[0] = -50000;
         m.hoop_positions[1] = 960000;
       },
       "Position 2 (less position 1, as the length): Value out of range -99999.999 : 999999.999"},
  };
  const MultihoopData good = hoop();
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    hoop() = good;
    c.set(hoop());
    host.dialog_host.boxes.clear();
    session.designs.formwiz.batch_error_flag = 0;
    EXPECT_EQ(generate(), -1);
    ASSERT_FALSE(host.dialog_host.boxes.empty());
    EXPECT_EQ(host.dialog_host.boxes.back().text, c.message);
    EXPECT_EQ(session.designs.formwiz.batch_error_flag, 1);
    EXPECT_TRUE(files().empty());
  }
  // A blank name and an unknown variant fail without a word.
  for (auto set : {+[](MultihoopData& m) { m.hoop_design_name = "   "; },
                   +[](MultihoopData& m) { m.hoop_variant = 31; }}) {
    hoop() = good;
    set(hoop());
    host.dialog_host.boxes.clear();
    EXPECT_EQ(generate(), -1);
    EXPECT_TRUE(host.dialog_host.boxes.empty());
    EXPECT_TRUE(files().empty());
  }
}

TEST_F(HoopLayerTest, NamedMandrelIsUsedAsItIs) {
  hoop().hoop_variant = kHoopVariantNamedMandrel;
  hoop().hoop_mandrel_name = "vessel.MND";
  ASSERT_EQ(generate(), 0);
  EXPECT_EQ(files(), std::vector<std::string>{"hoop.PAY"});
  EXPECT_EQ(hoop().hoop_mandrel_name, "vessel.MND");
  EXPECT_EQ(session.mandrel.NOELEM, 60);
  const std::string text = ScratchFolder::read(folder / "hoop.PAY");
  EXPECT_NE(text.find("\n vessel.MND\n"), std::string::npos);
  EXPECT_EQ(payout().type, 46);
}

TEST_F(HoopLayerTest, ABatchRunKeepsTheListsHeaderVariables) {
  for (int batch : {1, 0}) {
    SCOPED_TRACE(batch);
    hoop().hoop_batch_flag = batch;
    session.program.reapay_count = 0;
    store_header_line(session, "$JOB-NOTE=kept", 1);
    ASSERT_EQ(generate(), 0);
    EXPECT_EQ(payout().vars.count("$JOB-NOTE="), batch == 1 ? 1u : 0u);
  }
}

// The elbow hoop: a section mandrel about X = 0 placed by the datum and
// rotations, and the eye at the free fibre length from the fibre.
TEST_F(HoopLayerTest, ElbowHoopWritesItsSectionMandrelAndKeepsTheFreeLength) {
  MultihoopData& m = hoop();
  m.hoop_variant = kHoopVariantElbowHoop;
  m.clearance_radius = 80;  // the free fibre length
  m.pipe_datum = {10, 20, 30};
  m.pipe_rotation = {0, 0, 90};
  positions({{-100, 90}, {100, 90}});
  ASSERT_EQ(generate(1), 0);
  EXPECT_EQ(ScratchFolder::read(folder / "hoop.MND"),
            ScratchFolder::read(std::string(WYNDRA_TEST_DATA_DIR) + "/designs/elbow_hoop.MND"));
  const PayoutFile pay = payout();
  EXPECT_EQ(pay.type, 43);
  for (double length : pay.free_length) EXPECT_NEAR(length, 80, 1e-3);
  // Turned a quarter about Z: the pipe axis runs along Y from the datum.
  EXPECT_NEAR(pay.fibre.front().y, 20 - 100, 1e-3);
  EXPECT_NEAR(pay.fibre.back().y, 20 + 100, 1e-2);

  session.mandrel.mandrel_file_name = "hoop.MND";
  int ask = 0;
  int status = -1;
  read_mnd(session, 0, ask, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(session.mandrel.node_max, 6 * 20 + 6);  // the nodes and the section centres
}

// A payout holds at most 99999 points: a dwell of 100000 steps of 12
// degrees is refused before anything is written; one of 99000 winds.
TEST_F(HoopLayerTest, ALayerBeyondWhatAPayoutHoldsIsRefused) {
  positions({{0, 12.0 * 100000}});
  EXPECT_EQ(generate(), -1);
  ASSERT_FALSE(host.dialog_host.boxes.empty());
  const std::string& text = host.dialog_host.boxes.back().text;
  EXPECT_TRUE(text.starts_with("Too many payout points for one hoop layer: 1000")) << text;
  EXPECT_TRUE(text.ends_with(" (at most 99999)")) << text;
  EXPECT_TRUE(files().empty());

  positions({{0, 12.0 * 99000}});
  ASSERT_EQ(generate(), 0);
  const PayoutFile pay = payout();
  EXPECT_EQ(pay.stated_count, static_cast<long long>(pay.fibre.size()));
  EXPECT_GT(pay.fibre.size(), 99000u);
  EXPECT_LE(pay.fibre.size(), 99999u);
}

// The free fibre length of the elbow hoop is no radius: one shorter than the
// pipe's radius winds; none at all is refused by its name.
TEST_F(HoopLayerTest, ElbowHoopFreeLengthIsNotComparedWithTheRadius) {
  MultihoopData& m = hoop();
  m.hoop_variant = kHoopVariantElbowHoop;
  m.clearance_radius = 30;
  ASSERT_EQ(generate(1), 0);
  const PayoutFile pay = payout();
  ASSERT_FALSE(pay.free_length.empty());
  for (double length : pay.free_length) EXPECT_NEAR(length, 30, 1e-3);

  for (double length : {0.0, -5.0, std::nan("")}) {
    SCOPED_TRACE(length);
    std::filesystem::remove(folder / "hoop.PAY");
    std::filesystem::remove(folder / "hoop.MND");
    m.clearance_radius = length;
    host.dialog_host.boxes.clear();
    EXPECT_EQ(generate(1), -1);
    ASSERT_FALSE(host.dialog_host.boxes.empty());
    EXPECT_EQ(host.dialog_host.boxes.back().text, "Free fibre length must be greater than 0");
    EXPECT_TRUE(files().empty());
  }

  // As long as the pipe's radius, the header would state a clearance of 0,
  // which the viewer refuses: refused before anything is written.
  for (double length : {50.0, 50.0000004}) {
    SCOPED_TRACE(length);
    m.clearance_radius = length;
    host.dialog_host.boxes.clear();
    EXPECT_EQ(generate(1), -1);
    ASSERT_FALSE(host.dialog_host.boxes.empty());
    EXPECT_EQ(host.dialog_host.boxes.back().text,
              "Free fibre length must differ from the pipe radius");
    EXPECT_TRUE(files().empty());
  }
}

}  // namespace
}  // namespace wyndra
