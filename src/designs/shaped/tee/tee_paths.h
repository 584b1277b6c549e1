#pragma once

#include <array>

namespace wyndra {

struct Session;

// A new circuit one band width beside the last one, on the mesh, where the
// edges of the mesh cross the cylinder of that radius about each segment of
// the path; the user picks the side by accepting the first point offered
// ("Save"). The new circuit becomes the current one and is put in order
// along the path. status 0; -1 when the band width prompt was cancelled or
// the store has no room for another circuit.
void tee_parallel_path(Session& session, int& status);

}  // namespace wyndra
