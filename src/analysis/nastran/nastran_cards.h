#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/vectors.h"

namespace wyndra {

class FileSave;

// The cards of the Nastran bulk data deck, one line each (large-field cards
// two or three), written in their fixed columns.
// An orthotropic material in N, kg and mm.
struct Mat8Values {
  double e1 = 38600.0, e2 = 8270.0, nu12 = 0.26;
  double g12 = 4140.0, g1z = 4140.0, g2z = 4140.0, rho = 1.8e-6;
};
void write_mat8_card(FileSave& deck, int id, const Mat8Values& v);
// An isotropic material for the bars: modulus, Poisson's ratio and density.
void write_mat1_card(FileSave& deck, int id, double e, double nu, double rho);
// The continuation marker of number n: the prefix and n in `digits` digits
// while it has no more, past them a capital letter and digits of base 36,
// so that no two numbers share a marker and none overflows its field.
// nullopt for a number past what the field can mark (for six digits past
// 1,573,120,575) or below 0.
std::optional<std::string> continuation_marker(std::string_view prefix, long long n, int digits);
// The largest number continuation_marker marks in so many digits.
long long largest_marked(int digits);
// Grid id at the point, with the number its continuation markers carry
// (one that continuation_marker marks in six digits).
void write_grid_card(FileSave& deck, int id, const Vec3& point, long long marker);
// The point as a GRID card holds it: its coordinates rounded to the card's
// six digits and read back.
Vec3 grid_point_as_written(const Vec3& point);
// CQUAD4 for four nodes, CTRIA3 for three; the element's own id names its
// material coordinate system.
void write_shell_card(FileSave& deck, int id, int pid, std::span<const int> nodes);
// A bar from grid A to grid B whose element y axis lies in the plane of
// the bar and the orientation vector.
void write_bar_card(FileSave& deck, int id, int pid, int grid_a, int grid_b,
                    const Vec3& orientation);
// The bars' property: their material and cross-section area.
void write_pbar_card(FileSave& deck, int pid, int mid, double area);
// CORD2R id in the basic system: origin A = 0, z axis through B, x-z plane
// through C.
void write_coordinate_card(FileSave& deck, int id, const Vec3& b, const Vec3& c);
void write_pcomp_card(FileSave& deck, int pid);
// One line of two plies of the material and thickness, at the two angles.
void write_ply_pair(FileSave& deck, int matl_no, float thickness, float angle, float second_angle);
// A line of one ply.
void write_ply(FileSave& deck, int matl_no, float thickness, float angle);

}  // namespace wyndra
