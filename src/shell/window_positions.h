#pragma once

#include "platform/geometry.h"

namespace wyndra {

struct Session;

// The default place of a window from the screen size: mode 0 the main window
// (26 % to 99 % of the width), mode 1 the text window (the left quarter).
// Any other mode leaves rect as it is.
void window_rect_from_screen(Session& session, int mode, platform::Rect& rect);

// Writes both windows' rectangles to "winpos.txt" in the folder the program
// writes its own files in (writable_file_path), and its path to the text
// window; a failed save says so first and keeps the earlier file.
void save_window_positions(Session& session);
// Places both windows as that "winpos.txt" says.
void restore_window_positions(Session& session);

}  // namespace wyndra
