// Closed vessels over the range their sheet takes: every cap kind at each
// end, wind angles from 20 to 89 degrees, cylinder radii from 80 to 1000,
// geodesic and held by friction. Each is wound in a folder of its own from
// the sheet and measured from what it wrote against the vessel's own
// geometry worked out here: every written fibre point on its cap or
// cylinder within the file's digits, the way over the cylinder at the wind
// angle, each turn at its opening and as far round the axis as Clairaut or
// the slip law integrated here puts it, no record half a turn or more from
// the one before; then posted with the shipped machine, replayed, the
// mandrel turning one way. What the designer cannot wind is refused by the
// field, with nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../../post/chain_payout.h"
#include "../../post/nc_chain_check.h"
#include "../../post/post_run_fixture.h"
#include "../../support/nc_replay.h"
#include "../../support/numbers.h"
#include "../../support/text_lines.h"
#include "../design_bench.h"
#include "../eye_round_axis.h"
#include "base/written_digits.h"
#include "cap_geodesic.h"
#include "designs/axisymmetric/endcap/endcap_profiles.h"
#include "designs/axisymmetric/endcap/vessel_endcap_generate.h"
#include "shell/connect_layers.h"

namespace wyndra {
namespace {

using testing::PayoutFile;

const std::string kShippedMachineConfig =
    std::string(WYNDRA_TEST_DATA_DIR) + "/../../data/program/default.sm";
constexpr int kPostMachineType = 5;
constexpr double kNoFilter = 1e-9;

// A cap as the sheet gives it, its lengths in parts of R1: a knuckle of a
// fifth under a crown of one and a half, an ellipse or a cone of the depth
// given.
struct CapSheet {
  int kind = kCapSpherical;
  double depth = 1;  // ellipse or cone, in R1
  double r2(double r1) const {
    return kind == kCapTorispherical ? 0.2 * r1 : kind == kCapSpherical ? 0 : depth * r1;
  }
  double r3(double r1) const { return kind == kCapTorispherical ? 1.5 * r1 : 0; }
};

// How far the point (u, r) of a cap's meridian frame (u outward from the
// cylinder end) lies off the cap, from the cap's own shape.
double off_cap(const CapSheet& cap, double r1, double u, double r) {
  switch (cap.kind) {
    case kCapSpherical:
      return std::fabs(std::hypot(u, r) - r1);
    case kCapElliptical: {
      // The ellipse (u / a)^2 + (r / r1)^2 = 1: its value over its gradient.
      const double a = cap.r2(r1);
      const double f = (u / a) * (u / a) + (r / r1) * (r / r1) - 1;
      return std::fabs(f) / std::hypot(2 * u / (a * a), 2 * r / (r1 * r1));
    }
    case kCapConical: {
      const double h = cap.r2(r1);
      return std::fabs(r1 * u + h * r - r1 * h) / std::hypot(r1, h);
    }
    case kCapTorispherical: {
      // The knuckle's centre (0, r1 - r2); the crown's on the axis behind
      // the end, r3 - r2 from it, so that the arcs touch where the line
      // through the centres meets them.
      const double r2 = cap.r2(r1);
      const double r3 = cap.r3(r1);
      const double k = r1 - r2;
      const double back = std::sqrt((r3 - r2) * (r3 - r2) - k * k);
      const double junction_u = -back + r3 * back / (r3 - r2);
      if (u <= junction_u) return std::fabs(std::hypot(u, r - k) - r2);
      return std::fabs(std::hypot(u + back, r) - r3);
    }
    default:
      return 1e300;
  }
}

// Where the fibre that comes off the cylinder with moment m turns on a cap
// held by the slip lambda (0: the geodesic), integrated here: its radius
// and the angle it has gone round the axis from the rim. The turn is where
// the fibre goes furthest along the meridian, found between the steps.
struct CapTurn {
  double radius = 0;
  double angle = 0;
  bool found = false;
};
CapTurn cap_turn(const testing::CapMeridian& m, double moment, double lambda, double h) {
  // From just over the rim: a step across it would see the cylinder's and
  // the cap's slopes at once (a cone meets the cylinder at an edge).
  const auto g = testing::cap_slipping_path(m, moment, 1e-9 * m.radius(0), 0, 1, lambda, h);
  std::size_t k = 0;
  for (std::size_t i = 1; i < g.size(); ++i)
    if (g[i].s > g[k].s) k = i;
  CapTurn turn;
  if (k == 0 || k + 1 >= g.size() || g[k].s <= 0) return turn;
  // The vertex of the parabola through the three steps about the furthest.
  const double a = g[k - 1].s, b = g[k].s, c = g[k + 1].s;
  const double t = (a - c) / (2 * (a - 2 * b + c));
  const double s = b + t * (c - a) / 2 + t * t * (a - 2 * b + c) / 2;
  const double pa = g[k - 1].phi, pb = g[k].phi, pc = g[k + 1].phi;
  turn.radius = m.radius(s);
  turn.angle = pb + t * (pc - pa) / 2 + t * t * (pa - 2 * pb + pc) / 2;
  turn.found = true;
  return turn;
}

// The slip that turns the fibre at the opening, searched between lo and hi
// by halving: none when they do not hold it.
std::optional<double> slip_to(const testing::CapMeridian& m, double moment, double opening,
                              double lo, double hi, double h) {
  const auto radius = [&](double lambda) {
    const CapTurn t = cap_turn(m, moment, lambda, h);
    return t.found ? t.radius : 0.0;
  };
  if ((radius(lo) - opening) * (radius(hi) - opening) > 0) return std::nullopt;
  const bool rising = radius(hi) > radius(lo);
  for (int k = 0; k < 24; ++k) {
    const double middle = (lo + hi) / 2;
    ((radius(middle) < opening) == rising ? lo : hi) = middle;
  }
  return (lo + hi) / 2;
}

struct Sweep {
  const char* name;
  double r1;
  CapSheet left, right;
  double angle;  // degrees
  int start_right = 0;
  int direction = 1;
  double left_opening = 0;  // both given: Non-Geodesic
  double right_opening = 0;
  double mu = 0.2;
  // What refuses it: the log line and the value after it; empty: wound.
  std::string refusal = {};
  double refused_value = 0;
};

constexpr CapSheet kSphere{kCapSpherical};
constexpr CapSheet kTorisphere{kCapTorispherical};
constexpr CapSheet kEllipse{kCapElliptical, 0.6};
constexpr CapSheet kDeepEllipse{kCapElliptical, 4};
constexpr CapSheet kCone{kCapConical, 1};
constexpr CapSheet kEllipse140{kCapElliptical, 1.4};

class ClosedVesselSweep : public testing::PostRunFixture {
 protected:
  ClosedVesselSweep() {
    connect_higher_layers(session);
    session.program.window.client_rect = {0, 0, 800, 600};
  }

