#pragma once

#include <array>
#include <string>
#include <vector>

namespace wyndra {

class RecordReader;
struct ParReadFault;

// The values of a cam parameter file ("cam01", read only).
struct CamValues {
  std::array<double, 2> centre1{};
  double radius1 = 0;
  std::array<double, 2> centre2{};
  double radius2 = 0;
  double length = 0;    // L
  double centre_x = 0;  // Xc
  double clearance = 0;
  int points_per_rev = 0;
  float band_width = 0;
  int direction = 1;
};

// Why a cam parameter file was not read: its tag, or a value (then named
// by the read's fault).
enum class CamFileFault { none, wrong_tag, unreadable, unreadable_value };

// Reads the thirteen records of a cam parameter file, one list-directed
// value each: the tag (its first five characters, lower-cased, "cam01"),
// then the values in the order of CamValues. A short file, an unreadable
// value or a wrong tag is refused; fault then names the value's field and
// record.
CamFileFault read_cam_file(RecordReader& channel, CamValues& values, ParReadFault& fault);

// Payout points a hoop may have; more is a mistyped count.
inline constexpr int kCamMostPoints = 1000000;

// The first value check that fails, in the order the values are checked
// (radii, band width, clearance, length, points per revolution), as its
// message; then a value that is not finite or whose outline, envelope or
// mandrel ends would not fit the mandrel file's records, named; empty when
// all pass.
std::string cam_value_fault(const CamValues& values);

// The start angle and positive span (radians) of the arc between two points
// p1 and p2 of a circle (at angles theta1 and theta2 about its centre) that
// faces away from the point m: the arc on the outline's outside when m lies
// within it. The arc runs counter-clockwise from start.
void cam_angle_span(double& start, double& span, const std::array<double, 2>& m,
                    const std::array<double, 2>& p1, const std::array<double, 2>& p2, double theta1,
                    double theta2);

inline constexpr int kCamArcPoints = 20;
inline constexpr int kCamOutlinePoints = 2 * kCamArcPoints;

// The cam section: the outer arc of the larger circle, then that of the
// smaller, twenty points each, counter-clockwise, joined by the two outer
// tangents; and the same points moved out from their centres by the
// clearance. false when the circles cannot make a cam (a radius below
// 0.001, centres closer than 0.001, one circle within the other).
struct CamOutline {
  std::array<std::array<double, 2>, kCamOutlinePoints> point{};
  std::array<std::array<double, 2>, kCamOutlinePoints> envelope{};
};
bool cam_outline(const CamValues& values, CamOutline& outline);

}  // namespace wyndra
