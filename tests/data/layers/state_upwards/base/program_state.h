/*
 * Holds the display mode, 0 until enter_xr sets it to 1.
 */
#pragma once

struct ProgramState {
  int display_mode = 0;
};
