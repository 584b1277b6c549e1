// The end turn of the end-dome winding: the fibre climbs the elliptical dome
// raised on the section at the end of the arriving pass, crosses at the
// polar opening and comes down the dome above the departure point.
#include <algorithm>
#include <cmath>

#include "base/edit_format.h"
#include "base/session.h"
#include "designs/axisymmetric/endcap/endcap_profiles.h"
#include "designs/shaped/spar/spar_geometry.h"
#include "payout/payout_emitter.h"

namespace wyndra {
namespace {

constexpr int kProfileSteps = 201;
constexpr int kEmitEvery = 20;

// The kinds of dome path: 1 and 4 come down from the pole (4 leaving out the
// section point), 3 climbs from the section to the pole.
enum DomeKind { kDownFromPole = 1, kUpToPole = 3, kDownToPass = 4 };

struct DomePath {
  double radius;  // R of the cap triple: the section radius at the turn
  int kind;
  int sense;      // d: +1 or -1
  int run_count;  // > 0: an "ANR05" record before the pole point
  bool emit;
};

Vec3 pole_tangent(const Vec3& point, int sense) {
  const double ry = point[1];
  const double rz = point[2];
  const double phi =
      std::fabs(ry) < 0.0001 ? std::copysign(std::acos(0.0), rz) : std::atan2(rz, ry);
  return sense == -1 ? Vec3{0, -std::sin(phi), std::cos(phi)}
                     : Vec3{0, std::sin(phi), -std::cos(phi)};
}

Vec3 mirrored(Vec3 v, int end) {
  if (end == 1) v[0] = -v[0];
  return v;
}

// One geodesic path over the end dome from angle theta (radians, in/out),
// by Clairaut's relation on the elliptical profile.
void spar_dome_geodesic(Session& session, SparRun& run, double wind_angle, double& theta, int end,
                        double x_end, const DomePath& path) {
  const CapTriple cap{path.radius, run.dome_length, 0};
  double a = session.program.pi_value * wind_angle / 180;
  // The turning radius always lies on the cap; the status needs no look.
  int status = 0;
  const double phi_end =
      end_cap_parm(session, kCapElliptical, cap, path.radius * std::sin(a), status);
  double dphi = phi_end / kProfileSteps;
  double phi = 0;
  if (path.kind == kDownFromPole || path.kind == kDownToPass) {
    phi = phi_end;
    a = std::acos(0.0);
    dphi = -dphi;
  }
  const Vec3 origin{x_end, 0, 0};
  Vec3 profile{};
  Vec3 normal{};
  end_cap_point(phi, kCapElliptical, cap, profile, normal);
  double psi = 0;
  double beta = theta;
  Vec3 point{profile[0], profile[1] * std::sin(beta), profile[1] * std::cos(beta)};
  const auto write = [&](const Vec3& p, const Vec3& t, const Vec3& n) {
    if (path.emit)
      spar_emit(session, run, mirrored(p, end), mirrored(t, end), mirrored(n, end), origin);
  };
  if (path.kind == kDownFromPole || path.kind == kDownToPass)
    write(point, pole_tangent(point, path.sense), normal);
  for (int k = 1; k <= kProfileSteps && !run.failed; ++k) {
    phi += dphi;
    Vec3 next{};
    end_cap_point(phi, kCapElliptical, cap, next, normal);
    const double a_next = std::asin(std::clamp(std::sin(a) * profile[1] / next[1], -1.0, 1.0));
    const double dr = next[1] - profile[1];
    if (dr != 0)
      psi += std::fabs(std::hypot(next[0] - profile[0], dr) / std::fabs(dr) * (a_next - a)) *
             path.sense;
    a = a_next;
    beta = theta + psi;
    const Vec3 moved{next[0], next[1] * std::sin(beta), next[1] * std::cos(beta)};
    Vec3 tangent{moved[0] - point[0], moved[1] - point[1], moved[2] - point[2]};
    const double l =
        std::sqrt(tangent[0] * tangent[0] + tangent[1] * tangent[1] + tangent[2] * tangent[2]);
    if (l > 0) tangent = {tangent[0] / l, tangent[1] / l, tangent[2] / l};
    if (k == kProfileSteps && path.kind == kUpToPole) tangent = pole_tangent(moved, path.sense);
    profile = next;
    point = moved;
    const bool skipped =
        (path.kind == kUpToPole && k == 1) || (path.kind == kDownToPass && k == kProfileSteps);
    if (k % kEmitEvery != 1 || skipped) continue;
    if (k == kProfileSteps && path.run_count > 0 && path.emit)
      write_payout_line(session.payout.emitter,
                        "ANR05" + format_int("(I10.10)", path.run_count).value_or(""));
    write(point, tangent, normal);
  }
  theta += psi;
}

}  // namespace

void spar_end_dome_turn(Session& session, SparRun& run, int band, int end, int first,
                        double turn_angle, double wind_angle, double rotation_total) {
  const double x_end = end == 1 ? run.xstart : run.xfinish;
  const auto e = static_cast<std::size_t>(end);
  // The passes walk the outline in the sense dir along its numbering; the
  // turn goes on round the section in that same sense, so that the fibre
  // keeps its direction where it meets the dome, and the next pass starts
  // at the arc position of the point where the turn comes down.
  const int walk = run.dir * outline_sense(session.mandrel);
  const auto along_walk = [&](const SectionCut& cut) {
    return walk == 1 ? cut.s : section_perimeter(session.mandrel) - cut.s;
  };
  SectionCut cut;
  if (first == 1) {
    if (!MAN_SEC_DIST_IP(session, run, 0, x_end, cut)) return;
    run.end_arc[e] = along_walk(cut);
    double theta = 0;
    spar_dome_geodesic(session, run, wind_angle, theta, end, x_end,
                       {cut.rho, kUpToPole, -walk, 0, false});
    spar_dome_geodesic(session, run, wind_angle, theta, end, x_end,
                       {cut.rho, kDownFromPole, walk, 0, true});
    outline_point_at(session, run.end_arc[e], run.dir);
    run.departure[e] = theta;
    return;
  }
  const Vec3& last = run.last_point;
  double theta = std::atan2(last[1], last[2]);
  run.departure[e] =
      band == 1 ? theta + walk * turn_angle : run.departure[e] + walk * rotation_total;
  if (!MAN_SEC_DIST_IP(session, run, run.departure[e], x_end, cut)) return;
  run.end_arc[e] = along_walk(cut);
  spar_dome_geodesic(session, run, wind_angle, theta, end, x_end,
                     {run.last_radius, kUpToPole, walk, 2, true});
  theta = run.departure[e];
  spar_dome_geodesic(session, run, wind_angle, theta, end, x_end,
                     {cut.rho, kUpToPole, -walk, 0, false});
  spar_dome_geodesic(session, run, wind_angle, theta, end, x_end,
                     {cut.rho, kDownToPass, walk, 0, true});
}

}  // namespace wyndra
