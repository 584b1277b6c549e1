#include "post/run/run_state.h"

namespace wyndra {

void NcUnits::close_all() {
  nc_program_path.clear();
  program_start.clear();
  program_end.clear();
  main_program.remove();
  sub_programs.remove();
  start_positions.remove();
  program.reset();
}

}  // namespace wyndra
