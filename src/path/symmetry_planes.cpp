/*
 * Reads up to three symmetry planes from header variables, finds the one nearest a point and names
 * it, the axis index linking the steps.
 */
#include "path/symmetry_planes.h"

#include <cmath>

#include "base/header_variables.h"

namespace wyndra {

SymmetryPlanes read_symmetry_planes(const Session& session) {
  SymmetryPlanes planes;
  static constexpr std::array<const char*, 3> kKeys{"SYM-X", "SYM-Y", "SYM-Z"};
  for (std::size_t axis = 0; axis < 3; ++axis) {
    int status = 0;
    double value = 0.0;
    get_reapay_var(session, kKeys[axis], status, value);
    // A NaN or infinite value would spoil the distance comparisons, so it counts as undefined.
    planes.present[axis] = status == 0 && std::isfinite(value);
    if (planes.present[axis]) planes.value[axis] = value;
  }
  return planes;
}

int nearest_symmetry_plane(const SymmetryPlanes& planes, const Vec3& p) {
  int nearest = -1;
  double best = 0.0;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    if (!planes.present[axis]) continue;
    const double distance = std::abs(p[axis] - planes.value[axis]);
    // The first defined plane enters at any distance; distances 2, 2, 1 give axis 2.
    if (nearest < 0 || distance < best) {
      nearest = static_cast<int>(axis);
      best = distance;
    }
  }
  return nearest;
}

std::string symmetry_set_text(int axis) {
  static constexpr std::array<const char*, 3> kTexts{"X  symmetry Set", "Y  symmetry Set",
                                                     "Z  symmetry Set"};
  // Any index outside 0 to 2 gets the fallback.
  return axis >= 0 && axis < 3 ? kTexts[static_cast<std::size_t>(axis)] : "No symmetry Set";
}

}  // namespace wyndra
