#include "path/friction_step.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/edit_format.h"
#include "base/log_record.h"
#include "base/quadratic_roots.h"
#include "base/question_dialog.h"
#include "base/session.h"
#include "base/vector_math.h"
#include "base/warnings.h"
#include "path/axial_moment.h"
#include "path/patch_mesh.h"
#include "path/patch_step.h"
#include "path/solve3.h"

namespace wyndra {
namespace {

constexpr int kMsgMandrelEnd = 11;  // "Fibre at mandrel end"
constexpr int kMsgMemoryFull = 12;  // "Memory Full Error"
constexpr int kMsgFlipFriction = 505;
constexpr int kYes = 1;
constexpr int kRhFrictionButton = 1026;
constexpr int kLfFrictionButton = 1027;
constexpr double kDeviationLimit = 0.019999999552965164;  // 0.02 in single precision
// The most a kept moment turns a step from its unfolded direction: a chord's
// error, not a turn the fibre takes.
constexpr double kMostMomentTurn = 0.1;

// The solution of a direction system when it is one: a unit vector. A
// singular or nearly singular system gives none.
std::optional<Vec3> unit_solution(const Matrix3& m, const std::array<double, 3>& rhs) {
  const auto solution = solve3(m, rhs);
  if (!solution) return std::nullopt;
  const double squared = vec::dot(*solution, *solution);
  if (!(squared >= 0.999 && squared <= 1.001)) return std::nullopt;
  return *solution;
}

// The geodesic continuation over the fold between the crossed patch (N2)
// and the entered one (N1): the same angle to the edge, the component along
// N1 + N2 reflected. The incoming direction when the system gives none.
Vec3 geodesic_direction(const Vec3& u, const Vec3& n1, const Vec3& n2, const Vec3& d, double q) {
  const Vec3 s = vec::add(n1, n2);
  return unit_solution({u, n1, s}, {q, 0.0, -vec::dot(s, d)}).value_or(d);
}

// The direction that friction mu lets the fibre take in the entered patch,
// to the side of the sign of percent.
//
// The fibre holds while its slippage tendency, geodesic over normal
// curvature, stays within mu. Over the fold the fibre's component across the
// edge, sin(phi), swings through the fold angle 2 theta: the normal turn of
// the step is 2 theta sin(phi). The deviation t in the entered patch is its
// geodesic turn. The quadratic below balances the squares of the two turns
// with a coefficient m: for small folds A -> 1, B -> 0 and
// t^2 = -C / A = 4 m sin^2(theta) sin^2(phi), so t = 2 sqrt(m) theta
// sin(phi), a slippage tendency of sqrt(m). Holding it at mu takes m = mu^2.
Vec3 friction_direction(const Vec3& u, const Vec3& n1, const Vec3& dg, double theta, double phi,
                        double mu, double percent) {
  const double m = mu * mu;
  const double s2t = std::sin(theta) * std::sin(theta);
  const double c2t = std::cos(theta) * std::cos(theta);
  const double sp = std::sin(phi);
  const double cp = std::cos(phi);
  const double a = c2t * cp * cp + m * s2t * (3.0 * sp * sp - 1.0) + sp * sp;
  const double b = -4.0 * m * s2t * sp * cp;
  const double c = -4.0 * m * s2t * sp * sp;
  // A root the quadratic or the system does not give keeps the geodesic
  // direction (the system is singular when that runs along the edge).
  auto candidate = [&](double t) {
    return unit_solution({u, n1, dg}, {std::cos(phi + t), 0.0, std::cos(t)}).value_or(dg);
  };
  Vec3 x1 = dg;
  Vec3 x2 = dg;
  if (a != 0.0) {
    const auto roots = quadratic_roots(a, b, c);
    x1 = candidate(roots ? roots->plus : 0.0);
    x2 = candidate(roots ? roots->minus : 0.0);
  }
  const double r = vec::dot(x1, vec::cross(n1, dg));
  return (percent < 0.0 && r > 0.0) || (percent > 0.0 && r < 0.0) ? x1 : x2;
}

// The normal of patch e, from the last two the steps used when it is one of
// them.
Vec3 step_normal(Session& session, int e) {
  PatchNormalCache& cache = session.path.step.normals;
  if (cache.mesh_version != session.mandrel.mesh_version) {
    cache = {};
    cache.mesh_version = session.mandrel.mesh_version;
  }
  for (std::size_t i = 0; i < 2; ++i)
    if (cache.element[i] == e && e != 0) return cache.normal[i];
  const Vec3 n = patch_normal(session, e);
  const auto slot = static_cast<std::size_t>(cache.next);
  cache.element[slot] = e;
  cache.normal[slot] = n;
  cache.next = 1 - cache.next;
  return n;
}

void stop_at_mandrel_end(Session& session, int& status, bool beep) {
  if (beep) warning_beep(session);
  warning_box_by_number(session, kMsgMandrelEnd);
  status = kStepStopped;
}

// The offer to swap LF and RH friction once a joining path has turned back.
void offer_friction_swap(Session& session, int& status) {
  FrictionState& friction = session.path.friction;
  int answer = 0;
  ask_yes_no(session, kMsgFlipFriction, answer, 0);
  if (answer != kYes) return;
  friction.path_type =
      friction.path_type == kFrictionLeftPath ? kFrictionRightPath : kFrictionLeftPath;
  if (auto& dialog = session.path.dialogs.friction_dialog_window; dialog && !dialog->ended()) {
    if (dialog->find(kLfFrictionButton))
      dialog->set_checked(kLfFrictionButton, friction.path_type == kFrictionLeftPath);
    if (dialog->find(kRhFrictionButton))
      dialog->set_checked(kRhFrictionButton, friction.path_type == kFrictionRightPath);
  }
  friction.friction_percent = -friction.friction_percent;
  status = kStepStopped;
}

}  // namespace

bool friction_coefficient_computable(double mu) {
  return mu >= 0 && mu <= kLargestFrictionCoefficient;
}

std::string friction_coefficient_refusal(std::string_view field, double mu) {
  if (std::isnan(mu)) return std::string(field) + " is not a number";
  return "Friction coefficient too large for the friction step (at most " +
         readable_real(kLargestFrictionCoefficient, 1) + "): " + std::string(field) + " " +
         readable_real(mu, 4);
}

void FRICTN(Session& session, int& status, bool keep_axial_moment) {
  status = kStepFailed;
  PathState& path = session.path;
  const MandrelState& mandrel = session.mandrel;
  const int k = session.payout.path_count;
  if (k < 1 || k > kCircuitCapacity) return;
  CircuitRecord& circuit = session.payout.circuit_table[static_cast<std::size_t>(k)];
  const int f = circuit.first + circuit.count - 1;
  if (circuit.count < 1 || circuit.first < 1 || f > kPathCapacity) return;
  status = kStepAdded;

  const int e_next = session.payout.path_element[static_cast<std::size_t>(f)];
  const int entered = patch_number(e_next);
  if (e_next == -1 || !is_patch(session, entered) ||
      (e_next > 0 && mandrel.element_property[static_cast<std::size_t>(e_next - 1)] < 0)) {
    stop_at_mandrel_end(session, status, true);
    return;
  }
  Vec3 d = path.step.path_direction;
  const Vec3 p = session.payout.path_xyz[static_cast<std::size_t>(f)];
  if (mandrel.mesh_mandrel == 0 && mandrel.NOPNT >= 1) {
    const float x = static_cast<float>(p[0]);
    const int last = std::min(mandrel.NOPNT, kProfileCapacity);
    if ((x <= mandrel.MAN[0].x && d[0] < 0.0) ||
        (x >= mandrel.MAN[static_cast<std::size_t>(last - 1)].x && d[0] > 0.0)) {
      stop_at_mandrel_end(session, status, false);
      return;
    }
  }
  if (f >= kPathCapacity) {
    warning_box_by_number(session, kMsgMemoryFull);
    status = kStepFull;
    return;
  }

  Edge& edge = path.step.current_edge;
  const Vec3 u = vec::unit(vec::sub(node_point(session, edge[1]), node_point(session, edge[0])));
  int e_prev = 0;
  Vec3 d_old{};
  if (f > 1) {
    e_prev = session.payout.path_element[static_cast<std::size_t>(f - 1)];
    d_old = d;
  } else {
    e_prev = patch_across_edge(session, edge, entered);
    if (e_prev == 0) e_prev = entered;
  }
  const Vec3 n1 = step_normal(session, entered);
  Vec3 n2 = step_normal(session, patch_number(e_prev));
  if (circuit.count == 1) {
    if (path.step.hoop_start == 1) {
      // A hoop start: the crossed side is the plane of the edge and the
      // start direction.
      const Vec3& v = session.payout.circuit_start_dir[static_cast<std::size_t>(k)];
      const Vec3 w = vec::cross(u, v);
      n2 = w[2] * n2[2] < 0.0 ? vec::cross(v, u) : w;
    } else {
      // Any other start direction already lies in the start patch: there is
      // no fold to carry it over, and unfolding it from the patch behind the
      // start edge would mirror it about that edge.
      n2 = n1;
    }
  }
  const double c = vec::dot(n1, n2);
  const double theta = std::abs(c) < 1.0 ? std::acos(c) / 2.0 : 0.0;
  const double q = std::clamp(vec::dot(u, d), -1.0, 1.0);
  double phi = std::acos(q);
  if (theta >= 0.001) {
    const double moment = axial_moment(p, d);
    d = geodesic_direction(u, n1, n2, d, q);
    if (keep_axial_moment && mandrel.mesh_mandrel == 0 && circuit.count > 1) {
      if (const auto kept = direction_with_axial_moment(p, n1, d, moment, kMostMomentTurn)) {
        // Friction deviates from the geodesic as kept, at its angle to the
        // edge.
        d = *kept;
        phi = std::acos(std::clamp(vec::dot(u, d), -1.0, 1.0));
      }
    }
  }

  const FrictionState& friction = path.friction;
  const double percent = friction.friction_percent;
  if (friction.path_type != kGeodesicPath && friction.path_type != kConstantAnglePath &&
      std::abs(percent) >= 0.1 && theta != 0.0) {
    if (std::abs(percent) > 100.0) {
      warning_beep(session);
      log_record(session, "INVALID FRICTION % IN FRICTN,=", {percent});
    } else if (const double mu = std::abs(friction.friction_coefficient * percent / 100.0);
               !friction_coefficient_computable(mu)) {
      // The commands refuse such a coefficient; should one come here the
      // geodesic step taken instead is not left unsaid.
      warning_beep(session);
      log_record(session, "FRICTION COEFFICIENT BEYOND THE STEP IN FRICTN,=",
                 {friction.friction_coefficient});
    } else {
      d = friction_direction(u, n1, d, theta, phi, mu, percent);
    }
  }

  const Vec3 d_new = d;
  Vec3& q_point = session.payout.path_xyz[static_cast<std::size_t>(f + 1)];
  if (!FIBPNT(session, edge, n1, d_new, patch_nodes(session, entered), p, q_point)) {
    status = kStepFailed;
    return;
  }
  ++circuit.count;
  const int beyond = patch_across_edge(session, edge, entered);
  session.payout.path_element[static_cast<std::size_t>(f + 1)] = beyond != 0 ? beyond : -1;
  session.payout.path_normal[static_cast<std::size_t>(f + 1)] =
      beyond != 0 ? step_normal(session, beyond) : Vec3{};
  path.step.path_direction = vec::unit(vec::sub(q_point, p));

  const Vec3 delta = vec::sub(d_new, path.step.path_direction);
  const double s = std::abs(delta[0]) + std::abs(delta[1]) + std::abs(delta[2]);
  if (s > kDeviationLimit) log_record(session, "DIA IN  FIBCON", {s, delta[0], delta[1], delta[2]});

  const int type = session.program.winding_type;
  if (path.step.path_direction[0] * d_old[0] < 0.0 && (type == 13 || type == 47) &&
      (friction.path_type == kFrictionLeftPath || friction.path_type == kFrictionRightPath))
    offer_friction_swap(session, status);
}

}  // namespace wyndra
