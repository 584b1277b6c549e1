#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../support/numbers.h"
#include "base/catalogue.h"
#include "base/edit_format.h"
#include "base/free_form.h"
#include "base/vector_math.h"
#include "path/fibre_path_file.h"
#include "path/friction_dialog.h"
#include "path/friction_step.h"
#include "path/patch_winding.h"
#include "path/path_tool_support.h"
#include "path_test_support.h"

namespace wyndra {
namespace {

namespace id = friction_control;
using testing::expect_near;
using testing::PathFixture;

constexpr double kRadius = 50;

class FrictionToolTest : public PathFixture {
 protected:
  void SetUp() override { session.program.view_2d.window = {-1000, -1000, 1000, 1000}; }

  // A path on the X,R cylinder of radius 50 (60 elements per revolution)
  // started at X start_x at the angle given (degrees from the axis; 90 a
  // hoop), and the tool opened on it.
  void start_on_cylinder(double start_x, double degrees, double length = 400) {
    read_cylinder(60, kRadius, length);
    AutoStartRecord& start = session.path.auto_start;
    start.auto_band_width = 5;
    start.auto_start_x = start_x;
    start.auto_start_sense = 1;
    start.preset_angle_on = 1;
    start.preset_start_angle = degrees;
    int status = 0;
    LAMSTT(session, 3, status);
    ASSERT_EQ(status, 0);
    open_tool();
  }
  void open_tool() {
    open_friction_dialog(session);
    dialog = session.path.dialogs.friction_dialog_window;
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->number(), kFrictionDialog);
  }
  // Presses Create with the step count typed into the list.
  void create(int steps) {
    auto& items = dialog->at(id::step_list).items;
    const auto at = std::find(items.begin(), items.end(), std::to_string(steps));
    ASSERT_NE(at, items.end()) << steps;
    dialog->user_select(id::step_list, static_cast<int>(at - items.begin()));
    dialog->user_click(id::create);
  }
  // The close box (or Escape): Cancel, which the tool takes as Finish and
  // Save.
  void close_tool() { dialog->command(platform::id_cancel, platform::notify::clicked); }
  int count(int k = 1) const { return circuit(k).count; }
  int last() const {
    const CircuitRecord& c = circuit(session.payout.path_count);
    return c.first + c.count - 1;
  }
  // Circuits of the given counts, one after another, on the points of a
  // straight line.
  void set_circuits(const std::vector<int>& counts) {
    PayoutState& path = session.payout;
    path.path_count = static_cast<int>(counts.size());
    int first = 1;
    for (std::size_t k = 0; k < counts.size(); ++k) {
      path.circuit_table[k + 1] = {first, counts[k]};
      first += counts[k];
    }
    for (int i = 1; i < first; ++i) path.path_xyz[static_cast<std::size_t>(i)] = {1.0 * i, 0, 0};
  }
  bool message_line(int n) const { return lines_equal_to(get_message_utf8(session, n)) > 0; }
  // The axial advance per revolution of points from..to: the X gained over
  // the angle swept round the axis, times 2 pi.
  double advance_per_turn(int from, int to) const {
    double swept = 0;
    for (int i = from + 1; i <= to; ++i) {
      double d =
          std::atan2(point(i)[1], point(i)[2]) - std::atan2(point(i - 1)[1], point(i - 1)[2]);
      if (d > M_PI) d -= 2 * M_PI;
      if (d < -M_PI) d += 2 * M_PI;
      swept += d;
    }
    return (point(to)[0] - point(from)[0]) / std::abs(swept) * 2 * M_PI;
  }

