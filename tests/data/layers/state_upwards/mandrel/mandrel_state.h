/*
 * Holds NOPNT, which must be above 0 before paint_profile sets view_hold.
 */
#pragma once

struct MandrelState {
  int NOPNT = 0;
};
