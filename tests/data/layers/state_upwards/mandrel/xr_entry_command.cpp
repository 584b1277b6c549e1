/*
 * Switches to display mode 1 with NOPNT zeroed, so paint_profile leaves view_hold at 0 until NOPNT
 * rises.
 */
#include "base/session.h"

void enter_xr(Session& session) {
  session.mandrel.NOPNT = 0;
  session.program.display_mode = 1;
  session.graphics.view_hold = 0;
}
