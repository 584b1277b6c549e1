#pragma once

#include <vector>

#include "analysis/nastran/thickness_table.h"

namespace wyndra {

struct Session;

inline constexpr int kMaxThicknessTables = 100;

// The thickness tables of the export's laminate, in the order chosen: from a
// list file of names when the user asks for one (and it can be read), else
// picked one at a time until Cancel; at most kMaxThicknessTables. Each name
// becomes the current thickness file name. A name that is not a bare name
// is left out; a table that cannot be read still takes its place in the
// order and gives no plies.
std::vector<ThicknessTable> choose_thickness_tables(Session& session);

}  // namespace wyndra
