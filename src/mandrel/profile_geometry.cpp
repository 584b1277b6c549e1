#include "mandrel/profile_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "base/edit_format.h"
#include "base/log_record.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "mandrel/point_database.h"

namespace wyndra {
namespace {

// ---------------------------------------------------------------- AXMNRM

void default_vectors(Vec3& normal, Vec3& tangent) {
  normal = {0.0, 1.0, 0.0};
  tangent = {1.0, 0.0, 0.0};
}

void report_out_of_range(Session& session, const Vec3& point, std::span<const ProfileRow> profile,
                         int count) {
  static constexpr std::string_view kText = " AXMNRM: POINT OUT OF MANDREL RANGE ";
  text_window_write(session, kText);
  log_record(session, kText.substr(1));
  log_record(session, "FPOS", {point[0], point[1], point[2]});
  log_record(session, "NOPNT", {count});
  const double first = count >= 1 ? profile[0].x : 0.0;
  const double last = count >= 1 ? profile[static_cast<std::size_t>(count - 1)].x : 0.0;
  log_record(session, "MAN(1,1),MAN(1,NOPNT)", {first, last});
}

Vec3 unit(const Vec3& v) {
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return {v[0] / length, v[1] / length, v[2] / length};
}

// ------------------------------------------------------- expand_xr_arcs

// Extra points held as a real, as a count: halves away from zero, and bounded
// so that an absurd value from a file cannot overflow the sum.
int extra_count(float value) {
  const double v = std::clamp(static_cast<double>(value), -1.0e6, 1.0e6);
  return nint(v);
}

// A fault of the expansion: shown at once, or kept in the caller's list.
void report(Session& session, ProfileFaults* faults, int message, const std::string& text) {
  if (faults) {
    if (message > 0) faults->push_back({message, {}});
    faults->push_back({0, text});
    return;
  }
  if (message > 0) warning_box_by_number(session, message);
  show_error_text(session, text);
}

void show_capacity_text(Session& session, ProfileFaults* faults, int maximum, long long wanted) {
  std::string text;
  if (const auto f = EditFormat::compile(
          "('Max Data points ',I4,'. No. after expansion is ',I6,', aborted.')"))
    (*f)(text, maximum, wanted);
  report(session, faults, 0, text);
}

void show_bad_arc(Session& session, ProfileFaults* faults, int row) {
  std::string text;
  if (const auto f =
          EditFormat::compile("('Arc between points ',I3,A3,I3,' too small or invalid')"))
    (*f)(text, row, " &", row + 1);
  report(session, faults, 62, text);  // "Radius too small, input ignored"
}

// Opens h rows after 0-based index `after`, moving the rows behind them up.
void open_rows(std::span<XrPoint> out, int& n, int after, int h) {
  for (int i = n - 1; i > after; --i)
    out[static_cast<std::size_t>(i + h)] = out[static_cast<std::size_t>(i)];
  n += h;
}

// The arc of radius rho from output row e to row e + 1 (0-based e) gets h
// points. False when no centre exists.
bool insert_arc(std::span<XrPoint> out, int& n, int e, int h, float rho) {
  const XrPoint p1 = out[static_cast<std::size_t>(e)];
  const XrPoint p2 = out[static_cast<std::size_t>(e + 1)];
  // Work with the chord's bisector never vertical: swap to (R, X) when the
  // chord runs nearly along the axis.
  const bool swapped = std::fabs(p1.r - p2.r) < 0.01f;
  const float a1 = swapped ? p1.r : p1.x;
  const float b1 = swapped ? p1.x : p1.r;
  const float a2 = swapped ? p2.r : p2.x;
  const float b2 = swapped ? p2.x : p2.r;
  if (b2 == b1) return false;  // coincident points: no chord

  const float k = -(a2 - a1) / (b2 - b1);
  const float c = (b1 + b2) / 2.0f - k * (a1 + a2) / 2.0f;
  const float eo = k * a1 + c - b1;
  const float qa = 1.0f + k * k;
  const float w = (2.0f * k * eo) * (2.0f * k * eo) - 4.0f * qa * (eo * eo - rho * rho);
  if (!(w >= 0.0f)) return false;

  auto centre = [&](float t, float& xc, float& rc) {
    const float a = a1 + t;
    const float b = b1 + k * t + eo;
    xc = swapped ? b : a;
    rc = swapped ? a : b;
  };
  float xc = 0, rc = 0;
  const bool single = (w == 0.0f);
  if (single) {
    centre(-2.0f * k * eo / (2.0f * qa), xc, rc);
  } else {
    const float root = std::sqrt(w);
    float x1 = 0, r1 = 0, x2 = 0, r2 = 0;
    centre(-(root + 2.0f * k * eo) / (2.0f * qa), x1, r1);
    centre((root - 2.0f * k * eo) / (2.0f * qa), x2, r2);
    // A positive radius bulges away from the axis: its centre is the lower.
    const bool take_second = rho > 0.0f ? (r2 < r1) : (r2 > r1);
    xc = take_second ? x2 : x1;
    rc = take_second ? r2 : r1;
  }

  constexpr float kPi = 3.14159265358979f;
  const float theta1 = std::atan2(p1.x - xc, p1.r - rc);
  const float theta2 = std::atan2(p2.x - xc, p2.r - rc);
  float sweep = theta2 - theta1;
  if (std::fabs(sweep) > kPi) sweep += sweep > 0.0f ? -2.0f * kPi : 2.0f * kPi;
  if (single && rho < 0.0f) sweep = -sweep;

  open_rows(out, n, e, h);
  const float radius = std::fabs(rho);
  for (int j = 1; j <= h; ++j) {
    const float theta = theta1 + static_cast<float>(j) * sweep / static_cast<float>(h + 1);
    out[static_cast<std::size_t>(e + j)] = {xc + radius * std::sin(theta),
                                            rc + radius * std::cos(theta)};
  }
  return true;
}

// Inserts x into the output taken as sorted by increasing X, with R
// interpolated; returns whether a point was added.
bool insert_sorted(std::span<XrPoint> out, int& n, float x) {
  if (n < 1 || x <= out[0].x || x > out[static_cast<std::size_t>(n - 1)].x) return false;
  int p = n;  // 1-based
  if (n >= 3) {
    int lo = 1;
    int hi = n;
    while (lo <= hi - 2) {
      const int mid = (lo + hi) / 2;
      if (x > out[static_cast<std::size_t>(mid - 1)].x)
        lo = mid;
      else
        hi = mid;
    }
    p = hi;
  }
  const XrPoint below = out[static_cast<std::size_t>(p - 2)];
  const XrPoint above = out[static_cast<std::size_t>(p - 1)];
  if (above.x == x || above.x == below.x) return false;
  const float r = below.r + (x - below.x) / (above.x - below.x) * (above.r - below.r);
  open_rows(out, n, p - 2, 1);
  out[static_cast<std::size_t>(p - 1)] = {x, r};
  return true;
}

// h points evenly along the segment from output row e (0-based); returns how
// many were inserted.
int insert_straight(std::span<XrPoint> out, int& n, int e, int h) {
  const XrPoint p1 = out[static_cast<std::size_t>(e)];
  const XrPoint p2 = out[static_cast<std::size_t>(e + 1)];
  const float step = (p2.x - p1.x) / static_cast<float>(h + 1);
  if (p2.x < p1.x) {
    // A segment running back along X has no place in a sorted search: its
    // points go between its own two ends.
    open_rows(out, n, e, h);
    float x = p1.x;
    for (int l = 1; l <= h; ++l) {
      x += step;
      const float r = p1.r + (x - p1.x) / (p2.x - p1.x) * (p2.r - p1.r);
      out[static_cast<std::size_t>(e + l)] = {x, r};
    }
    return h;
  }
  int inserted = 0;
  float x = p1.x;
  for (int l = 1; l <= h; ++l) {
    x += step;
    if (insert_sorted(out, n, x)) ++inserted;
  }
  return inserted;
}

bool mirror(Session& session, ProfileFaults* faults, int symmetry, std::span<XrPoint> out, int& n) {
  if ((symmetry != 1 && symmetry != 2) || n < 1) return true;
  const long long wanted = 2LL * n - 1;
  if (wanted > static_cast<long long>(out.size())) {
    show_capacity_text(session, faults, static_cast<int>(out.size()), wanted);
    return false;
  }
  if (symmetry == 1) {
    for (int i = n - 1; i >= 0; --i)
      out[static_cast<std::size_t>(i + n - 1)] = out[static_cast<std::size_t>(i)];
    const float plane = out[static_cast<std::size_t>(n - 1)].x;
    for (int m = 1; m <= n - 1; ++m) {
      const XrPoint source = out[static_cast<std::size_t>(n - 1 + m)];
      out[static_cast<std::size_t>(n - 1 - m)] = {2.0f * plane - source.x, source.r};
    }
  } else {
    const float plane = out[static_cast<std::size_t>(n - 1)].x;
    for (int k = 1; k <= n - 1; ++k) {
      const XrPoint source = out[static_cast<std::size_t>(k - 1)];
      out[static_cast<std::size_t>(2 * n - k - 1)] = {2.0f * plane - source.x, source.r};
    }
  }
  n = static_cast<int>(wanted);
  return true;
}

}  // namespace

namespace {

int usable_rows(std::span<const ProfileRow> profile, int count) {
  return std::clamp(count, 0, static_cast<int>(profile.size()));
}

// The first segment whose X range holds x, or -1.
int first_segment_holding(double x, std::span<const ProfileRow> profile, int count) {
  for (int i = 0; i + 1 < count; ++i) {
    const double xa = profile[static_cast<std::size_t>(i)].x;
    const double xb = profile[static_cast<std::size_t>(i + 1)].x;
    if ((xa <= x && x <= xb) || (xa >= x && x >= xb)) return i;
  }
  return -1;
}

// normal_segment's messages for the segment found (-1 for none), and the
// segment, or -1 where one is shown.
int checked_segment(Session& session, const Vec3& point, std::span<const ProfileRow> profile,
                    int count, int segment) {
  if (segment < 0) {
    report_out_of_range(session, point, profile, count);
    return -1;
  }
  const ProfileRow& a = profile[static_cast<std::size_t>(segment)];
  const ProfileRow& b = profile[static_cast<std::size_t>(segment + 1)];
  if (std::fabs(a.x - b.x) < 1e-4f) {
    log_record(session, "AXMNRM: MANDREL X POSITION TOO close");
    log_record(session, "IPT  ,MAN(1,IPT  )", {segment + 1, static_cast<double>(a.x)});
    log_record(session, "IPT+1,MAN(1,IPT+1)", {segment + 2, static_cast<double>(b.x)});
    return -1;
  }
  return segment;
}

}  // namespace

int normal_segment(Session& session, const Vec3& point, std::span<const ProfileRow> profile,
                   int count) {
  count = usable_rows(profile, count);
  return checked_segment(session, point, profile, count,
                         first_segment_holding(point[0], profile, count));
}

NormalSegmentSearch::NormalSegmentSearch(std::span<const ProfileRow> profile, int count)
    : profile_(profile), count_(usable_rows(profile, count)) {
  const double inf = std::numeric_limits<double>::infinity();
  // Before segment 0 nothing lies: every x is outside.
  double low = inf;
  double high = -inf;
  for (int i = 0; i + 1 < count_; ++i) {
    const ProfileRow& a = profile[static_cast<std::size_t>(i)];
    const ProfileRow& b = profile[static_cast<std::size_t>(i + 1)];
    segments_.push_back({a.x, b.x, low, high, std::fabs(a.x - b.x) < 1e-4f});
    // The segments so far end on rows 0 to i + 1; a row that is not a number
    // holds nothing, but leaves the quick answer out for safety.
    const double x = b.x;
    if (i == 0) low = high = a.x;
    if (std::isnan(x) || std::isnan(low) || std::isnan(high)) {
      low = -inf;
      high = inf;
    } else {
      low = std::min(low, x);
      high = std::max(high, x);
    }
  }
}

int NormalSegmentSearch::find_afresh(Session& session, const Vec3& point) {
  const int segment = first_segment_holding(point[0], profile_, count_);
  if (segment >= 0) last_ = segment;
  return checked_segment(session, point, profile_, count_, segment);
}

void NormalSegmentSearch::normal(Session& session, Vec3& normal, Vec3& tangent, const Vec3& point) {
  const int segment = find(session, point);
  if (segment < 0)
    default_vectors(normal, tangent);
  else
    normal_on_segment(normal, tangent, point, profile_, segment);
}

namespace {

// The segment's dr/dx as the normal takes it.
double segment_slope(std::span<const ProfileRow> profile, int segment) {
  const ProfileRow& a = profile[static_cast<std::size_t>(segment)];
  const ProfileRow& b = profile[static_cast<std::size_t>(segment + 1)];
  const float dx = a.x - b.x;
  const float dr = a.r - b.r;
  return static_cast<double>(dr) / static_cast<double>(dx);
}

}  // namespace

bool normal_sure_finite(std::span<const ProfileRow> profile, int segment) {
  // Such a segment counts as a cylinder: the normal is (0, y, z) over
  // sqrt(y^2 + z^2), which is at least |y| and |z| unless the squares
  // underflow (it is then 0, answered by (0, 0, 1), or at least 1e-162) or
  // overflow (an infinite length, and a normal of 0): never NaN or infinite.
  return std::fabs(segment_slope(profile, segment)) < 0.05;
}

void normal_on_segment(Vec3& normal, Vec3& tangent, const Vec3& point,
                       std::span<const ProfileRow> profile, int segment) {
  const ProfileRow& a = profile[static_cast<std::size_t>(segment)];
  const double slope = segment_slope(profile, segment);
  const double x = point[0];
  const double y = point[1];
  const double z = point[2];
  const double radial = std::sqrt(y * y + z * z);

  if (std::fabs(slope) < 0.05) {
    // On the axis there is no radial direction: answer for the meridian at
    // rotation angle 0, which lies on +Z.
    normal = radial > 0.0 ? Vec3{0.0, y / radial, z / radial} : Vec3{0.0, 0.0, 1.0};
    tangent = {1.0, 0.0, 0.0};
  } else if (radial == 0.0) {
    tangent = unit({1.0, 0.0, slope});
    normal = unit({-slope, 0.0, 1.0});
  } else {
    const double d = x + (static_cast<double>(a.r) - slope * a.x) / slope;
    Vec3 generator = d < 0.0 ? Vec3{-d, -y, -z} : Vec3{d, y, z};
    const Vec3 hoop{0.0, -z, y};
    Vec3 across;
    cross_product(across, hoop, generator);
    tangent = unit(generator);
    normal = unit(across);
  }
}

void AXMNRM(Session& session, Vec3& normal, Vec3& tangent, const Vec3& point,
            std::span<const ProfileRow> profile, int count, int& status) {
  const int segment = normal_segment(session, point, profile, count);
  if (segment < 0) {
    default_vectors(normal, tangent);
    return;
  }
  normal_on_segment(normal, tangent, point, profile, segment);
  status = 0;
}

int expand_xr_arcs(Session& session, int expand, int symmetry, std::span<const ProfileRow> profile,
                   int count, std::span<XrPoint> output, int& output_count, int maximum,
                   ProfileFaults* faults) {
  count = std::clamp(count, 0, static_cast<int>(std::min(profile.size(), output.size())));
  maximum = std::min(maximum, static_cast<int>(output.size()));
  int result = 0;

  long long added = 0;
  for (int i = 0; i < count; ++i) {
    const ProfileRow& row = profile[static_cast<std::size_t>(i)];
    output[static_cast<std::size_t>(i)] = {row.x, row.r};
    added += std::max(0, extra_count(row.extra_points));
  }
  int n = count;

  if (expand != 0) {
    if (count + added > maximum) {
      show_capacity_text(session, faults, maximum, count + added);
      result = -1;
    } else {
      int e = 0;  // output row of the current segment's first point
      for (int d = 0; d + 1 < count; ++d) {
        const ProfileRow& row = profile[static_cast<std::size_t>(d)];
        const int h = extra_count(row.extra_points);
        if (h <= 0) {
          ++e;
        } else if (std::fabs(row.fit_radius) > 0.002f) {
          if (insert_arc(output, n, e, h, row.fit_radius)) {
            e += h + 1;
          } else {
            show_bad_arc(session, faults, d + 1);
            ++e;
          }
        } else {
          e += insert_straight(output, n, e, h) + 1;
        }
      }
    }
  }

  if (!mirror(session, faults, symmetry, output, n)) result = -2;
  output_count = n;
  return result;
}

}  // namespace wyndra
