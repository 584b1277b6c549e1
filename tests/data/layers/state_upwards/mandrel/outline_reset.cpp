/*
 * Clears view_hold through GraphicsState alone, so display_mode and NOPNT keep their values.
 */
#include "base/session.h"

void reset_outline(GraphicsState& graphics) { graphics.view_hold = 0; }
