#include "analysis/thickness/th2_table.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

#include "analysis/thickness/coverage.h"
#include "base/edit_format.h"
#include "base/log_record.h"
#include "base/rounding.h"

namespace wyndra {
namespace {

constexpr double kPi = 3.14159265358979;
constexpr double kTwoPi = 6.28318530717958;
constexpr double kDegreesPerRadian = 180.0 / kPi;
constexpr double kTouch = 0.01;  // a step this close to a station crosses it
constexpr double kNegativeRadius = -0.001;
constexpr int kUnset = -1;
constexpr std::size_t kEdgeBatch = 4096;  // band edge records made at a time
// Two million stations (a 20 m profile at 0.01) keep the table's working
// memory near 300 MB; a spacing that asks for more makes no table.
constexpr std::size_t kMaxStations = 2'000'000;

constexpr std::string_view kHeadLine = "     X          R          Angle      t/t0        Slope";

double theta_of(const Vec3& p) {
  return std::atan2(p[2], p[1]);
}

// The side of the half-plane y < 0, z = 0 a point lies on, where atan2
// jumps from +pi to -pi: the sign of z, as atan2 takes it.
bool above_cut(const Vec3& p) {
  return !std::signbit(p[2]);
}

// The whole turns a step from a to b adds to the angle about the axis: +1
// where it crosses the half-plane y < 0, z = 0 from above (the angle
// rising past pi), -1 from below, else 0. A straight step meets z = 0 once
// at most: where, decides whether it is the jump or the angle 0.
int turns_of_step(const Vec3& a, const Vec3& b) {
  const bool from_above = above_cut(a);
  if (from_above == above_cut(b)) return 0;
  const double dz = a[2] - b[2];
  const double y = dz != 0.0 ? a[1] + (b[1] - a[1]) * (a[2] / dz) : a[1];
  if (!(y < 0.0)) return 0;
  return from_above ? 1 : -1;
}

// A band's angular width from the angles of its two sides (atan2, so within
// one turn of each other) and the whole turns between them as walked along
// the band: a band that reaches past half the circumference, or round it
// more than once (hoops wound a band width or less a turn), keeps its width.
double band_width_angle(double from, double to, int turns) {
  return std::fabs(from - to + turns * kTwoPi);
}

// The stations: k h clamped to the profile's ends, for k from
// trunc(X_first / h - 1) to trunc(X_last / h + 1); in increasing order.
// They lie on a uniform grid, so where a value falls among them is found
// by division: the guess is checked against its neighbours, a guess one
// off by rounding at a grid line is moved, and only a value the grid does
// not place (not finite, or near the clamped ends) takes the binary search.
class Stations {
 public:
  explicit Stations(const Th2Input& in) {
    if (in.profile_rows < 1 || !(in.spacing > 0.0)) return;
    const double first = in.profile[0].x;
    const double last = in.profile[static_cast<std::size_t>(in.profile_rows - 1)].x;
    const double k_low = std::trunc(first / in.spacing - 1.0);
    const double k_high = std::trunc(last / in.spacing + 1.0);
    if (!std::isfinite(k_low) || !std::isfinite(k_high)) return;
    // Counted by an integer: k + 1 stops growing beyond 2^53, and a tiny
    // spacing over a long profile would ask for more stations than memory.
    const double count = k_high - k_low + 1.0;
    if (count > static_cast<double>(kMaxStations)) {
      too_many_ = true;
      return;
    }
    const auto n = count > 0.0 ? static_cast<std::size_t>(count) : 0;
    x_.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
      x_.push_back(std::min(last, std::max(first, (k_low + static_cast<double>(i)) * in.spacing)));
    k_low_ = k_low;
    spacing_ = in.spacing;
  }

  bool empty() const { return x_.empty(); }
  bool too_many() const { return too_many_; }
  std::size_t size() const { return x_.size(); }
  double operator[](std::size_t s) const { return x_[s]; }

  // The first station not below x, as std::lower_bound gives it.
  std::size_t lower(double x) const {
    return place(std::ceil(x / spacing_) - k_low_, [x](double xs) { return xs < x; });
  }
  // The first station above x, as std::upper_bound gives it.
  std::size_t upper(double x) const {
    return place(std::floor(x / spacing_) + 1.0 - k_low_, [x](double xs) { return !(x < xs); });
  }

 private:
  // The first station s for which before(x_[s]) is false, starting from
  // the grid's guess.
  template <class Before>
  std::size_t place(double guess, Before before) const {
    const std::size_t n = x_.size();
    std::size_t s = 0;
    if (guess >= static_cast<double>(n))
      s = n;
    else if (guess > 0.0)
      s = static_cast<std::size_t>(guess);
    for (int step = 0; step < 2; ++step) {
      if (s > 0 && !before(x_[s - 1]))
        --s;
      else if (s < n && before(x_[s]))
        ++s;
      else
        return s;
    }
    if ((s == 0 || before(x_[s - 1])) && (s == n || !before(x_[s]))) return s;
    return static_cast<std::size_t>(std::partition_point(x_.begin(), x_.end(), before) -
                                    x_.begin());
  }

