#pragma once

#include "base/vectors.h"
#include "path/patch_mesh.h"

namespace wyndra {

struct Session;
namespace platform {
class Dialog;
}

// Enables the first three menus, then opens the Set Friction dialog 137
// unless it is open already.
void open_friction_dialog(Session& session);

// With a stop condition (mode not 0), takes the Set Friction dialog's "Stop
// Value" edit: a number becomes stop_value as its magnitude; a text that is
// not one blanks the edit and keeps stop_value; an empty edit changes
// nothing.
void read_stop_value(Session& session, platform::Dialog& dialog, int mode);

// One text-window line on the last point of the current circuit: its number,
// wind angle, position and the path type.
void show_path_point_status(Session& session);

// The wind angle (radians, 0..pi) between a direction and the axis of the
// element's section (the mandrel axis when the element has no section), both
// taken in the element's plane; 0 for an element below 1, pi/2 when the axis
// stands within 0.99 of the element's normal.
void path_point_frame(Session& session, float& angle, const Vec3& direction, int element);

// The edge (lower node first) of the point's patch on which path point i
// lies: the patch of the point, or of the point before it when the point is
// on a free edge. false, after message 14 or 15, when there is none.
bool find_crossed_edge(Session& session, Edge& edge, int i);

}  // namespace wyndra
