// Friction paths made through the Set Friction tool, measured from the
// fibre path file it saves: the fibre's slippage tendency, geodesic over
// normal curvature, is the share of the friction coefficient it is given.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../support/fibre_file_points.h"
#include "../support/numbers.h"
#include "base/vector_math.h"
#include "path/friction_dialog.h"
#include "path/friction_step.h"
#include "path/patch_winding.h"
#include "path/path_tool_support.h"
#include "path_test_support.h"

namespace wyndra {
namespace {

namespace id = friction_control;
using testing::PathFixture;
using testing::ScratchFolder;

constexpr double kCoefficient = 0.12;
constexpr int kPerRevolution = 120;

class FrictionHoldTest : public PathFixture {
 protected:
  struct Run {
    const char* name;
    double r0;  // radius at X 0
    double r1;  // radius at X 200
    double start_x;
    double percent;  // of the coefficient; negative: LF friction
    int hundreds;    // steps asked, in hundreds
  };

  // Reads the X,R mandrel of the run in a fresh folder of its own, starts a
  // path at 45 degrees from the axis, winds it with friction and saves it
  // there. The points of the saved file.
  std::vector<Vec3> wind(const Run& run) {
    const std::filesystem::path here = folder / run.name;
    EXPECT_FALSE(std::filesystem::exists(here)) << run.name;
    std::filesystem::create_directories(here);
    std::filesystem::current_path(here);
    ScratchFolder::write(here / "body.mnd", "XRDATA\n0\n2\n0 " + std::to_string(run.r0) +
                                                " 0 0\n200 " + std::to_string(run.r1) + " 0 0\n" +
                                                testing::kEnvelope);
    session.mandrel.NOELEM = kPerRevolution;
    if (read_mandrel("body.mnd") != 0) return {};
    AutoStartRecord& start = session.path.auto_start;
    start.auto_band_width = 5;
    start.auto_start_x = run.start_x;
    start.auto_start_sense = 1;
    start.preset_angle_on = 1;
    start.preset_start_angle = 45;
    int status = 0;
    LAMSTT(session, 3, status);
    if (status != 0) return {};
    open_friction_dialog(session);
    auto dialog = session.path.dialogs.friction_dialog_window;
    if (!dialog) return {};
    dialog->user_click(run.percent < 0 ? id::lf_friction : id::rh_friction);
    dialog->user_move(id::tenth_percent, static_cast<int>(std::lround(std::abs(run.percent) * 10)));
    dialog->user_set_text(id::coefficient, "0.12");
    auto& steps = dialog->at(id::step_list).items;
    dialog->user_select(id::step_list,
                        static_cast<int>(std::find(steps.begin(), steps.end(), std::string("100")) -
                                         steps.begin()));
    for (int i = 0; i < run.hundreds; ++i) dialog->user_click(id::create);
    host.files.queue((here / "wound.fib").string());
    answer(true);   // save
    answer(false);  // no payout
    dialog->user_click(id::finish_save);
    return testing::fibre_file_points(here / "wound.fib");
  }
};

// On a cylinder of radius r the path's heading alpha from the axis turns at
// its geodesic curvature k_g = d alpha / ds, and the normal curvature is
// sin^2(alpha) / r. A slippage tendency of lambda so gives
// cot(alpha) = cot(alpha0) -+ lambda s / r along the arc length s. The faceted
// mesh turns the path only at its edges, so each chord holds the heading of
// its middle; the facets stand in for a radius smaller by
// 1 - sin(pi / n) / (pi / n), 1.1e-4 here: 0.005 degrees over these paths.
TEST_F(FrictionHoldTest, OnACylinderTheAngleFollowsTheCoefficientsShare) {
  const double r = 50;
  const Run runs[] = {
      {"rh100", r, r, 10, 100, 3},
      {"lf100_through_the_hoop", r, r, 10, -100, 3},
      {"rh50", r, r, 10, 50, 3},
      {"lf50", r, r, 10, -50, 3},
  };
  for (const Run& run : runs) {
    const std::vector<Vec3> p = wind(run);
    ASSERT_GE(p.size(), 30u) << run.name;
    const double lambda = kCoefficient * run.percent / 100;
    auto cot = [&](std::size_t i) {
      const Vec3 d = vec::sub(p[i + 1], p[i]);
      return d[0] / std::hypot(d[1], d[2]);
    };
    ASSERT_NEAR(cot(0), 1, 1e-9) << run.name;
    double s = vec::distance(p[0], p[1]) / 2;
    double worst = 0;
    double turned = 0;
    // The last chord stops on the end ring, part way across its facet.
    for (std::size_t i = 1; i + 2 < p.size(); ++i) {
      const double chord = vec::distance(p[i], p[i + 1]);
      s += chord / 2;
      const double expected = std::atan2(1, 1 + lambda * s / r);
      const double measured = std::atan2(1, cot(i));
      worst = std::max(worst, std::abs(measured - expected));
      turned = std::max(turned, std::abs(measured - M_PI / 4));
      s += chord / 2;
    }
    EXPECT_LT(worst * 180 / M_PI, 0.01) << run.name;
    EXPECT_GT(turned * 180 / M_PI, 5) << run.name;
  }
}

// On a cone the slippage tendency is measured at each edge the path folds
// over: the turn of the chords there, split along the cone's normal (the
// normal curvature) and across the path in the surface (the geodesic
// curvature).
TEST_F(FrictionHoldTest, OnAConeTheSlippageTendencyIsTheCoefficientsShare) {
  const double r0 = 60;
  const double r1 = 30;
  const double slope = (r1 - r0) / 200;
  const Run runs[] = {
      {"rh100", r0, r1, 20, 100, 2},
      {"lf100", r0, r1, 20, -100, 2},
      {"rh50", r0, r1, 20, 50, 2},
      {"lf50", r0, r1, 20, -50, 2},
  };
  for (const Run& run : runs) {
    const std::vector<Vec3> p = wind(run);
    ASSERT_GE(p.size(), 50u) << run.name;
    const double lambda = kCoefficient * std::abs(run.percent) / 100;
    int folds = 0;
    for (std::size_t i = 1; i + 1 < p.size(); ++i) {
      const Vec3 before = vec::unit(vec::sub(p[i], p[i - 1]));
      const Vec3 after = vec::unit(vec::sub(p[i + 1], p[i]));
      const double rho = std::hypot(p[i][1], p[i][2]);
      const Vec3 normal = vec::unit({-slope, p[i][1] / rho, p[i][2] / rho});
      const Vec3 turn = vec::sub(after, before);
      const double normal_turn = vec::dot(turn, normal);
      // Edges between rings of the cone are no folds.
      if (std::abs(normal_turn) < 1e-3) continue;
      ++folds;
      const Vec3 across = vec::cross(normal, vec::unit(vec::add(before, after)));
      const double tendency = vec::dot(turn, across) / normal_turn;
      EXPECT_NEAR(std::abs(tendency), lambda, 0.02 * lambda) << run.name << " point " << i;
    }
    EXPECT_GE(folds, 40) << run.name;
  }
}

}  // namespace
}  // namespace wyndra
