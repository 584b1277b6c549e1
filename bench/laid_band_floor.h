// The floor of a sphere layer's coverage table for a circuit of any shape:
// the band about each great-circle arc of the circuit in closed form. Each
// arc is split where its latitude turns; for each leg and each latitude
// within its reach, the longitudes its band covers there are bounded by the
// caps about its two ends and by the points where the circle meets the
// band's two edges (planes parallel to the arc's) within the leg. Legs
// that follow each other make one pass over a latitude while the point
// between them lies within reach of it, and a pass's span counts once. The
// work grows with the arcs and the latitudes each reaches, not with the
// band's narrowness.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "base/vector_math.h"
#include "designs/axisymmetric/sphere/latitude_passes.h"
#include "designs/axisymmetric/sphere/sphere_coverage.h"

namespace wyndra::bench {

namespace laid_band {

constexpr double kRowStep = M_PI / (kLatitudes - 1);

struct Node {
  Vec3 u{};
  double raw = 0;        // longitude about the axis, -pi .. pi
  double longitude = 0;  // unwound along the circuit
  double latitude = 0;
};

// The floor keeps each latitude's passes as the command does.
struct Row : LatitudePasses {
  double sine = 0, cosine = 0, lambda = 0;
  int last = -2;  // the last leg that reached it
  bool crossed = false;
  double angle = 0;
};

// Whether u lies between the planes through the axis n at a and at b, on
// the arc's side of each.
inline bool within_arc(const Vec3& a, const Vec3& b, const Vec3& n, const Vec3& u) {
  return vec::dot(vec::cross(a, u), n) >= 0 && vec::dot(vec::cross(u, b), n) >= 0;
}

}  // namespace laid_band

inline std::vector<LatitudeCover> laid_band_floor(std::span<const Vec3> circuit, double hb, int nb,
                                                  double advance = 0) {
  using namespace laid_band;
  std::vector<LatitudeCover> table(kLatitudes);
  std::vector<Node> nodes;
  nodes.reserve(circuit.size() + 1);
  const auto add = [&](const Vec3& u) {
    const double raw = std::atan2(u[1], u[2]);
    const double longitude =
        nodes.empty() ? raw
                      : nodes.back().longitude + std::remainder(raw - nodes.back().raw, 2 * M_PI);
    nodes.push_back({u, raw, longitude, std::asin(std::clamp(u[0], -1.0, 1.0))});
  };
  for (const Vec3& p : circuit) add(vec::unit(p));
  if (nodes.size() < 2) return table;
  // The band goes on into the next circuit, this one turned by the advance.
  const Vec3& first = nodes.front().u;
  const Vec3 next{first[0], first[1] * std::cos(advance) - first[2] * std::sin(advance),
                  first[1] * std::sin(advance) + first[2] * std::cos(advance)};
  if (vec::distance(nodes.back().u, next) > 1e-12) add(next);

  std::vector<Row> rows(kLatitudes);
  for (int i = 0; i < kLatitudes; ++i) {
    Row& row = rows[static_cast<std::size_t>(i)];
    row.lambda = table_latitude(i + 1);
    row.sine = std::sin(row.lambda);
    row.cosine = std::cos(row.lambda);
  }
  const double edge = std::sin(hb);
  const double reach = std::cos(hb);
  const auto cap = [&](const Row& row, const Node& node, double& lo, double& hi) {
    if (std::fabs(row.lambda - node.latitude) > hb) return;
    const double across = row.cosine * std::cos(node.latitude);
    const double c = across < 1e-12 ? -1 : (reach - row.sine * std::sin(node.latitude)) / across;
    const double half = c <= -1 ? M_PI : std::acos(std::min(c, 1.0));
    lo = std::min(lo, node.longitude - half);
    hi = std::max(hi, node.longitude + half);
  };

  // The arcs, each split where its latitude turns, so that each leg
  // climbs or falls: a latitude meets a leg's centre line once at most.
  struct Leg {
    const Node* a;
    Node b;
    Vec3 n;
    bool line;
  };
  std::vector<Leg> legs;
  legs.reserve(3 * nodes.size());  // the legs' ends stay put
  for (std::size_t k = 0; k + 1 < nodes.size(); ++k) {
    const Node& a = nodes[k];
    const Node& b = nodes[k + 1];
    const Vec3 axis = vec::cross(a.u, b.u);
    const double length = vec::norm(axis);
    const bool line = length > 1e-15;
    const Vec3 n = line ? vec::scale(axis, 1 / length) : Vec3{};
    const Vec3 top = vec::sub(Vec3{1, 0, 0}, vec::scale(n, n[0]));
    const Node* from = &a;
    if (line && vec::norm(top) > 1e-12) {
      const Vec3 t = vec::unit(top);
      for (const Vec3& turn : {t, vec::scale(t, -1)}) {
        if (!within_arc(a.u, b.u, n, turn) || vec::distance(turn, a.u) < 1e-12 ||
            vec::distance(turn, b.u) < 1e-12)
          continue;
        const double raw = std::atan2(turn[1], turn[2]);
        legs.push_back({from,
                        {turn, raw, a.longitude + std::remainder(raw - a.raw, 2 * M_PI),
                         std::asin(std::clamp(turn[0], -1.0, 1.0))},
                        n,
                        line});
        from = &legs.back().b;
      }
    }
    legs.push_back({from, b, n, line});
  }

  const auto near = [&](const Row& row, const Node& node) {
    return std::fabs(row.lambda - node.latitude) <= hb;
  };
  const int count = static_cast<int>(legs.size());
  for (int k = 0; k < count; ++k) {
    const Leg& leg = legs[static_cast<std::size_t>(k)];
    const Node& a = *leg.a;
    const Node& b = leg.b;
    const Vec3& n = leg.n;
    const double low = std::min(a.latitude, b.latitude);
    const double high = std::max(a.latitude, b.latitude);
    const int from = std::max(0, static_cast<int>(std::ceil((low - hb + M_PI / 2) / kRowStep)));
    const int to =
        std::min(kLatitudes - 1, static_cast<int>(std::floor((high + hb + M_PI / 2) / kRowStep)));
    const double r = std::hypot(n[1], n[2]);
    const double phi = std::atan2(n[1], n[2]);
    for (int i = from; i <= to; ++i) {
      Row& row = rows[static_cast<std::size_t>(i)];
      double lo = std::numeric_limits<double>::infinity();
      double hi = -lo;
      cap(row, a, lo, hi);
      cap(row, b, lo, hi);
      // Where the circle meets the band's edges (and its centre line, for
      // the angle) within the leg.
      if (leg.line && row.cosine > 1e-12 && r > 1e-15) {
        for (const double offset : {edge, -edge, 0.0}) {
          const double q = (offset - n[0] * row.sine) / (row.cosine * r);
          if (std::fabs(q) > 1) continue;
          const double d = std::acos(q);
          for (const double mu : {phi + d, phi - d}) {
            const Vec3 u{row.sine, row.cosine * std::sin(mu), row.cosine * std::cos(mu)};
            if (!within_arc(a.u, b.u, n, u)) continue;
            if (offset != 0) {
              const double longitude = a.longitude + std::remainder(mu - a.raw, 2 * M_PI);
              lo = std::min(lo, longitude);
              hi = std::max(hi, longitude);
            } else if (!row.crossed) {
              row.crossed = true;
              const Vec3 along = vec::cross(n, u);
              const Vec3 meridian{row.cosine, -row.sine * std::sin(mu), -row.sine * std::cos(mu)};
              row.angle =
                  std::acos(std::min(1.0, std::fabs(vec::dot(along, meridian)))) * 180 / M_PI;
            }
          }
        }
      }
      if (!(lo <= hi)) continue;
      // The pass goes on through the leg's start while that is within reach.
      if (row.last == k - 1 && row.start >= 0 && near(row, a)) {
        row.lo = std::min(row.lo, lo);
        row.hi = std::max(row.hi, hi);
      } else {
        row.close();
        row.start = k == 0 && near(row, a) ? 0 : k + 1;
        row.lo = lo;
        row.hi = hi;
      }
      row.last = k;
    }
  }

  // A pass through the circuit's end goes on into the pass through its
  // start, a turn and the advance further on.
  const double turn = nodes.back().longitude - nodes.front().longitude;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Row& row = rows[i];
    if (row.start >= 0 && row.last == count - 1 && near(row, nodes.back()))
      row.close_into_start(turn);
    row.finish();
    table[i].coverage = nb * row.covered / (2 * M_PI);
    if (table[i].coverage > 0) table[i].angle = row.crossed ? row.angle : 90;
  }
  return table;
}

}  // namespace wyndra::bench
