#include "post/run/run_state.h"

namespace wyndra {

void NcUnits::close_all() {
  if (nc_program) {
    std::fclose(nc_program);
    nc_program = nullptr;
  }
  main_program.remove();
  sub_programs.remove();
  start_positions.remove();
}

}  // namespace wyndra
