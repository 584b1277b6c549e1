#include "analysis/thickness/mandrel_growth.h"

#include <algorithm>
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
    points.push_back({static_cast<float>(record->x), static_cast<float>(record->value)});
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
  for (int j = 1; j + 1 < count; ++j) {
    ProfileRow& row = rows[static_cast<std::size_t>(j)];
    const float x = row.x;
    float added = points[0].x == x ? points[0].thickness : 0.0f;
    for (std::size_t i = 1; i < points.size(); ++i) {
      const ThicknessPoint& p = points[i - 1];
      const ThicknessPoint& r = points[i];
      if ((p.x < x && x <= r.x) || (r.x <= x && x < p.x))
        added += p.thickness + (x - p.x) * (r.thickness - p.thickness) / (r.x - p.x);
    }
    row.r += added;
  }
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