  std::vector<double> x_;
  double k_low_ = 0;
  double spacing_ = 1;
  bool too_many_ = false;
};

// The crossings of one band edge with every station: how many, and the
// angle of the last; the edge's steps are taken one by one, in order.
class EdgeCrossings {
 public:
  EdgeCrossings(const Stations& stations, Vec3 BandEdgeRecord::*edge)
      : stations_(stations),
        edge_(edge),
        count(stations.size(), 0),
        theta(stations.size(), 0),
        turns(stations.size(), 0) {}

  // The whole turns of the edge's first point, counted from the other
  // edge's first point.
  void start(int first_turns) { turns_ = first_turns; }
  int turns_now() const { return turns_; }

  // The step from one point's edge to the next point's.
  void step(const BandEdgeRecord& from_record, const BandEdgeRecord& to_record) {
    const Vec3& e0 = from_record.*edge_;
    const Vec3& e1 = to_record.*edge_;
    const int at_start = turns_;
    const int step_turns = turns_of_step(e0, e1);
    turns_ += step_turns;
    const double a = e0[0];
    const double b = e1[0];
    std::size_t from = 0;
    std::size_t to = 0;
    std::optional<std::size_t> lower_at_end;
    std::optional<std::size_t> upper_at_end;
    if (a < b) {  // a <= xs < b
      from = lower_at_start_ ? *lower_at_start_ : stations_.lower(a);
      to = stations_.lower(b);
      lower_at_end = to;
    } else if (b < a) {  // b < xs <= a
      from = stations_.upper(b);
      to = upper_at_start_ ? *upper_at_start_ : stations_.upper(a);
      upper_at_end = from;
    }
    lower_at_start_ = lower_at_end;
    upper_at_start_ = upper_at_end;
    for (std::size_t s = from; s < to; ++s) {
      const double t = (stations_[s] - a) / (b - a);
      const Vec3 p{e0[0] + t * (e1[0] - e0[0]), e0[1] + t * (e1[1] - e0[1]),
                   e0[2] + t * (e1[2] - e0[2])};
      ++count[s];
      theta[s] = theta_of(p);
      // Past the jump when it lies on the other side of it from e0.
      turns[s] = at_start + (step_turns != 0 && above_cut(p) != above_cut(e0) ? step_turns : 0);
    }
  }

 private:
  const Stations& stations_;
  Vec3 BandEdgeRecord::*edge_;
  int turns_ = 0;
  // A step starts where the last one ended: the place of its start among
  // the stations is the one the last step found for its end.
  std::optional<std::size_t> lower_at_start_;
  std::optional<std::size_t> upper_at_start_;

 public:
  std::vector<int> count;
  std::vector<double> theta;
  std::vector<int> turns;  // whole turns of the edge at the crossing
};

// For every station the first path step (i, i + 1) that crosses it, (x_i -
// xs) (x_(i+1) - xs) <= 0, else the step that comes nearest to touching it,
// the least product no more than 0.01; kUnset when none. A path mirrored
// into itself picks mirrored steps: near a hoop, where the steps barely move
// along X, the first to come within reach would be the one nearest the hoop
// at one end of the path and the one furthest from it at the other.
std::vector<int> path_crossings(const Stations& stations, std::span<const Vec3> points) {
  std::vector<int> crossing(stations.size(), kUnset);
  std::vector<int> touching(stations.size(), kUnset);
  std::vector<double> nearest(stations.size(), kTouch);
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const double x0 = points[i][0];
    const double x1 = points[i + 1][0];
    // The product is (xs - mid)^2 - (d / 2)^2: the stations within reach
    // of the middle, widened a little so that rounding loses none; the
    // test itself decides.
    const double mid = 0.5 * (x0 + x1);
    const double half = 0.5 * (x1 - x0);
    const double reach = std::sqrt(half * half + kTouch) * (1.0 + 1e-9) + 1e-9;
    const std::size_t to = stations.upper(mid + reach);
    for (std::size_t s = stations.lower(mid - reach); s < to; ++s) {
      const double product = (x0 - stations[s]) * (x1 - stations[s]);
      if (crossing[s] == kUnset && product <= 0.0) crossing[s] = static_cast<int>(i);
      if (product <= nearest[s] && (touching[s] == kUnset || product < nearest[s])) {
        touching[s] = static_cast<int>(i);
        nearest[s] = product;
      }
    }
  }
  for (std::size_t s = 0; s < crossing.size(); ++s)
    if (crossing[s] == kUnset) crossing[s] = touching[s];
  return crossing;
}

// Whether xs lies between the x of the two edge points of one path end.
bool within_cap(double xs, const BandEdgeRecord& end) {
  const double a = end.plus[0];
  const double b = end.minus[0];
  return (a <= xs && xs < b) || (b < xs && xs <= a);
}

// Where the band's end, the line from one end point's edge 1 to its edge 2,
// crosses the station xs between them: its angle about the axis and its
// whole turns, edge 1 there having made turns_1.
struct CapCrossing {
  double theta;
  int turns;
};
CapCrossing cap_crossing(double xs, const BandEdgeRecord& end, int turns_1) {
  const Vec3& a = end.plus;
  const Vec3& b = end.minus;
  const double t = (xs - a[0]) / (b[0] - a[0]);
  const Vec3 p{xs, a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])};
  const int step_turns = turns_of_step(a, b);
  return {theta_of(p),
          turns_1 + (step_turns != 0 && above_cut(p) != above_cut(a) ? step_turns : 0)};
}

