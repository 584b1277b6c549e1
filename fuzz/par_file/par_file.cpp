// A Formwiz parameter file read into its design's sheet or dialog, then the
// design calculated from it as the user would: the design is the one the
// file's tag names (pipe, joining path, tapered shaft, hoop, multi-hoop,
// multi-layer pipe). Sheets save their results as OUT.PAR and the first
// band pattern is taken.
#include "formwiz_design.h"
#include "fuzz_session.h"
#include "fuzz_target.h"

WYNDRA_FUZZ_TARGET(par_file) {
  wyndra::fuzz::FuzzSession fuzz;
  wyndra::fuzz::run_formwiz_design(fuzz, input);
}
