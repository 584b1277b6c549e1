/*
 * Walks a closed outline at equal arc-length steps, interpolating position and taking direction
 * from the segment reached.
 */
#include "designs/shaped/cam/cam_hoop.h"

#include "base/vector_math.h"

namespace wyndra {

std::vector<HoopPoint> cam_hoop(const ProfileTable& outline, int rows, double perimeter, double x,
                                int count) {
  std::vector<HoopPoint> hoop;
  const auto row = [&](int k) -> const ProfileRow& {
    return outline[static_cast<std::size_t>(k - 1)];
  };
  for (int i = 1; i <= count + 1; ++i) {
    double s = (i - 1) * perimeter / count;
    // The last step wraps to 0 and so repeats the first point: perimeter 100 and count 4 give 0,
    // 25, 50, 75, 0.
    if (s >= perimeter) s -= perimeter;
    // Starting at 2 keeps row k - 1 valid at s = 0.
    int k = 2;
    while (k < rows + 1 && row(k).extra_points < s) ++k;
    const ProfileRow& a = row(k - 1);
    const ProfileRow& b = row(k);
    const double arc = b.extra_points - a.extra_points;
    const double t = arc > 0 ? (s - a.extra_points) / arc : 0;
    const Vec3 point{x, a.x + t * (b.x - a.x), a.r + t * (b.r - a.r)};
    const Vec3 tangent =
        vec::unit({0, static_cast<double>(b.x - a.x), static_cast<double>(b.r - a.r)});
    hoop.push_back({point, tangent, vec::cross({1, 0, 0}, tangent)});
  }
  return hoop;
}

}  // namespace wyndra
