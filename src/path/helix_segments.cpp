/*
 * Lays helices over cone and cylinder segments and turns them into points for the payout emitter.
 * Both entry points check their input, choose how finely to divide the length and describe the job
 * in a HelixRun; lay_helix then steps along it, advancing phi and, if asked, emitting position,
 * fibre direction and surface normal. x and phi belong to the caller and carry the end of one
 * segment into the next. When the emitter or a record write fails, phi has already moved while x
 * has not.
 */
#include "path/helix_segments.h"

#include <algorithm>
#include <cmath>

#include "base/angle_constants.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/warnings.h"
#include "path/annotation_records.h"
#include "path/kernel_status.h"
#include "payout/payout_emitter.h"

namespace wyndra {
namespace {

constexpr double kDegree = kPi / 180;

int refuse(Session& session, int message, int status) {
  warning_beep(session);
  warning_box_by_number(session, message);
  return status;
}

// Both limits are excluded because tan(alpha) is used as a factor and as a divisor. An angle
// running linearly between two usable ends stays usable in between.
bool wind_angle_usable(double alpha) {
  return alpha > 0 && alpha < 90;
}

// One helix over a segment, as both entry points lay it.
struct HelixRun {
  double x0 = 0;
  double length = 0;  // signed
  double alpha1 = 0;  // radians
  double alpha2 = 0;
  double r1 = 0;
  double r2 = 0;
  int sense = 1;
  double factor = 1;
  // Points times fine_per_point divides the length, so both must be at least 1.
  long long points = 1;           // points handed to the emitter
  long long fine_per_point = 1;   // integration steps between two points
  int first_record = 0;           // "ANR05" count before the first point, 0 none
  int group = 0;                  // "ANR05" with group before points 1, group + 1, ...
  bool watch_eye_radius = false;  // mark the first change of the eye radius "ANR10"
  bool emit = false;
  Vec3 translation{};
  Vec3 angles{};
};

// Lays the run from phi on; phi ends at the end of the segment. Returns a
// kernel status, or the emitter's failure.
int lay_helix(Session& session, const HelixRun& run, double& phi) {
  const double l = run.length;
  // A zero length would divide by zero; with both slopes at 0 phi stays where it is.
  const double ga = l == 0 ? 0 : (run.alpha2 - run.alpha1) / l;
  const double gr = l == 0 ? 0 : (run.r2 - run.r1) / l;
  const double sigma = l < 0 ? -1 : 1;
  const double turn = run.factor * run.sense;
  const auto radius = [&](double u) { return run.r1 + gr * u; };
  // Rotation per unit of axial travel, before sense and factor are applied.
  const auto q = [&](double u) { return std::tan(run.alpha1 + ga * u) / radius(u); };
  const double tan1 = std::tan(run.alpha1);
  // phi at u from the start: exact at a constant angle, else the trapezoid rule.
  const auto exact_phi = [&](double phi0, double u) {
    if (gr == 0) return phi0 + turn * std::fabs(u) * tan1 / run.r1;
    // The integral of tan(alpha) / r along a cone. From radius 100 to 200 over a length of 100 at
    // 45 degrees, gr is 1 and phi turns by ln 2, about 0.693. For a length of -100 gr and sigma
    // both change sign, so the turn is the same.
    return phi0 + turn * sigma * tan1 / gr * std::log(radius(u) / run.r1);
  };
  const bool constant_angle = ga == 0;

  const long long steps = run.points * run.fine_per_point;
  const double h = l / static_cast<double>(steps);
  const double phi_start = phi;
  double q_prev = q(0);
  double eye_reference = 0;
  bool armed = run.watch_eye_radius;
  // At a constant angle phi is exact at every point: the steps between
  // points add nothing and are passed over.
  const long long stride = constant_angle ? run.fine_per_point : 1;
  // Starts one stride in: the segment's start is not emitted, and the last point falls on its end.
  for (long long i = stride; i <= steps; i += stride) {
    const double u = static_cast<double>(i) * h;
    if (constant_angle) {
      phi = exact_phi(phi_start, u);
    } else {
      const double q_here = q(u);
      // Uses the size of h, so that the turning sense comes from turn alone and not from the axial
      // direction.
      phi += 0.5 * std::fabs(h) * (q_prev + q_here) * turn;
      q_prev = q_here;
    }
    if (!run.emit || i % run.fine_per_point != 0) continue;

    const long long c = i / run.fine_per_point;
    if (c == 1 && run.first_record > 0 && !write_anr05_record(session, run.first_record))
      return kEmitWriteError;
    // With a group of 8 the records stand before points 1, 9, 17 and so on.
    if (run.group > 1 && c % run.group == 1 && !write_anr05_record(session, run.group))
      return kEmitWriteError;

    const double r = radius(u);
    const double tan_a = std::tan(run.alpha1 + ga * u);
    const double sp = std::sin(phi);
    const double cp = std::cos(phi);
    const Vec3 point{run.x0 + u, r * sp, r * cp};
    // Derivative of the point by distance travelled along the axis: sigma is the axial part, the
    // gr terms follow the cone's slope, and the tan_a terms run around the circumference. The
    // radius cancels against the one in q.
    Vec3 direction{sigma, sigma * gr * sp + turn * tan_a * cp, sigma * gr * cp - turn * tan_a * sp};
    const double ld = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                                direction[2] * direction[2]);
    for (double& v : direction) v /= ld;
    const double ln = std::sqrt(1 + gr * gr);
    const Vec3 normal{-gr / ln, sp / ln, cp / ln};

    Vec3 eye{};
    // A trial computation ahead of the real write, so that the "ANR10" record comes before the
    // point whose eye radius differs from that of point 1.
    if (run.watch_eye_radius &&
        emit_path_point(session, eye, kEmitComputeOnly, point, direction, normal, run.translation,
                        run.angles) == kEmitComputed) {
      const double eye_radius = std::sqrt(eye[1] * eye[1] + eye[2] * eye[2]);
      if (c == 1) {
        eye_reference = eye_radius;
      } else if (armed && std::fabs(eye_radius - eye_reference) > 0.001) {
        if (!write_anr10_record(session)) return kEmitWriteError;
        armed = false;
      }
    }
    const int status = emit_path_point(session, eye, kEmitWrite, point, direction, normal,
                                       run.translation, run.angles);
    // A yaw failure is tolerated and the winding goes on; any other negative status ends the run.
    if (status < 0 && status != kEmitYawFailed) return status;
  }
  return kPieceDone;
}

}  // namespace

