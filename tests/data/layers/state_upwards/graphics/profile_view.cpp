#include "base/session.h"

// Reaching down is allowed: session.graphics and its own layer's GraphicsState.
void paint_profile(Session& session) {
  GraphicsState& graphics = session.graphics;
  if (session.mandrel.NOPNT > 0 && session.program.display_mode == 1) graphics.view_hold = 1;
}
