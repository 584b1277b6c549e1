// "winpos.txt" in the program folder: the two window rectangles read back at
// start-up and placed.
#include "shell/window_positions.h"
#include "fuzz_session.h"
#include "fuzz_target.h"

WYNDRA_FUZZ_TARGET(window_positions) {
  wyndra::fuzz::FuzzSession fuzz;
  fuzz.write_file("winpos.txt", input);
  wyndra::restore_window_positions(fuzz.session);
}
