#pragma once

#include <array>
#include <span>

#include "platform/canvas.h"

namespace wyndra {

struct Session;

// Frames the current X,R mandrel and its envelope in the main window, sets
// the mapping and draws the axis line. status 0, or -1 when there is neither
// a profile nor an envelope or the view has no size to show them in (nothing
// is set up or drawn then).
void set_profile_view(Session& session, std::array<double, 2>& x_window,
                      std::array<double, 2>& y_window, int& status);

// Draws an X,R profile of count points, each taking stride reals (2 or 4)
// of which the first two are X and R: the profile line, its mirror below the
// axis when mirror is 1, the station lines to the axis (or across it when
// mirrored) when radial is 1, and the point numbers when labels is 1 (from
// label_map, or 1, 2, ... when its first entry is -1; below 1 no label).
// Another stride is a caller's error that ends the run.
void DRWPNT(Session& session, int mirror, int labels, int radial, platform::Colour pen_colour,
            platform::Colour text_colour, std::span<const float> points, int count, int stride,
            std::span<const int> label_map);

}  // namespace wyndra
