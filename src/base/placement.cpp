#include "base/placement.h"

#include <cmath>

namespace wyndra {
namespace {

// m = r * m, both stored column by column.
void multiply_left(Mat3& m, const Mat3& r) {
  Mat3 out{};
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 3; ++row) {
      double sum = 0.0;
      for (int k = 0; k < 3; ++k)
        sum += r[static_cast<std::size_t>(k * 3 + row)] * m[static_cast<std::size_t>(col * 3 + k)];
      out[static_cast<std::size_t>(col * 3 + row)] = sum;
    }
  m = out;
}

// The rotation by angle a about axis 0 (x), 1 (y) or 2 (z), column by column.
Mat3 axis_rotation(int axis, double a) {
  const double c = std::cos(a);
  const double s = std::sin(a);
  switch (axis) {
    case 0:
      return {1, 0, 0, 0, c, s, 0, -s, c};
    case 1:
      return {c, 0, -s, 0, 1, 0, s, 0, c};
    default:
      return {c, s, 0, -s, c, 0, 0, 0, 1};
  }
}

}  // namespace

void frm_dca(Mat3& m, const Vec3& angles, int mode) {
  if (mode != 2) m = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int axis = 0; axis < 3; ++axis) {
    const double a = angles[static_cast<std::size_t>(axis)];
    if (a != 0.0) multiply_left(m, axis_rotation(axis, a));
  }
}

}  // namespace wyndra
