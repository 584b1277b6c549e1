// The closed vessel, laid on its true surface: from the turn at the start
// cap's opening out over that cap to the cylinder, along the cylinder at
// the wind angle, over the far cap to its turn at that cap's opening; then
// the payout of the path. Each cap is laid the one way (lay_cap_way): the
// fibre that comes off the cylinder with the moment R1 sin a about the
// axis, on the cap's own geodesic or slipping as friction holds it, the
// start cap's way wound back from its turn. The mandrel's patch mesh, whose
// facets lie inside the surface, is for drawing only.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/angle_constants.h"
#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/header_variables.h"
#include "base/higher_layers.h"
#include "base/log_record.h"
#include "base/session.h"
#include "base/vector_math.h"
#include "base/warnings.h"
#include "designs/axisymmetric/endcap/cap_way.h"
#include "designs/axisymmetric/endcap/vessel_winding_run.h"
#include "mandrel/mandrel_writer.h"
#include "path/path_commands.h"

namespace wyndra {
namespace {

constexpr int kWindingType = 37;
constexpr int kMsgStoreFull = 99;  // "Path data storage full"
// A point at least every facet width of the cylinder along the fibre and
// every facet's angle round the axis, as the mesh's crossings gave.
constexpr double kFacets = 60;
constexpr double kMostTurn = kTwoPi / kFacets;
constexpr double kNearTurn = 0.01;  // of the opening, the points beside the far turn

// The samples of a cap's way to lay after the first of `order` (rim to
// turn or turn to rim): none further than `step` along the fibre, nor
// kMostTurn round the axis, from the one before; the last of the order
// always, and none just short of it: the payout drops the second of two
// points a tenth of a step apart, and the last (a rim) must stay.
std::vector<std::size_t> laid_samples(const std::vector<CapGeodesicPoint>& g,
                                      const std::vector<std::size_t>& order, double step) {
  // Places in the order.
  std::vector<std::size_t> laid;
  std::size_t from = 0;
  for (std::size_t k = 1; k + 1 < order.size(); ++k) {
    const std::size_t next = order[k + 1];
    if (std::fabs(g[next].length - g[order[from]].length) > step ||
        std::fabs(g[next].turned - g[order[from]].turned) > kMostTurn) {
      laid.push_back(k);
      from = k;
    }
  }
  const std::size_t last = order.size() - 1;
  // One just short of the last moves half way back to the one before.
  if (!laid.empty() && std::fabs(g[order[last]].length - g[order[laid.back()]].length) < step / 4) {
    const std::size_t before = laid.size() > 1 ? laid[laid.size() - 2] : 0;
    const double middle = (g[order[before]].length + g[order[last]].length) / 2;
    std::size_t k = before + 1;
    while (k + 1 < last && std::fabs(g[order[k + 1]].length - g[order[before]].length) <
                               std::fabs(middle - g[order[before]].length))
      ++k;
    laid.back() = k;
  }
  laid.push_back(last);
  std::vector<std::size_t> samples;
  for (const std::size_t k : laid) samples.push_back(order[k]);
  return samples;
}

// The mesh's element under a point: the band of the profile rows about its
// X, the facet about its angle round the axis. The mesh of a closed vessel
// runs from a pole to a pole, a band of `elements` facets between each two
// rows; its nodes stand at (x, r sin a, r cos a), a = 2 pi j / elements.
// `fallback` where the rows do not hold the X.
int mesh_element(const MandrelState& m, double x, double psi, int fallback) {
  const int rows = std::clamp(m.NOPNT, 0, kProfileCapacity);
  const int e = m.NOELEM;
  if (e < 1) return fallback;
  for (int k = 0; k + 1 < rows; ++k) {
    const double a = m.MAN[static_cast<std::size_t>(k)].x;
    const double b = m.MAN[static_cast<std::size_t>(k) + 1].x;
    if (x < a || x > b) continue;
    // On a node's meridian (as the start is) the facet after it.
    double round = std::remainder(kHalfPi - psi, kTwoPi);
    if (round < 0) round += kTwoPi;
    if (round >= kTwoPi * (1 - 1e-12)) round = 0;
    const int facet = std::clamp(static_cast<int>(round / (kTwoPi / e)), 0, e - 1);
    const int element = k * e + facet + 1;
    return element <= m.element_count ? element : fallback;
  }
  return fallback;
}

// The circuit laid into the path store from its first slot.
class PathLaying {
 public:
  PathLaying(Session& session, double sense) : session_(session), sense_(sense) {}

