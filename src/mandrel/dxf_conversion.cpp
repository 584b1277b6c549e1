#include "mandrel/dxf_conversion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "base/edit_format.h"
#include "base/free_form.h"
#include "base/session.h"
#include "base/text_output.h"

namespace wyndra {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717958f;
constexpr float kStraightBulge = 0.01f;     // profiles: a smaller bulge is a straight segment
constexpr float kStraightSection = 0.001f;  // section outlines
constexpr float kStartSpacing = 42.0f;
constexpr float kCoincident = 0.001f;
constexpr int kTooManyPoints = 68;  // "Too many mandrel points"
// Each widening multiplies the spacing by more than 1.1, and every outline
// reaches its fewest points long before this many passes.
constexpr int kMostPasses = 1000;

// A value as the layer file (written E16.8, read back) gives it.
float layer_record_value(float value) {
  static const auto format = EditFormat::compile("(E16.8)");
  std::string text;
  (*format)(text, static_cast<double>(value));
  float read = value;
  parse_free_form(text, read);
  return read;
}

ProfileRow layer_record(float x, float y, float extra, float fourth) {
  return {layer_record_value(x), layer_record_value(y), layer_record_value(extra),
          layer_record_value(fourth)};
}

// The arc of bulge b from p to k as two arcs through its middle, each with
// half its sweep.
void split_arc(const DxfVertex& p, const DxfVertex& k, DxfVertex& middle, float& half_bulge) {
  const float dx = k.x - p.x;
  const float dy = k.y - p.y;
  const float c = std::sqrt(dx * dx + dy * dy);
  const float ux = dx / c;
  const float uy = dy / c;
  // The sagitta stands on the right of the chord for a positive bulge.
  const float sagitta = p.bulge * c / 2.0f;
  middle.x = (p.x + k.x) / 2.0f + sagitta * uy;
  middle.y = (p.y + k.y) / 2.0f - sagitta * ux;
  middle.z = (p.z + k.z) / 2.0f;
  half_bulge = std::tan(std::atan(p.bulge) / 2.0f);
  middle.bulge = half_bulge;
}

std::vector<DxfVertex> profile_vertices(const std::vector<DxfVertex>& vertices) {
  std::vector<DxfVertex> out;
  out.reserve(vertices.size());
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    DxfVertex v = vertices[i];
    if (i + 1 < vertices.size() && std::fabs(v.bulge) > 1.0f &&
        (v.x != vertices[i + 1].x || v.y != vertices[i + 1].y)) {
      DxfVertex middle;
      split_arc(v, vertices[i + 1], middle, v.bulge);
      out.push_back(v);
      out.push_back(middle);
      continue;
    }
    out.push_back(v);
  }
  return out;
}

struct Point {
  float x = 0;
  float y = 0;
};

