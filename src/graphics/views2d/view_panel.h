#pragma once

#include <memory>

#include "platform/dialog_model.h"

namespace wyndra {

struct Session;

inline constexpr int kViewPanel = 145;

// Opens the view panel (dialog 145) beside the main window, once: nothing
// happens while it is open.
void open_view_panel(Session& session);

// Closes the view panel as its Exit does; nothing when it is not open.
void close_view_panel(Session& session);

// Dialog 145, modeless, with its procedure.
std::shared_ptr<platform::Dialog> make_view_panel(Session& session);
void view_panel_init(Session& session, platform::Dialog& dialog);
void view_panel_proc(Session& session, platform::Dialog& dialog, int id, int notification);

// Fills the three angle fields from the view direction: mode 1 takes the
// direction from the list's selection first, mode 0 the stored one.
// Directions 1 to 5 set their preset angles, 6 keeps the user's; the fields
// are enabled for 6 only.
void set_view_angle_fields(Session& session, platform::Dialog& dialog, int mode);

}  // namespace wyndra
