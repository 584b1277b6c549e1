#pragma once

#include <array>
#include <span>

#include "base/vectors.h"

namespace wyndra {

class FileSave;

// The cards of the Nastran bulk data deck, one line each (large-field cards
// two or three), written in their fixed columns.
void write_mat8_card(FileSave& deck);
// Grid id at the point, with the number its continuation markers carry.
void write_grid_card(FileSave& deck, int id, const Vec3& point, int marker);
// CQUAD4 for four nodes, CTRIA3 for three; the element's own id names its
// material coordinate system.
void write_shell_card(FileSave& deck, int id, int pid, std::span<const int> nodes);
void write_bar_card(FileSave& deck, int id, int pid, int grid_a, int grid_b);
// CORD2R id in the basic system: origin A = 0, z axis through B, x-z plane
// through C.
void write_coordinate_card(FileSave& deck, int id, const Vec3& b, const Vec3& c);
void write_pcomp_card(FileSave& deck, int pid);
// One line of two plies of the material and thickness, at the two angles.
void write_ply_pair(FileSave& deck, int matl_no, float thickness, float angle, float second_angle);

}  // namespace wyndra