  // The sheet of a case: a cylinder of 4 R1, clearances R1 / 5, shafts of
  // R1 / 3, bands of R1 / 10 or narrower.
  VesselParameters sheet(const Sweep& c) const {
    VesselParameters v = vessel_defaults();
    v.at(vessel_p::cylinder_radius) = c.r1;
    v.at(vessel_p::cylinder_length) = 4 * c.r1;
    v.at(vessel_p::cylinder_clearance) = c.r1 / 5;
    v.at(vessel_p::axial_clearance) = c.r1 / 10;
    v.at(vessel_p::left_shaft) = c.r1 / 3;
    v.at(vessel_p::right_shaft) = c.r1 / 3;
    v.at(vessel_p::wind_angle) = c.angle;
    // At least two circuits, for a band pattern to choose.
    v.at(vessel_p::band_width) =
        std::min(c.r1 / 10, M_PI * c.r1 * std::cos(c.angle * M_PI / 180) / 2);
    v.at(vessel_p::friction) = c.mu;
    v.at(vessel_p::direction) = c.direction;
    v.at(vessel_p::left_cap) = c.left.kind;
    v.at(vessel_p::right_cap) = c.right.kind;
    v.at(vessel_p::left_r2) = c.left.r2(c.r1);
    v.at(vessel_p::left_r3) = c.left.r3(c.r1);
    v.at(vessel_p::right_r2) = c.right.r2(c.r1);
    v.at(vessel_p::right_r3) = c.right.r3(c.r1);
    v.option(vessel_o::start_right) = c.start_right;
    if (c.left_opening > 0) {
      v.option(vessel_o::non_geodesic) = 1;
      v.at(vessel_p::left_opening) = c.left_opening;
      v.at(vessel_p::right_opening) = c.right_opening;
    }
    return v;
  }

