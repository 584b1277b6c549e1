#pragma once

namespace wyndra {

struct Session;

// Thins the paths on a patch mesh: walking each circuit of three points or
// more from its second to its next-to-last point, the distance from the
// preceding stored point adds to a running length; a point reached while it
// is below skip is excluded (element made negative), and one reached at or
// past it, or one already excluded, starts the length again. The length
// starts at 0 in each circuit, or with carry only once and runs on from one
// circuit into the next (the payout's filter). Returns the number of points
// excluded.
int exclude_within_skip_distance(Session& session, double skip, bool carry);

}  // namespace wyndra
