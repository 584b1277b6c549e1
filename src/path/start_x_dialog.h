#pragma once

#include <array>
#include <memory>

#include "platform/dialog_model.h"

namespace wyndra {

struct Session;

inline constexpr int kStartXDialog = 169;

// Dialog 169 "Start X Position on Mandrel", modeless, with its procedure:
// the start of the first circuit by a typed axial position, a click in the
// main window's view or a mandrel radius (on a mesh mandrel a start node or a
// free start point).
std::shared_ptr<platform::Dialog> make_start_x_dialog(Session& session);

// The dialog's commands: 3 Enter X position, 4 By Mouse Click (a first press
// asks for the pick, the pick itself comes back as the same command), 5 By
// Mandrel Radius, 2 Cancel, 1134 Help.
void start_x_command(Session& session, int command);

// The world position of the click that the pick request holds: a cross of
// half_size (world units) is drawn over it with the current pen.
std::array<float, 2> cross_cursor_pick(Session& session, double half_size);

}  // namespace wyndra
