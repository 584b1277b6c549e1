/*
 * Edits tables of X,R rows that are kept in rising X, with rows numbered from 1 and the row count
 * held apart from the array. The binary search that finds a row's place relies on that order, and
 * insertion and the corner fillet rely on the search. Extra points and fit radius describe the
 * segment from their row to the next, which is why mirroring has to move them. The default
 * envelope is built here too, from the profile's ends and largest radius.
 */
#include "mandrel/xr_table.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "base/rounding.h"
#include "base/session.h"
#include "base/warnings.h"

namespace wyndra {
namespace {

constexpr int kRepeatedX = 64;   // "X Position repeated, data not updated"
constexpr int kTableFull = 102;  // "Mandrel array full- cannot update"
constexpr int kBadNumber = 41;   // "Invalid Point Number"

ProfileRow& row(ProfileTable& table, int k) {
  return table[static_cast<std::size_t>(k - 1)];
}

}  // namespace

// Finds the first row whose X is not below x, or n + 1 when x lies beyond them all.
SortedPlace xr_sorted_place(const ProfileTable& table, int n, float x) {
  n = std::clamp(n, 0, kProfileCapacity);
  const auto at = [&](int k) { return table[static_cast<std::size_t>(k - 1)].x; };
  int place = 1;
  if (n == 0 || x <= at(1)) {
    place = 1;
  } else if (x > at(n)) {
    place = n + 1;
  } else if (n < 3) {
    // Only n = 2 gets here, with x above row 1 and not above row 2, so the place is row 2.
    place = n;
  } else {
    int lo = 1;
    int hi = n;
    // Row lo stays below x and row hi at or above it until they are neighbours. With X of 0, 10,
    // 20, 30, 40 and x = 20, hi becomes 3, then lo becomes 2, and the place is 3, a repeat.
    while (lo <= hi - 2) {
      const int mid = (lo + hi) / 2;
      if (x > at(mid))
        lo = mid;
      else
        hi = mid;
    }
    place = hi;
  }
  // The place is tested against n first, so a row past the end is never compared.
  return {place, place <= n && at(place) == x};
}

void insert_xr_point_sorted(Session& session, double x, double r, int extra_points,
                            double fit_radius, int& count, ProfileTable& table, int& status) {
  // Set first, so that both early returns below report failure.
  status = -1;
  // Compared as it will be stored, so that no two stored rows share an X.
  const float stored_x = static_cast<float>(x);
  const SortedPlace place = xr_sorted_place(table, count, stored_x);
  if (place.repeat) {
    warning_box_by_number(session, kRepeatedX);
    return;
  }
  if (count >= kMaxProfileRows || count < 0) {
    warning_box_by_number(session, kTableFull);
    return;
  }
  // Runs from the last row down, so each row is copied before it is overwritten: with 4 rows and
  // place 2, 4 goes to 5, 3 to 4, 2 to 3.
  for (int k = count; k >= place.row; --k) row(table, k + 1) = row(table, k);
  row(table, place.row) = {stored_x, static_cast<float>(r), static_cast<float>(extra_points),
                           static_cast<float>(fit_radius)};
  ++count;
  status = 0;
}

void remove_xr_row(ProfileTable& table, int& count, int k) {
  if (k < 1 || k > count) return;
  for (int i = k; i < count; ++i) row(table, i) = row(table, i + 1);
  // The row set free is cleared, so nothing of it stays behind the count.
  row(table, count) = ProfileRow{};
  --count;
}

void delete_xr_rows(Session& session, ProfileTable& table, int& count,
                    std::span<const int> numbers) {
  std::vector<int> sorted(numbers.begin(), numbers.end());
  // The numbers mean rows of the table as it was on entry. Going from the highest down, a removal
  // moves only rows already dealt with.
  std::sort(sorted.begin(), sorted.end(), std::greater<>());
  // Kept because count falls in the loop: with 5 rows and the numbers 5, 5, the second 5 would
  // otherwise be reported as invalid instead of skipped as a duplicate.
  const int rows_before = count;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const int k = sorted[i];
    if (k < 1 || k > rows_before) {
      warning_box_by_number(session, kBadNumber);
      continue;
    }
    // A number given twice names one row: deleting it again would take the
    // row that moved into its place.
    if (i > 0 && sorted[i - 1] == k) continue;
    remove_xr_row(table, count, k);
  }
}

void flip_xr_table(ProfileTable& table, int count) {
  count = std::clamp(count, 0, kProfileCapacity);
  if (count < 1) return;
  for (int k = 1; k <= count; ++k) row(table, k).x = -row(table, k).x;
  std::reverse(table.begin(), table.begin() + count);
  // After the reversal a segment's values sit on the row where it now ends. For rows A, B, C
  // turned into C, B, A, the segment C to B has its values on B, so C takes them, and B takes A's.
  // Rising k reads each row before it is changed.
  for (int k = 1; k < count; ++k) {
    row(table, k).extra_points = row(table, k + 1).extra_points;
    row(table, k).fit_radius = row(table, k + 1).fit_radius;
  }
  // The last row starts no segment.
  row(table, count).extra_points = 0;
  row(table, count).fit_radius = 0;
}

void shift_xr_table(ProfileTable& table, int count, double datum) {
  count = std::clamp(count, 0, kProfileCapacity);
  for (int k = 1; k <= count; ++k) row(table, k).x = static_cast<float>(row(table, k).x + datum);
}