  // The friction values the report gives the domes, left then right.
  // (The text written since the case began.)
  std::vector<double> reported_friction() const {
    std::vector<double> values;
    const std::string& text = host.text.raw;
    const std::string label = "Endcap Friction Value:";
    for (auto at = text.find(label); at != std::string::npos; at = text.find(label, at + 1)) {
      const std::string field = text.substr(at + label.size(), 10);
      if (field.find('%') == std::string::npos) values.push_back(testing::read_double(field));
    }
    return values;
  }

  // Winds the case in a folder of its own; the run's error count.
  int wind(const Sweep& c, const std::filesystem::path& run) {
    std::filesystem::create_directories(run);
    std::filesystem::current_path(run);
    session.program.log_path = (run / "wyndra.log").string();
    session.program.log.open(session.program.log_path);
    session.program.design_file_name = "tank.par";
    // Every point of the path written: its ends at the cylinder's rims
    // among them.
    session.post.sm.sm_filter_length = kNoFilter;
    session.post.sm.sm_filter_angle = kNoFilter;
    host.text.raw.clear();
    host.dialog_host.boxes.clear();
    host.dialog_host.queue([](platform::Dialog& d) {
      d.user_select(1046, 0);  // the first band pattern
      d.user_click(platform::id_ok);
    });
    int errors = -1;
    vessel_endcap_generate(session, sheet(c), errors);
    host.dialog_host.drop_pending();
    return errors;
  }
  // Holds what the case wrote to the vessel's geometry; true when it came
  // to the end.
  bool measure(const Sweep& c, const std::filesystem::path& run) {
    measured_ = false;
    measure_case(c, run);
    return measured_;
  }
  void measure_case(const Sweep& c, const std::filesystem::path& run);
  void post_and_replay(const Sweep& c, const std::filesystem::path& run);
  void refused(const Sweep& c, const std::filesystem::path& run, int errors);

 private:
  bool measured_ = false;
};

std::vector<std::string> files_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void ClosedVesselSweep::refused(const Sweep& c, const std::filesystem::path& run, int errors) {
  EXPECT_GE(errors, 1);
  for (const auto& box : host.dialog_host.boxes) ADD_FAILURE() << "a box: " << box.text;
  const auto lines = testing::text_lines(read_text(session.program.log_path));
  // A refusal that states the friction the fibre needs: the slip that turns
  // it at the start opening, searched here.
  const std::string mark = "{friction}";
  const auto held = c.refusal.find(mark);
  const auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
    if (held == std::string::npos) return line == c.refusal;
    const std::string before = c.refusal.substr(0, held);
    const std::string after = c.refusal.substr(held + mark.size());
    return line.starts_with(before) && line.ends_with(after) &&
           line.size() > before.size() + after.size();
  });
  ASSERT_NE(at, lines.end()) << "not refused by: " << c.refusal;
  if (held != std::string::npos) {
    const double stated = testing::read_double(at->substr(held));
    const double r1 = c.r1;
    const std::size_t side = static_cast<std::size_t>(c.start_right);
    const CapSheet& cap = side == 0 ? c.left : c.right;
    const double opening = side == 0 ? c.left_opening : c.right_opening;
    const double moment = r1 * std::sin(c.angle * M_PI / 180);
    const testing::CapMeridian meridian(cap.kind, r1, cap.r2(r1), cap.r3(r1));
    const double sign = opening > moment ? 1 : -1;
    EXPECT_TRUE(slip_to(meridian, moment, opening, sign * (stated - 6e-4), sign * (stated + 6e-4),
                        r1 / 1000))
        << "the fibre is not held at the opening by the friction stated, " << stated;
    EXPECT_GT(stated, c.mu);
  }
  ASSERT_NE(at + 1, lines.end());
  EXPECT_NEAR(testing::read_double(*(at + 1)), c.refused_value, 1e-3);
  EXPECT_EQ(lines.back(), "***********End of Vessel Error(s)*************");
  EXPECT_EQ(files_in(run), std::vector<std::string>{"wyndra.log"});
}

