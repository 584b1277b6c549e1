/*
 * Locates the points where a wound path reverses along X, and computes the mandrel radius and the
 * path's angle to the meridian at a point. test_hoop_points chooses by mesh_mandrel: a mesh has
 * its points filtered, while an X,R mandrel has the current circuit scanned for sign changes of
 * the X step. Reversals far enough from the circuit's ends go through TRHOOP on a copy of five
 * points, so the stored path is unchanged and the results go to session.path.hoops. GETRWA works
 * on its own and leaves its meridian in the session.
 */
#include "path/hoop_reversal.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/angle_constants.h"
#include "base/catalogue.h"
#include "base/edit_format.h"
#include "base/fatal_stop.h"
#include "base/header_variables.h"
#include "base/log_record.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/vector_math.h"
#include "base/warnings.h"
#include "path/solve3.h"
#include "payout/mesh/skip_distance_filter.h"
#include "payout/payout_commands.h"
#include "platform/text_encoding.h"

namespace wyndra {
namespace {

constexpr double kSingleHalfPi = 1.5707963705062866;  // pi/2 in single precision
constexpr double kSingleQLimit = 1.0099999904632568;  // 1.01 in single precision
constexpr int kMsgTenHoops = 42;
constexpr int kMsgHoopCount = 310;
constexpr int kMsgHoopNearStart = 33;
constexpr int kMsgHoopNearEnd = 34;
constexpr int kMsgMeshOnly = 101;
constexpr double kDefaultSkipDistance = 3.5;

float row_x(const ProfileTable& profile, int i) {
  return profile[static_cast<std::size_t>(i - 1)].x;
}
float row_r(const ProfileTable& profile, int i) {
  return profile[static_cast<std::size_t>(i - 1)].r;
}

double radius_of(const Vec3& p) {
  return std::sqrt(p[1] * p[1] + p[2] * p[2]);
}

void hoop_line(Session& session, int k, double x, double r) {
  static const auto format = EditFormat::compile("('Hoop No. ',I4,',  X= ',F8.2,'  R= ',F8.2,' ')");
  std::string line;
  (*format)(line, k, x, r);
  text_window_write(session, line);
}

void hoops_on_profile(Session& session, int quiet) {
  PathState& path = session.path;
  HoopTable& hoops = path.hoops;
  // Cleared before the checks, so a missing or malformed circuit leaves an empty table.
  hoops.hoop_count = 0;
  const int c = session.payout.path_count;
  if (c < 1 || c > kCircuitCapacity) return;
  const CircuitRecord& circuit = session.payout.circuit_table[static_cast<std::size_t>(c)];
  const int first = circuit.first;
  const int last = first + circuit.count - 1;
  if (first < 1 || last < first || last > kPathCapacity) return;
  auto x = [&](int p) { return session.payout.path_xyz[static_cast<std::size_t>(p)][0]; };

  std::array<int, kHoopCapacity + 1> found{};
  int count = 0;
  const double sx = session.payout.circuit_start_dir[static_cast<std::size_t>(c)][0];
  double m = sx;
  // A start with hardly any X direction is itself a hoop. The first step then seeds m, so at p =
  // first the product is a square and a non-zero step does not record the point again.
  if (std::abs(sx) <= 0.01) {
    found[static_cast<std::size_t>(++count)] = first;
    m = last > first ? x(first + 1) - x(first) : 0.0;
  }
  for (int p = first; p < last; ++p) {
    const double d = x(p + 1) - x(p);
    // The point between two steps of opposite sign is the reversal: X of 10, 12, 11 gives m = 2
    // and d = -1, which records the point at 12. A zero step meets the test as well.
    if (m * d <= 0.0) {
      if (count == kHoopCapacity) {
        if (quiet == 0) console_write_msg(session, kMsgTenHoops);
        break;
      }
      found[static_cast<std::size_t>(++count)] = p;
    }
    m = d;
  }
  hoops.hoop_count = count;
  if (quiet == 0) {
    const std::string text = platform::utf16_to_latin1(get_message_text(session, kMsgHoopCount));
    text_window_write(session, fill_xxx_int(text.substr(0, text.find('\0')), "(I4)", count));
  }

  const MandrelState& mandrel = session.mandrel;
  for (int k = 1; k <= count; ++k) {
    const int t = found[static_cast<std::size_t>(k)];
    const Vec3& pt = session.payout.path_xyz[static_cast<std::size_t>(t)];
    double hx = pt[0];
    double hr = radius_of(pt);
    // The fit needs two points on either side. Reversals fewer than three steps from an end of the
    // circuit keep the traced point, with a warning unless quiet.
    if (k == 1 && t == first) {
      // the path starts round the hoop
    } else if (t - first < 3) {
      if (quiet == 0) warning_box_by_number(session, kMsgHoopNearStart);
    } else if (last - t < 3) {
      if (quiet == 0) warning_box_by_number(session, kMsgHoopNearEnd);
    } else {
      std::array<Vec3, 5> window{};
      for (int i = 0; i < 5; ++i)
        window[static_cast<std::size_t>(i)] =
            session.payout.path_xyz[static_cast<std::size_t>(t - 2 + i)];
      int index = 0;
      int status = 0;
      // Quiet, as a design asks, the traced point is taken without a word.
      TRHOOP(session, window, index, mandrel.MAN, mandrel.NOPNT, 2, status, quiet != 0);
      // index counts from 1 and is read only when status is 0; any other status keeps the traced X
      // and radius.
      if (status == 0) {
        const Vec3& v = window[static_cast<std::size_t>(index - 1)];
        hx = v[0];
        hr = radius_of(v);
      }
    }
    hoops.hoop_point_index[static_cast<std::size_t>(k)] = t;
    hoops.hoop_point_x[static_cast<std::size_t>(k)] = hx;
    hoops.hoop_point_r[static_cast<std::size_t>(k)] = hr;
    if (quiet == 0) hoop_line(session, k, hx, hr);
  }
}

void length_filter(Session& session) {
  console_write_msg(session, kMsgMeshOnly);
  double skip = 0;
  int found = 0;
  get_reapay_var(session, "SKIPDIST", found, skip);
  if (found != 0) skip = kDefaultSkipDistance;
  text_window_write(session, "length filter = " + format_real("(F0.2)", skip).value_or(""));

  const int excluded = exclude_within_skip_distance(session, skip, false);
  text_window_write(session, "no filter points is = " + format_int("(I0)", excluded).value_or(""));
  liftoff_point_removal(session);
}

}  // namespace

void GETRWA(Session& session, float& radius, float& angle, const Vec3& point, const Vec3& direction,
            const ProfileTable& profile, int rows) {
  rows = std::clamp(rows, 0, kProfileCapacity);
  const float x = static_cast<float>(point[0]);
  int i = 0;
  for (int j = 1; j < rows; ++j) {
    // A segment excludes its lower row and includes its upper one, so the divisor below is above
    // zero. With rows at 0, 10 and 20, X = 10 gives i = 1, and an X at or below 0 matches no
    // segment.
    if (row_x(profile, j) < x && x <= row_x(profile, j + 1)) {
      i = j;
      break;
    }
  }
  if (i == 0) {
    log_record(session, "GETRWA: RADIUS NOT FOUND");
    log_record(session, "X=", {x});
    radius = 0.0f;
    return;
  }
  float r = row_r(profile, i) + (row_r(profile, i + 1) - row_r(profile, i)) *
                                    (x - row_x(profile, i)) /
                                    (row_x(profile, i + 1) - row_x(profile, i));
  if (r < -0.009f) {
    log_record(session, "-VE RADIUS IN GETRWA");
    log_record(session, "X=", {x});
    r = 0.0f;
  }
  radius = r;

  // At a profile point the path leaving backwards is on the segment before.
  int segment = i;
  if (x == row_x(profile, i + 1) && direction[0] < 0.0 && i + 1 < rows) segment = i + 1;
  // phi turns the profile's X,R slope into the plane through the axis and the point, so the
  // meridian can be compared with a direction in space.
  const double phi = std::atan2(point[2], point[1]);
  const double dx = static_cast<double>(row_x(profile, segment + 1)) - row_x(profile, segment);
  const double dr = static_cast<double>(row_r(profile, segment + 1)) - row_r(profile, segment);
  const Vec3 meridian{dx, dr * std::cos(phi), dr * std::sin(phi)};
  const double length = vec::norm(meridian);
  Vec3& dir = session.path.meridian_dir;
  if (length == 0.0) {
    dir = {0.0, 0.0, 0.0};
    return;
  }
  dir = vec::scale(meridian, 1.0 / length);
  double q = vec::dot(dir, direction);
  // The product is a cosine only for a unit direction. An excess up to 1.01 is clamped so that
  // acos stays defined; a larger one leaves angle untouched, with radius and meridian_dir already
  // set.
  if (std::abs(q) > kSingleQLimit) return;
  q = std::clamp(q, -1.0, 1.0);
  angle = static_cast<float>(std::acos(q));
}

void TRHOOP(Session& session, std::array<Vec3, 5>& points, int& hoop_index,
            const ProfileTable& profile, int rows, int ihp, int& status, bool quiet) {
  if (ihp != 1 && ihp != 2) fatal_stop(session, " STOP 40 TRHOOP: INVALID IHP");
  rows = std::clamp(rows, 0, kProfileCapacity);
  std::array<double, 5> rho{};
  std::array<double, 5> phi{};
  for (std::size_t k = 0; k < 5; ++k) {
    const Vec3& p = points[k];
    rho[k] = std::sqrt(p[1] * p[1] + p[2] * p[2]);
    phi[k] = p[1] == 0.0 ? (p[2] < 0.0 ? -kSingleHalfPi : kSingleHalfPi) : std::atan2(p[2], p[1]);
  }
  // Unwraps the angles so that neighbours differ by at most half a turn: 3.1 followed by -3.1
  // gives d = -6.2, which becomes about 0.083, and the second angle is stored as about 3.183.
  for (std::size_t k = 1; k < 5; ++k) {
    double d = phi[k] - phi[k - 1];
    if (std::abs(d) > kPi) d -= kTwoPi * (d > 0.0 ? 1.0 : -1.0);
    phi[k] = phi[k - 1] + d;
  }

  // Normal equations of the least-squares fit rho = a + b phi + c phi^2. Entry r, s of the matrix
  // is the sum of phi^(r+s), so five sums fill all nine entries.
  std::array<double, 5> sums{};
  std::array<double, 3> rhs{};
  for (std::size_t k = 0; k < 5; ++k) {
    double power = 1.0;
    for (std::size_t e = 0; e < 5; ++e) {
      sums[e] += power;
      if (e < 3) rhs[e] += rho[k] * power;
      power *= phi[k];
    }
  }
  Matrix3 normal{};
  for (std::size_t r = 0; r < 3; ++r)
    for (std::size_t s = 0; s < 3; ++s) normal[r][s] = sums[r + s];
  const auto fit = solve3(normal, rhs);
  // An unsolvable system or an almost straight fit has no usable vertex; leaving here also keeps
  // the division by 2c away from zero. hoop_index is not set on this path.
  if (!fit || std::abs((*fit)[2]) < 1e-6) {
    status = 1;
    return;
  }
  const double a = (*fit)[0];
  const double b = (*fit)[1];
  const double c = (*fit)[2];
  const double vertex = -b / (2.0 * c);
  const double vertex_rho = (c * vertex + b) * vertex + a;
  status = 0;

  int found = 0;
  for (int j = 1; j <= 4; ++j) {
    const double lo = phi[static_cast<std::size_t>(j - 1)];
    const double hi = phi[static_cast<std::size_t>(j)];
    // Half-open for rising and falling angles alike, so a vertex on a shared angle belongs to one
    // interval only. The last angle is left out and tested separately below.
    if ((lo <= vertex && vertex < hi) || (lo >= vertex && vertex > hi)) {
      found = j;
      break;
    }
  }
  bool move_vertex_point = false;
  if (found != 0 && vertex == phi[static_cast<std::size_t>(found - 1)]) {
    hoop_index = found;
  } else if (found != 0) {
    // p is the point after the vertex, counted from 1. With the vertex between points 2 and 3,
    // found is 2 and p is 3: ihp 1 picks point 2, ihp 2 picks point 3.
    const int p = found + 1;
    const float xp = static_cast<float>(points[static_cast<std::size_t>(p - 1)][0]);
    int row = 0;
    for (int i = 1; i < rows; ++i) {
      if (row_x(profile, i) <= xp && xp <= row_x(profile, i + 1)) {
        row = i;
        break;
      }
    }
    if (row == 0) {
      // The hoop would lie off the mandrel: the calling command ends.
      log_record(session, "STOP 30 TRHOOP: OUT OF MANDREL RANGE");
      text_window_write(session, "STOP 30 TRHOOP: OUT OF MANDREL RANGE");
      status = kHoopOffMandrel;
      return;
    }
    hoop_index = ihp == 1 ? p - 1 : p;
    const float dx = row_x(profile, row + 1) - row_x(profile, row);
    // A radius slope under 0.02 counts as a cylinder: hoop_index is already set, but the points
    // stay as they were. A step with dx = 0 is not treated as one.
    if (dx != 0.0f && std::abs((row_r(profile, row + 1) - row_r(profile, row)) / dx) < 0.02f) {
      status = 1;
      return;
    }
    move_vertex_point = true;
  } else if (vertex == phi[4]) {
    hoop_index = 5;
  } else {
    if (!quiet) {
      warning_beep(session);
      text_window_write(session, "***ERROR**** UNBOUNDED TRHOOP SOLUTION ");
    }
    status = 2;
    return;
  }

  const std::size_t h = static_cast<std::size_t>(hoop_index - 1);
  if (move_vertex_point) {
    // The moved point takes its X from the neighbour on the vertex's other side, and its radius
    // and angle from the fit.
    const std::size_t beside = ihp == 1 ? h + 1 : h - 1;
    points[h] = {points[beside][0], vertex_rho * std::cos(vertex), vertex_rho * std::sin(vertex)};
  }
  for (std::size_t k = 0; k < 5; ++k) {
    if (k == h) continue;
    const double r = a + b * phi[k] + c * phi[k] * phi[k];
    points[k] = {points[k][0], r * std::cos(phi[k]), r * std::sin(phi[k])};
  }
}

void test_hoop_points(Session& session, int quiet) {
  if (session.mandrel.mesh_mandrel == 1)
    length_filter(session);
  else
    hoops_on_profile(session, quiet);
}

}  // namespace wyndra
