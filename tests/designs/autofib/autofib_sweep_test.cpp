// The automated design swept over the range its parameter file takes, each
// case in a folder of its own: the payout held to the mandrel's surface and
// the stations worked out here, posted with the machine configuration that
// ships and the NC program replayed; or the case refused by name with
// nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "../../support/fibre_file_points.h"
#include "../../support/numbers.h"
#include "../sweep_chain.h"
#include "designs/axisymmetric/formwiz_commands.h"

namespace wyndra {
namespace {

using testing::ChainPayout;
using testing::written_off;

constexpr double kDegree = M_PI / 180;

// An X,R profile (rows of X and radius) and its mandrel file.
using Profile = std::vector<std::pair<double, double>>;

std::string mandrel_text(const Profile& rows) {
  std::string text = "XRDATA   (WYNDRA AXISYMMETRIC)\n 0\n " + std::to_string(rows.size()) + "\n";
  for (const auto& [x, r] : rows)
    text += testing::to_text(x) + " " + testing::to_text(r) + " 0 0\n";
  const double first = rows.front().first;
  const double last = rows.back().first;
  return text + " 4\n" + testing::to_text(first - 150) + " 20 0 0\n" +
         testing::to_text(first - 100) + " 200 0 0\n" + testing::to_text(last + 100) +
         " 200 0 0\n" + testing::to_text(last + 150) + " 20 0 0\n";
}

// The radius of the surface the profile turns about the axis at x.
double surface_radius(const Profile& rows, double x) {
  for (std::size_t k = 0; k + 1 < rows.size(); ++k) {
    const auto [xa, ra] = rows[k];
    const auto [xb, rb] = rows[k + 1];
    if (x >= xa && x <= xb)
      return xb == xa ? std::max(ra, rb) : ra + (x - xa) * (rb - ra) / (xb - xa);
  }
  return -1;
}

// The cylinder of the design tests: radius 50 from X 0 to 300, rows where
// the stations may lie.
const Profile kCylinder = {{0, 50}, {20, 50}, {150, 50}, {280, 50}, {300, 50}};

// A vessel of hemispheres of radius 100 (rows every 3 degrees) on a
// cylinder from X 0 to 400.
Profile tank() {
  Profile rows;
  for (int k = 25; k >= 0; --k)
    rows.emplace_back(-100 * std::sin(3 * k * kDegree), 100 * std::cos(3 * k * kDegree));
  rows.emplace_back(200, 100);
  for (int k = 0; k <= 25; ++k)
    rows.emplace_back(400 + 100 * std::sin(3 * k * kDegree), 100 * std::cos(3 * k * kDegree));
  // As the file holds them.
  for (auto& [x, r] : rows) {
    x = testing::read_double(testing::to_text(x));
    r = testing::read_double(testing::to_text(r));
  }
  return rows;
}

struct Station {
  double x;
  double angle;
};

struct AutofibCase {
  const char* name;
  Profile profile;
  std::string elements;
  std::string friction;
  std::vector<Station> stations;
  const char* refusal = nullptr;  // a line the text window must show
};

class AutofibSweep : public testing::SweepChain {};

// The range: the least and a fine mesh, a maximum friction just below and
// just above the need of the slip law, none, and the largest the friction
// step takes; stations at the mandrel's ends, at a required angle no
// friction reaches, and hoops on the domes of a vessel, on a cylinder
// wound at 44 degrees. On the cylinder (radius 50) from a hoop at X 20 a
// friction path at its limit turns by d(angle)/dx = -f sin^2 / (R cos), so
// it comes down to 45 degrees at X 150 with f = R/L (1/sin 45 - 1) = 0.159.
TEST_F(AutofibSweep, EveryCaseIsWoundOnTheSurfaceOrRefusedByName) {
  const double need = 50.0 / 130 * (1 / std::sin(45 * kDegree) - 1);
  ASSERT_TRUE(need > 0.15 && need < 0.17) << need;
  const std::vector<Station> cylinder = {{20, 90}, {150, 45}, {280, 90}};
  const Profile vessel = tank();
  const double near_x = vessel[10].first;  // the rows at 45 degrees on each dome
  const double far_x = vessel[vessel.size() - 11].first;
  const AutofibCase cases[] = {
      {"sixty elements", kCylinder, "60", "0.3", cylinder},
      {"the least elements", kCylinder, "16", "0.3", cylinder},
      {"a fine mesh", kCylinder, "360", "0.3", cylinder},
      {"just above the need", kCylinder, "60", "0.17", cylinder},
      {"just below the need", kCylinder, "60", "0.15", cylinder,
       "Failed to solve for point number   2: maximum friction coefficient .1500, required wind "
       "angle 45.00"},
      {"no friction", kCylinder, "60", "0", cylinder,
       "Failed to solve for point number   2: maximum friction coefficient .0000, required wind "
       "angle 45.00"},
      {"the largest friction", kCylinder, "60", "1e76", cylinder},
      {"the mandrel's ends", kCylinder, "60", "0.3", {{0, 90}, {150, 45}, {300, 90}}},
      {"an angle no friction reaches",
       kCylinder,
       "60",
       "0.3",
       {{20, 90}, {150, 5}, {280, 90}},
       "Failed to solve for point number   2: maximum friction coefficient .3000, required wind "
       "angle 5.00"},
      {"hoops on the domes", vessel, "60", "0.2", {{near_x, 90}, {200, 44}, {far_x, 90}}},
  };
  for (const AutofibCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path here = fresh(c.name);
    write((here / "body.mnd").string(), mandrel_text(c.profile));
    std::string par = "AUTOFIB\nbody.mnd\n" + c.elements + "\n" + c.friction + "\n10.0\n" +
                      std::to_string(c.stations.size()) + "\n";
    for (const Station& s : c.stations)
      par += testing::to_text(s.x) + " " + testing::to_text(s.angle) + "\n";
    write((here / "auto.par").string(), par);
    host.text = {};
    host.dialog_host.boxes.clear();
    host.dialog_host.queue([](platform::Dialog& d) {  // the band pattern: the first
      d.user_select(1046, 0);
      d.user_click(platform::id_ok);
    });
    std::string name = "auto.par";
    int status = 99;
    autofib_design(session, status, name, 1);
    host.dialog_host.drop_pending();
    if (c.refusal) {
      EXPECT_EQ(status, -1);
      const std::vector<std::string> lines = host.text.lines();
      EXPECT_NE(std::find(lines.begin(), lines.end(), c.refusal), lines.end()) << host.text.raw;
      std::vector<std::string> left;
      for (const auto& entry : std::filesystem::directory_iterator(here))
        left.push_back(entry.path().filename().string());
      std::sort(left.begin(), left.end());
      EXPECT_EQ(left, (std::vector<std::string>{"auto.par", "body.mnd"}));
      continue;
    }
    ASSERT_EQ(status, 0) << host.text.raw;
    const ChainPayout pay = ChainPayout::read(here / "auto.PAY");
    ASSERT_GT(pay.points.size(), 10u);
    double previous = 0;
    double sense = 0;
    double lowest = 1e300, highest = -1e300;
    // The turns: where the path's X turns back, and its ends.
    std::vector<std::size_t> turns = {0, pay.points.size() - 1};
    for (std::size_t i = 1; i + 1 < pay.points.size(); ++i) {
      const double before = pay.points[i].fibre[0] - pay.points[i - 1].fibre[0];
      const double after = pay.points[i + 1].fibre[0] - pay.points[i].fibre[0];
      if (before * after <= 0 && (before != 0 || after != 0)) turns.push_back(i);
    }
    for (std::size_t i = 0; i < pay.points.size(); ++i) {
      const ChainPayout::Point& q = pay.points[i];
      SCOPED_TRACE(i + 1);
      // On the surface the profile turns about the axis. At a turn on a
      // dome the payout's hoop fit puts the five points about it on the
      // parabola of radius against angle that fits them best, and the turn
      // itself at the X of the point beside it, inside the dome by as much
      // as the dome falls over the step between them: 0.017 at the 45
      // degree row of a dome of 100. Held there to a thousandth of the
      // radius.
      bool fitted = false;
      for (const std::size_t t : turns) fitted = fitted || (i + 2 >= t && i <= t + 2);
      const double r = surface_radius(c.profile, q.fibre[0]);
      EXPECT_NEAR(std::hypot(q.fibre[1], q.fibre[2]), r, fitted ? 1e-3 * r : written_off(q.fibre));
      lowest = std::min(lowest, q.fibre[0]);
      highest = std::max(highest, q.fibre[0]);
      // Each record less than half a turn on from the one before, all
      // round the axis one way: the mandrel follows the eye.
      const double angle = std::atan2(q.eye[1], q.eye[2]);
      if (i > 0) {
        const double turn = std::remainder(angle - previous, 2 * M_PI);
        if (sense == 0 && turn != 0) sense = turn > 0 ? 1 : -1;
        EXPECT_GE(turn * sense, 0) << "the eye turns back " << turn / kDegree << " degrees";
        EXPECT_LT(std::fabs(turn), M_PI);
      }
      previous = angle;
    }
    // The hoops turn at the first and the last station, where the search
    // takes a turn within 0.09 of the station.
    EXPECT_NEAR(lowest, c.stations.front().x, 0.1);
    EXPECT_NEAR(highest, c.stations.back().x, 0.1);
    // On the cylinder the path reaches the middle station at its angle,
    // the step of the fibre path file into it within the 0.1 degree the
    // search accepts and what the step's chord turns.
    if (c.profile == kCylinder) {
      const std::vector<Vec3> path = testing::fibre_file_points(here / "auto.fib");
      double angle = -1;
      for (std::size_t i = 1; i < path.size() && angle < 0; ++i)
        if (std::fabs(path[i][0] - 150) < 1e-3 && path[i][0] > path[i - 1][0])
          angle = std::atan2(std::hypot(path[i][1] - path[i - 1][1], path[i][2] - path[i - 1][2]),
                             path[i][0] - path[i - 1][0]) /
                  kDegree;
      EXPECT_NEAR(angle, 45, 0.15);
    }
    const Posted posted = post_and_check(here / "auto.PAY");
    EXPECT_EQ(posted.report.fault_count, 0) << ::testing::PrintToString(posted.report.faults);
    EXPECT_GE(posted.report.points_checked, static_cast<int>(pay.points.size()));
    EXPECT_EQ(std::min(posted.forward, posted.back), 0);
  }
}

}  // namespace
}  // namespace wyndra
