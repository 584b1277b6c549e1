#pragma once

#include <array>

#include "base/vectors.h"

namespace wyndra {

struct Session;

// The rotation of the 2D views from the three view angles (radians): a
// point is turned first about X, then Y, then Z, about fixed axes; stored
// column by column in single precision.
std::array<float, 9> view_rotation_2d(const std::array<float, 3>& angles);

// view_matrix_2d from view_angles.
void set_view_matrix(Session& session);

// Screen x, screen y and depth (toward the viewer) of a world point under
// view_matrix_2d, in single precision.
struct ViewPoint {
  float x = 0;
  float y = 0;
  float depth = 0;
};
ViewPoint project(const Session& session, const Vec3& p);

// The outward normal of mesh element e (|e|, a number above 32000 taken as
// 1): the unit cross product of the edges from the first node to the second
// and to the fourth (the third for a triangle). On an X,R mandrel a normal
// within 0.01 of the axis becomes (+-1, 0, 0).
Vec3 element_normal(Session& session, int element);

// Mandrel node n as the point database gives it.
Vec3 mandrel_node(Session& session, int n);

// Whether an X lies between the two X clip planes (either one included).
bool between_clip_planes(const Session& session, double x);

// A line between two world points, projected, in the pen selected.
void draw_view_line(Session& session, const Vec3& a, const Vec3& b);

}  // namespace wyndra
