#pragma once

#include <array>

namespace wyndra {

struct Session;

// Mirrors the last circuit of the current path about the plane a x + b y +
// c z + d = 0 ((a, b, c) a unit normal) and appends the mirror image to that
// circuit, which grows from n to 2n - 1 points: the path runs to the plane
// and back. Each new point takes the mesh element of the edge it lies on.
// status 0; a circuit whose end lies off the plane is reported and mirrored
// all the same; an empty circuit or a store without room (message 12)
// changes nothing.
void T_reflect(Session& session, const std::array<double, 4>& plane, int& status);

// A new circuit one band width beside the last one, on the mesh, where the
// edges of the mesh cross the cylinder of that radius about each segment of
// the path; the user picks the side by accepting the first point offered
// ("Save"). The new circuit becomes the current one and is put in order
// along the path. status 0; -1 when the band width prompt was cancelled or
// the store has no room for another circuit.
void tee_parallel_path(Session& session, int& status);

}  // namespace wyndra