void ClosedVesselSweep::measure_case(const Sweep& c, const std::filesystem::path& run) {
  for (const auto& box : host.dialog_host.boxes) ADD_FAILURE() << "a box: " << box.text;
  ASSERT_TRUE(std::filesystem::exists(run / "tank.PAY")) << host.text.raw;
  const PayoutFile pay = PayoutFile::read(run / "tank.PAY");
  const std::size_t n = pay.fibre.size();
  ASSERT_GT(n, 20u);
  const double r1 = c.r1;
  const double half = 2 * r1;
  const double alpha = c.angle * M_PI / 180;
  const double moment = r1 * std::sin(alpha);
  const bool non_geodesic = c.left_opening > 0;
  const std::array<double, 2> opening{non_geodesic ? c.left_opening : moment,
                                      non_geodesic ? c.right_opening : moment};
  const std::array<CapSheet, 2> caps{c.left, c.right};
  const int start = c.start_right;
  const int far = 1 - start;
  const double start_side = start == 0 ? -1 : 1;  // the start cap's side of X

  const auto radius = [](const PayoutFile::Point& p) { return std::hypot(p.y, p.z); };
  const auto digits = [](double v) { return half_last_digit(v, 5); };
  // How far a written point may lie from the point it stands for.
  const auto slack = [&](const PayoutFile::Point& p) {
    return std::hypot(digits(p.x), digits(p.y), digits(p.z)) + 1e-9 * r1;
  };

  // Every fibre point on the cylinder or its cap.
  double worst = 0;
  double worst_x = 0;
  for (const auto& p : pay.fibre) {
    const double r = radius(p);
    const double u = std::fabs(p.x) - half;
    const double off = u <= 0 ? std::fabs(r - r1) : off_cap(caps[p.x < 0 ? 0 : 1], r1, u, r);
    if (off - slack(p) > worst) {
      worst = off - slack(p);
      worst_x = p.x;
    }
  }
  EXPECT_LE(worst, 0) << "a point off the surface at X " << worst_x;

  // Each eye over the cylinder on its fibre's line (from the written point
  // along the written direction) where that line meets the envelope, R1 +
  // C1 from the axis.
  const double envelope = r1 + r1 / 5;
  double worst_eye = 0;
  double worst_eye_x = 0;
  for (std::size_t i = 0; i < pay.eye.size(); ++i) {
    const auto& e = pay.eye[i];
    if (std::fabs(e.x) > half) continue;
    const auto& f = pay.fibre[i];
    const auto& d = pay.direction[i];
    const double reach = std::hypot(e.x - f.x, e.y - f.y, e.z - f.z);
    const double allowed =
        slack(f) + slack(e) + reach * 4 * std::max({digits(d.x), digits(d.y), digits(d.z)});
    const double off =
        std::max(testing::eye_off_fibre_line(pay, i), std::fabs(std::hypot(e.y, e.z) - envelope));
    if (off - allowed > worst_eye) {
      worst_eye = off - allowed;
      worst_eye_x = e.x;
    }
  }
  EXPECT_LE(worst_eye, 0) << "an eye off its fibre's line at the envelope, X " << worst_eye_x;

  // The angle round the axis, unwrapped record by record: no record half a
  // turn or more from the one before, and each step the circuit's way or
  // none (within the digits). The payout turns every point by its pattern's
  // factor on the rotation it has come; taken back by it, the angles are
  // the fibre's.
  const double factor = pay.var("$PROGRESSION=");
  ASSERT_GT(factor, 0.5);
  std::vector<double> theta(n);
  theta[0] = std::atan2(pay.fibre[0].z, pay.fibre[0].y);
  const double way = c.direction > 0 ? -1 : 1;  // +1 turns the mandrel on, the angle falling
  const auto turn_slack = [&](const PayoutFile::Point& p) {
    return (digits(p.y) * std::fabs(p.z) + digits(p.z) * std::fabs(p.y)) / (p.y * p.y + p.z * p.z);
  };
  int back = 0;
  std::size_t first_back = 0;
  for (std::size_t i = 1; i < n; ++i) {
    const auto& a = pay.fibre[i - 1];
    const auto& b = pay.fibre[i];
    const double step = std::remainder(std::atan2(b.z, b.y) - std::atan2(a.z, a.y), 2 * M_PI);
    ASSERT_LT(std::fabs(step), 0.9 * M_PI) << "record " << i << " nearly half a turn on";
    if (way * step < -(turn_slack(a) + turn_slack(b)) && back++ == 0) first_back = i;
    theta[i] = theta[i - 1] + step;
  }
  EXPECT_EQ(back, 0) << "records turn back round the axis, the first " << first_back;

  // The records at the cylinder's ends (the nearest, within the digits of
  // X) and at the far turn.
  const auto at_x = [&](double x, std::size_t from, std::size_t to) {
    std::size_t nearest = n;
    for (std::size_t i = from; i < to; ++i)
      if (std::fabs(pay.fibre[i].x - x) <= digits(x) &&
          (nearest == n || std::fabs(pay.fibre[i].x - x) < std::fabs(pay.fibre[nearest].x - x)))
        nearest = i;
    return nearest;
  };
  // The far turn: the record of least radius over the far cap.
  std::size_t far_turn = n;
  for (std::size_t i = 0; i < n; ++i)
    if (-start_side * pay.fibre[i].x > half &&
        (far_turn == n || radius(pay.fibre[i]) < radius(pay.fibre[far_turn])))
      far_turn = i;
  ASSERT_LT(far_turn, n) << "no record over the far cap";
  const std::size_t start_rim = at_x(start_side * half, 0, far_turn);
  const std::size_t far_rim = at_x(-start_side * half, start_rim + 1, far_turn);
  ASSERT_LT(start_rim, n) << "no record at the start cap's rim";
  ASSERT_LT(far_rim, n) << "no record at the far cap's rim";

  // The turns at their openings.
  EXPECT_NEAR(radius(pay.fibre[0]), opening[static_cast<std::size_t>(start)], slack(pay.fibre[0]))
      << "the start hoop";
  EXPECT_NEAR(radius(pay.fibre[far_turn]), opening[static_cast<std::size_t>(far)],
              slack(pay.fibre[far_turn]))
      << "the far turn";

  // Over the cylinder at the wind angle: the fibre goes round R1 tan a per
  // length along it.
  const double along = std::fabs(pay.fibre[far_rim].x - pay.fibre[start_rim].x);
  const double round = std::fabs(theta[far_rim] - theta[start_rim]) / factor;
  const double round_slack =
      (turn_slack(pay.fibre[far_rim]) + turn_slack(pay.fibre[start_rim])) / factor;
  EXPECT_NEAR(
      std::atan(r1 * round / along) * 180 / M_PI, c.angle,
      (r1 * round_slack / along + 2 * digits(half) * std::tan(alpha) / along) * 180 / M_PI + 1e-9)
      << "the wind angle over the cylinder";

  // Each turn as far round the axis from its rim as the fibre goes on the
  // cap itself: on a hemisphere's geodesic a quarter turn (a great circle
  // from its crossing of the equator to its top), else Clairaut's geodesic
  // or the slip law, integrated here, held by the slip that turns it at the
  // opening. That slip is the friction the report gives the dome.
  const std::vector<double> friction = reported_friction();
  ASSERT_EQ(friction.size(), 2u) << host.text.raw;
  for (const int side : {start, far}) {
    SCOPED_TRACE(side == start ? "start cap" : "far cap");
    const auto i = static_cast<std::size_t>(side);
    const CapSheet& cap = caps[i];
    const testing::CapMeridian meridian(cap.kind, r1, cap.r2(r1), cap.r3(r1));
    const double h = r1 / 1000;
    double lambda = 0;
    if (opening[i] == moment) {
      EXPECT_EQ(friction[i], 0) << "friction on a geodesic";
    } else {
      // The report's three decimals: the slip lies within half the last.
      const double sign = opening[i] > moment ? 1 : -1;
      const double given = std::fabs(friction[i]);
      const auto found = slip_to(meridian, moment, opening[i], sign * std::max(0.0, given - 6e-4),
                                 sign * (given + 6e-4), h);
      ASSERT_TRUE(found) << "no slip within the reported friction " << friction[i]
                         << " turns the fibre at the opening";
      lambda = *found;
      EXPECT_GT(given, 0);
    }
    const CapTurn expected = cap_turn(meridian, moment, lambda, h);
    ASSERT_TRUE(expected.found);
    const double degrees =
        cap.kind == kCapSpherical && lambda == 0 ? 90 : expected.angle * 180 / M_PI;
    const std::size_t rim = side == start ? start_rim : far_rim;
    const std::size_t turn = side == start ? 0 : far_turn;
    const double turned = std::fabs(theta[rim] - theta[turn]) / factor * 180 / M_PI;
    const double allowed =
        (turn_slack(pay.fibre[rim]) + turn_slack(pay.fibre[turn])) / factor * 180 / M_PI +
        (cap.kind == kCapSpherical && lambda == 0 ? 1e-9 : 1e-3);
    EXPECT_NEAR(turned, degrees, allowed) << "rim to hoop";
  }
  measured_ = true;
}

