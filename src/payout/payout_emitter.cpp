#include "payout/payout_emitter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/edit_format.h"
#include "base/fatal_stop.h"
#include "base/named_file_warnings.h"
#include "base/placement.h"
#include "base/point_power.h"
#include "base/quadratic_roots.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "base/written_digits.h"
#include "mandrel/intersections.h"
#include "mandrel/plane_section_cut.h"
#include "mandrel/section_solid.h"
#include "payout/emitter_messages.h"
#include "payout/envelope_intersection.h"
#include "payout/payout_writer.h"
#include "payout/yaw_eye_solver.h"

namespace wyndra {
namespace {

// Faults reported once per payout file (bits of EmitterState::reported_faults).
enum Fault : unsigned {
  kFaultEnvelope = 1u << 0,
  kFaultModeUnavailable = 1u << 1,
  kFaultOutsideSphere = 1u << 2,
  kFaultAxialFibre = 1u << 3,
  kFaultYaw = 1u << 4,
  kFaultWrite = 1u << 5,
  kFaultEyeBack = 1u << 6,
};

Vec3 add(const Vec3& a, const Vec3& b) {
  return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
Vec3 sub(const Vec3& a, const Vec3& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec3 scale(const Vec3& a, double s) {
  return {a[0] * s, a[1] * s, a[2] * s};
}
Vec3 along(const Vec3& p, const Vec3& d, double t) {
  return add(p, scale(d, t));
}
double norm(const Vec3& a) {
  return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
}
Vec3 times(const Mat3& m, const Vec3& v) {
  return {m[0] * v[0] + m[3] * v[1] + m[6] * v[2], m[1] * v[0] + m[4] * v[1] + m[7] * v[2],
          m[2] * v[0] + m[5] * v[1] + m[8] * v[2]};
}
Vec3 column(const Mat3& m, int c) {
  return {m[3 * c], m[3 * c + 1], m[3 * c + 2]};
}
Vec3 in_frame(const Mat3& f, const Vec3& v) {
  return add(add(scale(column(f, 0), v[0]), scale(column(f, 1), v[1])), scale(column(f, 2), v[2]));
}

// Beeps and shows message n the first time its fault occurs in this file.
void report_once(Session& session, unsigned fault, int message) {
  EmitterState& emitter = session.payout.emitter;
  if (emitter.reported_faults & fault) return;
  emitter.reported_faults |= fault;
  warning_beep(session);
  warning_box_by_number(session, message);
}

// Where the eye lies and the free length; nullopt when the mode gives none.
struct Eye {
  Vec3 point;
  double free_length;
};

// Cylinder of radius c about X: the cut parameters of P + t D.
struct CylinderRoots {
  int count = 0;
  double t[2] = {0, 0};
};
CylinderRoots cylinder_roots(const Vec3& p, const Vec3& d, double c) {
  const double c2 = c * c;
  const double a = (d[1] * d[1] + d[2] * d[2]) / c2;
  const double b = 2 * (d[1] * p[1] + d[2] * p[2]) / c2;
  const double k = point_power(0, p[1], p[2], c) / c2;
  CylinderRoots r;
  if (a == 0) {
    if (b != 0) r = {1, {-k / b, 0}};
    return r;
  }
  const auto roots = quadratic_roots(a, b, k);
  if (!roots) return r;
  if (roots->plus == roots->minus) return {1, {roots->plus, 0}};
  return {2, {roots->plus, roots->minus}};
}

// Mode 2: the cylinder eye with the pin plunge near the ends.
std::optional<Eye> pin_cylinder_eye(Session& session, const Vec3& p, const Vec3& d) {
  EmitterState& emitter = session.payout.emitter;
  const EmitterSettings& s = emitter.settings;
  const auto eye_on = [&](double radius) -> std::optional<Eye> {
    const double a = (d[1] * d[1] + d[2] * d[2]) / (radius * radius);
    if (a == 0) return std::nullopt;
    const double b = 2 * (d[1] * p[1] + d[2] * p[2]) / (radius * radius);
    const double c = point_power(0, p[1], p[2], radius) / (radius * radius);
    const auto roots = quadratic_roots(a, b, c);
    const double t = roots ? roots->plus : 0;
    return Eye{along(p, d, t), std::fabs(t)};
  };
  const auto cylinder = eye_on(s.clearance_distance);
  if (!cylinder) return std::nullopt;
  if (s.pin_plunge_opt != 1) return cylinder;
  if (emitter.emitted_point_count > 0) emitter.last_eye_point = cylinder->point;
  const double x = cylinder->point[0];
  const double last_x = emitter.last_eye_point[0];
  const double plunged_radius = s.clearance_distance - s.pin_plunge_value;
  const auto plunge = [&](bool beyond_limit) -> std::optional<Eye> {
    const auto plunged = eye_on(plunged_radius);
    if (!plunged || beyond_limit) {
      // The plunged eye would cross the limit: keep the cylinder and mark it.
      if (emitter.payout_channel) write_anr10_marker(*emitter.payout_channel);
      return cylinder;
    }
    return plunged;
  };
  if (x < s.pin_plunge_xlim1 && last_x < s.pin_plunge_xlim1) {
    const auto plunged = eye_on(plunged_radius);
    return plunge(plunged && plunged->point[0] > s.pin_plunge_xlim1);
  }
  if (x > s.pin_plunge_xlim2 && last_x > s.pin_plunge_xlim2) {
    const auto plunged = eye_on(plunged_radius);
    return plunge(plunged && plunged->point[0] < s.pin_plunge_xlim2);
  }
  return cylinder;
}

// Mode 3: the nearest cut ahead of P with the envelope profile.
Eye envelope_profile_eye(Session& session, const Vec3& p, const Vec3& d) {
  const MandrelState& mandrel = session.mandrel;
  double t = 1000000.0;
  for (int i = 0; i + 1 < mandrel.envelope_count; ++i) {
    std::array<double, 2> roots{};
    int hits = 0;
    int code = 0;
    Envelo(session, p, d, mandrel.envelope_profile[static_cast<std::size_t>(i)],
           mandrel.envelope_profile[static_cast<std::size_t>(i) + 1], roots, hits, code);
    if ((code == kEnvHitSpanning || code == kEnvHitAhead || code == kEnvHitRing) && roots[0] >= 0)
      t = std::min(t, roots[0]);
  }
  if (t == 1000000.0) {
    if (!(session.payout.emitter.reported_faults & kFaultEnvelope)) {
      report_once(session, kFaultEnvelope, kMsgEnvelopeError);
      std::string line;
      static const auto six = EditFormat::compile("(6E16.7)");
      (*six)(line, p[0], p[1], p[2], d[0], d[1], d[2]);
      session.program.log.write_line(line);
    }
    t = session.payout.emitter.settings.clearance_distance;
  }
  const Vec3 eye = along(p, d, t);
  return {eye, norm(sub(eye, p))};
}

// Moves an eye beyond an end plane back along the fibre onto that plane.
void hold_between_planes(Vec3& eye, const Vec3& p, const Vec3& d,
                         const std::array<double, 2>& planes) {
  if (d[0] == 0) return;
  double plane;
  if (eye[0] < planes[0]) {
    plane = planes[0];
  } else if (eye[0] > planes[1]) {
    plane = planes[1];
  } else {
    return;
  }
  eye = along(p, d, (plane - p[0]) / d[0]);
  eye[0] = plane;
}

// Mode 5: the first cylinder cut ahead of P, held between the end planes.
std::optional<Eye> cylinder_between_planes_eye(Session& session, const Vec3& p, const Vec3& d) {
  const EmitterSettings& s = session.payout.emitter.settings;
  // The single-precision 0.001 of the stored designs.
  const double ahead = static_cast<double>(0.001f);
  const CylinderRoots roots = cylinder_roots(p, d, s.clearance_distance);
  double t = 1e12;
  for (int i = 0; i < roots.count; ++i)
    if (roots.t[i] > ahead) t = std::min(t, roots.t[i]);
  // No cut and no end plane ahead: there is no eye.
  if (t == 1e12 && d[0] == 0) return std::nullopt;
  Vec3 eye = along(p, d, t);
  hold_between_planes(eye, p, d, s.end_plane_x);
  return Eye{eye, norm(sub(eye, p))};
}

// Whether (y, z) lies inside a closed outline of rows (Y, Z) by more than
// rounding: the outline's cut along the ray from the axis through the point
// lies farther out. Without an outline that surrounds the axis nothing is
// inside it.
bool inside_outline(const ProfileTable& rows, int count, double y, double z) {
  if (count < 3 || std::hypot(y, z) == 0) return false;
  std::vector<Vec3> outline;
  for (int i = 0; i < count; ++i) {
    const ProfileRow& row = rows[static_cast<std::size_t>(i)];
    outline.push_back({static_cast<double>(row.x), static_cast<double>(row.r), 0});
  }
  Vec3 hit{};
  int edge = 0;
  int status = 0;
  plane_section_cut(outline, {0, 0, 0}, {y, z, 0}, 1, hit, edge, status);
  if (status != kSectionCutFound) return false;
  const double section = std::hypot(hit[0], hit[1]);
  return std::hypot(y, z) < section * (1 - 1e-9);
}

// Modes 6 and 8: the section envelope of a section mandrel, cut in the
// cross-section plane along the fibre; beyond an end plane, mode 6 takes the
// plane where the fibre's line crosses it ahead and mode 8 the cap from that
// end's centre to the envelope.
Eye section_envelope_eye(Session& session, const Vec3& p, const Vec3& d, int mode) {
  const MandrelState& mandrel = session.mandrel;
  const EmitterSettings& s = session.payout.emitter.settings;
  std::vector<Vec3> polygon;
  for (int i = 0; i < mandrel.envelope_count; ++i) {
    const ProfileRow& row = mandrel.envelope_profile[static_cast<std::size_t>(i)];
    polygon.push_back({static_cast<double>(row.x), static_cast<double>(row.r), 0});
  }
  Vec3 q{};
  int edge = 0;
  int status = 0;
  plane_section_cut(polygon, {p[1], p[2], 0}, {d[1], d[2], 0}, 1, q, edge, status);
  const double c = s.clearance_distance;
  if (status != kSectionCutFound) return {along(p, d, c), c};
  if (s.fixed_eye_radius_on == 1) {
    const double r = std::hypot(q[0], q[1]);
    if (r > 0) q = {q[0] * s.fixed_eye_radius / r, q[1] * s.fixed_eye_radius / r, 0};
  }
  const double t = std::fabs(d[1]) > static_cast<double>(0.0001f) ? std::fabs((q[0] - p[1]) / d[1])
                                                                  : std::fabs((q[1] - p[2]) / d[2]);
  Vec3 eye{p[0] + t * d[0], q[0], q[1]};
  const int end = eye[0] < s.end_plane_x[0] ? 0 : eye[0] > s.end_plane_x[1] ? 1 : -1;
  if (end < 0) return {eye, norm(sub(eye, p))};
  const double xe = s.end_plane_x[static_cast<std::size_t>(end)];
  if (mode == 6) {
    // The eye is where the fibre's free span ends, so on its line ahead of
    // the point: on the plane where the line crosses it before the envelope
    // outside the section; where it crosses it behind the point, beyond
    // the envelope or inside the section (as on an end dome raised beyond
    // the plane), at the envelope on the line.
    const double to_plane = d[0] != 0 ? (xe - p[0]) / d[0] : -1;
    Vec3 crossing = along(p, d, to_plane);
    crossing[0] = xe;
    if (to_plane > 0 && to_plane <= t &&
        !inside_outline(mandrel.MAN, mandrel.NOPNT, crossing[1], crossing[2]))
      eye = crossing;
  } else if (d[0] != 0) {
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Vec3 a{xe, polygon[i][0], polygon[i][1]};
      const Vec3 b{xe, polygon[(i + 1) % n][0], polygon[(i + 1) % n][1]};
      Vec3 hit{};
      if (ray_triangle_intersect(hit, p, d, s.end_cap_centre[static_cast<std::size_t>(end)], a, b,
                                 1) == kRayHit) {
        eye = hit;
        break;
      }
    }
  }
  return {eye, norm(sub(eye, p))};
}

// Mode 10: the sphere of radius c about the origin, from inside it.
std::optional<Eye> sphere_eye(const Vec3& p, const Vec3& d, double c) {
  const double b = 2 * (d[0] * p[0] + d[1] * p[1] + d[2] * p[2]);
  const double k = point_power(p[0], p[1], p[2], c);
  const auto roots = quadratic_roots(1, b, k);
  if (!roots || roots->plus * roots->minus >= 0) return std::nullopt;
  return Eye{along(p, d, roots->plus), roots->plus};
}

// The eye as its record reads back: E13.5, five significant digits.
Vec3 eye_as_read(const Vec3& eye) {
  constexpr int kEyeDigits = 5;
  Vec3 read = eye;
  for (std::size_t i = 0; i < 3; ++i)
    if (const auto v = exponent_read_back(eye[i], kEyeDigits)) read[i] = *v;
  return read;
}

double eye_angle(const Vec3& eye) {
  return std::atan2(eye[1], eye[2]);
}

// How far round the X axis rounding to its digits may move an eye.
double angle_rounding(const Vec3& eye) {
  constexpr int kEyeDigits = 5;
  const double r2 = eye[1] * eye[1] + eye[2] * eye[2];
  return r2 > 0 ? (half_last_digit(eye[1], kEyeDigits) * std::fabs(eye[2]) +
                   half_last_digit(eye[2], kEyeDigits) * std::fabs(eye[1])) /
                      r2
                : 0;
}

// An eye that would go back round the X axis against `sense` from the last
// eye, as the two records read back, slides on along the fibre's line, out
// beyond where the mode put it, to the last eye's angle and on by what its
// own digits may take away: the fibre's tangent line can swing back where
// the surface under it is saddle-shaped (an end dome drawn in towards its
// shaft) or where it leaves a cylinder for a widening cone, though the fibre
// goes on round. Where the line ahead never comes to that angle there is no
// such eye.
std::optional<Vec3> hold_eye_angle(const Vec3& eye, const Vec3& p, const Vec3& d, const Vec3& last,
                                   int sense) {
  const Vec3 last_read = eye_as_read(last);
  const double from = eye_angle(last_read);
  const auto back = [&](const Vec3& e) {
    return sense * std::remainder(eye_angle(eye_as_read(e)) - from, 2 * std::numbers::pi) < 0;
  };
  if (!back(eye) || std::hypot(last_read[1], last_read[2]) == 0) return std::nullopt;
  const double to = from + sense * 2 * angle_rounding(eye);
  // The line (y, z) = P + t D meets the ray from the axis at that angle.
  const double wy = std::sin(to), wz = std::cos(to);
  const double across = d[1] * wz - d[2] * wy;
  if (across == 0) return std::nullopt;
  const double t = -(p[1] * wz - p[2] * wy) / across;
  const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  const double at = ((eye[0] - p[0]) * d[0] + (eye[1] - p[1]) * d[1] + (eye[2] - p[2]) * d[2]) / dd;
  const Vec3 held = along(p, d, t);
  if (!(t > at) || held[1] * wy + held[2] * wz <= 0 || back(held)) return std::nullopt;
  return held;
}

// Whether the mandrel the checks look at is an X,R profile turned about X:
// for mode 3, and for a mandrel of X,R rows.
bool profile_mandrel(const MandrelState& mandrel, int mode) {
  return mode == 3 || mandrel.mesh_mandrel != 1;
}

// The mandrel itself, turned into a depth below its surface: the X,R
// profile about X, else the solid of the section mandrel file (the section
// swept between its ends, and its rounded ends and core beyond).
double mandrel_depth(const MandrelState& mandrel, int mode, const Vec3& point) {
  if (profile_mandrel(mandrel, mode)) return profile_solid_depth(mandrel, point);
  return section_solid_depth(mandrel, point);
}

// Whether a point, its coordinates written with the payout's five
// significant digits, lies inside a solid wherever within their last digit
// it was: deeper than the rounding of Y and Z moves it across the axis, at
// its X and at either end of X's rounding (X counts only as far as the
// surface slopes there). `more`: how much further its digits may move it.
constexpr int kFibreDigits = 5;
double rounding_across(const Vec3& point) {
  return std::hypot(half_last_digit(point[1], kFibreDigits),
                    half_last_digit(point[2], kFibreDigits));
}
template <typename Depth>
bool inside_as_written(const Vec3& point, Depth depth, double more = 0) {
  const double across = rounding_across(point) + more;
  const double hx = half_last_digit(point[0], kFibreDigits);
  for (const double dx : {0.0, -hx, hx})
    if (!(depth(Vec3{point[0] + dx, point[1], point[2]}) > across)) return false;
  return true;
}
bool inside_mandrel(const MandrelState& mandrel, int mode, const Vec3& point) {
  return inside_as_written(point, [&](const Vec3& at) { return mandrel_depth(mandrel, mode, at); });
}

// Whether a point lies inside the envelope profile turned about X, nearer
// the axis than the profile at its X (the largest radius where rows meet);
// beyond the profile's X range, inside the mandrel that stands there.
bool inside_envelope_profile(const MandrelState& mandrel, const Vec3& point) {
  const double radius =
      profile_radius_at(profile_rows(mandrel.envelope_profile, mandrel.envelope_count), point[0]);
  if (radius > -std::numeric_limits<double>::infinity())
    return std::hypot(point[1], point[2]) < radius;
  return inside_mandrel(mandrel, 3, point);
}

// Whether an eye would come nearer the mandrel than its clearance: inside
// the envelope profile (mode 3), or inside the section envelope between the
// end planes (modes 6 and 8). Beyond an end plane mode 8's envelope is the
// cap drawn from the section envelope on the plane to that end's centre;
// mode 6 has only the plane there, and the eye may stand anywhere clear of
// the mandrel beyond it (the end dome drawn in to the shaft). A constant
// free length (mode 0) keeps clear of the mandrel alone.
bool inside_clearance(const Session& session, int mode, const Vec3& eye) {
  const MandrelState& mandrel = session.mandrel;
  if (mode == 3) return inside_envelope_profile(mandrel, eye);
  if (mode == 0) return inside_mandrel(mandrel, mode, eye);
  const EmitterSettings& s = session.payout.emitter.settings;
  const auto& planes = s.end_plane_x;
  if (eye[0] >= planes[0] && eye[0] <= planes[1])
    return inside_outline(mandrel.envelope_profile, mandrel.envelope_count, eye[1], eye[2]);
  if (mode == 6) return inside_mandrel(mandrel, mode, eye);
  const std::size_t end = eye[0] < planes[0] ? 0 : 1;
  const Vec3& centre = s.end_cap_centre[end];
  const double xe = planes[end];
  // The cap's section at the eye's X: the envelope drawn in towards the
  // centre by the share of the way from the plane to it still to go.
  const double share = (centre[0] - eye[0]) / (centre[0] - xe);
  if (!(share > 0 && share <= 1)) return false;
  return inside_outline(mandrel.envelope_profile, mandrel.envelope_count,
                        centre[1] + (eye[1] - centre[1]) / share,
                        centre[2] + (eye[2] - centre[2]) / share);
}

// Whether the fibre's free span to an eye runs back into the mandrel,
// deeper than its written digits, once its line has left it at the fibre's
// point: looked at every quarter unit of length along it, and at least 64
// times. A point on the span may lie inside by its digits and a
// ten-thousandth of its distance more: the fibre is laid on the dome's
// surface, which between a section's drawn-in nodes bends off their straight
// sides by up to some thousandths (0.0014 at 32 from the axis over a slot's
// flat side). X,R rows stand for a profile whose arcs drawn towards the
// axis lie inside their chords, where the fibre lies too: the span is held
// to the arcs, not the chords. And the fibre's direction over them is the
// chord to its next point, which runs inside the turned profile by as much
// as a chord of the fibre's step across a circle of its radius sags
// (`step_sag`): a span is let pass within that.
constexpr double kSpanShare = 1e-4;
bool span_through_mandrel(const MandrelState& mandrel, int mode, const Vec3& p, const Vec3& eye,
                          double step_sag) {
  const bool profile = profile_mandrel(mandrel, mode);
  const auto depth = [&](const Vec3& at) {
    return profile ? profile_solid_least_depth(mandrel, at) - step_sag
                   : section_solid_depth(mandrel, at);
  };
  const Vec3 span = sub(eye, p);
  const int steps = static_cast<int>(std::clamp(std::ceil(norm(span) / 0.25), 64.0, 1.0e5));
  bool left = false;
  for (int k = 1; k <= steps; ++k) {
    const double f = static_cast<double>(k) / steps;
    const Vec3 at = along(p, span, f);
    const bool inside = inside_as_written(at, depth, kSpanShare * std::max(1.0, norm(at)));
    if (inside && left) return true;
    left = left || !inside;
  }
  return false;
}

// Why an eye that goes back was not held where it would go on round.
constexpr std::string_view kHeldByMode = "its clearance mode puts it there";
constexpr std::string_view kNeverComesRound =
    "the fibre's line never comes round to the angle of the eye before";
constexpr std::string_view kComesRoundTooFar =
    "the fibre's line comes round to the angle of the eye before only further on than its free "
    "length beyond the envelope";
constexpr std::string_view kComesRoundWithin =
    "at the angle of the eye before, the fibre's line is within the mandrel's clearance";
constexpr std::string_view kComesRoundTooFarOn =
    "the fibre's line comes round to the angle of the eye before only further on than twice its "
    "free length";
constexpr std::string_view kComesRoundThrough =
    "the fibre's line to the angle of the eye before runs through the mandrel";

// Says, once a file, the first point whose eye goes back round the X axis
// against the winding's sense, as the two records read back, by how many
// degrees and why.
void say_eye_steps_back(Session& session, const Vec3& eye, int point_number, std::string_view why) {
  EmitterState& emitter = session.payout.emitter;
  if (emitter.reported_faults & kFaultEyeBack) return;
  const Vec3 last = eye_as_read(emitter.last_eye_point);
  const Vec3 read = eye_as_read(eye);
  if (std::hypot(last[1], last[2]) == 0 || std::hypot(read[1], read[2]) == 0) return;
  const double turned =
      emitter.eye_sense * std::remainder(eye_angle(read) - eye_angle(last), 2 * std::numbers::pi);
  if (turned >= 0) return;
  emitter.reported_faults |= kFaultEyeBack;
  std::string said = "the payout eye steps back round the axis by " +
                     format_real("(F0.3)", -turned * 180 / std::numbers::pi).value_or("?") +
                     " degrees at point " + std::to_string(point_number) + ": " + std::string(why);
  if (emitter.refuse_step_back)
    emitter.step_back = std::move(said);
  else
    text_window_write(session, "Warning: " + said);
}

int write_record(Session& session, const Vec3& p, const Vec3& d, const Vec3& n, const Eye& eye) {
  EmitterState& emitter = session.payout.emitter;
  if (emitter.payout_channel == nullptr)
    fatal_stop(session, "emit_path_point: channel 10 not open");
  FileSave& out = *emitter.payout_channel;
  // A file that failed before this record (on an annotation, say) takes no
  // more records; its failure is shown once.
  if (out.failed()) {
    if (!(emitter.reported_faults & kFaultWrite))
      payout_channel_warning(session, kMsgPayoutWriteError, out);
    emitter.reported_faults |= kFaultWrite;
    return kEmitWriteError;
  }
  int status = 0;
  write_emitted_pay_record(session, out, eye.point, p, d, n, eye.free_length,
                           emitter.circuit_fibre_length, status, emitter.kept);
  if (status != 0) {
    emitter.reported_faults |= kFaultWrite;  // the writer has shown it
    return kEmitWriteError;
  }
  return kEmitWritten;
}

// A half-axis of 0 flattens the envelope onto a strip in the plane of the
// other axis (both: onto the X axis), as a plate of no thickness without
// side clearance has it. The quotients of that axis are then 0 / 0; the cut
// is the one a thinning envelope tends to: a line within the strip's plane
// leaves it at its edges, a line across the plane meets it where it crosses
// the plane, if that lies on the strip, and a line beside the plane has none.
std::optional<double> flat_ellipse_cut(double y, double z, double dy, double dz, double a,
                                       double b) {
  // Name the flat axis z.
  if (b != 0) {
    std::swap(y, z);
    std::swap(dy, dz);
    std::swap(a, b);
  }
  if (dz == 0) {
    if (z != 0 || dy == 0) return std::nullopt;
    return std::max((a - y) / dy, (-a - y) / dy);
  }
  const double t = -z / dz;
  if (!(std::fabs(y + t * dy) <= a)) return std::nullopt;
  return t;
}

// The larger cut of the line (y, z) + t (dy, dz) with the ellipse of
// half-axes a and b about the origin; nullopt where there is none.
std::optional<double> ellipse_cut(double y, double z, double dy, double dz, double a, double b) {
  if (a == 0 || b == 0) return flat_ellipse_cut(y, z, dy, dz, a, b);
  const double a2 = a * a;
  const double b2 = b * b;
  const double qa = dy * dy / a2 + dz * dz / b2;
  if (!(qa > 0)) return std::nullopt;
  const double qb = 2 * (dy * y / a2 + dz * z / b2);
  const auto roots = quadratic_roots(qa, qb, ellipse_power(y, z, a, b));
  if (!roots) return std::nullopt;
  return roots->plus;
}

}  // namespace

void start_payout_emission(EmitterState& emitter) {
  emitter.emitted_point_count = 0;
  emitter.circuit_fibre_length = 0;
  emitter.reported_faults = 0;
  emitter.eye_sense = 0;
  emitter.refuse_step_back = false;
  emitter.step_back.clear();
}

bool write_payout_line(EmitterState& emitter, std::string_view text) {
  if (emitter.payout_channel == nullptr) return false;
  // A line that a reader takes for a point record is not among those kept.
  if (emitter.kept != nullptr && !text.starts_with("ANR")) emitter.kept->whole = false;
  write_annotation_record(*emitter.payout_channel, text);
  return !emitter.payout_channel->failed();
}

void spine_frame_at(const MandrelState& mandrel, double s, Mat3& frame, Vec3& origin) {
  frame = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  origin = {0, 0, 0};
  const auto& st = mandrel.spine_stations;
  const int n = static_cast<int>(st.size());
  if (n == 0 || mandrel.spine_frames.size() < st.size() || s < st.front() || s > st.back()) return;
  const auto node = [&](int i) { return mandrel.node_xyz[static_cast<std::size_t>(i)]; };
  int i = n - 1;  // index from 0; s equal to the last station takes the last point
  for (int k = 0; k + 1 < n; ++k) {
    if (st[static_cast<std::size_t>(k)] <= s && s < st[static_cast<std::size_t>(k) + 1]) {
      i = k;
      break;
    }
  }
  const auto si = static_cast<std::size_t>(i);
  if (std::fabs(st[si] - s) < 0.001 && (i == 0 || i == n - 1)) {
    frame = mandrel.spine_frames[si];
    origin = node(i);
    return;
  }
  if (i == n - 1) return;
  const double f = std::fabs(st[si] - s) / (st[si + 1] - st[si]);
  const Vec3 a = node(i);
  const Vec3 b = node(i + 1);
  origin = add(a, scale(sub(b, a), f));
  Vec3 t = add(scale(column(mandrel.spine_frames[si], 0), 1 - f),
               scale(column(mandrel.spine_frames[si + 1], 0), f));
  t = scale(t, 1 / norm(t));
  // u = (0, 0, 1) x t, made unit; w completes the right-handed unit frame, so
  // that section offsets keep their lengths on a climbing spine.
  Vec3 u = {-t[1], t[0], 0};
  const double lu = norm(u);
  if (lu == 0) return;  // a vertical spine has no horizontal side
  u = scale(u, 1 / lu);
  const Vec3 w = {t[1] * u[2] - t[2] * u[1], t[2] * u[0] - t[0] * u[2], t[0] * u[1] - t[1] * u[0]};
  frame = {t[0], t[1], t[2], u[0], u[1], u[2], w[0], w[1], w[2]};
}

void envelope_payout_point(Vec3& eye, const Vec3& p, const Vec3& d,
                           const std::array<double, 2>& endx, const std::array<double, 4>& ellipse,
                           double lmax) {
  const double y = p[1] - ellipse[2];
  const double z = p[2] - ellipse[3];
  const double xe = d[0] <= 0 ? endx[0] : endx[1];
  const auto onto_plane = [&] {
    if (d[0] != 0) eye = along(p, d, (xe - p[0]) / d[0]);
  };
  if (1 - std::fabs(d[0]) <= 0.00001) {
    onto_plane();
  } else {
    const double t = ellipse_cut(y, z, d[1], d[2], ellipse[0], ellipse[1]).value_or(0);
    eye = along(p, d, t);
    if (eye[0] < endx[0] || eye[0] > endx[1]) onto_plane();
  }
  if (norm(sub(eye, p)) > lmax) eye = along(p, d, lmax);
}

int emit_path_point(Session& session, Vec3& eye, int flag, const Vec3& point, const Vec3& direction,
                    const Vec3& normal, const Vec3& translation, const Vec3& angles) {
  EmitterState& emitter = session.payout.emitter;
  const EmitterSettings& s = emitter.settings;

  Vec3 p;
  Vec3 d;
  Vec3 n;
  if (s.spine_mode == 1) {
    Mat3 frame;
    Vec3 origin;
    spine_frame_at(session.mandrel, point[0], frame, origin);
    p = add(origin, add(scale(column(frame, 1), point[1]), scale(column(frame, 2), point[2])));
    d = in_frame(frame, direction);
    n = in_frame(frame, normal);
  } else {
    Mat3 m{};
    frm_dca(m, angles, 1);
    p = add(times(m, point), translation);
    d = times(m, direction);
    n = times(m, normal);
  }

  double step = 0;
  if (emitter.emitted_point_count == 0) {
    emitter.circuit_fibre_length = 0;
    emitter.last_fibre_point = p;
  } else {
    step = norm(sub(p, emitter.last_fibre_point));
    if (step < 0.01 && s.keep_close_points == 0) return kEmitSkipped;
  }

  const double c = s.clearance_distance;
  std::optional<Eye> found;
  int yaw_status = kYawSolved;
  switch (s.clearance_mode_word) {
    case 0:
    case 11:
      found = Eye{along(p, d, c), c};
      break;
    case 1:
      found = Eye{eye, 0};
      break;
    case 2:
      found = pin_cylinder_eye(session, p, d);
      if (!found) {
        report_once(session, kFaultAxialFibre, kMsgNoEyeAlongAxis);
        return kEmitNoEye;
      }
      break;
    case 3:
      found = envelope_profile_eye(session, p, d);
      break;
    case 4: {
      Vec3 e = p;
      envelope_payout_point(e, p, d, s.plate_end_x, s.plate_envelope, s.plate_max_free_length);
      found = Eye{e, norm(sub(e, p))};
      break;
    }
    case 5:
      found = cylinder_between_planes_eye(session, p, d);
      if (!found) {
        report_once(session, kFaultAxialFibre, kMsgNoEyeAlongAxis);
        return kEmitNoEye;
      }
      break;
    case 7:
      found = Eye{p, 0};
      break;
    case 10:
      found = sphere_eye(p, d, c);
      if (!found) {
        report_once(session, kFaultOutsideSphere, kMsgOutsideSphere);
        return kEmitNoEye;
      }
      break;
    case 12: {
      const YawSolve solve = solve_yaw_eye(p, d, s.yaw_radius, s.yaw_cross_offset);
      if (solve.status != kYawSolved && !(emitter.reported_faults & kFaultYaw)) {
        emitter.reported_faults |= kFaultYaw;
        report_yaw_failure(session, solve, emitter.emitted_point_count);
      }
      yaw_status = solve.status;
      found = Eye{solve.eye, solve.t};
      break;
    }
    case 6:
    case 8:
      found = section_envelope_eye(session, p, d, s.clearance_mode_word);
      break;
    case 9:
      session.program.log.write_line(" ioflg9 not configured");
      [[fallthrough]];
    default:
      report_once(session, kFaultModeUnavailable, kMsgClearanceModeUnavailable);
      return kEmitNoEye;
  }

  // An eye cut from an envelope, or at a constant free length, moves on
  // (the constant free length grows where it must). It moves only where it
  // stays clear (outside the envelope, whose line beyond its cut may run
  // back inside where the envelope widens ahead of it; off the mandrel),
  // where the fibre's span to it does not run through the mandrel, and by
  // no more than the free length to where the mode put it: where the line
  // runs so nearly along the ray to the last eye's angle that it would go
  // further, it stays there.
  const bool sensed =
      emitter.eye_sense != 0 && emitter.emitted_point_count > 0 && s.spine_mode != 1;
  const int mode = s.clearance_mode_word;
  const bool held_mode = mode == 0 || mode == 3 || mode == 6 || mode == 8;
  std::string_view why = kHeldByMode;
  if (sensed && held_mode) {
    const auto held = hold_eye_angle(found->point, p, d, emitter.last_eye_point, emitter.eye_sense);
    if (!held) {
      why = kNeverComesRound;
    } else if (norm(sub(*held, found->point)) > found->free_length) {
      why = mode == 0 ? kComesRoundTooFarOn : kComesRoundTooFar;
    } else if (inside_clearance(session, mode, *held)) {
      why = kComesRoundWithin;
    } else if (span_through_mandrel(
                   session.mandrel, mode, p, *held,
                   chord_sag(norm(sub(p, emitter.last_fibre_point)), std::hypot(p[1], p[2])))) {
      why = kComesRoundThrough;
    } else {
      found->point = *held;
      found->free_length = norm(sub(found->point, p));
    }
  }
  // An eye that still goes back is written where its mode puts it, but
  // not without a word: a post-processor that holds the mandrel against
  // the winding's sense will not put the eye there.
  if (sensed && flag != kEmitComputeOnly && s.clearance_mode_word != 1)
    say_eye_steps_back(session, found->point, emitter.emitted_point_count + 1, why);

  if (flag == kEmitComputeOnly) {
    if (s.clearance_mode_word != 1) eye = found->point;
    return kEmitComputed;
  }
  if (flag == kEmitWrite) emitter.circuit_fibre_length += step;
  ++emitter.emitted_point_count;
  emitter.last_fibre_point = p;

  if (s.clearance_mode_word == 1) {
    if (emitter.listing_channel == nullptr)
      fatal_stop(session, "emit_path_point: channel 13 not open");
    static const auto listing = EditFormat::compile("(I4,1X,3F11.4)");
    (*listing)(emitter.listing_channel->buffer(), emitter.emitted_point_count, p[0], p[1], p[2]);
    emitter.listing_channel->end_record();
    emitter.last_eye_point = eye;
    return emitter.listing_channel->failed() ? kEmitWriteError : kEmitWritten;
  }
  eye = found->point;
  emitter.last_eye_point = eye;
  const int written = write_record(session, p, d, n, *found);
  if (written != kEmitWritten) return written;
  return yaw_status == kYawSolved ? kEmitWritten : kEmitYawFailed;
}

}  // namespace wyndra
