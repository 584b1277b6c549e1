#pragma once

namespace wyndra {

struct Session;

// "Delete Fibre Path": takes delete_count points off the end of the path,
// going back into earlier circuits when the current one holds fewer, but
// never below the fixed point (message 501) nor below the first two points
// of circuit 1 (a circuit of a single point keeps it). The path then goes on
// from its new last point.
void friction_delete(Session& session);

// "Fix Point" makes the last point the one Delete may not pass; "Unfix
// Point" drops it.
void fix_path_point(Session& session);
void unfix_path_point(Session& session);

// "Reflections" on a mesh mandrel: mirrors the current circuit of c points
// at the symmetry plane ("SYM-X", "SYM-Y" or "SYM-Z") nearest its end and
// appends the mirror image in reverse order, giving 2c - 1 points that run
// to the plane and back. Nothing changes without a symmetry plane, on a
// single point, or when the store cannot take the points (message 12).
void reflect_path(Session& session);

}  // namespace wyndra