// One pass over the closed outline at spacing s: the points, or only their
// number when they are not wanted (a pass that is too long is never stored).
double outline_pass(const std::vector<ProfileRow>& rows, float s, std::vector<Point>* points) {
  double total = 0;
  const std::size_t n = rows.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point p1{rows[i].x, rows[i].r};
    const Point p2{rows[(i + 1) % n].x, rows[(i + 1) % n].r};
    const float b = rows[i].fit_radius;  // the bulge of the segment's start
    total += 1;
    if (points) points->push_back(p1);
    const float dx = p2.x - p1.x;
    const float dy = p2.y - p1.y;
    float length = std::sqrt(dx * dx + dy * dy);
    if (std::isinf(length)) length = std::hypot(dx, dy);  // squares beyond the float range
    // A bulge between two points at one place makes no arc.
    if (std::fabs(b) <= kStraightSection || length == 0.0f) {
      const float m = std::round(length / s);
      if (m < 2.0f) continue;
      total += static_cast<double>(m) - 1;
      if (!points) continue;
      const float ux = dx / length;
      const float uy = dy / length;
      for (int j = 1; j < static_cast<int>(m); ++j) {
        const float t = static_cast<float>(j) * length / m;
        points->push_back({p1.x + t * ux, p1.y + t * uy});
      }
      continue;
    }
    const float steps = std::max(std::round(length / s), 2.0f);
    total += static_cast<double>(steps);
    if (!points) continue;
    const float ux = dx / length;
    const float uy = dy / length;
    const float mx = (p1.x + p2.x) / 2.0f;
    const float my = (p1.y + p2.y) / 2.0f;
    const float r = (length / 4.0f) * (b + 1.0f / b);
    const float h = r - b * length / 2.0f;
    // The centre on the side the bulge gives (left of the chord for a
    // positive bulge below one), and the sweep turning the way its sign
    // says: more than half a circle when |b| > 1.
    const float cx = mx - h * uy;
    const float cy = my + h * ux;
    const float a1 = std::atan2(p1.y - cy, p1.x - cx);
    const float a2 = std::atan2(p2.y - cy, p2.x - cx);
    float sweep = a2 - a1;
    if (sweep > kPi) sweep -= kTwoPi;
    if (sweep < -kPi) sweep += kTwoPi;
    if (sweep * b < 0.0f) sweep += b > 0.0f ? kTwoPi : -kTwoPi;
    const float radius = std::fabs(r);
    const int count = static_cast<int>(steps);
    for (int j = 1; j <= count; ++j) {
      const float t = a1 + (static_cast<float>(j) / static_cast<float>(count + 1)) * sweep;
      points->push_back({cx + radius * std::cos(t), cy + radius * std::sin(t)});
    }
  }
  return total;
}

float distance(const ProfileRow& a, const ProfileRow& b) {
  const float dx = a.x - b.x;
  const float dy = a.r - b.r;
  return std::sqrt(dx * dx + dy * dy);
}

void unit(float& x, float& y) {
  const float length = std::sqrt(x * x + y * y);
  if (length > 0.0f) {
    x /= length;
    y /= length;
  }
}

}  // namespace

std::vector<ProfileRow> BUL_TO_RAD(const DxfPolyline& polyline) {
  const bool profile = polyline.layer == kDxfMan || polyline.layer == kDxfEnv;
  const std::vector<DxfVertex> vertices =
      profile ? profile_vertices(polyline.vertices) : polyline.vertices;
  std::vector<ProfileRow> records;
  records.reserve(vertices.size());
  for (std::size_t k = 0; k < vertices.size(); ++k) {
    const DxfVertex& v = vertices[k];
    float extra = 0;
    float fit = 0;
    if (k > 0) {
      const DxfVertex& p = vertices[k - 1];
      const float b = p.bulge;
      if (std::fabs(b) >= kStraightBulge) {
        extra = 4;
        const float dx = p.x - v.x;
        const float dy = p.y - v.y;
        const float dz = p.z - v.z;
        const float c = std::sqrt(dx * dx + dy * dy + dz * dz);
        fit = (c / 4.0f) * (std::fabs(b) + 1.0f / std::fabs(b));
        if ((p.x - v.x) * b < 0.0f) fit = -fit;
      }
    }
    records.push_back(layer_record(v.x, v.y, extra, profile ? fit : v.bulge));
  }
  return records;
}

bool dxf_profile_rows(const std::vector<ProfileRow>& records, ProfileTable& table, int& count) {
  if (records.size() > static_cast<std::size_t>(kMaxProfileRows)) return false;
  const int n = static_cast<int>(records.size());
  std::fill(table.begin(), table.end(), ProfileRow{});
  std::copy(records.begin(), records.end(), table.begin());
  count = n;
  if (n < 1) return true;
  if (table[static_cast<std::size_t>(n - 1)].x <= table[0].x) {
    // Drawn towards -X: read backwards, each row's arc is the one after it.
    std::reverse(table.begin(), table.begin() + n);
    return true;
  }
  for (int i = 0; i + 1 < n; ++i) {
    table[static_cast<std::size_t>(i)].extra_points =
        table[static_cast<std::size_t>(i + 1)].extra_points;
    table[static_cast<std::size_t>(i)].fit_radius =
        table[static_cast<std::size_t>(i + 1)].fit_radius;
  }
  table[static_cast<std::size_t>(n - 1)].extra_points = 0;
  table[static_cast<std::size_t>(n - 1)].fit_radius = 0;
  return true;
}

