#pragma once

// A spar winding as written: the section mandrel file read back as the
// solid it describes, and the payout cut into its end turns and passes.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "../../support/numbers.h"
#include "../../support/text_lines.h"
#include "base/written_digits.h"

namespace wyndra::testing {

using Outline = std::vector<std::array<double, 2>>;

// A section mandrel of a circle (and its envelope, twice as wide) of the
// given points, numbered in the sense of growing theta (+z towards +y) or
// against it.
inline std::string circle_mandrel(double radius, int sense, int points = 36) {
  std::string text = "SECTION   (WYNDRA SPAR)\n     1\n     2\n" + std::to_string(points) + "\n";
  char line[120];
  for (double r : {radius, 2 * radius}) {
    for (int i = 0; i < points; ++i) {
      const double t = sense * 2 * M_PI * i / points;
      std::snprintf(line, sizeof line, "%6d  0.0  ", i + 1);
      text += line + fixed(r * std::sin(t), 9) + "  " + fixed(r * std::cos(t), 9) + "\n";
    }
  }
  return text;
}

// Half the last of `digits` significant digits of v: how far the value
// written may lie from v.
using ::wyndra::half_last_digit;

// Whether (y, z) lies inside the closed polygon: an Outline, or anything
// with size() and [k] giving its k-th point.
template <class Polygon>
bool inside_polygon(const Polygon& o, double y, double z) {
  bool in = false;
  for (std::size_t i = 0, j = o.size() - 1; i < o.size(); j = i++) {
    const std::array<double, 2> p = o[i], q = o[j];
    if ((p[1] > z) != (q[1] > z) && y < (q[0] - p[0]) * (z - p[1]) / (q[1] - p[1]) + p[0]) in = !in;
  }
  return in;
}
inline bool inside_outline(const Outline& o, double y, double z) {
  return inside_polygon(o, y, z);
}

// Distance of (y, z) from the polygon's edges.
template <class Polygon>
double off_polygon(const Polygon& o, double y, double z) {
  double best = 1e300;
  for (std::size_t i = 0; i < o.size(); ++i) {
    const std::array<double, 2> a = o[i], b = o[(i + 1) % o.size()];
    const double dy = b[0] - a[0];
    const double dz = b[1] - a[1];
    const double t =
        std::clamp(((y - a[0]) * dy + (z - a[1]) * dz) / (dy * dy + dz * dz), 0.0, 1.0);
    best = std::min(best, std::hypot(y - a[0] - t * dy, z - a[1] - t * dz));
  }
  return best;
}
inline double off_outline(const Outline& o, double y, double z) {
  return off_polygon(o, y, z);
}

// The solid a section mandrel file describes: its sections in order along
// X, each face between two sections ruled straight from node to node.
struct WrittenMandrel {
  struct Section {
    double x = 0;
    Outline outline;
  };
  std::vector<Section> sections;

  static WrittenMandrel read(const std::string& text) {
    WrittenMandrel m;
    const auto lines = text_lines(text);
    if (lines.size() < 4) return m;
    const int count = std::stoi(lines[2]);
    const int points = std::stoi(lines[3]);
    std::size_t at = 4;
    for (int s = 0; s < count; ++s) {
      Section section;
      for (int k = 0; k < points && at < lines.size(); ++k, ++at) {
        std::istringstream in(lines[at]);
        std::string number, x, y, z;
        in >> number >> x >> y >> z;
        section.x = read_double(x);
        section.outline.push_back({read_double(y), read_double(z)});
      }
      m.sections.push_back(section);
    }
    std::stable_sort(m.sections.begin(), m.sections.end(),
                     [](const Section& a, const Section& b) { return a.x < b.x; });
    return m;
  }

