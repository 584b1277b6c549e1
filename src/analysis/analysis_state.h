#pragma once

#include "analysis/material_data.h"

namespace wyndra {

// The shared tables of this subsystem, owned by the session.
struct AnalysisState {
  MaterialData material_data;
  int analysis_mode = 0;  // the calculator to run: 1 tube stress, 2 tapered pole
};

}  // namespace wyndra