// The angle between a direction and the meridian of slope s at a point,
// folded into 0..pi/2.
double meridian_angle(const Vec3& d, const Vec3& p, double slope) {
  const double theta = theta_of(p);
  const Vec3 m{std::cos(slope), std::sin(slope) * std::cos(theta),
               std::sin(slope) * std::sin(theta)};
  double g = d[0] * m[0] + d[1] * m[1] + d[2] * m[2];
  if (std::fabs(g) > 1.0) g /= std::fabs(g);
  const double a = std::acos(g);
  return a > kPi / 2.0 ? kPi - a : a;
}

// The field of one number: the row's own, or a wider one when the value
// does not fit it, so that a reader never meets asterisks.
void append_field(std::string& line, const EditFormat& format, double value, bool blank) {
  const std::size_t start = line.size();
  if (blank) line += ' ';
  format(line, value);
  if (line.find('*', start) != std::string::npos) {
    line.resize(start);
    if (blank || start == 0) line += ' ';
    line += format_real("(F0.5)", value).value_or("");
  }
}

// The table of n points whose band edges make() gives a batch at a time.
std::optional<Th2Table> table_of(const Th2Input& in, std::size_t n, const EdgeBatches& make) {
  Th2Table table;
  const Stations stations(in);
  const std::span<const Vec3> points = in.points.first(n);
  EdgeCrossings one(stations, &BandEdgeRecord::plus);
  EdgeCrossings two(stations, &BandEdgeRecord::minus);
  // The path's two ends, for the stations under the band's end caps.
  BandEdgeRecord front{};
  BandEdgeRecord back{};
  if (stations.too_many()) return std::nullopt;
  std::vector<BandEdgeRecord> batch;
  for (std::size_t done = 0; done < n;) {
    batch.clear();
    const std::size_t asked = std::min(kEdgeBatch, n - done);
    if (!make(done, asked, batch) || batch.empty()) return std::nullopt;
    // Records beyond those asked for belong to no point of this path.
    for (const BandEdgeRecord& record : std::span(batch).first(std::min(batch.size(), asked))) {
      if (done == 0) {
        front = record;
        // The two edges' turns counted from one place: edge 2 within half
        // a turn of edge 1 at the first point.
        const double apart = theta_of(record.minus) - theta_of(record.plus);
        two.start(apart > kPi ? -1 : apart < -kPi ? 1 : 0);
      } else {
        one.step(back, record);
        two.step(back, record);
      }
      back = record;
      ++done;
    }
  }
  // The edges are all made, as the band drawing reports a path it cannot
  // give edges for, even when there is no station.
  if (stations.empty()) return table;
  const std::vector<int> crossing = path_crossings(stations, points);
  const int back_turns = one.turns_now();

  double theta_min = 0;
  double theta_max = 0;
  bool any_width = false;
  for (std::size_t s = 0; s < stations.size(); ++s) {
    const double xs = stations[s];
    if (one.count[s] > 1 || two.count[s] > 1) continue;
    const int i = crossing[s];
    if (i == kUnset) continue;

    // Under an end of the band one edge crosses: the band runs from it to
    // where the band's end crosses the station.
    double width = 0;
    const auto from_cap = [&](double theta, int turns) {
      const bool at_front = within_cap(xs, front);
      if (!at_front && !within_cap(xs, back)) return 0.0;
      const CapCrossing end =
          at_front ? cap_crossing(xs, front, 0) : cap_crossing(xs, back, back_turns);
      return band_width_angle(theta, end.theta, turns - end.turns);
    };
    if (one.count[s] == 1 && two.count[s] == 1)
      width = band_width_angle(one.theta[s], two.theta[s], one.turns[s] - two.turns[s]);
    else if (one.count[s] == 1)
      width = from_cap(one.theta[s], one.turns[s]);
    else if (two.count[s] == 1)
      width = from_cap(two.theta[s], two.turns[s]);

    double radius = 0;
    double slope = 0;
    const int k = profile_interval(in.profile, in.profile_rows, static_cast<float>(xs));
    if (k >= 0) {
      const ProfileRow& a = in.profile[static_cast<std::size_t>(k)];
      const ProfileRow& b = in.profile[static_cast<std::size_t>(k) + 1];
      const double dx = static_cast<double>(b.x) - a.x;
      const double dr = static_cast<double>(b.r) - a.r;
      radius = dx != 0.0 ? a.r + (xs - a.x) * dr / dx : a.r;
      slope = std::atan2(dr, dx);
      if (radius < kNegativeRadius) radius = slope = 0;
    }

    // The winding angle between the step's two points, each taken along the
    // fibre's direction there as the band edges are.
    const auto at = static_cast<std::size_t>(i);
    const double a0 = meridian_angle(band_direction(points, at), points[at], slope);
    const double a1 = meridian_angle(band_direction(points, at + 1), points[at + 1], slope);
    const double x0 = points[at][0];
    const double x1 = points[at + 1][0];
    // A step that does not move along the axis has no slope to follow: the
    // station takes the angle half way along it.
    double angle = x1 != x0 ? std::fabs(a0 + (xs - x0) * (a1 - a0) / (x1 - x0)) : 0.5 * (a0 + a1);
    if (angle > kPi / 2.0) angle = kPi - angle;

    table.rows.push_back({xs, radius, angle * kDegreesPerRadian, in.passes * width / kPi,
                          slope * kDegreesPerRadian});
    if (width > 0.0) {
      theta_min = any_width ? std::min(theta_min, width) : width;
      theta_max = any_width ? std::max(theta_max, width) : width;
      any_width = true;
    }
  }
  if (any_width) {
    table.min_thickness = in.passes * theta_min * in.ply_thickness / kPi;
    table.max_thickness = in.passes * theta_max * in.ply_thickness / kPi;
    table.ratio = theta_max / theta_min;
    table.band_widths_around = nint(kTwoPi / theta_min);
  }
  return table;
}

}  // namespace

