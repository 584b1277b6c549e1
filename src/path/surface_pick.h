#pragma once

#include <cstdint>

#include "base/vectors.h"

namespace wyndra {

struct Session;

// Marks mesh node n in the main window's 2D view: a square marker of the
// colour, (x max - x min) / 250 of the view window in half-size, at the
// node's view position; status 1. A node outside the view window gives a
// beep and message 106 instead, status -3.
void id_node_marker(Session& session, std::uint32_t colour, int node, int& status);

// Projects a point onto the patch mesh. status 0 when a patch holds the
// projection: out is the projection and element its patch (the first in
// table order, those round the nearest node first); a projection more than
// 5.0 from the point is still taken, with "(Point not close to mandrel
// surface". status -1 when no patch holds it: out is the point, element 0,
// and "(Point not on mandrel surface".
void snap_to_patch_surface(Session& session, Vec3& out, int& element, const Vec3& point,
                           int& status);

// 1 when p lies inside triangle a b c or on its border, within a tolerance
// of 1e-6 on the products of the cross products' components; else 0.
int point_in_triangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c);

}  // namespace wyndra
