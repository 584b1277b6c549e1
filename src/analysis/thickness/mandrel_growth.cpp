#include "analysis/thickness/mandrel_growth.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

#include "analysis/thickness/point_records.h"
#include "base/folder_paths.h"
#include "base/free_form.h"
#include "base/record_reader.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "mandrel/mandrel_reader.h"
#include "mandrel/mandrel_writer.h"

namespace wyndra {
namespace {

constexpr int kMsgArrayFull = 102;  // "Mandrel array full- cannot update"
constexpr int kMsgUpdating = 195;   // "Updating mandrel, please wait"
constexpr int kRowsAfterGrowth = kMaxProfileRows - 2;
constexpr int kXrMandrelFile = 1;
constexpr int kLinesBeforeRecords = 3;

// Puts a row at v when the profile has none there and v lies inside it.
void insert_row(std::array<ProfileRow, kProfileCapacity>& rows, int& count, float v) {
  if (count < 1 || count >= kMaxProfileRows || !(rows[0].x < v)) return;
  const auto first = rows.begin();
  const auto end = first + count;
  const auto at = std::lower_bound(
      first, end, v, [](const ProfileRow& row, float value) { return row.x < value; });
  const auto k = static_cast<int>(at - first);
  if (k < 1 || k >= count || at->x == v) return;
  const ProfileRow& a = rows[static_cast<std::size_t>(k - 1)];
  const ProfileRow& b = rows[static_cast<std::size_t>(k)];
  const ProfileRow row{v, a.r + (v - a.x) * (b.r - a.r) / (b.x - a.x), 0.0f, 0.0f};
  std::copy_backward(at, end, end + 1);
  *at = row;
  ++count;
}

// The laminate the records give at each of the sorted stations: the
// thickness of every pass of the path over it, each between the two records
// on either side (x_p < X <= x_r, or x_r <= X < x_p), and the first
// record's own where it lies on the station. Each pair of records visits
// only the stations it spans.
std::vector<double> laminate_at(const std::vector<double>& stations,
                                std::span<const ThicknessPoint> points) {
  std::vector<double> laminate(stations.size(), 0.0);
  const auto first = std::lower_bound(stations.begin(), stations.end(), points[0].x);
  if (first != stations.end() && *first == points[0].x)
    laminate[static_cast<std::size_t>(first - stations.begin())] += points[0].thickness;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const ThicknessPoint& p = points[i - 1];
    const ThicknessPoint& r = points[i];
    if (p.x == r.x) continue;
    const double lo = std::min(p.x, r.x);
    const double hi = std::max(p.x, r.x);
    // Rising: lo < X <= hi; falling: lo <= X < hi.
    const auto from = p.x < r.x ? std::upper_bound(stations.begin(), stations.end(), lo)
                                : std::lower_bound(stations.begin(), stations.end(), lo);
    const auto to = p.x < r.x ? std::upper_bound(from, stations.end(), hi)
                              : std::lower_bound(from, stations.end(), hi);
    const double slope =
        (static_cast<double>(r.thickness) - p.thickness) / (static_cast<double>(r.x) - p.x);
    for (auto at = from; at != to; ++at)
      laminate[static_cast<std::size_t>(at - stations.begin())] +=
          p.thickness + (*at - p.x) * slope;
  }
  return laminate;
}

// How far the grown profile may stray from the mandrel plus the laminate
// between its rows: a two-hundredth of the thinnest laminate recorded.
double station_tolerance(std::span<const ThicknessPoint> points) {
  double thinnest = 0;
  for (const ThicknessPoint& p : points)
    if (p.thickness > 0.0f && (thinnest == 0 || p.thickness < thinnest)) thinnest = p.thickness;
  return thinnest / 200.0;
}

// Puts rows at the stations where the grown profile strays furthest from
// the mandrel plus the laminate, one at a time, until it strays by no more
// than the tolerance anywhere or the profile holds all the rows a mandrel
// file may. rows[0..count-1] stand at stations already, grown.
void add_stations(std::array<ProfileRow, kProfileCapacity>& rows, int& count,
                  const std::vector<double>& stations, const std::vector<double>& grown,
                  double tolerance) {
  // Between two rows, at stations a and b with radii ra and rb: the station
  // furthest from their chord, and how far.
  struct Gap {
    std::size_t a, b;
    double ra, rb;
    std::size_t worst = 0;
    double off = 0;
  };
  const auto measured = [&](Gap g) {
    const double span = stations[g.b] - stations[g.a];
    for (std::size_t s = g.a + 1; s < g.b && span > 0.0; ++s) {
      const double chord = g.ra + (stations[s] - stations[g.a]) * (g.rb - g.ra) / span;
      const double off = std::fabs(grown[s] - chord);
      if (off > g.off) {
        g.off = off;
        g.worst = s;
      }
    }
    return g;
  };
  const auto station_of = [&stations](float x) {
    return static_cast<std::size_t>(
        std::lower_bound(stations.begin(), stations.end(), static_cast<double>(x)) -
        stations.begin());
  };
  std::vector<Gap> gaps;
  for (int j = 1; j < count; ++j) {
    const ProfileRow& a = rows[static_cast<std::size_t>(j - 1)];
    const ProfileRow& b = rows[static_cast<std::size_t>(j)];
    gaps.push_back(measured({station_of(a.x), station_of(b.x), a.r, b.r}));
  }
  while (count < kMaxProfileRows) {
    const auto worst = std::max_element(gaps.begin(), gaps.end(),
                                        [](const Gap& l, const Gap& r) { return l.off < r.off; });
    if (worst == gaps.end() || !(worst->off > tolerance)) break;
    const Gap split = *worst;
    const auto at = static_cast<std::ptrdiff_t>(worst - gaps.begin()) + 1;
    const ProfileRow row{static_cast<float>(stations[split.worst]),
                         static_cast<float>(grown[split.worst]), 0.0f, 0.0f};
    std::copy_backward(rows.begin() + at, rows.begin() + count, rows.begin() + count + 1);
    rows[static_cast<std::size_t>(at)] = row;
    ++count;
    *worst = measured({split.a, split.worst, split.ra, row.r});
    gaps.insert(gaps.begin() + at, measured({split.worst, split.b, row.r, split.rb}));
  }
}

void restore_mandrel(Session& session) {
  int ask = 0;
  int status = 0;
  read_mnd(session, 0, ask, status);
}

}  // namespace

