#pragma once

#include "analysis/analysis_state.h"
#include "base/higher_layers.h"
#include "base/program_state.h"
#include "designs/axisymmetric/design_state.h"
#include "designs/shaped/shaped_state.h"
#include "graphics/graphics_state.h"
#include "mandrel/mandrel_state.h"
#include "path/path_state.h"
#include "payout/payout_state.h"
#include "platform/host.h"
#include "post/post_state.h"

namespace wyndra {

// The one session of a run: the host through which it reaches the user and the
// OS, and the shared tables of every subsystem. Routines receive what they
// need from it; a test makes a fresh one.
struct Session {
  explicit Session(platform::Host& host_) : host(host_) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  platform::Host& host;
  ProgramState program;
  HigherLayerRoutines higher_layers;
  MandrelState mandrel;
  PathState path;
  PayoutState payout;
  PostState post;
  DesignState designs;
  ShapedDesignState shaped_designs;
  GraphicsState graphics;
  AnalysisState analysis;
};

}  // namespace wyndra
