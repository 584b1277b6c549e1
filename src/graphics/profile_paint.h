#pragma once

#include <span>
#include <vector>

#include "mandrel/mandrel_state.h"

namespace wyndra {

struct Session;

// The label of each drawing point of an expanded profile: the number of the
// last profile row (taken from row 1 while its X does not pass the point's)
// at the point's X, 0 for points the expansion inserted.
std::vector<int> profile_point_labels(std::span<const ProfileRow> rows, int row_count,
                                      std::span<const XrPoint> points);

// The paint of display mode 1: the X,R mandrel profile in red, mirrored
// about the axis with its station lines, and the envelope in blue, framed by
// set_profile_view. Faults found while expanding the profile are written to
// the text window once for each change of the tables, never as boxes.
void paint_profile_view(Session& session);

// The main window's paint by display_mode, from the background: 1 the
// profile view, 2 the mesh view and 4 the winding animation while the 3D
// window is off; any other value leaves the background. A drawing that has
// one of its questions open is left as it stands.
void paint_display_mode(Session& session);

}  // namespace wyndra