void ClosedVesselSweep::post_and_replay(const Sweep& c, const std::filesystem::path& run) {
  // Posted with the shipped machine and replayed: every axis on what the
  // payout demands, the mandrel turning one way, the way the sheet gave.
  ASSERT_EQ(read_config_file(kShippedMachineConfig), 0);
  host.files.queue((run / "tank.PAY").string());
  host.files.queue((run / "CHAIN.PRG").string());
  answer_value(3);   // datum
  answer_value(10);  // payout eye length
  host.dialog_host.queue([](platform::Dialog& d) { d.end(platform::id_cancel); });
  host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_ok); });
  host.dialog_host.queue([](platform::Dialog& d) { d.user_click(testing::kNoButton); });
  this->run(kPostMachineType);
  EXPECT_TRUE(host.dialog_host.faults.empty());
  EXPECT_EQ(host.dialog_host.pending(), 0u);
  const auto& outputs = session.post.run.output_file_list;
  ASSERT_EQ(outputs.size(), 1u);
  // The program, named as the run names it: in the case's folder.
  std::vector<std::string> program;
  {
    std::istringstream in(read_text(std::filesystem::absolute(outputs.back()).string()));
    for (std::string line; std::getline(in, line);) program.push_back(line);
  }
  ASSERT_FALSE(program.empty()) << outputs.back();
  testing::NcReplay nc(program);
  std::string fault;
  ASSERT_TRUE(nc.run(fault)) << fault;
  testing::ChainPayout chain = testing::ChainPayout::read(run / "tank.PAY");
  const int passes = chain.passes;
  testing::ChainMachine machine;
  machine.datum = session.post.run.datum_x;
  machine.eye_length = session.post.run.eye_length;
  const testing::ChainReport report =
      testing::check_chain(nc, {{std::move(chain), passes}}, machine);
  EXPECT_EQ(report.fault_count, 0) << ::testing::PrintToString(report.faults);
  for (const auto& move : nc.moves())
    EXPECT_GE(c.direction * (move.to[0] - move.from[0]), -1e-9)
        << "the mandrel turns back: " << move.line;
}

