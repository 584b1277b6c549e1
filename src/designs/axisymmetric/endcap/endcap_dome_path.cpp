#include "designs/axisymmetric/endcap/endcap_dome_path.h"

#include <cmath>
#include <string>

#include "base/angle_constants.h"
#include "base/fatal_stop.h"
#include "base/log_record.h"
#include "base/session.h"
#include "payout/payout_emitter.h"

namespace wyndra {
namespace {

constexpr double kAngleTolerance = 1e-5;  // degrees
constexpr double kFirstStep = 0.1;
constexpr double kBound = 999;
constexpr int kMostTrials = 200;
constexpr int kRowsPerPoint = 50;
constexpr double kDwellStep = 0.20943951023931962;  // 12 degrees

// The wind angle at the cylinder end of a table, degrees; no number when
// the friction has taken the angle out of reach.
double end_angle(const DomePathTable& t) {
  return t.alphar_l.back() * 180 / kPi;
}

// Searches the friction value between bounds: a step of 0.1 until the angle
// has been seen on both sides of the target, then halving.
bool find_friction(Session& session, const DomePathCall& call, DomePathTable& table, double& f) {
  double lower = -kBound;
  double upper = kBound;
  bool seen_below = false;
  bool seen_above = false;
  f = 0;
  for (int trial = 0; trial < kMostTrials; ++trial) {
    if (!dome_path_table(session, call, f, table)) return false;
    const double angle = end_angle(table);
    if (std::fabs(angle - call.wind_angle) <= kAngleTolerance) return true;
    // A friction too strong for the dome leaves no angle: it counts as
    // having gone past the target.
    const bool above = std::isnan(angle) ? f < 0 : angle > call.wind_angle;
    if (above) {
      lower = f;
      seen_above = true;
      f = seen_below ? (f + upper) / 2 : f + kFirstStep;
    } else {
      upper = f;
      seen_below = true;
      f = seen_above ? (f + lower) / 2 : f - kFirstStep;
    }
  }
  return false;
}

void log_table(Session& session, const DomePathTable& t) {
  session.program.log.write_line("l1,thetar_l(l1),alphar_l(l1),x_l(l1),r_l(l1),n_ang(l1)");
  for (int l = 1; l <= t.rows(); ++l) {
    const auto j = static_cast<std::size_t>(l - 1);
    log_record(session, "", {l, t.thetar_l[j], t.alphar_l[j], t.x_l[j], t.r_l[j], t.n_ang[j]});
  }
}

class DomeWriter {
 public:
  DomeWriter(Session& session, const DomePathCall& call, const DomePathTable& table,
             double& rotation)
      : session_(session), call_(call), table_(table), rotation_(rotation) {}

  // Rows first..last (either way round) at every 50th row, then the
  // rotation moves on by the table's.
  bool rows(int first, int last, double s) {
    const int step = last >= first ? 1 : -1;
    const DomePass pass{rotation_, call_.sense, call_.mirror, s, call_.k};
    for (int l = first;; l += step) {
      if (l % kRowsPerPoint == 1) {
        Vec3 point{};
        Vec3 normal{};
        Vec3 direction{};
        dome_point_normal(point, normal, direction, l, table_, pass);
        Vec3 eye{};
        if (emit_path_point(session_, eye, kEmitWrite, point, direction, normal, call_.datum,
                            call_.rotations) == kEmitWriteError)
          return false;
      }
      if (l == last) break;
    }
    rotation_ += table_.thetar_l.back() * call_.sense;
    return true;
  }

