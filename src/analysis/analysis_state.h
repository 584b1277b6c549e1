#pragma once

#include "analysis/material_table.h"
#include "analysis/stress/stress_form.h"
#include "analysis/workbook.h"
#include "post/run/scratch_text_file.h"

namespace wyndra {

// The shared tables of this subsystem, owned by the session.
struct AnalysisState {
  MaterialDatabase materials;
  Workbook workbook;      // the one spreadsheet workbook held at a time
  int analysis_mode = 0;  // the calculator to run: 1 tube stress, 2 tapered pole
  StressState stress;
  // The per-point records of the last thickness build-up, until the
  // thickness file writer has read them.
  ScratchTextFile thickness_scratch;
};

}  // namespace wyndra