TEST_F(ClosedVesselSweep, EveryCapAndAngleIsWoundOnItsSurfaceOrRefusedByItsField) {
  const Sweep cases[] = {
      {"hemispheres at 45", 100, kSphere, kSphere, 45},
      {"hemispheres at the largest angle, from the right, turning back", 100, kSphere, kSphere, 89,
       1, -1},
      {"hemispheres of 600 at 87.5", 600, kSphere, kSphere, 87.5},
      {"hemispheres of 80 at 20, from the right", 80, kSphere, kSphere, 20, 1},
      {"torisphere to ellipse of 1000 at 30, turning back", 1000, kTorisphere, kEllipse, 30, 0, -1},
      {"ellipse to torisphere at 80, from the right", 100, kEllipse, kTorisphere, 80, 1},
      {"cone to hemisphere at 60", 100, kCone, kSphere, 60},
      {"hemisphere to cone of 250 at 85, from the right", 250, kSphere, kCone, 85, 1},
      {"deep ellipses at 60: round the axis more than once", 100, kDeepEllipse, kDeepEllipse, 60, 0,
       -1},
      // Openings of their own: friction holds the fibre on each cap.
      {"hemispheres, friction 0.074 needed", 100, kSphere, kSphere, 45, 0, 1, 65, 65, 0.3},
      {"hemispheres, the largest coefficient", 100, kSphere, kSphere, 45, 1, 1, 65, 65, 1e6},
      {"ellipse to torisphere, friction, from the right, turning back", 100, kEllipse, kTorisphere,
       30, 1, -1, 45, 45},
      {"torisphere to cone, friction either way", 100, kTorisphere, kCone, 60, 0, 1, 80, 90, 0.5},
      {"cone to ellipse of 1000, friction", 1000, kCone, kEllipse, 45, 0, 1, 690, 720},
      // What cannot be wound.
      {"far opening at the cylinder's radius", 100, kSphere, kSphere, 45, 0, 1, 65, 100, 0.3,
       "Error: End Opening Radius Right: at or beyond the Cylinder Radius (R1)", 100},
      {"far opening beyond it", 100, kSphere, kSphere, 45, 1, 1, 120, 65, 0.3,
       "Error: End Opening Radius Left: at or beyond the Cylinder Radius (R1)", 120},
      {"a deep ellipse at 50 to openings of 30 and 45", 100, kEllipse140, kEllipse140, 50, 0, 1, 30,
       45, 0.3,
       "Error: End Opening Radius Left: the fibre turns there only held by a friction of "
       "{friction}, more than the FRiction Coefficient",
       30},
      {"start opening held beyond the coefficient", 100, kSphere, kSphere, 45, 0, 1, 30, 70.7, 0.1,
       "Error: End Opening Radius Left: the fibre turns there only held by a friction of "
       "{friction}, more than the FRiction Coefficient",
       30},
  };
  for (const Sweep& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path run = folder() / c.name;
    const int errors = wind(c, run);
    if (!c.refusal.empty()) {
      refused(c, run, errors);
      continue;
    }
    EXPECT_EQ(errors, 0);
    if (measure(c, run)) post_and_replay(c, run);
  }
}