  // How deep (y, z) at x lies inside the solid, measured across the axis
  // in its cross-section there; 0 or less outside it.
  // The checks ask this of every written point and of many points along
  // each free span, so it finds the faces by bisection and makes no copy of
  // the cut.
  double depth(double x, double y, double z) const {
    if (sections.size() < 2) return 0;
    // The faces from the section before x (or at it) to that after x (or at it).
    const auto at_or_after = std::lower_bound(sections.begin(), sections.end(), x,
                                              [](const Section& s, double v) { return s.x < v; });
    const auto after = std::upper_bound(sections.begin(), sections.end(), x,
                                        [](double v, const Section& s) { return v < s.x; });
    const std::size_t first = at_or_after == sections.begin()
                                  ? 0
                                  : static_cast<std::size_t>(at_or_after - sections.begin()) - 1;
    const std::size_t last =
        std::min(static_cast<std::size_t>(after - sections.begin()), sections.size() - 1);
    double deepest = 0;
    for (std::size_t i = first; i < last; ++i) {
      const Section& a = sections[i];
      const Section& b = sections[i + 1];
      if (x < a.x || x > b.x || b.x <= a.x) continue;
      const Cut cut{a.outline, b.outline, (x - a.x) / (b.x - a.x)};
      if (inside_polygon(cut, y, z)) deepest = std::max(deepest, off_polygon(cut, y, z));
    }
    return deepest;
  }
  // The cross-section of the face between two sections, a fraction f of the
  // way from the first.
  struct Cut {
    const Outline& a;
    const Outline& b;
    double f;
    std::size_t size() const { return a.size(); }
    std::array<double, 2> operator[](std::size_t k) const {
      return {a[k][0] + f * (b[k][0] - a[k][0]), a[k][1] + f * (b[k][1] - a[k][1])};
    }
  };
  // Whether a point written with `digits` significant digits in each
  // coordinate lies inside the solid, wherever within its last digit it
  // was: every corner of the box of its rounding inside.
  bool inside_as_written(double x, double y, double z, int digits) const {
    return corners_inside(x, y, z, digits) == 8;
  }
  // Whether such a point lies on the solid's surface as far as its digits
  // tell, or within `reach` of it: the box of its rounding, grown by
  // `reach`, holds points both inside the solid and out.
  bool on_as_written(double x, double y, double z, int digits, double reach = 0) const {
    const int inside = corners_inside(x, y, z, digits, reach);
    return inside > 0 && inside < 8;
  }
  int corners_inside(double x, double y, double z, int digits, double reach = 0) const {
    const double hx = half_last_digit(x, digits) + reach, hy = half_last_digit(y, digits) + reach,
                 hz = half_last_digit(z, digits) + reach;
    int inside = 0;
    for (int c = 0; c < 8; ++c)
      if (depth(x + (c & 1 ? hx : -hx), y + (c & 2 ? hy : -hy), z + (c & 4 ? hz : -hz)) > 0)
        ++inside;
    return inside;
  }
  double first_x() const { return sections.empty() ? 0 : sections.front().x; }
  double last_x() const { return sections.empty() ? 0 : sections.back().x; }
};

using Point3 = std::array<double, 3>;

// How far round the spar axis (radians) a point written with `digits`
// significant digits in each coordinate may lie from where it was: half
// its last digit in y and in z, each turned into an angle.
inline double polar_rounding(double y, double z, int digits) {
  const double r2 = y * y + z * z;
  return r2 > 0 ? (half_last_digit(y, digits) * std::fabs(z) +
                   half_last_digit(z, digits) * std::fabs(y)) /
                      r2
                : M_PI;
}

// Whether an eye (y, z) stands round the axis where the eye before it
// (by, bz) stood, as far as the five digits of their records tell: an eye
// held at the angle of the one before, and moved on by what its own digits
// may take away.
inline bool holds_angle_of(double by, double bz, double y, double z) {
  constexpr int kEyeDigits = 5;
  const double turned = std::remainder(std::atan2(y, z) - std::atan2(by, bz), 2 * M_PI);
  return std::fabs(turned) <=
         4 * polar_rounding(y, z, kEyeDigits) + polar_rounding(by, bz, kEyeDigits);
}

// The records of a spar payout from its direction lock on, cut at its feed
// records into the end turns and the passes, which alternate from a turn on:
// for each record its fibre point, direction and eye.
struct Stretch {
  std::vector<Point3> fibre;
  std::vector<Point3> direction;
  std::vector<Point3> eye;
};
inline std::vector<Stretch> spar_turns_and_passes(const std::string& pay) {
  std::vector<Stretch> runs;
  const auto lines = text_lines(pay);
  std::size_t i = 0;
  while (i < lines.size() && !lines[i].starts_with("ANR121") && !lines[i].starts_with("ANR131"))
    ++i;
  for (++i; i < lines.size(); ++i) {
    if (lines[i].starts_with("ANR04")) {
      runs.emplace_back();
    } else if (!lines[i].starts_with("ANR") && !runs.empty() && i + 1 < lines.size()) {
      std::istringstream first(lines[i]);
      std::istringstream second(lines[++i]);
      std::string v[9];
      for (auto& word : v) first >> word;
      std::string e[3];
      for (auto& word : e) second >> word;
      runs.back().fibre.push_back({read_double(v[0]), read_double(v[1]), read_double(v[2])});
      runs.back().direction.push_back({read_double(v[3]), read_double(v[4]), read_double(v[5])});
      runs.back().eye.push_back({read_double(e[0]), read_double(e[1]), read_double(e[2])});
    }
  }
  return runs;
}

}  // namespace wyndra::testing