int dxf_profile_turns_back(const std::vector<ProfileRow>& records) {
  if (records.size() < 2) return 0;
  // Runs towards -X when it ends no further along than it starts, as the
  // table is filled.
  const float sense = records.back().x <= records.front().x ? -1.0f : 1.0f;
  for (std::size_t i = 1; i < records.size(); ++i)
    if ((records[i].x - records[i - 1].x) * sense < 0) return static_cast<int>(i) + 1;
  return 0;
}

void dxf_section_records(Session& session, const std::vector<ProfileRow>& records, int& count,
                         ProfileTable& table, int& status) {
  status = -1;
  if (records.size() > static_cast<std::size_t>(kProfileCapacity)) {
    console_write_msg(session, kTooManyPoints);
    return;
  }
  // Every segment keeps its start point and every arc two more: no spacing
  // brings an outline below the points of an endless one.
  const double fewest = outline_pass(records, std::numeric_limits<float>::infinity(), nullptr);
  if (!(fewest <= kMaxOutlinePoints)) {
    console_write_msg(session, kTooManyPoints);
    return;
  }
  float spacing = kStartSpacing;
  double points = outline_pass(records, spacing, nullptr);
  for (int pass = 1; !(points <= kMaxOutlinePoints); ++pass) {
    console_write_msg(session, kTooManyPoints);
    if (pass >= kMostPasses || !std::isfinite(points)) return;
    spacing = static_cast<float>(spacing * 1.1 * (points + 1) / 127.0);
    points = outline_pass(records, spacing, nullptr);
  }
  std::vector<Point> outline;
  outline_pass(records, spacing, &outline);

  std::vector<ProfileRow> rows;
  rows.reserve(outline.size());
  for (const Point& p : outline) rows.push_back({p.x, p.y, 0, 0});
  // Coincident neighbours, the last row's neighbour being the first.
  for (bool removed = true; removed && rows.size() > 1;) {
    removed = false;
    for (std::size_t k = 0; k < rows.size(); ++k) {
      if (distance(rows[k], rows[(k + 1) % rows.size()]) < kCoincident) {
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(k));
        removed = true;
        break;
      }
    }
  }
  if (rows.size() >= 2 && rows[0].x * rows[1].r - rows[0].r * rows[1].x < 0.0f)
    std::reverse(rows.begin(), rows.end());
  const std::size_t n = rows.size();
  for (std::size_t k = 0; k < n; ++k) {
    const ProfileRow& previous = rows[(k + n - 1) % n];
    const ProfileRow& next = rows[(k + 1) % n];
    float ax = rows[k].x - previous.x;
    float ay = rows[k].r - previous.r;
    float bx = next.x - rows[k].x;
    float by = next.r - rows[k].r;
    unit(ax, ay);
    unit(bx, by);
    float tx = ax + bx;
    float ty = ay + by;
    // Where the outline turns straight back the two cancel: the direction
    // onwards stands for the tangent.
    if (std::fabs(tx) + std::fabs(ty) < 1e-6f) {
      tx = bx;
      ty = by;
    }
    unit(tx, ty);
    rows[k].fit_radius = std::atan2(ty, tx);
  }
  std::fill(table.begin(), table.end(), ProfileRow{});
  std::copy(rows.begin(), rows.end(), table.begin());
  count = static_cast<int>(n);
  status = 0;
}

}  // namespace wyndra
