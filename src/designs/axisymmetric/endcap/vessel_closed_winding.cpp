// The closed vessel: a fibre path traced over the mandrel's patch mesh from
// the turn on the start cap, its friction on the start dome searched until
// it crosses the cylinder at the wind angle, geodesic over the cylinder;
// over the far dome the fibre is laid on the cap itself, its friction
// searched until it turns at that cap's opening; then the payout of the
// path.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "base/angle_constants.h"
#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/header_variables.h"
#include "base/higher_layers.h"
#include "base/session.h"
#include "base/vector_math.h"
#include "base/warnings.h"
#include "designs/axisymmetric/endcap/cap_geodesic_turn.h"
#include "designs/axisymmetric/endcap/cap_slipping_turn.h"
#include "designs/axisymmetric/endcap/vessel_winding_run.h"
#include "mandrel/mandrel_writer.h"
#include "path/axial_moment.h"
#include "path/friction_step.h"
#include "path/patch_winding.h"
#include "path/path_commands.h"
#include "path/path_tool_support.h"

namespace wyndra {
namespace {

// Starts the circuit again round the hoop at the automatic start's X: one
// point, on the mesh. When it cannot, it says so and gives false: a path
// traced on would go on from the last trial's end, or from a start at
// another X.
bool start_circuit_again(Session& session) {
  int status = 0;
  LAMSTT(session, 3, status);
  const PayoutState& store = session.payout;
  if (status == 0 && store.path_count == 1 && store.circuit_table[1].count == 1) return true;
  show_error_text(session, "No start for the path round the opening on the mesh at X " +
                               readable_real(session.path.auto_start.auto_start_x, 4));
  return false;
}

constexpr int kWindingType = 37;
constexpr int kMsgNoFriction = 632;  // "no solution found, check input data"
constexpr double kAtEnd = 0.001;
constexpr double kAngleTolerance = 0.0017;  // radians
constexpr int kMostMisses = 200;
constexpr int kNearestHalvings = 12;  // towards the value nearest no friction
constexpr int kMostFarTrials = 200;
constexpr double kMostTurnsOnStartDome = 4;
constexpr double kLeastFarSlip = 0.05;  // the first bounds of the far search
constexpr double kMostFarSlip = 999;
constexpr double kFarTurnTolerance = 1e-7;  // of the opening

// The friction state of the path steps for a friction value f: right-hand
// friction for f > 0, left-hand for f < 0, geodesic for 0; restart empties
// the path and starts the circuit again. false when the circuit could not
// start again: the path would go on from where the last trial ended.
bool set_path_friction(Session& session, double f, int restart) {
  FrictionState& friction = session.path.friction;
  if (f > 0) {
    friction.path_type = kFrictionRightPath;
    friction.friction_percent = 100;
  } else if (f < 0) {
    friction.path_type = kFrictionLeftPath;
    friction.friction_percent = -100;
  } else {
    friction.path_type = kGeodesicPath;
    friction.friction_percent = 0;
  }
  friction.friction_coefficient = std::fabs(f);
  if (restart == 0) return true;
  return start_circuit_again(session);
}

class Tracer {
 public:
  explicit Tracer(Session& session) : session_(session) {}

  int last() const {
    const CircuitRecord& c =
        session_.payout.circuit_table[static_cast<std::size_t>(session_.payout.path_count)];
    return c.first + c.count - 1;
  }
  int count() const {
    return session_.payout.circuit_table[static_cast<std::size_t>(session_.payout.path_count)]
        .count;
  }
  const Vec3& point(int i) const { return session_.payout.path_xyz[static_cast<std::size_t>(i)]; }
  double x() const { return point(last())[0]; }
  double radius(int i) const { return std::hypot(point(i)[1], point(i)[2]); }

  // One step; false when the path could not go on. The path is traced over
  // the vessel, a surface of revolution, not over the chords of its mesh:
  // it keeps r sin(angle to the meridian) where it crosses a rim or a
  // knuckle off a chord's middle.
  bool step() {
    if (session_.payout.path_count < 1 || count() < 1) return false;
    int status = 0;
    FRICTN(session_, status, true);
    return status == 0;
  }

