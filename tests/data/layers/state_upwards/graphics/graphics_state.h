/*
 * Holds the flag paint_profile sets to 1 and reset_outline clears.
 */
#pragma once

struct GraphicsState {
  int view_hold = 0;
};