// On hemispheres the fibre at the geodesic openings R1 sin a turns a
// quarter turn round the axis from the rim to its hoop on either cap, at
// every angle up to the largest, started on either: a great circle from its
// crossing of the equator to its top. Near 90 degrees the turn lies a
// millimetre or two from the rim; its hoop is at R1 sin a. No friction is
// needed at either end, and the report says so.
TEST_F(ClosedVesselSweep, HemispheresTurnAQuarterTurnFromRimToHoopAtEitherEnd) {
  const struct {
    double angle;
    int start_right;
  } cases[] = {{45, 0}, {80, 1}, {85, 0}, {86, 1}, {87, 0}, {87.5, 1}, {89, 0}, {89, 1}};
  for (const auto& a : cases) {
    const std::string name = std::to_string(a.angle).substr(0, 4) +
                             (a.start_right ? " from the right" : " from the left");
    SCOPED_TRACE(name);
    const Sweep c{"", 100, kSphere, kSphere, a.angle, a.start_right};
    const std::filesystem::path run = folder() / name;
    EXPECT_EQ(wind(c, run), 0);
    measure(c, run);
  }
}

// A friction coefficient the sheet takes, however far above what the
// vessel needs: the vessel is wound alike, its domes held by the friction
// they need (some 0.075 on hemispheres from 45 degrees to openings of 65),
// which the report gives.
TEST_F(ClosedVesselSweep, EveryCoefficientTheSheetTakesWindsTheVesselAlike) {
  std::vector<std::string> first;
  std::vector<double> first_friction;
  for (const double mu : {0.3, 10.0, 50.0, 100.0, 999.0, 1e6}) {
    SCOPED_TRACE(mu);
    const Sweep c{"", 100, kSphere, kSphere, 45, 0, 1, 65, 65, mu};
    const std::filesystem::path run = folder() / ("mu " + std::to_string(mu));
    EXPECT_EQ(wind(c, run), 0);
    // The first measured; the rest write the same records and need the
    // same friction.
    if (first.empty() && !measure(c, run)) return;
    const std::vector<std::string> lines =
        testing::text_lines(read_text((run / "tank.PAY").string()));
    const std::vector<double> friction = reported_friction();
    if (first.empty()) {
      first = lines;
      first_friction = friction;
      continue;
    }
    EXPECT_EQ(lines, first);
    EXPECT_EQ(friction, first_friction);
  }
}