  // The wind angle at which the last step goes on over the cylinder of
  // radius r1. The path keeps its moment about the axis, and on the
  // cylinder's facets, at r1 cos(pi / elements) from the axis, a line of
  // moment m winds at asin(m / that distance). The step's own patch would
  // not say: a cap's facet tapers, and its side edges lean off its meridian
  // by as much as the angle is to be met within.
  double angle_on_cylinder(double r1) {
    const int i = last();
    const Vec3 d = vec::unit(vec::sub(point(i), point(i - 1)));
    const int elements = std::max(session_.mandrel.NOELEM, 3);
    const double facet = r1 * std::cos(kPi / elements);
    return std::asin(std::min(1.0, std::fabs(axial_moment(point(i - 1), d)) / facet));
  }

 private:
  Session& session_;
};

enum class Search { found, not_found, step_failed, not_restarted };

// The friction on the start dome that brings the path to the cylinder at
// the wind angle. not_found when none was found within the misses allowed.
Search start_dome(Session& session, const VesselRun& run, double start_x, double s,
                  double& friction) {
  Tracer t(session);
  const double alpha = run.wind_angle / kDegreesPerRadian;
  const double end = -s * run.length / 2;
  const double step = s * run.mu / 50;
  bool started = false;
  bool restarted = true;
  // The path traced with friction value, the circuit started again but for
  // the first trace; its arrival holds the angle error at the cylinder end,
  // and is not reached for a path past the turn towards the pole (the
  // friction holds it too hard). false when a step failed.
  struct Arrival {
    bool reached = false;
    double error = 0;
  };
  const auto trace = [&](double value, Arrival& arrival) {
    restarted = set_path_friction(session, value, started ? 1 : 0);
    if (!restarted) return false;
    started = true;
    arrival = {};
    // Friction can hold the fibre on the start hoop, or nearly, round and
    // round the axis until the path store is full: a trace that goes round
    // more than a few times is held too hard, as one past the turn is.
    double round_axis = 0;
    for (;;) {
      if (!t.step()) return false;
      const Vec3& a = t.point(t.last() - 1);
      const Vec3& b = t.point(t.last());
      round_axis +=
          std::fabs(std::remainder(std::atan2(b[2], b[1]) - std::atan2(a[2], a[1]), kTwoPi));
      if (round_axis > kMostTurnsOnStartDome * kTwoPi) return true;
      const double x = t.x();
      // Past the turn towards the pole. The first step round the start hoop
      // keeps its X only to single precision, so the turn is compared within
      // the tolerance of the ends.
      if (s * (x - start_x) < -kAtEnd) return true;
      if (std::fabs(x - end) <= kAtEnd) {
        arrival = {true, t.angle_on_cylinder(run.r1) - alpha};
        return true;
      }
    }
  };
  const auto meets = [](const Arrival& arrival) {
    return arrival.reached && std::fabs(arrival.error) <= kAngleTolerance;
  };

  // A trial that could not start the circuit again has said why.
  const auto failed = [&] { return restarted ? Search::not_found : Search::not_restarted; };
  double f = -s * run.mu;
  int misses = 0;
  double last_error = 0;
  bool bracketed = false;
  double on_low = 0;  // the last values on each side of the angle
  double on_high = 0;
  const auto next = [&](double value) {
    if (++misses >= kMostMisses || std::fabs(value) > run.mu) return false;
    f = value;
    return true;
  };
  for (;;) {
    Arrival arrival;
    if (!trace(f, arrival)) return failed();
    if (meets(arrival)) break;
    if (!arrival.reached) {
      if (!next(f + step)) return failed();
      continue;
    }
    const double error = arrival.error;
    (error > 0 ? on_high : on_low) = f;
    if (last_error != 0 && (error > 0) != (last_error > 0)) bracketed = true;
    last_error = error;
    if (!next(bracketed ? (on_low + on_high) / 2 : f + step)) return failed();
  }

  // Any value within the tolerance brings the path to the angle; the one
  // nearest no friction asks least of the fibre, and on a geodesic opening
  // is none at all. The arrival angle moves one way with f, so the values
  // that meet the tolerance run from f towards 0 as far as an edge: try 0,
  // then halve towards that edge.
  if (f != 0) {
    double inside = f;
    double outside = 0;
    Arrival arrival;
    for (int k = 0; k < kNearestHalvings; ++k) {
      const double trial = k == 0 ? 0.0 : (inside + outside) / 2;
      if (!trace(trial, arrival)) return failed();
      if (meets(arrival)) {
        inside = trial;
        if (trial == 0) break;
      } else {
        outside = trial;
      }
    }
    // The path must stand as traced with the value kept.
    if (!meets(arrival) && (!trace(inside, arrival) || !meets(arrival))) return failed();
    f = inside;
  }
  friction = f;
  return Search::found;
}

// Geodesic over the cylinder to the far end.
bool cross_cylinder(Session& session, double far_end) {
  Tracer t(session);
  set_path_friction(session, 0, 0);
  while (std::fabs(t.x() - far_end) > kAtEnd)
    if (!t.step()) return false;
  return true;
}

// The X at which the mesh's profile has radius r on the cap beyond the
// cylinder end at `end` (side -1: the cap at lower X, +1 at higher X),
// between the rows that bracket it.
std::optional<double> mesh_x_at_radius(const MandrelState& m, double r, double end, double side) {
  const int rows = std::clamp(m.NOPNT, 0, kProfileCapacity);
  for (int k = 0; k + 1 < rows; ++k) {
    const ProfileRow& a = m.MAN[static_cast<std::size_t>(k)];
    const ProfileRow& b = m.MAN[static_cast<std::size_t>(k) + 1];
    if (side * (a.x - end) < 0 || side * (b.x - end) < 0) continue;
    if ((a.r - r) * (b.r - r) > 0 || a.r == b.r) continue;
    return a.x + (r - a.r) / (b.r - a.r) * (b.x - a.x);
  }
  return std::nullopt;
}

// The way over the far cap where it takes friction, laid on the cap itself
// as the fibre slips there, from the moment it comes off the cylinder with:
// its slip searched, halving between values that turn it either side of
// the opening, until it turns there. The traced mesh's facets, up to a
// tenth of a millimetre inside the cap, put the turn a part in a thousand
// off. The friction value is the slip, signed as the start dome's for the
// same hold: towards the pole positive for a left start.
Search far_dome_on_cap(const VesselRun& run, int far, double s, double moment,
                       std::vector<CapGeodesicPoint>& way, double& friction) {
  const auto cap = static_cast<std::size_t>(far);
  const double opening = run.opening[cap];
  // The radius of the turn for a slip: 0 where the fibre runs to the pole.
  const auto turn = [&](double slip, std::vector<CapGeodesicPoint>& points) {
    points = cap_slipping_to_turn(run.cap_type[cap], run.cap[cap], moment, slip);
    return points.empty() ? 0.0 : points.back().r;
  };
  std::vector<CapGeodesicPoint> low_way;
  std::vector<CapGeodesicPoint> high_way;
  // The turn moves out with the slip: widen the bounds from the coefficient
  // until they hold the opening between them.
  double bound = std::max(run.mu, kLeastFarSlip);
  double low = -bound;
  double high = bound;
  while (!(turn(low, low_way) <= opening && turn(high, high_way) >= opening)) {
    bound *= 2;
    if (bound > kMostFarSlip) return Search::not_found;
    low = -bound;
    high = bound;
  }
  for (int k = 0; k < kMostFarTrials; ++k) {
    const double middle = (low + high) / 2;
    std::vector<CapGeodesicPoint> points;
    const double r = turn(middle, points);
    if (std::fabs(r - opening) <= kFarTurnTolerance * opening) {
      way = std::move(points);
      friction = -s * middle;
      // No slip is the geodesic; never a friction of -0.
      if (friction == 0) friction = 0;
      return Search::found;
    }
    (r < opening ? low : high) = middle;
  }
  return Search::not_found;
}

// The samples of a cap's geodesic to lay as the path's points: none further
// than `step` from the one before, and two close to the turn (the last
// sample), `near` and twice that short of it.
std::vector<std::size_t> laid_samples(const std::vector<CapGeodesicPoint>& g, double step,
                                      double near) {
  const std::size_t turn = g.size() - 1;
  const double length = g[turn].length;
  std::size_t a = 0;
  std::size_t b = 0;
  for (std::size_t j = 1; j < turn; ++j) {
    if (g[j].length <= length - 2 * near) a = j;
    if (g[j].length <= length - near) b = j;
  }
  b = std::clamp<std::size_t>(b, 2, turn - 1);
  a = std::clamp<std::size_t>(a, 1, b - 1);
  std::vector<std::size_t> laid;
  double from = 0;
  for (std::size_t j = 1; j < turn; ++j) {
    if (j == a || j == b || g[j + 1].length - from > step) {
      laid.push_back(j);
      from = g[j].length;
    }
  }
  laid.push_back(turn);
  return laid;
}

constexpr int kMsgMemoryFull = 12;  // "Memory Full Error"
constexpr double kNearTurn = 0.01;  // of the opening, the points beside the turn

// The way over the far cap, from the path's last point at the cylinder end
// to its turn, laid on the cap itself: the cap's geodesic of the opening's
// moment, or the way the fibre slips there. Traced over the mesh's facets,
// which lie up to a tenth of a millimetre inside the cap, the path would
// turn as much as a degree further round than the fibre on the cap itself,
// and the way back, mirrored about that turn, would lie millimetres off.
// The way g, entered with moment m about the axis, is laid however far
// round the axis it turns, in steps no longer than the path's own; two
// points past the turn, the last two before it mirrored, show the payout
// the turn. Those lie close to it, so that the payout's fit of the turn
// over five points follows the way. false, having said why, when it cannot
// be laid.
bool lay_far_cap_way(Session& session, const VesselRun& run, int far, double side,
                     const std::vector<CapGeodesicPoint>& g, double m) {
  PayoutState& store = session.payout;
  CircuitRecord& circuit = store.circuit_table[static_cast<std::size_t>(store.path_count)];
  const int last = circuit.first + circuit.count - 1;
  if (g.size() < 4 || circuit.count < 2) {
    show_error_text(session, std::string("No turn on the ") + (far == 0 ? "left" : "right") +
                                 " end cap at its opening radius " +
                                 readable_real(run.opening[static_cast<std::size_t>(far)], 4));
    return false;
  }
  const auto at = [&](int i) -> Vec3& { return store.path_xyz[static_cast<std::size_t>(i)]; };
  const auto angle = [](const Vec3& p) { return std::atan2(p[2], p[1]); };
  const double sense =
      std::remainder(angle(at(last)) - angle(at(last - 1)), kTwoPi) >= 0 ? 1.0 : -1.0;
  double traced = 0;
  for (int i = circuit.first + 1; i <= last; ++i) traced += vec::distance(at(i), at(i - 1));
  const double step = traced / (circuit.count - 1);
  const std::vector<std::size_t> laid = laid_samples(g, step, std::min(step / 4, kNearTurn * m));
  const int added = static_cast<int>(laid.size()) + 2;
  if (last + added > kPathCapacity) {
    warning_box_by_number(session, kMsgMemoryFull);
    return false;
  }
  // The rim lies within the ends' tolerance of the last point, along the
  // cylinder, where the fibre winds at asin(m / R1).
  const double to_rim = run.length / 2 - side * at(last)[0];
  const double rim = angle(at(last)) + sense * to_rim * std::tan(std::asin(m / run.r1)) / run.r1;
  const double turn_angle = rim + sense * g.back().turned;
  const int element = store.path_element[static_cast<std::size_t>(last)];
  int slot = last;
  const auto put = [&](const CapGeodesicPoint& p, double a) {
    ++slot;
    at(slot) = {side * (run.length / 2 + p.x), p.r * std::cos(a), p.r * std::sin(a)};
    store.path_normal[static_cast<std::size_t>(slot)] = {
        side * p.normal_x, p.normal_r * std::cos(a), p.normal_r * std::sin(a)};
    store.path_element[static_cast<std::size_t>(slot)] = element;
  };
  for (const std::size_t j : laid) put(g[j], rim + sense * g[j].turned);
  for (const std::size_t j : {laid[laid.size() - 2], laid[laid.size() - 3]})
    put(g[j], 2 * turn_angle - (rim + sense * g[j].turned));
  circuit.count += added;
  // The payout finds the turn from the path's last direction.
  session.path.step.path_direction = vec::unit(vec::sub(at(slot), at(slot - 1)));
  return true;
}

}  // namespace

bool wind_closed_vessel(Session& session, VesselRun& run) {
  const int start = run.start_right ? 1 : 0;
  const int far = 1 - start;
  const double s = run.start_right ? -1 : 1;
  const auto si = static_cast<std::size_t>(start);
  int status = 0;
  const double phi = end_cap_parm(session, run.cap_type[si], run.cap[si], run.opening[si], status);
  if (status != 0) {
    warning_box_by_number(session, kMsgNoFriction);
    return false;
  }
  Vec3 turn{};
  Vec3 normal{};
  end_cap_point(phi, run.cap_type[si], run.cap[si], turn, normal);
  double start_x = -s * (turn[0] + run.length / 2);

  // The circuit starts round the hoop at the turn, whatever an earlier
  // automatic start left.
  AutoStartRecord& auto_start = session.path.auto_start;
  auto_start = AutoStartRecord{};
  auto_start.auto_start_x = start_x;
  auto_start.auto_band_width = run.band_width;
  patch_winding_command(session, 3, kWindingType, std::nullopt, run.mandrel_text);
  // The fibre lies on the mesh, whose profile runs on chords inside the
  // cap's: at the cap's own X the hoop would start short of the opening (by
  // 1 % near a pole), keep that radius over the cylinder and turn as short
  // on the far cap. It starts where the mesh has the opening's radius.
  // Started there, checked: a path traced on from no start, or from the
  // earlier one, would be wound as though it began at the opening.
  if (const auto x = mesh_x_at_radius(session.mandrel, run.opening[si], -s * run.length / 2, -s)) {
    start_x = *x;
    auto_start.auto_start_x = start_x;
  }
  if (!start_circuit_again(session)) return false;

  double f1 = 0;
  double f2 = 0;
  const Search start_search = start_dome(session, run, start_x, s, f1);
  if (start_search == Search::not_restarted) return false;
  if (start_search != Search::found || !cross_cylinder(session, s * run.length / 2)) {
    warning_box_by_number(session, kMsgNoFriction);
    return false;
  }
  // Over the cylinder the path winds at the wind angle, its moment about
  // the axis R1 sin a: a far opening of that radius is where its geodesic
  // turns on the cap, with no friction to search for.
  const double far_opening = run.opening[static_cast<std::size_t>(far)];
  const double q = far_opening / (run.r1 * std::sin(run.wind_angle / kDegreesPerRadian));
  const auto fc = static_cast<std::size_t>(far);
  std::vector<CapGeodesicPoint> way;
  double moment = far_opening;
  if (q < 0.999 || q > 1.001 || far_opening >= run.r1) {
    // The moment the path comes off the cylinder with, on the cylinder
    // itself rather than its facets.
    moment = run.r1 * std::sin(Tracer(session).angle_on_cylinder(run.r1));
    if (far_dome_on_cap(run, far, s, moment, way, f2) != Search::found) {
      warning_box_by_number(session, kMsgNoFriction);
      return false;
    }
  } else {
    way = cap_geodesic_to_turn(session, run.cap_type[fc], run.cap[fc], far_opening);
  }
  if (!lay_far_cap_way(session, run, far, s, way, moment)) return false;
  run.friction[si] = f1;
  run.friction[static_cast<std::size_t>(far)] = f2;
  run.friction_found = {true, true};

  pay_var_set_real(session, 1, "$CYLINDER-END1-X=xxxxxxxxxx", "(f10.3)", -run.length / 2);
  pay_var_set_real(session, 1, "$CYLINDER-END2-X=xxxxxxxxxx", "(f10.3)", run.length / 2);
  // The mandrel and the payout stand or fall together: a payout refused
  // (one of more points than a payout holds among them) leaves no mandrel.
  SaveGroup files(session);
  if (!write_mnd_text(session, run.mandrel_text)) return false;
  int created = 0;
  run_create_payout(session, 1, 0, 0, created);
  if (created < 0) return false;
  files.keep();
  // The payout's circuits come from the coverage of the traced path; the
  // report states what the payout holds.
  run.passes = session.payout.no_passes;
  run.circuit_length = session.payout.build_up.circuit_fibre_length;
  return true;
}

}  // namespace wyndra
