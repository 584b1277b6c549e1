#pragma once

#include "designs/shaped/spar/spar_kept_values.h"

namespace wyndra {

struct Session;

// Values the shaped-part designers (spars, tees, elbows, ducts, plates, cams)
// keep from one command to the next. Each designer adds its own member.
struct ShapedDesignerState {
  SparKeptValues spar;
};

// The session's kept values, made on first use.
ShapedDesignerState& shaped_designer_state(Session& session);

}  // namespace wyndra
