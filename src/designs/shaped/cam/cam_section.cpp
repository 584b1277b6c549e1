/*
 * Reads and checks the values of a cam made of two circles and computes its cross-section. The
 * outline is the two outer arcs joined by the circles' common outer tangents, and the envelope is
 * the same shape with both radii enlarged by the clearance. The reader reports tag and number
 * faults, the value check then covers signs, counts and record widths, and the outline routine
 * refuses circles that have no pair of outer tangents.
 */
#include "designs/shaped/cam/cam_section.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "base/edit_format.h"
#include "base/record_reader.h"
#include "designs/axisymmetric/framework/design_values.h"
#include "mandrel/list_reader.h"

namespace wyndra {
namespace {

constexpr double kTwoPi = 6.283185307179586;
// Smallest radius, centre distance and margin against one circle lying inside the other that
// cam_outline accepts.
constexpr double kSmallest = 0.001;

using Point = std::array<double, 2>;

Point on_circle(const Point& c, double r, double angle) {
  return {c[0] + r * std::cos(angle), c[1] + r * std::sin(angle)};
}

// Whether a coordinate is finite and fits the mandrel file's point records
// (F11.4) rather than turning to asterisks there.
bool fits_record(double value) {
  // Eleven characters with four decimals hold 999999.0000 but not 1000000.0000, and -99999.0000
  // but not -100000.0000.
  if (!std::isfinite(value)) return false;
  const auto text = format_real("(F11.4)", value);
  return text && text->find('*') == std::string::npos;
}

// Testing the square around the circle covers every point on it, whichever arc the outline ends up
// using.
bool box_fits(const Point& centre, double reach) {
  return fits_record(centre[0] - reach) && fits_record(centre[0] + reach) &&
         fits_record(centre[1] - reach) && fits_record(centre[1] + reach);
}

// The first value whose results would not fit their records, as its message.
std::string range_fault(const CamValues& v) {
  // Neither value is tested against a record width here, so a non-finite one has to be caught by
  // itself.
  if (!std::isfinite(v.band_width)) return "error - BWID out of range";
  if (!std::isfinite(v.clearance)) return "error - clearance out of range";
  const struct {
    const Point& centre;
    double radius;
    const char* name;
  } circles[] = {{v.centre1, v.radius1, "1"}, {v.centre2, v.radius2, "2"}};
  for (const auto& c : circles) {
    const std::string name = c.name;
    if (!fits_record(c.centre[0]))
      return "error - centre " + name + " first coordinate out of range";
    if (!fits_record(c.centre[1]))
      return "error - centre " + name + " second coordinate out of range";
    if (!box_fits(c.centre, c.radius)) return "error - radius " + name + " out of range";
  }
  // The envelope lies in the same space as the outline.
  for (const auto& c : circles)
    if (!box_fits(c.centre, c.radius + v.clearance)) return "error - clearance out of range";
  if (!fits_record(v.centre_x)) return "error - axial centre out of range";
  if (!fits_record(v.centre_x - v.length / 2) || !fits_record(v.centre_x + v.length / 2))
    return "error - mandrel length out of range";
  return {};
}

}  // namespace

CamFileFault read_cam_file(RecordReader& channel, CamValues& v, ParReadFault& fault) {
  ListReader in(channel);
  std::string tag;
  if (in.read_word(tag, 80) != kReadOk) return CamFileFault::unreadable;
  std::string head = tag.substr(0, 5);
  for (char& ch : head) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // Each value read alone, the first that does not read named by its field.
  bool read = true;
  const auto next = [&](ListTarget target, bool real, const char* name) {
    // After the first failure the remaining calls do nothing, so fault keeps describing the first
    // bad value.
    if (read) read = read_par_record(in, {target}, real, fault, 0, name);
  };
  next(v.centre1[0], true, "Centre 1 first coordinate");
  next(v.centre1[1], true, "Centre 1 second coordinate");
  next(v.radius1, true, "Radius 1");
  next(v.centre2[0], true, "Centre 2 first coordinate");
  next(v.centre2[1], true, "Centre 2 second coordinate");
  next(v.radius2, true, "Radius 2");
  next(v.length, true, "Mandrel length");
  next(v.centre_x, true, "Axial centre");
  next(v.clearance, true, "Clearance");
  next(v.points_per_rev, false, "Payout points per revolution");
  next(v.band_width, true, "Band width");
  next(v.direction, false, "Rotation direction");
  // The tag is judged after the values have been tried, so a file of another kind gives wrong_tag
  // even when its numbers fail too. Only five characters count, in either case, so "CAM01" and
  // "cam01x" both pass.
  if (head != "cam01") return CamFileFault::wrong_tag;
  if (!read) return CamFileFault::unreadable_value;
  // Any other direction is quietly taken as 1 instead of being refused.
  if (v.direction != 1 && v.direction != -1) v.direction = 1;
  return CamFileFault::none;
}

std::string cam_value_fault(const CamValues& v) {
  // Written as a negated comparison so that a NaN, which compares false with everything, is
  // refused as well.
  if (!(v.radius1 > 0) || !(v.radius2 > 0)) return "error - radius <= 0";
  if (!(v.band_width > 0)) return "error - BWID <= 0";
  if (!(v.clearance > 0)) return "error - clearance <= 0";
  if (!(v.length > 0)) return "error - mandrel length <= 0";
  if (v.points_per_rev < 20) return "error -n_paypt_per_rev < 20";
  if (v.points_per_rev > kCamMostPoints) return "error -n_paypt_per_rev > 1000000";
  // Comes last because the width checks assume positive radii, clearance and length.
  return range_fault(v);
}

// Picks, of the two arcs between p1 and p2, the one on the far side of the circle from m. The
// result always runs counter-clockwise from start by a positive or zero span, and the two possible
// spans add up to a full turn.
void cam_angle_span(double& start, double& span, const Point& m, const Point& p1, const Point& p2,
                    double theta1, double theta2) {
  // The counter-clockwise arc from p1 to p2, and the other one from p2 to p1.
  double forward = theta2 - theta1;
  while (forward < 0) forward += kTwoPi;
  while (forward >= kTwoPi) forward -= kTwoPi;
  // The centre of the circle through p1 and p2 at those angles.
  const double chord = std::hypot(p2[0] - p1[0], p2[1] - p1[1]);
  // The chord between the same two angles on a circle of radius 1; dividing the real chord by it
  // gives the radius. Equal angles give 0, and the radius is then taken as 0 to avoid the
  // division.
  const double unit_chord =
      std::hypot(std::cos(theta2) - std::cos(theta1), std::sin(theta2) - std::sin(theta1));
  const double r = unit_chord > 0 ? chord / unit_chord : 0;
  const Point c{p1[0] - r * std::cos(theta1), p1[1] - r * std::sin(theta1)};
  // The outer arc is the one whose middle points away from m.
  const double middle = theta1 + forward / 2;
  // Dot product of the arc's middle direction with the vector from m to the centre; it is negative
  // when the arc bulges towards m.
  const double outward = std::cos(middle) * (c[0] - m[0]) + std::sin(middle) * (c[1] - m[1]);
  if (outward >= 0) {
    start = theta1;
    span = forward;
  } else {
    start = theta2;
    span = kTwoPi - forward;
  }
}

// Fills both point tables, the larger circle's arc first and then the smaller one's, and returns
// false before touching outline when the circles do not suit.
bool cam_outline(const CamValues& v, CamOutline& outline) {
  Point cb = v.centre1;
  double rb = v.radius1;
  Point cs = v.centre2;
  double rs = v.radius2;
  if (rb < kSmallest || rs < kSmallest) return false;
  const double d = std::hypot(cs[0] - cb[0], cs[1] - cb[1]);
  // Outer tangents need the centres further apart than the difference of the radii; otherwise one
  // circle lies inside the other. This also keeps the division by d below valid.
  if (d < kSmallest || d - std::fabs(rs - rb) < kSmallest) return false;
  // From here cb and rb belong to the larger circle, so e and a are never negative.
  if (rs > rb) {
    std::swap(cb, cs);
    std::swap(rb, rs);
  }
  // The outer tangents touch both circles where their common unit normal u
  // satisfies u . (cs - cb) = rb - rs; equal radii give the two normals of
  // the centre line.
  const double e = rb - rs;
  const Point along{(cs[0] - cb[0]) / d, (cs[1] - cb[1]) / d};
  const Point across{-along[1], along[0]};
  const double a = e / d;
  // The clamp keeps rounding from putting a negative number under the root.
  const double b = std::sqrt(std::max(0.0, 1 - a * a));
  if (b == 0) return false;
  const std::array<Point, 2> u{{{a * along[0] + b * across[0], a * along[1] + b * across[1]},
                                {a * along[0] - b * across[0], a * along[1] - b * across[1]}}};
  // Radii 2 at (0, 0) and 1 at (4, 0) give a = 0.25 and angles of about 1.318 and -1.318. The
  // larger circle then gets a span of about 3.647 and the smaller one 2.636, together a full turn.
  const std::array<double, 2> theta{std::atan2(u[0][1], u[0][0]), std::atan2(u[1][1], u[1][0])};
  const Point m{(cb[0] + cs[0]) / 2, (cb[1] + cs[1]) / 2};

  struct Circle {
    Point centre;
    double radius;
  };
  const Circle circles[2] = {{cb, rb}, {cs, rs}};
  for (std::size_t k = 0; k < 2; ++k) {
    const Circle& circle = circles[k];
    double start = 0;
    double span = 0;
    // Both circles share the tangent normals, so the same two angles mark the contact points on
    // each, and on the envelope too.
    cam_angle_span(start, span, m, on_circle(circle.centre, circle.radius, theta[0]),
                   on_circle(circle.centre, circle.radius, theta[1]), theta[0], theta[1]);
    for (int i = 0; i < kCamArcPoints; ++i) {
      // Dividing by one less than the point count puts the first and last points exactly on the
      // tangent contacts, leaving the straight flanks to the gap between the two blocks.
      const double phi = start + i * span / (kCamArcPoints - 1);
      const auto at = k * kCamArcPoints + static_cast<std::size_t>(i);
      outline.point[at] = on_circle(circle.centre, circle.radius, phi);
      outline.envelope[at] = on_circle(circle.centre, circle.radius + v.clearance, phi);
    }
  }
  return true;
}

}  // namespace wyndra
