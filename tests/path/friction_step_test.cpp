#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/vector_math.h"
#include "path/friction_step.h"
#include "path/path_start.h"
#include "path/start_angle_dialog.h"
#include "path_test_support.h"

namespace wyndra {
namespace {

using testing::expect_near;
using testing::MeshData;
using testing::PathFixture;
using testing::surface_of_revolution;

// Stations (x, r) of a surface of revolution.
using Profile = std::function<std::array<double, 2>(double t)>;

std::vector<std::array<double, 2>> stations(const Profile& profile, int rings) {
  std::vector<std::array<double, 2>> s;
  for (int i = 0; i < rings; ++i) s.push_back(profile(static_cast<double>(i) / (rings - 1)));
  return s;
}

// Angular momentum of a straight step about the mandrel axis: r sin(alpha)
// times its length, constant along a geodesic of a surface of revolution.
double clairaut(const Vec3& from, const Vec3& to) {
  const Vec3 d = vec::unit(vec::sub(to, from));
  return from[1] * d[2] - from[2] * d[1];
}

// A barrel: no two patches in one plane.
const Profile kBarrel = [](double t) {
  return std::array<double, 2>{100 * t, 40 + 15 * std::sin(M_PI * t)};
};

class FrictionStepTest : public PathFixture {
 protected:
  // Starts on the meridian edge from ring `ring` at angle 0, into the patch
  // on the side of increasing angle, at alpha from the meridian.
  void start_on_meridian(const MeshData& mesh, int per_rev, int ring, double alpha) {
    auto node = [&](int i, int j) { return i * per_rev + j + 1; };
    const Vec3& a = mesh.nodes[static_cast<std::size_t>(node(ring, 0) - 1)];
    const Vec3& b = mesh.nodes[static_cast<std::size_t>(node(ring + 1, 0) - 1)];
    const Vec3& side = mesh.nodes[static_cast<std::size_t>(node(ring, 1) - 1)];
    const Vec3 m = vec::unit(vec::sub(b, a));
    const Vec3 w = vec::sub(side, a);
    const Vec3 c = vec::unit(vec::sub(w, vec::scale(m, vec::dot(w, m))));
    const Vec3 d = vec::add(vec::scale(m, std::cos(alpha)), vec::scale(c, std::sin(alpha)));
    start_circuit(vec::scale(vec::add(a, b), 0.5), {node(ring, 0), node(ring + 1, 0)},
                  ring * per_rev + 1, d);
  }
  // Steps until a step does not add a point or `steps` are made.
  int run(int steps, int& status) {
    int made = 0;
    for (; made < steps; ++made) {
      FRICTN(session, status);
      if (status != kStepAdded) break;
    }
    return made;
  }
  // The largest change of the Clairaut constant along the current circuit,
  // relative to its first step.
  double clairaut_drift() {
    const CircuitRecord& c = circuit();
    const double first = clairaut(point(c.first), point(c.first + 1));
    double drift = 0;
    for (int i = c.first + 2; i < c.first + c.count; ++i)
      drift = std::max(drift, std::abs(clairaut(point(i - 1), point(i)) - first) / std::abs(first));
    return drift;
  }
  void set_friction(int type, double percent, double coefficient = 0.12) {
    session.path.friction.path_type = type;
    session.path.friction.friction_percent = percent;
    session.path.friction.friction_coefficient = coefficient;
  }
};

TEST_F(FrictionStepTest, GeodesicPathsKeepClairautsConstantCloserOnFinerMeshes) {
  const Profile cone = [](double t) { return std::array<double, 2>{100 * t, 60 - 30 * t}; };
  const Profile sphere = [](double t) {
    const double lat = (t - 0.5) * 2 * 60 * M_PI / 180;
    return std::array<double, 2>{50 * std::sin(lat), 50 * std::cos(lat)};
  };
  // r sin(alpha) over a stretch of path, against its first step: the
  // faceted cone unrolls exactly, the sphere's facets err less as they
  // shrink.
  struct Case {
    const char* shape;
    Profile profile;
    double alpha;
    double stretch;
    int refine;
    double tolerance;
  } cases[] = {{"cone", cone, 75 * M_PI / 180, 150, 1, 1e-9},
               {"cone", cone, 75 * M_PI / 180, 150, 4, 1e-9},
               {"sphere", sphere, M_PI / 4, 400, 1, 0.08},
               {"sphere", sphere, M_PI / 4, 400, 4, 0.012}};
  for (const auto& c : cases) {
    const int per_rev = 24 * c.refine;
    const int rings = 12 * c.refine + 1;
    const MeshData mesh = surface_of_revolution(stations(c.profile, rings), per_rev);
    make_mesh(mesh);
    start_on_meridian(mesh, per_rev, rings / 2, c.alpha);
    double length = 0;
    int status = kStepAdded;
    while (length < c.stretch && status == kStepAdded) {
      FRICTN(session, status);
      const int last = circuit().count;
      length += vec::distance(point(last), point(last - 1));
    }
    ASSERT_GE(length, c.stretch) << c.shape;
    EXPECT_LT(clairaut_drift(), c.tolerance) << c.shape << " " << c.refine;
  }
}

TEST_F(FrictionStepTest, FrictionDeviatesToTheSideOfItsSignWithinItsPercentage) {
  const MeshData mesh = surface_of_revolution(stations(kBarrel, 11), 24);
  make_mesh(mesh);
  // One step from the same start for each setting; the side is that of
  // (geodesic x step) along the entered patch's normal.
  // The first step leaves in the start direction; the second crosses a
  // fold, where friction acts.
  auto step = [&](int type, double percent) {
    set_friction(type, percent);
    start_on_meridian(mesh, 24, 5, M_PI / 3);
    int status = 9;
    FRICTN(session, status);
    FRICTN(session, status);
    EXPECT_EQ(status, kStepAdded);
    return point(3);
  };
  const Vec3 geodesic = step(kGeodesicPath, 0);
  const Vec3 n = patch_normal(session, element(2));
  auto side = [&](const Vec3& q) {
    return vec::dot(vec::cross(vec::sub(geodesic, point(2)), vec::sub(q, point(2))), n);
  };
  // Below 0.1 %, above 100 % and for a constant-angle path: the geodesic
  // step.
  const std::pair<int, double> geodesic_cases[] = {
      {kFrictionRightPath, 0.05}, {kConstantAnglePath, 50}, {kFrictionRightPath, 100.5}};
  for (const auto& [type, percent] : geodesic_cases)
    expect_near(step(type, percent), geodesic, 1e-12);
  // LF and RH friction turn to opposite sides of it.
  const double left = side(step(kFrictionLeftPath, -50));
  const double right = side(step(kFrictionRightPath, 50));
  EXPECT_GT(std::abs(left), 1e-6);
  EXPECT_LT(left * right, 0);
  EXPECT_EQ(log_count("INVALID FRICTION % IN FRICTN,="), 1);
  EXPECT_EQ(host.sys.beeps.size(), 1u);
  // More friction, more deviation.
  EXPECT_GT(std::abs(side(step(kFrictionRightPath, 100))), std::abs(right));
}

// The step works with the coefficient's square and squares that again:
// the largest coefficient it takes still turns the fibre off the geodesic;
// one beyond would overflow into the geodesic, which the step then takes
// with a line in the log rather than quietly.
TEST_F(FrictionStepTest, ACoefficientBeyondTheStepIsLoggedAndTheStepGeodesic) {
  const MeshData mesh = surface_of_revolution(stations(kBarrel, 11), 24);
  make_mesh(mesh);
  auto step = [&](int type, double coefficient) {
    set_friction(type, type == kGeodesicPath ? 0 : 100, coefficient);
    start_on_meridian(mesh, 24, 5, M_PI / 3);
    int status = 9;
    FRICTN(session, status);
    FRICTN(session, status);
    EXPECT_EQ(status, kStepAdded);
    return point(3);
  };
  const Vec3 geodesic = step(kGeodesicPath, 0);
  EXPECT_GT(vec::distance(step(kFrictionRightPath, kLargestFrictionCoefficient), geodesic), 1e-3);
  EXPECT_EQ(log_count("FRICTION COEFFICIENT BEYOND THE STEP IN FRICTN,="), 0);
  for (const double beyond : {1e77, 1e300, std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(beyond);
    expect_near(step(kFrictionRightPath, beyond), geodesic, 1e-12);
  }
  EXPECT_EQ(log_count("FRICTION COEFFICIENT BEYOND THE STEP IN FRICTN,="), 3);
  EXPECT_FALSE(friction_coefficient_computable(std::nan("")));
}

TEST_F(FrictionStepTest, AStepAlongTheEdgeTakesTheGeodesicDirectionForItsFrictionRoots) {
  const MeshData mesh =
      surface_of_revolution(stations(
                                [](double t) {
                                  return std::array<double, 2>{100 * t, 60 - 30 * t};
                                },
                                11),
                            24);
  make_mesh(mesh);
  set_friction(kGeodesicPath, 0);
  start_on_meridian(mesh, 24, 5, 0);
  int status = 9;
  FRICTN(session, status);
  const Vec3 geodesic = point(2);
  set_friction(kFrictionRightPath, 50, 0.5);
  start_on_meridian(mesh, 24, 5, 0);
  FRICTN(session, status);
  EXPECT_TRUE(std::isfinite(point(2)[0]));
  expect_near(point(2), geodesic, 1e-12);
}

TEST_F(FrictionStepTest, StopsAtFreeEdgesExcludedPatchesAndTheProfileEnds) {
  const MeshData mesh = surface_of_revolution(stations(
                                                  [](double t) {
                                                    return std::array<double, 2>{100 * t, 50};
                                                  },
                                                  11),
                                              24);
  make_mesh(mesh);
  start_on_meridian(mesh, 24, 5, M_PI / 4);
  int status = 9;
  run(1000, status);
  EXPECT_EQ(status, kStepStopped);
  const int last = circuit().first + circuit().count - 1;
  EXPECT_EQ(element(last), -1);
  EXPECT_NEAR(point(last)[0], 100, 1e-9);
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Fibre at mandrel end"});
  EXPECT_EQ(host.sys.beeps.size(), 1u);

  // An excluded patch ahead stops the path before it.
  for (int e = 7 * 24; e < 8 * 24; ++e)
    session.mandrel.element_property[static_cast<std::size_t>(e)] = -1;
  start_on_meridian(mesh, 24, 5, M_PI / 4);
  run(1000, status);
  EXPECT_EQ(status, kStepStopped);
  EXPECT_NEAR(point(circuit().count)[0], 70, 1e-9);
  EXPECT_EQ(host.dialog_host.boxes.size(), 2u);

  // On an X,R mandrel the profile's end stops it without a beep.
  host.sys.beeps.clear();
  read_cylinder(60);
  session.payout.path_count = 1;
  session.payout.circuit_table[1] = {1, 0};
  double x = 50;
  mesh_start_point_at_x(session, x, status);
  enter("10");
  ASSERT_EQ(start_angle_command(session, 5, kStartAngleAutomatic), 0);
  run(1000, status);
  EXPECT_EQ(status, kStepStopped);
  EXPECT_NEAR(point(circuit().count)[0], 100, 1e-9);
  EXPECT_TRUE(host.sys.beeps.empty());
}

TEST_F(FrictionStepTest, TheLastSlotOfTheStoreIsFilledAndThenTheStoreIsFull) {
  read_cylinder(60);
  session.payout.path_count = 1;
  session.payout.circuit_table[1] = {kPathCapacity - 1, 0};
  double x = 50;
  int status = 9;
  mesh_start_point_at_x(session, x, status);
  enter("60");
  ASSERT_EQ(start_angle_command(session, 5, kStartAngleAutomatic), 0);
  FRICTN(session, status);
  EXPECT_EQ(status, kStepAdded);
  EXPECT_EQ(circuit().count, 2);
  FRICTN(session, status);
  EXPECT_EQ(status, kStepFull);
  EXPECT_EQ(circuit().count, 2);
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Memory Full Error"});
}

TEST_F(FrictionStepTest, AStepWithoutAnExitFailsAndAddsNoPoint) {
  make_mesh({{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 10}},
             {{1, 2, 3, 4}, {1, 2, 5, 0}},
             {}});
  start_circuit({50, 50, 0}, {1, 2}, 1, {0, 1, 0});
  int status = 9;
  FRICTN(session, status);
  EXPECT_EQ(status, kStepFailed);
  EXPECT_EQ(circuit().count, 1);
  EXPECT_TRUE(box_shown(13));
}

TEST_F(FrictionStepTest, AJoiningPathThatTurnsBackOffersToSwapItsFriction) {
  const MeshData mesh = surface_of_revolution(
      stations(
          [](double t) {
            const double lat = (t - 0.5) * 2 * 60 * M_PI / 180;
            return std::array<double, 2>{50 * std::sin(lat), 50 * std::cos(lat)};
          },
          25),
      48);
  make_mesh(mesh);
  auto dialog = std::make_shared<platform::Dialog>(137, "Set Friction");
  dialog->add({.id = 1026, .kind = platform::ControlKind::radio_button});
  dialog->add({.id = 1027, .kind = platform::ControlKind::radio_button, .checked = true});
  session.path.dialogs.friction_dialog_window = dialog;
  session.program.winding_type = 13;
  set_friction(kFrictionLeftPath, -20, 0.01);
  start_on_meridian(mesh, 48, 12, M_PI / 4);
  answer(true);
  int status = 9;
  const int made = run(1000, status);
  EXPECT_EQ(status, kStepStopped);
  EXPECT_EQ(questions, std::vector<std::string>{"Path had turned flip LH/RH friction"});
  // The step that turned is kept.
  EXPECT_EQ(circuit().count, made + 2);
  EXPECT_EQ(session.path.friction.path_type, kFrictionRightPath);
  EXPECT_EQ(session.path.friction.friction_percent, 20);
  EXPECT_TRUE(dialog->checked(1026));
  EXPECT_FALSE(dialog->checked(1027));

  // A general path is not asked.
  session.program.winding_type = 15;
  start_on_meridian(mesh, 48, 12, M_PI / 4);
  run(300, status);
  EXPECT_EQ(questions.size(), 1u);
}

}  // namespace
}  // namespace wyndra
