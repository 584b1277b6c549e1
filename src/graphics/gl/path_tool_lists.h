#pragma once

#include <memory>

#include "base/vectors.h"
#include "platform/dialog_model.h"

namespace wyndra {

struct Session;

// The 3D window's part of the path tools, reached through the session's
// higher-layer table.

// "Fibre Path" compiled anew from the current circuit, then a paint; nothing
// while the 3D window is not open.
void path_tool_fibre_path_list(Session& session);

// "Start Data" (green, width 1, shown, turning with the mandrel): a shaft of
// radius 5 from the point 40 along the unit direction, then a cone from
// radius 10 to 0 over the next 10; then a paint.
void path_tool_start_data_list(Session& session, const Vec3& point, const Vec3& direction);

// The pick of a point: the 3D window pauses (its pick mode) and hands the
// next double-clicked point to the receiver as a click on `command`.
void path_tool_point_pick(Session& session, std::shared_ptr<platform::Dialog> receiver,
                          int command);

// The point picked last; the 3D window returns to its normal mode.
bool path_tool_picked_point(Session& session, Vec3& point);

}  // namespace wyndra