  // A point on the surface at X, radius r and angle psi = atan2(z, y)
  // about the axis, the surface's outward normal (nx, nr) in its meridian.
  void put(double x, double r, double psi, double nx, double nr) {
    points_.push_back({x, r * std::cos(psi), r * std::sin(psi)});
    normals_.push_back({nx, nr * std::cos(psi), nr * std::sin(psi)});
    angles_.push_back(psi);
  }

  // Into the store: false, having said so, when the store cannot hold it.
  bool store() {
    PayoutState& store = session_.payout;
    const int n = static_cast<int>(points_.size());
    if (n < 3 || n > kPathCapacity) {
      warning_box_by_number(session_, kMsgStoreFull);
      return false;
    }
    const int fallback = store.path_element[1];
    store.path_count = 1;
    store.circuit_table[1] = {1, n};
    int element = fallback;
    for (int i = 0; i < n; ++i) {
      const auto k = static_cast<std::size_t>(i);
      store.path_xyz[k + 1] = points_[k];
      store.path_normal[k + 1] = normals_[k];
      element = mesh_element(session_.mandrel, points_[k][0], angles_[k], element);
      store.path_element[k + 1] = element;
    }
    // It starts round the hoop at the start turn, and the payout finds the
    // far turn from the path's last direction.
    const double psi = angles_.front();
    store.circuit_start_dir[1] = {0, -sense_ * std::sin(psi), sense_ * std::cos(psi)};
    session_.path.step.path_direction = vec::unit(vec::sub(
        points_[static_cast<std::size_t>(n) - 1], points_[static_cast<std::size_t>(n) - 2]));
    return true;
  }