void scale_xr_table(ProfileTable& table, int count, double multiplier) {
  count = std::clamp(count, 0, kProfileCapacity);
  for (int k = 1; k <= count; ++k) {
    ProfileRow& r = row(table, k);
    r.x = static_cast<float>(r.x * multiplier);
    r.r = static_cast<float>(r.r * multiplier);
    r.fit_radius = static_cast<float>(r.fit_radius * multiplier);
  }
}

void build_default_envelope(Session& session) {
  MandrelState& m = session.mandrel;
  const int n = std::clamp(m.NOPNT, 0, kProfileCapacity);
  if (n < 1) return;
  warning_box_by_number(session, 73);  // "No envelope data WYNDRA will create a default envelope"
  float r_max = 0.0f;
  for (int k = 1; k <= n; ++k) r_max = std::max(r_max, row(m.MAN, k).r);
  // With a largest radius of 100 the margin is 20; for X from 0 to 500 and flag 0 the rows are
  // (-40, 0), (-20, 120), (520, 120), (540, 0).
  const float margin = 0.2f * r_max;
  const float x1 = row(m.MAN, 1).x;
  const float xn = row(m.MAN, n).x;
  std::vector<ProfileRow> rows;
  switch (m.symmetry_flag) {
    case 1:
      rows = {{x1, r_max + margin}, {xn + margin, r_max + margin}, {xn + 2 * margin, 0}};
      break;
    case 2:
      rows = {{x1 - 2 * margin, 0}, {x1 - margin, r_max + margin}, {xn, r_max + margin}};
      break;
    case 0:
      rows = {{x1 - 2 * margin, 0},
              {x1 - margin, r_max + margin},
              {xn + margin, r_max + margin},
              {xn + 2 * margin, 0}};
      break;
    default:  // a flag no reader gives: no envelope is made up for it
      return;
  }
  // The whole table is cleared first, so no old rows remain after the new ones.
  std::fill(m.envelope_profile.begin(), m.envelope_profile.end(), ProfileRow{});
  std::copy(rows.begin(), rows.end(), m.envelope_profile.begin());
  m.envelope_count = static_cast<int>(rows.size());
}

FilletRefusal fillet_corner(Session& session, ProfileTable& table, int& count, int k,
                            double radius) {
  if (k < 2 || k >= count) return FilletRefusal::not_between;
  // Rows k - 1 and k carry the fit radii of the two segments that meet at the corner; both must be
  // straight, whatever the sign.
  if (std::fabs(row(table, k - 1).fit_radius) > 0.0005f ||
      std::fabs(row(table, k).fit_radius) > 0.0005f)
    return FilletRefusal::curved;
  // The fillet replaces one row by two.
  if (count >= kMaxProfileRows) return FilletRefusal::table_full;

  // Copies, because the inserts and the removal below shift the rows.
  const ProfileRow p1 = row(table, k - 1);
  const ProfileRow p2 = row(table, k);
  const ProfileRow p3 = row(table, k + 1);
  const double ax = static_cast<double>(p1.x) - p2.x;
  const double ar = static_cast<double>(p1.r) - p2.r;
  const double bx = static_cast<double>(p3.x) - p2.x;
  const double br = static_cast<double>(p3.r) - p2.r;
  const double la = std::hypot(ax, ar);
  const double lb = std::hypot(bx, br);
  if (la < 0.001 || lb < 0.001) return FilletRefusal::zero_length;
  // The cosine of the angle between the two lines at the corner; near 1 or -1 they lie along one
  // line and have no corner to round.
  const double q = (ax * bx + ar * br) / (la * lb);
  if (1.0 - std::fabs(q) < 0.001) return FilletRefusal::parallel;
  // The distance from the corner to each tangent point. For (0, 50), (100, 50), (200, 150) the
  // angle is 135 degrees, so a radius of 10 gives 4.14 and tangent points near (95.86, 50) and
  // (102.93, 52.93).
  const double d = std::fabs(radius) / std::tan(0.5 * std::acos(q));
  if (d > la || d > lb) return FilletRefusal::too_big;

  const ProfileTable before = table;
  const int count_before = count;
  int status = 0;
  insert_xr_point_sorted(session, p2.x + d * ax / la, p2.r + d * ar / la, 3, radius, count, table,
                         status);
  if (status == 0) {
    // The corner is looked up again by X, since the row just inserted may have moved it.
    remove_xr_row(table, count, xr_sorted_place(table, count, p2.x).row);
    insert_xr_point_sorted(session, p2.x + d * bx / lb, p2.r + d * br / lb, nint(p2.extra_points),
                           0.0, count, table, status);
  }
  // A tangent point on another row's X (a fillet that reaches a neighbour
  // exactly) leaves the corner as it was.
  if (status != 0) {
    table = before;
    count = count_before;
  }
  return FilletRefusal::none;
}

// Returns string literals, so the caller has nothing to free.
const char* fillet_refusal_text(FilletRefusal refusal) {
  switch (refusal) {
    case FilletRefusal::not_between:
      return "Can only fillet points BETWEEN first and last points";
    case FilletRefusal::curved:
      return "Cannot filled curves, only lines can fillet";
    case FilletRefusal::zero_length:
      return "No fillet: zero length line";
    case FilletRefusal::parallel:
      return "No fillet: Lines are same/parallel";
    case FilletRefusal::too_big:
      return "No fillet: radius too big/swallows line(s)";
    case FilletRefusal::none:
    case FilletRefusal::table_full:
      break;
  }
  return "";
}

}  // namespace wyndra
