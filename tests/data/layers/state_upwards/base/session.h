/*
 * Owns the three layers' states by value, so one Session reference reaches them all.
 */
#pragma once
#include "base/program_state.h"
#include "graphics/graphics_state.h"
#include "mandrel/mandrel_state.h"

struct Session {
  ProgramState program;
  MandrelState mandrel;
  GraphicsState graphics;
};