  std::shared_ptr<platform::Dialog> dialog;
};

TEST_F(FrictionToolTest, OpeningShowsTheStoredSettings) {
  start_on_cylinder(100, 45);
  close_tool();
  struct Case {
    int type;
    double percent;
    double coefficient;
    const char* percent_text;
    const char* coefficient_text;
    int tenths;
    int whole;
    bool friction_controls;
  } cases[] = {
      {kFrictionLeftPath, -12.5, 0.12, "   12.5", "  0.120", 125, 12, true},
      {kFrictionRightPath, 33.34, 0.3, "   33.3", "  0.300", 333, 33, true},
      {kConstantAnglePath, 0, 0.12, "    0.0", "  0.120", 0, 0, false},
      {7, 5, 0.12, "    5.0", "  0.120", 50, 5, false},  // an unknown type opens as Geodesic
  };
  for (const auto& c : cases) {
    session.path.friction.path_type = c.type;
    session.path.friction.friction_percent = c.percent;
    session.path.friction.friction_coefficient = c.coefficient;
    open_tool();
    EXPECT_EQ(dialog->text(id::percent), c.percent_text) << c.type;
    EXPECT_EQ(dialog->text(id::coefficient), c.coefficient_text) << c.type;
    EXPECT_EQ(dialog->at(id::tenth_percent).position, c.tenths) << c.type;
    EXPECT_EQ(dialog->at(id::whole_percent).position, c.whole) << c.type;
    for (int control : {id::coefficient, id::tenth_percent, id::whole_percent})
      EXPECT_EQ(dialog->at(control).enabled, c.friction_controls) << c.type << " " << control;
    EXPECT_FALSE(dialog->at(id::percent).enabled);
    const int shown = c.type >= 1 && c.type <= 5 ? c.type : kGeodesicPath;
    EXPECT_EQ(session.path.friction.path_type, shown);
    const int buttons[] = {id::geodesic, id::lf_friction, id::rh_friction, id::constant_angle,
                           id::constant_pitch};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(dialog->checked(buttons[i]), i + 1 == shown) << c.type;
    EXPECT_EQ(dialog->selection(id::step_list), 0);
    EXPECT_EQ(dialog->selection(id::stop_list), 0);
    EXPECT_EQ(dialog->title(), "Set Fricion / Path Control");
    // Reflections are for mesh mandrels; the views button for the 2D views.
    EXPECT_FALSE(dialog->at(id::reflections).visible);
    EXPECT_TRUE(dialog->at(id::views).visible);
    close_tool();
  }
}

TEST_F(FrictionToolTest, ArrowsSetThePercentageOnTheSideOfTheFrictionType) {
  start_on_cylinder(100, 45);
  dialog->user_click(id::lf_friction);
  dialog->user_move(id::tenth_percent, 257);
  EXPECT_EQ(session.path.friction.friction_percent, -25.7);
  EXPECT_EQ(dialog->text(id::percent), "  25.7");
  EXPECT_EQ(dialog->at(id::whole_percent).position, 25);
  dialog->user_move(id::whole_percent, 40);
  EXPECT_EQ(session.path.friction.friction_percent, -40.0);
  EXPECT_EQ(dialog->at(id::tenth_percent).position, 400);
  dialog->user_click(id::rh_friction);
  EXPECT_EQ(session.path.friction.friction_percent, 40.0);
  EXPECT_EQ(session.path.friction.path_type, kFrictionRightPath);
  EXPECT_FALSE(dialog->checked(id::lf_friction));
  dialog->user_move(id::tenth_percent, 1);
  EXPECT_EQ(session.path.friction.friction_percent, 0.1);
  dialog->user_click(id::geodesic);
  EXPECT_FALSE(dialog->at(id::coefficient).enabled);
  EXPECT_FALSE(dialog->at(id::whole_percent).enabled);
}

TEST_F(FrictionToolTest, TheCoefficientIsReadWhenAFrictionRunStarts) {
  start_on_cylinder(100, 45);
  dialog->user_click(id::rh_friction);
  struct Case {
    const char* typed;
    double coefficient;
    const char* edit_after;
    bool beep;
  } cases[] = {
      {"0.25", 0.25, "0.25", false},
      {"-0.3", 0.3, "-0.3", false},
      {"abc", 0.12, "  0.120", true},
      {"", 0.12, "", true},
      {"0.005", 0.12, "0.005", true},
      // Read as NaN, it is still no number: the default, shown.
      {"nan", 0.12, "  0.120", true},
  };
  for (const auto& c : cases) {
    host.sys.beeps.clear();
    dialog->user_set_text(id::coefficient, c.typed);
    dialog->user_click(id::create);
    EXPECT_EQ(session.path.friction.friction_coefficient, c.coefficient) << c.typed;
    EXPECT_EQ(dialog->text(id::coefficient), c.edit_after) << c.typed;
    EXPECT_EQ(host.sys.beeps.size(), c.beep ? 1u : 0u) << c.typed;
  }
}

// A coefficient the friction step cannot compute with (it squares the
// coefficient's square, which overflows beyond some 4.8e76, and the fibre
// would go on geodesically) is refused, naming the field: no step is taken
// and the coefficient in force stays. The largest it computes with still
// turns the path off the geodesic, which on the cylinder keeps its 45
// degrees.
TEST_F(FrictionToolTest, ACoefficientTheStepCannotComputeIsRefused) {
  start_on_cylinder(100, 45);
  dialog->user_click(id::rh_friction);
  dialog->user_move(id::whole_percent, 100);
  ASSERT_EQ(session.path.friction.friction_percent, 100);
  for (const char* typed : {"1e77", "1e300", "-1e300"}) {
    SCOPED_TRACE(typed);
    session.path.friction.friction_coefficient = 0.25;
    host.dialog_host.boxes.clear();
    const int before = count();
    dialog->user_set_text(id::coefficient, typed);
    create(10);
    EXPECT_EQ(count(), before);
    EXPECT_EQ(session.path.friction.friction_coefficient, 0.25);
    ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
    EXPECT_EQ(host.dialog_host.boxes[0].text,
              "Friction coefficient too large for the friction step (at most 1.0E+76): "
              "Friction Coefficient " +
                  readable_real(testing::read_double(typed), 4));
  }
  host.dialog_host.boxes.clear();
  const int from = last();
  dialog->user_set_text(id::coefficient, "1e76");
  create(10);
  EXPECT_TRUE(host.dialog_host.boxes.empty());
  EXPECT_EQ(session.path.friction.friction_coefficient, 1e76);
  ASSERT_GT(last(), from + 1);
  const Vec3& a = point(last() - 1);
  const Vec3& b = point(last());
  const double along = std::fabs(b[0] - a[0]) / vec::distance(a, b);
  EXPECT_GT(std::fabs(std::acos(along) * 180 / M_PI - 45), 1);
}

TEST_F(FrictionToolTest, StopConditionsAreTestedBeforeEveryStep) {
  // A path at 60 degrees to the axis heads towards higher X.
  struct Case {
    const char* what;
    double start_x;
    int mode;
    const char* value;
    int steps;
    bool stopped_at_once;
  } cases[] = {
      {"X at or beyond 100 from 150", 150, 1, "100", 1, true},
      {"X from 50 until it reaches 100", 50, 1, "100", 1000, false},
      {"a negative value is its size", 50, 1, "-80", 1000, false},
      {"X at or below 300 from 50", 50, 2, "300", 1, true},
      {"angle at or above 50", 50, 3, "50", 1, true},
      {"angle at or below 70", 50, 4, "70", 1, true},
      {"angle at or below 50", 50, 4, "50", 10, false},
  };
  for (const auto& c : cases) {
    host.text.raw.clear();
    start_on_cylinder(c.start_x, 60);
    dialog->user_select(id::stop_list, c.mode);
    dialog->user_set_text(id::stop_value, c.value);
    create(c.steps);
    const double stop = std::abs(testing::read_double(c.value));
    EXPECT_EQ(session.path.friction.stop_value, stop) << c.what;
    const int made = count() - 1;
    EXPECT_EQ(made == 0, c.stopped_at_once) << c.what;
    if (c.mode == 1 && !c.stopped_at_once) {
      // The last step reached the stop value, the one before did not.
      EXPECT_GE(point(last())[0], stop) << c.what;
      EXPECT_LT(point(last() - 1)[0], stop) << c.what;
    }
    if (c.steps > made) {
      EXPECT_TRUE(message_line(504)) << c.what;
    }
    close_tool();
  }
}

TEST_F(FrictionToolTest, DeleteTakesPointsOffTheEndButNotPastTheFixedPoint) {
  start_on_cylinder(100, 60);
  struct Case {
    const char* what;
    std::vector<int> circuits;
    int fixed;
    int delete_count;
    int path_count;
    int count;
    bool unfix_message;
  } cases[] = {
      {"more than the store holds", {8}, 0, 10, 1, 2, false},
      {"a fresh start keeps its point", {1}, 0, 1, 1, 1, false},
      {"within the circuit", {45}, 0, 10, 1, 35, false},
      {"into the previous circuit", {20, 5}, 0, 10, 1, 15, false},
      {"a whole circuit", {20, 5}, 0, 5, 1, 20, false},
      {"the fixed point stops it", {45}, 40, 10, 1, 40, true},
      {"a fixed point in an earlier circuit", {20, 5}, 18, 10, 1, 18, true},
  };
  for (const auto& c : cases) {
    host.text.raw.clear();
    set_circuits(c.circuits);
    for (int i = 1; i <= 50; ++i) session.payout.path_element[static_cast<std::size_t>(i)] = 1;
    session.path.friction.fixed_point_index = c.fixed;
    session.path.friction.delete_count = c.delete_count;
    dialog->user_click(id::remove);
    EXPECT_EQ(session.payout.path_count, c.path_count) << c.what;
    EXPECT_EQ(count(session.payout.path_count), c.count) << c.what;
    EXPECT_EQ(message_line(501), c.unfix_message) << c.what;
  }
}

TEST_F(FrictionToolTest, FixAndUnfixNameThePoint) {
  start_on_cylinder(100, 60);
  create(10);
  dialog->user_click(id::fix_point);
  EXPECT_EQ(session.path.friction.fixed_point_index, 11);
  EXPECT_EQ(lines_equal_to("Point XXXX Fixed"), 1);
  EXPECT_EQ(lines_equal_to("Point 11"), 1);
  dialog->user_click(id::unfix_point);
  EXPECT_EQ(session.path.friction.fixed_point_index, 0);
  EXPECT_TRUE(message_line(500));
  // The step list's count is what Delete takes, until Create runs.
  session.path.friction.delete_count = 100;
  close_tool();
  open_tool();
  EXPECT_EQ(dialog->selection(id::step_list), 0);
  EXPECT_EQ(session.path.friction.delete_count, 100);
}

TEST_F(FrictionToolTest, ConstantTypesNeedTwoPointsAndTakeTheAngleFromTheLastOne) {
  start_on_cylinder(100, 60);
  // No circuit: nothing at all.
  const int circuits = session.payout.path_count;
  session.payout.path_count = 0;
  dialog->user_click(id::constant_angle);
  EXPECT_EQ(session.path.friction.path_type, kGeodesicPath);
  session.payout.path_count = circuits;
  // A single point: Geodesic.
  dialog->user_click(id::constant_pitch);
  EXPECT_EQ(session.path.friction.path_type, kGeodesicPath);
  EXPECT_TRUE(dialog->checked(id::geodesic));
  EXPECT_FALSE(dialog->checked(id::constant_pitch));
  create(2);
  // The pitch proposed is 2 pi R / tan(alpha) of the last point.
  double proposed = 0;
  std::string caption;
  host.dialog_host.queue([&](platform::Dialog& d) {
    caption = d.at(1037).caption;
    ASSERT_EQ(parse_free_form(d.text(1036), proposed), ReadStatus::ok);
    d.user_click(platform::id_cancel);
  });
  dialog->user_click(id::constant_pitch);
  EXPECT_EQ(caption, "Adjust Pitch?");
  const double alpha = session.path.friction.constant_wind_angle;
  EXPECT_NEAR(alpha, M_PI / 3, 2e-3);
  EXPECT_NEAR(proposed, 2 * M_PI * kRadius / std::tan(alpha), 1e-3 * proposed);
  EXPECT_EQ(session.path.friction.path_type, kConstantPitchPath);
  for (int control : {id::coefficient, id::tenth_percent, id::whole_percent})
    EXPECT_FALSE(dialog->at(control).enabled);
  dialog->user_click(id::lf_friction);
  EXPECT_TRUE(dialog->at(id::coefficient).enabled);
}

TEST_F(FrictionToolTest, ConstantAngleAndPitchAdvanceTheirPitchPerTurn) {
  // A facet of the 60-sided mesh is a chord: the advance per turn is the
  // circle's times sin(pi/60) / (pi/60).
  const double chord = std::sin(M_PI / 60) / (M_PI / 60);
  start_on_cylinder(20, 75);
  create(2);
  dialog->user_click(id::constant_angle);
  const double alpha = session.path.friction.constant_wind_angle;
  const int from = last();
  create(100);
  create(100);
  ASSERT_EQ(last(), from + 200);
  const double expected = 2 * M_PI * kRadius / std::tan(alpha) * chord;
  EXPECT_NEAR(advance_per_turn(from, last()), expected, 1e-3 * expected);
  // Every step keeps the angle to the axis.
  for (int i = from + 1; i <= last(); ++i) {
    const Vec3 d = vec::unit(vec::sub(point(i), point(i - 1)));
    EXPECT_NEAR(std::acos(d[0]), alpha, 1e-6) << i;
  }

  // Constant pitch keeps the pitch typed.
  enter("40");
  dialog->user_click(id::constant_pitch);
  EXPECT_EQ(session.path.friction.constant_pitch, 40);
  const int pitch_from = last();
  create(100);
  EXPECT_EQ(last(), pitch_from + 100);
  EXPECT_NEAR(advance_per_turn(pitch_from, last()), 40 * chord, 0.04);
}

// A geodesic the tool traces from the cylinder of radius 50 over the rim of
// a cone down to radius 30 keeps the fibre's moment about the axis,
// r sin(angle to the meridian) = 50 sin 45 (Clairaut), over the rim, on the
// cone where it turns back at that radius, and back over the rim: each step
// is a straight chord, whose moment |a x b|_x / |b - a| is the same along
// it. The mesh's 60 facets a round hold it to cos(pi / 60).
TEST_F(FrictionToolTest, AGeodesicKeepsItsMomentOverAConesRim) {
  write_file("cone.mnd", "XRDATA\n0\n3\n0 50 0 0\n100 50 0 0\n200 30 0 0\n" + testing::kEnvelope);
  session.mandrel.NOELEM = 60;
  ASSERT_EQ(read_mandrel("cone.mnd"), 0);
  AutoStartRecord& start = session.path.auto_start;
  start.auto_band_width = 5;
  start.auto_start_x = 20;
  start.auto_start_sense = 1;
  start.preset_angle_on = 1;
  start.preset_start_angle = 45;
  int status = 0;
  LAMSTT(session, 3, status);
  ASSERT_EQ(status, 0);
  open_tool();
  for (int i = 0; i < 3; ++i) create(100);
  const int first = circuit(1).first;
  double furthest = 0;
  double worst = 0;
  int over_cone = 0;
  for (int i = first + 1; i <= last(); ++i) {
    const Vec3& a = point(i - 1);
    const Vec3& b = point(i);
    const double s = vec::distance(a, b);
    if (s < 1e-6) continue;
    const double moment = std::fabs(a[1] * b[2] - a[2] * b[1]) / s;
    worst = std::max(worst, std::fabs(moment / (kRadius * std::sqrt(0.5)) - 1));
    furthest = std::max(furthest, b[0]);
    if (a[0] > 100 || b[0] > 100) ++over_cone;
  }
  // It went over the rim, turned on the cone and came back over it.
  EXPECT_GT(over_cone, 10);
  EXPECT_LT(furthest, 200);
  EXPECT_LT(point(last())[0], 100);
  EXPECT_LE(worst, 1 - std::cos(M_PI / 60) + 1e-9) << worst;
}

TEST_F(FrictionToolTest, ConstantStepsStopSafely) {
  start_on_cylinder(20, 75);
  create(2);
  struct Case {
    const char* what;
    int type;
    std::function<void()> arrange;
    bool message_12;
  } cases[] = {
      {"a point on a free edge", kConstantAnglePath,
       [&] { session.payout.path_element[static_cast<std::size_t>(last())] = -1; }, false},
      {"a point the length filter excluded", kConstantAnglePath,
       [&] { session.payout.path_element[static_cast<std::size_t>(last())] *= -1; }, false},
      {"a point with no patch", kConstantPitchPath,
       [&] { session.payout.path_element[static_cast<std::size_t>(last())] = 0; }, false},
      {"a pitch of 0", kConstantPitchPath, [&] { session.path.friction.constant_pitch = 0; },
       false},
      {"the last slot of the store", kConstantAnglePath,
       [&] {
         const CircuitRecord c = circuit();
         const Vec3 p = point(last());
         const int e = element(last());
         session.payout.circuit_table[1] = {kPathCapacity - c.count + 1, c.count};
         session.payout.path_xyz[kPathCapacity] = p;
         session.payout.path_element[kPathCapacity] = e;
       },
       true},
  };
  for (const auto& c : cases) {
    const CircuitRecord before = circuit();
    const int saved_element = element(last());
    const Vec3 saved_point = point(last());
    host.dialog_host.boxes.clear();
    session.path.friction.path_type = c.type;
    session.path.friction.constant_wind_angle = static_cast<float>(75 * M_PI / 180);
    session.path.friction.constant_pitch = 80;
    c.arrange();
    const int count_before = count();
    dialog->user_click(id::create);
    EXPECT_EQ(count(), count_before) << c.what;
    EXPECT_EQ(box_shown(12), c.message_12) << c.what;
    EXPECT_EQ(box_shown(778), std::string(c.what) == "a pitch of 0") << c.what;
    session.payout.circuit_table[1] = before;
    session.payout.path_element[static_cast<std::size_t>(last())] = saved_element;
    session.payout.path_xyz[static_cast<std::size_t>(last())] = saved_point;
  }
  // A wind angle of 0 proposes no pitch and still steps.
  session.path.friction.constant_pitch = 33;
  session.path.step.path_direction = {1, 0, 0};
  enter("33");
  dialog->user_click(id::constant_pitch);
  EXPECT_EQ(session.path.friction.constant_wind_angle, 0.0f);
  EXPECT_EQ(session.path.friction.constant_pitch, 33);
  dialog->user_click(id::constant_angle);
  const int n = count();
  create(1);
  EXPECT_EQ(count(), n + 1);
}

// A path on a mesh mandrel: the cylinder of radius 50 from X 0 to 100 as
// a mesh of 10 rings and 36 elements a revolution, with a geodesic path at
// 70 degrees to the axis from X 25.
class ReflectionsTest : public FrictionToolTest {
 protected:
  void SetUp() override {
    FrictionToolTest::SetUp();
    std::vector<std::array<double, 2>> stations;
    for (int i = 0; i <= 10; ++i) stations.push_back({10.0 * i, kRadius});
    make_mesh(testing::surface_of_revolution(stations, 36));
    // On edge (nodes 73, 109) of element 73 at X 25, Y 0, Z 50.
    const double a = 70 * M_PI / 180;
    const Vec3 d{std::cos(a), std::sin(a), 0};
    start_circuit({25, 0, kRadius}, {73, 109}, 73, d);
    session.payout.path_normal[1] = {0, 0, 1};
    open_tool();
  }
  void symmetry(const std::string& lines) {
    session.program.reapay_count = 0;
    std::size_t at = 0;
    for (std::size_t end; (end = lines.find('\n', at)) != std::string::npos; at = end + 1)
      session.program.reapay_vars[static_cast<std::size_t>(session.program.reapay_count++)] =
          lines.substr(at, end - at);
  }
};

TEST_F(ReflectionsTest, MirrorTheCircuitAtTheNearestSymmetryPlane) {
  EXPECT_TRUE(dialog->at(id::reflections).visible);
  create(20);
  const int c = count();
  ASSERT_EQ(c, 21);
  std::vector<Vec3> before;
  for (int i = 1; i <= c; ++i) before.push_back(point(i));

  symmetry("");
  dialog->user_click(id::reflections);
  EXPECT_EQ(lines_equal_to("No symmetries defined"), 1);
  EXPECT_EQ(count(), c);

  // The end lies off both planes; Y = 0 is the nearer.
  const Vec3 end = point(c);
  ASSERT_GT(end[1], 0.01);
  symmetry("$SYM-Z=200\n$SYM-Y=0.0\n");
  dialog->user_click(id::reflections);
  EXPECT_EQ(lines_equal_to("Y  symmetry Set"), 1);
  EXPECT_TRUE(message_line(497));
  EXPECT_EQ(lines_equal_to("Delta = " + format_real("(F0.4)", end[1]).value_or("")), 1);
  ASSERT_EQ(count(), 2 * c - 1);
  for (int i = 1; i < c; ++i) {
    const Vec3& p = before[static_cast<std::size_t>(c - 1 - i)];
    expect_near(point(c + i), {p[0], -p[1], p[2]}, 1e-12);
    // The mirrored points lie on the mesh again, in its patches.
    EXPECT_GE(element(c + i - 1), 1) << i;
  }
  EXPECT_EQ(element(2 * c - 1), element(2 * c - 2));
  EXPECT_EQ(session.payout.path_normal[static_cast<std::size_t>(2 * c - 1)],
            session.payout.path_normal[static_cast<std::size_t>(2 * c - 2)]);
  // Progress at every second point of the 21.
  EXPECT_EQ(lines_equal_to("% complete =  4"), 1);
  EXPECT_EQ(lines_equal_to("% complete = 52"), 1);
  EXPECT_EQ(lines_equal_to("% complete =  9"), 0);
}

TEST_F(ReflectionsTest, NothingToMirrorOrNoRoomChangesNothing) {
  symmetry("$SYM-Z=0\n");
  // A single point.
  dialog->user_click(id::reflections);
  EXPECT_EQ(count(), 1);
  // A circuit of 11 mirrored: no progress interval of 0.
  create(10);
  dialog->user_click(id::reflections);
  EXPECT_EQ(count(), 21);
  // No room for c - 1 more points.
  const CircuitRecord c = circuit();
  session.payout.circuit_table[1] = {kPathCapacity - c.count - 3, c.count};
  dialog->user_click(id::reflections);
  EXPECT_EQ(circuit().count, c.count);
  EXPECT_TRUE(box_shown(12));
}

TEST_F(FrictionToolTest, FinishAndSaveWritesTheFileThatReadsBackAndOffersThePayout) {
  start_on_cylinder(100, 60);
  create(20);
  std::vector<Vec3> traced;
  for (int i = 1; i <= last(); ++i) traced.push_back(point(i));
  host.files.queue((folder / "traced.fib").string());
  answer(true);   // save
  answer(false);  // no payout
  dialog->user_click(id::finish_save);
  EXPECT_EQ(questions, (std::vector<std::string>{"Save fibre path ?", "Create payout path ?"}));
  EXPECT_EQ(session.path.dialogs.friction_dialog_window, nullptr);
  EXPECT_TRUE(dialog->ended());
  EXPECT_EQ(session.path.friction.friction_dialog_position, (std::array<int, 2>{5, 5}));

  session.payout.path_count = 0;
  int status = -9;
  read_fib_file(session, 0, status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(count(), static_cast<int>(traced.size()));
  for (int i = 1; i <= count(); ++i)
    expect_near(point(i), traced[static_cast<std::size_t>(i - 1)], 1e-8);

  // Yes to the payout goes on into Create Payout Path on the file just
  // saved: a path without hoops makes no payout.
  open_tool();
  questions.clear();
  host.files.queue((folder / "traced.fib").string());
  answer(true);
  answer(true);
  dialog->user_click(id::finish_save);
  EXPECT_TRUE(box_shown(32));
  EXPECT_FALSE(std::filesystem::exists(folder / "traced.PAY"));

  // A cancelled file write asks nothing more.
  open_tool();
  questions.clear();
  host.files.queue(std::nullopt);
  answer(true);
  close_tool();
  EXPECT_EQ(questions, (std::vector<std::string>{"Save fibre path ?"}));
  EXPECT_EQ(host.dialog_host.pending(), 0u);
}

TEST_F(FrictionToolTest, RestartAsksToSaveALongerPathAndStartsAgainOnTheSameMandrel) {
  start_on_cylinder(100, 60);
  const int elements = session.mandrel.element_count;
  const std::string mandrel = session.mandrel.mandrel_file_name;
  // A single point: no question.
  dialog->user_click(id::restart);
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(session.payout.path_count, 1);
  EXPECT_EQ(count(), 0);
  EXPECT_NE(session.path.dialogs.start_x_window, nullptr);
  EXPECT_EQ(session.mandrel.element_count, elements);
  EXPECT_EQ(session.mandrel.mandrel_file_name, mandrel);
  session.path.dialogs.start_x_window->user_click(2);

  start_on_cylinder(100, 60);
  create(2);
  answer(false);
  dialog->user_click(id::restart);
  EXPECT_EQ(questions, (std::vector<std::string>{"Save fibre path ?"}));
  EXPECT_EQ(count(), 0);
  EXPECT_TRUE(host.files.requests.empty());
}

}  // namespace
}  // namespace wyndra
