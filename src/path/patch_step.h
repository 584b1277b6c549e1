#pragma once

#include <array>

#include "base/vectors.h"
#include "path/patch_mesh.h"

namespace wyndra {

struct Session;

// One step across a patch: from P, inside the patch with node slots corners,
// to the point Q where the plane through P with normal a x b leaves it. The
// entry edge is skipped; the first other edge that the plane cuts between its
// nodes is the exit edge, which replaces edge (lower node first). A cut
// exactly at an edge's end is moved just inside it, with a log line.
// Returns false, after message 13, when no edge is cut: edge and Q are then
// unchanged.
bool FIBPNT(Session& session, Edge& edge, const Vec3& a, const Vec3& b,
            const std::array<int, 4>& corners, const Vec3& P, Vec3& Q);

}  // namespace wyndra
