#pragma once

#include "platform/canvas.h"

namespace wyndra {

struct Session;

// The logical coordinate of a world value (millimetres or inches): 1000 times
// the value, cut toward zero. Kept as a double so that no value of any size
// is ever converted to an integer before the host clamps it to the screen.
double logical_units(double world);

// Selects a pen of the style and colour into the main window's drawing: 1 or
// 3 solid, 2 dashed, 4 dash-dotted, any other number solid; always 1 wide.
void select_pen(Session& session, int style, platform::Colour colour);

// Writes the texts that follow in red, and counts one more such text.
void set_text_red(Session& session, int& count);

// A filled square of the colour around the world point (x, y), with sides of
// twice half_size. Both modes callers pass (1 and 2) draw the same square;
// the square's pen stays selected.
void draw_square_marker(Session& session, platform::Colour colour, float x, float y,
                        float half_size, int mode);

// Asks for the whole main window to be erased and painted again; the paint
// follows when the message loop delivers it and draws by display_mode.
void redraw_main_window(Session& session);

}  // namespace wyndra