Th2Table thickness_table(const Th2Input& in) {
  const std::size_t n = std::min(in.points.size(), in.edges.size());
  return table_of(in, n,
                  [&in](std::size_t first, std::size_t count, std::vector<BandEdgeRecord>& batch) {
                    const auto records = in.edges.subspan(first, count);
                    batch.assign(records.begin(), records.end());
                    return true;
                  })
      .value_or(Th2Table{});
}

std::optional<Th2Table> thickness_table(const Th2Input& in, std::size_t count,
                                        const EdgeBatches& make) {
  return table_of(in, std::min(in.points.size(), count), make);
}

std::string th2_text(const Th2Table& table, double ply_thickness) {
  std::string text;
  text.reserve(64 * (table.rows.size() + 8));
  text += kHeadLine;
  text += '\n';
  // Compiled once for all rows.
  const EditFormat wide = EditFormat::compile("(F15.5)").value();
  const EditFormat narrow = EditFormat::compile("(F10.5)").value();
  std::string line;
  for (const Th2Row& row : table.rows) {
    line.clear();
    append_field(line, wide, row.x, false);
    append_field(line, narrow, row.radius, true);
    append_field(line, narrow, row.angle, true);
    append_field(line, narrow, row.layers, true);
    append_field(line, narrow, row.slope, true);
    text += line;
    text += '\n';
  }
  text += list_directed_record("Minium Thickness=", {table.min_thickness}) + '\n';
  text += list_directed_record("Maximum Thickness=", {table.max_thickness}) + '\n';
  text += list_directed_record("Max/Min Ratio=", {table.ratio}) + '\n';
  text += list_directed_record("T0 (Ply Thickness)=", {ply_thickness}) + '\n';
  text += list_directed_record("MATL_NO=1") + '\n';
  std::string last = format_int("(1X,I6)", table.band_widths_around).value_or("");
  if (last.find('*') != std::string::npos)
    last = format_int("(1X,I0)", table.band_widths_around).value_or("");
  text += last;
  text += '\n';
  return text;
}

std::string th2_file_name(const std::string& work_file_name) {
  const std::size_t dot = work_file_name.rfind('.');
  if (dot == std::string::npos) {
    std::string name = work_file_name;
    name.erase(name.find_last_not_of(' ') + 1);
    return name + ".TH2";
  }
  return work_file_name.substr(0, dot + 1) + "TH2";
}

}  // namespace wyndra