int read_thickness_points(const std::string& name, std::vector<ThicknessPoint>& points) {
  points.clear();
  RecordReader in;
  const std::optional<std::string> path = find_file_ignoring_case("", name);
  if (name.empty() || !path || !in.open(*path)) return kThicknessFileNotOpened;
  std::string_view line;
  int count = 0;
  if (in.read_record(line) != ReadStatus::ok || parse_free_form(line, count) != ReadStatus::ok ||
      count < 1)
    return kThicknessFileBadRecord;
  for (int i = 0; i < kLinesBeforeRecords; ++i)
    if (in.read_record(line) != ReadStatus::ok) return kThicknessFileBadRecord;
  for (int i = 0; i < count; ++i) {
    if (in.read_record(line) != ReadStatus::ok) return kThicknessFileBadRecord;
    const std::optional<PointRecord> record = read_point_fields(line);
    if (!record) return kThicknessFileBadRecord;
    // Kept in single precision as the profile is: a value beyond it, or a
    // thickness below 0, would grow no mandrel.
    const ThicknessPoint point{static_cast<float>(record->x), static_cast<float>(record->value)};
    if (!std::isfinite(point.x) || !std::isfinite(point.thickness) || point.thickness < 0.0f)
      return kThicknessFileBadRecord;
    points.push_back(point);
  }
  return 0;
}

void grow_profile(std::array<ProfileRow, kProfileCapacity>& rows, int& count,
                  std::span<const ThicknessPoint> points) {
  if (points.empty() || count < 1) return;
  float x_min = points[0].x;
  float x_max = points[0].x;
  for (const ThicknessPoint& p : points) {
    x_min = std::min(x_min, p.x);
    x_max = std::max(x_max, p.x);
  }
  insert_row(rows, count, x_min);
  insert_row(rows, count, x_max);
  if (count < 3) return;

  // The stations: the rows' X and every record's between the end rows,
  // where the laminate may change its slope.
  const float first_x = rows[0].x;
  const float last_x = rows[static_cast<std::size_t>(count - 1)].x;
  std::vector<double> stations;
  stations.reserve(points.size() + static_cast<std::size_t>(count));
  for (int j = 0; j < count; ++j) stations.push_back(rows[static_cast<std::size_t>(j)].x);
  for (const ThicknessPoint& p : points)
    if (first_x < p.x && p.x < last_x) stations.push_back(p.x);
  std::sort(stations.begin(), stations.end());
  stations.erase(std::unique(stations.begin(), stations.end()), stations.end());
  const std::vector<double> laminate = laminate_at(stations, points);
  const auto station_of = [&stations](float x) {
    return static_cast<std::size_t>(
        std::lower_bound(stations.begin(), stations.end(), static_cast<double>(x)) -
        stations.begin());
  };

  // The mandrel plus the laminate at every station, on a profile that rises
  // along X (the rows a station lies between are its interval).
  const bool rising =
      std::is_sorted(rows.begin(), rows.begin() + count,
                     [](const ProfileRow& a, const ProfileRow& b) { return a.x < b.x; });
  std::vector<double> grown;
  if (rising) {
    grown.resize(stations.size());
    for (std::size_t s = 0, k = 1; s < stations.size(); ++s) {
      while (k + 1 < static_cast<std::size_t>(count) && rows[k].x < stations[s]) ++k;
      const ProfileRow& a = rows[k - 1];
      const ProfileRow& b = rows[k];
      const double old = a.x == b.x ? b.r : a.r + (stations[s] - a.x) * (b.r - a.r) / (b.x - a.x);
      grown[s] = old + laminate[s];
    }
  }
  // Every row but the two ends rises by the laminate at its X (each row of
  // a face across the axis from its own radius).
  for (int j = 1; j + 1 < count; ++j) {
    ProfileRow& row = rows[static_cast<std::size_t>(j)];
    row.r = static_cast<float>(row.r + laminate[station_of(row.x)]);
  }
  if (rising) add_stations(rows, count, stations, grown, station_tolerance(points));
}

void update_mandrel_from_thickness(Session& session, const std::string& thickness_file,
                                   int& status) {
  status = 0;
  MandrelState& m = session.mandrel;
  if (m.NOPNT > kRowsAfterGrowth) {
    warning_box_by_number(session, kMsgArrayFull);
    restore_mandrel(session);
    status = -1;
    return;
  }
  console_write_msg(session, kMsgUpdating);
  std::vector<ThicknessPoint> points;
  const int read = read_thickness_points(thickness_file, points);
  if (read != 0) {
    warning_box_by_number(session, -read);
    restore_mandrel(session);
    status = -1;
    return;
  }
  grow_profile(m.MAN, m.NOPNT, points);
  const std::string wound_on = m.mandrel_file_name;
  m.mandrel_file_name.clear();
  int ask = 1;
  if (!write_mnd(session, ask, kXrMandrelFile)) status = -1;
  m.mandrel_file_name = wound_on;
  restore_mandrel(session);
}

}  // namespace wyndra
