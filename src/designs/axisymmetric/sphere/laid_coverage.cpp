#include "designs/axisymmetric/sphere/laid_coverage.h"

#include <algorithm>
#include <cmath>

#include "base/angle_constants.h"
#include "base/vector_math.h"
#include "designs/axisymmetric/sphere/latitude_passes.h"

namespace wyndra {
namespace {

// Samples of the centre line: at most this far apart along it (radians),
// and a quarter of the band's half width apart in latitude, so that the
// caps of half width hb about them overlap into the band's edge.
constexpr double kLongestSample = 0.01;
constexpr int kLatitudeProbes = 16;
constexpr double kRowStep = kPi / (kLatitudes - 1);

struct Sample {
  Vec3 u{};  // unit vector
  double latitude = 0;
  double longitude = 0;  // about the axis, unwound along the circuit
};

double latitude_of(const Vec3& u) {
  return std::asin(std::clamp(u[0], -1.0, 1.0));
}

Vec3 slerp(const Vec3& a, const Vec3& b, double angle, double t) {
  if (angle < 1e-15) return a;
  const double s = std::sin(angle);
  return vec::unit(vec::add(vec::scale(a, std::sin((1 - t) * angle) / s),
                            vec::scale(b, std::sin(t * angle) / s)));
}

// The point p turned by a about the axis.
Vec3 turned(const Vec3& p, double a) {
  const double c = std::cos(a);
  const double s = std::sin(a);
  return {p[0], p[1] * c - p[2] * s, p[1] * s + p[2] * c};
}

// The centre line sampled arc by arc; the closing sample (the next
// circuit's first, a turn and the advance round the axis further on) last.
std::vector<Sample> sample_circuit(std::span<const Vec3> circuit, double hb, double advance) {
  std::vector<Vec3> nodes;
  for (const Vec3& p : circuit) nodes.push_back(vec::unit(p));
  if (nodes.empty()) return {};
  const Vec3 next = turned(nodes.front(), advance);
  if (vec::distance(nodes.back(), next) > 1e-12) nodes.push_back(next);
  std::vector<Sample> samples;
  const auto add = [&](const Vec3& u) {
    const double raw = std::atan2(u[1], u[2]);
    double longitude = raw;
    if (!samples.empty()) {
      const double before = samples.back().longitude;
      longitude = before + std::remainder(raw - before, kTwoPi);
    }
    samples.push_back({u, latitude_of(u), longitude});
  };
  for (std::size_t k = 0; k + 1 < nodes.size(); ++k) {
    const Vec3& a = nodes[k];
    const Vec3& b = nodes[k + 1];
    const double angle = std::acos(std::clamp(vec::dot(a, b), -1.0, 1.0));
    double climb = 0;
    for (int j = 0; j < kLatitudeProbes; ++j)
      climb += std::fabs(latitude_of(slerp(a, b, angle, (j + 1.0) / kLatitudeProbes)) -
                         latitude_of(slerp(a, b, angle, double(j) / kLatitudeProbes)));
    const double steps =
        std::max({1.0, std::ceil(angle / kLongestSample), std::ceil(4 * climb / hb)});
    const int n = static_cast<int>(steps);
    for (int j = 0; j < n; ++j) add(slerp(a, b, angle, double(j) / n));
  }
  add(nodes.back());
  return samples;
}

// The half width in longitude of the latitude circle's part within hb of u.
double cap_half_width(double lambda, const Sample& s, double hb) {
  const double across = std::cos(lambda) * std::cos(s.latitude);
  if (across < 1e-12) return kPi;
  const double c = (std::cos(hb) - std::sin(lambda) * std::sin(s.latitude)) / across;
  return c <= -1 ? kPi : std::acos(std::min(c, 1.0));
}

// The angle (degrees, 0 to 90) to the meridian of the arc through a and b
// where it crosses latitude lambda. Along a great circle r sin(angle) stays
// the cosine of its highest latitude, the axial share of its normal.
double crossing_angle(const Sample& a, const Sample& b, double lambda) {
  const Vec3 n = vec::cross(a.u, b.u);
  const double length = vec::norm(n);
  if (length < 1e-15) return 0;
  const double sine = std::fabs(n[0]) / length / std::cos(lambda);
  return std::asin(std::min(1.0, sine)) * kDegreesPerRadian;
}

// One latitude: its passes and the samples within reach.
struct Row : LatitudePasses {
  double lambda = 0;
  int last = -2;  // the last sample within reach
  bool crossed = false;
  double angle = 0;
};

}  // namespace

LaidCoverage::LaidCoverage(std::span<const Vec3> circuit, double hb, int nb, double advance) {
  rows_.assign(kLatitudes, {});
  if (!(hb > 0) || nb < 1) return;
  const std::vector<Sample> samples = sample_circuit(circuit, hb, advance);
  if (samples.size() < 2) return;
  std::vector<Row> rows(kLatitudes);
  for (int i = 1; i <= kLatitudes; ++i)
    rows[static_cast<std::size_t>(i - 1)].lambda = table_latitude(i);
  const auto row_at = [](double lambda) { return (lambda + kHalfPi) / kRowStep; };
  const int last_sample = static_cast<int>(samples.size()) - 1;

  for (int q = 0; q <= last_sample; ++q) {
    const Sample& s = samples[static_cast<std::size_t>(q)];
    const int from = std::max(0, static_cast<int>(std::ceil(row_at(s.latitude - hb))));
    const int to = std::min(kLatitudes - 1, static_cast<int>(std::floor(row_at(s.latitude + hb))));
    for (int r = from; r <= to; ++r) {
      Row& row = rows[static_cast<std::size_t>(r)];
      if (std::fabs(row.lambda - s.latitude) > hb) continue;
      const double half = cap_half_width(row.lambda, s, hb);
      if (row.last == q - 1 && row.start >= 0) {
        row.lo = std::min(row.lo, s.longitude - half);
        row.hi = std::max(row.hi, s.longitude + half);
      } else {
        row.close();
        row.start = q;
        row.lo = s.longitude - half;
        row.hi = s.longitude + half;
      }
      row.last = q;
    }
    if (q == 0) continue;
    // The latitudes this step crosses take its angle.
    const Sample& before = samples[static_cast<std::size_t>(q - 1)];
    const double low = std::min(before.latitude, s.latitude);
    const double high = std::max(before.latitude, s.latitude);
    const int first = std::max(0, static_cast<int>(std::ceil(row_at(low))));
    const int end = std::min(kLatitudes - 1, static_cast<int>(std::floor(row_at(high))));
    for (int r = first; r <= end; ++r) {
      Row& row = rows[static_cast<std::size_t>(r)];
      if (row.crossed || row.lambda < low || row.lambda > high) continue;
      row.crossed = true;
      row.angle = crossing_angle(before, s, row.lambda);
    }
  }

  // The closing sample is the first a turn and the advance further on: a
  // pass that reaches it goes on into the pass that began the circuit,
  // turned as far.
  const double turn = samples.back().longitude - samples.front().longitude;
  for (Row& row : rows) {
    if (row.start >= 0 && row.last == last_sample) row.close_into_start(turn);
    row.finish();
  }

  for (std::size_t i = 0; i < rows.size(); ++i) {
    LatitudeCover& cover = rows_[i];
    cover.coverage = nb * rows[i].covered / kTwoPi;
    if (cover.coverage > 0) cover.angle = rows[i].crossed ? rows[i].angle : 90;
  }
}

}  // namespace wyndra