  // The dwell at the turn, point by point round the hoop; unlike the
  // kernel's dwell it writes no count record.
  bool dwell() {
    if (call_.dwell_flag != 1) return true;
    const double x = call_.mirror == 1 ? -table_.x_l[0] : table_.x_l[0];
    const double r = table_.r_l[0];
    const double a = call_.dwell_angle;
    int n = 0;
    double step = 0;
    if (std::fabs(a) >= 0.001) {
      n = static_cast<int>(call_.sense * a / kDwellStep) + 1;
      if (n < 2) n = 3;
      step = call_.sense * call_.k * a / n;
    }
    for (int i = 0; i <= n; ++i) {
      const double phi = rotation_ + i * step;
      const Vec3 point{x, r * std::sin(phi), r * std::cos(phi)};
      const Vec3 normal{0, std::sin(phi), std::cos(phi)};
      const Vec3 direction{0, call_.k * std::cos(phi), -call_.k * std::sin(phi)};
      Vec3 eye{};
      if (emit_path_point(session_, eye, kEmitWrite, point, direction, normal, call_.datum,
                          call_.rotations) == kEmitWriteError)
        return false;
    }
    rotation_ += n * step;
    return true;
  }

 private:
  Session& session_;
  const DomePathCall& call_;
  const DomePathTable& table_;
  double& rotation_;
};

}  // namespace

bool dome_path_table(Session& session, const DomePathCall& call, double f, DomePathTable& t) {
  int status = 0;
  const double phi0 = end_cap_parm(session, call.cap_type, call.cap, call.opening_radius, status);
  if (status != 0) return false;
  const int last = kDomePathRows - 1;
  t = DomePathTable(kDomePathRows);
  Vec3 point{};
  Vec3 normal{};
  double alpha = kHalfPi;
  double theta = 0;
  for (int i = 0; i <= last; ++i) {
    const double phi = phi0 - i * phi0 / last;
    end_cap_point(phi, call.cap_type, call.cap, point, normal);
    const auto j = static_cast<std::size_t>(i);
    if (i > 0) {
      const double x0 = t.x_l[j - 1];
      const double r0 = t.r_l[j - 1];
      double s = std::sin(alpha) * r0 / point[1];
      // Clamped by comparison, so that an angle the friction has put out of
      // reach stays no number to the end of the table.
      if (s > 1) s = 1;
      if (s < -1) s = -1;
      const double geodesic = std::asin(s);
      const double change = geodesic - alpha;
      const double dr = point[1] - r0;
      const double ds_dr = dr == 0 ? 0 : std::hypot(point[0] - x0, dr) / std::fabs(dr);
      const double turn = std::fabs(ds_dr * change);
      const double q = turn * call.k / 2;
      const double d = std::asin(2 * std::sin(q) * std::fabs(f));
      alpha = f >= 0 ? geodesic - d : geodesic + d;
      if (alpha < 0) alpha = 0;
      theta += turn * call.k;
    }
    t.x_l[j] = point[0];
    t.r_l[j] = point[1];
    t.alphar_l[j] = alpha;
    t.thetar_l[j] = theta;
    t.n_ang[j] = std::atan2(std::fabs(normal[1]), std::fabs(normal[0]));
  }
  return true;
}

int endcap_dome_path(Session& session, const DomePathCall& call, double& rotation,
                     double& friction) {
  if (call.mode < kDomeOut || call.mode > kDomeIn) fatal_stop(session, "error");
  DomePathTable table;
  friction = 0;
  int status = 0;
  end_cap_parm(session, call.cap_type, call.cap, call.opening_radius, status);
  if (status != 0) return kDomeCapRefused;
  if (!find_friction(session, call, table, friction)) return kDomeNoFriction;
  const int n = table.rows();
  DomeWriter out(session, call, table, rotation);
  bool ok = true;
  switch (call.mode) {
    case kDomeOut:
      log_table(session, table);
      ok = out.dwell() && out.rows(1, n, -1);
      break;
    case kDomeThrough:
      ok = out.rows(n, 1, 1) && out.dwell() && out.rows(2, n, -1);
      break;
    default:
      ok = out.rows(n, 1, 1) && out.dwell();
      break;
  }
  return ok ? 0 : kDomeWriteFailed;
}

}  // namespace wyndra
