// The spar section outline: its perimeter, the point at an arc position, the
// cut by a ray from the axis, and the helical pass along the spar.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/rounding.h"
#include "base/session.h"
#include "base/warnings.h"
#include "designs/shaped/spar/spar_geometry.h"
#include "mandrel/plane_section_cut.h"
#include "payout/payout_emitter.h"

namespace wyndra {
namespace {

constexpr char kEyeFarAhead[] = "ANR03001100";

double segment_length(const MandrelState& m, int k, int k2) {
  const ProfileRow& a = m.MAN[static_cast<std::size_t>(k - 1)];
  const ProfileRow& b = m.MAN[static_cast<std::size_t>(k2 - 1)];
  // Lengths in single precision, as the outline is held.
  const float dy = b.x - a.x;
  const float dz = b.r - a.r;
  return static_cast<double>(std::sqrt(dy * dy + dz * dz));
}

int wrapped(int k, int count) {
  if (k > count) return 1;
  if (k < 1) return count;
  return k;
}

Vec3 unit(const Vec3& v) {
  const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return l > 0 ? Vec3{v[0] / l, v[1] / l, v[2] / l} : v;
}

}  // namespace

double section_perimeter(const MandrelState& m) {
  if (m.NOPNT < 1) return 0;
  double p = 0;
  for (int k = 1; k < m.NOPNT; ++k) p += segment_length(m, k, k + 1);
  return p + segment_length(m, m.NOPNT, 1);
}

std::array<double, 2> outline_point_at(Session& session, double s, int dir) {
  const MandrelState& m = session.mandrel;
  const int count = m.NOPNT;
  if (count < 1) return {0, 0};
  const ProfileRow& first = m.MAN[0];
  const double perimeter = section_perimeter(m);
  if (!(perimeter > 0)) return {first.x, first.r};
  // Whole turns round the outline end where they started.
  if (s >= perimeter) s = std::fmod(s, perimeter);
  int k = 1;
  double sum = 0;
  for (;;) {
    const int k2 = wrapped(k + dir, count);
    const double length = segment_length(m, k, k2);
    sum += length;
    if (sum > s) {
      const double t = length > 0 ? 1 - (sum - s) / length : 0;
      const ProfileRow& a = m.MAN[static_cast<std::size_t>(k - 1)];
      const ProfileRow& b = m.MAN[static_cast<std::size_t>(k2 - 1)];
      session.path.step.current_edge = {k, k2};
      return {a.x + t * (b.x - a.x), a.r + t * (b.r - a.r)};
    }
    k = k2;
  }
}

int outline_sense(const MandrelState& m) {
  if (m.NOPNT < 2) return 1;
  const ProfileRow& a = m.MAN[0];
  const ProfileRow& b = m.MAN[1];
  return static_cast<double>(a.x) * b.r - static_cast<double>(a.r) * b.x > 0 ? -1 : 1;
}

bool MAN_SEC_DIST_IP(Session& session, SparRun& run, double theta, double x, SectionCut& cut) {
  const MandrelState& m = session.mandrel;
  std::vector<Vec3> outline;
  for (int k = 0; k < m.NOPNT; ++k) {
    const ProfileRow& row = m.MAN[static_cast<std::size_t>(k)];
    outline.push_back({row.x, row.r, 0});
  }
  const int sigma = outline_sense(m);
  Vec3 hit{};
  int edge = 0;
  int status = 0;
  plane_section_cut(outline, {0, 0, 0}, {std::sin(theta), std::cos(theta), 0}, 1, hit, edge,
                    status);
  if (status != kSectionCutFound) {
    if (!run.failed) show_error_text(session, "Spar section does not surround the spar axis");
    run.failed = true;
    return false;
  }
  double a = 0;
  for (int k = 1; k < edge; ++k) a += segment_length(m, k, k + 1);
  const Vec3& start = outline[static_cast<std::size_t>(edge - 1)];
  a += std::hypot(hit[0] - start[0], hit[1] - start[1]);
  cut.s = sigma == 1 ? a : section_perimeter(m) - a;
  cut.p = {x, hit[0], hit[1]};
  cut.rho = std::hypot(hit[0], hit[1]);
  cut.k = edge;
  return true;
}

bool spar_emit(Session& session, SparRun& run, const Vec3& point, const Vec3& tangent,
               const Vec3& normal, const Vec3& offset) {
  Vec3 eye{};
  if (emit_path_point(session, eye, kEmitWrite, point, tangent, normal, offset, {0, 0, 0}) ==
      kEmitWriteError)
    run.failed = true;
  return !run.failed;
}

namespace {

// The steps of a helical pass: their count and length along the fibre.
struct PassSteps {
  int n;
  double step;
};
PassSteps pass_steps(const SparRun& run, double fibre) {
  // The run's checks keep the count within the path store.
  const int n = std::max(std::min(nint(fibre / run.min_arc), kPathCapacity) + 1, 2);
  return {n, fibre / n};
}

}  // namespace

double spar_pass_advance(const Session& session, const SparRun& run, double wind_angle) {
  const double a = wind_angle * session.program.pi_value / 180;
  const PassSteps steps = pass_steps(run, std::fabs(run.xfinish - run.xstart) / std::cos(a));
  return std::sin(a) * steps.step * steps.n;
}

void spar_section_helix(Session& session, SparRun& run, double xa, double xb, double s0,
                        double wind_angle) {
  const double a = wind_angle * session.program.pi_value / 180;
  const double length = xb - xa;
  const double sign = length < 0 ? -1.0 : 1.0;
  const double fibre = std::fabs(length) / std::cos(a);
  const auto [n, step] = pass_steps(run, fibre);
  PayoutState& path = session.payout;
  for (int j = 1; j <= n + 1 && !run.failed; ++j) {
    const bool at_end = j == n + 1;
    const double t = static_cast<double>(j - 1) / n;
    const double x = at_end ? xb : xa + t * length;
    const double s = s0 + std::sin(a) * step * (j - 1);
    const auto [y, z] = outline_point_at(session, s, run.dir);
    ++run.point_index;
    const Vec3 point{x, y, z};
    if (run.point_index <= kPathCapacity)
      path.path_xyz[static_cast<std::size_t>(run.point_index)] = point;
    run.last_point = point;
    run.last_arc = s;
    const double s2 = s + run.tangent_step * std::sin(a);
    const double x2 = x + run.tangent_step * std::cos(a) * sign;
    const auto [y2, z2] = outline_point_at(session, s2, run.dir);
    const Vec3 tangent = unit({x2 - x, y2 - y, z2 - z});
    // Across the fibre in the surface; along the fibre it would vanish, and
    // the radial direction takes its place.
    Vec3 normal{0, tangent[2], -tangent[1]};
    if (std::hypot(normal[1], normal[2]) < 0.001) normal = {0, y, z};
    normal = unit(normal);
    Vec3 eye{};
    emit_path_point(session, eye, kEmitComputeOnly, point, tangent, normal, {0, 0, 0}, {0, 0, 0});
    if (length != 0 && std::fabs(eye[0] - x) / std::fabs(length) > 1.0)
      write_payout_line(session.payout.emitter, kEyeFarAhead);
    // An eye held on an end plane still winds the pass step by step: one
    // straight move to the pass's end would cut through the section.
    if (!spar_emit(session, run, point, tangent, normal, {0, 0, 0})) return;
  }
}

}  // namespace wyndra