int wind_helix_segment(Session& session, double& x, double& phi, double alpha1, double alpha2,
                       double l, double r1, double r2, int s, double k, const Vec3& angles,
                       const Vec3& translation, int anr, int mode, double& part_length) {
  if (!wind_angle_usable(alpha1) || !wind_angle_usable(alpha2))
    return refuse(session, kMsgWindAngleRange, kPieceBadAngle);
  if (r1 <= 0 || r2 <= 0) return refuse(session, kMsgValueZeroOrNegative, kPieceBadValue);
  if (part_length <= 0.0001) part_length = 1000000.0;

  // A length of 250 with part_length 100 gives 3 parts.
  const long long parts = static_cast<long long>(std::fabs(l / part_length)) + 1;
  // Axial length of half a turn, taken from whichever end has the longer one.
  const double half_pitch =
      std::max(kPi * r1 / std::tan(alpha1 * kDegree), kPi * r2 / std::tan(alpha2 * kDegree));
  const double fine = std::min(half_pitch / 10 / 1000, 0.01);
  // Points per part, by integer division. With radius 100, 45 degrees, length 250 and 3 parts,
  // fine is capped at 0.01, and about 25000 fine steps over 3000 give m = 8, so 24 points in all.
  const long long m =
      std::max(1LL, (static_cast<long long>(std::fabs(l) / fine) + 1) / (1000 * parts));

  HelixRun run;
  run.x0 = x;
  run.length = l;
  run.alpha1 = alpha1 * kDegree;
  run.alpha2 = alpha2 * kDegree;
  run.r1 = r1;
  run.r2 = r2;
  run.sense = s;
  run.factor = k;
  run.points = parts * m;
  run.fine_per_point = 1000;
  run.group = anr == 1 ? static_cast<int>(m) : 0;
  run.emit = mode == 1;
  run.translation = translation;
  run.angles = angles;
  const int status = lay_helix(session, run, phi);
  if (status < 0) return status;
  // Only a written segment moves on: callers learn a rotation with mode 0.
  if (mode == 1) x += l;
  return kPieceDone;
}

// Repeats the step arithmetic of wind_helix_segment in doubles, with floor in place of the integer
// conversions, so that a huge count cannot overflow. The two must be changed together. It checks
// no angles or radii, and part_length is a copy here.
double wind_helix_segment_points(double l, double r1, double r2, double alpha1, double alpha2,
                                 double part_length) {
  if (part_length <= 0.0001) part_length = 1000000.0;
  const double parts = std::floor(std::fabs(l / part_length)) + 1;
  const double half_pitch =
      std::max(kPi * r1 / std::tan(alpha1 * kDegree), kPi * r2 / std::tan(alpha2 * kDegree));
  const double fine = std::min(half_pitch / 10 / 1000, 0.01);
  if (!(fine > 0)) return HUGE_VAL;
  const double m =
      std::max(1.0, std::floor((std::floor(std::fabs(l) / fine) + 1) / (1000 * parts)));
  return parts * m;
}

int helix_segment(Session& session, double& x, double l, double r, double largest_rotation,
                  double& phi, double alpha, const Vec3& translation, const Vec3& angles, double f,
                  int rotation_direction, int output_mode, int count_flag) {
  if (!wind_angle_usable(alpha)) return refuse(session, kMsgWindAngleRange, kPieceBadAngle);
  if (r <= 0 || largest_rotation <= 0)
    return refuse(session, kMsgValueZeroOrNegative, kPieceBadValue);
  const double t = std::tan(alpha * kDegree);
  // r * largest_rotation / t is the axial travel for one permitted rotation. With radius 100, 0.1
  // radians and 45 degrees that is 10, so a length of 95 gives 10 points of 9.5 each. The factor f
  // does not enter the count.
  const long long n = static_cast<long long>(std::fabs(l) / (r * largest_rotation / t) + 1);

  HelixRun run;
  run.x0 = x;
  run.length = l;
  // Equal angles make lay_helix use the exact formula, so fine_per_point can stay at 1.
  run.alpha1 = run.alpha2 = alpha * kDegree;
  run.r1 = run.r2 = r;
  run.sense = rotation_direction;
  run.factor = f;
  run.points = n;
  const bool counted = count_flag == 1 && output_mode == 1;
  run.first_record = counted ? static_cast<int>(n) : 0;
  run.watch_eye_radius = counted;
  run.emit = output_mode == 1;
  run.translation = translation;
  run.angles = angles;
  const int status = lay_helix(session, run, phi);
  if (status < 0) return status;
  x += l;
  return kPieceDone;
}

}  // namespace wyndra
