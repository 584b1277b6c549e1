#pragma once

#include <array>
#include <string>

#include "base/vectors.h"

namespace wyndra {

struct Session;

// The symmetry planes X, Y, Z = value that the payout header variables
// "SYM-X", "SYM-Y" and "SYM-Z" define.
struct SymmetryPlanes {
  std::array<bool, 3> present{};
  Vec3 value{};
  bool any() const { return present[0] || present[1] || present[2]; }
};

SymmetryPlanes read_symmetry_planes(const Session& session);

// The axis (0 X, 1 Y, 2 Z) of the defined plane nearest to p along its own
// axis, the earlier axis on equal distances; -1 when none is defined.
int nearest_symmetry_plane(const SymmetryPlanes& planes, const Vec3& p);

// "X  symmetry Set", "Y  symmetry Set", "Z  symmetry Set", or "No symmetry
// Set" for -1: the 15-character line that names the plane taken.
std::string symmetry_set_text(int axis);

}  // namespace wyndra
