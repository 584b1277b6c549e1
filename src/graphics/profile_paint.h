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

// Paints the X,R mandrel profile and the envelope in the main window.
void paint_profiles(Session& session);

}  // namespace wyndra