 private:
  Session& session_;
  double sense_;
  std::vector<Vec3> points_;
  std::vector<Vec3> normals_;
  std::vector<double> angles_;
};

// The start cap's way, its cylinder and the far cap's way, laid from the
// start turn at angle psi0 about the axis; the angle grows with `sense`.
void lay_circuit(const VesselRun& run, double psi0, double sense, PathLaying& path) {
  const int start = run.start_right ? 1 : 0;
  const int far = 1 - start;
  const double s = run.start_right ? -1 : 1;  // the way along X from start to far
  const double half = run.length / 2;
  const double step = kTwoPi * run.r1 / kFacets;
  const auto& gs = run.way[static_cast<std::size_t>(start)].points;
  const auto& gf = run.way[static_cast<std::size_t>(far)].points;

  // The start cap, at -s X beyond the cylinder end, from its turn to its rim.
  const double start_turned = gs.back().turned;
  const auto on_start = [&](std::size_t j) {
    const CapGeodesicPoint& p = gs[j];
    path.put(-s * (half + p.x), p.r, psi0 + sense * (start_turned - p.turned), -s * p.normal_x,
             p.normal_r);
  };
  std::vector<std::size_t> order(gs.size());
  for (std::size_t j = 0; j < gs.size(); ++j) order[j] = gs.size() - 1 - j;
  on_start(order.front());
  for (const std::size_t j : laid_samples(gs, order, step)) on_start(j);

  // The cylinder, at the wind angle: the moment R1 sin a.
  const double rim = psi0 + sense * start_turned;
  const double alpha = run.wind_angle / kDegreesPerRadian;
  const double around = run.length * std::tan(alpha) / run.r1;
  const int pieces = std::max({1, static_cast<int>(std::ceil(run.length / std::cos(alpha) / step)),
                               static_cast<int>(std::ceil(around / kMostTurn))});
  for (int k = 1; k <= pieces; ++k) {
    const double t = static_cast<double>(k) / pieces;
    path.put(-s * half + s * run.length * t, run.r1, rim + sense * around * t, 0, 1);
  }

  // The far cap, from its rim to its turn, and two points past the turn,
  // the last two before it mirrored: the payout fits the turn over five
  // points, and moves the one beside the vertex to its neighbour's X. The
  // nearest lies so close that that stays on the cap within far less than
  // the file's digits.
  const double far_rim = rim + sense * around;
  const auto on_far = [&](std::size_t j, double psi) {
    const CapGeodesicPoint& p = gf[j];
    path.put(s * (half + p.x), p.r, psi, s * p.normal_x, p.normal_r);
  };
  const std::size_t turn = gf.size() - 1;
  const double length = gf[turn].length;
  const double near = std::min(step / 4, kNearTurn * gf[turn].r);
  std::size_t a = 1;
  std::size_t b = 1;
  for (std::size_t j = 1; j < turn; ++j) {
    if (gf[j].length <= length - near) a = j;
    if (gf[j].length <= length - near / 16) b = j;
  }
  b = std::clamp<std::size_t>(b, 2, turn - 1);
  a = std::clamp<std::size_t>(a, 1, b - 1);
  std::vector<std::size_t> far_order;
  for (std::size_t j = 0; j <= a; ++j) far_order.push_back(j);
  std::vector<std::size_t> laid = laid_samples(gf, far_order, step);
  laid.push_back(b);
  laid.push_back(turn);
  for (const std::size_t j : laid) on_far(j, far_rim + sense * gf[j].turned);
  const double turn_angle = far_rim + sense * gf[turn].turned;
  for (const std::size_t j : {b, a}) on_far(j, 2 * turn_angle - (far_rim + sense * gf[j].turned));
}

}  // namespace

int plan_closed_vessel(Session& session, VesselRun& run, bool non_geodesic) {
  const double moment = run.r1 * std::sin(run.wind_angle / kDegreesPerRadian);
  const int start = run.start_right ? 1 : 0;
  int errors = 0;
  const auto refuse = [&](std::string line, double value) {
    session.program.log.write_line(line);
    log_record(session, "", {value});
    ++errors;
  };
  for (int side = 0; side < 2; ++side) {
    const auto i = static_cast<std::size_t>(side);
    run.way[i] = lay_cap_way(session, run.cap_type[i], run.cap[i], moment, run.opening[i]);
    // The sheet's field that puts the turn there.
    const int opening_field = side == 0 ? vessel_p::left_opening : vessel_p::right_opening;
    const std::string field =
        "Error: " + vessel_field_name(session, non_geodesic ? opening_field : vessel_p::wind_angle);
    const double value = non_geodesic ? run.opening[i] : run.wind_angle;
    switch (run.way[i].fault) {
      case CapWayFault::opening_outside:
        refuse(
            field + ": at or beyond the " + vessel_field_name(session, vessel_p::cylinder_radius),
            value);
        continue;
      case CapWayFault::no_turn:
        refuse(field + ": no friction turns the fibre there on the " +
                   (side == 0 ? "left" : "right") + " end cap",
               value);
        continue;
      case CapWayFault::none:
        break;
    }
    // Friction holds the fibre on the start cap as it leaves its turn: no
    // more than the sheet's coefficient. Beyond it on the far cap the report
    // warns.
    const double slip = run.way[i].slip;
    if (side == start && std::fabs(slip) > run.mu)
      refuse(field + ": the fibre turns there only held by a friction of " +
                 readable_real(std::fabs(slip), 3) + ", more than the " +
                 vessel_field_name(session, vessel_p::friction),
             value);
  }
  return errors;
}

bool wind_closed_vessel(Session& session, VesselRun& run) {
  const int start = run.start_right ? 1 : 0;
  const int far = 1 - start;
  const double s = run.start_right ? -1 : 1;
  const auto si = static_cast<std::size_t>(start);
  const auto fi = static_cast<std::size_t>(far);
  const CapGeodesicPoint& start_turn = run.way[si].points.back();
  const double start_x = -s * (start_turn.x + run.length / 2);

  // The mandrel and its mesh, read as a path starts on it.
  AutoStartRecord& auto_start = session.path.auto_start;
  auto_start = AutoStartRecord{};
  auto_start.auto_start_x = start_x;
  auto_start.auto_band_width = run.band_width;
  patch_winding_command(session, 3, kWindingType, std::nullopt, run.mandrel_text);
  if (session.mandrel.element_count < 1 || session.payout.path_count != 1) {
    show_error_text(session, "No start for the path round the opening on the mesh at X " +
                                 readable_real(start_x, 4));
    return false;
  }
  // The mandrel turns as the sheet's direction says: +1 turns it forward,
  // the fibre's angle round the axis falling.
  const double sense = run.dir < 0 ? 1.0 : -1.0;
  const Vec3& first = session.payout.path_xyz[1];
  PathLaying path(session, sense);
  lay_circuit(run, std::atan2(first[2], first[1]), sense, path);
  if (!path.store()) return false;

  // The friction each dome's way holds the fibre by, signed by the hand of
  // the friction along the path from the start turn (right-hand positive):
  // held towards the pole, negative on a left start's start cap and
  // positive on its far cap, the other way round from the right.
  run.friction[si] = s * run.way[si].slip;
  run.friction[fi] = -s * run.way[fi].slip;
  for (double& f : run.friction)
    if (f == 0) f = 0;  // never -0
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
  // The payout's circuits come from the coverage of the path; the report
  // states what the payout holds.
  run.passes = session.payout.no_passes;
  run.circuit_length = session.payout.build_up.circuit_fibre_length;
  return true;
}

}  // namespace wyndra