// The mandrel direction of the sheet: +1 turns the mandrel on, the fibre's
// angle round the axis falling, as on the open vessel; -1 winds the mirror
// image, every record at the same X and radius with its angle from the
// first taken the other way, and the machine turns the mandrel back.
TEST_F(ClosedVesselSweep, TheMandrelTurnsTheWayTheSheetGives) {
  const Sweep sheets[] = {{"hemispheres at 45", 100, kSphere, kSphere, 45},
                          {"cone to ellipse at 60, friction, from the right", 100, kCone, kEllipse,
                           60, 1, 1, 80, 90, 0.5}};
  for (const Sweep& base : sheets) {
    SCOPED_TRACE(base.name);
    std::array<PayoutFile, 2> pays;
    for (const int direction : {1, -1}) {
      SCOPED_TRACE(direction);
      Sweep c = base;
      c.direction = direction;
      const std::filesystem::path run =
          folder() / (std::string(base.name) + (direction > 0 ? " +1" : " -1"));
      EXPECT_EQ(wind(c, run), 0);
      if (!measure(c, run)) return;
      post_and_replay(c, run);
      pays[direction > 0 ? 0 : 1] = PayoutFile::read(run / "tank.PAY");
    }
    const PayoutFile& plus = pays[0];
    const PayoutFile& minus = pays[1];
    ASSERT_EQ(plus.fibre.size(), minus.fibre.size());
    const auto angle = [](const PayoutFile::Point& p) { return std::atan2(p.z, p.y); };
    double worst = 0;
    for (std::size_t i = 0; i < plus.fibre.size(); ++i) {
      const auto& p = plus.fibre[i];
      const auto& q = minus.fibre[i];
      EXPECT_NEAR(p.x, q.x, 2 * half_last_digit(p.x, 5));
      EXPECT_NEAR(std::hypot(p.y, p.z), std::hypot(q.y, q.z),
                  4 * half_last_digit(p.y, 5) + 4 * half_last_digit(p.z, 5));
      const double from_plus = std::remainder(angle(p) - angle(plus.fibre[0]), 2 * M_PI);
      const double from_minus = std::remainder(angle(q) - angle(minus.fibre[0]), 2 * M_PI);
      worst = std::max(worst, std::fabs(std::remainder(from_plus + from_minus, 2 * M_PI)));
    }
    EXPECT_LT(worst, 1e-3) << "not the mirror image";
    EXPECT_GT(plus.summed_rotation(), 0);  // atan2(y, z): against the fibre's angle
    EXPECT_LT(minus.summed_rotation(), 0);
  }
}

}  // namespace
}  // namespace wyndra
