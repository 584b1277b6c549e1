#pragma once

#include <memory>
#include <string>

#include "designs/axisymmetric/framework/formwiz_state.h"
#include "designs/axisymmetric/multihoop_data.h"
#include "designs/axisymmetric/multipipe_data.h"

namespace wyndra {

// What the designers keep between commands (designer_state.h).
struct AxisymmetricDesignerState;

// The shared tables of this subsystem, owned by the session.
struct DesignState {
  // 1 while payout points are placed along a spine (multi-bend ducts).
  int spine_path_flag = 0;
  FormwizState formwiz;  // the Formwiz field table, sheet and batch flags
  MultihoopData multihoop;
  MultiPipeDesign multipipe;
  // Made on first use by designer_state(), so that a designer's kept values
  // are seen only by the designers.
  std::shared_ptr<AxisymmetricDesignerState> kept;
};

}  // namespace wyndra
