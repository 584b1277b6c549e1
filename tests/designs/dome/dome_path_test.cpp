#include "designs/axisymmetric/dome/dome_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "../design_bench.h"
#include "base/file_save.h"
#include "base/log_file.h"
#include "designs/axisymmetric/dome/subdome_merge.h"
#include "designs/axisymmetric/framework/scratch_payout.h"
#include "payout/payout_emitter.h"
#include "payout/payout_writer.h"

namespace wyndra {
namespace {

using testing::LoggedDesignBench;
using testing::PayoutFile;
using testing::ScratchFolder;

// The records an arc writes: its fibre points and where the annotations
// stand among them.
struct Arc {
  std::vector<PayoutFile::Point> points;
  std::vector<std::size_t> hoop_marks;  // number of points before each "ANR08"
};

class DomePathTest : public LoggedDesignBench {
 protected:
  void TearDown() override { session.program.log.close(); }
  std::string log_text() const { return ScratchFolder::read(folder / "wyndra.log"); }

  // Lays one arc on a dome of radius 100 centred at X = 50; phi in/out.
  Arc lay(double psi0, double psi1, double theta0, double theta1, double f, double& phi,
          int s = 1) {
    FileSave out(session);
    EXPECT_TRUE(out.open(path_of("arc.txt")));
    session.payout.emitter.settings.clearance_mode_word = 7;  // the eye on the fibre point
    {
      EmitterChannel channel(session.payout.emitter, &EmitterState::payout_channel, out);
      double x = 0;
      EXPECT_EQ(DOME_NG(session, x, phi, psi0, psi1, theta0, theta1, 8, 100, {50, 0, 0}, {}, f, s),
                0);
      last_x = x;
    }
    EXPECT_TRUE(out.commit());
    Arc arc;
    std::istringstream in(ScratchFolder::read(folder / "arc.txt"));
    std::string line;
    while (std::getline(in, line)) {
      if (line.starts_with("ANR08")) {
        arc.hoop_marks.push_back(arc.points.size());
        continue;
      }
      std::istringstream fields(line);
      PayoutFile::Point p{};
      fields >> p.x >> p.y >> p.z;
      arc.points.push_back(p);
      std::getline(in, line);  // the eye
    }
    return arc;
  }
  double last_x = 0;
};

TEST_F(DomePathTest, AGreatCircleTurnsAtItsPoleOnTheSphere) {
  const double psi = 0.5;
  double phi = 0.3;
  const Arc arc = lay(psi, psi, -M_PI / 2, 0, 1, phi);
  ASSERT_EQ(arc.points.size(), 9u);
  for (const auto& p : arc.points) EXPECT_NEAR(std::hypot(p.x - 50, p.y, p.z), 100, 0.02);
  // From the equator at the entry rotation to the pole.
  EXPECT_NEAR(arc.points.front().x, 50, 0.01);
  EXPECT_NEAR(std::atan2(arc.points.front().y, arc.points.front().z), 0.3, 1e-4);
  const auto& pole = arc.points.back();
  EXPECT_NEAR(pole.x - 50, 100 * std::cos(psi), 0.01);
  EXPECT_NEAR(std::hypot(pole.y, pole.z), 100 * std::sin(psi), 0.01);
  EXPECT_NEAR(last_x, 100 * std::cos(psi), 1e-9);
  EXPECT_NEAR(phi, std::atan2(pole.y, pole.z), 1e-3);
  // A quarter of a great circle turns the mandrel a quarter turn.
  EXPECT_NEAR(phi - 0.3, M_PI / 2, 1e-6);
  // Only the pole is a hoop point.
  EXPECT_EQ(arc.hoop_marks, (std::vector<std::size_t>{8}));
}

TEST_F(DomePathTest, TheProgressionFactorScalesTheArcsRotation) {
  for (double f : {0.0, 0.5, 1.0}) {
    double phi = -0.2;
    const Arc arc = lay(0.4, 0.4, M_PI / 2, M_PI, f, phi);
    EXPECT_NEAR(phi + 0.2, f * M_PI / 2, 1e-6) << f;
    if (f == 0) {
      for (const auto& p : arc.points) EXPECT_NEAR(std::atan2(p.y, p.z), -0.2, 1e-3);
    }
    // The last quarter ends at theta = pi: no hoop mark there.
    EXPECT_TRUE(arc.hoop_marks.empty()) << f;
  }
}

TEST_F(DomePathTest, ANonGeodesicArcOpensItsPole) {
  double phi = 0;
  const Arc arc = lay(0.5, 0.8, -M_PI, -M_PI / 2, 1, phi);
  // From the pole of inclination 0.5 (marked before it) to the equator.
  EXPECT_EQ(arc.hoop_marks, (std::vector<std::size_t>{0}));
  EXPECT_NEAR(std::hypot(arc.points.front().y, arc.points.front().z), 100 * std::sin(0.5), 0.01);
  EXPECT_NEAR(arc.points.back().x, 50, 0.01);
}

TEST_F(DomePathTest, TheOtherRotationDirectionIsLoggedAndStillWritten) {
  double phi = 0;
  const Arc arc = lay(0.5, 0.5, -M_PI / 2, 0, 1, phi, -1);
  EXPECT_EQ(arc.points.size(), 9u);
  EXPECT_NEAR(phi, -M_PI / 2, 1e-6);
  EXPECT_NE(log_text().find("WARNING IN DOME_NG IADIR IS -1, NOT USED"), std::string::npos);
}

TEST(DomeZone, PositionsAlongTheVessel) {
  struct Case {
    double x;
    int zone;
  };
  // Cylinder 300 long, radius 100: ends at +-150, poles at +-250.
  const Case cases[] = {
      {0, kZoneCylinder},
      {-150, kZoneCylinder},
      {150, kZoneCylinder},
      {-150.001, kZoneMinusDome},
      {-250, kZoneMinusDome},
      {250, kZonePlusDome},
      {-250.001, kZoneBeyondMinusPole},
      {250.001, kZoneBeyondPlusPole},
  };
  for (const Case& c : cases) EXPECT_EQ(dome_zone_of_x(c.x, 300, 100), c.zone) << c.x;
}

TEST_F(DomePathTest, MergeRewritesTheHeaderAndKeepsEveryRecord) {
  // Header variables straight before the count, then points and annotations.
  const std::string records =
      "ANR07 0002   -236.603    236.603\n"
      "  1.00000E+00  2.00000E+00  3.00000E+00  1.0000000  0.0000000  0.0000000\n"
      "  4.00000E+00  5.00000E+00  6.00000E+00  1.00000E+00  0.00000E+00   \n"
      "ANR08 ; previous point was hoop point\n"
      "  7.00000E+00  8.00000E+00  9.00000E+00  1.0000000  0.0000000  0.0000000\n"
      "  1.00000E+01  1.10000E+01  1.20000E+01  1.00000E+00  0.00000E+00\n";
  ScratchFolder::write(folder / "provisional",
                       "    33 1 0 0 0 0 0\n old.MND\n    54    24  5.000000E+01\n$OLD=1\n"
                       "        99\n" +
                           records);
  session.program.payout_file_name = "vessel.PAY";
  PayoutHeader header;
  header.no_passes = 54;
  header.clearance = 50;
  header.band_width = 10;
  header.point_count = 2;
  header.mandrel_name = "vessel.MND";
  header.type = 33;
  ASSERT_EQ(merge_subdome_pay(session, path_of("provisional"), header), 0);
  const std::string merged = ScratchFolder::read(folder / "vessel.PAY");
  EXPECT_EQ(merged.find("$OLD=1"), std::string::npos);
  EXPECT_NE(merged.find("vessel.MND"), std::string::npos);
  std::string expected = records;
  expected.replace(expected.find("00E+00   \n"), 10, "00E+00\n");
  ASSERT_GE(merged.size(), expected.size());
  EXPECT_EQ(merged.substr(merged.size() - expected.size()), expected);
  const PayoutFile pay = PayoutFile::read(folder / "vessel.PAY");
  EXPECT_EQ(pay.stated_count, 2);
  EXPECT_EQ(pay.fibre.size(), 2u);

  // A provisional file that is missing, or ends in its header, writes
  // nothing; the warning names it by its path, not the payout.
  std::filesystem::remove(folder / "vessel.PAY");
  ScratchFolder::write(folder / "cut", "    33 1 0 0 0 0 0\n old.MND\n");
  const struct {
    const char* file;
    const char* message;
  } faults[] = {{"missing", "Error opening file > "}, {"cut", "Error reading file > "}};
  for (const auto& f : faults) {
    host.dialog_host.boxes.clear();
    EXPECT_EQ(merge_subdome_pay(session, path_of(f.file), header), -1);
    EXPECT_FALSE(std::filesystem::exists(folder / "vessel.PAY"));
    ASSERT_EQ(host.dialog_host.boxes.size(), 1u) << f.file;
    EXPECT_EQ(host.dialog_host.boxes[0].text, f.message + path_of(f.file));
  }
  EXPECT_NE(log_text().find("COULD NOT RENAME FILE IN SUB-DOME"), std::string::npos);
}

}  // namespace
}  // namespace wyndra
